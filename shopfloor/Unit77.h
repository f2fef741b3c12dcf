#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm77;
}

// One hour record of the day list TForm76: Tag 0 adds, 1 changes the list's current record.
class TForm77 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm77(QWidget *parent = nullptr);
    ~TForm77() override;

    // The hourly work kinds with their rate (parameter cnt for the sum).
    Dataset *type_work;
    // The record being written: worker, product group, and for a change the record itself.
    int WorkerId = 0;
    int GroupId = 0;
    int EditId = 0;

    void Button1Click(); // write
    void Button2Click(); // choose the worker
    void Button3Click(); // choose the product group
    void cb_type_workChange();

    Ui::TForm77 *ui() const { return m_ui.get(); }

private:
    void showSum();

    std::unique_ptr<Ui::TForm77> m_ui;
};

extern TForm77 *Form77;
