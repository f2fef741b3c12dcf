// Timesheets: the rebuild from shift records, the monthly views with money, the printed
// timesheet and its spreadsheet export.
#include "app/Unit1.h"
#include "print/ReportRender.h"
#include "print/Xlsx.h"
#include "reports/Unit15.h"
#include "shopfloor/Timesheet.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit78.h"
#include "tests/fixture/Fixture.h"
#include "ui/DBGrid.h"
#include "ui_Unit19.h"
#include "ui_Unit78.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Appends " returning id" to the given INSERT and reads the new row's id back as an int, so the
// statement must be a single insert with no returning clause of its own.
int insertId(const QString &sql)
{
    return Fixture::scalar(sql + QStringLiteral(" returning id")).toInt();
}

// Reads the first worksheet of the workbook at path through python3 and openpyxl, one line per row
// with cells joined by '|': an empty cell becomes empty text, a number becomes "n:" plus its %g
// form, and anything else its str(). A last line "bold:True" or "bold:False" reports A1's font.
// Empty lines are dropped, so a failed or silent run (waited for up to 30 s) yields an empty list
// and the caller's comparison fails.
QStringList xlsxRows(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "for row in ws.iter_rows(values_only=True):\n"
                            "    print('|'.join('' if v is None else ('n:%g' % v if isinstance(v, (int, "
                            "float)) else str(v)) for v in row))\n"
                            "print('bold:' + str(ws['A1'].font.b))\n"),
             path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds the numbered header cells in xlsxRows' format; for example, days(1, 3) gives
// "n:1|n:2|n:3".
QString days(int from, int to)
{
    QStringList out;
    for (int d = from; d <= to; ++d)
        out << QStringLiteral("n:%1").arg(d);
    return out.join(QLatin1Char('|'));
}

} // namespace

// Covers the timesheet form (Form19) and the monthly views (Form78) against a database that
// DbTestCase::init prepares anew before each test.
class TestTimesheets : public WindowsTestCase
{
    Q_OBJECT

    QTemporaryDir m_exports;
    // Set by init for every test except demo, which keeps them at 0 and must not call record.
    int m_ivanov = 0, m_petrov = 0, m_item = 0, m_op = 0;

    // Inserts one shift record for the worker on the date, always with init's item and operation.
    // cena goes into the SQL unquoted, so "0.35" lands as a number; kol defaults to 0. Records
    // from several calls for the same worker, shift and day are summed by the rebuild (4 + 3 gives
    // 7 in rebuild below).
    void record(const QDate &date, int worker, int shift, int hours, const char *cena = "1", int kol = 0)
    {
        SQL_EXEC(QStringLiteral(
                     "insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, time, cena, kol_vo) "
                     "values ('%1', %2, %3, %4, %5, %6, %7, %8)")
                     .arg(date.toString(Qt::ISODate))
                     .arg(shift)
                     .arg(worker)
                     .arg(m_item)
                     .arg(m_op)
                     .arg(hours)
                     .arg(QLatin1String(cena))
                     .arg(kol));
    }

private Q_SLOTS:
    void initTestCase()
    {
        WindowsTestCase::initTestCase();
        // Exported workbooks land in this temporary directory and are removed with it when the
        // test object goes.
        Reports::setExportDirectory(m_exports.path());
    }

