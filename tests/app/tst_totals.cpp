// The totals under the windows' grids, where a person would otherwise add up by eye: a request's
// lines, the production log's shift and day, the stock's value per warehouse and in all, a
// purchase request, the monthly timesheets; each against figures worked out by hand from a small
// shop floor.
#include "app/Unit1.h"
#include "data/Unit6.h"
#include "purchasing/Unit62.h"
#include "requests/Unit42.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit45.h"
#include "shopfloor/Unit78.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit19.h"
#include "ui_Unit36.h"
#include "ui_Unit42.h"
#include "ui_Unit45.h"
#include "ui_Unit50.h"
#include "ui_Unit62.h"
#include "ui_Unit78.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit50.h"

#include <QAction>
#include <QLabel>

namespace {

// Kopecks that sum wrong through binary floating point or a second rounding: 9 × 2,345 = 21,105
// and 3 × 0,335 = 1,005 (to the kopeck the server rounds them up), 2,5 × 4,13 = 10,325 (halves go
// to the even kopeck: 10,32), 7 × 0,333 = 2,331.
const char *const TotalsSql = R"SQL(
insert into cmn_contractor.jur_person(id, s_full_caption) values (50, 'ООО ''Заказчик''');
insert into mnf_app.app_doc(id, id_jur_person, id_person) values (201, 50, 1);
insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price) values
    (201, 3, 3, 2, 1, 10.10), (201, 3, 2, 2, 1, 10.10), (201, 1, 7, 2, 1, 0.333);
insert into stk_purchase.purchase_doc(id, id_jur_person, id_person) values (301, 50, 1);
insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, gds_price) values
    (301, 1, 3.5, 3.5, 10.005), (301, 2, 4, 4, 0.125);
update stk_stocks.stock set price = 92.5 where id_stock = 1 and id_ii = 1;
update stk_stocks.stock set price = 0.333 where id_stock = 1 and id_ii = 2;
insert into cmn_department.department(id, s_caption, id_parent, type) values
    (30, 'Склад заготовок', 0, 1), (31, 'Склад ГП', 0, 0);
insert into stk_stocks.stock(id_stock, id_ii, count, reserve, price) values
    (30, 3, 2.5, 0, 4.13), (31, 3, 4, 1, 250.125);
insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, time, id_doc, id_doc_item) values
    (current_date, 1, 3, 1, 1, 2.345, 10, 1, 8, 101, 101),
    (current_date, 1, 3, 1, 1, 0.5, 5, 0, 4, 101, 101),
    (current_date, 1, 3, 1, 2, 0.335, 3, 0, 2, 101, 101),
    (current_date, 2, 3, 1, 1, 1, 7, 0, 8, 101, 101);
insert into accounts_dep.h_tabel(w_id, month, year, smena, i_type, d1, d2) values
    (1, extract(month from current_date), extract(year from current_date), 1, 0, 8, 4),
    (2, extract(month from current_date), extract(year from current_date), 1, 0, 8, 0);
)SQL";

// The footer as shown: "title=text" for each shown column with a figure, in the shown order.
QStringList footerOf(DBGrid *grid)
{
    QStringList out;
    // shownColumns gives the columns in their shown order; columns whose footer text is empty are
    // skipped, and each kept one is labelled with its header caption.
    for (int c : grid->shownColumns()) {
        const QString text = grid->footerText(c);
        if (!text.isEmpty())
            out << grid->datasetModel()->headerData(c, Qt::Horizontal).toString() + QLatin1Char('=') + text;
    }
    return out;
}

QString labelUnder(DBGrid *grid)
{
    // Searches the whole top-level window of the grid, not only the grid's parent; the "(no
    // label)" text is what the data rows expect for windows without a per-warehouse line.
    const auto *label = grid->window()->findChild<QLabel *>(QStringLiteral("LabelStockValue"));
    return label ? label->text() : QStringLiteral("(no label)");
}

} // namespace

// Each data row names a window by its unit number; withWindow opens it the way its opener does and
// runs the row's checks while the modal is up.
class TestTotals final : public CheckedWindowsTestCase
{
    Q_OBJECT

