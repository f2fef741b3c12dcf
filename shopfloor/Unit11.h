#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <memory>

class Command;
class Dataset;

namespace Ui {
class TForm11;
}

// Shift work record entry: one worker's pieces of one operation on one request line, saved with
// the line's progress, the material it consumes and the worker's timesheet hours; then the crew
// that shares it. Tag 1 = new record, 2 = change of a record (taken back and entered anew in one
// go), 3 = view (opened by the production log).
class TForm11 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm11(QWidget *parent = nullptr);
    ~TForm11() override;

    int WorkerId = 0;
    int SavedWorkerId = 0;
    int ChosenPersonId = 0;
    int ItemId = 0;
    int OperationId = 0;
    int RecordId = 0;
    // Change mode (Tag 2): the record the save replaces, and its date (the journal names it).
    int ChangedRecordId = 0;
    QDate ChangedRecordDay;
    int GoodsId = 0;
    int RequestId = 0;
    int LineId = 0;
    double BasePrice = 0;
    double Price = 0;
    double LineRemaining = 0;
    // Written by the release window when surplus pieces are covered by a new line.
    int NewLineId = 0;
    double ReleasedQty = 0;

    // Products with lines in production; the chosen product's lines (parameter id_ii).
    Dataset *app_spec;
    Dataset *app_doc_by_gds;
    // The line's pending operations in process order (parameter app_spec_id).
    Dataset *tp_operation;
    // The operation's process material and what Q pieces consume (o_id, kolvo1, kolvo2).
    Dataset *smena_gds_use;
    // Issue lines of an item for a line: the warehouse it was released from (id_gds, id_app_spec).
    Dataset *stock_ii_ral;
    // The line locked for the save, with the worker's hours locked too (app_spec_id, w_id).
    Dataset *line_lock;
    // The crew of the saved record (s_id).
    Dataset *fio_smena_gds;
    // The viewed record's request and line captions (view mode).
    Dataset *v_mnf_requisition;
    Dataset *v_mnf_requisition_item;
    Command *SmenaIU;

    void RG1Click();               // list set-up before a new record
    void LCB_id_docCloseUp();      // product chosen
    void LCB_id_doc_itemCloseUp(); // line chosen
    void Button3Click();           // choose the worker
    void Edit3Exit();              // rates
    void Button1Click();           // "Запись"
    void Button7Click();           // crew: add
    void Button8Click();           // crew: delete
    void Button9Click();           // crew: "Сохранить"
    void Button2Click();           // "Выход"
    void Button5Click();           // "Расход ТМЦ": the record's material use
    void FormShow() override;
    void FormClose() override;

    Ui::TForm11 *ui() const { return m_ui.get(); }

protected:
    void reject() override;

private:
    // Has the extra pieces' release chosen through the reserve and release windows (the save
    // makes it, with the record); false: stop, nothing written.
    bool coverSurplus(double extra);
    // The saved record's crew, reopened at the record number.
    void reloadCrew(int recNo);
    // The worker chooser with Tag 11; true when a person was chosen.
    bool chooseWorker();

    std::unique_ptr<Ui::TForm11> m_ui;
    bool m_leaving = false;
};

extern TForm11 *Form11;