    void init()
    {
        // The base reset runs first so the rows below go into a fresh database on every test.
        DbTestCase::init();
        if (qstrcmp(QTest::currentTestFunction(), "demo") == 0)
            return; // the demo plant brings its own
        // Two workers with ids captured for the assertions; Petrov's personnel number is cleared
        // just below.
        m_ivanov =
            insertId(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Иванов Иван')"));
        m_petrov =
            insertId(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Петров Петр')"));
        // A worker without a personnel number still has his timesheet.
        SQL_EXEC(QStringLiteral("update cmn_contractor.person set s_code=null where id=%1").arg(m_petrov));
        // The chain from operation type through the process to an operation is what gives m_op,
        // which every shift record written by record refers to.
        m_item = Fixture::item(QStringLiteral("Кронштейн"), 2);
        const int type =
            insertId(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('Резка')"));
        const int proc = insertId(
            QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
                           "values ('ТП', %1, %1)")
                .arg(m_item));
        m_op = insertId(
            QStringLiteral(
                "insert into mnf_operation.operation(id_proc_tech, id_type, id_state) values (%1, %2, 0)")
                .arg(proc)
                .arg(type));
    }

    // The rebuild of February 2028 (29 days): day sums per worker and shift, the 29th included;
    // stale piecework rows go, auxiliary rows stay; one worker has no personnel number.
    void rebuild()
    {
        // Expected rebuild: Ivanov shift 1 gets d10 = 4 + 3 = 7 and d29 = 8; Petrov shift 2 gets
        // d1 = 10; the 1 March record is outside the month. The preset shift-1 row with d3 = 5 is
        // replaced, so d3 reads 0, while the i_type 7777 row with d4 = 6 survives untouched.
        record(QDate(2028, 2, 10), m_ivanov, 1, 4);
        record(QDate(2028, 2, 10), m_ivanov, 1, 3);
        record(QDate(2028, 2, 29), m_ivanov, 1, 8);
        record(QDate(2028, 2, 1), m_petrov, 2, 10);
        record(QDate(2028, 3, 1), m_petrov, 2, 5); // next month
        SQL_EXEC(
            QStringLiteral(
                "insert into accounts_dep.h_tabel(w_id, month, year, smena, d3) values (%1, 2, 2028, 1, 5)")
                .arg(m_ivanov));
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, d4) values (%1, "
                                "2, 2028, 7777, 6)")
                     .arg(m_ivanov));
        // The month is chosen and then ComboBox1Change loads it; every test here calls them in
        // this order before pressing a button.
        Form19->selectMonth(2, 2028);
        Form19->ComboBox1Change();
        Form19->ui()->Button1->click();
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // Rows are listed by w_id then i_type, and a null smena shows as 0; this is how the
        // surviving 7777 row appears as "/0/7777/".
        QCOMPARE(Fixture::scalar(QStringLiteral("select string_agg(w_id || '/' || coalesce(smena, 0) || '/' "
                                                "|| i_type || '/' || d1 || ',' || d3 "
                                                "|| ',' || d4 || ',' || d10 || ',' || d29, ' ' order by "
                                                "w_id, i_type) from accounts_dep.h_tabel"))
                     .toString(),
                 QStringLiteral("%1/1/0/0,0,0,7,8 %1/0/7777/0,0,6,0,0 %2/2/0/10,0,0,0,0")
                     .arg(m_ivanov)
                     .arg(m_petrov));
        // The first shift grid holds only Ivanov and the second only Petrov; summ 15 is 7 + 8 from
        // his shift-1 row, without the 6 hours of the 7777 row.
        QCOMPARE(Fixture::column(DataModule6->H_Tabel_1, "fio"), QStringList{QStringLiteral("Иванов Иван")});
        QCOMPARE(Fixture::column(DataModule6->H_Tabel_1, "summ"), QStringList{QStringLiteral("15")});
        QCOMPARE(Fixture::column(DataModule6->H_Tabel_2, "fio"), QStringList{QStringLiteral("Петров Петр")});
        QVERIFY(Form19->ui()->PB->isHidden());
    }

