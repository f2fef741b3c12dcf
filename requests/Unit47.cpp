/*
 * Issues the material of released request lines and takes such an issue back, over the shared
 * spec_out list of issue lines. Button1Click moves the request line from state 1 to state 2 with
 * its material cost, seeds its production operations and marks all its issue lines accepted. It
 * commits only when every step succeeds. Button2Click asks first, then runs TakeBackIssue inside
 * its own Action, which reverses those steps for a line with no recorded work. ral_stk is reopened
 * on each issue to check the paint warehouse, and both handlers reopen spec_out on the same record
 * number afterwards.
 */
#include "requests/Unit47.h"

#include "data/Action.h"
#include "data/Journal.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit47.h"

TForm47 *Form47 = nullptr;

namespace {

// The request line's own paint issue lines, first made first.
const QString RalStkSql = QStringLiteral(
    R"SQL(SELECT so.id_stock, so.id_gds FROM stk_stocks.spec_out so, mnf_app.app_spec as2 where as2.id = so.id_app_spec and so.id_gds = as2.id_ral and so.id_stock_out = 0 and so.id_app_spec=:id_app_spec order by so.id)SQL");

} // namespace

QString TakeBackIssue(Connection *db, int line)
{
    // The claim: a line in production on which no work is recorded yet, once. Its material cost
    // goes with the issue (the release leaves none).
    const std::unique_ptr<ResultSet> claimed =
        db->query(QStringLiteral(
                      R"SQL(UPDATE mnf_app.app_spec a SET state=1, gds_price=0
 WHERE a.id=%1 AND a.state=2 AND a.done=0
   AND NOT EXISTS (SELECT 1 FROM accounts_dep.smena s WHERE s.id_doc_item=a.id)
   AND NOT EXISTS (SELECT 1 FROM mnf_proc_tech.tp_operation t WHERE t.app_spec_id=a.id AND t.done<>0)
RETURNING a.id_app_doc)SQL")
                      .arg(line));
    // One row back means this call moved the line from 2 to 1. An identical take-back from another
    // workstation, run after this one commits, finds state 1 and gets zero rows, so it returns
    // here having changed nothing.
    if (claimed->rowCount() != 1)
        return QStringLiteral("Выдача не отменена: по строке уже записана работа или выдача уже отменена на "
                              "другом рабочем месте.");
    // The issue moves no stock (the release reserved it); named all the same.
    Journal::note(
        db, QStringLiteral("Отмена выдачи"),
        QStringLiteral("Выдача в производство, заявка № %1, строка %2").arg(claimed->text(0, 0)).arg(line));
    // Runs only after the claim succeeded. It drops every progress row of the line, including
    // those Button1Click seeded; the claim already proved none of them is done.
    db->execute(QStringLiteral("DELETE FROM mnf_proc_tech.tp_operation WHERE app_spec_id=%1").arg(line));
    // Clears the issued flag on all of the line's issue lines that belong to no outgoing document,
    // the same set Button1Click flagged.
    db->execute(
        QStringLiteral("UPDATE stk_stocks.spec_out SET accept=false WHERE id_stock_out=0 and id_app_spec=%1")
            .arg(line));
    return QString();
}

