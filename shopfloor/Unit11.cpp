/*
 * Enters a shift record: how many pieces of a production request line's current operation a worker
 * did, with rejects and hours, and then the crew sharing it. Choosing a product fills the line
 * combo, and choosing a line loads its unfinished operations, the first being the record's
 * operation. The save runs in one Action: it locks and rereads the line, checks the operation and
 * remainder again, releases a line for surplus pieces through Form72, advances progress, takes
 * material and paint from stock and writes the record, its stock use and the timesheet day. Tag 1
 * enters, Tag 2 with ChangedRecordId replaces a record, Tag 3 views.
 */
#include "shopfloor/Unit11.h"

#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/DbError.h"
#include "data/Journal.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "requests/Unit48.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "ui/Catalog.h"
#include "ui/Controls.h"
#include "ui/Platform.h"
#include "ui_Unit11.h"
#include "warehouse/Unit72.h"

#include <algorithm>
#include <optional>

TForm11 *Form11 = nullptr;

namespace {

// Products with lines in production (state 2), one row per item, with what is left summed over
// those lines. The caption shows that sum rounded to 2 places.
const QString AppSpecSql = QStringLiteral(
    R"SQL(SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s %s'::text, ii.marka, round(sum(as1.cnt-as1.done), 2), m.s_identification) AS s_full_caption FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 group by id_ii, ii.marka, m.s_identification )SQL");
// The lines of one item (:id_ii) in production, each caption with its request number and date.
const QString AppDocByGdsSql = QStringLiteral(
    R"SQL(SELECT as1.id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s %s, Заявка №%s от %s'::text, ii.marka, round(as1.cnt-as1.done, 2), m.s_identification, ad.id, to_char(ad.d_date, 'dd.mm.yyyy')) AS s_full_caption, as1.id_ral from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=2 and   ad.id=as1.id_app_doc  and ii.id=:id_ii  )SQL");
// The operations of a line not yet done, in their set order. The first row is taken as the current
// operation throughout the save.
const QString TpOperationSql = QStringLiteral(
    R"SQL(select to2.*,ot.s_caption as vid_oper, o.price, pt.id_gds from mnf_proc_tech.tp_operation to2 left join  mnf_operation.operation o on o.id=to2.operation_id  left join mnf_operation.operation_type ot on ot.id = o.id_type left join mnf_proc_tech.proc_tech pt on pt.id = to2.tp_id  where to2.app_spec_id =:app_spec_id and to2.cnt> to2.done  order by to2.orderby, to2.id)SQL");
// For operation :o_id, the material mass and the paint consumption of its technology's item, each
// multiplied by a piece count. The two counts are separate parameters, and the save binds both to
// the same value.
const QString SmenaGdsUseSql = QStringLiteral(
    R"SQL(select o.*, ii.marka, ii.id as id_gds, (select ii1.massa*:kolvo1 from cmn_inventory_items.inventory_items ii1 where ii1.id = pt.id_inventory_items)::t_money as massa, (select ral_cons*:kolvo2 from cmn_inventory_items.inventory_items ii1 where ii1.id = pt.id_inventory_items)::t_money as ral_cons from mnf_operation.operation o, mnf_proc_tech.proc_tech pt, cmn_inventory_items.inventory_items ii  where o.id_proc_tech = pt.id and o.id = :o_id and ii.id = pt.id_gds )SQL");
// The first issue line decides the warehouse: a line's material is released from one.
const QString StockIiRalSql = QStringLiteral(
    R"SQL(select * from stk_stocks.spec_out so where id_gds =:id_gds and  id_app_spec=:id_app_spec order by so.id)SQL");
// The line, locked for the save, read afresh, with what the operation's work consumes on it; the
// worker's hours are locked with it so that his day's total and timesheet cell are written one
// save at a time.
const QString LineLockSql = QStringLiteral(
    R"SQL(select as1.state, as1.cnt-as1.done as cnt_done, as1.id_ral, accounts_dep.lock_worker(:w_id) as w_lock, (select c.b_material from accounts_dep.operation_consumes(as1.id, :o_id) c) as b_material, (select c.b_paint from accounts_dep.operation_consumes(as1.id, :o_id) c) as b_paint from mnf_app.app_spec as1 where as1.id=:app_spec_id for update)SQL");
const QString FioSmenaGdsSql = QStringLiteral(
    R"SQL(select person_temp.id       ,person.s_caption as s_caption from accounts_dep.person_temp person_temp inner join cmn_contractor.person person on person.id = person_temp.id_person where person_temp.id_smena = :s_id)SQL");

const QString CannotSave = QStringLiteral("Невозможно сохранить данные в БД!");

// Locale text with a decimal comma is turned into the point that SQL expects.
QString num(double value)
{
    return Numbers::floatToStr(value).replace(QLatin1Char(','), QLatin1Char('.'));
}

// A whole number typed into a box (blanks around it ignored): digits only, as the hours and
// rejects boxes take no sign ("-0", "+5" give no value); no value for anything else.
std::optional<int> wholeNumber(const QString &text)
{
    // Examples: " 12 " gives 12. "-0", "+5", "1.5" and an empty box give no value, and so do more
    // digits than an int holds, because toInt then fails.
    const QString t = text.trimmed();
    if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return !c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

TForm11::TForm11(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm11>())
{
    m_ui->setupUi(this);
    Connection *db = DataModule6->ADO_DB;
    app_spec = new Dataset(db, QStringLiteral("app_spec"), AppSpecSql, this);
    app_doc_by_gds = new Dataset(db, QStringLiteral("app_doc_by_gds"), AppDocByGdsSql, this);
    tp_operation = new Dataset(db, QStringLiteral("tp_operation"), TpOperationSql, this);
    smena_gds_use = new Dataset(db, QStringLiteral("smena_gds_use"), SmenaGdsUseSql, this);
    stock_ii_ral = new Dataset(db, QStringLiteral("stock_ii_ral"), StockIiRalSql, this);
    line_lock = new Dataset(db, QStringLiteral("line_lock"), LineLockSql, this);
    fio_smena_gds = new Dataset(db, QStringLiteral("fio_smena_gds"), FioSmenaGdsSql, this);
    // -1 keeps the crew list empty until reloadCrew sets the saved record's id.
    fio_smena_gds->setParam(QStringLiteral("s_id"), -1);
    v_mnf_requisition = new Dataset(
        db, QStringLiteral("v_mnf_requisition"),
        QStringLiteral("select id, s_caption from accounts_dep.v_mnf_requisition order by s_caption"), this);
    v_mnf_requisition_item =
        new Dataset(db, QStringLiteral("v_mnf_requisition_item"),
                    QStringLiteral("select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from "
                                   "accounts_dep.v_mnf_requisition_item where f_qty>0"),
                    this);
    SmenaIU = new Command(db, QStringLiteral("SmenaIU"), this);

    m_ui->DBGrid2->setDataset(fio_smena_gds);
    m_ui->DBGrid2->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Фамилия Имя Отчество"), 300}});
    // The operation kind label follows the current operation each time the list is reset, and goes
    // blank when there is none.
    connect(tp_operation, &Dataset::reset, this, [this] {
        const bool has = tp_operation->active() && !tp_operation->isEmpty();
        m_ui->DBText1->setText(has ? tp_operation->field(QStringLiteral("vid_oper")).asString() : QString());
    });
    Catalog::bindColumn(m_ui->Edit3, "accounts_dep.smena.kol_vo");
    installWheelStepping(this, m_ui->LCB_id_doc);
    installWheelStepping(this, m_ui->LCB_id_doc_item);
    // A click on the worker box opens the worker chooser.
    Catalog::chooseOnClick(m_ui->Edit1, [this] { Button3Click(); });
    applyConventions();

    connect(m_ui->LCB_id_doc, &QComboBox::activated, this,
            Platform::handler(this, &TForm11::LCB_id_docCloseUp));
    connect(m_ui->LCB_id_doc_item, &QComboBox::activated, this,
            Platform::handler(this, &TForm11::LCB_id_doc_itemCloseUp));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button3Click));
    // Only entry mode recalculates on leaving the pieces box; the save calls Edit3Exit itself in
    // any mode.
    connect(m_ui->Edit3, &QLineEdit::editingFinished, this, [this] {
        if (Tag == 1)
            Platform::guard([this] { Edit3Exit(); });
    });
    // A rejects or hours box left empty becomes "0" on leaving it.
    for (QLineEdit *box : {m_ui->Edit4, m_ui->Edit6})
        connect(box, &QLineEdit::editingFinished, box, [box] {
            if (box->text().trimmed().isEmpty())
                box->setText(QStringLiteral("0"));
        });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button1Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button5Click));
    connect(m_ui->Button7, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button7Click));
    connect(m_ui->Button8, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button8Click));
    connect(m_ui->Button9, &QPushButton::clicked, this, Platform::handler(this, &TForm11::Button9Click));
    // Cancel goes through the overridden reject, which discards an unshared crew.
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm11::reject);
}

