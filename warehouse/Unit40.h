#pragma once

#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm40;
}

// "Ведение спецификации (40)": a new line of a receipt order (item, quantity, unit price).
class TForm40 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm40(QWidget *parent = nullptr);
    ~TForm40() override;

    // The order the line goes into; the chosen item and its unit.
    int OrderId = 0;
    int ItemId = 0;
    int MsmId = 0;

    void Button1Click(); // write
    void Button5Click(); // choose the item
    void FormClose() override;

    Ui::TForm40 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm40> m_ui;
};

extern TForm40 *Form40;
