#pragma once

#include "ui/Forms.h"

#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm44;
}

// "Ведение данных (44)": one request line. Tag 1 = new line, 0 = change of the line EditId.
class TForm44 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm44(QWidget *parent = nullptr);
    ~TForm44() override;

    // The request the line belongs to, and the line being changed (Tag 0).
    int RequestId = 0;
    int EditId = 0;
    // The chosen item, the source item of its process, its paint flag.
    int ItemId = 0;
    int SourceId = 0;
    bool Painted = false;
    // The colour written by the last "Записать" (0 for an unpainted item).
    int RalId = 0;

    // RAL paints (items of type 3) for LCB_ral.
    Dataset *ral;
    // The chosen item's cost price with and without VAT (parameter id_ii).
    Dataset *cost_price;
    // Lines of the request with that item and colour (id_ii, id_app_doc, id_ral).
    Dataset *cnt_ii;
    // The line being changed, locked while it is rewritten (parameter id), with its cost price
    // with VAT.
    Dataset *edit_line;
    // The request's header, locked while its lines are written (parameter id).
    Dataset *request_lock;

    void Button1Click(); // write
    void Button5Click(); // choose the item
    // Shows the cost price of the chosen item.
    void openCostPrice();
    void FormClose() override;

    Ui::TForm44 *ui() const { return m_ui.get(); }

private:
    // Lines of the request with that item and colour.
    qint64 linesWith(int item, int colour);
    // Reads the line being changed: false when it is gone or no longer drawn up; sameKey when it
    // already has the chosen item and colour; its cost price with VAT; its item, colour and count
    // into m_lineItem, m_lineRal and m_lineCount.
    bool readEditLine(int colour, bool *sameKey, double *costWithVat);

    std::unique_ptr<Ui::TForm44> m_ui;
    int m_lineItem = 0;
    int m_lineRal = 0;
    // The count of the line being changed as it was read under its lock, in SQL form.
    QString m_lineCount = QStringLiteral("0");
};

extern TForm44 *Form44;

// Whether a request line of `count` (SQL form) pieces of the item keeps its material and paint
// need (count × massa, count × ral_cons, to 4 places) within the money type the current
// production list and the reserve compute them in.
bool RequestNeedsFit(Connection *db, int item, const QString &count);