TForm11::~TForm11() = default;

void TForm11::FormShow()
{
    // Once per showing: the worker chooser returning must not forget the chosen worker.
    if (Tag != 2) {
        ChosenPersonId = 0;
        // Viewing keeps the worker and product the opener set; any other fresh showing starts with
        // none.
        WorkerId = Tag == 3 ? WorkerId : 0;
        SavedWorkerId = 0;
        if (Tag != 3)
            ItemId = 0;
    }
    // Lets reject run again in this showing.
    m_leaving = false;
    // The surplus line and the released amount belong to a single save and start empty.
    NewLineId = 0;
    ReleasedQty = 0;
    if (Tag == 3) {
        // A viewed record is shown as it is: nothing to save, no crew to edit.
        for (QWidget *w :
             std::initializer_list<QWidget *>{m_ui->DBGrid2, m_ui->Button7, m_ui->Button8, m_ui->Button9})
            w->setEnabled(false);
    }
}

void TForm11::FormClose()
{
    // Re-enables what a successful entry disabled, so the next showing can enter again.
    m_ui->GroupBox1->setEnabled(true);
    m_ui->Button1->setEnabled(true);
    fio_smena_gds->close();
    tp_operation->close();
    // The crew list goes back to empty for the next showing.
    fio_smena_gds->setParam(QStringLiteral("s_id"), -1);
}

