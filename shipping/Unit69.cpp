/*
 * Shows the lines of one shipping request and moves them on: the office adds lines through Form70
 * and deletes lines not yet shipped, and the storekeeper ships lines one at a time. ShipLine and
 * DeleteShipmentLine do the database work inside an Action opened by the button handlers, which
 * commit only when the function returns true. On false, refusalFor explains why. In both cases the
 * list is then reopened at the same record. Both functions lock the shipping request row, and
 * later the production request row, before they change any stock or counters. As a result, two
 * workstations working on lines of the same request take turns.
 */
#include "shipping/Unit69.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Journal.h"
#include "data/Unit6.h"
#include "shipping/Unit67.h"
#include "shipping/Unit70.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit69.h"
#include "ui_Unit70.h"

TForm69 *Form69 = nullptr;

namespace {

// The customer whose shipments leave the stock where it is (the plant's own needs).
const int OwnNeeds = 7777;

// Why a line was refused: deleted on another workstation, else `refusal` (shipped meanwhile).
QString refusalFor(int line, const QString &refusal)
{
    // A count of 0 tells a line deleted elsewhere from one that is still present but was refused.
    const std::unique_ptr<ResultSet> rows = DataModule6->ADO_DB->query(
        QStringLiteral("select count(*) from stk_stocks.spec_out where id=%1").arg(line));
    if (rows->text(0, 0).toLongLong() == 0)
        return QStringLiteral("Строка уже удалена на другом рабочем месте!\nСписок обновлён.");
    return refusal;
}

} // namespace

bool ShipLine(Connection *db, int line)
{
    // The shipping request first: its lines are shipped one at a time, so the last one sees all
    // the others shipped.
    const std::unique_ptr<ResultSet> order = db->query(
        QStringLiteral(
            R"SQL(select o.id, o.id_jur_pers from stk_stocks.stock_out o where o.id = (select so.id_stock_out from stk_stocks.spec_out so where so.id=%1 and so.id_stock_out<>0) for update)SQL")
            .arg(line));
    // There is no row when the line is gone or belongs to no shipping request (id_stock_out 0).
    // Nothing has been written yet.
    if (order->rowCount() != 1)
        return false;
    // The request id stays text, because it only goes back into the journal note and the closing
    // checks.
    const QString orderId = order->text(0, 0);
    // The customer decides below whether the stock count drops as well as the reserve.
    const bool ownNeeds = order->text(0, 1).toLongLong() == OwnNeeds;
    // The claim: of two clicks, or two storekeepers, exactly one ships the line.
    const std::unique_ptr<ResultSet> claimed = db->query(
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.spec_out SET so_state=1 where id=%1 AND so_state=0 RETURNING id_gds, id_ral, id_app_doc, id_stock)SQL")
            .arg(line));
    // No row means another click or workstation already set so_state to 1, and nothing is written.
    if (claimed->rowCount() != 1)
        return false;
    const QString item = claimed->text(0, 0), colour = claimed->text(0, 1);
    // The line's production request; together with the item and colour, it picks the app_spec_ship
    // counter below.
    const QString request = claimed->text(0, 2);
    // The production request's lines change together.
    db->execute(QStringLiteral("select id from mnf_app.app_doc where id=%1 for update").arg(request));

    Journal::note(db, QStringLiteral("Отгрузка"),
                  QStringLiteral("Расходная накладная № %1, строка %2").arg(orderId).arg(line));
    // Example: shipping 3 pieces from a count of 10 and a reserve of 5 leaves a count of 7 and a
    // reserve of 2. For customer 7777 the count stays 10 and only the reserve drops to 2.
    const QString take = ownNeeds ? QStringLiteral("reserve=s.reserve-so.cnt_gds")
                                  : QStringLiteral("count=s.count-so.cnt_gds, reserve=s.reserve-so.cnt_gds");
    const std::unique_ptr<ResultSet> taken = db->query(
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.stock s SET %2 FROM stk_stocks.spec_out so where so.id=%1 and s.id_ii=so.id_gds and s.id_ral=so.id_ral and s.id_stock=so.id_stock RETURNING s.id)SQL")
            .arg(line)
            .arg(take));
    // This throws instead of returning false because the claim above is already written. The
    // exception leaves the caller's block before its commit.
    if (taken->rowCount() != 1)
        throw InputError(QStringLiteral("Строка не отгружена: на складе отгрузки нет этой продукции."));

    // app_spec_ship holds, per item, colour and production request, the ordered pieces (cnt) and
    // the pieces put into shipping requests (shipped). With no row, no state changes.
    const std::unique_ptr<ResultSet> left = db->query(
        QStringLiteral(
            R"SQL(select cnt - shipped <= 0 as all_shipped from mnf_app.app_spec_ship ash where id_ii = %1 and id_ral=%2 and id_app_doc =%3)SQL")
            .arg(item, colour, request));
    // Every ordered piece of the item and colour is in shipping requests.
    if (left->rowCount() == 1 && left->boolean(0, 0)) {
        // Example: 10 ordered and 10 in shipping requests gives 10 - 10 <= 0, so the lines of that
        // item and colour in state 4 go to 5.
        db->execute(
            QStringLiteral(
                R"SQL(UPDATE mnf_app.app_spec SET state=5 WHERE id_ii=%1 AND id_ral=%2 AND id_app_doc=%3 AND state=4)SQL")
                .arg(item, colour, request));
        const std::unique_ptr<ResultSet> lowest = db->query(
            QStringLiteral(
                R"SQL(select min(state) as min_state from mnf_app.app_spec ad where id_app_doc =%1)SQL")
                .arg(request));
        // The production request closes (state 1) only when its lowest line state is 5. A request
        // without lines yields null and is left alone.
        if (!lowest->isNull(0, 0) && lowest->text(0, 0).toInt() == 5)
            db->execute(QStringLiteral("UPDATE mnf_app.app_doc SET state=1 WHERE id=%1").arg(request));
    }
    const std::unique_ptr<ResultSet> lowest = db->query(
        QStringLiteral(
            R"SQL(select min(so_state) as min_state from stk_stocks.spec_out ad where id_stock_out =%1)SQL")
            .arg(orderId));
    // A minimum so_state of 1 means no line of the shipping request is still at 0. Marking it 1
    // makes FormActivate disable its buttons.
    if (!lowest->isNull(0, 0) && lowest->text(0, 0).toInt() == 1)
        db->execute(QStringLiteral("UPDATE stk_stocks.stock_out SET state=1 WHERE id=%1").arg(orderId));
    return true;
}

