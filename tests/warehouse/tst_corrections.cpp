// Taking wrong entries back on the demo plant: an accepted raw-material receipt line, a release to
// production, a material issue and a finished-goods receipt. Each is entered through its window,
// taken back through its window, and every table it touched is compared with its state before the
// entry; a second workstation taking back the same entry at the same time loses with a message and
// writes nothing.
#include "app/Unit1.h"
#include "data/Action.h"
#include "requests/Unit46.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit38.h"
#include "ui_Unit46.h"
#include "ui_Unit47.h"
#include "ui_Unit51.h"
#include "ui_Unit53.h"
#include "ui_Unit72.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit72.h"

#include <QAction>
#include <future>

using Fixture::text;
using namespace Windows;

namespace {

// Demo rows.
const int FinishedStore = 6, RawStore = 8, MetalStore = 21, WeldingShop = 4;
// Item ids of the demo rows used by the entries below.
const int Galvanized = 2, Pipe = 3, Ral7024 = 7, Ral5005 = 8, ShelfBlank = 10, Post = 12, Shelf = 13;

// Joins one expression per row into a single space-separated string, in the given order. coalesce
// turns no rows into an empty string, so an empty journal compares equal to QString().
QString rows(const QString &row, const QString &from, const QString &order)
{
    return text(
        QStringLiteral("select coalesce(string_agg(%1, ' ' order by %3), '') from %2").arg(row, from, order));
}

// Every table an entry of these kinds touches, by its business columns (no keys of new rows, no
// times). Stock rows with nothing on hand or reserved are no stock; the catalog's cost price counts
// for items on hand.
QString world()
{
    // Each part carries a label and the parts are joined by newlines, so any difference in any
    // listed table shows in the comparison. Only the stock price is rounded to four places.
    QStringList parts;
    parts
        << QStringLiteral("stock: ") +
               rows(QStringLiteral(
                        "id_stock::int || '/' || id_ii::int || '/' || id_ral::int || '/' || "
                        "count::float8 || '/' || reserve::float8 || '/' || round(price, 4)::float8 || "
                        "'/' || gds_price::float8 || '/' || job_price::float8 || '/' || "
                        "ral_price::float8"),
                    QStringLiteral("stk_stocks.stock where count<>0 or reserve<>0"),
                    QStringLiteral("id_stock, id_ii, id_ral"))
        << QStringLiteral("cost: ") +
               rows(QStringLiteral("id || '/' || round(cost_price, 4)::float8"),
                    QStringLiteral("cmn_inventory_items.inventory_items ii where exists (select 1 from "
                                   "stk_stocks.stock s where s.id_ii=ii.id and s.count>0)"),
                    QStringLiteral("id"))
        << QStringLiteral("receipt lines: ") +
               rows(QStringLiteral(
                        "id_stock_in || '/' || id_gds::int || '/' || cnt_gds::float8 || '/' || "
                        "price::float8 || '/' || accept::int || '/' || coalesce(id_app_spec, 0)::int"),
                    QStringLiteral("stk_stocks.spec_in"),
                    QStringLiteral("id_stock_in, id_gds, id_app_spec, cnt_gds"))
        << QStringLiteral("purchase lines: ") +
               rows(QStringLiteral("id || '/' || state::int || '/' || accept::int"),
                    QStringLiteral("stk_purchase.purchase_spec"), QStringLiteral("id"))
        << QStringLiteral("purchase requests: ") +
               rows(QStringLiteral("id || '/' || state || '/' || coalesce(state_before_receipt::text, '-')"),
                    QStringLiteral("stk_purchase.purchase_doc"), QStringLiteral("id"))
        << QStringLiteral("request lines: ") +
               rows(QStringLiteral(
                        "id || '/' || cnt::float8 || '/' || done::float8 || '/' || state || '/' || "
                        "accept::int || '/' || accept_stock || '/' || id_stock_in::int || '/' || "
                        "job_price::float8 || '/' || gds_price::float8 || '/' || id_split_from::int"),
                    QStringLiteral("mnf_app.app_spec"), QStringLiteral("id"))
        << QStringLiteral("issue lines: ") +
               rows(QStringLiteral("id_app_spec::int || '/' || id_gds::int || '/' || id_stock::int || '/' || "
                                   "cnt_gds::float8 || '/' || price::float8 || '/' || accept::int"),
                    QStringLiteral("stk_stocks.spec_out"),
                    QStringLiteral("id_app_spec, id_gds, id_stock, cnt_gds"))
        << QStringLiteral("progress: ") +
               rows(QStringLiteral("app_spec_id || '/' || operation_id || '/' || cnt::float8 || '/' || "
                                   "done::float8"),
                    QStringLiteral("mnf_proc_tech.tp_operation"), QStringLiteral("app_spec_id, operation_id"))
        << QStringLiteral("shift records: ") +
               rows(QStringLiteral("id || '/' || ok || '/' || coalesce(ok_before_receipt, '-')"),
                    QStringLiteral("accounts_dep.smena"), QStringLiteral("id"));
    return parts.join(QLatin1Char('\n'));
}

// Returns the highest journal id, or 0 when the journal is empty. movesSince(lastMove()) then
// lists only the moves written afterwards.
int lastMove()
{
    return Fixture::scalar(QStringLiteral("select coalesce(max(id), 0) from stk_stocks.stk_move")).toInt();
}

// The journal since a move: warehouse/item/signed quantity/reason/document.
QString movesSince(int move)
{
    // The id order keeps the moves in the order they were written.
    return rows(QStringLiteral(
                    "id_stock::int || '/' || id_ii::int || '/' || cnt::float8 || '|' || s_reason || '|' || "
                    "s_doc"),
                QStringLiteral("stk_stocks.stk_move where id > %1").arg(move), QStringLiteral("id"));
}

// ---- raw-material receipts

int newOrder(int warehouse)
{
    // Inserts the header of a receipt order into the given warehouse, with fixed values for the
    // other columns, and returns its id.
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department, "
                              "id_accomp_doc) values ('2025-04-01', 4, %1, '0') returning id")
                   .arg(warehouse))
        .toInt();
}

