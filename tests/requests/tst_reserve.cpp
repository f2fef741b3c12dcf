// Reserve, release to production and material issue on the demo plant: the reserve window's
// decision tree, the release window (split, bad input, two clients on the last free stock, the
// shift record's mode), the current production list and the material issue list.
#include "app/Unit1.h"
#include "data/Action.h"
#include "requests/Unit46.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit46.h"
#include "ui_Unit47.h"
#include "ui_Unit48.h"
#include "ui_Unit72.h"
#include "warehouse/Unit72.h"

#include <QAccessible>
#include <QAction>
#include <QThread>
#include <future>
#include <thread>

using Fixture::text;
using namespace Windows;

namespace {

// Demo rows: warehouses of blanks and raw material; sheet, pipe, a RAL paint, the bracket blank,
// the bracket (made from the blank, painted), the shelving post (made from pipe, painted).
const int Blanks = 7, Raw = 8;
// Item ids of the demo data. The two RAL constants serve both as the paint's stock item and as the
// line's colour key (`id_ral`). For example, a line coloured `Ral7024` draws paint item 7, which
// shows up as "7/..." in the issue strings below.
const int Sheet = 1, Pipe = 3, Ral7024 = 7, Ral9016 = 5, BracketBlank = 9, Bracket = 11, Post = 12,
          ShelfBlank = 10, Shelf = 13;

// A customer request with one line; returns the line.
int newLine(int item, const QString &count, int colour)
{
    // Every request made here has customer 1 and employee 2 with fixed dates. The sub-request
    // check in `decisionTree` expects the same customer, employee and manufacture date on the
    // child document.
    const int doc =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, "
                                       "d_out) values (1, 2, '17.04.2025', '28.04.2025') returning id"))
            .toInt();
    // The join to `proc_tech` takes the line's source (`id_gds`) from the item's process, so an
    // item without a process row inserts nothing. That is why the "noBlankProcess" case adds a
    // process for the shelf before calling this. `count` goes into the SQL as text, so fractional
    // counts such as "12.5" arrive unrounded. Price 400 and cost price 300 reappear in the
    // split-line check ("12/7/3/400/300").
    return Fixture::scalar(
               QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, "
                              "price, cost_price) select %1, ii.id, %2, %3, pt.id_gds, 400, 300 from "
                              "cmn_inventory_items.inventory_items ii join mnf_proc_tech.proc_tech pt "
                              "on pt.id_inventory_items = ii.id where ii.id = %4 returning id")
                   .arg(doc)
                   .arg(count)
                   .arg(colour)
                   .arg(item))
        .toInt();
}

// An unpainted product made from sheet in two operations (its paint use must never be asked for).
int plainItem()
{
    // `ral` is false while `ral_cons` is 0.2. The "not painted" case therefore shows that the flag
    // alone, not a zero consumption, keeps the paint question away. `massa` 0.5 matches the
    // material-issue data, where 10 plates take 5 of sheet.
    const int item =
        Fixture::scalar(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_type, "
                                       "id_msm, massa, ral_cons, ral) values ('Пластина', 2, 4, 0.5, "
                                       "0.2, false) returning id"))
            .toInt();
    // The process makes the plate from sheet, so the plate's release and issue involve the sheet's
    // stock row.
    const int process =
        Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                       "id_inventory_items, id_gds) values ('Пластина', %1, %2) "
                                       "returning id")
                            .arg(item)
                            .arg(Sheet))
            .toInt();
    // Two operations ordered 1 and 2. `materialIssue` therefore expects two progress rows for the
    // plate against three for the post.
    Fixture::exec(
        QStringLiteral("insert into mnf_operation.operation(id_proc_tech, id_type, id_state, price, "
                       "orderby) values (%1, 1, 0, 5, 1), (%1, 2, 0, 3, 2)")
            .arg(process));
    return item;
}

// Reserve defaults to 0 and price to 100. The 100 is the price seen in issue strings such as
// "9/5/100/7/false" when a test does not pass one.
void setStock(int warehouse, int item, const QString &count, const QString &reserve = QStringLiteral("0"),
              const QString &price = QStringLiteral("100"))
{
    // Removes any row for this warehouse and item first, so the count, reserve and price given
    // here are the only stock of that pair. `reserveOf` depends on there being one row.
    SQL_EXEC(QStringLiteral("delete from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                 .arg(warehouse)
                 .arg(item));
    Fixture::stockRow(warehouse, item, count, reserve, price);
}

// The shared line list of the item, as the current production list opens it, on the line.
int reserveFromWindow(int line)
{
    // Positions the reserve window's list on the line, then runs the reserve action as the
    // window's button would. Tests pass 0 here and 1 only in the shift-record mode. Where a
    // release is written the result is 1; where the release window is cancelled or refuses, it is
    // 0.
    standOnLine(line);
    return Form48->ReserveLine(0);
}

// Default-constructed, it keeps the opener's quantity and chooses the raw-material warehouse for
// both material and paint. `{count}` sets only the quantity, and `{}` changes nothing.
struct Release
{
    QString count; // null: keep what the opener put there
    // Warehouse for the material. A value of 0 or below clears the choice (see `expectRelease`).
    int stock = Raw;
    // Warehouse for the paint, with the same rule for 0 or below.
    int ralStock = Raw;
};

// Fills the release window when it opens and presses "Записать"; `open` tells whether it stayed.
void expectRelease(const Release &r, bool *open = nullptr, QStringList *boxes = nullptr)
{
    // The handler runs later, when the release window is shown during the reserve call, not now.
    // `r` is copied, but `open` and `boxes` are raw pointers, so the caller's variables must still
    // exist when the window opens.
    Platform::Testing::onModal(QStringLiteral("TForm72"), [=](QDialog *d) {
        Ui::TForm72 *w = Form72->ui();
        // A null string keeps the opener's value, while an empty but non-null string clears the
        // box. The "empty" refusal case depends on that difference by passing "".
        if (!r.count.isNull())
            w->Edit1->setText(r.count);
        // An empty `QVariant` leaves no warehouse chosen. This is how the "no material warehouse"
        // and "no paint warehouse" refusals are produced.
        w->cb_stock->setKeyValue(r.stock > 0 ? QVariant(r.stock) : QVariant());
        w->cb_ral_stock->setKeyValue(r.ralStock > 0 ? QVariant(r.ralStock) : QVariant());
        // Button1 is the write button. After a refusal the window stays up, and after a successful
        // write it closes.
        w->Button1->click();
        // Read right after the click: still visible means the input was refused. `releaseRefusals`
        // starts with `open` false so that a handler that never ran also fails.
        if (open)
            *open = d->isVisible();
        // Collected inside the handler, so only the messages raised by this write are returned,
        // before the window goes away.
        if (boxes)
            *boxes = boxTexts();
    });
}

// Closes the release window with Button2 without writing. Nothing is reserved or issued, so
// `issuesOf` stays empty.
void cancelRelease()
{
    Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) { Form72->ui()->Button2->click(); });
}

// Every line of the line's request as count/state/accepted in id order, so after a split the old
// line comes first. The `float8` cast prints counts plainly: 7.5, not 7.500.
QString linesOfDoc(int line)
{
    return text(
        QStringLiteral("select string_agg(a.cnt::float8 || '/' || a.state || '/' || a.accept, ' ' order by "
                       "a.id) from mnf_app.app_spec a where a.id_app_doc = (select id_app_doc from "
                       "mnf_app.app_spec where id=%1)")
            .arg(line));
}

