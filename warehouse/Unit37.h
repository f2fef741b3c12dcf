#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm37;
}

// "Приходные ордера (37)": the receipt order register on the shared stock_in.
class TForm37 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm37(QWidget *parent = nullptr);
    ~TForm37() override;

    // Accepted lines of an order (parameter id_stock_in).

    void Button1Click(); // add
    void Button2Click(); // change
    void Button3Click(); // delete
    // The line list of the current order (also the sixth column's cell button).
    void DBGridEh1DblClick();
    void DBGridEh1TitleClick(int column);

    // Opens the register as its openers do: the last three months, no search.
    void openList();
    // "Показать" and a changed date: the list read again for the period.
    void showPeriod();
    // The search: an order's number, or a part of the supplier's name or of the accompanying document's
    // number.
    void Edit1Change();

    Ui::TForm37 *ui() const { return m_ui.get(); }

private:
    void openLines();

    std::unique_ptr<Ui::TForm37> m_ui;
};

extern TForm37 *Form37;