// count and price go into the SQL as written, so "120.5" and "-10" reach the server unchanged. The
// unit of measure is fixed.
int newLine(int order, int item, const QString &count, const QString &price)
{
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, "
                              "price) values (%1, %2, 1, %3, %4) returning id")
                   .arg(order)
                   .arg(item)
                   .arg(count, price))
        .toInt();
}

// "Отменить приём" on the line of the open order, answering the question.
void takeBackReceiptLine(int line, QMessageBox::StandardButton answer = QMessageBox::Yes)
{
    // The line must be visible in the open order. The answer is scripted before the click, so the
    // confirmation question receives it.
    QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), line));
    Platform::Testing::answerNext(answer);
    Form38->ui()->Button2->click();
}

// ---- releases and issues

// A customer request with one line of posts (2 m of pipe and 0.15 kg of paint each); returns it.
int newRequestLine(const QString &count, int colour)
{
    // Makes a new request document first, so that each call gets a line of its own.
    const int doc =
        Fixture::scalar(
            QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out) values "
                           "(1, 2, '17.04.2025', '28.04.2025') returning id"))
            .toInt();
    return Fixture::scalar(
               QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, "
                              "price, cost_price) values (%1, %2, %3, %4, %5, 400, 300) returning id")
                   .arg(doc)
                   .arg(Post)
                   .arg(count)
                   .arg(colour)
                   .arg(Pipe))
        .toInt();
}

// Releases `count` (null: the whole line) of the line from the raw-material warehouse through the
// reserve and release windows; returns the line released (a new one when split).
int release(int line, const QString &count = QString())
{
    // A split adds a row with a higher id than any before it. The highest id before and after
    // therefore tells whether the release split the line.
    const int before = Fixture::scalar(QStringLiteral("select max(id) from mnf_app.app_spec")).toInt();
    // The script drives the release window: it types a count only when one is given and takes both
    // material and paint from the raw-material warehouse.
    Platform::Testing::onModal(QStringLiteral("TForm72"), [=](QDialog *) {
        Ui::TForm72 *w = Form72->ui();
        if (!count.isNull())
            w->Edit1->setText(count);
        w->cb_stock->setKeyValue(RawStore);
        w->cb_ral_stock->setKeyValue(RawStore);
        w->Button1->click();
    });
    // ReserveLine opens the release window that the script above drives, on the line the cursor
    // stands on.
    standOnLine(line);
    Form48->ReserveLine(0);
    // Leaves the data module's request-line dataset unfiltered and closed after the release.
    DataModule6->app_spec->setFiltered(false);
    DataModule6->app_spec->close();
    const int after = Fixture::scalar(QStringLiteral("select max(id) from mnf_app.app_spec")).toInt();
    return after > before ? after : line;
}

// "Отменить отпуск" in the current production list, on its released lines.
void takeBackRelease(int line)
{
    // The take-back button stays disabled until the check box shows the released lines. Both
    // states are verified before the line is located and confirmed.
    Platform::Testing::onModal(QStringLiteral("TForm46"), [=](QDialog *) {
        Ui::TForm46 *w = Form46->ui();
        QVERIFY(!w->Button1->isEnabled());
        w->CheckBox1->setChecked(true);
        QVERIFY(w->Button1->isEnabled());
        QVERIFY(Form46->app_spec->locate(QStringLiteral("id"), line));
        Platform::Testing::answerNext(QMessageBox::Yes);
        w->Button1->click();
    });
    // Opening the list through its menu item runs the script above. Afterwards the list's dataset
    // is closed and its check box cleared.
    Form1->item(QStringLiteral("N25"))->trigger();
    QVERIFY(!Form46->app_spec->active());
    QVERIFY(!Form46->ui()->CheckBox1->isChecked());
}

// The issue list with `inList` run on it, as the raw-material warehouse opens it.
void withIssueList(const std::function<void()> &inList)
{
    // The script is registered before the window opens. Capturing by reference holds only because
    // showModal runs the script before this function returns.
    Platform::Testing::onModal(QStringLiteral("TForm47"), [&](QDialog *) { inList(); });
    DataModule6->spec_out->open();
    Platform::showModal(Form47);
    QVERIFY(!DataModule6->spec_out->active());
}

// Leaves the cursor on the first issue line of the request line, or fails the test if there is
// none.
void standOnIssueOf(int line)
{
    Dataset *so = DataModule6->spec_out;
    for (so->first(); !so->eof(); so->next())
        if (so->field(QStringLiteral("id_app_spec")).asInt() == line)
            return;
    QFAIL("the line has no issue line in the list");
}

// Issuing asks no question, so no answer is scripted.
void issue(int line)
{
    withIssueList([=] {
        standOnIssueOf(line);
        Form47->ui()->Button1->click();
    });
}

void takeBackIssue(int line)
{
    withIssueList([=] {
        standOnIssueOf(line);
        Platform::Testing::answerNext(QMessageBox::Yes);
        Form47->ui()->Button2->click();
    });
}

// ---- finished goods