void TForm11::RG1Click()
{
    // Both lists are reopened so the combos show the current remainders.
    app_spec->close();
    app_spec->open();
    app_doc_by_gds->close();
    app_doc_by_gds->open();
    m_ui->Label13->setText(QStringLiteral("Продукция"));
    m_ui->LCB_id_doc->setListSource(app_spec, QStringLiteral("id_ii"), QStringLiteral("s_full_caption"));
    m_ui->LCB_id_doc_item->setListSource(app_doc_by_gds, QStringLiteral("id_app_spec"),
                                         QStringLiteral("s_full_caption"));
}

void TForm11::LCB_id_docCloseUp()
{
    // A changed record keeps its product, so the combo does nothing in mode 2.
    if (Tag == 2 || !app_spec->active())
        return;
    const QVariant key = m_ui->LCB_id_doc->keyValue();
    if (!key.isValid() || !app_spec->locate(QStringLiteral("id_ii"), key))
        return;
    // Closed before its parameter changes. The operations are closed too, as they belonged to the
    // previously chosen line.
    app_doc_by_gds->close();
    ItemId = app_spec->field(QStringLiteral("id_ii")).asInt();
    app_doc_by_gds->setParam(QStringLiteral("id_ii"), ItemId);
    tp_operation->close();
    app_doc_by_gds->open();
}

void TForm11::LCB_id_doc_itemCloseUp()
{
    if (Tag == 2)
        return;
    const QVariant key = m_ui->LCB_id_doc_item->keyValue();
    // Only a line found in the list is taken. The pieces box is proposed at all that is left,
    // LineRemaining keeps that amount for the surplus check, and the line's operations load with
    // the first one as OperationId, or 0 when none is left.
    if (key.isValid() && app_doc_by_gds->active() &&
        app_doc_by_gds->locate(QStringLiteral("id_app_spec"), key)) {
        m_ui->Edit1->setEnabled(true);
        m_ui->Button3->setEnabled(true);
        ItemId = app_doc_by_gds->field(QStringLiteral("id_ii")).asInt();
        m_ui->Edit3->setText(app_doc_by_gds->field(QStringLiteral("cnt_done")).asString());
        LineRemaining = app_doc_by_gds->field(QStringLiteral("cnt_done")).asFloat();
        RequestId = app_doc_by_gds->field(QStringLiteral("id_app_doc")).asInt();
        LineId = app_doc_by_gds->field(QStringLiteral("id_app_spec")).asInt();
        tp_operation->close();
        tp_operation->setParam(QStringLiteral("app_spec_id"), LineId);
        tp_operation->open();
        OperationId =
            tp_operation->isEmpty() ? 0 : tp_operation->field(QStringLiteral("operation_id")).asInt();
        // Recomputes the rates and the sum for the proposed pieces.
        Edit3Exit();
    }
    // Any line choice, found or not, clears the worker, who must then be chosen again.
    m_ui->Edit1->clear();
    ChosenPersonId = 0;
    WorkerId = 0;
}

bool TForm11::chooseWorker()
{
    // The chooser calls this for the picked row. Before a save it fills the worker box. A worker
    // other than the saved record's own becomes both the worker and the crew member to add, and
    // sets the flag; picking the saved record's worker clears the flag, so he is not added to his
    // own crew.
    Form5->ChooseTargets.set(11, [](Dataset *row) {
        const int id = row->field(QStringLiteral("id")).asInt();
        if (Form11->SavedWorkerId == 0)
            Form11->ui()->Edit1->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
        if (id != Form11->SavedWorkerId) {
            Form11->WorkerId = id;
            Form11->ChosenPersonId = id;
            Form5->ChosenFlag = 1;
        } else {
            Form5->ChosenFlag = 0;
        }
    });
    Form5->ChooseLayout(11);
    // Cleared before showing so that closing the chooser without a pick returns false.
    Form5->ChosenFlag = 0;
    // The workers list is open only while the chooser is shown.
    DataModule6->workers->open();
    Platform::showModal(Form5);
    DataModule6->workers->close();
    return Form5->ChosenFlag == 1;
}

void TForm11::Button3Click()
{
    // Only the chooser's side effects matter here; its result is not used.
    chooseWorker();
}

