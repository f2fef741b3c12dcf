// Two workstations racing every action that claims a row, on the demo plant. This workstation
// acts through the program's window; the other one claims the same row on a connection of its
// own with the statements the window sends, either before this one clicks or while this one's
// action runs (holding its transaction until this one waits for its lock). Exactly one claim
// wins, the loser is told and writes nothing, nothing is counted twice, and no stock row
// reserves more than it holds.
#include "app/Unit1.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/Numbers.h"
#include "purchasing/Unit65.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "shipping/Unit67.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit11.h"
#include "ui_Unit24.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "ui_Unit39.h"
#include "ui_Unit45.h"
#include "ui_Unit47.h"
#include "ui_Unit5.h"
#include "ui_Unit50.h"
#include "ui_Unit51.h"
#include "ui_Unit53.h"
#include "ui_Unit65.h"
#include "ui_Unit67.h"
#include "ui_Unit69.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"
#include "ui_Unit72.h"
#include "ui_Unit73.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit39.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit72.h"
#include "warehouse/Unit73.h"

#include <QAction>
#include <future>

using Fixture::text;
using namespace Windows;

namespace {

// Demo rows.
const int FinishedStore = 6, Blanks = 7, Raw = 8, MetalYard = 21;
// Item ids in the demo data. The two RAL ids are used both as a paint's id_ii in stock and as a
// product's id_ral; Pipe, Sheet, Post and BracketBlank appear as id_ii or id_gds.
const int Sheet = 1, Pipe = 3, Ral3020 = 6, Ral7024 = 7, BracketBlank = 9, Post = 12;
// Worker ids. Cutter goes into ShiftEntry.worker for this workstation's shift records, and Bender
// is the w_id the other workstation records under.
const int Cutter = 4, Bender = 5;

// Returns the first value of a query as an int, mostly an id from "returning id". A missing or
// non-numeric value becomes 0, which the row > 0 check in claimedOnce rejects for prepared rows.
int number(const QString &sql)
{
    return Fixture::scalar(sql).toInt();
}

// Text of the first row in column col. Claims compare this text with Postgres text forms such as
// "f" for false, so callers must cast in SQL accordingly.
QString cell(const ResultSet &rows, int col = 0)
{
    return rows.text(0, col);
}

// The cutter's shift record of a post line, 8 hours.
ShiftEntry cutterOn(int line)
{
    // Only worker, product and line are set here; every other ShiftEntry field keeps its default
    // unless a caller changes it, as the extra-pieces race does with pieces.
    ShiftEntry e;
    e.worker = Cutter;
    e.product = Post;
    e.line = line;
    return e;
}

// Creates a fresh shipping order header for person 2 and legal person 3 and returns its id. This
// workstation then adds its lines to an order the other workstation never touches.
int newShippingRequest()
{
    return number(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, date_out) values "
                                 "(2, 3, current_date) returning id"));
}

// One claiming action: how it is set up, claimed by the other workstation and acted on here.
struct Race
{
    // Prepares the row both workstations claim; returns its id.
    std::function<int()> prepare;
    // The other workstation's claim on its own connection, inside its transaction; true when won.
    std::function<bool(Connection *, int)> claim;
    // This workstation's action through its window; `meanwhile` runs once the window shows the
    // row, right before the click that claims it.
    std::function<void(int, const std::function<void()> &)> act;
    // The boxes the loser here is shown, in order (none: the window shows the row as claimed).
    QStringList boxes;
    // What must be counted once, and its value after one claim.
    std::function<QString(int)> tally;
    // Compared as exact text with tally(row), so the float8 casts, separators and boolean
    // spellings in the tally query must produce this string character for character.
    QString once;
    // The boxes when the other workstation came first, where they differ (the window's own checks
    // before its action already see the other's claim).
    QStringList boxesWhenFirst = {};
};

