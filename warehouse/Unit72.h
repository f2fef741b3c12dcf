#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm72;
}

// "Отпуск в производство (72)": releases material and paint from chosen warehouses for a number
// of items of one request line. Tag 0: a line of the reserve window (a partial release splits the
// line); Tag 48: extra pieces of a shift record (always a new line, straight into production).
class TForm72 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm72(QWidget *parent = nullptr);
    ~TForm72() override;

    // Set by the opener: the request line, its material per piece (for the need shown).
    int LineId = 0;
    double MaterialPerPiece = 0;
    // For the shift record entry: the number of items of the last release tried.
    double ReleasedCount = 0;
    // Mode 48: "Записать" found the release possible and keeps it for the shift record's save,
    // which makes it with ReleaseForRecord inside its own action (the record and its extra line
    // are written together or not at all).
    bool ReleaseChosen = false;
    // Makes the kept release inside the caller's Action; returns the refusal, else an empty text
    // with the new line's id in `created`.
    QString ReleaseForRecord(int *created);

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
    // Label5: the material need of the number of items in Edit1 (mode 0).
    void showNeed();
    void FormActivate() override;

    Ui::TForm72 *ui() const { return m_ui.get(); }

private:
    // The release as chosen: runs its checks and statements inside the caller's Action; returns
    // the refusal (empty when released) and the target line in `created`.
    QString release(bool byRecord, int *created);

    std::unique_ptr<Ui::TForm72> m_ui;
    // What "Записать" read from the window.
    struct Choice
    {
        double count = 0;
        QString countSql;
        qlonglong materialStock = 0;
        bool paintChosen = false;
        qlonglong paintStock = 0;
    } m_choice;
};

extern TForm72 *Form72;
