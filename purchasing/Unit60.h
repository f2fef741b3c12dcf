#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm60;
}

// "Заявки на закупку (60)": the register of purchase requests, hand-made and automatic.
class TForm60 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm60(QWidget *parent = nullptr);
    ~TForm60() override;

    Dataset *purchase_doc;
    // Lines of the request that a receipt order took or received (parameter id_purchase_doc).

    void Button1Click(); // add
    void Button2Click(); // change
    void Button3Click(); // delete
    // The supplier of a request still being drawn up, through the contractor list.
    void DBGridEh1Columns2CellButtonClick();
    // The request's lines.
    void DBGridEh1DblClick();

    // Opens the register as its openers do: the last three months, no search.
    void openList();
    // "Показать" and a changed date: the list read again for the period.
    void showPeriod();
    // The search: a request's number, or a part of the supplier's or the executor's name.
    void Edit1Change();

    Ui::TForm60 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm60> m_ui;
};

extern TForm60 *Form60;
