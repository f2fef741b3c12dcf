#pragma once

#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm36;
}

// "Склад сырья и заготовок (36)": stock of the raw-material and semi-finished warehouses on the
// shared stock, only rows with something on hand or reserved.
class TForm36 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm36(QWidget *parent = nullptr);
    ~TForm36() override;

    void Button1Click(); // receipt orders
    void Button2Click(); // transfer (its window comes with the transfers)
    void Button3Click(); // material issue (its window comes with the issue list)
    void Button5Click(); // write-off
    void FormActivate() override;
    void FormClose() override;

    Ui::TForm36 *ui() const { return m_ui.get(); }

private:
    // The item and colour boxes narrow the rows shown as they are typed.
    void attachSearch();
    std::unique_ptr<Ui::TForm36> m_ui;
};

extern TForm36 *Form36;
