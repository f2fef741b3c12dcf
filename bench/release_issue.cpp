// Reserve, release and material issue of 2 000 request lines through the windows' own handlers,
// as a planner and a storekeeper would do them one after another: the reserve window's "Резерв"
// (which opens the release window), the release window's "Записать", the issue list's "Отгрузить".
// Prints actions per second and server round trips per action. The database is the benchmark's
// throwaway copy of the template (schema only); the plant is made here.
#include "app/Startup.h"
#include "bench/BenchDb.h"
#include "data/Unit6.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "ui/Platform.h"
#include "ui_Unit47.h"
#include "ui_Unit72.h"
#include "warehouse/Unit72.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

const int Items = 200, LinesPerItem = 10;

void exec(const QString &sql)
{
    DataModule6->ADO_DB->execute(sql);
}

// 200 products, half of them painted, each made from one bought material in three operations;
// one request with ten lines of each product; plenty of material and paint in one warehouse.
void makePlant()
{
    exec(QStringLiteral(R"SQL(
insert into cmn_department.department(id, s_caption, type) values (100, 'Склад сырья', 2);
insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, cost_price) values
    (1000, 'Лист', 0, 1, 90), (1001, 'RAL 9016', 3, 1, 480);
insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa, ral_cons, ral)
    select 2000 + g, 'Изделие ' || g, 2, 4, 1.5, case when g % 2 = 0 then 0.1 else 0 end, g % 2 = 0
      from generate_series(1, 200) g;
insert into mnf_operation.operation_type(id, s_caption) values (1, 'Резка'), (2, 'Сварка'), (3, 'Покраска');
insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds)
    select 2000 + g, 'Изделие ' || g, 2000 + g, 1000 from generate_series(1, 200) g;
insert into mnf_operation.operation(id_proc_tech, id_type, id_state, price, orderby)
    select 2000 + g, o, 0, 10, o from generate_series(1, 200) g, generate_series(1, 3) o;
insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (1, 'Заказчик', 'ООО «Заказчик»');
insert into cmn_contractor.person(id, s_caption) values (1, 'Плановик');
insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values (1, 1, 1, '01.04.2025', '30.04.2025');
insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price)
    select 1, 2000 + g, 4, case when g % 2 = 0 then 1001 else 0 end, 1000, 500, 300
      from generate_series(1, 200) g, generate_series(1, 10) l;
insert into stk_stocks.stock(id_stock, id_ii, count, price) values (100, 1000, 1000000, 90), (100, 1001, 100000, 480);
)SQL"));
}

struct Tally
{
    int actions = 0;
    quint64 trips = 0;
    quint64 most = 0;
    qint64 ns = 0;
    void add(quint64 t, qint64 elapsed)
    {
        ++actions;
        trips += t;
        most = std::max(most, t);
        ns += elapsed;
    }
    void print(const char *what) const
    {
        std::printf(
            "  %-34s %6d actions %8.0f per second   %5.1f round trips per action (most %llu; goal: <= 15)\n",
            what, actions, ns > 0 ? actions / (ns / 1e9) : 0.0, actions ? double(trips) / actions : 0.0,
            static_cast<unsigned long long>(most));
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Testing::setEnabled(true); // the windows are scripted, nothing waits for a click
    // scripts/bench.sh gives each benchmark a database of its own.
    BenchDb::connectDataModule(&app, BenchDb::env("ZEMRA_TEST_TEMPLATE", "zemra_template"));
    createWindows();
    makePlant();

    Connection *db = DataModule6->ADO_DB;
    Tally reserve, release, issue;
    QElapsedTimer clock;
    Dataset *lines = DataModule6->app_spec;
    Form48->Tag = 46;
    for (int item = 2001; item <= 2000 + Items; ++item) {
        // The current production list opens the item's lines for the reserve window.
        lines->close();
        lines->setParam(QStringLiteral("ii_id1"), item);
        lines->setParam(QStringLiteral("ii_id2"), item);
        lines->setFilter(QStringLiteral("cnt_done>0 and state=0"));
        lines->open();
        lines->setFiltered(true);
        for (int n = 0; n < LinesPerItem; ++n) {
            lines->first();
            quint64 before = db->roundTrips();
            clock.start();
            Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *) {
                reserve.add(db->roundTrips() - before, clock.nsecsElapsed());
                Ui::TForm72 *w = Form72->ui();
                w->cb_stock->setKeyValue(100);
                w->cb_ral_stock->setKeyValue(100);
                before = db->roundTrips();
                clock.start();
                w->Button1->click();
                release.add(db->roundTrips() - before, clock.nsecsElapsed());
            });
            if (Form48->ReserveLine(0) != 1 || !Platform::Testing::shownBoxes().isEmpty()) {
                std::fprintf(stderr, "a release did not happen: %s\n",
                             Platform::Testing::shownBoxes().isEmpty()
                                 ? "(no message)"
                                 : qPrintable(Platform::Testing::shownBoxes().constFirst().text));
                return 1;
            }
        }
    }
    lines->setFiltered(false);
    lines->close();

    Dataset *issues = DataModule6->spec_out;
    issues->open();
    for (;;) {
        // Unissued lines come first.
        issues->first();
        if (issues->eof() || issues->field(QStringLiteral("accept")).asBoolean())
            break;
        const quint64 before = db->roundTrips();
        clock.start();
        Form47->Button1Click();
        issue.add(db->roundTrips() - before, clock.nsecsElapsed());
        if (!Platform::Testing::shownBoxes().isEmpty()) {
            std::fprintf(stderr, "an issue was refused: %s\n",
                         qPrintable(Platform::Testing::shownBoxes().constFirst().text));
            return 1;
        }
    }
    issues->close();
    const auto rows = db->query(QStringLiteral("select count(*) from mnf_proc_tech.tp_operation"));
    const QByteArrayView progress = rows->raw(0, 0);
    if (QByteArray(progress.data(), progress.size()).toInt() != Items * LinesPerItem * 3) {
        std::fprintf(stderr, "progress rows: %s, expected %d\n",
                     QByteArray(progress.data(), progress.size()).constData(), Items * LinesPerItem * 3);
        return 1;
    }

    std::printf("release_issue: %d request lines reserved, released and issued through the handlers\n",
                Items * LinesPerItem);
    reserve.print("reserve (up to the release window)");
    release.print("release (one transaction)");
    issue.print("material issue (one transaction)");
    return 0;
}
