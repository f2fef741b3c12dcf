// Timesheet export and report rendering: a month of 500 workers x 31 days written as .xlsx
// through the per-shift timesheet's "Excel", and a month of 20 000 shift records rendered to PDF
// through the detailed workers' report. Runs on the offscreen platform against the bench server.
#include "app/Startup.h"
#include "bench/BenchDb.h"
#include "data/Dataset.h"
#include "data/Unit6.h"
#include "print/ReportRender.h"
#include "print/Xlsx.h"
#include "reports/Unit20.h"
#include "shopfloor/Unit19.h"
#include "ui/Platform.h"
#include "ui_Unit19.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs one SQL text on DataModule6's shared connection; fill passes its whole script through it in
// a single call.
void exec(const QString &sql)
{
    DataModule6->ADO_DB->execute(sql);
}

// 500 workers with a full month of hours over three shifts; 20 000 shift records of January 2026
// spread over 200 workers, 50 items and two operations each.
void fill()
{
    // The order matters because later inserts read earlier rows. Items need the unit inserted just
    // before them, processes need the items (a row with id 0 is skipped), operations need
    // processes and both types, and both hour tables need the 500 persons. Each of the 1 500
    // timesheet rows (500 persons x shifts 1 to 3) holds 186 hours over 31 days. The shift record
    // for g = 1 falls on 2 January, shift 2, on the second person by id and the first operation,
    // with price 0.475, quantity 11 and defects 1.
    exec(QStringLiteral(R"SQL(
insert into cmn_contractor.person(s_caption) select 'Работник ' || lpad(g::text, 4, '0') from generate_series(1, 500) g;
insert into cmn_msm.msm(s_caption, s_identification) values ('шт', 'шт');
insert into cmn_inventory_items.inventory_items(marka, id_type, id_msm, massa)
  select 'Изделие ' || g, 2, (select max(id) from cmn_msm.msm), 0.5 from generate_series(1, 50) g;
insert into mnf_operation.operation_type(s_caption) values ('Резка'), ('Покраска');
insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)
  select 'ТП', id, id from cmn_inventory_items.inventory_items where id <> 0;
insert into mnf_operation.operation(id_proc_tech, id_type, id_state, orderby)
  select pt.id, ot.id, case when ot.s_caption = 'Резка' then 1 else 0 end, ot.id
    from mnf_proc_tech.proc_tech pt, mnf_operation.operation_type ot;
insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14,
  d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
  select p.id, 1, 2026, s, 8, 8, 7, 8, 9, 0, 0, 8, 8, 8, 8, 10, 0, 0, 8, 8, 8, 8, 8, 0, 0, 8, 8, 8, 8, 8, 0, 0, 8, 8, 8
    from cmn_contractor.person p, generate_series(1, 3) s;
insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time)
  select date '2026-01-01' + (g % 31), 1 + g % 3, w.id, o.id_inventory_items, o.id, 0.35 + (g % 7) * 0.125, 10 + g % 13,
         g % 3, 10, 8
    from generate_series(1, 20000) g
    join lateral (select id from cmn_contractor.person order by id offset (g % 200) limit 1) w on true
    join lateral (select op.id, pt.id_inventory_items from mnf_operation.operation op
                   join mnf_proc_tech.proc_tech pt on pt.id = op.id_proc_tech
                  order by op.id offset ((g / 200) % 100) limit 1) o on true;
)SQL"));
}

} // namespace

// Builds a full January 2026 in a scratch database, then times the two jobs separately and prints
// each against its goal.
int main(int argc, char **argv)
{
    // Set before QApplication is built, because the platform plugin is chosen at its construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::Testing::setEnabled(true); // the file is recorded, not opened
    // scripts/bench.sh gives each benchmark a database of its own.
    BenchDb::connectDataModule(&app, BenchDb::env("ZEMRA_TEST_TEMPLATE", "zemra_template"));
    // Comes before every use of Form19 and Form20 below.
    createWindows();
    // Runs before the clock starts, so the data load is never timed.
    fill();
    // The export and the PDF both go into this directory, which QTemporaryDir removes when main
    // returns.
    QTemporaryDir dir;
    Reports::setExportDirectory(dir.path());

    // Matches month 1 and year 2026, the month that fill wrote into the timesheet rows.
    Form19->selectMonth(1, 2026);
    QElapsedTimer t;
    // Only the click is timed; choosing the month happens before the clock starts.
    t.start();
    Form19->Button2Click();
    const double exportSeconds = t.nsecsElapsed() / 1e9;
    const QString caption = Form19->ui()->Button2->text();

    t.restart();
    Dataset *q = Form20->w_Report;
    // The generated shift dates all run from 1 to 31 January.
    q->setParam(QStringLiteral("data1"), QDate(2026, 1, 1));
    q->setParam(QStringLiteral("data2"), QDate(2026, 2, 1));
    q->open();
    // Counted before Prepare and printed as the report's rows; the query time ends here.
    const int rows = q->recordCount();
    const double querySeconds = t.nsecsElapsed() / 1e9;
    Form20->QRLabel1 = QStringLiteral("   Детальный отчет по рабочим за период с 01.01.2026 по 01.02.2026");
    const Reports::Prepared &report = Form20->Prepare();
    q->close();
    // Everything from the end of the query up to here, including Prepare and closing the dataset,
    // counts as bands.
    const double prepareSeconds = t.nsecsElapsed() / 1e9 - querySeconds;
    const bool saved = Reports::savePdf(report, dir.filePath(QStringLiteral("report.pdf")));
    // Counts from the restart, so it holds the query and bands too; painting is printed as the
    // remainder, e.g. 1.0 s in total with a 0.2 s query and 0.5 s of bands leaves 0.3 s.
    const double renderSeconds = t.nsecsElapsed() / 1e9;

    std::printf("timesheet_export: 500 workers x 31 days to .xlsx (%s)\n", qPrintable(caption));
    std::printf("  export %7.3f s   (goal: at most 1 s)\n", exportSeconds);
    std::printf("report render: 20 000 shift records, %d report rows, %d pages to PDF%s\n", rows,
                int(report.pages.size()), saved ? "" : " (NOT SAVED)");
    std::printf("  render %7.3f s   (goal: at most 2 s; query %.3f, bands %.3f, painting %.3f)\n",
                renderSeconds, querySeconds, prepareSeconds, renderSeconds - querySeconds - prepareSeconds);
    // Only a failed PDF save fails the run; missing a goal does not change the exit status.
    return saved ? 0 : 1;
}