void TForm11::Edit3Exit()
{
    // Blank hours and pieces become "0" first, so that the sum below reads a number.
    if (m_ui->Edit6->text().trimmed().isEmpty())
        m_ui->Edit6->setText(QStringLiteral("0"));
    if (m_ui->Edit3->text().trimmed().isEmpty())
        m_ui->Edit3->setText(QStringLiteral("0"));
    const bool has = tp_operation->active() && !tp_operation->isEmpty();
    // A changed record shows its own rate until the save reads the operation's.
    if (Tag != 2)
        BasePrice = Price = has ? tp_operation->field(QStringLiteral("price")).asFloat() : 0;
    // Edit8 shows the rate in use and Edit7 the operation's base rate; outside change mode they
    // are the same.
    m_ui->Edit8->setText(Numbers::floatToStr(Price));
    m_ui->Edit7->setText(Numbers::floatToStr(BasePrice));
    const double pieces = Numbers::readNumber(m_ui->Edit3->text()).value_or(0);
    // Example: 12 pieces at a rate of 3.5 show 42. The product is rounded half-even to 4 places.
    m_ui->Edit5->setText(Numbers::floatToStr(Numbers::roundHalfEven(pieces * Price, 4)));
}

bool TForm11::coverSurplus(double extra)
{
    // The reserve window checks the free stock for the extra pieces and has the release window
    // make them a line of their own, released and in production.
    Form48->Tag = 11;
    // The reserve window is pointed at this line, with its item bound to both item parameters.
    Dataset *line = Form48->app_spec;
    line->close();
    line->setParam(QStringLiteral("id_app_spec"), LineId);
    line->setParam(QStringLiteral("ii_id1"), ItemId);
    line->setParam(QStringLiteral("ii_id2"), ItemId);
    line->open();
    Form48->ExtraCount = extra;
    // Cleared before the reserve window runs, so that a stop or cancel there leaves no release
    // chosen and no released count.
    Form72->ReleaseChosen = false;
    Form72->ReleasedCount = 0;
    // A return of 0 stops the save; the Tag is put back either way.
    const int goOn = Form48->ReserveLine(1);
    line->close();
    Form48->Tag = 0;
    if (goOn == 0)
        return false;
    // The release itself is made by the save, with the record.
    ReleasedQty = Form72->ReleasedCount;
    // True only when the release window chose to release. The released count is kept so the save
    // can advance and charge the new line with it.
    return Form72->ReleaseChosen;
}

