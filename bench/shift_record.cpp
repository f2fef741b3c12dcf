// Saving shift work records through the entry window's own "Запись" handler: 5 000 records of
// 50 workers over 100 days on 10 request lines whose first operation consumes released material
// (the heaviest save: progress, stock, record, timesheet). Prints saves per second and the
// requests each save sends. Connection from the environment (as scripts/bench.sh sets it).
#include "app/Startup.h"
#include "bench/BenchDb.h"
#include "data/Unit6.h"
#include "shopfloor/Unit11.h"
#include "ui/Platform.h"
#include "ui_Unit11.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using BenchDb::admin;

// 10 lines × 500 saves give 5 000 saves in total; workers and days set how the saves spread over
// people and dates.
const int Lines = 10, PerLine = 500, Workers = 50, Days = 100;

// The stock of 100 000 carries a reserve of 7 500, which equals the ten seeded issue rows of 750
// each. The final check expects 92500/0, that is all 7 500 gone from stock and from reserve.
const char *const Seed = R"SQL(
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values (1, 'Склад сырья', 0, 2, 'Склад сырья');
insert into cmn_contractor.person(id, s_caption) select g, 'Работник ' || g from generate_series(1, 50) g;
insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa) values
    (1, 'Лист', 0, 1, 0), (2, 'Кронштейн', 2, 4, 1.5);
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (1, 'Кронштейн', 2, 1);
insert into mnf_operation.operation_type(id, s_caption) values (1, 'Резка');
insert into mnf_operation.operation(id, id_proc_tech, id_type, id_state, price, orderby) values (1, 1, 1, 0, 7.25, 1);
insert into mnf_app.app_doc(id, id_jur_person, id_person) values (1, 7777, 1);
insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_gds, state, accept)
select g, 1, 2, 500, 1, 2, true from generate_series(1, 10) g;
insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, cnt, orderby)
select g, 1, 1, 500, 1 from generate_series(1, 10) g;
insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (1, 1, 100000, 7500);
insert into stk_stocks.spec_out(id_gds, id_stock, cnt_gds, accept, id_app_doc, id_app_spec)
select 1, 1, 750, true, 1, g from generate_series(1, 10) g;
select setval(pg_get_serial_sequence('mnf_app.app_spec', 'id'), 10);
)SQL";

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Testing::setEnabled(true); // a box would be recorded, never wait
    const QString db = BenchDb::seededDatabase(
        QStringLiteral("zemra_bench_shifts_%1").arg(QCoreApplication::applicationPid()), Seed);
    BenchDb::connectDataModule(&app, db);
    createWindows();
    Connection *c = DataModule6->ADO_DB;
    Ui::TForm11 *ui = Form11->ui();

    // The window as the log prepares it and a foreman fills it: the product chosen, then per save
    // the line, worker, day and pieces.
    Form11->Tag = 1;
    Form11->app_doc_by_gds->setParam(QStringLiteral("id_ii"), 0);
    Form11->RG1Click();
    // Key 2 is the product seeded with id 2, chosen once for the whole run.
    ui->LCB_id_doc->setKeyValue(2);
    Form11->LCB_id_docCloseUp();
    const QDate today = QDate::currentDate();

    qint64 saves = 0, roundTrips = 0, elapsed = 0;
    QElapsedTimer t;
    for (int i = 0; i < Lines * PerLine; ++i) {
        const int line = 1 + i % Lines;
        ui->LCB_id_doc_item->setKeyValue(line);
        Form11->LCB_id_doc_itemCloseUp();
        // A zero record id makes each save a new record; a nonzero id after the call counts the
        // save as done.
        Form11->RecordId = 0;
        Form11->WorkerId = 1 + i % Workers;
        ui->Edit1->setText(QStringLiteral("Работник"));
        ui->Edit3->setText(QStringLiteral("1"));
        ui->Edit4->setText(QStringLiteral("0"));
        ui->Edit6->setText(QStringLiteral("2"));
        ui->DTimeP->setDate(today.addDays(-((i / Workers) % Days)));
        const qint64 before = c->roundTrips();
        t.start();
        Form11->Button1Click();
        elapsed += t.nsecsElapsed();
        roundTrips += c->roundTrips() - before;
        saves += Form11->RecordId != 0 ? 1 : 0;
        // The list of lines as the next "Добавить" shows it.
        Form11->app_doc_by_gds->close();
        Form11->app_doc_by_gds->open();
    }

    // What the round trips alone cost on this connection.
    t.start();
    // 2 000 trivial queries give this connection's latency per round trip.
    for (int i = 0; i < 2000; ++i)
        c->query(QStringLiteral("select 1"));
    // In microseconds, e.g. 200 000 000 ns / 2 000 = 100 000 ns, which is 100 us.
    const double tripUs = t.nsecsElapsed() / 2000 / 1e3;

    auto scalar = [c](const char *sql) {
        return c->query(QString::fromLatin1(sql))->raw(0, 0).toByteArray();
    };
    const QByteArray pieces = scalar("select sum(kol_vo)::int from accounts_dep.smena");
    const QByteArray stock = scalar("select count::float8 || '/' || reserve::float8 from stk_stocks.stock");
    const QByteArray done = scalar("select sum(done)::int from mnf_proc_tech.tp_operation");
    // The expected 10 000 hours is 2 per save over 5 000 saves.
    const QByteArray hours =
        scalar("select sum(d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+"
               "d19+d20+d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) from accounts_dep.h_tabel");
    const int boxes = int(Platform::Testing::shownBoxes().size());
    // Every save must succeed and produce one piece and one unit of progress. Stock must match the
    // figure above, and no message box may have been shown.
    const bool right = saves == Lines * PerLine && pieces == "5000" && stock == "92500/0" && done == "5000" &&
                       hours == "10000" && boxes == 0;

    DataModule6->ADO_DB->close();
    admin(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(db));

    const double seconds = elapsed / 1e9;
    std::printf("shift_record: %lld shift records saved by TForm11::Button1Click, one transaction each%s\n",
                saves, right ? "" : "  (WRONG RESULT: pieces, stock, progress or hours do not add up)");
    std::printf("  %8.0f saves/s                        (goal: at least 200)\n", saves / seconds);
    std::printf(
        "  %8.1f round trips per save, BEGIN and COMMIT and the crew list's opening included (goal: at "
        "most 20)\n",
        double(roundTrips) / std::max<qint64>(saves, 1));
    std::printf("  %8.0f us per save, of which about %.0f us the round trips' own latency (%.0f us each)\n",
                seconds * 1e6 / std::max<qint64>(saves, 1), tripUs * roundTrips / std::max<qint64>(saves, 1),
                tripUs);
    return right ? 0 : 1;
}