    // The export: month and year bold in A1, the captions, days 1-31 and the total; the printed
    // timesheet of the same month.
    void exportAndPrint()
    {
        // Ivanov has two shift rows that the export adds up per day: d1 is 8 + 2 = 10, d2 is 10,
        // d29 is 4, for a total of 24. Petrov has 8 hours on day 5 only.
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d2) values "
                                "(%1, 2, 2028, 1, 8, 10)")
                     .arg(m_ivanov));
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d29) values "
                                "(%1, 2, 2028, 2, 2, 4)")
                     .arg(m_ivanov));
        SQL_EXEC(
            QStringLiteral(
                "insert into accounts_dep.h_tabel(w_id, month, year, smena, d5) values (%1, 2, 2028, 1, 8)")
                .arg(m_petrov));
        Form19->selectMonth(2, 2028);
        Form19->ComboBox1Change();
        Form19->ui()->Button2->click();
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // The caption counts the exported workers against all of them, two of two here.
        QCOMPARE(Form19->ui()->Button2->text(), QStringLiteral("Excel (2 из 2)"));
        QCOMPARE(Platform::Testing::openedFiles().size(), 1);
        const QString zeros = QStringLiteral("|n:0").repeated(24);
        // The title row has 33 cells: the month in A1 followed by 32 empty ones, one per day and
        // one for the total. Days 30 and 31 are exported as 0 even though February 2028 ends on
        // the 29th; 26 zeros cover days 3 to 28 for Ivanov and days 6 to 31 for Petrov.
        QCOMPARE(xlsxRows(Platform::Testing::openedFiles()[0]),
                 (QStringList{QStringLiteral("Февраль 2028") + QStringLiteral("|").repeated(32),
                              QStringLiteral("Фамилия И.О.|") + days(1, 31) + QStringLiteral("|Итого"),
                              QStringLiteral("Иванов Иван|n:10|n:10") + QStringLiteral("|n:0").repeated(26) +
                                  QStringLiteral("|n:4|n:0|n:0|n:24"),
                              QStringLiteral("Петров Петр|n:0|n:0|n:0|n:0|n:8") +
                                  QStringLiteral("|n:0").repeated(26) + QStringLiteral("|n:8"),
                              QStringLiteral("bold:True")}));

        // Button6 opens the print preview; the prepared report is then saved to PDF and read back
        // with pdftotext.
        Form19->ui()->Button6->click();
        QCOMPARE(Platform::Testing::shownModals(), QStringList{QStringLiteral("QPrintPreviewDialog")});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        QVERIFY(Reports::savePdf(Form15->prepared(), pdf));
        // When this environment variable is set, a copy of the PDF is kept in that directory for
        // inspection.
        if (qEnvironmentVariableIsSet("ZEMRA_REPORT_PDF_DIR"))
            QFile::copy(pdf, qEnvironmentVariable("ZEMRA_REPORT_PDF_DIR") + QStringLiteral("/timesheet.pdf"));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Collapsing runs of spaces and tabs makes the checks independent of the layout's column
        // spacing.
        text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        QVERIFY2(text.contains(QStringLiteral("Февраль 2028 г.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("29 30 31 Итого")), qPrintable(text));
        // The printed sheet leaves zero days blank, unlike the export's n:0 cells, so only 10, 10,
        // 4 and the total 24 remain on Ivanov's line.
        QVERIFY2(text.contains(QStringLiteral("Иванов Иван 10 10 4 24")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Петров Петр 8 8")), qPrintable(text));
    }

    void exportEmptyMonth()
    {
        // April 2027 has no rows at all: the export still writes a workbook, and its three lines
        // are the title row, the header row and the bold line.
        Form19->selectMonth(4, 2027);
        Form19->ComboBox1Change();
        Form19->ui()->Button2->click();
        QCOMPARE(Form19->ui()->Button2->text(), QStringLiteral("Excel (0 из 0)"));
        // value(0) gives an empty path when no file was opened; python then prints nothing and the
        // size check fails.
        QCOMPARE(xlsxRows(Platform::Testing::openedFiles().value(0)).size(), 3);
    }

    // The per-shift grid: 8 hours bold, more on green, none in silver, weekends red; titles
    // after the month's end silver.
    // A rebuild that fails part-way leaves the month as it was.
    void rebuildIsOneTransaction()
    {
        // The day-3 record would change d3 from 5 to 8, and the day-20 record would put 8 into
        // d20, which the trigger below refuses.
        record(QDate(2028, 2, 3), m_ivanov, 1, 8);
        record(QDate(2028, 2, 20), m_ivanov, 1, 8);
        SQL_EXEC(
            QStringLiteral(
                "insert into accounts_dep.h_tabel(w_id, month, year, smena, d3) values (%1, 2, 2028, 1, 5)")
                .arg(m_ivanov));
        // The trigger rejects any h_tabel row whose d20 is not zero, so the rebuild fails at the
        // row carrying the 20 February hours, after the month's old rows were already handled.
        Fixture::adminExec(QStringLiteral(
            "create function public.no_day20() returns trigger language plpgsql as $$ begin "
            "if new.d20 <> 0 then raise exception 'day 20 refused'; end if; return new; end $$; "
            "create trigger no_day20 before insert or update on accounts_dep.h_tabel for each row "
            "execute function public.no_day20()"));
        Form19->selectMonth(2, 2028);
        Form19->ComboBox1Change();
        Form19->ui()->Button1->click();
        // One message carrying the server's exception text is shown and then taken, so the box
        // list is empty for the next checks.
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains(QStringLiteral("day 20 refused")));
        // "5/0" means the old row with d3 = 5 survived and no new row was kept: the removal and
        // the inserts were rolled back together.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select string_agg(d3 || '/' || d20, ' ') from accounts_dep.h_tabel"))
                     .toString(),
                 QStringLiteral("5/0"));
        // After the failure the connection is out of its transaction, the progress bar is hidden
        // again and the first shift grid is open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
        QVERIFY(Form19->ui()->PB->isHidden());
        QVERIFY(DataModule6->H_Tabel_1->active());
    }

    // While another workstation rebuilds the month, a second rebuild is refused and writes
    // nothing.
    void rebuildClaimsTheMonth()
    {
        record(QDate(2028, 2, 3), m_ivanov, 1, 8);
        SQL_EXEC(
            QStringLiteral(
                "insert into accounts_dep.h_tabel(w_id, month, year, smena, d3) values (%1, 2, 2028, 1, 5)")
                .arg(m_ivanov));
        // A second connection to the same database stands in for another workstation.
        Connection other(QStringLiteral("other"));
        other.setConnectionString(DataModule6->ADO_DB->connectionString());
        other.open();
        other.begin();
        // The test expects this transaction-scoped advisory lock to make the February 2028 rebuild
        // below refuse the month.
        other.query(QStringLiteral("select pg_advisory_xact_lock(5501, 202802)"));
        Form19->selectMonth(2, 2028);
        Form19->ComboBox1Change();
        Form19->ui()->Button1->click();
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Табель за этот месяц сейчас перестраивается на другом рабочем месте."));
        // The refusal box was not shown while a transaction was open, and d3 still reads 5.
        QVERIFY(Platform::Testing::shownInTransaction().isEmpty());
        QCOMPARE(Fixture::scalar(QStringLiteral("select string_agg(d3::text, ' ') from accounts_dep.h_tabel"))
                     .toString(),
                 QStringLiteral("5"));
        // The rollback releases the lock, so the next rebuild goes through and writes d3 = 8 from
        // the day-3 record.
        other.rollback();
        Form19->ui()->Button1->click();
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Fixture::scalar(QStringLiteral("select string_agg(d3::text, ' ') from accounts_dep.h_tabel"))
                     .toString(),
                 QStringLiteral("8"));
    }

    void cellLook()
    {
        // Day 1 has exactly 8 hours, day 2 has more than 8, day 3 has none, and 5 February 2028 is
        // a Saturday.
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d2, d5) "
                                "values (%1, 2, 2028, 1, 8, 10, 8)")
                     .arg(m_ivanov));
        Form19->selectMonth(2, 2028);
        Form19->ComboBox1Change();
        DBGrid *grid = Form19->ui()->DBGrid1;
        auto *cells = dynamic_cast<Timesheet::DayDelegate *>(grid->itemDelegate());
        QVERIFY(cells);
        // Returns the style option the delegate gives for row 0 at the model column equal to the
        // day number.
        auto option = [&](int day) { return cells->cellOption(grid->model()->index(0, day)); };
        QVERIFY(option(1).font.bold());
        QVERIFY(option(1).backgroundBrush.style() == Qt::NoBrush);
        QVERIFY(option(2).font.bold());
        QCOMPARE(option(2).backgroundBrush.color(), QColor(192, 220, 192));
        QVERIFY(!option(3).font.bold());
        QCOMPARE(option(3).palette.color(QPalette::Text), QColor(192, 192, 192));
        QCOMPARE(option(5).palette.color(QPalette::Text), QColor(Qt::red));  // Saturday
        // Column 32 follows day 31 and holds the total.
        QCOMPARE(option(32).backgroundBrush.color(), QColor(225, 228, 255)); // the total
        auto *titles = dynamic_cast<Timesheet::DayHeader *>(grid->horizontalHeader());
        QVERIFY(titles);
        // In February 2028, the 6th is a Sunday and its title is red, the 7th is a Monday with no
        // color set, and the 30th lies past the month's 29 days and is silver.
        QCOMPARE(titles->titleColor(6), QColor(Qt::red));
        QCOMPARE(titles->titleColor(7), QColor());
        QCOMPARE(titles->titleColor(30), QColor(192, 192, 192));
    }

    // The main menu's "Табель по времени" and "Сводные отчеты" open their windows.
    void menuItems()
    {
        Form1->item(QStringLiteral("N11"))->trigger();
        Form1->item(QStringLiteral("N10"))->trigger();
        // The windows are recorded in the order the items were triggered; once they close, the
        // first shift grid's dataset is no longer active.
        QCOMPARE(Platform::Testing::shownModals(), (QStringList{"TForm19", "TForm18"}));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QVERIFY(!DataModule6->H_Tabel_1->active());
    }

    // The demo plant's auxiliary hours show in their timesheet with money.
    void demo()
    {
        // The view is set and q_year opened before the month is chosen, the order every Form78
        // test here keeps; the month is the one before today.
        Fixture::loadDemo();
        Form78->setView(TForm78::Auxiliary);
        Form78->q_year->open();
        Form78->selectMonth(QDate::currentDate().addMonths(-1).month(),
                            QDate::currentDate().addMonths(-1).year());
        Form78->ComboBox1Change();
        // The demo month has two auxiliary rows; the plant total equals the auxiliary sum, so the
        // other parts add nothing to it.
        QCOMPARE(Form78->H_Tabel7777->recordCount(), 2);
        QVERIFY(!Form78->ui()->price7->text().isEmpty());
        QCOMPARE(Form78->ui()->price7->text(), Form78->ui()->all_price->text());
        // Both datasets are closed so the next test starts with the form idle.
        Form78->H_Tabel7777->close();
        Form78->q_year->close();
    }

    void monthColumns_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        // 2028 is a leap year, so February 2028 has 29 days and February 2027 has 28.
        QTest::newRow("February 2028") << 2 << 2028 << 29;
        QTest::newRow("February 2027") << 2 << 2027 << 28;
        QTest::newRow("April") << 4 << 2027 << 30;
        QTest::newRow("December") << 12 << 2027 << 31;
    }

    // Day columns after the month's end are hidden; the name column widens by 20 for each.
    void monthColumns()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        Form78->setView(TForm78::Piecework);
        Form78->q_year->open();
        Form78->selectMonth(month, year);
        Form78->ComboBox1Change();
        // Day d sits in grid column 1 + d; the loop counts how many of the 31 day columns are
        // shown.
        int shown = 0;
        for (int d = 1; d <= 31; ++d)
            shown += Form78->ui()->DBGrid1->isColumnHidden(1 + d) ? 0 : 1;
        QCOMPARE(shown, days);
        // Each hidden day adds 20 to the name column: February 2028 hides 2 and gets 304 + 40 =
        // 344, and December hides none and stays at 304.
        QCOMPARE(Form78->ui()->DBGrid1->columns()[0].width, 304 + 20 * (31 - days));
        Form78->viewDataset()->close();
        Form78->q_year->close();
    }

    // Piecework and hourly views with money, the plant's totals; December's period ends on
    // 1 January.
    void views()
    {
        // Piecework money is price times quantity: 0.35 × 10 = 3.50 and 0.333 × 3 = 0.999. The 1
        // January record at 100 must not count toward December.
        record(QDate(2027, 12, 1), m_ivanov, 1, 8, "0.35", 10);  // 3.50
        record(QDate(2027, 12, 31), m_ivanov, 1, 4, "0.333", 3); // 0.999
        record(QDate(2028, 1, 1), m_ivanov, 1, 8, "100", 1);     // next year
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1, d31) values "
                                "(%1, 12, 2027, 1, 8, 4)")
                     .arg(m_ivanov));
        // Petrov's auxiliary row is marked as a night row and has 5 hours on 2 December.
        SQL_EXEC(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, i_night, d2) "
                                "values (%1, 12, 2027, 7777, 1, 5)")
                     .arg(m_petrov));
        const int kind = insertId(
            QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption) values ('Крепеж')"));
        // An auxiliary entry of 5 pieces at 120.5 gives 602.50 of money for Petrov in December.
        SQL_EXEC(QStringLiteral("insert into accounts_dep.fatigue(id_o, id_p, id_nom, d_date, i_mnth, "
                                "i_year, cnt, price, i_night) "
                                "values (7777, %1, %2, '2027-12-02', 12, 2027, 5, 120.5, 1)")
                     .arg(m_petrov)
                     .arg(kind));
        Form78->setView(TForm78::Piecework);
        Form78->q_year->open();
        Form78->selectMonth(12, 2027);
        Form78->ComboBox1Change();
        Dataset *v = Form78->H_Tabel0;
        QCOMPARE(Fixture::column(v, "fio"), QStringList{QStringLiteral("Иванов Иван")});
        // i_time 12 is 8 + 4 from d1 and d31; f_price 4.50 is 3.50 + 0.999 rounded; 0.38 matches
        // 4.50 / 12 = 0.375 rounded up.
        QCOMPARE(v->field(QStringLiteral("i_time")).asInt(), 12);
        QCOMPARE(v->field(QStringLiteral("f_price")).asDecimal(), QStringLiteral("4.50"));
        QCOMPARE(v->field(QStringLiteral("average_price")).asDecimal(), QStringLiteral("0.38"));
        QCOMPARE(v->field(QStringLiteral("d31")).asInt(), 4);
        // The labels show decimal commas; all_price 607,00 is 4,50 + 602,50, and price8 has
        // nothing for this month.
        QCOMPARE(Form78->ui()->price->text(), QStringLiteral("4,50"));
        QCOMPARE(Form78->ui()->price7->text(), QStringLiteral("602,50"));
        QCOMPARE(Form78->ui()->price8->text(), QString());
        QCOMPARE(Form78->ui()->all_price->text(), QStringLiteral("607,00"));
        v->close();

        // q_year stays open across view switches; only each view's dataset is closed before the
        // next one is loaded.
        Form78->setView(TForm78::Auxiliary);
        Form78->ComboBox1Change();
        v = Form78->H_Tabel7777;
        QCOMPARE(Fixture::column(v, "fio"), QStringList{QStringLiteral("Петров Петр")});
        QCOMPARE(v->field(QStringLiteral("s_night")).asString(), QStringLiteral("ноч."));
        QCOMPARE(v->field(QStringLiteral("f_price")).asDecimal(), QStringLiteral("602.50"));
        QCOMPARE(v->field(QStringLiteral("average_price")).asDecimal(), QStringLiteral("120.50"));
        v->close();

        Form78->setView(TForm78::AllHours);
        Form78->ComboBox1Change();
        QCOMPARE(Fixture::column(Form78->H_Tabel_all, "fio"), (QStringList{"Иванов Иван", "Петров Петр"}));
        // The all-hours view adds every kind of hour: 12 for Ivanov and 5 for Petrov.
        QCOMPARE(Fixture::column(Form78->H_Tabel_all, "i_time"), (QStringList{"12", "5"}));
        Form78->H_Tabel_all->close();
        Form78->q_year->close();
    }
};

QTEST_MAIN(TestTimesheets)
#include "tst_timesheets.moc"
