#pragma once

#include "ui/Forms.h"

#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm38;
}

// "Ведение спецификаций (38)": the lines of one receipt order and their acceptance into stock.
class TForm38 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm38(QWidget *parent = nullptr);
    ~TForm38() override;

    // The order shown; the register sets it.
    int OrderId = 0;
    // The order's lines (parameter id_stock_in).
    Dataset *spec_in;

    void Button1Click(); // add a line
    void Button2Click(); // take an accepted line back out of stock
    void Button3Click(); // delete a line
    void Button4Click(); // exit
    void Button6Click(); // lines from purchase requests, through their picker
    // Accepts the current line into stock.
    void DBGridEh1DblClick();
    void FormShow() override;
    void FormClose() override;

    Ui::TForm38 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm38> m_ui;
    // Stock was taken in since the window opened: the stock list is refreshed when it closes.
    bool m_stockChanged = false;
};

extern TForm38 *Form38;

// Accepts one receipt line into stock as one action: claims the line (only a line not yet
// accepted), takes its quantity into the order's warehouse at the weighted-average price
// (Stock::receive) and marks its purchase line and purchase request as received. Returns false,
// with nothing written, when the line is gone or was accepted already. Must run inside an Action
// on that connection.
bool AcceptReceiptLine(Connection *db, int line);

// Takes an accepted receipt line back out of stock as one action, the reverse of
// AcceptReceiptLine: claims the line (only one accepted), lowers the warehouse's count by its
// quantity (it must be free there) with the price averaged backwards (Stock::takeBack), and puts its
// purchase line and purchase request back as they were before the acceptance. Returns the refusal
// (nothing to commit), empty when taken back. Must run inside an Action on that connection; a
// refusal raised as InputError rolls the action back.
QString TakeBackReceiptLine(Connection *db, int line);
