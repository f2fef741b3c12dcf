#pragma once

#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm66;
}

// "Ведение цены (66)": the quantity (Tag 1) or the price (Tag 0) of the current line of the
// purchase request's lines.
class TForm66 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm66(QWidget *parent = nullptr);
    ~TForm66() override;

    void Button1Click(); // write

    Ui::TForm66 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm66> m_ui;
};

extern TForm66 *Form66;
