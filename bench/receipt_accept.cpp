// Accepting receipt lines into stock through the order line list's own double-click handler:
// 10 000 lines of 1 000 orders, 300 items (half of them stocked already) in two raw-material
// warehouses, the stock window's dataset open as in real use. Prints actions per second and the
// requests each action sends. Connection from the environment (as scripts/bench.sh sets it).
#include "app/Startup.h"
#include "bench/BenchDb.h"
#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using BenchDb::admin;

// Two warehouses. Items 1..150 start with stock, alternating between warehouses 1 and 2 by 1 + g %
// 2. Lines g 1..10 belong to order 1, 11..20 to order 2, and so on, each pointing at item 1 +
// (g*7) % 300. setval moves the receipt id sequence past the 1000 seeded ids.
const char *const Seed = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values
    (1, 'Склад сырья 1', 0, 2, 'Склад сырья'), (2, 'Склад сырья 2', 0, 2, 'Склад сырья');
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (1, 'Поставщик', 'ООО «Поставщик»');
insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, id_msm)
select g, 'Материал ' || lpad(g::text, 4, '0'), 0, 0, 1 from generate_series(1, 300) g;
insert into stk_stocks.stock(id_stock, id_ii, count, price)
select 1 + g % 2, g, 100 + g, 10 + g % 7 from generate_series(1, 150) g;
insert into stk_stocks.stock_in(id, date_in, id_jur_pers, id_department, id_accomp_doc)
select g, date '2026-01-01' + g % 300, 1, 1 + g % 2, lpad(g::text, 5, '0') from generate_series(1, 1000) g;
insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price)
select 1 + (g - 1) / 10, 1 + (g * 7) % 300, 1, 1 + g % 40 + (g % 3) * 0.25, 5 + (g % 900) / 9.0
  from generate_series(1, 10000) g;
select setval(pg_get_serial_sequence('stk_stocks.stock_in', 'id'), 1000);
)SQL";

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the windows be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Testing::setEnabled(true); // a box would be recorded, never wait
    // The process id keeps concurrent runs apart; the database is dropped again at the end.
    const QString db = BenchDb::seededDatabase(
        QStringLiteral("zemra_bench_receipts_%1").arg(QCoreApplication::applicationPid()), Seed);
    BenchDb::connectDataModule(&app, db);
    createWindows();
    Connection *c = DataModule6->ADO_DB;
    // Returns the first cell of a one-value query as its raw text.
    auto scalar = [c](const char *sql) {
        const auto rows = c->query(QString::fromLatin1(sql));
        return rows->raw(0, 0).toByteArray();
    };
    // The expected stock after every seeded line is accepted: current stock plus all line
    // quantities rounded to four places.
    const QByteArray expected = scalar("select (select sum(count) from stk_stocks.stock) + (select "
                                       "sum(round(cnt_gds, 4)) from stk_stocks.spec_in)");

    // As the stock window and the register have them open.
    DataModule6->stock->open();
    Form37->openList();

    qint64 actions = 0, roundTrips = 0, elapsed = 0;
    QElapsedTimer t;
    // Each order's lines are reopened with its id as the parameter, and OrderId is set to the same
    // order before the handler runs.
    for (int order = 1; order <= 1000; ++order) {
        Dataset *lines = Form38->spec_in;
        Form38->OrderId = order;
        lines->close();
        lines->setParam(QStringLiteral("id_stock_in"), order);
        lines->open();
        const int count = lines->recordCount();
        for (int r = 1; r <= count; ++r) {
            // The handler works on the current record, so each line is made current before its
            // double-click.
            lines->setRecNo(r);
            const qint64 before = c->roundTrips();
            // Only the handler is timed and counted; reopening the order's lines stays outside the
            // figures.
            t.start();
            Form38->DBGridEh1DblClick();
            elapsed += t.nsecsElapsed();
            roundTrips += c->roundTrips() - before;
            ++actions;
        }
    }

    // The transaction alone, on lines added for it: what the handler sends between BEGIN and COMMIT.
    admin(db, QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, price) "
                             "select 1, 1 + g, 1, 3, 12.5 from generate_series(0, 99) g"));
    // After the loop, the only unaccepted lines are the 100 just added.
    const auto fresh = c->query(QStringLiteral("select id from stk_stocks.spec_in where not accept"));
    const qint64 beforeTx = c->roundTrips();
    for (int i = 0; i < fresh->rowCount(); ++i) {
        // Each line gets its own Action, committed after the call, so the round trips per line
        // include BEGIN and COMMIT.
        Action action(c);
        AcceptReceiptLine(c, fresh->raw(i, 0).toByteArray().toInt());
        action.commit();
    }
    // The 2 subtracted are BEGIN and COMMIT, e.g. 500 round trips over 100 lines gives 5 - 2 = 3
    // requests.
    const double statements = double(c->roundTrips() - beforeTx) / fresh->rowCount() - 2;

    const QByteArray onHand = scalar("select sum(count) from stk_stocks.stock");
    const QByteArray left = scalar("select count(*) from stk_stocks.spec_in where not accept");
    const int boxes = int(Platform::Testing::shownBoxes().size());
    // A correct run has the stock equal to the expected sum plus 300, no unaccepted line left and
    // no message box shown.
    const bool right = onHand.toDouble() == expected.toDouble() + 300 && left == "0" && boxes == 0;

    // Our connection closes before the database is dropped from the postgres database.
    DataModule6->ADO_DB->close();
    admin(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(db));

    const double seconds = elapsed / 1e9;
    std::printf(
        "receipt_accept: %lld receipt lines accepted by TForm38::DBGridEh1DblClick, one transaction each%s\n",
        actions, right ? "" : "  (WRONG RESULT: stock does not add up)");
    std::printf("  %8.0f actions/s                      (goal: at least 500)\n", actions / seconds);
    std::printf("  %8.1f requests per action inside its transaction, plus BEGIN and COMMIT (the three stock\n"
                "           writes of a receipt go as one request)\n",
                statements);
    std::printf("  %8.1f round trips per action, refreshing the line list and the stock list\n",
                double(roundTrips) / actions);
    // A wrong result makes the exit code 1 even though the figures are printed.
    return right ? 0 : 1;
}
