#pragma once

#include "app/Forms.h"

#include <QVariant>
#include <memory>

class Dataset;

namespace Ui {
class TForm72;
}

// "Отпуск в производство (72)": releases material and paint from chosen warehouses for a number
// of items of one request line. Tag 0: a line of the reserve window (a partial release splits the
// line); Tag 48: extra pieces of a shift record: the window takes the warehouses only, and the
// record's save writes the release with itself (always a new line, straight into production).
class TForm72 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm72(QWidget *parent = nullptr);
    ~TForm72() override;

    // Set by the opener: the request line, its material per piece (for the need shown).
    int LineId = 0;
    double MaterialPerPiece = 0;
    // For the shift record entry: the number of items of the last release tried, and in mode 48
    // the warehouses chosen for it (the window writes nothing in that mode: see writeRelease).
    double ReleasedCount = 0;
    QVariant ChosenStock;
    QVariant ChosenRalStock;

    // Warehouses with some of the material free; warehouses holding the paint (id_ii).
    Dataset *Stock;
    Dataset *ral_stock;
    // The line, locked, with its process's source (id_app_spec).
    Dataset *line;
    // The chosen warehouses' stock rows, locked (id_gds, id_stock, id_ral, id_ral_stock).
    Dataset *stocks;
    // Its text becomes the call of mnf_app.ins_app_spec before each use.
    Dataset *insert_app_spec;

    void Button1Click(); // "Записать"
    // Releases `count` items of the line from the warehouses inside the caller's action, the line
    // and the stock rows locked: reserves material and paint and writes their issue lines; mode 0
    // splits off a partial release, mode 48 (byRecord) makes a new line straight into production
    // (its id in *created). Returns the refusal, empty when written.
    QString writeRelease(int lineId, double count, const QString &countSql, const QVariant &materialStock,
                         const QVariant &paintStock, bool byRecord, int *created);
    // Label5: the material need of the number of items in Edit1 (mode 0).
    void showNeed();
    void FormActivate() override;

    Ui::TForm72 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm72> m_ui;
};

extern TForm72 *Form72;
