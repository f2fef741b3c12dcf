#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm67;
}

// "Заявки на отгрузку (67)": the shipping request register. Tag 32 for the office (main menu),
// 50 for the storekeeper (finished-goods warehouse), who ships but does not draw up.
class TForm67 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm67(QWidget *parent = nullptr);
    ~TForm67() override;

    Dataset *stock_out;

    void Button1Click(); // add
    void Button2Click(); // change
    // The lines of the current request.
    void DBGridEh1DblClick();
    void FormActivate() override;
    void FormClose() override;

    // Opens the register as its openers do: the last three months, no search.
    void openList();
    // "Показать" and a changed date: the list read again for the period.
    void showPeriod();
    // The search: a request's number, or a part of the customer's or the executor's name.
    void Edit1Change();

    Ui::TForm67 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm67> m_ui;
};

extern TForm67 *Form67;