void TForm11::Button1Click()
{
    // One record per showing, and only in the entry and change modes.
    const bool changing = Tag == 2 && ChangedRecordId != 0;
    // Once a save sets RecordId, no further save happens in this showing. Tag 3, and Tag 2 without
    // a record to change, never save.
    if ((Tag != 1 && !changing) || RecordId != 0)
        return;
    // 1. Pieces; then the rates.
    const std::optional<double> pieces = Numbers::readNumber(m_ui->Edit3->text());
    // An empty box passes here. Edit3Exit turns it into "0", and since pieces holds no value, the
    // zero check below refuses it.
    if (!m_ui->Edit3->text().trimmed().isEmpty() && !pieces) {
        Platform::showError(QStringLiteral("Неверное кол-во: ") + m_ui->Edit3->text().trimmed());
        return;
    }
    // Refreshes the rates and fills blank hours and pieces with "0" before the fill check.
    Edit3Exit();
    // 2. Every field filled.
    if (m_ui->Edit1->text().trimmed().isEmpty() || m_ui->Edit3->text().trimmed().isEmpty() ||
        m_ui->Edit4->text().trimmed().isEmpty() || m_ui->Edit6->text().trimmed().isEmpty() ||
        !m_ui->LCB_id_doc->keyValue().isValid() || !m_ui->LCB_id_doc_item->keyValue().isValid() ||
        WorkerId == 0 || LineId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // Bad input stops before anything is written.
    const double q = pieces.value_or(0);
    // With pieces at 0 or below, or read from an empty box, nothing is saved.
    if (q <= 0) {
        Platform::showError(QStringLiteral("Кол-во должно быть больше нуля!"));
        return;
    }
    // Hours must be a whole number from 0 to 24: 8 passes, while 25 and 7.5 are refused.
    const std::optional<int> hours = wholeNumber(m_ui->Edit6->text());
    if (!hours || *hours < 0 || *hours > 24) {
        Platform::showError(QStringLiteral("Время должно быть целым числом часов от 0 до 24!"));
        return;
    }
    const std::optional<int> rejects = wholeNumber(m_ui->Edit4->text());
    if (!rejects || *rejects < 0) {
        Platform::showError(QStringLiteral("Брак должен быть целым числом не меньше нуля!"));
        return;
    }
    // With 5 pieces, 6 rejects are refused and 5 pass.
    if (*rejects > q) {
        Platform::showError(QStringLiteral("Брак не может быть больше кол-ва!"));
        return;
    }
    // OperationId is 0 when the chosen line had no unfinished operation.
    if (OperationId == 0) {
        Platform::showError(QStringLiteral("По строке нет невыполненных операций!"));
        return;
    }
    // The pieces as SQL number text, used for the line's progress and for the record; it raises on
    // bad text.
    const QString qSql = Catalog::numberField(m_ui->Edit3, QStringLiteral("Кол-во"));

    // 3. Surplus: the extra pieces get a line of their own with released material.
    const double extra = Numbers::roundHalfEven(q - LineRemaining, 4);
    // With 10 left on the line and 12 entered, 2 are extra; with 10 entered, none are. Rounding to
    // 4 places keeps 10.00001 against 10 from counting as extra.
    const bool surplus = extra > 0;
    NewLineId = 0;
    ReleasedQty = 0;
    if (surplus && changing) {
        Platform::showError(QStringLiteral("При изменении записи кол-во не может быть больше, чем осталось "
                                           "сделать по операции (%1)!")
                                .arg(Numbers::floatToStr(LineRemaining)));
        return;
    }
    if (surplus) {
        // Extra pieces are accepted only when the item has just this one line in production.
        if (app_doc_by_gds->recordCount() >= 2) {
            Platform::showError(
                QStringLiteral("Указано кол-во изделий больше требуемого и есть невыполненные "
                               "заявки. Необходимо выполнить все заявки."));
            return;
        }
        const auto first = DataModule6->ADO_DB->query(
            QStringLiteral("select b_material from accounts_dep.operation_consumes(%1, %2)")
                .arg(LineId)
                .arg(OperationId));
        // No row, or a false flag, means this is not the line's first operation.
        if (first->rowCount() == 0 || !first->boolean(0, 0)) {
            // Later operations cannot make more than the first one brought in; the material of
            // extra pieces is consumed at the first operation only.
            Platform::showError(QStringLiteral("Больше требуемого кол-ва можно указать только на первой "
                                               "операции!"));
            return;
        }
        if (!Platform::askWarning(
                QStringLiteral("Указано больше требуемого кол-во изделий, списать МТР со склада?")))
            return;
        // A cancelled or stopped reserve ends the save with nothing written.
        if (!coverSurplus(extra))
            return;
    }

    const QString line = QString::number(LineId), worker = QString::number(WorkerId);
    const QDate day = m_ui->DTimeP->date();
    const QString dayText = day.toString(QStringLiteral("dd.MM.yyyy"));
    // Without the shift window, the record goes to shift 1.
    const int shift = Form45 ? Form45->CurrentShift : 1;
    Command *cmd = DataModule6->cmd_all;
    Connection *db = DataModule6->ADO_DB;
    QString refusal;
    int newId = 0;
    {
        // Every write below is inside this Action, and a refusal leaves it uncommitted.
        Action action(db);
        // A change first takes the record back (the server locks the line and the record and
        // refuses an accepted one); its crew shares the new record.
        QStringList crew;
        if (changing) {
            // The change is journaled with the old record's number and day.
            Journal::note(db, QStringLiteral("Изменение записи смены"),
                          QStringLiteral("Запись смены № %1 от %2")
                              .arg(ChangedRecordId)
                              .arg(ChangedRecordDay.toString(QStringLiteral("dd.MM.yyyy"))));
            // The line is locked before the record is taken back.
            db->execute(QStringLiteral("select id from mnf_app.app_spec where id=%1 for update").arg(LineId));
            // The crew is read from the record's shares (id_share_of) under lock before the
            // take-back, so that it can be attached to the new record.
            const auto shares = db->query(
                QStringLiteral(
                    "select w_id from accounts_dep.smena where id_share_of=%1 order by id for update")
                    .arg(ChangedRecordId));
            for (int i = 0; i < shares->rowCount(); ++i)
                crew << shares->text(i, 0);
            // The old record is taken back inside the same Action, so a later refusal undoes the
            // take-back along with the rest.
            db->query(QStringLiteral("select accounts_dep.take_back_record(%1, false)").arg(ChangedRecordId));
        }
        // The line locked and read again: another foreman's record may have moved it on.
        line_lock->close();
        line_lock->setParam(QStringLiteral("app_spec_id"), LineId);
        // w_id makes the query lock the worker as well, and o_id selects what this operation
        // consumes.
        line_lock->setParam(QStringLiteral("w_id"), WorkerId);
        line_lock->setParam(QStringLiteral("o_id"), OperationId);
        line_lock->open();
        // Any state other than 2, or no row at all, means the line has left production since it
        // was chosen.
        const bool inProduction =
            !line_lock->isEmpty() && line_lock->field(QStringLiteral("state")).asInt() == 2;
        // remaining is the server's figure now, not LineRemaining from when the line was chosen.
        const double remaining = inProduction ? line_lock->field(QStringLiteral("cnt_done")).asFloat() : 0;
        const int ral = inProduction ? line_lock->field(QStringLiteral("id_ral")).asInt() : 0;
        // The line's material goes at its first operation, its paint at the painting one.
        const bool firstOp = inProduction && line_lock->field(QStringLiteral("b_material")).asBoolean();
        const bool painting = inProduction && line_lock->field(QStringLiteral("b_paint")).asBoolean();
        line_lock->close();
        // Reread so that the checks below see the operation that is current now.
        tp_operation->close();
        tp_operation->setParam(QStringLiteral("app_spec_id"), LineId);
        tp_operation->open();
        // Refusal is checked in order: line state, unfinished operations, then whether OperationId
        // is still the current operation. With a surplus, the line must still have exactly
        // LineRemaining left, since the extra was counted from it. Without one, the pieces may not
        // exceed what is left: with 8 left after another record, 10 is refused and 8 passes.
        if (!inProduction)
            refusal = QStringLiteral("Строка уже не в производстве! Выберите строку заново.");
        else if (tp_operation->isEmpty())
            refusal = QStringLiteral("По строке нет невыполненных операций!");
        else if (tp_operation->field(QStringLiteral("operation_id")).asInt() != OperationId)
            refusal = changing
                          ? QStringLiteral("Операция записи на строке заявки уже не текущая, изменение "
                                           "невозможно!")
                          : QStringLiteral("Операция уже выполнена другой записью! Выберите строку заново.");
        else if (surplus ? Numbers::roundHalfEven(remaining - LineRemaining, 4) != 0
                         : Numbers::roundHalfEven(q - remaining, 4) > 0)
            refusal = QStringLiteral("По строке осталось сделать %1. Выберите строку заново.")
                          .arg(Numbers::floatToStr(remaining));
        // The extra pieces' line is released here: a refused record leaves no line behind.
        if (refusal.isEmpty() && surplus)
            refusal = Form72->ReleaseForRecord(&NewLineId);
        if (refusal.isEmpty()) {
            const QString tpId = tp_operation->field(QStringLiteral("tp_id")).asDecimal();
            // The operation's rate replaces the one shown, in change mode as well.
            Price = BasePrice = tp_operation->field(QStringLiteral("price")).asFloat();
            GoodsId = tp_operation->field(QStringLiteral("id_gds")).asInt();
            const QString op = QString::number(OperationId);
            // The writes that need no answer go to the server together.
            QStringList writes;
            // What the record takes from stock (warehouse, item, amount), kept with it so that
            // taking it back returns exactly that.
            QStringList stockUse;
            // Each advance adds two updates: the line's done and the done of this operation's row
            // for that line.
            const auto advance = [&](const QString &lineId, const QString &by) {
                writes << QStringLiteral("UPDATE mnf_app.app_spec SET done=done+") + by +
                              QStringLiteral(" WHERE id=") + lineId;
                writes << QStringLiteral("UPDATE mnf_proc_tech.tp_operation SET done=done+") + by +
                              QStringLiteral(" WHERE app_spec_id=") + lineId + QStringLiteral(" and tp_id=") +
                              tpId + QStringLiteral(" and operation_id=") + op;
            };
            const QString newLine = QString::number(NewLineId);
            // Progress of the line and its operation.
            if (surplus) {
                // With a surplus, the new line advances by the released count and the original
                // line by all it had left, which finishes it.
                advance(newLine, num(ReleasedQty));
                advance(line, num(LineRemaining));
            } else {
                advance(line, qSql);
            }
            // Material at the first operation, paint at the painting one, each from the
            // warehouse it was released from for the line (the extra pieces: for the new line).
            if (firstOp || painting) {
                // Skips an unknown item, zero pieces, or an operation with no consumption row.
                // Otherwise the amount is the mass or paint figure times the pieces.
                const auto consume = [&](int itemId, const QString &lineId, const char *field, double pcs) {
                    if (itemId <= 0 || pcs <= 0)
                        return;
                    smena_gds_use->close();
                    smena_gds_use->setParam(QStringLiteral("o_id"), OperationId);
                    smena_gds_use->setParam(QStringLiteral("kolvo1"), pcs);
                    smena_gds_use->setParam(QStringLiteral("kolvo2"), pcs);
                    smena_gds_use->open();
                    if (smena_gds_use->isEmpty())
                        return;
                    const QString amount = smena_gds_use->field(QString::fromLatin1(field)).asDecimal();
                    smena_gds_use->close();
                    stock_ii_ral->close();
                    stock_ii_ral->setParam(QStringLiteral("id_gds"), itemId);
                    stock_ii_ral->setParam(QStringLiteral("id_app_spec"), lineId.toInt());
                    stock_ii_ral->open();
                    // The warehouse comes from the line's first issue line of that item, or "0"
                    // when the line has none.
                    const QString warehouse =
                        stock_ii_ral->isEmpty() ? QStringLiteral("0")
                                                : stock_ii_ral->field(QStringLiteral("id_stock")).asDecimal();
                    stock_ii_ral->close();
                    // Only the original line's consumption is kept for the record's stock use
                    // rows.
                    if (lineId == line)
                        stockUse << QStringLiteral("%1, %2, %3").arg(warehouse).arg(itemId).arg(amount);
                    // Both reserve and count fall by the amount, so the released material leaves
                    // the warehouse.
                    writes << QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve-") + amount +
                                  QStringLiteral(", count=count-") + amount +
                                  QStringLiteral(" WHERE id_ii=") + QString::number(itemId) +
                                  QStringLiteral(" AND id_stock=") + warehouse;
                };
                // The original line's pieces: all it had left when there is a surplus, otherwise
                // all that was entered.
                const double own = surplus ? LineRemaining : q;
                if (firstOp) {
                    consume(GoodsId, line, "massa", own);
                    if (surplus)
                        consume(GoodsId, newLine, "massa", ReleasedQty);
                }
                if (painting) {
                    consume(ral, line, "ral_cons", own);
                    if (surplus)
                        consume(ral, newLine, "ral_cons", ReleasedQty);
                }
            }
            // The record's number is taken now: the journal names it beside the material it uses.
            newId = db->query(QStringLiteral("select nextval(pg_get_serial_sequence('accounts_dep.smena', "
                                             "'id'))::int"))
                        ->raw(0, 0)
                        .toByteArray()
                        .toInt();
            Journal::note(db, QStringLiteral("Расход в производство"),
                          QStringLiteral("Запись смены № %1 от %2").arg(newId).arg(dayText));
            // writes holds at least the line's two progress updates, so the batch is never empty.
            cmd->execute(writes.join(QStringLiteral(";\n")));
            // Stage completion: the line's pieces all through this operation; and the worker's
            // hours of the day (he is locked), piecework and hourly work, which must stay within 24.
            const auto stage = db->query(
                QStringLiteral(
                    "select (as1.cnt-as1.done)::float8, (select count(*) from mnf_proc_tech.tp_operation "
                    "to2 where to2.app_spec_id=as1.id and to2.cnt>to2.done), "
                    "accounts_dep.worker_day_hours(") +
                worker + QStringLiteral(", to_date('") + dayText +
                QStringLiteral("', 'DD.MM.YYYY')) from mnf_app.app_spec as1 where as1.id=") + line);
            // Example: 18 hours already that day plus 8 gives 26, which is refused, and the writes
            // above are undone with the rest.
            if (stage->raw(0, 2).toByteArray().toInt() + *hours > 24)
                refusal = QStringLiteral("У работника за %1 будет больше 24 часов!").arg(dayText);
            // A line with nothing left goes to state 3 when it has no unfinished operation.
            // Otherwise its done returns to 0, so the next operation counts its pieces from zero.
            // A new surplus line gets the same update.
            if (refusal.isEmpty() && stage->raw(0, 0).toByteArray().toDouble() <= 0) {
                const bool allDone = stage->raw(0, 1).toByteArray().toInt() == 0;
                const QString set = allDone ? QStringLiteral("state=3") : QStringLiteral("done=0");
                QString text = QStringLiteral("UPDATE mnf_app.app_spec SET ") + set +
                               QStringLiteral(" WHERE id=") + line;
                if (surplus)
                    text += QStringLiteral(";\nUPDATE mnf_app.app_spec SET ") + set +
                            QStringLiteral(" WHERE id=") + newLine;
                cmd->execute(text);
            }
            // The record; after a refusal above the action rolls back what was written.
            if (refusal.isEmpty()) {
                // The rate is rounded half-even to 4 places and written as SQL text.
                const QString rate = num(Numbers::roundHalfEven(Price, 4));
                // The record is inserted with the id taken above. color, prize, f_gds_qty_use and
                // id_cons_use are written as 0, ok as 'no', and vvod as the server's now().
                db->execute(
                    QStringLiteral(
                        "insert into accounts_dep.SMENA(id, w_id, i_id, o_id, cena, kol_vo, brak, data, "
                        "smena, "
                        "color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
                        "id_cons_use) values(") +
                    QString::number(newId) + QStringLiteral(", ") + worker + QStringLiteral(", ") +
                    QString::number(ItemId) + QStringLiteral(", ") + op + QStringLiteral(", ") + rate +
                    QStringLiteral(",") + qSql + QStringLiteral(", ") + QString::number(*rejects) +
                    QStringLiteral(", to_date('") + dayText +
                    QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + QString::number(shift) +
                    QStringLiteral(", 0, ") + QString::number(*hours) + QStringLiteral(", now(), 'no', 0, ") +
                    QString::number(RequestId) + QStringLiteral(", ") + line + QStringLiteral(", 0, ") +
                    QString::number(GoodsId) + QStringLiteral(", 0)"));
                // One row for each consumption kept above, as (record, warehouse, item, amount).
                if (!stockUse.isEmpty()) {
                    QStringList rows;
                    for (const QString &use : stockUse)
                        rows << QStringLiteral("(%1, %2)").arg(newId).arg(use);
                    cmd->execute(
                        QStringLiteral("insert into accounts_dep.smena_stock_use(id_smena, id_stock, id_ii, "
                                       "f_qty) values ") +
                        rows.join(QStringLiteral(", ")));
                }
                // The timesheet: the day cell holds the worker's hours of that day and shift.
                DataModule6->H_Tabel_ins->execute(QStringLiteral("select accounts_dep.put_tabel_day(") +
                                                  worker + QStringLiteral(", ") + QString::number(shift) +
                                                  QStringLiteral(", to_date('") + dayText +
                                                  QStringLiteral("', 'DD.MM.YYYY'))"));
                if (changing) {
                    // The crew read before the take-back joins the new record, and when there is a
                    // crew, the record is divided among them again.
                    for (const QString &member : crew)
                        SmenaIU->execute(
                            QStringLiteral(
                                "insert into accounts_dep.person_temp(id_smena, id_person) values(%1,%2)")
                                .arg(newId)
                                .arg(member));
                    if (!crew.isEmpty())
                        db->query(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(newId));
                    // Taken back and entered anew: no later operation may now be ahead of this one.
                    db->query(QStringLiteral("select accounts_dep.check_line_progress(%1)").arg(line));
                }
                // Reached only when no step above set a refusal.
                action.commit();
            }
        }
    }
    // The message shows after the Action's block has ended.
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    // Blocks a second save in this showing and lets the crew buttons work.
    RecordId = newId;
    // A later pick of this worker in the chooser no longer adds him to his own crew.
    SavedWorkerId = WorkerId;
    if (changing) {
        // The opener reloads its list on the new record.
        accept();
        return;
    }
    Dataset *shiftSet = Form45 ? Form45->shiftSet() : DataModule6->Smena1;
    // An open shift list is reopened and moved to the new record.
    if (shiftSet->active()) {
        shiftSet->close();
        shiftSet->open();
        shiftSet->locate(QStringLiteral("id"), RecordId);
    }
    m_ui->Label10->setText(QString::number(RecordId));
    // Closed so that the timesheet lists read the new day cell when they are next opened.
    for (Dataset *t : {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3})
        t->close();
    reloadCrew(1);
    // Crew editing opens, and the entry fields lock so the saved record cannot be saved again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->Button9, m_ui->DBGrid2, m_ui->Button7,
                                                       m_ui->Button8, m_ui->Button5})
        w->setEnabled(true);
    m_ui->GroupBox1->setEnabled(false);
    m_ui->Button1->setEnabled(false);
}

