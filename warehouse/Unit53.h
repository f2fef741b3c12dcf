#pragma once

#include "ui/Forms.h"

#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm53;
}

// "Приход готовой продукци (53)": the content of one finished-goods receipt order. An order
// without lines offers the finished request lines to mark and takes the marked ones in with one
// save; an order with lines only shows them.
class TForm53 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm53(QWidget *parent = nullptr);
    ~TForm53() override;

    // The order shown and its warehouse, read from the register's current row when shown.
    int OrderId = 0;
    int WarehouseId = 0;

    Dataset *app_spec_in; // request lines ready to be received
    Dataset *spec_in;     // the order's lines (parameter id_stock_in)

    void Button1Click(); // mark / unmark the current line
    void Button2Click(); // take the current order line back out of stock
    void Button3Click(); // save
    void DBGridEh1DblClick();
    void FormShow() override;
    void FormClose() override;

    Ui::TForm53 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm53> m_ui;
};

extern TForm53 *Form53;

// Takes one marked request line into the order's warehouse, inside the caller's Action: claims
// the line (marked and not yet received), writes the order line, raises the stock of the item
// and colour at the weighted-average cost with its material, labour and paint parts
// (Stock::receive) and closes the line's shift records. Returns false, with nothing written, when
// the line is no longer marked (received by another order, or unmarked).
bool ReceiveFinishedLine(Connection *db, int line, int order, int warehouse);

// Takes one order line of a finished-goods receipt back out of stock, inside the caller's Action,
// the reverse of ReceiveFinishedLine: claims the order line (its request line received by this
// order and not yet in shipping), deletes it, lowers the warehouse's count of the item and colour
// (the pieces must be free there) with the cost and its parts averaged backwards
// (Stock::takeBack), marks the request line for receipt again and reopens its shift records as the
// receipt found them. Returns the refusal (nothing to commit), empty when taken back.
QString TakeBackFinishedLine(Connection *db, int receiptLine);