// A finished line of shelves in a colour: `done` pieces made, the material cost (blanks and paint,
// with its paint issue line) and shift records at the given rates, accepted ('ok') or not ('no').
int finishedLine(int colour, int done, const QString &material, const QString &paint,
                 const QStringList &records)
{
    // Makes a request line that is already finished and accepted, with cnt = done, and with its
    // material cost in gds_price. It also adds an accepted paint issue line from warehouse 8 and
    // one shift record for each entry.
    const int request =
        Fixture::scalar(
            QStringLiteral(
                "insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 2) returning id"))
            .toInt();
    const int line =
        Fixture::scalar(
            QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, "
                           "price, state, accept, gds_price) values (%1, %2, %3, %3, %4, %5, 500, 3, "
                           "true, %6) returning id")
                .arg(request)
                .arg(Shelf)
                .arg(done)
                .arg(colour)
                .arg(ShelfBlank)
                .arg(material))
            .toInt();
    Fixture::exec(
        QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, price, "
                       "id_app_doc, id_app_spec, accept) values (0, %1, 8, 1, %2, %3, %4, true)")
            .arg(colour)
            .arg(paint)
            .arg(request)
            .arg(line));
    // Each record is "rate/flag", and kol_vo is the pieces done. With 10 pieces, "12/ok" pays 120
    // and "20/no" pays 200, which gives the 320 of labour checked in finishedReceiptTakenBack.
    for (const QString &record : records)
        Fixture::exec(
            QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, id_doc, "
                           "id_doc_item, ok) values (current_date, %1, 3, 6, %2, %3, %4, %5, '%6')")
                .arg(Shelf)
                .arg(record.section(QLatin1Char('/'), 0, 0))
                .arg(done)
                .arg(request)
                .arg(line)
                .arg(record.section(QLatin1Char('/'), 1, 1)));
    return line;
}

int newFinishedOrder()
{
    // An empty order from the welding shop into the finished-goods warehouse; markFinished and
    // receiveFinished fill it.
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department) "
                              "values (current_date, %1, %2) returning id")
                   .arg(WeldingShop)
                   .arg(FinishedStore))
        .toInt();
}

// Marks the line in the order's entry list (its labour: what its records paid), not saving.
void markFinished(int order, int line)
{
    // The double-click marks the line, and its plus field becomes "+".
    withFinishedOrder(order, [&](Ui::TForm53 *w) {
        QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
        Q_EMIT w->DBGridEh1->dblClick();
        QCOMPARE(Form53->app_spec_in->field(QStringLiteral("plus")).asString(), QStringLiteral("+"));
    });
}

// Saves the order with its marked lines.
void receiveFinished(int order)
{
    // Button3 saves the order with every line marked in its entry list.
    withFinishedOrder(order, [&](Ui::TForm53 *w) { w->Button3->click(); });
}

// Finds the receipt line that the saved order made for the request line.
int receiptLineOf(int line)
{
    return Fixture::scalar(QStringLiteral("select id from stk_stocks.spec_in where id_app_spec=%1").arg(line))
        .toInt();
}

// "Отменить приём" on the order's line of the request line; the order window stays to `inOrder`.
void takeBackFinished(int order, int line, const std::function<void(Ui::TForm53 *)> &after = {})
{
    // The receipt line is looked up before the window opens, so that it can be located among the
    // order's lines.
    const int receiptLine = receiptLineOf(line);
    withFinishedOrder(order, [&](Ui::TForm53 *w) {
        // An order that has been received shows the take-back button and hides the save button.
        QVERIFY(w->Button2->isVisible() && !w->Button3->isVisible());
        QVERIFY(Form53->spec_in->locate(QStringLiteral("id"), receiptLine));
        Platform::Testing::answerNext(QMessageBox::Yes);
        w->Button2->click();
        if (after)
            after(w);
    });
}

// Another workstation runs `claim` first: with `first` it commits before this one acts, else it
// holds its transaction until this one waits for it. The future tells whether it claimed (and, when
// holding, was waited for).
template <class F> std::future<bool> otherClaims(F claim, bool first)
{
    // The promise is set once the other side has run its claim, whether it won or not. This side
    // must not act before then, and must not return before then, because the lambda holds the
    // promise by reference.
    std::promise<void> claimed;
    std::future<void> hasClaimed = claimed.get_future();
    // An exception from the claim counts as not won. With first false, the other side keeps its
    // transaction open until it sees this side blocked on a lock, and only then commits.
    auto other = Fixture::onSecondWorkstation([claim, &claimed, first](Connection *c) {
        c->begin();
        bool won = false;
        try {
            won = claim(c);
        } catch (...) {
        }
        claimed.set_value();
        const bool waited = first || Fixture::someoneWaitsForALock(c);
        c->commit();
        return won && waited;
    });
    hasClaimed.wait();
    // When the other side goes first, its future is awaited, so its commit lands before this side
    // acts.
    if (first)
        other.wait();
    return other;
}

// Gives the three race tests their two rows: the other side commits first, or it holds its
// transaction.
void raceTimings()
{
    QTest::addColumn<bool>("first");
    QTest::newRow("other first") << true;
    QTest::newRow("other holding") << false;
}

} // namespace