// Builds the table of races once, on first use, through a function-local static. QMap keeps the
// keys sorted, so the data rows in claimedOnce_data follow alphabetical order, not insertion
// order.
const QMap<QString, Race> &races()
{
    // Immediately invoked lambda, so the whole map is built inside the static's initialisation and
    // is never changed afterwards.
    static const QMap<QString, Race> all = [] {
        // Entries go in one by one. "shift record with extra pieces" borrows the claim of "shift
        // record" through operator[], so that entry must be inserted first; otherwise operator[]
        // would add an empty Race and the borrowed claim would be an empty std::function.
        QMap<QString, Race> r;

        // A raw-material receipt line (paint from a purchase request) accepted into stock.
        r.insert(
            QStringLiteral("receipt acceptance"),
            {[] {
                 // The line of receipt order 3 whose id_gds is 8. The other workstation accepts it
                 // through the same AcceptReceiptLine the window uses.
                 return number(
                     QStringLiteral("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8"));
             },
             [](Connection *c, int line) { return AcceptReceiptLine(c, line); },
             [](int line, const std::function<void()> &meanwhile) {
                 // Order 3 is opened in its window. Locating the line makes it the current grid
                 // row, and the double click below is this workstation's claim.
                 showReceiptOrder(3, [&](Ui::TForm38 *ui) {
                     QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), line));
                     meanwhile();
                     // Under OtherHolding this click waits on the other transaction's lock. When
                     // it continues, the line is already accepted, so no box may appear.
                     dblClickCurrent(ui->DBGridEh1);
                     // The list shows the line taken in, as a fresh list does.
                     QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), line));
                     // The "plus" field reads "ok" whether this workstation or the other one took
                     // the line in, because the list is reloaded.
                     QCOMPARE(Form38->spec_in->field(QStringLiteral("plus")).asString(),
                              QStringLiteral("ok"));
                 });
             },
             {},
             [](int line) {
                 // Tally text has the form stock count of item 8 at store 8, then the purchase
                 // line's accept flag, then the purchase document's state. "35/true/2" means the
                 // stock went up only once.
                 return text(
                     QStringLiteral(
                         "select (select count::float8 from stk_stocks.stock where id_stock=8 and "
                         "id_ii=8) || '/' || ps.accept || '/' || pd.state from stk_purchase.purchase_spec "
                         "ps join stk_purchase.purchase_doc pd on pd.id = ps.id_purchase_doc where ps.id = "
                         "(select id_purchase_spec from stk_stocks.spec_in where id=%1)")
                         .arg(line));
             },
             QStringLiteral("35/true/2")});

        // A receipt order moved to another warehouse while its line (150 of galvanized sheet for the
        // yard) is accepted: the stock lies where the order said when it was taken in.
        r.insert(
            QStringLiteral("receipt order header change"),
            {[] { return number(QStringLiteral("select id from stk_stocks.spec_in where id_stock_in=4")); },
             [](Connection *c, int line) { return AcceptReceiptLine(c, line); },
             [](int, const std::function<void()> &meanwhile) {
                 // Order 4 is made current in the register. The card dialog opened by Button2 is
                 // handled by the onModal callback, which must be registered before that click.
                 withReceiptRegister([&](Ui::TForm37 *reg) {
                     QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), 4));
                     Platform::Testing::onModal(QStringLiteral("TForm39"), [&](QDialog *d) {
                         Ui::TForm39 *card = Form39->ui();
                         // The department is picked by its shown name. A save would move the
                         // order, but only while none of its lines is accepted.
                         card->cb_department->setCurrentIndex(
                             card->cb_department->findText(QStringLiteral("Склад сырья и материалов")));
                         meanwhile();
                         // Button1 tries to save. If the dialog is still visible, the save was
                         // refused, and Button2 closes it so the modal loop and the test can go
                         // on.
                         card->Button1->click();
                         if (d->isVisible())
                             card->Button2->click();
                     });
                     reg->Button2->click();
                 });
             },
             {QStringLiteral(
                 "У ордера есть принятые строки спецификации!\nИзменить склад и контрагента невозможно.")},
             [](int) {
                 // Gives the order's department and the total of item 2 in that department.
                 // "21/150" means the order stayed at MetalYard and the accepted 150 lie there.
                 return text(QStringLiteral(
                     "select id_department::int || '/' || (select coalesce(sum(count), 0)::float8 from "
                     "stk_stocks.stock where id_stock=id_department and id_ii=2) from stk_stocks.stock_in "
                     "where id=4"));
             },
             QStringLiteral("21/150")});

        // A purchase line taken into a receipt order (the other workstation's order is 3).
        r.insert(
            QStringLiteral("purchase line into a receipt order"),
            {[] {
                 // The purchase line of document 3 for Sheet, still in state 1 when prepared.
                 return number(QStringLiteral(
                     "select id from stk_purchase.purchase_spec where id_purchase_doc=3 and id_gds=1"));
             },
             [](Connection *c, int line) {
                 // Conditional update from state 1 to 2. An affected count other than 1 means the
                 // line was already taken, so the claim loses before anything is inserted.
                 if (c->execute(QStringLiteral(
                                    "UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=%1 AND state=1")
                                    .arg(line)) != 1)
                     return false;
                 // Copies the purchase line into receipt order 3, taking the unit from the item's
                 // inventory row, quantity and price from the purchase line, and linking back
                 // through id_purchase_spec.
                 c->execute(
                     QStringLiteral(
                         R"SQL(INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) SELECT ps.id_gds, 3, ii.id_msm, ps.cnt, ps.gds_price, ps.id FROM stk_purchase.purchase_spec ps, cmn_inventory_items.inventory_items ii WHERE ii.id = ps.id_gds AND ps.id=%1)SQL")
                         .arg(line));
                 return true;
             },
             [](int line, const std::function<void()> &meanwhile) {
                 // This workstation uses order 4, so a double take would show up as two spec_in
                 // rows pointing at one purchase line.
                 showReceiptOrder(4, [&](Ui::TForm38 *ui) {
                     Platform::Testing::onModal(QStringLiteral("TForm65"), [&](QDialog *) {
                         QVERIFY(Form65->purchase_spec->locate(QStringLiteral("id"), line));
                         DBGrid *grid = Form65->ui()->DBGridEh1;
                         // Only the located row must be selected, because Button2 takes every
                         // selected row. recNo() counts from 1 and model rows from 0, hence the
                         // minus one.
                         grid->clearSelection();
                         grid->selectionModel()->select(
                             grid->model()->index(Form65->purchase_spec->recNo() - 1, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
                         meanwhile();
                         Form65->ui()->Button2->click();
                     });
                     // Button6 opens the purchase-line picker handled above, so that handler has
                     // to be registered before this click.
                     ui->Button6->click();
                 });
             },
             {QStringLiteral(
                 "Строка заявки уже взята в приходный ордер на другом рабочем месте!\nСписок обновлён, "
                 "выберите снова.")},
             [](int line) {
                 // Gives the number of receipt lines made from the purchase line, then its state.
                 // "1/2" means one copy and state 2.
                 return text(
                     QStringLiteral("select count(*) || '/' || (select state from stk_purchase.purchase_spec "
                                    "where id=%1) from stk_stocks.spec_in where id_purchase_spec=%1")
                         .arg(line));
             },
             QStringLiteral("1/2")});

        // Release to production of a whole line: 20 brackets, 20 blanks from the blanks store and
        // 1 kg of RAL 3020 from the raw-material store.
        r.insert(
            QStringLiteral("release to production"),
            {[] { return 3; },
             [](Connection *c, int line) {
                 // "for update" locks the request line for the rest of the transaction. Under
                 // OtherHolding the window's reserve then blocks until the other workstation
                 // commits.
                 const auto facts = c->query(
                     QStringLiteral("select accept, cnt-done from mnf_app.app_spec where id=%1 for update")
                         .arg(line));
                 // Loses when the line is already accepted (Postgres shows false as "f") or fewer
                 // than 20 pieces remain.
                 if (cell(*facts, 0) != QLatin1String("f") || cell(*facts, 1).toDouble() < 20)
                     return false;
                 // Each reserve update carries a reserve+N<=count guard, so short stock matches no
                 // row and the claim loses. This is what keeps reserve within count.
                 if (c->execute(
                         QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve+20 WHERE id_stock=%1 "
                                        "AND id_ii=%2 AND id_ral=0 AND reserve+20<=count")
                             .arg(Blanks)
                             .arg(BracketBlank)) != 1 ||
                     c->execute(
                         QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve+1 WHERE id_stock=%1 "
                                        "AND id_ii=%2 AND id_ral=0 AND reserve+1<=count")
                             .arg(Raw)
                             .arg(Ral3020)) != 1)
                     return false;
                 // Two pending issue rows with id_stock_out 0: 20 of item 9 from store 7 and 1 of
                 // item 6 from store 8. These are the BracketBlank/Blanks and Ral3020/Raw pairs
                 // written as literals.
                 c->execute(
                     QStringLiteral(
                         "INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, d_datetime, "
                         "accept, id_app_doc, id_app_spec,id_stock) VALUES(9, 0, 20, 105, now()::t_datetime, "
                         "false, 2, %1, 7), (6, 0, 1, 510, now()::t_datetime, false, 2, %1, 8)")
                         .arg(line));
                 c->execute(QStringLiteral("UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=%1")
                                .arg(line));
                 return true;
             },
             [](int line, const std::function<void()> &meanwhile) {
                 Dataset *ds = DataModule6->app_spec;
                 ds->close();
                 ds->setParam(QStringLiteral("ii_id1"), 11);
                 ds->setParam(QStringLiteral("ii_id2"), 11);
                 ds->open();
                 QVERIFY(ds->locate(QStringLiteral("id"), line));
                 // Handler for the store dialog. It chooses Blanks and Raw as the stores; if a
                 // refusal leaves the dialog open, Button2 closes it.
                 Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *d) {
                     Ui::TForm72 *w = Form72->ui();
                     w->cb_stock->setKeyValue(Blanks);
                     w->cb_ral_stock->setKeyValue(Raw);
                     meanwhile();
                     w->Button1->click();
                     if (d->isVisible())
                         w->Button2->click();
                 });
                 // Form48 gets the Tag value and ReserveLine(0) is called directly. The TForm72
                 // handler above is registered before this call, because the call is what shows
                 // that dialog.
                 Form48->Tag = 46;
                 Form48->ReserveLine(0);
                 ds->close();
             },
             {QStringLiteral("Позиция уже в работе!")},
             [](int line) {
                 // Gives blanks reserve, paint reserve, issue-row count, state and accept.
                 // "50/1/2/1/true" shows one +20 on the blanks (30 before), one +1 on the paint (0
                 // before) and two issue rows.
                 return text(
                     QStringLiteral("select (select reserve::float8 from stk_stocks.stock where id_stock=%2 "
                                    "and id_ii=%3) || '/' || (select reserve::float8 from stk_stocks.stock "
                                    "where id_stock=%4 and id_ii=%5) || '/' || (select count(*) from "
                                    "stk_stocks.spec_out where id_app_spec=%1) || '/' || state || '/' || "
                                    "accept from mnf_app.app_spec where id=%1")
                         .arg(line)
                         .arg(Blanks)
                         .arg(BracketBlank)
                         .arg(Raw)
                         .arg(Ral3020));
             },
             QStringLiteral("50/1/2/1/true")});

        // Material issue of a released line: its progress rows are made once.
        r.insert(
            QStringLiteral("material issue"),
            {[] { return 4; },
             [](Connection *c, int line) {
                 // Conditional move from state 1 to 2 that also sums the pending issue rows into
                 // gds_price. A line no longer in state 1 matches nothing, and the claim loses.
                 if (c->execute(QStringLiteral("UPDATE mnf_app.app_spec SET state=2, gds_price=(select "
                                               "coalesce(sum((so.price*so.cnt_gds)::t_money),0) from "
                                               "stk_stocks.spec_out so where "
                                               "so.id_app_spec=mnf_app.app_spec.id and so.id_stock_out=0) "
                                               "WHERE id=%1 AND state=1")
                                    .arg(line)) != 1)
                     return false;
                 // One tp_operation row per operation of the item's process, ordered by orderby.
                 // The tally expects 5 such rows, so a second issue would show up as 10.
                 c->execute(
                     QStringLiteral(
                         "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, "
                         "cnt, "
                         "orderby) SELECT as1.id, pt.id, o.id, 0, as1.cnt, o.orderby FROM "
                         "mnf_proc_tech.proc_tech "
                         "pt, mnf_app.app_spec as1, mnf_operation.operation o, mnf_operation.operation_type "
                         "ot "
                         "where pt.id_inventory_items = as1.id_ii and o.id_proc_tech = pt.id and o.id_type = "
                         "ot.id and as1.id=%1 order by pt.id, o.orderby, o.id")
                         .arg(line));
                 // Marks the line's pending issue rows as accepted, which the tally checks with
                 // bool_and.
                 c->execute(
                     QStringLiteral(
                         "UPDATE stk_stocks.spec_out SET accept=true WHERE id_stock_out=0 and id_app_spec=%1")
                         .arg(line));
                 return true;
             },
             [](int, const std::function<void()> &meanwhile) {
                 // The handler locates issue row 1 and presses Button1, the window's issue action.
                 // It is registered before showModal opens TForm47.
                 Platform::Testing::onModal(QStringLiteral("TForm47"), [&](QDialog *) {
                     QVERIFY(DataModule6->spec_out->locate(QStringLiteral("id"), 1));
                     meanwhile();
                     Form47->ui()->Button1->click();
                 });
                 DataModule6->spec_out->open();
                 Platform::showModal(Form47);
             },
             {QStringLiteral("Нет операций!")},
             [](int line) {
                 // Gives the operation-row count, the line state and whether every issue row is
                 // accepted. Expected "5/2/true".
                 return text(
                     QStringLiteral(
                         "select (select count(*) from mnf_proc_tech.tp_operation where "
                         "app_spec_id=%1) || '/' || state || '/' || (select bool_and(accept) from "
                         "stk_stocks.spec_out where id_app_spec=%1) from mnf_app.app_spec where id=%1")
                         .arg(line));
             },
             QStringLiteral("5/2/true")});

        // A shift record of the whole first operation ("Резка", 10 posts, 20 m of pipe) of a line
        // in production; the other foreman records it for another worker.
        r.insert(
            QStringLiteral("shift record"),
            {[] { return 5; },
             [](Connection *c, int line) {
                 // Locks the line and, in the same statement, calls accounts_dep.lock_worker for
                 // Bender, so both happen inside the other workstation's transaction.
                 const auto facts =
                     c->query(QStringLiteral("select state, cnt-done, accounts_dep.lock_worker(%2) from "
                                             "mnf_app.app_spec where id=%1 for update")
                                  .arg(line)
                                  .arg(Bender));
                 // The unfinished operations of the line, first by orderby. The claim needs the
                 // first of them to be operation 8.
                 const auto next =
                     c->query(QStringLiteral("select operation_id from mnf_proc_tech.tp_operation "
                                             "where app_spec_id=%1 and cnt>done order by orderby")
                                  .arg(line));
                 // Wins only in state 2, with at least 10 pieces left and operation 8 next. A line
                 // already recorded fails the next-operation check.
                 if (cell(*facts, 0) != QLatin1String("2") || cell(*facts, 1).toDouble() < 10 ||
                     next->rowCount() == 0 || cell(*next, 0) != QLatin1String("8"))
                     return false;
                 // Three statements in one call: 10 more done on the line and on operation 8 of
                 // process 3, and 20 of pipe taken from both count and reserve at Raw.
                 c->execute(
                     QStringLiteral(
                         "UPDATE mnf_app.app_spec SET done=done+10 WHERE id=%1;\nUPDATE "
                         "mnf_proc_tech.tp_operation SET done=done+10 WHERE app_spec_id=%1 and tp_id=3 and "
                         "operation_id=8;\nUPDATE stk_stocks.stock SET reserve=reserve-20, count=count-20 "
                         "WHERE "
                         "id_ii=%2 AND id_stock=%3")
                         .arg(line)
                         .arg(Pipe)
                         .arg(Raw));
                 // The operation is through and more follow: the line starts the next one.
                 c->execute(QStringLiteral("UPDATE mnf_app.app_spec SET done=0 WHERE id=%1").arg(line));
                 // The shift record for Bender: 10 posts of operation 8 today, shift 1, linked to
                 // the line through id_doc_item.
                 c->execute(
                     QStringLiteral(
                         "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                         "color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
                         "id_cons_use) values(%2, %3, 8, 8, 10, 0, current_date, 1, 0, 8, now(), 'no', 0, 3, "
                         "%1, 0, %4, 0)")
                         .arg(line)
                         .arg(Bender)
                         .arg(Post)
                         .arg(Pipe));
                 // Called after the shift record is inserted, for Bender, shift 1 and today.
                 c->execute(
                     QStringLiteral("select accounts_dep.put_tabel_day(%1, 1, current_date)").arg(Bender));
                 return true;
             },
             [](int line, const std::function<void()> &meanwhile) {
                 // The shift window is opened for the cutter on the same line. Edit3 shows 10
                 // before the click, the pieces still open on operation 8.
                 withShiftRecord(cutterOn(line), [&](Ui::TForm11 *ui) {
                     QCOMPARE(ui->Edit3->text(), QStringLiteral("10"));
                     meanwhile();
                     ui->Button1->click();
                 });
             },
             {QStringLiteral("Операция уже выполнена другой записью! Выберите строку заново.")},
             [](int line) {
                 // Gives done/state, the done counts per operation, pipe count/reserve at Raw and
                 // the record count. "pipe 880/0" follows from one -20 on both, so the stock held
                 // 900/20 before.
                 return text(QStringLiteral(
                                 "select done::float8 || '/' || state || ' ops ' || (select "
                                 "string_agg(done::float8::text, ',' order by orderby) from "
                                 "mnf_proc_tech.tp_operation where app_spec_id=%1) || ' pipe ' || (select "
                                 "count::float8 || '/' || reserve::float8 from stk_stocks.stock where "
                                 "id_stock=%2 and id_ii=%3) || ' records ' || (select count(*) from "
                                 "accounts_dep.smena where id_doc_item=%1) from mnf_app.app_spec where id=%1")
                                 .arg(line)
                                 .arg(Raw)
                                 .arg(Pipe));
             },
             QStringLiteral("0/2 ops 10,0,0 pipe 880/0 records 1")});

        // Finished-goods receipt of a made and marked line of 10 posts; the other storekeeper
        // saves it into an order of his own.
        r.insert(
            QStringLiteral("finished-goods receipt"),
            {[] {
                 Fixture::exec(QStringLiteral("update mnf_app.app_spec set state=3, done=10, accept_stock=1, "
                                              "job_price=460 where id=5"));
                 return 5;
             },
             [](Connection *c, int line) {
                 // The other storekeeper's own receipt order in FinishedStore. It is locked before
                 // ReceiveFinishedLine, the same routine the window's save goes through.
                 const auto order = c->query(
                     QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department) "
                                    "values (current_date, 4, %1) returning id")
                         .arg(FinishedStore));
                 const int id = cell(*order).toInt();
                 c->execute(
                     QStringLiteral("select id from stk_stocks.stock_in where id=%1 for update").arg(id));
                 return ReceiveFinishedLine(c, line, id, FinishedStore);
             },
             [](int line, const std::function<void()> &meanwhile) {
                 // This workstation's separate order. A double receipt would therefore show as two
                 // spec_in rows on two orders.
                 const int order = number(
                     QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department) "
                                    "values (current_date, 4, %1) returning id")
                         .arg(FinishedStore));
                 withFinishedOrder(order, [&](Ui::TForm53 *ui) {
                     QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
                     meanwhile();
                     // Button3 saves the marked line. The window must stay open afterwards and no
                     // longer list the line, because its list has been reloaded.
                     ui->Button3->click();
                     // Still open, on the list as it is now.
                     QVERIFY(Form53->isVisible());
                     QVERIFY(!Form53->app_spec_in->locate(QStringLiteral("id"), line));
                 });
             },
             {QStringLiteral(
                 "Строка уже принята на склад по другому ордеру или снята с приёмки!\nСписок обновлён, "
                 "отметьте строки снова.")},
             [](int line) {
                 // Gives the total stock of item 12 in colour 5, the receipt rows for the line,
                 // and accept_stock. "10/1/2" means 10 posts received once.
                 return text(
                     QStringLiteral("select (select coalesce(sum(count), 0)::float8 from stk_stocks.stock "
                                    "where id_ii=12 and id_ral=5) || '/' || (select count(*) from "
                                    "stk_stocks.spec_in where id_app_spec=%1) || '/' || accept_stock from "
                                    "mnf_app.app_spec where id=%1")
                         .arg(line));
             },
             QStringLiteral("10/1/2")});

        // Shipment of the demo's shipping request line of 12 grey posts.
        r.insert(
            QStringLiteral("shipment"),
            {[] {
                 // The newest issue line that belongs to a real order, not a pending one with
                 // id_stock_out 0.
                 return number(
                     QStringLiteral("select max(id) from stk_stocks.spec_out where id_stock_out<>0"));
             },
             [](Connection *c, int line) { return ShipLine(c, line); },
             [](int line, const std::function<void()> &meanwhile) {
                 const int order = number(
                     QStringLiteral("select id_stock_out from stk_stocks.spec_out where id=%1").arg(line));
                 // The shipping window is opened on that line's own order, and Button5 ships the
                 // located line.
                 withShipmentLines(50, order, [&](Ui::TForm69 *ui) {
                     QVERIFY(Form69->app_spec->locate(QStringLiteral("id"), line));
                     meanwhile();
                     ui->Button5->click();
                 });
             },
             {QStringLiteral("Строка уже отгружена!")},
             [](int line) {
                 // Gives count/reserve of grey posts in FinishedStore, then the line's so_state
                 // and the order's state. Expected "8/0/1/1".
                 return text(QStringLiteral(
                                 "select (select count::float8 || '/' || reserve::float8 from "
                                 "stk_stocks.stock where id_stock=%2 and id_ii=%3 and id_ral=%4) || '/' || "
                                 "so.so_state || '/' || o.state from stk_stocks.spec_out so join "
                                 "stk_stocks.stock_out o on o.id = so.id_stock_out where so.id=%1")
                                 .arg(line)
                                 .arg(FinishedStore)
                                 .arg(Post)
                                 .arg(Ral7024));
             },
             QStringLiteral("8/0/1/1")});

        // Transfer of the whole free sheet (1380 of 1500) from the raw-material store to the yard.
        r.insert(QStringLiteral("stock movement"),
                 {[] {
                      // The Sheet stock row in the raw-material store.
                      return number(
                          QStringLiteral("select id from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                              .arg(Raw)
                              .arg(Sheet));
                  },
                  [](Connection *c, int row) {
                      // Takes 1380 only if count minus reserve still covers it, so a second
                      // transfer of the same free amount matches no row and loses.
                      if (c->execute(QStringLiteral(
                                         "update stk_stocks.stock set count = count - 1380 where id = %1 and "
                                         "count - reserve >= 1380")
                                         .arg(row)) != 1)
                          return false;
                      // Adds the 1380 to the yard's uncoloured Sheet row.
                      c->execute(QStringLiteral(
                                     "update stk_stocks.stock set count = count + 1380 where id_stock=%1 and "
                                     "id_ii=%2 and id_ral=0")
                                     .arg(MetalYard)
                                     .arg(Sheet));
                      return true;
                  },
                  [](int row, const std::function<void()> &meanwhile) {
                      Dataset *ds = DataModule6->stock;
                      ds->open();
                      QVERIFY(ds->locate(QStringLiteral("id"), row));
                      // The handler picks the yard by name and emits activated so the dialog
                      // recalculates. Edit1 must then offer the full 1380 before the click.
                      Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *d) {
                          Ui::TForm73 *w = Form73->ui();
                          const int index = w->cb_stock->findText(QStringLiteral("Склад металлопроката"));
                          w->cb_stock->setCurrentIndex(index);
                          Q_EMIT w->cb_stock->activated(index);
                          // readNumber yields nothing on unreadable text, and value_or(0) turns
                          // that into a plain mismatch instead of a crash.
                          QCOMPARE(Numbers::readNumber(w->Edit1->text()).value_or(0), 1380.0);
                          meanwhile();
                          w->Button1->click();
                          if (d->isVisible())
                              w->Button2->click();
                      });
                      // Opens the transfer dialog for the located stock row with a type filter;
                      // the handler above drives it.
                      Form73->showFor(36, ds, QStringLiteral("type =1 OR type =2"));
                      ds->close();
                  },
                  {QStringLiteral("Недостаточно ресурсов для передачи!")},
                  [](int) {
                      // Sheet counts ordered by store id, Raw (8) before MetalYard (21).
                      // "120/1880" is 1500-1380 left and 500+1380 at the yard.
                      return text(
                          QStringLiteral("select string_agg(count::float8::text, '/' order by id_stock) from "
                                         "stk_stocks.stock where id_ii=%1")
                              .arg(Sheet));
                  },
                  QStringLiteral("120/1880")});

        // A blanks sub-request for a bracket line short of blanks (the reserve's shortage answer).
        r.insert(
            QStringLiteral("blanks sub-request"),
            {[] {
                 // Removes every blank from stock so the new line is short of blanks, which is the
                 // case that offers a sub-request.
                 Fixture::exec(
                     QStringLiteral("delete from stk_stocks.stock where id_ii=%1").arg(BracketBlank));
                 // A new request document with one line of 10 of item 11 in Ral7024 made from
                 // BracketBlank. The line's id is what both workstations claim.
                 const int doc =
                     number(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, "
                                           "d_mnf, d_out) values (1, 2, current_date, current_date + "
                                           "7) returning id"));
                 return number(
                     QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, "
                                    "id_gds, price, cost_price) values (%1, 11, 10, %2, %3, 400, 300) "
                                    "returning id")
                         .arg(doc)
                         .arg(Ral7024)
                         .arg(BracketBlank));
             },
             [](Connection *c, int line) {
                 // Locks the line before checking for a sub-request, so two claims on it run one
                 // after the other.
                 c->execute(
                     QStringLiteral("select id from mnf_app.app_spec where id=%1 for update").arg(line));
                 // Loses when a request document already points at this line through id_app_spec.
                 if (c->query(QStringLiteral("select id from mnf_app.app_doc where id_app_spec=%1").arg(line))
                         ->rowCount() != 0)
                     return false;
                 // The sub-request document, linked to both the parent document and the line. Its
                 // id feeds the next insert.
                 const auto doc = c->query(
                     QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, "
                                    "id_app_doc, id_app_spec) select 1, 2, current_date, current_date + 7, "
                                    "id_app_doc, id from mnf_app.app_spec where id=%1 RETURNING id")
                         .arg(line));
                 // The sub-request's single line: 10 blanks made from Sheet, with master_id -1.
                 c->execute(
                     QStringLiteral("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, "
                                    "price, cost_price, master_id)VALUES(%1, 10, %2, 0, %3, 400, 92.5, -1)")
                         .arg(BracketBlank)
                         .arg(cell(*doc))
                         .arg(Sheet));
                 c->execute(QStringLiteral("UPDATE mnf_app.app_spec SET state=1 WHERE id=%1").arg(line));
                 return true;
             },
             [](int line, const std::function<void()> &meanwhile) {
                 // Reopens the request lines with item 11, locates the line and calls
                 // CreateShortageRequest directly with Form48's Tag and LineId set.
                 Dataset *ds = DataModule6->app_spec;
                 ds->close();
                 ds->setParam(QStringLiteral("ii_id1"), 11);
                 ds->setParam(QStringLiteral("ii_id2"), 11);
                 ds->open();
                 QVERIFY(ds->locate(QStringLiteral("id"), line));
                 Form48->Tag = 46;
                 Form48->LineId = line;
                 meanwhile();
                 Form48->CreateShortageRequest(0);
                 ds->close();
             },
             {QStringLiteral("Заявка на производство заготовок уже создана")},
             [](int line) {
                 // Gives the sub-request documents for the line, their lines, and the line's
                 // state. "1/1/1" means one document with one line.
                 return text(
                     QStringLiteral("select count(*) || '/' || (select count(*) from mnf_app.app_spec s "
                                    "join mnf_app.app_doc d on d.id = s.id_app_doc where d.id_app_spec=%1) "
                                    "|| '/' || (select state from mnf_app.app_spec where id=%1) from "
                                    "mnf_app.app_doc where id_app_spec=%1")
                         .arg(line));
             },
             QStringLiteral("1/1/1")});

        // The 10 red posts, made and received, put into a shipping request (their reserve); the
        // other office worker puts them into a request of his own.
        r.insert(
            QStringLiteral("shipping request line"),
            {[] {
                 // Returns the request document of the red posts, not a line. Both workstations
                 // ship against that document.
                 return number(
                     QStringLiteral("select id_app_doc from mnf_app.app_spec where id_ii=%1 and id_ral=%2")
                         .arg(Post)
                         .arg(Ral3020));
             },
             [](Connection *c, int request) {
                 // The other workstation's own shipping order, so each side writes into a
                 // different order.
                 const auto order =
                     c->query(QStringLiteral("insert into stk_stocks.stock_out(id_person, "
                                             "id_jur_pers, date_out) values (2, 3, current_date) "
                                             "returning id"));
                 ShipmentLine l;
                 l.order = cell(*order).toInt();
                 l.item = Post;
                 l.colour = Ral3020;
                 l.request = request;
                 l.price = QStringLiteral("940");
                 l.quantity = QStringLiteral("10");
                 l.warehouse = FinishedStore;
                 // AddShipmentLine returns text, and the claim counts as won only when that text
                 // is empty.
                 return AddShipmentLine(c, l).isEmpty();
             },
             [](int request, const std::function<void()> &meanwhile) {
                 // Three nested dialogs. Each onModal handler is registered before the click that
                 // opens its dialog: ui Button1 opens TForm70, and finding the row there leads to
                 // TForm71.
                 withShipmentLines(32, newShippingRequest(), [&](Ui::TForm69 *ui) {
                     Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                         QVERIFY(findFinishedRow(request, Ral3020));
                         Platform::Testing::onModal(QStringLiteral("TForm71"), [&](QDialog *) {
                             Ui::TForm71 *w = Form71->ui();
                             // Edit1 offers all 10 posts before the store is chosen and the line
                             // is added.
                             QCOMPARE(w->Edit1->text(), QStringLiteral("10"));
                             w->cb_stock->setKeyValue(FinishedStore);
                             meanwhile();
                             w->Button1->click();
                         });
                         Form70->ui()->Button1->click();
                     });
                     ui->Button1->click();
                 });
             },
             {QStringLiteral("Количество не может быть больше потребности")},
             [](int request) {
                 // Gives shipped, reserve in FinishedStore and the issue rows for the red posts.
                 // "10/10/1" means reserved and added once.
                 return text(
                     QStringLiteral("select shipped::float8 || '/' || (select reserve::float8 from "
                                    "stk_stocks.stock where id_stock=%4 and id_ii=%2 and id_ral=%3) || '/' "
                                    "|| (select count(*) from stk_stocks.spec_out where id_app_doc=%1 and "
                                    "id_gds=%2 and id_ral=%3) from mnf_app.app_spec_ship where "
                                    "id_app_doc=%1 and id_ii=%2 and id_ral=%3")
                         .arg(request)
                         .arg(Post)
                         .arg(Ral3020)
                         .arg(FinishedStore));
             },
             QStringLiteral("10/10/1")});

        // The same shift record, but with 2 pieces more than the line has left: the extra pieces
        // would get a line of their own with released material; when the record is refused, so
        // is the extra line.
        r.insert(QStringLiteral("shift record with extra pieces"),
                 {[] { return 5; },
                  r[QStringLiteral("shift record")].claim,
                  [](int line, const std::function<void()> &meanwhile) {
                      // Twelve pieces where ten remain, so the window asks to write off material
                      // for the 2 extra pieces.
                      ShiftEntry e = cutterOn(line);
                      e.pieces = QStringLiteral("12");
                      withShiftRecord(e, [&](Ui::TForm11 *ui) {
                          meanwhile();
                          // Answers Yes to the next message box, which is the first expected box
                          // asking about the write-off.
                          Platform::Testing::answerNext(QMessageBox::Yes);
                          Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
                              Ui::TForm72 *w = Form72->ui();
                              // Edit1 shows the 2 extra pieces (12-10). Both material stores are
                              // set to Raw.
                              QCOMPARE(w->Edit1->text(), QStringLiteral("2"));
                              w->cb_stock->setKeyValue(Raw);
                              w->cb_ral_stock->setKeyValue(Raw);
                              w->Button1->click();
                          });
                          ui->Button1->click();
                      });
                  },
                  {QStringLiteral("Указано больше требуемого кол-во изделий, списать МТР со склада?"),
                   QStringLiteral("Операция уже выполнена другой записью! Выберите строку заново.")},
                  [](int line) {
                      // Gives the post lines in the request document, pipe count/reserve and paint
                      // item 5 reserve at Raw, and today's post records. "1 lines" means no extra
                      // line survived the refusal.
                      return text(
                          QStringLiteral("select count(*) || ' lines, pipe ' || (select count::float8 || '/' "
                                         "|| reserve::float8 from stk_stocks.stock where id_stock=%2 and "
                                         "id_ii=%3) || ', paint ' || (select reserve::float8 from "
                                         "stk_stocks.stock where id_stock=%2 and id_ii=5) || ', records ' || "
                                         "(select count(*) from accounts_dep.smena where i_id=%4 and "
                                         "data=current_date) from mnf_app.app_spec where id_app_doc=(select "
                                         "id_app_doc from mnf_app.app_spec where id=%1) and id_ii=%4")
                              .arg(line)
                              .arg(Raw)
                              .arg(Pipe)
                              .arg(Post));
                  },
                  QStringLiteral("1 lines, pipe 880/0, paint 10.5, records 1")});

        // A planner accepts a shift record of today with its material use.
        r.insert(
            QStringLiteral("planner acceptance"),
            {[] {
                 // A shift record of today for the line with cnt 60 in document 3, not yet
                 // accepted ('no'), with one material-use row of 5 of item 9.
                 const int id = number(QStringLiteral(
                     "insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, ok, "
                     "id_doc, "
                     "id_doc_item, id_gds_use) select current_date, 1, 11, 4, 6, 25, 5, 'no', 3, id, 9 from "
                     "mnf_app.app_spec where id_app_doc=3 and cnt=60 returning id"));
                 Fixture::exec(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, "
                                              "f_qty_use) values (%1, 9, 5)")
                                   .arg(id));
                 return id;
             },
             [](Connection *c, int record) {
                 // The claim is won when the function's result reads 1.
                 return cell(*c->query(
                            QStringLiteral("select accounts_dep.smena__accept_row_hwo(%1)").arg(record))) ==
                        QLatin1String("1");
             },
             [](int record, const std::function<void()> &meanwhile) {
                 // The planner window is shown modally. The handler locates the record, sets the
                 // login and double-clicks DBGrid2 to accept, then checks that the record reads
                 // "ok" and closes the window.
                 Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
                     Dataset *set = DataModule6->Smena1;
                     QVERIFY(set->locate(QStringLiteral("id"), record));
                     Form45->LoginName = QStringLiteral("planner1");
                     meanwhile();
                     Q_EMIT Form45->ui()->DBGrid2->dblClick();
                     QVERIFY(set->locate(QStringLiteral("id"), record));
                     // trimmed(), like btrim in the tally, because the ok column can carry
                     // padding.
                     QCOMPARE(set->field(QStringLiteral("ok")).asString().trimmed(), QStringLiteral("ok"));
                     Form45->reject();
                 });
                 Platform::showModal(Form45);
             },
             {},
             [](int record) {
                 return text(
                     QStringLiteral("select btrim(ok) from accounts_dep.smena where id=%1").arg(record));
             },
             QStringLiteral("ok")});

        // Material use of a shift record of 10 brackets (norm: 10 blanks); the other workstation
        // enters the whole norm for the same record.
        r.insert(
            QStringLiteral("material use of a shift record"),
            {[] {
                 // A shift record of 10 items of 11 on the line with cnt 60. It starts with no
                 // material use, so its full norm of 10 blanks is still open.
                 return number(QStringLiteral(
                     "insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time, ok, "
                     "id_doc, id_doc_item, id_gds_use) select current_date, 1, 11, 3, 5, 12, 10, 4, 'no', 3, "
                     "id, 9 from mnf_app.app_spec where id_app_doc=3 and cnt=60 returning id"));
             },
             [](Connection *c, int record) {
                 // Locks the request line and then the record, so a concurrent entry for the same
                 // record waits here.
                 c->execute(
                     QStringLiteral("select id from mnf_app.app_spec where id=(select id_doc_item from "
                                    "accounts_dep.smena where id=%1) for update")
                         .arg(record));
                 c->execute(
                     QStringLiteral("select id from accounts_dep.smena where id=%1 for update").arg(record));
                 const auto used = c->query(QStringLiteral("select coalesce(sum(f_qty_use), 0) from "
                                                           "accounts_dep.smena_gds_use where id_smena=%1 and "
                                                           "id_gds_use=%2")
                                                .arg(record)
                                                .arg(BracketBlank));
                 // Refuses when the new 10 would exceed the norm of 10. With 0 used, 0+10 is
                 // allowed; with 10 already used, 10+10 is refused.
                 if (cell(*used).toDouble() + 10 > 10)
                     return false;
                 c->execute(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, "
                                           "f_qty_use) values (%1, %2, 10)")
                                .arg(record)
                                .arg(BracketBlank));
                 return true;
             },
             [](int record, const std::function<void()> &meanwhile) {
                 Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *) {
                     Ui::TForm24 *w = Form24->ui();
                     // Picks the blank by its shown name and emits activated, so the window fills
                     // Edit7 with the 10 still open.
                     const int index =
                         w->LCB_id_gds_use->findText(QStringLiteral("Заготовка кронштейна КР-1"));
                     QVERIFY(index >= 0);
                     w->LCB_id_gds_use->setCurrentIndex(index);
                     Q_EMIT w->LCB_id_gds_use->activated(index);
                     QCOMPARE(w->Edit7->text(), QStringLiteral("10"));
                     meanwhile();
                     w->Button1->click();
                     // After a refused save the window stays open with the remainder recalculated,
                     // as its box says.
                     QVERIFY(Form24->isVisible());
                 });
                 // Opens the material-use window for the record with item 11 and quantity 10,
                 // driven by the handler above.
                 Form24->showForRecord(record, 11, QStringLiteral("10"));
             },
             {QStringLiteral("Расход ТМЦ по записи изменился на другом рабочем месте!\nОстаток пересчитан, "
                             "укажите расход снова.")},
             [](int record) {
                 // The record's total material use. "10" means the norm was entered once.
                 return text(QStringLiteral("select coalesce(sum(f_qty_use), 0)::float8 from "
                                            "accounts_dep.smena_gds_use where id_smena=%1")
                                 .arg(record));
             },
             QStringLiteral("10"),
             {QStringLiteral(
                  "Расход ТМЦ не может быть больше остатка по партии! Расходовать весь остаток по партии?"),
              QStringLiteral("Расход ТМЦ не может быть 0!")}});
        // Returned by value into the static.
        return r;
    }();
    return all;
}

