#pragma once

#include "ui/Forms.h"

#include <QString>
#include <memory>

class Dataset;

namespace Ui {
class TForm71;
}

// "Ввод количества (71)": the quantity of a shipment line and the finished-goods warehouse it is
// taken from; returns them to TForm70.
class TForm71 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm71(QWidget *parent = nullptr);
    ~TForm71() override;

    // Warehouses holding the item in the colour with something free (id_ii, id_ral).
    Dataset *stock;
    // Pieces made and not yet in shipping requests (decimal text), set by the opener.
    QString Needed;

    void Button1Click(); // save

    Ui::TForm71 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm71> m_ui;
};

extern TForm71 *Form71;
