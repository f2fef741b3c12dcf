#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm65;
}

// "Заявки на закупку (65)": the purchase lines sent to purchase, of every request; the chosen
// ones become lines of a raw-material receipt order.
class TForm65 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm65(QWidget *parent = nullptr);
    ~TForm65() override;

    // The receipt order the lines go into and its lines' dataset, reopened afterwards (may be
    // null); the receipt order's line list sets them.
    int StockInId = 0;
    Dataset *ReceiptLines = nullptr;

    // Lines in state 1 "Закупка".
    Dataset *purchase_spec;

    // "Выбрать" and double-click: the selected lines into the receipt order.
    void Button2Click();

    Ui::TForm65 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm65> m_ui;
};

extern TForm65 *Form65;