bool DeleteShipmentLine(Connection *db, int line)
{
    // Only a request still in state 0 qualifies, so lines of a shipped request are never deleted.
    // The row lock also makes this wait for a ShipLine running on the same request.
    const std::unique_ptr<ResultSet> order = db->query(
        QStringLiteral(
            R"SQL(select o.id from stk_stocks.stock_out o where o.state=0 and o.id = (select so.id_stock_out from stk_stocks.spec_out so where so.id=%1 and so.id_stock_out<>0) for update)SQL")
            .arg(line));
    if (order->rowCount() != 1)
        return false;
    const std::unique_ptr<ResultSet> gone = db->query(
        QStringLiteral(
            R"SQL(delete from  stk_stocks.spec_out where id=%1 and so_state=0 RETURNING id_gds, id_ral, id_app_doc, id_stock, cnt_gds::text)SQL")
            .arg(line));
    // No row means the line was shipped or deleted meanwhile. Only the header lock was taken;
    // nothing has been written.
    if (gone->rowCount() != 1)
        return false;
    // The item, colour and request pick the production counter; the warehouse, with the item and
    // colour, picks the stock row.
    const QString item = gone->text(0, 0), colour = gone->text(0, 1), request = gone->text(0, 2);
    const QString warehouse = gone->text(0, 3);
    const QString count = SqlNumber(gone->text(0, 4));
    // The production request's lines change together, as when a line is shipped.
    db->execute(QStringLiteral("select id from mnf_app.app_doc where id=%1 for update").arg(request));
    // Both updates undo what adding the line raised: the production line's shipping counter and
    // the warehouse reserve each drop by the line's count.
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_spec_ship SET shipped=shipped-%4 WHERE id_ii=%1 AND id_ral=%2 AND id_app_doc=%3)SQL")
            .arg(item, colour, request, count));
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.stock SET reserve=reserve-%4 where id_ii=%1 and id_ral=%2 and id_stock=%3)SQL")
            .arg(item, colour, warehouse, count));
    // The pieces are to ship again: lines closed as shipped in full reopen ("Отгрузка"), and lines
    // with nothing left in shipping requests are "Готово" again, as before their first line.
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_spec as1 SET state=case when ash.shipped > 0 then 4 else 3 end FROM mnf_app.app_spec_ship ash WHERE as1.id_ii=%1 AND as1.id_ral=%2 AND as1.id_app_doc=%3 AND ash.id_ii=as1.id_ii AND ash.id_ral=as1.id_ral AND ash.id_app_doc=as1.id_app_doc AND ash.cnt - ash.shipped > 0 AND (as1.state=5 OR (as1.state=4 AND ash.shipped <= 0)))SQL")
            .arg(item, colour, request));
    // Example for the update above: 10 ordered, 10 in shipping requests, state 5. Deleting a line
    // of 4 leaves shipped at 6, so the state goes back to 4. Had shipped been 4 in state 4, it
    // drops to 0 and the state goes to 3. Any line now below 5 reopens a closed production request
    // (state 1 back to 0).
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_doc SET state=0 WHERE id=%1 AND state=1 AND exists (select 1 from mnf_app.app_spec where id_app_doc=%1 and state<5))SQL")
            .arg(request));
    return true;
}

