#pragma once

#include "ui/Forms.h"

#include <memory>

namespace Ui {
class TForm61;
}

// "Ведение данных (61)": the header of a purchase request. Tag 1 = new request, 0 = change.
class TForm61 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm61(QWidget *parent = nullptr);
    ~TForm61() override;

    // The request being changed (Tag 0); the register sets it.
    int EditId = 0;
    // The chosen supplier (cmn_contractor.jur_person) and executor (cmn_contractor.person).
    int JurPersonId = 0;
    int PersonId = 0;

    void Button1Click(); // write
    void Button3Click(); // choose the supplier
    void Button5Click(); // choose the executor

    Ui::TForm61 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm61> m_ui;
};

extern TForm61 *Form61;
