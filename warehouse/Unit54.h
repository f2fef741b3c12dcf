#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm54;
}

// "Приход (54)": a new finished-goods receipt order (producing department, receiving warehouse).
class TForm54 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm54(QWidget *parent = nullptr);
    ~TForm54() override;

    Dataset *dep_from; // producing departments (kind -1)
    Dataset *dep_in;   // warehouses of kind 0 and 1

    void Button1Click(); // save
    void FormActivate() override;

    Ui::TForm54 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm54> m_ui;
};

extern TForm54 *Form54;
