#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <QString>
#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm39;
}

// "Ведение приходных ордеров (39)": the header of a receipt order. Tag 1 = new order, 0 = change of
// the order EditId.
class TForm39 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm39(QWidget *parent = nullptr);
    ~TForm39() override;

    // The order being changed (Tag 0); the register sets it.
    int EditId = 0;
    // The chosen supplier (cmn_contractor.jur_person).
    int JurPersonId = 0;
    // Raw-material warehouses for cb_department.
    Dataset *department;

    void Button1Click(); // write
    void Button3Click(); // choose the supplier

    Ui::TForm39 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm39> m_ui;
};

extern TForm39 *Form39;

// Writes a changed receipt order header: supplier, warehouse, accompanying document (as typed;
// quoted here) and date. Once a line of the order is accepted its stock lies in the order's
// warehouse, bought from its supplier: a new warehouse or supplier is then refused (false, nothing
// written). Locks the order first; must run inside an Action on that connection.
bool ChangeReceiptOrder(Connection *db, int order, int supplier, int warehouse, const QString &document,
                        const QDate &date);
