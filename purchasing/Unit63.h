#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm63;
}

// "Закупка (63)": a new line of a purchase request.
class TForm63 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm63(QWidget *parent = nullptr);
    ~TForm63() override;

    // The request the line joins and the chosen item; the line list sets them.
    int RequestId = 0;
    int ItemId = 0;
    // Lines of the request with the item (parameters id_gds, id_purchase_doc).
    Dataset *cnt_ii;

    void Button1Click(); // write
    void Button5Click(); // choose the item

    Ui::TForm63 *ui() const { return m_ui.get(); }

private:
    qint64 linesWith(int item);

    std::unique_ptr<Ui::TForm63> m_ui;
};

extern TForm63 *Form63;
