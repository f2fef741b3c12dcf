#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm48;
}

// "Резерв ТМЦ (48)": the unfinished lines of one item (the shared app_spec) and the reservation
// of their material and paint. ReserveLine is also run by the shift record entry (Tag 11).
class TForm48 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm48(QWidget *parent = nullptr);
    ~TForm48() override;

    // Mode 0 (this window): the current line of the shared app_spec; mode 1 (a work record): the
    // current line of the own app_spec, for ExtraCount pieces. Result 1 = go on, 0 = stop.
    int ReserveLine(int mode);
    // Covers the source (kind 0) or paint (kind 1) shortage of the line ReserveLine works on
    // (else the current line of the shared app_spec). Result 0 = stop, 1 = otherwise.
    int CreateShortageRequest(int kind);

    // Answered by the release window: 1 only after a release that happened.
    int ContinuationFlag = 0;
    // Mode 1: the pieces the work record reports beyond the line's remaining count.
    double ExtraCount = 0;
    // The line ReserveLine was started for; kept by id, whatever the lists show after a refresh.
    int LineId = 0;

    // One line as the work record opens it (ii_id1, ii_id2: the item; id_app_spec: the line).
    Dataset *app_spec;
    // The line's need and free stock, read afresh and locked inside an action (id_app_spec).
    Dataset *line;
    // The blank's process: its source and cost (id_ii).
    Dataset *blank;
    // An open purchase request made by the program holding the item (id_ii).
    Dataset *purchase_doc;
    // Its text becomes the call of stk_purchase.ins_purch_doc before each use.
    Dataset *insert_purch_doc;

    void Button1Click(); // "Резерв"

    Ui::TForm48 *ui() const { return m_ui.get(); }

private:
    // The open automatic purchase request of the item, made for the person and date when there
    // is none; inside the caller's action.
    QString purchaseRequestFor(int item, const QString &person, const QString &date);
    // Shows the release window for the line; the continuation flag it leaves is the result.
    int openRelease(int request, int source, int colour, double perPiece, const QString &quantity,
                    double need, int mode);
    void refreshLists();
    void showCaptions();

    std::unique_ptr<Ui::TForm48> m_ui;
};

extern TForm48 *Form48;