TForm69::TForm69(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm69>())
{
    m_ui->setupUi(this);
    // Each line is joined to its item, the item's unit, its colour (also an inventory item), its
    // warehouse and its shipping request, whose customer comes along as id_jur_pers. Lines are
    // sorted by item name, then id.
    app_spec = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("app_spec"),
        QStringLiteral(
            R"SQL(SELECT ii.marka as s_ii, m.s_identification as s_msm, ii1.marka as s_ral, d.s_caption as s_stock_out, ii.id as id_ii, so2.id_jur_pers,  case  when so.so_state=0 then 'Отгрузка'  when so.so_state=1 then 'Отгружено'  else '' end as s_state, so.* FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii, cmn_department.department d, cmn_inventory_items.inventory_items ii1, cmn_msm.msm m, stk_stocks.stock_out so2  where so.id_stock_out =:id_stock_out and ii.id = so.id_gds and so.id_stock = d.id and ii1.id=so.id_ral and m.id =ii.id_msm and so2.id=so.id_stock_out order by s_ii, id)SQL"),
        this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(app_spec);
    grid->setColumns({{QStringLiteral("s_ii"), QStringLiteral("Изделие"), 240},
                      {QStringLiteral("s_stock_out"), QStringLiteral("Склад"), 180},
                      {QStringLiteral("s_ral"), QStringLiteral("Цвет"), 90},
                      {QStringLiteral("cnt_gds"), QStringLiteral("Требуется"), 80},
                      {QStringLiteral("s_msm"), QStringLiteral("Ед. изм."), 60, true},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 90),
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 90, true}});
    // Lines still to ship stand out.
    grid->setRowColor([](const Dataset *ds, int record) {
        const int col = ds->fieldIndex(QStringLiteral("so_state"));
        if (col >= 0 && ds->displayText(record, col) == QLatin1String("0"))
            return QColor(255, 238, 238);
        return QColor();
    });
    applyConventions();
    // The search box narrows the lines by any part of the item, warehouse or colour name.
    Search::attach(m_ui->Edit2, app_spec, [](const QString &text) {
        return QStringList{Search::anywhere(
            text, {QStringLiteral("s_ii"), QStringLiteral("s_stock_out"), QStringLiteral("s_ral")})};
    });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm69::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm69::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm69::Button5Click));
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm69::DBGridEh1DblClick));
}

TForm69::~TForm69() = default;

void TForm69::FormActivate()
{
    Dataset *orders = Form67->stock_out;
    // The header texts come from the register only while its current row is this request;
    // otherwise they stay empty, so no other request's data shows.
    const bool shown = OrderId != 0 && Catalog::currentId(orders) == OrderId;
    const auto text = [&](const char *field) {
        return shown ? orders->field(QLatin1String(field)).asString().trimmed() : QString();
    };
    m_ui->DBEdit1->setText(OrderId ? QString::number(OrderId) : QString());
    m_ui->DBEdit2->setText(text("jp_caption"));
    m_ui->DBEdit3->setText(text("date_out"));
    m_ui->DBEdit4->setText(text("p_caption"));
    // Any Tag other than 50 counts as the office: add and delete are enabled and ship is hidden.
    // The storekeeper sees the ship button.
    const bool office = Tag != 50;
    m_ui->Button1->setEnabled(office);
    m_ui->Button3->setEnabled(office);
    m_ui->Button5->setVisible(!office);
    // The request as it is now, not as the register read it.
    const std::unique_ptr<ResultSet> state = DataModule6->ADO_DB->query(
        QStringLiteral("select state from stk_stocks.stock_out where id=%1").arg(OrderId));
    // A request that is gone, or an OrderId of 0, gives no row and is treated like a shipped one:
    // all three buttons are disabled. Button5 is never enabled here; the register does that after
    // this dialog closes.
    if (state->rowCount() != 1 || state->text(0, 0).toInt() == 1) {
        m_ui->Button1->setEnabled(false);
        m_ui->Button3->setEnabled(false);
        m_ui->Button5->setEnabled(false);
    }
}