// Passed through the test data as an int column and compared back in claimedOnce.
enum Timing
{
    OtherFirst,   // the other workstation has claimed and committed before the click here
    OtherHolding, // it has claimed and holds its transaction until this one waits for it
};

} // namespace

// One data-driven test runs every race under both timings against the demo plant.
class TestRaces final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The base set-up runs first; the production log is set up for every test row.
        DemoWindowsTestCase::init();
        Windows::setUpProductionLog();
    }

    void claimedOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("timing");
        // Two rows per race. The row name is the race's key plus its timing, and claimedOnce looks
        // the key up again.
        for (const QString &action : races().keys()) {
            QTest::newRow(qPrintable(action + QStringLiteral(", other first"))) << action << int(OtherFirst);
            QTest::newRow(qPrintable(action + QStringLiteral(", other holding")))
                << action << int(OtherHolding);
        }
    }

    void claimedOnce()
    {
        QFETCH(QString, action);
        QFETCH(int, timing);
        // A copy of the race. The other workstation's thread uses it by reference while
        // claimedOnce is still on the stack.
        const Race race = races().value(action);
        // Prepares the claimed row on this workstation's connection. An id of 0 means the demo
        // data did not have the row.
        const int row = race.prepare();
        QVERIFY(row > 0);

        // otherHeld starts true, and the other side keeps waited true unless it actually checks
        // for a waiter, which it does only under OtherHolding.
        bool otherWon = false, otherHeld = true, ran = false;
        std::future<std::pair<bool, bool>> other;
        // Called by the race's act once the window shows the row, right before this workstation's
        // claiming click.
        const auto meanwhile = [&] {
            ran = true;
            std::promise<void> claimed;
            std::future<void> hasClaimed = claimed.get_future();
            // Runs the claim on the other workstation's connection. The future delivers whether
            // the claim won and whether this side was seen waiting.
            other = Fixture::onSecondWorkstation([&, row](Connection *c) {
                bool won = false, waited = true;
                try {
                    c->begin();
                    // A claim that throws leaves won false and falls through to set_value.
                    won = race.claim(c, row);
                } catch (...) {
                }
                // Signalled after the claim, whatever its outcome. Otherwise the wait below would
                // block forever on a claim that threw.
                claimed.set_value();
                // Keeps the transaction, and with it the claim's locks, open until
                // someoneWaitsForALock returns. Its result is what the test checks as otherHeld.
                if (timing == OtherHolding)
                    waited = Fixture::someoneWaitsForALock(c);
                try {
                    c->commit();
                } catch (...) {
                    // A claim whose commit fails has not won.
                    won = false;
                }
                return std::make_pair(won, waited);
            });
            // This workstation continues only once the other one's claim statements have run.
            hasClaimed.wait();
            // For OtherFirst, get() also waits for the commit, so the click that follows sees the
            // claim committed.
            if (timing == OtherFirst)
                std::tie(otherWon, otherHeld) = other.get();
        };
        // For OtherHolding, act's click blocks on the other transaction, and act returns only
        // after that transaction has ended.
        race.act(row, meanwhile);
        QVERIFY(ran);
        // Collected only after act, because under OtherHolding the other thread must see this side
        // waiting before it commits.
        if (timing == OtherHolding)
            std::tie(otherWon, otherHeld) = other.get();

        // In both timings the other claim comes first, so it must win and this workstation must
        // lose.
        QVERIFY2(otherWon, "the other workstation's claim came first and must win");
        QVERIFY2(otherHeld, "this workstation must wait for the other's claim");
        // The boxes shown here, in order. When the other came first and the race lists different
        // boxes for that case, those are expected instead.
        QCOMPARE(boxTexts(),
                 timing == OtherFirst && !race.boxesWhenFirst.isEmpty() ? race.boxesWhenFirst : race.boxes);
        // The race's own proof that the claim took effect once.
        QCOMPARE(race.tally(row), race.once);
        // Checked for every stock row after every race: no reserve below zero or above count.
        QCOMPARE(number(QStringLiteral(
                     "select count(*) from stk_stocks.stock where reserve < 0 or reserve > count")),
                 0);
    }
};

// Generates main() for this test class.
QTEST_MAIN(TestRaces)
#include "tst_races.moc"