    // Opens the window as its opener does; hands its grid (and the text under it) to `check`.
    static void withWindow(const QString &window, const std::function<void(DBGrid *)> &check)
    {
        // Windows 42 and 62 are opened on a document: the id is set and the lines dataset opened
        // before the modal is shown, then closed so the next row starts from a closed dataset.
        if (window == QLatin1String("42")) {
            Form42->Tag = 1;
            Form42->RequestId = 201;
            // Document 201 is the request that TotalsSql inserts with its three lines.
            Form42->app_spec->setParam(QStringLiteral("id_app_doc"), 201);
            Form42->app_spec->open();
            // The callback is registered before the window is shown, so it runs against the open
            // dialog.
            Platform::Testing::onModal(QStringLiteral("TForm42"),
                                       [&](QDialog *) { check(Form42->ui()->DBGridEh1); });
            Platform::showModal(Form42);
            Form42->app_spec->close();
        } else if (window == QLatin1String("62")) {
            Form62->RequestId = 301;
            Form62->purchase_spec->setParam(QStringLiteral("id_purchase_doc"), 301);
            Form62->purchase_spec->open();
            Platform::Testing::onModal(QStringLiteral("TForm62"),
                                       [&](QDialog *) { check(Form62->ui()->DBGridEh1); });
            Platform::showModal(Form62);
            Form62->purchase_spec->close();
        } else if (window == QLatin1String("36")) {
            // The stock windows are reached through main menu items, as a user opens them.
            Platform::Testing::onModal(QStringLiteral("TForm36"),
                                       [&](QDialog *) { check(Form36->ui()->DBGridEh1); });
            Form1->item(QStringLiteral("N15"))->trigger();
        } else if (window == QLatin1String("50")) {
            Platform::Testing::onModal(QStringLiteral("TForm50"),
                                       [&](QDialog *) { check(Form50->ui()->DBGridEh1); });
            Form1->item(QStringLiteral("N14"))->trigger();
        } else if (window.startsWith(QLatin1String("45"))) {
            // All four shift datasets get the same OK parameter before the production log opens.
            for (Dataset *s :
                 {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4})
                s->setParam(QStringLiteral("OK"), QStringLiteral("ta"));
            Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
                // "45/2" switches to shift 2 before checking; RadioButton1 is clicked afterwards
                // so the next row finds the log on shift 1.
                if (window.endsWith(QLatin1String("/2")))
                    Form45->ui()->RadioButton2->click();
                check(Form45->ui()->DBGrid2);
                Form45->ui()->RadioButton1->click();
            });
            Platform::showModal(Form45);
        } else if (window == QLatin1String("78")) {
            Platform::Testing::onModal(QStringLiteral("TForm78"),
                                       [&](QDialog *) { check(Form78->ui()->DBGrid1); });
            // Both timesheets open on the current date, the day on which TotalsSql files its shift
            // rows and timesheet hours.
            TForm78::OpenView(TForm78::Piecework, QDate::currentDate());
        } else if (window == QLatin1String("19")) {
            Platform::Testing::onModal(QStringLiteral("TForm19"),
                                       [&](QDialog *) { check(Form19->ui()->DBGrid1); });
            TForm19::OpenFor(QDate::currentDate());
        } else {
            // A window name without a branch fails here; the check never runs, so the caller's
            // checked flag also stays false.
            QFAIL("unknown window");
        }
    }