void TForm11::reloadCrew(int recNo)
{
    fio_smena_gds->close();
    fio_smena_gds->setParam(QStringLiteral("s_id"), RecordId);
    fio_smena_gds->open();
    // Keeps the cursor on the row the caller names.
    fio_smena_gds->setRecNo(recNo);
}

void TForm11::Button7Click()
{
    // Crew members are added only in entry mode after a save.
    if (RecordId == 0 || Tag != 1)
        return;
    if (!chooseWorker())
        return;
    try {
        Action action(DataModule6->ADO_DB);
        // ChosenPersonId was set by the chooser's callback.
        SmenaIU->execute(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values(") +
                         QString::number(RecordId) + QStringLiteral(",") + QString::number(ChosenPersonId) +
                         QStringLiteral(")"));
        action.commit();
    } catch (const DbError &) {
        Platform::showError(CannotSave);
        return;
    }
    // The new member shows last: with 2 members before, the cursor goes to row 3.
    reloadCrew(fio_smena_gds->recordCount() + 1);
}

void TForm11::Button8Click()
{
    if (!fio_smena_gds->active() || fio_smena_gds->isEmpty())
        return;
    // The row number is kept so that the cursor stays near the deleted member.
    const int recNo = fio_smena_gds->recNo();
    Action action(DataModule6->ADO_DB);
    SmenaIU->execute(QStringLiteral("delete from accounts_dep.person_temp where id=") +
                     QString::number(Catalog::currentId(fio_smena_gds)));
    action.commit();
    reloadCrew(recNo);
}

void TForm11::Button9Click()
{
    if (RecordId == 0 || Tag != 1)
        return;
    try {
        Action action(DataModule6->ADO_DB);
        // The server shares the record among its crew; on failure, its error text and detail are
        // shown.
        DataModule6->ADO_DB->query(QStringLiteral("select accounts_dep.divide_between_person(") +
                                   QString::number(RecordId) + QStringLiteral(")"));
        action.commit();
    } catch (const DbError &e) {
        Platform::showError(CannotSave + QStringLiteral("\n") + e.text(), e.detail());
        return;
    }
    // The shift list refreshes only when the shift window exists and its list is open.
    Dataset *shiftSet = Form45 ? Form45->shiftSet() : nullptr;
    if (shiftSet && shiftSet->active())
        shiftSet->refresh();
    accept();
}

void TForm11::Button5Click()
{
    if (RecordId == 0)
        return;
    // Opens Form24 on the saved record, with its product and the pieces as typed.
    Form24->showForRecord(RecordId, ItemId, m_ui->Edit3->text().trimmed());
}

void TForm11::Button2Click()
{
    // A crew entered but not shared is discarded; only this showing's own record is touched.
    if (Tag == 1 && RecordId != 0) {
        Action action(DataModule6->ADO_DB);
        DataModule6->DelSmena->execute(
            QStringLiteral("delete from accounts_dep.person_temp where id_smena = ") +
            QString::number(RecordId));
        action.commit();
    }
    // Closed on every cancel, whatever the mode.
    smena_gds_use->close();
}

void TForm11::reject()
{
    // A second reject while the first is still running returns at once; FormShow clears the flag.
    if (m_leaving)
        return;
    m_leaving = true;
    // Button2Click runs through Platform::guard before the dialog closes.
    Platform::guard([this] { Button2Click(); });
    TFormBase::reject();
}
