#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm73;
}

// "Перемещение (73)": moves free quantity of one stock row into another warehouse of the same
// family. Tag 36 from the raw-material warehouse, 50 from the finished-goods warehouse.
class TForm73 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm73(QWidget *parent = nullptr);
    ~TForm73() override;

    // Target warehouses: every department, filtered by the opener to the source's family.
    Dataset *Stock;
    // Free quantity of the item in the chosen target warehouse (id_ii, id_stock).
    Dataset *balance;

    // What an opener does: shows the window for the current row of its stock dataset, with the
    // target warehouses limited by `family` ("type =1 OR type =2"); the source dataset is
    // reopened at the same record after a transfer.
    void showFor(int tag, Dataset *source, const QString &family);

    void cb_stockCloseUp();
    void Button1Click(); // transfer

    Ui::TForm73 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm73> m_ui;
    Dataset *m_source = nullptr;
    // The source row as it was when the window opened.
    int m_sourceId = 0;
    int m_sourceStock = 0;
    int m_item = 0;
    int m_colour = 0; // id_ral: 0 for uncoloured stock
};

extern TForm73 *Form73;