private Q_SLOTS:
    void init()
    {
        CheckedWindowsTestCase::init();
        Windows::Shop::load();
        // TotalsSql runs after the shop is loaded because it updates stock rows and refers to
        // persons, items and stocks it does not insert itself.
        SQL_EXEC(QString::fromUtf8(TotalsSql));
    }

    void footerShowsTotals_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("footer");
        QTest::addColumn<QString>("under");
        const QString none = QStringLiteral("(no label)");
        // Two rows (the item's two lines at one price are one row): 5 × 10,10 + 7 × 0,333.
        QTest::newRow("request lines") << "42" << QStringList({"Изделие=Итого: 2", "Сумма=52,83"}) << none;
        // 3,5 × 10,005 = 35,0175 plus 4 × 0,125 = 0,50 gives 35,5175, shown as 35,52.
        QTest::newRow("purchase request") << "62" << QStringList({"МТР=Итого", "Сумма=35,52"}) << none;
        // 100 × 92,50 + 10 × 0,333 in raw material, 2,5 × 4,13 in the blanks' warehouse.
        QTest::newRow("raw material and blanks stock")
            << "36" << QStringList({"ТМЦ=Итого", "Стоимость=9263,65"})
            << QStringLiteral("Стоимость по складам: Склад заготовок — 10,32; Склад сырья — 9253,33");
        // The finished goods use the whole count: 4 × 250,125 = 1000,50, not the unreserved 3 ×
        // 250,125; with the blanks' 10,32 that makes 1010,82.
        QTest::newRow("finished goods and blanks stock")
            << "50" << QStringList({"Продукция=Итого", "Стоимость=1010,82"})
            << QStringLiteral("Стоимость по складам: Склад ГП — 1000,50; Склад заготовок — 10,32");
        // Shift 1: 21,11 + 2,50 + 1,01; the day adds shift 2's 7,00.
        QTest::newRow("production log, shift 1")
            << "45/1"
            << QStringList({"Фамилия И.О.=Итого за смену", "Марка изделия=За день: 25 шт., брак 1, 31,62 р.",
                            "Часы=14", "Кол-во=18", "Брак=1", "Итого (р.)=24,62"})
            << none;
        // Shift 2 has one row, 7 × 1,00 for 8 hours; the day line is the same as in shift 1
        // because it covers both shifts: 18 + 7 pieces and 24,62 + 7,00.
        QTest::newRow("production log, shift 2")
            << "45/2"
            << QStringList({"Фамилия И.О.=Итого за смену", "Марка изделия=За день: 25 шт., брак 1, 31,62 р.",
                            "Часы=8", "Кол-во=7", "Брак=0", "Итого (р.)=7,00"})
            << none;
        // The month's earnings per worker as the timesheet rounds them: 30,61 and 1,01.
        QTest::newRow("piecework timesheet")
            << "78" << QStringList({"Фамилия И. О.=Итого", "Итого (р.)=31,62", "Итого (ч.)=22"}) << none;
        // Hours per day over both workers: day 1 is 8 + 8 = 16 and day 2 is 4 + 0 = 4, 20 in all.
        QTest::newRow("hours timesheet")
            << "19" << QStringList({"Фамилия И. О.=Итого", "Итого=20", "1=16", "2=4"}) << none;
    }

    void footerShowsTotals()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, footer);
        QFETCH(QString, under);
        bool checked = false;
        withWindow(window, [&](DBGrid *grid) {
            // Set first so that the check below fails when the window never opened and the
            // callback never ran.
            checked = true;
            QVERIFY(grid->footerVisible());
            QVERIFY(grid->footer()->isVisible());
            // The footer as it reads on screen, before day columns with no hours are dropped.
            QStringList shown = footerOf(grid);
            // Days without hours sum to 0: only the days with some are listed.
            shown.removeIf(
                [](const QString &s) { return s.endsWith(QLatin1String("=0")) && s.at(0).isDigit(); });
            QCOMPARE(shown, footer);
            QCOMPARE(labelUnder(grid), under);
        });
        QVERIFY(checked);
    }

    // A month's totals stay in a window that fits a 1366 × 768 screen: they stand after the name.
    void timesheetTotalsStayInView()
    {
        withWindow(QStringLiteral("78"), [](DBGrid *grid) {
            const QVector<int> shown = grid->shownColumns();
            // Position 0 of shownColumns is the leftmost shown column, so the name comes first
            // with the money and hours totals right after it.
            QCOMPARE(grid->datasetModel()->fieldOf(shown[0]), QStringLiteral("fio"));
            QCOMPARE(grid->datasetModel()->fieldOf(shown[1]), QStringLiteral("f_price"));
            QCOMPARE(grid->datasetModel()->fieldOf(shown[2]), QStringLiteral("i_time"));
            QVERIFY(grid->window()->width() <= 1366);
        });
        withWindow(QStringLiteral("19"), [](DBGrid *grid) {
            const QVector<int> shown = grid->shownColumns();
            QCOMPARE(grid->datasetModel()->fieldOf(shown[1]), QStringLiteral("summ"));
            QVERIFY(grid->window()->width() <= 1366);
        });
    }
};

QTEST_MAIN(TestTotals)
#include "tst_totals.moc"
