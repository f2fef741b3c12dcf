// Printed production reports, the report window and its spreadsheet export, read back from the
// PDF (pdftotext) and the .xlsx file (openpyxl) on a small fixture of shift records.
#include "print/ReportRender.h"
#include "print/Xlsx.h"
#include "reports/Unit15.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit18.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"
#include "reports/Unit25.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit18.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The PDF's text with runs of blanks made one.
QString pdfText(const Reports::Prepared &report)
{
    // QTemporaryDir removes the folder when it goes out of scope, so the PDF exists only during
    // this call; pdftotext has to finish reading it before the function returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // On a failed save the marker text is returned, so every contains() check below fails and
    // prints the marker with it.
    if (!Reports::savePdf(report, pdf))
        return QStringLiteral("<no pdf>");
    // For a look at the pages: ZEMRA_REPORT_PDF_DIR keeps a copy of each.
    const QString keep = qEnvironmentVariable("ZEMRA_REPORT_PDF_DIR");
    // With the variable unset nothing is copied. The copy is named after the data row, or after
    // the test function if there is no row. QFile::copy does not overwrite an existing file, and
    // its result is ignored here.
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QString::fromLatin1(QTest::currentDataTag()
                                                                     ? QTest::currentDataTag()
                                                                     : QTest::currentTestFunction()) +
                                             QStringLiteral(".pdf")));
    QProcess p;
    // "-layout" keeps the cells of one table row on one text line, which is what lets an
    // expectation such as "Заготовки Резка (RAL 9016) 8 10,000" match. The "-" argument sends the
    // text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This waits at most 30 seconds. If pdftotext is absent or slow, the output is empty and every
    // expectation of the test fails.
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Column padding differs from row to row. Squeezing blanks lets the expected strings use
    // single spaces.
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text;
}

// The first sheet of an .xlsx as lines of cells joined by "|"; numbers marked "n:".
QStringList xlsxRows(const QString &path)
{
    // Runs a Python snippet that uses openpyxl. With -c, the arguments after the script become
    // sys.argv[1..], so the path arrives as sys.argv[1]. Empty cells become "", ints and floats
    // become "n:%g" (4.0 gives n:4, 1.5 gives n:1.5), and anything else is printed as text. A
    // numeric cell and the text "4" therefore compare differently.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "for row in ws.iter_rows(values_only=True):\n"
                            "    print('|'.join('' if v is None else ('n:%g' % v if isinstance(v, (int, "
                            "float)) else str(v)) for v in row))\n"),
             path});
    p.waitForFinished(30000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A missing openpyxl or an unreadable file shows up here as a warning, and the row list is
    // then empty.
    if (!err.isEmpty())
        qWarning("%s", qPrintable(err));
    // SkipEmptyParts drops the piece after the final newline. It also drops a row whose cells are
    // all empty.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Appends "returning id", so the given insert must not already end in a returning clause. The
// single value is read back as an int.
int insertId(const QString &sql)
{
    return Fixture::scalar(sql + QStringLiteral(" returning id")).toInt();
}

} // namespace

class TestReports : public WindowsTestCase
{
    Q_OBJECT

    QTemporaryDir m_exports;
    // Person ids of the two workers. They are filled anew by init() before each test.
    int m_ivanov = 0, m_petrov = 0;

private Q_SLOTS:
    // Spreadsheet exports go to the temporary folder for the whole run. spreadsheetNotSaved points
    // the export elsewhere for one click and then restores this path.
    void initTestCase()
    {
        WindowsTestCase::initTestCase();
        Reports::setExportDirectory(m_exports.path());
    }

