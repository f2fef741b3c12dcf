#pragma once

#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm68;
}

// "Ведение заявки(68)": the header of a shipping request (customer, employee, date). Tag 1 new,
// 0 change.
class TForm68 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm68(QWidget *parent = nullptr);
    ~TForm68() override;

    int PersonId = 0;
    int JurPersonId = 0;
    // The request changed; after a new one is written, its number.
    int EditId = 0;

    void Button1Click(); // save
    void Button3Click(); // choose the customer
    void Button5Click(); // choose the employee

    Ui::TForm68 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm68> m_ui;
};

extern TForm68 *Form68;