// Issue lines of the request of the line: item/quantity/price/warehouse/accepted.
QString issuesOf(int line)
{
    // Returns "" when the request has no issue lines, which compares equal to `QString()`. For
    // example, releasing 4 posts gives "3/8/135/8/false 7/0.6/495/8/false": 8 m of pipe and 0.6
    // paint, both from warehouse 8.
    return text(
        QStringLiteral("select coalesce(string_agg(so.id_gds::int || '/' || so.cnt_gds::float8 || '/' || "
                       "so.price::float8 || '/' || so.id_stock::int || '/' || so.accept, ' ' order by "
                       "so.id), '') from stk_stocks.spec_out so where so.id_app_doc = (select id_app_doc "
                       "from mnf_app.app_spec where id=%1)")
            .arg(line));
}

// Reserve of one stock row as text. `setStock` keeps it to one row per pair, and `float8` turns
// 0.375 or 20 into short text.
QString reserveOf(int warehouse, int item)
{
    return text(QStringLiteral("select reserve::float8 from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                    .arg(warehouse)
                    .arg(item));
}

// Counts the progress rows tied to the line, one per operation of its process once material is
// issued: 3 for the post, 2 for the plate.
int progressRows(int line)
{
    return Fixture::scalar(
               QStringLiteral("select count(*) from mnf_proc_tech.tp_operation where app_spec_id=%1")
                   .arg(line))
        .toInt();
}

// A second workstation: runs its statements in a transaction of its own connection and holds it
// until this workstation waits for one of its locks, then commits.
class OtherWorkstation
{
public:
    // Blocks until the other thread has run every statement, so on return its transaction holds
    // its row locks, uncommitted, while the caller goes on.
    explicit OtherWorkstation(const QStringList &statements)
    {
        // A connection of its own to the fixture's database, host and port. Its locks therefore
        // belong to a different server session than the application's.
        const QString connection =
            QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=%3;UID=sys;PWD=vexmolb")
                .arg(Fixture::database(), Fixture::host())
                .arg(Fixture::port());
        // The promise is set after the statements run. The future lets the constructor wait for
        // that moment.
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        // The promise is move-only and `set_value` is non-const, hence the move into a mutable
        // lambda. `this` is captured for `m_waited`, which is atomic because both threads use it.
        m_thread = std::thread([this, connection, statements, holding = std::move(holding)]() mutable {
            Connection c(QStringLiteral("other_workstation"));
            c.setConnectionString(connection);
            c.open();
            // An explicit transaction keeps the locks of `for update` and of the updates until the
            // commit below.
            c.begin();
            for (const QString &sql : statements)
                c.execute(sql);
            // Releases the constructor only after every statement has run.
            holding.set_value();
            // At most 2000 polls with 5 ms sleeps, about ten seconds plus query time. After that
            // it commits anyway, so a workstation that never blocks cannot hang the test.
            for (int i = 0; i < 2000 && !m_waited; ++i) {
                // Counts every session of this database waiting on a lock, not only this
                // workstation's. In these tests the only other session is the application's.
                const auto rows =
                    c.query(QStringLiteral("select count(*) from pg_stat_activity where "
                                           "wait_event_type='Lock' and datname=current_database()"));
                // The cell comes as a byte view and is copied into a `QByteArray` to read it as an
                // integer.
                const QByteArrayView v = rows->raw(0, 0);
                m_waited = QByteArray(v.data(), v.size()).toInt() > 0;
                if (!m_waited)
                    QThread::msleep(5);
            }
            // The commit frees the locks. The waiting side then continues and sees this
            // transaction's rows.
            c.commit();
        });
        // Makes the constructor synchronous with the other transaction's setup.
        held.wait();
    }
    // Destroying a joinable `std::thread` terminates the program, so the destructor joins even
    // when a test never called `finish`.
    ~OtherWorkstation() { finish(); }

    // Waits for the commit; true when this workstation was seen waiting for the lock.
    bool finish()
    {
        // The `joinable` check lets `finish` run twice, once explicitly and once from the
        // destructor.
        if (m_thread.joinable())
            m_thread.join();
        // False means the polling ran out without anyone waiting on a lock.
        return m_waited;
    }

private:
    std::thread m_thread;
    // Set by the worker thread and read by `finish` after the join.
    std::atomic<bool> m_waited{false};
};

} // namespace