    void init()
    {
        DbTestCase::init();
        // Two workers; the second has lost his personnel number.
        m_ivanov =
            insertId(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Иванов Иван')"));
        m_petrov =
            insertId(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Петров Петр')"));
        SQL_EXEC(QStringLiteral("update cmn_contractor.person set s_code=null where id=%1").arg(m_petrov));
        const int kind = insertId(
            QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption) values ('Крепеж')"));
        const int a = Fixture::item(QStringLiteral("Кронштейн"), 2);
        const int b = Fixture::item(QStringLiteral("Полка"), 2);
        const int ral = Fixture::item(QStringLiteral("RAL 9016"), 3);
        // Only the first item gets massa 0.5 and the nomenclature kind, which is why "Крепеж"
        // appears as a group in the detailed product report. The second item keeps no kind and
        // gets massa 2.
        SQL_EXEC(
            QStringLiteral("update cmn_inventory_items.inventory_items set massa=0.5, id_nom=%1 where id=%2")
                .arg(kind)
                .arg(a));
        SQL_EXEC(QStringLiteral("update cmn_inventory_items.inventory_items set massa=2 where id=%1").arg(b));
        const int cut =
            insertId(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('Резка')"));
        const int paint = insertId(
            QStringLiteral("insert into mnf_operation.operation_type(s_caption) values ('Покраска')"));
        // One process per item, with the item id used for both item columns.
        auto process = [](int item) {
            return insertId(
                QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
                               "values ('ТП', %1, %1)")
                    .arg(item));
        };
        const int pa = process(a), pb = process(b);
        // orderby is one more than the largest orderby within the same process, and coalesce gives
        // 1 for the first one. So a1 gets 1 and a2 gets 2, while b1 gets 1 in its own process.
        auto operation = [](int proc, int type, int state) {
            return insertId(
                QStringLiteral(
                    "insert into mnf_operation.operation(id_proc_tech, id_type, id_state, orderby) "
                    "select %1, %2, %3, coalesce(max(orderby), 0) + 1 from mnf_operation.operation "
                    "where id_proc_tech=%1")
                    .arg(proc)
                    .arg(type)
                    .arg(state));
        };
        // In the expectations, operations made with state 1 (cutting) show under "Заготовки" and
        // the one with state 0 (painting) under "Готовая продукция".
        const int a1 = operation(pa, cut, 1), a2 = operation(pa, paint, 0), b1 = operation(pb, cut, 1);
        // A request document owned by the first worker. Records pointing at it are grouped under
        // "Заявка №"; records with 0 fall under "Без заявки".
        const int doc =
            insertId(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (7777, %1)")
                         .arg(m_ivanov));
        // A request line for the first item with count 10 and the colour item. The colour is what
        // adds "(RAL 9016)" to the operation texts of the records that use this line.
        const int line = insertId(
            QStringLiteral(
                "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral) values (%1, %2, 10, %3)")
                .arg(doc)
                .arg(a)
                .arg(ral));
        // cena is passed as text, so it goes into the SQL as an exact decimal literal. time is
        // always 8.
        auto record = [&](const char *date, int worker, int item, int op, const char *cena, int kol, int brak,
                          int prize, int docId, int lineId) {
            SQL_EXEC(QStringLiteral(
                         "insert into accounts_dep.smena(data, w_id, i_id, o_id, cena, kol_vo, brak, prize, "
                         "time, id_doc, id_doc_item) values ('%1', %2, %3, %4, %5, %6, %7, %8, 8, %9, %10)")
                         .arg(QLatin1String(date))
                         .arg(worker)
                         .arg(item)
                         .arg(op)
                         .arg(QLatin1String(cena))
                         .arg(kol)
                         .arg(brak)
                         .arg(prize)
                         .arg(docId)
                         .arg(lineId));
        };
        // The sums in these comments equal (kol_vo − brak) × cena: (10−2)×1.25 = 10.00. With prize
        // 10 the premium is 10% of that sum, 1.00.
        record("2026-01-05", m_ivanov, a, a1, "1.25", 10, 2, 10, doc, line); // 10.00, premium 1.00
        record("2026-01-06", m_ivanov, a, a2, "0.35", 3, 0, 0, doc, line);   // 1.05
        // (4−1)×2.50 = 7.50. Document and line are 0, so this record belongs to no request.
        record("2026-01-31", m_petrov, b, b1, "2.50", 4, 1, 0, 0, 0);        // 7.50
        // Dated on the period's end date. Its 100,00 must never appear, which shows that the end
        // date itself is left out.
        record("2026-02-01", m_ivanov, a, a1, "100", 1, 0, 0, doc, line);    // after the period
    }

    // Each row gives a button's object name, the radio button text for the product-kind filter,
    // and the substrings that must occur in the PDF text.
    void reports_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("workers") << "Button4"
                                 << "Все"
                                 << QStringList{"Отчет по рабочим за период с 01.01.2026 по 01.02.2026",
                                                "Иванов Иван",
                                                "Петров Петр",
                                                "Итого по рабочему: 11,05",
                                                "Итого по рабочему: 7,50",
                                                "Итого: 18,55",
                                                "Заготовки Резка (RAL 9016) 8 10,000",
                                                "Стр. 1 из 1"};
        // With blanks only, the painting record (1.05) drops out: 10.00 + 7.50 = 17.50.
        QTest::newRow("workers blanks") << "Button4"
                                        << "Заготовки" << QStringList{"Итого: 17,50", "Петров Петр"};
        QTest::newRow("products") << "Button2"
                                  << "Все" << QStringList{"Кронштейн", "Полка", "Коробки", "Итого: 12 14"};
        // 12,05 is the first worker's 11.05 plus the 1.00 premium. In the grand total, 3 is the
        // rejects (2+1) and 17 the quantities (10+3+4).
        QTest::newRow("workers detailed")
            << "Button1"
            << "Все"
            << QStringList{"Итог: 12,05", "Итог: 7,50 1 4 7,50 0,00", "2 13 11,05 1,00", "Итого: 3 17 18,55"};
        // 1,5 matches 3 pieces × massa 0.5, and 1,050 is 3 × 0.35.
        QTest::newRow("products detailed")
            << "Button3"
            << "Готовая продукция"
            << QStringList{"Крепеж", "Кронштейн Покраска (RAL 9016) Готовая продукция 0 1,5 3 1,050",
                           "0 1,50 3 1,05", "Итого: 0 1,5 3 1,05"};
        // The request group sums the first worker's two records: rejects 2, quantity 10+3 = 13,
        // amount 11.05.
        QTest::newRow("requests detailed")
            << "Button7"
            << "Все" << QStringList{"Заявка №", "Без заявки", "2 6,50 13 11,05", "Итого: 3 14,5 17 18,55"};
    }

    // Each production report over the period 1 January to 1 February: group sums and grand totals
    // read back from the PDF; the record of 1 February stays out.
    void reports()
    {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        auto *ui = Form18->ui();
        ui->DTPicker1->setDate(QDate(2026, 1, 1));
        ui->DTPicker2->setDate(QDate(2026, 2, 1));
        // Checks the radio button whose text equals the kind. If no text matches, the current
        // choice stays.
        for (QRadioButton *r : {ui->RadioGroup1_0, ui->RadioGroup1_1, ui->RadioGroup1_2})
            if (r->text() == kind)
                r->setChecked(true);
        // The button is found by its object name, which is why the data rows name buttons as
        // strings.
        Form18->findChild<QPushButton *>(button)->click();
        // Form18 outlives the test, so the filter goes back to the first choice for the tests that
        // follow.
        ui->RadioGroup1_0->setChecked(true);
        // Printing must end in the print preview alone, with no message box on the way.
        QCOMPARE(Platform::Testing::shownModals(), QStringList{QStringLiteral("QPrintPreviewDialog")});
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // Maps the clicked button to the form that prepared the report. Any other button, here
        // Button7, maps to Form25.
        ReportForm *report = button == "Button4"   ? static_cast<ReportForm *>(Form16)
                             : button == "Button2" ? static_cast<ReportForm *>(Form17)
                             : button == "Button1" ? static_cast<ReportForm *>(Form20)
                             : button == "Button3" ? static_cast<ReportForm *>(Form21)
                                                   : static_cast<ReportForm *>(Form25);
        // The report's query must be closed again once the report is built.
        QVERIFY(!report->query()->active());
        const QString text = pdfText(report->prepared());
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n--- in ---\n") + text));
        QVERIFY(!text.contains(QStringLiteral("100,00")));
    }

    // The layout check without pixels: band lines in order.
    void layoutLines()
    {
        // Sets the period directly on Form16's query, bypassing Form18 and its checks.
        Form16->t_Report->setParam(QStringLiteral("data1"), QDate(2026, 1, 1));
        Form16->t_Report->setParam(QStringLiteral("data2"), QDate(2026, 2, 1));
        Form16->t_Report->setFiltered(false);
        Form16->t_Report->open();
        // A one-letter title makes the first band line predictable.
        Form16->QRLabel1 = QStringLiteral("T");
        const QStringList lines = Form16->Prepare().lines();
        // The query is closed after Prepare, leaving it as reports() expects.
        Form16->t_Report->close();
        QCOMPARE(lines.mid(0, 4), (QStringList{"T", "Вид продукции Операция Цвет Количество Сумма",
                                               "Иванов Иван", "Кронштейн"}));
        // The first worker's footer total must come before the second worker's header.
        QVERIFY(lines.indexOf(QStringLiteral("Итого по рабочему: 11,05")) <
                lines.indexOf(QStringLiteral("Петров Петр")));
        // The grand total is followed only by the page footer.
        QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Итого: 18,55", "Стр. 1 из 1"}));
    }

    void badPeriod()
    {
        // The end date is set before the start date.
        Form18->ui()->DTPicker1->setDate(QDate(2026, 2, 1));
        Form18->ui()->DTPicker2->setDate(QDate(2026, 1, 1));
        // Both buttons must refuse the period. takeShownBoxes empties the list, so the second pass
        // counts only its own box.
        for (QPushButton *b : {Form18->ui()->Button2, Form18->ui()->Button6}) {
            b->click();
            const auto boxes = Platform::Testing::takeShownBoxes();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, QStringLiteral("Конец периода раньше его начала."));
            QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        }
        // The rejected period must lead to no preview and no opened file.
        QVERIFY(Platform::Testing::shownModals().isEmpty());
        QVERIFY(Platform::Testing::openedFiles().isEmpty());
    }

