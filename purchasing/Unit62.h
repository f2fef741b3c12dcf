#pragma once

#include "ui/Forms.h"

#include <QString>
#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm62;
}

// "Заявка на закупку (62)": the lines of one purchase request. Tag 1 = the request is still being
// drawn up and its lines can be changed; 0 = read-only.
class TForm62 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm62(QWidget *parent = nullptr);
    ~TForm62() override;

    // The request shown; the register sets it.
    int RequestId = 0;
    // The request's lines (parameter id_purchase_doc).
    Dataset *purchase_spec;
    // Lines still being drawn up of a request still being drawn up (parameter id_purchase_doc).
    Dataset *cnt_purchase;
    // The request row, locked for the running action (parameter id).
    Dataset *request_lock;
    // One line, locked for the running action (parameter id).
    Dataset *line_lock;

    // Inside an action: locks the request and returns its state, -1 when it is gone; the supplier
    // goes into *jurPerson when asked for.
    int lockRequest(int *jurPerson = nullptr);

    void Button1Click(); // add a line
    void Button3Click(); // delete a line
    // Sends a line to purchase or takes it back.
    void DBGridEh1DblClick();
    // The quantity (column 1) or price (column 3) of a line.
    void DBGridEh1CellButtonClick(int column);
    void FormShow() override;

    Ui::TForm62 *ui() const { return m_ui.get(); }

    // Closing: a request none of whose lines is still being drawn up may go to purchase.
    void done(int result) override;

private:
    bool FormCloseQuery();

    std::unique_ptr<Ui::TForm62> m_ui;
};

extern TForm62 *Form62;

// Sends a purchase request to purchase inside the caller's Action. Returns the refusal, with
// nothing written, when the request is no longer being drawn up or a line of it is; else empty.
QString SendToPurchase(Connection *db, int request);
