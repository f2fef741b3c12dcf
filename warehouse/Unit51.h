#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm51;
}

// "Приход ГП (51)": the finished-goods receipt orders (orders into warehouses of kind 0 and 1).
class TForm51 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm51(QWidget *parent = nullptr);
    ~TForm51() override;

    Dataset *stock_in;
    // Accepted lines of an order (parameter id_stock_in).

    void Button1Click(); // add
    void Button3Click(); // delete
    // The content of the current order (also the narrow column's cell button).
    void DBGridEh1DblClick();

    // Opens the register as its openers do: the last three months, no search.
    void openList();
    // "Показать" and a changed date: the list read again for the period.
    void showPeriod();
    // The search: an order's number, or a part of the producing department's or the warehouse's name.
    void Edit1Change();

    Ui::TForm51 *ui() const { return m_ui.get(); }

private:
    void openContent();

    std::unique_ptr<Ui::TForm51> m_ui;
};

extern TForm51 *Form51;