    // An empty period: zero totals in the report, the header row alone in the spreadsheet.
    void emptyPeriod()
    {
        // Equal start and end dates give an empty period, consistent with the end date being
        // excluded.
        Form18->ui()->DTPicker1->setDate(QDate(2025, 1, 1));
        Form18->ui()->DTPicker2->setDate(QDate(2025, 1, 1));
        Form18->ui()->Button4->click();
        QVERIFY(pdfText(Form16->prepared()).contains(QStringLiteral("Итого: 0,00")));
        Form18->ui()->Button6->click();
        QCOMPARE(Form18->ui()->Button6->text(), QStringLiteral("Excel (0 из 0)"));
        QCOMPARE(Platform::Testing::openedFiles().size(), 1);
        QCOMPARE(xlsxRows(Platform::Testing::openedFiles()[0]),
                 QStringList{QStringLiteral("Наименование|Операция|Вид продукции|Коробки|Кол-во")});
    }

    // kind is the index into the three radio buttons: 0 is all kinds, 1 finished products, 2
    // blanks.
    void spreadsheet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        const QString header = QStringLiteral("Наименование|Операция|Вид продукции|Коробки|Кол-во");
        const QString painted =
            QStringLiteral("Кронштейн|Покраска (цвет: RAL 9016)|Готовая продукция|n:1.5|n:3");
        // 8 = 10−2 pieces, and 4 matches 8 × massa 0.5.
        const QString cut = QStringLiteral("Кронштейн|Резка (цвет: RAL 9016)|Заготовки|n:4|n:8");
        // 3 = 4−1 pieces, and 6 matches 3 × massa 2.
        const QString shelf = QStringLiteral("Полка|Резка|Заготовки|n:6|n:3");
        QTest::newRow("all") << 0 << QStringList{header, painted, cut, shelf};
        QTest::newRow("finished") << 1 << QStringList{header, painted};
        QTest::newRow("blanks") << 2 << QStringList{header, cut, shelf};
    }

    // The production summary as a spreadsheet: the header row, texts and numbers as numbers,
    // under the product-kind filter; the file goes to the desktop's program.
    void spreadsheet()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        auto *ui = Form18->ui();
        ui->DTPicker1->setDate(QDate(2026, 1, 1));
        ui->DTPicker2->setDate(QDate(2026, 2, 1));
        QList<QRadioButton *>{ui->RadioGroup1_0, ui->RadioGroup1_1, ui->RadioGroup1_2}[kind]->setChecked(
            true);
        ui->Button6->click();
        ui->RadioGroup1_0->setChecked(true);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // The button's count excludes the header row.
        const QString count = QString::number(rows.size() - 1);
        QCOMPARE(ui->Button6->text(), QStringLiteral("Excel (%1 из %1)").arg(count));
        QCOMPARE(Platform::Testing::openedFiles().size(), 1);
        QCOMPARE(xlsxRows(Platform::Testing::openedFiles()[0]), rows);
    }

    // A file that cannot be written: the message names it, nothing is opened.
    void spreadsheetNotSaved()
    {
        // A folder that does not exist makes the save fail. The path is restored right after the
        // click, so a failing check below cannot leave later tests writing there.
        Reports::setExportDirectory(m_exports.filePath(QStringLiteral("missing/folder")));
        Form18->ui()->DTPicker1->setDate(QDate(2026, 1, 1));
        Form18->ui()->DTPicker2->setDate(QDate(2026, 2, 1));
        Form18->ui()->Button6->click();
        Reports::setExportDirectory(m_exports.path());
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Невозможно сохранить файл ")),
                 qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(Platform::Testing::openedFiles().isEmpty());
        // After the failed save, the export query is closed again.
        QVERIFY(!Form18->XLS_Rep->active());
    }

    void openedForPreviousMonth()
    {
        // The dates are checked inside the callback, while the dialog is shown.
        Platform::Testing::onModal(QStringLiteral("TForm18"), [](QDialog *) {
            QCOMPARE(Form18->ui()->DTPicker1->date(), QDate(2025, 12, 1));
            QCOMPARE(Form18->ui()->DTPicker2->date(), QDate(2026, 1, 1));
        });
        // From a day late in a month, the window opens on the previous month's first day through
        // this month's first day.
        TForm18::OpenPreviousMonth(QDate(2026, 1, 20));
        QCOMPARE(Platform::Testing::shownModals(), QStringList{QStringLiteral("TForm18")});
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