// Test slots for the reserve window, the release window, the current production list and the
// material issue list. Most start by clearing stock and set only the rows they need.
class TestReserve final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // One row per branch of the reserve press. It gives the free stock, the setup SQL, the answers
    // to the questions and the expected messages, the sub-request, the purchase lines and the
    // line's state.
    void decisionTree_data()
    {
        QTest::addColumn<QString>("kind");
        // Free count of the source, blanks or material, at its warehouse. Paint is always set at
        // the raw-material warehouse.
        QTest::addColumn<QString>("sourceFree");
        QTest::addColumn<QString>("paintFree");
        QTest::addColumn<QString>("before"); // %1: the line
        // Buttons queued for the questions of the last press, consumed in order.
        QTest::addColumn<QList<int>>("answers");
        // Number of reserve presses. Only the last is checked, so a value of 2 tests that a repeat
        // finds its request already made.
        QTest::addColumn<int>("presses");
        QTest::addColumn<QStringList>("boxes"); // of the last press
        // Whether the release window is expected to open on the last press. When it does, it is
        // cancelled.
        QTest::addColumn<bool>("release");
        // What `ReserveLine` returns.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("subRequest"); // item/count/source/master_id
        QTest::addColumn<QString>("purchases");  // item/count/automatic/state
        // Number of automatic purchase documents left in total after the press.
        QTest::addColumn<int>("autoRequests");
        // The line's state after the press. For example, 1 once a sub-request or purchase line has
        // been made for it.
        QTest::addColumn<int>("state");

        // Cast to `int` because the answers column is a `QList<int>`.
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        const QString askBlanks = QStringLiteral("Заготовок на складе недостаточно. Создать заявку?");
        const QString askPaint = QStringLiteral("Краски на складе недостаточно. Создать заявку?");
        const QString subMade = QStringLiteral("Создана заявка на производство заготовок");
        const QString materialMade = QStringLiteral("Создана заявка на закупку МТР");
        const QString paintMade = QStringLiteral("Создана заявка на закупку краски");
        // A purchase line of the paint already made for the line (%1), in an automatic request.
        const auto paintLineBefore = [](const QString &quantity) {
            // Purchase document 51, automatic and in state 0, with one line for paint item 7. Its
            // count and need equal `quantity`. `%1` is left in the text so the test can fill in
            // the line's id once it exists.
            return QStringLiteral(
                       "insert into stk_purchase.purchase_doc(id, id_person, state, is_ai) values (51, 12, "
                       "0, "
                       "1); insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, "
                       "id_app_spec) values (51, 7, ") +
                   quantity + QStringLiteral(", ") + quantity + QStringLiteral(", %1)");
        };
        // The bracket: 10 blanks (made) and 0.5 paint; the post: 20 pipe (bought) and 1.5 paint.
        QTest::newRow("made, none free: sub-request at once")
            << "made"
            << "0"
            << "100"
            << "" << QList<int>() << 1 << QStringList({subMade}) << false << 1 << "9/10/1/-1"
            << "" << 0 << 1;
        // The first press makes the sub-request. The second finds it and shows only the "already
        // created" message.
        QTest::newRow("made, none free, second press")
            << "made"
            << "0"
            << "100"
            << "" << QList<int>() << 2 << QStringList({"Заявка на производство заготовок уже создана"})
            << false << 1 << "9/10/1/-1"
            << "" << 0 << 1;
        // Four blanks free against 10 needed: after "Yes" the sub-request covers the 6 missing,
        // and the release window still opens.
        QTest::newRow("made, some free, Yes")
            << "made"
            << "4"
            << "100"
            << "" << QList<int>({yes}) << 1 << QStringList({askBlanks, subMade}) << true << 0 << "9/6/1/-1"
            << "" << 0 << 1;
        QTest::newRow("made, some free, No")
            << "made"
            << "4"
            << "100"
            << "" << QList<int>({no}) << 1 << QStringList({askBlanks}) << true << 0 << ""
            << "" << 0 << 0;
        QTest::newRow("made, enough") << "made"
                                      << "10"
                                      << "100"
                                      << "" << QList<int>() << 1 << QStringList() << true << 0 << ""
                                      << "" << 0 << 0;
        // No pipe free against 20 needed (2 m per post): a purchase line for all 20 goes into a
        // new automatic request with no question.
        QTest::newRow("bought, none free: purchase line at once")
            << "bought"
            << "0"
            << "100"
            << "" << QList<int>() << 1 << QStringList({materialMade}) << false << 1 << ""
            << "3/20/1/0" << 1 << 1;
        // Material and paint short: each gets its purchase line, each in an automatic request of
        // its own item.
        QTest::newRow("bought, none free, paint short too")
            << "bought"
            << "0"
            << "1"
            << "" << QList<int>() << 1 << QStringList({materialMade, paintMade}) << false << 0 << ""
            << "3/20/1/0 7/0.5/1/0" << 2 << 1;
        // 15 pipe free, so 5 is short. 1 kg of paint is free against the 1.5 needed, so 0.5 is
        // short. Each shortage is asked about and then made.
        QTest::newRow("bought, some free, paint short too, Yes to both")
            << "bought"
            << "15"
            << "1"
            << "" << QList<int>({yes, yes}) << 1
            << QStringList({askBlanks, materialMade, askPaint, paintMade}) << false << 0 << ""
            << "3/5/1/0 7/0.5/1/0" << 2 << 1;
        // A paint line made before stops neither the material's line nor is made twice.
        QTest::newRow("bought, paint line made before")
            << "bought"
            << "0"
            << "100" << paintLineBefore(QStringLiteral("0.5")) << QList<int>() << 1
            << QStringList({materialMade}) << false << 1 << ""
            << "7/0.5/1/0 3/20/1/0" << 2 << 1;
        // 0.2 paint free against 0.5 needed leaves 0.3 short, and the earlier purchase line
        // already holds 0.3. "Yes" only reports that it exists, and the state stays 0.
        QTest::newRow("painted, paint line made before")
            << "made"
            << "10"
            << "0.2" << paintLineBefore(QStringLiteral("0.3")) << QList<int>({yes}) << 1
            << QStringList({askPaint, "Заявка на закупку краски уже создана"}) << false << 0 << ""
            << "7/0.3/1/0" << 1 << 0;
        QTest::newRow("bought, none free, second press")
            << "bought"
            << "0"
            << "100"
            << "" << QList<int>() << 2 << QStringList({"Заявка на закупку МТР уже создана"}) << false << 1
            << ""
            << "3/20/1/0" << 1 << 1;
        QTest::newRow("bought, some free, Yes")
            << "bought"
            << "15"
            << "100"
            << "" << QList<int>({yes}) << 1 << QStringList({askBlanks, materialMade}) << true << 0 << ""
            << "3/5/1/0" << 1 << 1;
        // Request 50 is open and automatic, so the 20 m line joins it. The count of automatic
        // requests stays at one.
        QTest::newRow("bought, collects in the open automatic request")
            << "bought"
            << "0"
            << "100"
            << "insert into stk_purchase.purchase_doc(id, id_person, state, is_ai) values (50, 12, 0, 1); "
               "insert "
               "into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt) values (50, 3, 7)"
            << QList<int>() << 1 << QStringList({materialMade}) << false << 1 << ""
            << "3/20/1/0" << 1 << 1;
        QTest::newRow("painted, paint short, Yes")
            << "made"
            << "10"
            << "0.2"
            << "" << QList<int>({yes}) << 1 << QStringList({askPaint, "Создана заявка на закупку краски"})
            << false << 0 << ""
            << "7/0.3/1/0" << 1 << 0;
        QTest::newRow("painted, paint short, No")
            << "made"
            << "10"
            << "0.2"
            << "" << QList<int>({no}) << 1 << QStringList({askPaint}) << true << 0 << ""
            << "" << 0 << 0;
        QTest::newRow("not painted: paint not asked")
            << "plain"
            << "5"
            << "0"
            << "" << QList<int>() << 1 << QStringList() << true << 0 << ""
            << "" << 0 << 0;
        // 20 − 19.99996 and 1.5 − 1.49996 are each 0.00004, below the threshold. No question is
        // asked and the release window opens.
        QTest::newRow("shortage below 0.00005 is none")
            << "bought"
            << "19.99996"
            << "1.49996"
            << "" << QList<int>() << 1 << QStringList() << true << 0 << ""
            << "" << 0 << 0;
        // 20 − 19.9999 = 0.0001, which is enough to ask. The answer "No" still opens the release
        // window.
        QTest::newRow("shortage of 0.0001 counts")
            << "bought"
            << "19.9999"
            << "100"
            << "" << QList<int>({no}) << 1 << QStringList({askBlanks}) << true << 0 << ""
            << "" << 0 << 0;
        // Zero paint use on the painted bracket (item 11) stops the press with an error and no
        // release window.
        QTest::newRow("painted without paint use")
            << "made"
            << "10"
            << "100"
            << "update cmn_inventory_items.inventory_items set ral_cons=0 where id=11" << QList<int>() << 1
            << QStringList({"Потребность краски не может быть 0"}) << false << 0 << ""
            << "" << 0 << 0;
        // The line is already accepted: the error comes first, and the state stays 0.
        QTest::newRow("already released")
            << "made"
            << "10"
            << "100"
            << "update mnf_app.app_spec set accept=true where id=%1" << QList<int>() << 1
            << QStringList({"Позиция уже в работе!"}) << false << 1 << ""
            << "" << 0 << 0;
        // The shelf has a process, but its blank has none, so no sub-request can be made.
        QTest::newRow("blank without a process")
            << "noBlankProcess"
            << "0"
            << "100"
            << "" << QList<int>() << 1 << QStringList({"Нет ТП для производства заготовок"}) << false << 1
            << ""
            << "" << 0 << 0;
    }

    void decisionTree()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sourceFree);
        QFETCH(QString, paintFree);
        QFETCH(QString, before);
        QFETCH(QList<int>, answers);
        QFETCH(int, presses);
        QFETCH(QStringList, boxes);
        QFETCH(bool, release);
        QFETCH(int, result);
        QFETCH(QString, subRequest);
        QFETCH(QString, purchases);
        QFETCH(int, autoRequests);
        QFETCH(int, state);

        // Only the stock rows set below are meant to count toward free amounts.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        // The demo's open automatic request would take the shortages in; each row sets its own.
        SQL_EXEC(QStringLiteral("delete from stk_purchase.purchase_doc where is_ai=1"));
        // The default "made" case: the bracket from its blank at the blanks warehouse, coloured
        // RAL 7024.
        int item = Bracket, source = BracketBlank, warehouse = Blanks, colour = Ral7024;
        if (kind == QLatin1String("bought")) {
            item = Post;
            source = Pipe;
            warehouse = Raw;
        } else if (kind == QLatin1String("plain")) {
            item = plainItem();
            source = Sheet;
            warehouse = Raw;
            colour = 0;
        } else if (kind == QLatin1String("noBlankProcess")) {
            // Gives the shelf a process from its blank so `newLine` can create the line.
            SQL_EXEC(QStringLiteral(
                "insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) values "
                "('Полка', 13, 10)"));
            item = Shelf;
            source = ShelfBlank;
        }
        setStock(warehouse, source, sourceFree);
        setStock(Raw, Ral7024, paintFree);
        // Ten pieces: for the post that needs 20 m of pipe and 1.5 paint, for the bracket 10
        // blanks and 0.5 paint.
        const int line = newLine(item, QStringLiteral("10"), colour);
        if (!before.isEmpty())
            SQL_EXEC(before.contains(QLatin1String("%1")) ? before.arg(line) : before);

        // −1 is no value `ReserveLine` is expected to return.
        int got = -1;
        for (int press = 1; press <= presses; ++press) {
            // Answers are queued only for the last press. The earlier presses in the "second
            // press" rows ask nothing, because no stock is free.
            if (press == presses)
                for (int a : answers)
                    Platform::Testing::answerNext(QMessageBox::StandardButton(a));
            // Drops the boxes of earlier presses so only the last press's are compared.
            boxTexts();
            // The release windows shown so far, so the check below can tell whether this press
            // opened one more.
            const int shown = Platform::Testing::shownModals().count(QStringLiteral("TForm72"));
            // Cancelling the window keeps every row's issue list empty, which is checked at the
            // end.
            if (press == presses && release)
                cancelRelease();
            got = reserveFromWindow(line);
            if (press == presses) {
                const auto shownBoxes = Platform::Testing::shownBoxes();
                // Each box's caption follows its kind: a question ends with "?", a notice of
                // something made starts with the "created" word, and anything else is an error.
                for (const auto &b : shownBoxes)
                    QCOMPARE(b.caption,
                             b.text.endsWith(QLatin1Char('?'))
                                 ? QStringLiteral("Запрос")
                                 : (b.text.startsWith(QStringLiteral("Создана")) ? QStringLiteral("Сообщение")
                                                                                 : QStringLiteral("Ошибка")));
                QCOMPARE(boxTexts(), boxes);
                QCOMPARE(Platform::Testing::shownModals().count(QStringLiteral("TForm72")),
                         shown + (release ? 1 : 0));
            }
        }
        QCOMPARE(got, result);
        // The window remembers which line it reserved.
        QCOMPARE(Form48->LineId, line);
        // Lines of documents pointing back at this line. Made blanks show as
        // item/count/source/master, for example "9/6/1/-1".
        QCOMPARE(
            text(QStringLiteral("select coalesce(string_agg(s.id_ii::int || '/' || s.cnt::float8 || '/' || "
                                "s.id_gds::int || '/' || s.master_id::int, ' '), '') from mnf_app.app_spec s "
                                "join mnf_app.app_doc d on d.id = s.id_app_doc where d.id_app_spec=%1")
                     .arg(line)),
            subRequest);
        QCOMPARE(text(QStringLiteral(
                          "select coalesce(string_agg(ps.id_gds::int || '/' || ps.cnt::float8 || '/' || "
                          "pd.is_ai || '/' || pd.state, ' ' order by ps.id), '') from "
                          "stk_purchase.purchase_spec ps join stk_purchase.purchase_doc pd on pd.id = "
                          "ps.id_purchase_doc where ps.id_app_spec=%1")
                          .arg(line)),
                 purchases);
        // The demo's automatic requests were deleted above. The count is therefore those this
        // press made plus any the row's setup inserted.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from stk_purchase.purchase_doc where is_ai=1"))
                .toInt(),
            autoRequests);
        QCOMPARE(Fixture::scalar(QStringLiteral("select state from mnf_app.app_spec where id=%1").arg(line))
                     .toInt(),
                 state);
        // The blank's sub-request lies in the parent's request (the "true" field) and carries no
        // colour (0).
        if (!subRequest.isEmpty()) {
            // The sub-request takes the parent's customer, employee and dates, at the parent's price.
            QCOMPARE(text(QStringLiteral(
                              "select d.id_jur_person::int || '|' || d.id_person::int || '|' || "
                              "to_char(d.d_mnf, 'DD.MM.YYYY') || '|' || (d.id_app_doc = p.id_app_doc) || "
                              "'|' || s.price::float8 || '|' || s.cost_price::float8 || '|' || s.id_ral::int "
                              "from mnf_app.app_doc d join mnf_app.app_spec s on s.id_app_doc = d.id join "
                              "mnf_app.app_spec p on p.id = d.id_app_spec where d.id_app_spec=%1")
                              .arg(line)),
                     QStringLiteral("1|2|17.04.2025|true|400|105|0"));
        }
        // No release is written in any row: the window is either not shown or cancelled.
        QCOMPARE(issuesOf(line), QString());
    }

    void shortageKeepsToItsLine()
    {
        // Two customers' lines of the bracket, both being drawn up; blanks for half of one.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        // Five blanks against 10 needed per line, so the first line can take only half.
        setStock(Blanks, BracketBlank, QStringLiteral("5"));
        setStock(Raw, Ral7024, QStringLiteral("10"));
        const int first = newLine(Bracket, QStringLiteral("10"), Ral7024);
        const int second = newLine(Bracket, QStringLiteral("10"), Ral7024);
        // The reserve window's list as the current production list opens it: state 0 only.
        standOnLine(first, QStringLiteral("cnt_done>0 and state=0"));
        // The list the reserve window works on. Its current row moves when the line leaves the
        // filter.
        Dataset *ds = DataModule6->app_spec;
        // "Yes" to the blanks question: the sub-request puts the line into state 1, so the list
        // loses it and stands on the other customer's line; the release must still be the first's.
        Platform::Testing::answerNext(QMessageBox::Yes);
        Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *) {
            // Inside the release window, after "Yes", the first line has already left the list.
            QVERIFY(!Fixture::column(ds, "id").contains(QString::number(first)));
            QVERIFY(Catalog::currentId(ds) != first);
            Ui::TForm72 *w = Form72->ui();
            w->Edit1->setText(QStringLiteral("5"));
            w->cb_stock->setKeyValue(Blanks);
            w->cb_ral_stock->setKeyValue(Raw);
            w->Button1->click();
        });
        // The press on the first line. The sub-request covers the 5 missing blanks, and the
        // release takes the 5 free.
        Form48->ui()->Button1->click();
        QCOMPARE(boxTexts(), QStringList({"Заготовок на складе недостаточно. Создать заявку?",
                                          "Создана заявка на производство заготовок"}));
        // The first line is split into 5 left in state 1 and 5 released and accepted. The issues
        // are 5 blanks and 0.25 paint (5 × 0.05).
        QCOMPARE(linesOfDoc(first), QStringLiteral("5/1/false 5/1/true"));
        QCOMPARE(issuesOf(first), QStringLiteral("9/5/100/7/false 7/0.25/100/8/false"));
        // The other customer's line is untouched, and no sub-request points at it.
        QCOMPARE(linesOfDoc(second), QStringLiteral("10/0/false"));
        QCOMPARE(issuesOf(second), QString());
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select count(*) from mnf_app.app_doc where id_app_spec=%1").arg(second))
                     .toInt(),
                 0);
        // Clears the filter `standOnLine` set and closes the list, so later tests open it afresh.
        ds->setFiltered(false);
        ds->close();
    }

    void releaseOpensWithTheLine()
    {
        // Only the raw-material warehouse holds pipe here.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock where id_ii=%1 and id_stock=21").arg(Pipe));
        setStock(Raw, Pipe, QStringLiteral("50"));
        setStock(Blanks, Pipe, QStringLiteral("3"), QStringLiteral("3")); // nothing free: not offered
        setStock(Raw, Ral7024, QStringLiteral("0"));                      // not free, still offered
        // 12.5 ordered with 2.5 done leaves 10 to release, and the quantity box opens with 10.
        const int line = newLine(Post, QStringLiteral("12.5"), Ral7024);
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set done=2.5 where id=%1").arg(line));
        const QString request =
            text(QStringLiteral("select id_app_doc from mnf_app.app_spec where id=%1").arg(line));
        // No paint is free, so the paint question comes first. "No" still lets the release window
        // open.
        Platform::Testing::answerNext(QMessageBox::No); // paint short
        Platform::Testing::onModal(QStringLiteral("TForm72"), [=](QDialog *) {
            Ui::TForm72 *w = Form72->ui();
            // `Tag` 0 is the ordinary mode. The shift-record mode below expects 48.
            QCOMPARE(Form72->Tag, 0);
            QCOMPARE(w->GroupBox1->title(), QStringLiteral("Заявка в производство № ") + request);
            QCOMPARE(w->Edit1->text(), QStringLiteral("10"));
            QVERIFY(w->Edit1->isEnabled());
            // The opener shows the whole line's need (25); activation recomputes it for the 10 left.
            QCOMPARE(w->Label5->text(), QStringLiteral("20"));
            // Only the raw-material row is offered, because the blanks warehouse's pipe is fully
            // reserved.
            QCOMPARE(w->cb_stock->count(), 1);
            QCOMPARE(
                w->cb_stock->itemText(0),
                QStringLiteral("Склад сырья и материалов - Труба профильная 40х20х1,5 - свободно 50.00 м"));
            QVERIFY(w->cb_ral_stock->isEnabled());
            // The paint row is offered although nothing of it is free.
            QCOMPARE(w->cb_ral_stock->count(), 1);
            // The need follows the quantity when the box is left; "." is typed as ",".
            w->Edit1->clear();
            // Typed character by character so the box's input handling runs and turns "." into
            // ",".
            Fixture::type(w->Edit1, QStringLiteral("2.5"));
            QCOMPARE(w->Edit1->text(), QStringLiteral("2,5"));
            Q_EMIT w->Edit1->editingFinished();
            // 2.5 posts × 2 m = 5.
            QCOMPARE(w->Label5->text(), QStringLiteral("5"));
            w->Button2->click();
        });
        // The window was cancelled, so nothing is released and the continuation flag stays 0.
        QCOMPARE(reserveFromWindow(line), 0);
        QCOMPARE(Form48->ContinuationFlag, 0);
        QCOMPARE(boxTexts(), QStringList({"Краски на складе недостаточно. Создать заявку?"}));
    }

    // The post takes 2 m of pipe and 0.15 paint each. For 4 posts that is 8 m and 0.6 reserved,
    // with the line split 6 + 4. For 2,5 it is 5 m and 0.375, split 7.5 + 2.5.
    void partialReleaseSplitsTheLine_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("issues");
        QTest::addColumn<QString>("pipeReserve");
        QTest::addColumn<QString>("paintReserve");
        // The post: 2 m of pipe and 0.15 kg of paint each; pipe at 135, paint at 495.
        QTest::newRow("all of it: no new line") << "10"
                                                << "10/1/true"
                                                << "3/20/135/8/false 7/1.5/495/8/false"
                                                << "20"
                                                << "1.5";
        QTest::newRow("fewer: a new line for them") << "4"
                                                    << "6/0/false 4/1/true"
                                                    << "3/8/135/8/false 7/0.6/495/8/false"
                                                    << "8"
                                                    << "0.6";
        QTest::newRow("a fraction") << "2,5"
                                    << "7.5/0/false 2.5/1/true"
                                    << "3/5/135/8/false 7/0.375/495/8/false"
                                    << "5"
                                    << "0.375";
    }

    void partialReleaseSplitsTheLine()
    {
        QFETCH(QString, count);
        QFETCH(QString, lines);
        QFETCH(QString, issues);
        QFETCH(QString, pipeReserve);
        QFETCH(QString, paintReserve);
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Raw, Pipe, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("135"));
        setStock(Raw, Ral7024, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("495"));
        const int line = newLine(Post, QStringLiteral("10"), Ral7024);
        bool open = true;
        // Only the quantity is set, and both warehouses stay raw material.
        expectRelease({count}, &open);
        // A written release returns 1 and sets the continuation flag. The window closes with no
        // message.
        QCOMPARE(reserveFromWindow(line), 1);
        QVERIFY(!open);
        QCOMPARE(Form48->ContinuationFlag, 1);
        QCOMPARE(boxTexts(), QStringList());
        // The released part is the new, accepted line in state 1. The remainder stays in state 0,
        // unaccepted.
        QCOMPARE(linesOfDoc(line), lines);
        QCOMPARE(issuesOf(line), issues);
        QCOMPARE(reserveOf(Raw, Pipe), pipeReserve);
        QCOMPARE(reserveOf(Raw, Ral7024), paintReserve);
        // The new line carries the old one's item, colour, source and prices; counts stay whole.
        QCOMPARE(
            text(QStringLiteral("select string_agg(distinct id_ii::int || '/' || id_ral::int || '/' || "
                                "id_gds::int || '/' || price::float8 || '/' || cost_price::float8, ' ') from "
                                "mnf_app.app_spec where id_app_doc=(select id_app_doc from mnf_app.app_spec "
                                "where id=%1)")
                     .arg(line)),
            QStringLiteral("12/7/3/400/300"));
        QCOMPARE(text(QStringLiteral("select sum(cnt)::float8 from mnf_app.app_spec where id_app_doc=(select "
                                     "id_app_doc from mnf_app.app_spec where id=%1)")
                          .arg(line)),
                 QStringLiteral("10"));
    }

    void releaseWindowValuesAreReadable()
    {
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Raw, Pipe, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("135"));
        setStock(Raw, Ral7024, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("495"));
        const int line = newLine(Post, QStringLiteral("10"), Ral7024);
        // Checks what accessibility reports for the need label and the quantity box, before and
        // after a change.
        Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
            Ui::TForm72 *w = Form72->ui();
            // The need an assistive tool reads follows the quantity (2 m of pipe per post).
            QAccessibleInterface *need = QAccessible::queryAccessibleInterface(w->Label5);
            QVERIFY(need);
            QCOMPARE(need->text(QAccessible::Name), QStringLiteral("Потребность ТМЦ"));
            QCOMPARE(need->text(QAccessible::Value), QStringLiteral("20"));
            w->Edit1->setText(QStringLiteral("4"));
            Q_EMIT w->Edit1->editingFinished();
            // 4 posts × 2 m = 8.
            QCOMPARE(need->text(QAccessible::Value), QStringLiteral("8"));
            QAccessibleInterface *quantity = QAccessible::queryAccessibleInterface(w->Edit1);
            QCOMPARE(quantity->text(QAccessible::Name), QStringLiteral("Количество:"));
            QCOMPARE(quantity->text(QAccessible::Value), QStringLiteral("4"));
            w->Button2->click();
        });
        // Cancelled, so the line keeps its 10 in state 0.
        reserveFromWindow(line);
        QCOMPARE(linesOfDoc(line), QStringLiteral("10/0/false"));
    }

    void releaseRefusals_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("ralStock");
        QTest::addColumn<QString>("message");
        const QString fill = QStringLiteral("Все поля должны быть заполнены!");
        QTest::newRow("empty") << "" << Raw << Raw << fill;
        // A value of 0 in the warehouse columns clears that choice in the window.
        QTest::newRow("no material warehouse") << "5" << 0 << Raw << fill;
        QTest::newRow("no paint warehouse") << "5" << Raw << 0 << fill;
        QTest::newRow("unreadable") << "1,2,3" << Raw << Raw << "Неверное число: «1,2,3» в поле «Количество»";
        QTest::newRow("zero") << "0" << Raw << Raw << "Количество должно быть больше нуля!";
        QTest::newRow("negative") << "-2" << Raw << Raw
                                  << "Поле «Количество»: число не может быть меньше нуля!";
        // 10,5 exceeds the 10 the line still needs.
        QTest::newRow("more than the line needs")
            << "10,5" << Raw << Raw << "Указано избыточное кол-во изделий!";
        // 12 free in each warehouse: enough over both, not at the one chosen.
        QTest::newRow("more than the chosen warehouse has") << "10" << Raw << Raw << "Недостаточно ТМЦ!";
        // Five posts need 0.75 paint and the blanks warehouse holds 0.5. The 10 m of pipe fits
        // into its 12.
        QTest::newRow("paint short at the chosen warehouse")
            << "5" << Blanks << Blanks << "Недостаточно краски!";
    }

    void releaseRefusals()
    {
        QFETCH(QString, count);
        QFETCH(int, stock);
        QFETCH(int, ralStock);
        QFETCH(QString, message);
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Raw, Pipe, QStringLiteral("12"));
        setStock(Blanks, Pipe, QStringLiteral("12"));
        setStock(Raw, Ral7024, QStringLiteral("10"));
        setStock(Blanks, Ral7024, QStringLiteral("0.5"));
        const int line = newLine(Post, QStringLiteral("10"), Ral7024);
        // Starts false so that a handler that never ran cannot pass.
        bool open = false;
        QStringList boxes;
        expectRelease({count, stock, ralStock}, &open, &boxes);
        // Every refusal leaves the window open and is closed by no button here, so the reserve
        // returns 0.
        QCOMPARE(reserveFromWindow(line), 0);
        QVERIFY(open);
        QCOMPARE(boxes, QStringList({message}));
        QCOMPARE(Form48->ContinuationFlag, 0);
        QCOMPARE(linesOfDoc(line), QStringLiteral("10/0/false"));
        QCOMPARE(issuesOf(line), QString());
        // A refusal reserves nothing anywhere.
        QCOMPARE(text(QStringLiteral("select sum(reserve)::float8 from stk_stocks.stock")),
                 QStringLiteral("0"));
    }

    void twoReleasesOnTheLastFreeStock()
    {
        // 20 m of pipe are free: enough for one of two posts lines of 10, not for both.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        // The post needs 20 m for 10 pieces, so this row can cover exactly one of the two lines.
        setStock(Raw, Pipe, QStringLiteral("20"));
        setStock(Raw, Ral7024, QStringLiteral("10"));
        const int mine = newLine(Post, QStringLiteral("10"), Ral7024);
        const int theirs = newLine(Post, QStringLiteral("10"), Ral7024);

        // The other workstation releases its line while this one's window is open, and holds its
        // transaction until this one's release waits for the stock row.
        std::unique_ptr<OtherWorkstation> other;
        bool open = false;
        QStringList boxes;
        // Everything happens inside this workstation's open release window, after it has read 20 m
        // free.
        Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *d) {
            Ui::TForm72 *w = Form72->ui();
            w->cb_stock->setKeyValue(Raw);
            w->cb_ral_stock->setKeyValue(Raw);
            // The window still shows the 20 m free that the other workstation is about to take.
            QVERIFY(w->cb_stock->itemText(0).endsWith(QStringLiteral("свободно 20.00 м")));
            // The other side locks its line, reserves all 20 m at warehouse 8 and writes its issue
            // line. It then holds the transaction until this side waits on a lock.
            other = std::make_unique<OtherWorkstation>(QStringList{
                QStringLiteral("select id from mnf_app.app_spec where id=%1 for update").arg(theirs),
                QStringLiteral("update stk_stocks.stock set reserve=reserve+20 where id_ii=3 and id_stock=8"),
                QStringLiteral(
                    "insert into stk_stocks.spec_out(id_gds, cnt_gds, id_app_spec, id_stock) values "
                    "(3, 20, %1, 8)")
                    .arg(theirs)});
            // The write has to wait for the other transaction's stock row. After that commit it
            // finds 20 reserved and refuses.
            w->Button1->click();
            open = d->isVisible();
            boxes = boxTexts();
            // Closes the window after the refusal so the reserve call can return.
            w->Button2->click();
        });
        QCOMPARE(reserveFromWindow(mine), 0);
        QVERIFY(other);
        // `finish` must report a lock wait, meaning the write blocked on the other transaction
        // instead of acting on the figures the window had read.
        QVERIFY(other->finish());
        QVERIFY(open);
        QCOMPARE(boxes, QStringList({"Недостаточно ТМЦ!"}));
        // Only the other workstation's 20 m is reserved.
        QCOMPARE(reserveOf(Raw, Pipe), QStringLiteral("20"));
        // No stock row reserves more than it holds.
        QCOMPARE(text(QStringLiteral("select bool_and(reserve <= count)::int from stk_stocks.stock")),
                 QStringLiteral("1"));
        QCOMPARE(issuesOf(mine), QString());
        QCOMPARE(linesOfDoc(mine), QStringLiteral("10/0/false"));
    }

    void secondSubRequestWaitsForTheFirst()
    {
        // Another workstation makes the line's sub-request and has not committed yet when this
        // one asks for it: this one waits for the line and then finds the request made.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        // No blank stock exists, so the whole need is a shortage.
        setStock(Raw, Ral7024, QStringLiteral("10"));
        const int line = newLine(Bracket, QStringLiteral("10"), Ral7024);
        standOnLine(line);
        // Set by hand because `CreateShortageRequest` is called directly, without `ReserveLine`.
        Form48->LineId = line;
        // Locks the line, creates the sub-request document pointing at it and sets the line's
        // state to 1, all uncommitted.
        OtherWorkstation other(
            {QStringLiteral("select id from mnf_app.app_spec where id=%1 for update").arg(line),
             QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, id_app_doc, "
                            "id_app_spec) select 1, 2, id_app_doc, id from mnf_app.app_spec where "
                            "id=%1")
                 .arg(line),
             QStringLiteral("update mnf_app.app_spec set state=1 where id=%1").arg(line)});
        // Blocks on the line's lock until the other side commits, then finds the request made and
        // returns 0.
        QCOMPARE(Form48->CreateShortageRequest(0), 0);
        QVERIFY(other.finish());
        QCOMPARE(boxTexts(), QStringList({"Заявка на производство заготовок уже создана"}));
        // Only the other workstation's sub-request document exists.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select count(*) from mnf_app.app_doc where id_app_spec=%1").arg(line))
                     .toInt(),
                 1);
    }

    void workRecordModeReleasesExtraPieces()
    {
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Raw, Pipe, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("135"));
        setStock(Raw, Ral9016, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("480"));
        const int line = newLine(Post, QStringLiteral("10"), Ral9016);
        // The line is already in production (state 2, accepted). Here the extra pieces are
        // released beside it.
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set state=2, accept=true where id=%1").arg(line));
        // What the shift record entry does: its own line query, Tag 11, the extra pieces.
        Form48->app_spec->close();
        Form48->app_spec->setParam(QStringLiteral("ii_id1"), Post);
        Form48->app_spec->setParam(QStringLiteral("ii_id2"), Post);
        Form48->app_spec->setParam(QStringLiteral("id_app_spec"), line);
        Form48->app_spec->open();
        Form48->Tag = 11;
        // Three extra pieces need 6 m of pipe and 0.45 paint (3 × 0.15).
        Form48->ExtraCount = 3;
        Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
            Ui::TForm72 *w = Form72->ui();
            // In this mode the quantity is fixed to the extra pieces and cannot be edited.
            QCOMPARE(Form72->Tag, 48);
            QVERIFY(!w->Edit1->isEnabled());
            QCOMPARE(w->Edit1->text(), QStringLiteral("3"));
            QCOMPARE(w->Label5->text(), QStringLiteral("6"));
            w->cb_stock->setKeyValue(Raw);
            w->cb_ral_stock->setKeyValue(Raw);
            w->Button1->click();
        });
        // Returns 1 once the window's choice has been made.
        QCOMPARE(Form48->ReserveLine(1), 1);
        // The quantity box is enabled again after the window closes in this mode.
        QVERIFY(Form72->ui()->Edit1->isEnabled());
        QCOMPARE(Form72->ReleasedCount, 3.0);
        // The window only chose the release: the shift record's save makes it, in its own action.
        QVERIFY(Form72->ReleaseChosen);
        // Choosing wrote nothing yet: the line is unchanged and no pipe is reserved.
        QCOMPARE(linesOfDoc(line), QStringLiteral("10/2/true"));
        QCOMPARE(reserveOf(Raw, Pipe), QStringLiteral("0"));
        int made = 0;
        {
            // The release runs inside an action on the application's connection. An empty string
            // from `ReleaseForRecord` means success, and `made` receives the new line's id.
            Action action(DataModule6->ADO_DB);
            QCOMPARE(Form72->ReleaseForRecord(&made), QString());
            action.commit();
        }
        // A new line, not the existing one.
        QVERIFY(made != 0 && made != line);
        // Pieces, not material; straight into production with its own progress rows and cost.
        QCOMPARE(text(QStringLiteral(
                          "select cnt::float8 || '/' || state || '/' || accept || '/' || gds_price::float8 "
                          "from mnf_app.app_spec where id=%1")
                          .arg(made)),
                 QStringLiteral("3/2/true/1026")); // 6 × 135 + 0.45 × 480
        // The post's three operations, each for all 3 pieces and none done.
        QCOMPARE(progressRows(made), 3);
        QCOMPARE(
            text(QStringLiteral("select string_agg(cnt::float8 || '/' || done::float8 || '/' || orderby, ' ' "
                                "order by orderby) from mnf_proc_tech.tp_operation where app_spec_id=%1")
                     .arg(made)),
            QStringLiteral("3/0/1 3/0/2 3/0/3"));
        // The issue lines are already accepted, unlike the ordinary release, whose issue lines
        // stay unaccepted until material is issued.
        QCOMPARE(issuesOf(line), QStringLiteral("3/6/135/8/true 5/0.45/480/8/true"));
        QCOMPARE(reserveOf(Raw, Pipe), QStringLiteral("6"));
        QCOMPARE(reserveOf(Raw, Ral9016), QStringLiteral("0.45"));
        // The new line sits in the same request as the original.
        QCOMPARE(linesOfDoc(line), QStringLiteral("10/2/true 3/2/true"));

        // Not enough left for the extra pieces: the record stops, nothing is made.
        Form48->ExtraCount = 60;
        QCOMPARE(Form48->ReserveLine(1), 0);
        QCOMPARE(boxTexts(), QStringList({"Заготовок на складе недостаточно!"}));
        // Restores the ordinary mode so later tests do not inherit `Tag` 11 or extra pieces.
        Form48->app_spec->close();
        Form48->Tag = 0;
        Form48->ExtraCount = 0;
    }

    void currentProductionListsAndReserves()
    {
        // Two lines of the bracket in state 0 in two colours, and one already released.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.spec_out"));
        SQL_EXEC(QStringLiteral("delete from mnf_proc_tech.tp_operation"));
        SQL_EXEC(QStringLiteral("delete from accounts_dep.smena")); // the demo's shift records
        SQL_EXEC(QStringLiteral("delete from mnf_app.app_doc where id in (1, 2, 3)"));
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Blanks, BracketBlank, QStringLiteral("100"));
        setStock(Raw, Ral7024, QStringLiteral("10"));
        // Colour 6 appears in the list as RAL 3020.
        const int red = newLine(Bracket, QStringLiteral("10"), 6);
        const int grey = newLine(Bracket, QStringLiteral("5"), Ral7024);
        const int released = newLine(Bracket, QStringLiteral("7"), Ral7024);
        // The released line is in state 1. The list below shows only lines being drawn up, so it
        // leaves this line out.
        SQL_EXEC(
            QStringLiteral("update mnf_app.app_spec set state=1, accept=true where id=%1").arg(released));

        // Handlers are nested because each window opens modally from the one before: the list,
        // then the reserve window, then the release window.
        Platform::Testing::onModal(QStringLiteral("TForm46"), [&](QDialog *) {
            Ui::TForm46 *list = Form46->ui();
            Dataset *ds = Form46->app_spec;
            QCOMPARE(Fixture::column(ds, "ral_s_caption"), QStringList({"RAL 3020", "RAL 7024"}));
            QCOMPARE(Fixture::column(ds, "s_state"), QStringList({"Оформление", "Оформление"}));
            QCOMPARE(Fixture::column(ds, "gds_need"), QStringList({"10", "5"}));
            QCOMPARE(list->DBGridEh1->datasetModel()->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Продукция"));
            // Selects the grey line, which the double-click then opens.
            QVERIFY(ds->locate(QStringLiteral("ral_s_caption"), QStringLiteral("RAL 7024")));
            Platform::Testing::onModal(QStringLiteral("TForm48"), [&](QDialog *) {
                Ui::TForm48 *w = Form48->ui();
                // `Tag` 46 marks the reserve window as opened from the current production list.
                QCOMPARE(Form48->Tag, 46);
                Dataset *lines = DataModule6->app_spec;
                // Every unfinished line of the item in that state, of any colour.
                QCOMPARE(Fixture::column(lines, "id"),
                         QStringList({QString::number(red), QString::number(grey)}));
                // Stands on the grey line, so the reserve acts on it and not on the red one.
                QVERIFY(lines->locate(QStringLiteral("id"), grey));
                QCOMPARE(w->DBEdit1->text(), QStringLiteral("Кронштейн КР-1"));
                QCOMPARE(w->DBEdit2->text(), QStringLiteral("Заготовка кронштейна КР-1"));
                // Blanks come from the blanks warehouse and paint from raw material. The quantity
                // is the opener's 5.
                expectRelease({QString(), Blanks, Raw});
                w->Button1->click();
                QCOMPARE(boxTexts(), QStringList());
                // The released line leaves the list of lines being drawn up.
                QCOMPARE(Fixture::column(lines, "id"), QStringList({QString::number(red)}));
            });
            // Opens the reserve window. Once it closes, its list has been closed and unfiltered
            // again.
            dblClickCurrent(list->DBGridEh1);
            QVERIFY(!DataModule6->app_spec->active());
            QVERIFY(!DataModule6->app_spec->filtered());
            // The production list is reread after the reserve window closes, so the grey line is
            // gone.
            QCOMPARE(Fixture::column(ds, "ral_s_caption"), QStringList({"RAL 3020"}));
        });
        // The menu entry opens the current production list, and the handlers above run from here.
        Form1->item(QStringLiteral("N25"))->trigger();
        QVERIFY(!Form46->app_spec->active());
        // The three windows opened in order, each once.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm46", "TForm48", "TForm72"}));
        QCOMPARE(linesOfDoc(grey), QStringLiteral("5/1/true"));
        // 5 blanks at 100 and 0.25 paint at 100 from their warehouses.
        QCOMPARE(issuesOf(grey), QStringLiteral("9/5/100/7/false 7/0.25/100/8/false"));
    }

    void materialIssue_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QString>("cost");
        // The post: 20 m of pipe at 135 and 1.5 kg of paint at 480; the plate: 5 kg of sheet at 92.5.
        QTest::newRow("painted: material and paint") << true << "3420";
        // 5 × 92.5 = 462.5, with no paint line.
        QTest::newRow("without colour: the material alone") << false << "462.5";
    }

    void materialIssue()
    {
        QFETCH(bool, painted);
        QFETCH(QString, cost);
        SQL_EXEC(QStringLiteral("delete from stk_stocks.spec_out"));
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock"));
        setStock(Raw, Pipe, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("135"));
        setStock(Raw, Sheet, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("92.5"));
        setStock(Raw, Ral9016, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("480"));
        const int item = painted ? Post : plainItem();
        const int line = newLine(item, QStringLiteral("10"), painted ? Ral9016 : 0);
        // Releases the whole line from raw material for both material and paint.
        expectRelease({});
        QCOMPARE(reserveFromWindow(line), 1);
        // Snapshot of every reserve after the release, compared after the issue.
        const QString reserves =
            text(QStringLiteral("select string_agg(reserve::float8::text, ' ' order by id) from "
                                "stk_stocks.stock"));

        // Chooses an issue row by its number in the list, presses the issue button, then shows the
        // list window. The list's query is closed again when the window closes.
        const auto issue = [](int record) {
            Platform::Testing::onModal(QStringLiteral("TForm47"), [record](QDialog *) {
                Dataset *so = DataModule6->spec_out;
                so->setRecNo(record);
                Form47->ui()->Button1->click();
            });
            DataModule6->spec_out->open();
            Platform::showModal(Form47);
            QVERIFY(!DataModule6->spec_out->active());
        };
        // For the post the first row is its paint line ("RAL ..." sorts first): the cost is still
        // every issue line of the line, not the pressed one twice.
        issue(1);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(
            text(QStringLiteral("select state || '/' || gds_price::float8 from mnf_app.app_spec where id=%1")
                     .arg(line)),
            QStringLiteral("2/") + cost);
        // The post's process has three operations, and the plate's two.
        const int operations = painted ? 3 : 2;
        QCOMPARE(progressRows(line), operations);
        // Every progress row covers all 10 pieces, with nothing done yet.
        QCOMPARE(text(QStringLiteral(
                          "select bool_and(cnt = 10 and done = 0)::int from mnf_proc_tech.tp_operation where "
                          "app_spec_id=%1")
                          .arg(line)),
                 QStringLiteral("1"));
        // Every issue line of the line is marked issued, not only the row pressed.
        QCOMPARE(
            text(QStringLiteral("select bool_and(accept)::int from stk_stocks.spec_out where id_app_spec=%1")
                     .arg(line)),
            QStringLiteral("1"));
        // Stock does not move: the release reserved it.
        QCOMPARE(text(QStringLiteral(
                     "select string_agg(reserve::float8::text, ' ' order by id) from stk_stocks.stock")),
                 reserves);

        // An issued line pressed again does nothing; a list that still shows it unissued (another
        // workstation's) finds the line claimed and makes no second set of progress rows.
        issue(2);
        QCOMPARE(boxTexts(), QStringList());
        // Marks the lines unissued again, as a list read before the issue would show them.
        SQL_EXEC(
            QStringLiteral("update stk_stocks.spec_out set accept=false where id_app_spec=%1").arg(line));
        issue(1);
        // The same message as a process without operations, and the progress rows are not doubled.
        QCOMPARE(boxTexts(), QStringList({"Нет операций!"}));
        QCOMPARE(progressRows(line), operations);
    }

    void materialIssueRefusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Item 3 is the pipe and item 5 is the RAL 9016 paint.
        QTest::newRow("material without warehouse")
            << "update stk_stocks.spec_out set id_stock=0 where id_gds=3"
            << "Необходимо указать склад отгрузки ТМЦ!";
        QTest::newRow("paint without warehouse") << "update stk_stocks.spec_out set id_stock=0 where id_gds=5"
                                                 << "Необходимо указать склад отгрузки для краски!";
        QTest::newRow("paint line missing") << "delete from stk_stocks.spec_out where id_gds=5"
                                            << "Необходимо указать склад отгрузки для краски!";
        QTest::newRow("process without operations")
            << "delete from mnf_operation.operation where id_proc_tech=3"
            << "Нет операций!";
    }

    void materialIssueRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // The demo's issue lines, progress rows, shift records and document 3 are cleared so that
        // only this line's rows remain.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.spec_out"));
        SQL_EXEC(QStringLiteral("delete from mnf_proc_tech.tp_operation"));
        SQL_EXEC(QStringLiteral("delete from accounts_dep.smena")); // the demo's shift records
        SQL_EXEC(QStringLiteral("delete from mnf_app.app_doc where id=3"));
        setStock(Raw, Pipe, QStringLiteral("100"));
        setStock(Raw, Ral9016, QStringLiteral("10"));
        const int line = newLine(Post, QStringLiteral("10"), Ral9016);
        expectRelease({});
        QCOMPARE(reserveFromWindow(line), 1);
        // A spare department for the warehouse 0 of the loose reference.
        SQL_EXEC(QStringLiteral(
            "insert into cmn_department.department(id, s_caption) values (0, '-') on conflict do nothing"));
        // Spoils the release just written in the way the row describes, before the issue is
        // pressed.
        SQL_EXEC(change);
        Platform::Testing::onModal(QStringLiteral("TForm47"), [](QDialog *) {
            Dataset *so = DataModule6->spec_out;
            // Stands on the pipe row and gives the grid focus before pressing issue.
            QVERIFY(so->locate(QStringLiteral("marka"), QStringLiteral("Труба профильная 40х20х1,5")));
            Form47->ui()->DBGridEh1->setFocus();
            Form47->ui()->Button1->click();
        });
        DataModule6->spec_out->open();
        Platform::showModal(Form47);
        QCOMPARE(boxTexts(), QStringList({message}));
        // A refused issue leaves the line released (state 1, accepted) with no progress rows and
        // nothing accepted.
        QCOMPARE(linesOfDoc(line), QStringLiteral("10/1/true"));
        QCOMPARE(progressRows(line), 0);
        QCOMPARE(text(QStringLiteral("select bool_or(accept)::int from stk_stocks.spec_out")),
                 QStringLiteral("0"));
    }

    void demoPlantShowsEveryStage()
    {
        // Runs on the demo data as loaded, without the deletions the other tests make.
        Platform::Testing::onModal(QStringLiteral("TForm46"), [](QDialog *) {
            // Lines being drawn up and the released line waiting for the storekeeper are not here.
            QCOMPARE(Fixture::column(Form46->app_spec, "s_state"),
                     QStringList({"Оформление", "Оформление", "Оформление"}));
        });
        Form1->item(QStringLiteral("N25"))->trigger();
        DataModule6->spec_out->open();
        // Two issue lines are not issued and four are.
        QCOMPARE(Fixture::column(DataModule6->spec_out, "yesno"),
                 QStringList({"Нет", "Нет", "Да", "Да", "Да", "Да"}));
        DataModule6->spec_out->close();
        // The demo lines' states in id order.
        QCOMPARE(
            text(QStringLiteral("select string_agg(state::text, ' ' order by id) from mnf_app.app_spec")),
            QStringLiteral("0 0 0 1 2 2 4 3"));
        // No demo stock row reserves more than it holds.
        QCOMPARE(text(QStringLiteral("select bool_and(reserve <= count)::int from stk_stocks.stock")),
                 QStringLiteral("1"));
    }
};

// Generates the program's `main`, which runs every slot of the class.
QTEST_MAIN(TestReserve)
#include "tst_reserve.moc"
