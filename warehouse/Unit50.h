#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm50;
}

// "Склад ГП (50)": stock of the finished-goods and semi-finished warehouses per item and colour,
// with the unit cost and its material, labour and paint parts.
class TForm50 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm50(QWidget *parent = nullptr);
    ~TForm50() override;

    // The stock rows of warehouses of kind 0 and 1; the opener opens and closes it.
    Dataset *stock;

    void Button1Click(); // receipts
    void Button2Click(); // transfer
    void Button3Click(); // shipping requests
    void Button5Click(); // write-off
    void FormActivate() override;
    void FormClose() override;

    Ui::TForm50 *ui() const { return m_ui.get(); }

private:
    // The item and colour boxes narrow the rows shown as they are typed.
    void attachSearch();
    std::unique_ptr<Ui::TForm50> m_ui;
};

extern TForm50 *Form50;