class TestCorrections final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // ---- raw-material receipts

    void receiptTakenBack_data()
    {
        // In moves, %1 becomes the order and %2 the line when the journal is compared.
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("moves"); // the journal of the entry and its correction
        // 800 at 118 on hand: (800 x 118 + 200 x 120.5) / 1000 = 118.5, back: (118500 - 24100) / 800.
        QTest::newRow("on top of stock") << RawStore << Galvanized << "200"
                                         << "120.5"
                                         << "8/2/200|Приход|Приходный ордер № %1, строка %2 8/2/-200|Отмена "
                                            "приёма|Приходный ордер № %1, строка %2";
        // A warehouse without the item: its row is made by the receipt and left empty.
        QTest::newRow("stocked elsewhere only") << MetalStore << Galvanized << "3"
                                                << "100.0001"
                                                << "21/2/3|Приход|Приходный ордер № %1, строка %2 "
                                                   "21/2/-3|Отмена приёма|Приходный ордер № %1, строка %2";
        // Returned goods: the correction puts them back.
        QTest::newRow("returned goods") << RawStore << Galvanized << "-10"
                                        << "118"
                                        << "8/2/-10|Приход|Приходный ордер № %1, строка %2 8/2/10|Отмена "
                                           "приёма|Приходный ордер № %1, строка %2";
    }

    void receiptTakenBack()
    {
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, moves);
        // The line exists before the snapshot. Since it ends up not accepted again, the world must
        // come back exactly.
        const int order = newOrder(warehouse);
        const int line = newLine(order, item, count, price);
        const QString before = world();
        const int move = lastMove();
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            acceptReceiptLine(line);
            QVERIFY(world() != before);
            // No keeps it; Yes takes it back.
            takeBackReceiptLine(line, QMessageBox::No);
            QCOMPARE(Form38->spec_in->field(QStringLiteral("plus")).asString(), QStringLiteral("ok"));
            takeBackReceiptLine(line);
            QCOMPARE(Form38->spec_in->field(QStringLiteral("plus")).asString(), QStringLiteral("no"));
            // A line not accepted has nothing to take back.
            Form38->ui()->Button2->click();
        });
        // Three boxes: the question answered No, the question answered Yes, and the notice for the
        // line that is no longer accepted.
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].caption, QStringLiteral("Внимание"));
        QVERIFY(boxes[0].text.startsWith(QStringLiteral("Отменить приём строки «Лист оцинкованный")));
        QCOMPARE(boxes[2].text, QStringLiteral("Строка не принята на склад: отменять нечего."));
        QCOMPARE(world(), before);
        // The journal holds only the receipt and its reversal, with opposite signs.
        QCOMPARE(movesSince(move), moves.arg(order).arg(line));
    }

    // The purchase line and its request go back as they were; the request stays "Готово" while
    // another of its lines is received.
    void receiptOfAPurchaseLineTakenBack()
    {
        // Demo order 3: 20 of RAL 5005 from purchase request 1 (state 1), 2000 bolts typed in.
        const int paintLine =
            text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8").toInt();
        // A second line of purchase request 1, received as bolts on the same order, keeps the
        // request from going back to its earlier state too soon.
        const int second =
            Fixture::scalar(QStringLiteral("insert into stk_purchase.purchase_spec(id_purchase_doc, "
                                           "id_gds, cnt, cnt_need, gds_price, state) values (1, 4, "
                                           "100, 100, 4, 2) returning id"))
                .toInt();
        const int boltLine =
            Fixture::scalar(
                QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price, "
                               "id_purchase_spec) values (3, 4, 4, 100, 4, %1) returning id")
                    .arg(second))
                .toInt();
        const QString before = world();
        withReceiptOrder(3, [&](Ui::TForm38 *) {
            acceptReceiptLine(paintLine);
            acceptReceiptLine(boltLine);
            // After both receipts the request is in state 2, and its earlier state 1 is kept.
            QCOMPARE(
                text("select state || '/' || state_before_receipt from stk_purchase.purchase_doc where id=1"),
                QStringLiteral("2/1"));
            // The bolt line is still received, so taking back the paint line leaves the request in
            // state 2.
            takeBackReceiptLine(paintLine);
            QCOMPARE(text("select state from stk_purchase.purchase_doc where id=1"), QStringLiteral("2"));
            takeBackReceiptLine(boltLine);
        });
        // Two boxes, one confirmation question for each take-back, and no refusals.
        QCOMPARE(boxTexts().size(), 2);
        QCOMPARE(world(), before);
        // The request is back in state 1, and its saved earlier state has been cleared to null.
        QCOMPARE(
            text("select state || '/' || coalesce(state_before_receipt, -1) from stk_purchase.purchase_doc "
                 "where id=1"),
            QStringLiteral("1/-1"));
    }

    // With nothing left on hand the price stays as it is (no division by zero).
    void lastReceiptTakenBackKeepsThePrice()
    {
        // The stock query below filters only by item, so it needs the blanks to have a single
        // stock row.
        const int order = newOrder(MetalStore);
        const int line = newLine(order, ShelfBlank, "12.5", "33.3333");
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            acceptReceiptLine(line);
            takeBackReceiptLine(line);
        });
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(
            text(QStringLiteral("select count::float8 || '/' || price::float8 from stk_stocks.stock where "
                                "id_ii=%1")
                     .arg(ShelfBlank)),
            QStringLiteral("0/33.3333"));
        // The catalog cost price is also left at the price of the receipt that was taken back.
        QCOMPARE(text(QStringLiteral(
                          "select cost_price::float8 from cmn_inventory_items.inventory_items where id=%1")
                          .arg(ShelfBlank)),
                 QStringLiteral("33.3333"));
    }

    // What was received is no longer free (released meanwhile): refused, nothing written.
    void receiptNoLongerFreeIsKept()
    {
        const int order = newOrder(MetalStore);
        const int line = newLine(order, Galvanized, "200", "120.5");
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            acceptReceiptLine(line);
            // 150 of the 200 received are reserved, which leaves 50 free, fewer than the 200 to
            // take back.
            SQL_EXEC(QStringLiteral("update stk_stocks.stock set reserve=150 where id_stock=21 and id_ii=2"));
            // The snapshot is taken after the reserve is set, so it compares only what the refused
            // take-back did.
            const QString before = world();
            takeBackReceiptLine(line);
            QCOMPARE(world(), before);
            QCOMPARE(Form38->spec_in->field(QStringLiteral("plus")).asString(), QStringLiteral("ok"));
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], QStringLiteral("Приём не отменён: на складе свободно 50, а отменить нужно 200."));
    }

    // Most of the dearer receipt was used before a cheap one came: taking the dearer one back
    // would leave a price below zero, so it is refused.
    void receiptWhosePriceIsUsedUpIsKept()
    {
        // Worked: 10 at 100 are received, and the count is cut to 5. Ten at 1 then give (5 x 100 +
        // 10 x 1) / 15 = 34. Taking back the dear ten would leave (15 x 34 - 1000) / 5 = -98.
        const int order = newOrder(MetalStore);
        const int dear = newLine(order, ShelfBlank, "10", "100");
        const int cheap = newLine(order, ShelfBlank, "10", "1");
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            acceptReceiptLine(dear);
            SQL_EXEC(QStringLiteral("update stk_stocks.stock set count=5 where id_ii=%1").arg(ShelfBlank));
            acceptReceiptLine(cheap);
            const QString before = world();
            takeBackReceiptLine(dear);
            QCOMPARE(world(), before);
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1],
                 QStringLiteral("Приём не отменён: цена ТМЦ после отмены стала бы меньше нуля (принятое "
                                "уже израсходовано)."));
    }

    // otherReleases picks the other side's claim: it either takes back the same line or reserves
    // one unit on the stock row.
    void receiptTakenBackOnTwoWorkstations_data()
    {
        QTest::addColumn<bool>("otherReleases"); // the other workstation reserves the stock instead
        QTest::addColumn<bool>("first");
        QTest::newRow("same line, other first") << false << true;
        QTest::newRow("same line, other holding") << false << false;
        QTest::newRow("stock row reserved meanwhile, other first") << true << true;
        QTest::newRow("stock row reserved meanwhile, other holding") << true << false;
    }

    void receiptTakenBackOnTwoWorkstations()
    {
        QFETCH(bool, otherReleases);
        QFETCH(bool, first);
        const int order = newOrder(MetalStore);
        const int line = newLine(order, Galvanized, "200", "120.5");
        // The line is accepted in a window session of its own, so that the race happens in a fresh
        // one.
        withReceiptOrder(order, [&](Ui::TForm38 *) { acceptReceiptLine(line); });
        QString expected;
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            // The reserve succeeds when it updates exactly one row. TakeBackReceiptLine returns an
            // empty string on success.
            auto other = otherClaims(
                [otherReleases, line](Connection *c) {
                    if (otherReleases)
                        return c->execute(
                                   QStringLiteral("update stk_stocks.stock set reserve=reserve+1 where "
                                                  "id_stock=21 and id_ii=2")) == 1;
                    return TakeBackReceiptLine(c, line).isEmpty();
                },
                first);
            takeBackReceiptLine(line); // waits for the other, then finds the line or the stock changed
            QVERIFY(other.get());
            // Taken inside the window, after both sides have acted; it must still hold once the
            // window closes.
            expected = world();
            QCOMPARE(Form38->spec_in->field(QStringLiteral("plus")).asString(),
                     otherReleases ? QStringLiteral("ok") : QStringLiteral("no"));
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        // With one unit reserved, 199 of the 200 are free, so the take-back is refused. Otherwise
        // the line was already taken back by the other side.
        QCOMPARE(boxes[1],
                 otherReleases
                     ? QStringLiteral("Приём не отменён: на складе свободно 199, а отменить нужно 200.")
                     : QStringLiteral("Строка уже не принята на склад: приём отменён на другом рабочем "
                                      "месте или строка удалена."));
        // Taken out once.
        QCOMPARE(text("select count::float8 from stk_stocks.stock where id_stock=21 and id_ii=2"),
                 otherReleases ? QStringLiteral("200") : QStringLiteral("0"));
        QCOMPARE(world(), expected);
    }

    // ---- releases

    void releaseTakenBack_data()
    {
        QTest::addColumn<QString>("count");  // released; null: the whole line
        QTest::addColumn<bool>("purchased"); // the line waits for a purchase of its material (state 1)
        QTest::newRow("whole line") << QString() << false;
        QTest::newRow("part of the line: back into it") << QStringLiteral("4") << false;
        QTest::newRow("a fraction") << QStringLiteral("2,5") << false;
        QTest::newRow("line waiting for a purchase") << QString() << true;
    }

    void releaseTakenBack()
    {
        QFETCH(QString, count);
        QFETCH(bool, purchased);
        const int line = newRequestLine(QStringLiteral("10"), Ral7024);
        // Ties a purchase line to the request line and sets the line to state 1, so the take-back
        // has to put both back.
        if (purchased) {
            SQL_EXEC(QStringLiteral(
                         "insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, "
                         "id_app_spec) values (2, %1, 5, 5, %2)")
                         .arg(Pipe)
                         .arg(line));
            SQL_EXEC(QStringLiteral("update mnf_app.app_spec set state=1 where id=%1").arg(line));
        }
        // The snapshot includes the purchase set-up, so state 1 and the purchase line must come
        // back as well.
        const QString before = world();
        const int released = release(line, count);
        QCOMPARE(boxTexts(), QStringList());
        // A new line is expected exactly when a count was given.
        QCOMPARE(released != line, !count.isNull());
        // After the release, the released line is in state 1 and accepted.
        QCOMPARE(text(QStringLiteral("select state || '/' || accept::int from mnf_app.app_spec where id=%1")
                          .arg(released)),
                 QStringLiteral("1/1"));
        const int move = lastMove();
        takeBackRelease(released);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Отменить отпуск материала по заявке №")));
        QCOMPARE(world(), before);
        QCOMPARE(movesSince(move), QString()); // a release moves reserves, not stock
    }

    // A split-off line whose source was released too stays a line of its own, drawn up again.
    void releaseOfASplitLineWhoseSourceMovedOn()
    {
        // Worked: 4 of 10 are split off and released, then the remaining 6 are released whole.
        // Taking back the 4 leaves the source at 6/1/1 and the part at 4/0/0.
        const int line = newRequestLine(QStringLiteral("10"), Ral7024);
        const int part = release(line, QStringLiteral("4"));
        release(line);
        takeBackRelease(part);
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(
            text(QStringLiteral("select string_agg(cnt::float8 || '/' || state || '/' || accept::int, ' ' "
                                "order by id) from mnf_app.app_spec where id in (%1, %2)")
                     .arg(line)
                     .arg(part)),
            QStringLiteral("6/1/1 4/0/0"));
        // The part that was taken back keeps no issue lines.
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.spec_out where id_app_spec=%1").arg(part)),
            QStringLiteral("0"));
    }

    void releaseTakenBackOnTwoWorkstations_data() { raceTimings(); }

    void releaseTakenBackOnTwoWorkstations()
    {
        QFETCH(bool, first);
        const int line = newRequestLine(QStringLiteral("10"), Ral7024);
        release(line);
        // Snapshot of every reserve after the release. The take-back must change it, but only
        // once.
        const QString reserves =
            text("select string_agg(reserve::float8::text, ' ' order by id) from stk_stocks.stock");
        Platform::Testing::onModal(QStringLiteral("TForm46"), [=](QDialog *) {
            Ui::TForm46 *w = Form46->ui();
            w->CheckBox1->setChecked(true);
            QVERIFY(Form46->app_spec->locate(QStringLiteral("id"), line));
            auto other =
                otherClaims([line](Connection *c) { return TakeBackRelease(c, line).isEmpty(); }, first);
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button1->click();
            // The other side has taken the line back, so the line has left the list of released
            // lines.
            QVERIFY(other.get());
            QVERIFY(!Form46->app_spec->locate(QStringLiteral("id"), line));
        });
        Form1->item(QStringLiteral("N25"))->trigger();
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1],
                 QStringLiteral("Отпуск не отменён: строка уже не в состоянии «Склад» (отпуск отменён или "
                                "материал выдан на другом рабочем месте)."));
        // The reserve was lowered once: by the 20 m of pipe and 1.5 kg of paint of the release.
        QCOMPARE(text("select reserve::float8 || ' ' || (select reserve::float8 from stk_stocks.stock where "
                      "id_stock=8 and id_ii=7) from stk_stocks.stock where id_stock=8 and id_ii=3"),
                 QStringLiteral("20 1.5"));
        // The reserves differ from the snapshot taken after the release, so a take-back did
        // happen.
        QVERIFY(reserves !=
                text("select string_agg(reserve::float8::text, ' ' order by id) from stk_stocks.stock"));
    }

    // ---- material issues

    void issueTakenBack_data()
    {
        // A null count issues the whole line; "4" issues a split-off part.
        QTest::addColumn<QString>("count");
        QTest::newRow("painted line") << QString();
        QTest::newRow("line split off") << QStringLiteral("4");
    }

    void issueTakenBack()
    {
        QFETCH(QString, count);
        // When a count is given, the released line is the split-off part, and that part is the one
        // issued.
        const int line = release(newRequestLine(QStringLiteral("10"), Ral7024), count);
        // The snapshot is taken after the release and before the issue, so taking back must
        // restore the released state.
        const QString before = world();
        issue(line);
        QCOMPARE(boxTexts(), QStringList());
        // After the issue the line is in state 2.
        QCOMPARE(text(QStringLiteral("select state from mnf_app.app_spec where id=%1").arg(line)),
                 QStringLiteral("2"));
        // Taken after the issue, so only the take-back's moves are checked, and there must be
        // none.
        const int move = lastMove();
        takeBackIssue(line);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Отменить выдачу материала по заявке №")));
        QCOMPARE(world(), before);
        QCOMPARE(movesSince(move), QString());
        // Issued again as before.
        issue(line);
        QCOMPARE(text(QStringLiteral("select state from mnf_app.app_spec where id=%1").arg(line)),
                 QStringLiteral("2"));
    }

    void issueWithWorkRecordedIsKept()
    {
        const int line = release(newRequestLine(QStringLiteral("10"), Ral7024));
        issue(line);
        // A work record on the issued line makes the take-back refuse and leave everything as it
        // was.
        SQL_EXEC(
            QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, id_doc, "
                           "id_doc_item) values (current_date, %1, 8, 4, 8, 2, (select id_app_doc from "
                           "mnf_app.app_spec where id=%2), %2)")
                .arg(Post)
                .arg(line));
        const QString before = world();
        takeBackIssue(line);
        QCOMPARE(world(), before);
        const QStringList boxes = boxTexts();
        // Two boxes: the confirmation question and the refusal.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1],
                 QStringLiteral("Выдача не отменена: по строке уже записана работа или выдача уже отменена "
                                "на другом рабочем месте."));
        // A line not issued has nothing to take back.
        const int released = release(newRequestLine(QStringLiteral("5"), Ral7024));
        // No answer is scripted, and the only box is the notice, so no question is asked for a
        // line that was never issued.
        withIssueList([=] {
            standOnIssueOf(released);
            Form47->ui()->Button2->click();
        });
        QCOMPARE(boxTexts(), QStringList({"Материал по строке не выдан: отменять нечего."}));
    }

    void issueTakenBackOnTwoWorkstations_data() { raceTimings(); }

    void issueTakenBackOnTwoWorkstations()
    {
        QFETCH(bool, first);
        const int line = release(newRequestLine(QStringLiteral("10"), Ral7024));
        // The snapshot is taken before the issue. The world ends equal to it, so the issue was
        // taken back exactly once, by the other side.
        const QString released = world();
        issue(line);
        withIssueList([=] {
            standOnIssueOf(line);
            auto other =
                otherClaims([line](Connection *c) { return TakeBackIssue(c, line).isEmpty(); }, first);
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form47->ui()->Button2->click();
            QVERIFY(other.get());
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        // The losing side gets the same message as when work has been recorded.
        QCOMPARE(boxes[1],
                 QStringLiteral("Выдача не отменена: по строке уже записана работа или выдача уже отменена "
                                "на другом рабочем месте."));
        QCOMPARE(world(), released);
    }

    // ---- finished goods

    void finishedReceiptTakenBack_data()
    {
        QTest::addColumn<bool>("onHand"); // shelves of the colour in stock before
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("moves");
        // 10 grey shelves: blanks 600 + paint 120, labour 320; on top of 10 at 100 (60 + 30 + 10):
        // (1000 + 1040) / 20 = 102, and back.
        QTest::newRow("on top of stock") << true << QStringList({"12/ok", "20/no"})
                                         << "6/13/10|Приход ГП|Приходный ордер № %1, строка заявки %2 "
                                            "6/13/-10|Отмена приёма|Приход готовой продукции, ордер № %1, "
                                            "строка заявки %2";
        QTest::newRow("first of the colour") << false << QStringList({"32/no"})
                                             << "6/13/10|Приход ГП|Приходный ордер № %1, строка заявки %2 "
                                                "6/13/-10|Отмена приёма|Приход готовой продукции, ордер № "
                                                "%1, строка заявки %2";
    }

    void finishedReceiptTakenBack()
    {
        QFETCH(bool, onHand);
        QFETCH(QStringList, records);
        QFETCH(QString, moves);
        // Ten shelves already on hand at 100, split into 60 of material, 30 of labour and 10 of
        // paint; this is the base of the averaged 102.
        if (onHand) {
            SQL_EXEC(QStringLiteral(
                "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price, gds_price, "
                "job_price, ral_price) values (6, 13, 7, 10, 100, 60, 30, 10)"));
            SQL_EXEC(
                QStringLiteral("update cmn_inventory_items.inventory_items set cost_price=100 where id=13"));
        }
        const int line = finishedLine(Ral7024, 10, QStringLiteral("720"), QStringLiteral("120"), records);
        const int order = newFinishedOrder();
        markFinished(order, line);
        QCOMPARE(text(QStringLiteral("select job_price::float8 from mnf_app.app_spec where id=%1").arg(line)),
                 QStringLiteral("320"));
        const QString before = world();
        const int move = lastMove();
        receiveFinished(order);
        // Saving marks every record of the line as ok, including those that were "no". The world
        // keeps ok_before_receipt, so taking back must restore them.
        QCOMPARE(text(QStringLiteral("select string_agg(distinct ok, ',') from accounts_dep.smena where "
                                     "id_doc_item=%1")
                          .arg(line)),
                 QStringLiteral("ok"));
        // Worked per part: material (600 + 600) / 20 = 60, labour (300 + 320) / 20 = 31, paint
        // (100 + 120) / 20 = 11.
        if (onHand)
            QCOMPARE(
                text("select price::float8 || '/' || gds_price::float8 || '/' || job_price::float8 || '/' || "
                     "ral_price::float8 from stk_stocks.stock where id_ii=13"),
                QStringLiteral("102/60/31/11"));
        // The callback runs while the order window is still open after the take-back.
        takeBackFinished(order, line, [&](Ui::TForm53 *w) {
            // The order is empty again: its entry list offers the line, marked.
            QVERIFY(w->DBGridEh1->isVisible() && !w->Button2->isVisible() && w->Button3->isVisible());
            QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
            QCOMPARE(Form53->app_spec_in->field(QStringLiteral("plus")).asString(), QStringLiteral("+"));
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(
            boxes[0].startsWith(QStringLiteral("Отменить приём строки «Полка стеллажная П-600» (10 шт.)?")));
        QCOMPARE(world(), before);
        QCOMPARE(movesSince(move), moves.arg(order).arg(line));
        // Worked: the first ten give 1040 / 10 = 104. After the take-back the count is 0, and the
        // price stays at 104.
        if (!onHand)
            // Nothing left: the cost stays as it was.
            QCOMPARE(
                text("select count::float8 || '/' || price::float8 from stk_stocks.stock where id_ii=13"),
                QStringLiteral("0/104"));
        // Received again as before.
        receiveFinished(order);
        // Receiving again sets accept_stock to 2, as the first receipt did.
        QCOMPARE(text(QStringLiteral("select accept_stock from mnf_app.app_spec where id=%1").arg(line)),
                 QStringLiteral("2"));
    }

    void finishedPiecesNoLongerFreeAreKept()
    {
        const int line = finishedLine(Ral7024, 10, QStringLiteral("720"), QStringLiteral("120"), {});
        const int order = newFinishedOrder();
        markFinished(order, line);
        receiveFinished(order);
        // Four of them reserved for a shipment.
        SQL_EXEC(QStringLiteral("update stk_stocks.stock set reserve=4 where id_ii=13"));
        const QString before = world();
        takeBackFinished(order, line);
        QCOMPARE(world(), before);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], QStringLiteral("Приём не отменён: на складе свободно 6, а отменить нужно 10."));
    }

    void finishedReceiptTakenBackOnTwoWorkstations_data() { raceTimings(); }

    void finishedReceiptTakenBackOnTwoWorkstations()
    {
        QFETCH(bool, first);
        const int line = finishedLine(Ral7024, 10, QStringLiteral("720"), QStringLiteral("120"), {"12/no"});
        const int order = newFinishedOrder();
        markFinished(order, line);
        // The snapshot is taken before the receipt. The world ends equal to it, so the other side
        // took the receipt back once and this side wrote nothing.
        const QString before = world();
        receiveFinished(order);
        const int receiptLine = receiptLineOf(line);
        withFinishedOrder(order, [&](Ui::TForm53 *w) {
            QVERIFY(Form53->spec_in->locate(QStringLiteral("id"), receiptLine));
            auto other = otherClaims(
                [receiptLine](Connection *c) { return TakeBackFinishedLine(c, receiptLine).isEmpty(); },
                first);
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button2->click();
            QVERIFY(other.get());
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1],
                 QStringLiteral("Приём не отменён: строка уже снята с ордера на другом рабочем месте или "
                                "изделия переданы в отгрузку."));
        QCOMPARE(world(), before);
    }

    // ---- rights

    // The corrections write the tables the entries write, so the server refuses them to whoever it
    // refuses the entries (a role outside the everyday group), and allows them to every login that
    // may make the entries.
    void correctionsFollowTheEntrysRights()
    {
        // Sets up one entry of each kind, plus one unaccepted receipt line whose acceptance serves
        // as the entry itself.
        const int order = newOrder(RawStore);
        const int receiptLine = newLine(order, Galvanized, "200", "120.5");
        withReceiptOrder(order, [&](Ui::TForm38 *) { acceptReceiptLine(receiptLine); });
        const int released = release(newRequestLine(QStringLiteral("10"), Ral7024));
        const int issued = release(newRequestLine(QStringLiteral("5"), Ral7024));
        issue(issued);
        const int finished = finishedLine(Ral7024, 10, QStringLiteral("720"), QStringLiteral("120"), {});
        const int finishedOrder = newFinishedOrder();
        markFinished(finishedOrder, finished);
        receiveFinished(finishedOrder);
        const int finishedReceipt = receiptLineOf(finished);
        const int entryLine = newLine(order, Galvanized, "1", "1");
        // Every attempt below is rolled back, so the world must end equal to this snapshot.
        const QString before = world();

        // Each call opens a separate connection and runs f inside one transaction, which it then
        // rolls back. The fixture's string has to contain the sys credentials exactly as written
        // here, or replace() changes nothing.
        const auto as = [](const QString &user, const QString &password, const QString &role,
                           const std::function<void(Connection *)> &f) {
            Connection c(QStringLiteral("rights_check"));
            c.setConnectionString(QString(Fixture::connectionString())
                                      .replace(QStringLiteral("UID=sys;PWD=vexmolb"),
                                               QStringLiteral("UID=%1;PWD=%2").arg(user, password)));
            c.open();
            c.begin();
            // A fresh nologin role is created and switched to for this transaction only. The
            // rollback removes the role as well.
            if (!role.isEmpty()) {
                c.execute(QStringLiteral("create role %1 nologin").arg(role));
                c.execute(QStringLiteral("set local role %1").arg(role));
            }
            f(&c);
            c.rollback();
        };
        // Take-backs return an empty string on success. The entry maps its bool onto the same
        // convention.
        const QList<std::pair<QString, std::function<QString(Connection *)>>> corrections = {
            {QStringLiteral("receipt"), [&](Connection *c) { return TakeBackReceiptLine(c, receiptLine); }},
            {QStringLiteral("release"), [&](Connection *c) { return TakeBackRelease(c, released); }},
            {QStringLiteral("issue"), [&](Connection *c) { return TakeBackIssue(c, issued); }},
            {QStringLiteral("finished"),
             [&](Connection *c) { return TakeBackFinishedLine(c, finishedReceipt); }},
            {QStringLiteral("entry"), [&](Connection *c) {
                 return AcceptReceiptLine(c, entryLine) ? QString() : QStringLiteral("no");
             }}};
        for (const auto &[name, correction] : corrections) {
            QString refusal;
            // The role name includes the action and the process id, so each role is new and runs
            // of the test do not clash.
            as(QStringLiteral("postgres"), Fixture::adminPassword(),
               QStringLiteral("zemra_outsider_%1_%2").arg(name).arg(QCoreApplication::applicationPid()),
               [&](Connection *c) {
                   try {
                       correction(c);
                   } catch (const DbError &e) {
                       refusal = e.text();
                   }
               });
            // Every action must be refused with a DbError under the outsider role; otherwise the
            // test fails and names the action.
            QVERIFY2(!refusal.isEmpty(), qPrintable(name + QStringLiteral(": the server took it")));
        }
        // An everyday login may make them (rolled back here).
        for (const char *login : {"planner1", "econom"})
            for (const auto &[name, correction] : corrections)
                as(QString::fromLatin1(login), QString::fromLatin1(login), QString(), [&](Connection *c) {
                    try {
                        QCOMPARE(correction(c), QString());
                    } catch (const DbError &e) {
                        QFAIL(qPrintable(name + QStringLiteral(": ") + e.text()));
                    }
                });
        // Nothing was committed by either loop.
        QCOMPARE(world(), before);
    }
};

QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