void TForm69::reopen(int recNo)
{
    // Re-reads the lines and returns to the record number saved before the change.
    Catalog::reopenAt(app_spec, recNo);
}

void TForm69::Button1Click()
{
    Dataset *finished = Form70->app_spec;
    Form70->Tag = 1;
    // Form70's finished production is narrowed by its filter to this request's employee, and the
    // customer parameter is put back to 0 after the dialog has closed the dataset.
    finished->setFilter(QStringLiteral("id_person=") + QString::number(PersonId));
    finished->setFiltered(true);
    Form70->ui()->CheckBox1->setChecked(false);
    // The request's own customer's goods come first.
    finished->setParam(QStringLiteral("customer"), JurPersonId);
    finished->open();
    Platform::showModal(Form70);
    finished->close();
    finished->setParam(QStringLiteral("customer"), 0);
}

void TForm69::Button3Click()
{
    if (!app_spec->active() || app_spec->isEmpty())
        return;
    const QString refusal = QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");
    // This check uses the row as it was read; DeleteShipmentLine checks so_state again in the
    // database.
    if (app_spec->field(QStringLiteral("so_state")).asInt() != 0) {
        Platform::showError(refusal);
        return;
    }
    // The line and its position are saved before the question is shown.
    const int line = Catalog::currentId(app_spec);
    const int recNo = app_spec->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить строку?")))
        return;
    bool deleted = false;
    {
        Action action(DataModule6->ADO_DB);
        // The commit runs only when the line was deleted; on false, nothing was written.
        deleted = DeleteShipmentLine(DataModule6->ADO_DB, line);
        if (deleted)
            action.commit();
    }
    if (!deleted)
        Platform::showError(refusalFor(line, refusal));
    reopen(recNo);
    // Form70's list, when open, is also re-read at its position, so it shows the database after
    // the delete.
    if (Form70->app_spec->active())
        Catalog::reopenAt(Form70->app_spec, Form70->app_spec->recNo());
}

void TForm69::Button5Click()
{
    // A line already shipped as read is skipped silently; ShipLine's claim decides for certain.
    if (!app_spec->active() || app_spec->isEmpty() ||
        app_spec->field(QStringLiteral("so_state")).asInt() != 0)
        return;
    const int line = Catalog::currentId(app_spec);
    const int recNo = app_spec->recNo();
    bool shipped = false;
    {
        Action action(DataModule6->ADO_DB);
        // An InputError from ShipLine leaves this block before the commit.
        shipped = ShipLine(DataModule6->ADO_DB, line);
        if (shipped)
            action.commit();
    }
    if (!shipped)
        Platform::showError(refusalFor(line, QStringLiteral("Строка уже отгружена!")));
    reopen(recNo);
    // FormActivate re-reads the request's state, so shipping the last line disables the buttons at
    // once.
    FormActivate();
}

void TForm69::DBGridEh1DblClick()
{
    // Only the storekeeper ships; the office's double click does nothing.
    if (Tag != 50 || !m_ui->Button5->isEnabled() || !app_spec->active() || app_spec->isEmpty() ||
        app_spec->field(QStringLiteral("so_state")).asInt() != 0)
        return;
    // Button5 is disabled when activation found the request shipped or gone, so that case returned
    // above.
    const int line = Catalog::currentId(app_spec);
    const int recNo = app_spec->recNo();
    bool shipped = false;
    {
        Action action(DataModule6->ADO_DB);
        // The storekeeper's mark and the shipment go together.
        DataModule6->cmd_all->execute(
            QStringLiteral("UPDATE stk_stocks.spec_out SET accept=(not accept) where id=%1 and so_state=0")
                .arg(line));
        // The accept mark is toggled first in the same action; when ShipLine returns false, the
        // commit is skipped along with the toggle.
        shipped = ShipLine(DataModule6->ADO_DB, line);
        if (shipped)
            action.commit();
    }
    if (!shipped)
        Platform::showError(refusalFor(line, QStringLiteral("Строка уже отгружена!")));
    reopen(recNo);
    // As after the ship button, the buttons follow the request's new state.
    FormActivate();
}