TForm47::TForm47(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm47>())
{
    m_ui->setupUi(this);
    // Takes id_app_spec as its parameter on each issue; its first row, the oldest paint issue
    // line, decides whether the paint has a warehouse.
    ral_stk = new Dataset(DataModule6->ADO_DB, QStringLiteral("ral_stk"), RalStkSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(DataModule6->spec_out);
    DBGrid::Column warehouse{QStringLiteral("s_caption"), QStringLiteral("Склад отгрузки"), 180};
    warehouse.cellButton = true; // the storekeeper's habit; it does nothing
    grid->setColumns({{QStringLiteral("marka"), QStringLiteral("Марка"), 220},
                      warehouse,
                      {QStringLiteral("cnt_gds"), QStringLiteral("Количество"), 90},
                      {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм."), 55, true},
                      {QStringLiteral("d_datetime"), QStringLiteral("Дата"), 120, true},
                      {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 60, true},
                      {QStringLiteral("id_app_spec"), QStringLiteral("Стр. спец."), 70, true},
                      {QStringLiteral("yesno"), QStringLiteral("Отпущено"), 70, true}});
    applyConventions();
    Search::attach(m_ui->Edit1, DataModule6->spec_out, [](const QString &text) {
        return QStringList{Search::document(text, QStringLiteral("id_app_doc"),
                                            {QStringLiteral("marka"), QStringLiteral("s_caption")})};
    });
    // The button and a double click on the grid both issue the current line.
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm47::Button1Click));
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm47::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm47::Button2Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm47::~TForm47() = default;

void TForm47::FormClose()
{
    // spec_out is shared, so closing leaves it unfiltered and closed for the next form that uses
    // it.
    DataModule6->spec_out->setFiltered(false);
    DataModule6->spec_out->close();
}

void TForm47::Button1Click()
{
    Dataset *issue = DataModule6->spec_out;
    // A closed or empty list makes the click do nothing.
    if (!issue->active() || issue->eof())
        return;
    // Rows with id_nom 7, and lines already issued, are ignored without a message.
    if (issue->field(QStringLiteral("id_nom")).asInt() == 7 ||
        issue->field(QStringLiteral("accept")).asBoolean())
        return;
    // The material's own warehouse must be chosen before anything is locked or written.
    if (issue->field(QStringLiteral("id_stock")).asInteger() == 0) {
        Platform::showError(QStringLiteral("Необходимо указать склад отгрузки ТМЦ!"));
        return;
    }
    const QString line = QString::number(issue->field(QStringLiteral("id_app_spec")).asInteger());
    const bool painted = issue->field(QStringLiteral("id_ral")).asInteger() > 0;
    // Saved before the action so the list can be reopened on the same row afterwards.
    const int recNo = issue->recNo();
    QString refusal;
    {
        // Everything below, including the paint check, runs in one action that is committed only
        // at the end of the success branch.
        Action action(DataModule6->ADO_DB);
        ral_stk->close();
        ral_stk->setParam(QStringLiteral("id_app_spec"), line);
        ral_stk->open();
        // True when the oldest paint issue line exists and has a warehouse; for a line without
        // colour the result is not used.
        const bool paintStock =
            !ral_stk->isEmpty() && ral_stk->field(QStringLiteral("id_stock")).asInteger() != 0;
        ral_stk->close();
        if (painted && !paintStock) {
            refusal = QStringLiteral("Необходимо указать склад отгрузки для краски!");
        } else if (DataModule6->cmd_all->execute(
                       // The claim: only the one issue that finds the line released goes on. The
                       // material cost is every issue line of the line, material and paint.
                       QStringLiteral(
                           "UPDATE mnf_app.app_spec SET state=2, gds_price=(select "
                           "coalesce(sum((so.price*so.cnt_gds)::t_money),0) from stk_stocks.spec_out "
                           "so where so.id_app_spec=mnf_app.app_spec.id and so.id_stock_out=0) WHERE "
                           "id=") +
                       line + QStringLiteral(" AND state=1")) != 1 ||
                   DataModule6->cmd_all->execute(
                       QStringLiteral(
                           "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, "
                           "done, cnt, orderby) SELECT as1.id, pt.id, o.id, 0, as1.cnt, o.orderby FROM "
                           "mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, "
                           "mnf_operation.operation o, mnf_operation.operation_type ot where "
                           "pt.id_inventory_items = as1.id_ii and o.id_proc_tech = pt.id and "
                           "o.id_type = ot.id and as1.id=") +
                       line + QStringLiteral(" order by pt.id, o.orderby, o.id")) == 0) {
            // Not released (any more), or its process has no operations.
            refusal = QStringLiteral("Нет операций!");
        } else {
            // Reached only when the claim changed exactly one row and at least one operation row
            // was inserted. Because || stops at a failed claim, no operations are seeded for a
            // line that was not in state 1. It flags every issue line of the request line,
            // material and paint alike.
            DataModule6->cmd_all->execute(QStringLiteral("UPDATE stk_stocks.spec_out SET accept=true WHERE "
                                                         "id_stock_out=0 and id_app_spec=") +
                                          line);
            // Refusal branches leave the action without this commit, so a state change made before
            // a failed insert is not committed here.
            action.commit();
        }
    }
    // On refusal the list is left as it is; only a committed issue reopens it.
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    // Reopening refetches the rows so the issued flag shows, with the cursor back at recNo.
    Catalog::reopenAt(issue, recNo);
}

void TForm47::Button2Click()
{
    Dataset *issue = DataModule6->spec_out;
    if (!issue->active() || issue->eof())
        return;
    // A quick check on the cached row only; the claim inside TakeBackIssue is what decides.
    if (!issue->field(QStringLiteral("accept")).asBoolean()) {
        Platform::showError(QStringLiteral("Материал по строке не выдан: отменять нечего."));
        return;
    }
    const int line = issue->field(QStringLiteral("id_app_spec")).asInt();
    const int recNo = issue->recNo();
    // Nothing is locked while the question is open.
    if (!Platform::askWarning(
            QStringLiteral("Отменить выдачу материала по заявке № %1, строке %2? Строка вернётся "
                           "в состояние «Склад».")
                .arg(issue->field(QStringLiteral("id_app_doc")).asString().trimmed())
                .arg(line)))
        return;
    QString refusal;
    {
        // The take-back's deletes and updates are committed together, and only when the refusal is
        // empty.
        Action action(DataModule6->ADO_DB);
        refusal = TakeBackIssue(DataModule6->ADO_DB, line);
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty())
        Platform::showError(refusal);
    // Reopened even after a refusal, so a line changed on another workstation shows its current
    // state.
    Catalog::reopenAt(issue, recNo);
}
