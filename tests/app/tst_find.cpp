// Finding things in the lists a plant works in all day: the registers' period and search, the
// stock windows' item and colour boxes, the item chooser of receipt and purchase lines and the
// shipping line chooser.
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit63.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "shipping/Unit67.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit3.h"
#include "ui_Unit40.h"
#include "ui_Unit42.h"
#include "ui_Unit63.h"
#include "ui_Unit69.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit40.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace Windows;

namespace {

// Ids used in the inserts below: Planner as the person of each document, FinishedStore as a store
// or department, Shelf as the item of request lines, and Ral7024 and Ral5005 as colours.
const int Planner = 2, FinishedStore = 6, Shelf = 13, Ral7024 = 7, Ral5005 = 8;

// Two names a search must tell apart: an apostrophe and "%" in one, the digits of "100%" in the other.
const QString NameA = QStringLiteral("ООО О'Брайен 100%");
// NameB contains "100" followed by "0". A search for "100%" that read % as an SQL LIKE wildcard
// would match it, so NameA alone being found shows that "%" is taken literally.
const QString NameB = QStringLiteral("Завод 1000");

int insertId(const QString &sql)
{
    // "returning id" makes the insert yield the new row's id, which scalar reads as the result.
    return Fixture::scalar(sql + QStringLiteral(" returning id")).toInt();
}

QString day(const QDate &d)
{
    // The ISO date text becomes an SQL literal, so each call site can append "::date" or an
    // interval to it.
    return SqlText(d.toString(Qt::ISODate));
}

int contractor(const QString &name)
{
    // Each call inserts a new legal person, so the same name given twice makes two separate
    // contractors.
    return insertId(QStringLiteral("insert into cmn_contractor.jur_person(s_full_caption) values (%1)")
                        .arg(SqlText(name)));
}

// A register as its opener shows it: how a document of a day and a counterparty name is made, and
// how the window is opened (the function runs while it is shown).
struct Register
{
    // This is the class name that shown() matches against the visible top-level windows.
    const char *window;
    // Inserts one document dated the given day with the given counterparty name and returns its
    // id.
    std::function<int(const QDate &, const QString &)> document;
    // Opens the register and runs the given function while the window is shown.
    std::function<void(const std::function<void()> &)> open;
    // Returns the dataset behind the register's grid; it is read only while the window is open.
    std::function<Dataset *()> list;
};

QDialog *shown(const char *window)
{
    // Returns the first visible top-level window with that class name, or null if there is none.
    // It is also null when that window is not a QDialog.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->metaObject()->className() == QByteArray(window))
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

Register registerOf(const QString &window)
{
    // "41", "37", "51" and "60" pick their registers. Any other text falls through to the shipping
    // register TForm67.
    if (window == QLatin1String("41"))
        return {"TForm41",
                [](const QDate &d, const QString &name) {
                    // The time 23:59 puts the document at the very end of its day, so the period's
                    // end date must cover the whole day for the document to be listed.
                    return insertId(
                        QStringLiteral("insert into mnf_app.app_doc(d_date, id_jur_person, id_person) "
                                       "values (%1::date + time '23:59', %2, %3)")
                            .arg(day(d))
                            .arg(contractor(name))
                            .arg(Planner));
                },
                [](const std::function<void()> &f) { withRequestRegister([&](Ui::TForm41 *) { f(); }); },
                [] { return DataModule6->app_doc; }};
    if (window == QLatin1String("37"))
        return {"TForm37",
                [](const QDate &d, const QString &name) {
                    const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
                    return insertId(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                                   "id_department) values (%1, %2, %3)")
                                        .arg(day(d))
                                        .arg(contractor(name))
                                        .arg(store));
                },
                [](const std::function<void()> &f) { withReceiptRegister([&](Ui::TForm37 *) { f(); }); },
                [] { return DataModule6->stock_in; }};
    if (window == QLatin1String("51"))
        return {"TForm51",
                [](const QDate &d, const QString &name) {
                    // In this register the counterparty is a department found by the name and
                    // stored in id_jur_pers, and the store is FinishedStore.
                    return insertId(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                                   "id_department) values (%1, %2, %3)")
                                        .arg(day(d))
                                        .arg(Fixture::department(name))
                                        .arg(FinishedStore));
                },
                [](const std::function<void()> &f) { withFinishedRegister([&](Ui::TForm51 *) { f(); }); },
                [] { return Form51->stock_in; }};
    if (window == QLatin1String("60"))
        return {"TForm60",
                [](const QDate &d, const QString &name) {
                    return insertId(
                        QStringLiteral("insert into stk_purchase.purchase_doc(d_date, id_jur_person, "
                                       "id_person) values (%1::date, %2, %3)")
                            .arg(day(d))
                            .arg(contractor(name))
                            .arg(Planner));
                },
                [](const std::function<void()> &f) { withPurchaseRegister([&](Ui::TForm60 *) { f(); }); },
                [] { return Form60->purchase_doc; }};
    return {"TForm67",
            [](const QDate &d, const QString &name) {
                // d_datetime is at the end of the given day and date_out is 30 days later. The
                // registers test then shows that the period filters on the day the document was
                // made.
                return insertId(
                    // Made that day, to ship a month later: the period is of the day it was made.
                    QStringLiteral(
                        "insert into stk_stocks.stock_out(d_datetime, date_out, id_jur_pers, id_person) "
                        "values (%1::date + time '23:59', %1::date + 30, %2, %3)")
                        .arg(day(d))
                        .arg(contractor(name))
                        .arg(Planner));
            },
            [](const std::function<void()> &f) { withShipmentRegister(32, f); },
            [] { return Form67->stock_out; }};
}

QStringList ids(std::initializer_list<int> list)
{
    QStringList out;
    for (int id : list)
        out << QString::number(id);
    // Both lists are sorted so comparisons ignore the order in which the grid lists rows.
    out.sort();
    return out;
}

QStringList shownIds(Dataset *ds)
{
    QStringList out = Fixture::column(ds, "id");
    out.sort();
    return out;
}

} // namespace

class TestFind final : public DemoWindowsTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void registers_data()
    {
        QTest::addColumn<QString>("window");
        // The same registers test runs once for each of these five windows.
        for (const char *w : {"41", "37", "51", "60", "67"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    // Both days of the period count, the days either side do not; a number finds its document, a
    // part of the name finds the documents of that name (an apostrophe and "%" taken literally); a
    // reversed period is refused and the list stays as it was.
    void registers()
    {
        QFETCH(QString, window);
        const Register r = registerOf(window);
        // Far from the demo plant's documents, which are all of the last weeks.
        const QDate from = QDate::currentDate().addDays(-200), to = QDate::currentDate().addDays(-190);
        // first and last sit exactly on the period's bounds, before and after one day outside
        // them, and recent is today, inside the default period.
        const int first = r.document(from, NameA);
        const int last = r.document(to, NameB);
        const int before = r.document(from.addDays(-1), NameA);
        const int after = r.document(to.addDays(1), NameB);
        const int recent = r.document(QDate::currentDate(), NameA);
        r.open([&] {
            QDialog *w = shown(r.window);
            QVERIFY(w);
            auto *start = w->findChild<QDateEdit *>(QStringLiteral("DTPicker1"));
            auto *end = w->findChild<QDateEdit *>(QStringLiteral("DTPicker2"));
            auto *search = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QVERIFY(start && end && search);
            Dataset *ds = r.list();
            // Opened for the last three months up to today.
            QCOMPARE(start->date(), QDate::currentDate().addMonths(-3));
            QCOMPARE(end->date(), QDate::currentDate());
            // The default period includes today's document but not the one made 200 days back.
            QVERIFY(Fixture::column(ds, "id").contains(QString::number(recent)));
            QVERIFY(!Fixture::column(ds, "id").contains(QString::number(first)));

            start->setDate(from);
            end->setDate(to);
            // Both bounds are inclusive, and the documents one day outside them are left out.
            QCOMPARE(shownIds(ds), ids({first, last}));
            Q_UNUSED(before);
            Q_UNUSED(after);

            // Typed digits are read as a document number and find that one document.
            Fixture::type(search, QString::number(last));
            QCOMPARE(shownIds(ds), ids({last}));
            search->clear();
            Fixture::type(search, QString::number(after)); // outside the period: not read
            QCOMPARE(shownIds(ds), QStringList());
            search->clear();
            // The lower-case text matches NameA, so the search ignores case and takes the
            // apostrophe literally.
            Fixture::type(search, QStringLiteral("о'брайен"));
            QCOMPARE(shownIds(ds), ids({first}));
            search->clear();
            Fixture::type(search, QStringLiteral("100%"));
            QCOMPARE(shownIds(ds), ids({first}));
            search->clear();
            Fixture::type(search, QStringLiteral("1000"));
            QCOMPARE(shownIds(ds), QStringList()); // a number, and no document has it
            search->clear();
            // A middle part of NameB, across the space and into the digits, still matches it,
            // because the text is not a bare number.
            Fixture::type(search, QStringLiteral("од 100"));
            QCOMPARE(shownIds(ds), ids({last}));
            search->clear();
            // Clearing the search brings back the whole period.
            QCOMPARE(shownIds(ds), ids({first, last}));

            // "с" after "по": a clear message, the list as it was.
            Fixture::type(search, QStringLiteral("завод"));
            start->setDate(to.addDays(1));
            // A start date after the end raises exactly one message box with this text, and the
            // list keeps the rows it had for "завод".
            QCOMPARE(boxTexts(), QStringList({QStringLiteral("Начало периода позже его конца!")}));
            QCOMPARE(shownIds(ds), ids({last}));
            start->setDate(from.addDays(-1));
            // The period becomes valid again, but the search for "завод" still holds, so "before",
            // which is of NameA, does not show until the box is cleared.
            QCOMPARE(shownIds(ds), ids({last}));
            search->clear();
            QCOMPARE(shownIds(ds), ids({before, first, last}));
        });
        // The next opening starts over: no search, the last three months.
        r.open([&] {
            QDialog *w = shown(r.window);
            // The window opened again has an empty search, the default start date and today's
            // document.
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
            QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("DTPicker1"))->date(),
                     QDate::currentDate().addMonths(-3));
            QVERIFY(Fixture::column(r.list(), "id").contains(QString::number(recent)));
        });
    }

    void linesSearch_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QString post = QStringLiteral("Стойка стеллажа С-2000"),
                      bracket = QStringLiteral("Кронштейн КР-1");
        for (const char *w : {"42", "69"}) {
            const QString window = QString::fromLatin1(w);
            // The rows for each lines window are: a part of an item name, colour digits of a line
            // in the document, a colour only used in another document, which must find nothing,
            // and an apostrophe with "%", which matches nothing.
            QTest::addRow("%s item", w) << window << QStringLiteral("стойка") << QStringList{post};
            QTest::addRow("%s colour", w) << window << QStringLiteral("9016") << QStringList{bracket};
            QTest::addRow("%s other document's colour", w)
                << window << QStringLiteral("3020") << QStringList();
            QTest::addRow("%s apostrophe", w) << window << QStringLiteral("'%") << QStringList();
        }
    }

    // A window opened for one document searches its lines only.
    void linesSearch()
    {
        QFETCH(QString, window);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // Both lines must be listed before the search. The typed text must leave just the expected
        // names, and clearing it must bring both rows back.
        const auto check = [&](QLineEdit *box, Dataset *ds, const char *field) {
            QStringList all = Fixture::column(ds, field);
            all.sort();
            QCOMPARE(all, QStringList(
                              {QStringLiteral("Кронштейн КР-1"), QStringLiteral("Стойка стеллажа С-2000")}));
            Fixture::type(box, typed);
            QCOMPARE(Fixture::column(ds, field), expected);
            box->clear();
            QCOMPARE(ds->recordCount(), 2);
        };
        if (window == QLatin1String("42")) {
            // Request 1 of the demo plant: a bracket in RAL 9016 and a post; request 2 has RAL 3020.
            withRequestLines(
                1, [&](Ui::TForm42 *lines) { check(lines->Edit2, Form42->app_spec, "ii_s_caption"); });
            return;
        }
        // A new shipping order with two lines of its own in FinishedStore, so the window opened
        // for it lists exactly those two.
        const int order = insertId(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, "
                                                  "date_out) values (%1, 3, current_date)")
                                       .arg(Planner));
        Fixture::exec(
            QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, "
                           "price, id_app_doc, id_app_spec, id_ral) values (%1, 12, %2, 1, 900, 0, 0, 7), "
                           "(%1, 11, %2, 1, 300, 0, 0, 5)")
                .arg(order)
                .arg(FinishedStore));
        // Another shipping request holds a bracket in RAL 3020.
        Fixture::exec(
            QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, "
                           "price, id_app_doc, id_app_spec, id_ral) select max(id), 11, %1, 1, 300, 0, "
                           "0, 6 from stk_stocks.stock_out where id <> %2")
                .arg(FinishedStore)
                .arg(order));
        withShipmentLines(32, order,
                          [&](Ui::TForm69 *lines) { check(lines->Edit2, Form69->app_spec, "s_ii"); });
    }

    void stock_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QStringList>("expected");
        // As with the register names, "100%" must find only the first of these two rows, not the
        // one with "1000".
        const QStringList both{QStringLiteral("Швеллер 100%"), QStringLiteral("Швеллер 1000")};
        for (const char *w : {"36", "50"}) {
            const QString window = QString::fromLatin1(w);
            QTest::addRow("%s item", w) << window << QStringLiteral("швеллер") << QString() << both;
            QTest::addRow("%s percent", w) << window << QStringLiteral("100%") << QString()
                                           << QStringList{QStringLiteral("Швеллер 100%")};
            QTest::addRow("%s apostrophe", w) << window << QStringLiteral("О'Б") << QString()
                                              << QStringList{QStringLiteral("Уголок О'Брайен")};
            // "9999" matches the paint item's name, and both Швеллер rows carry that paint, so the
            // colour box finds both.
            QTest::addRow("%s colour", w) << window << QString() << QStringLiteral("9999") << both;
            QTest::addRow("%s item and colour", w)
                << window << QStringLiteral("1000") << QStringLiteral("тест")
                << QStringList{QStringLiteral("Швеллер 1000")};
            // An item match combined with a colour that no row carries gives an empty list, so the
            // two boxes narrow together.
            QTest::addRow("%s none", w)
                << window << QStringLiteral("швеллер") << QStringLiteral("3020") << QStringList();
        }
    }

    // The item and colour boxes narrow the rows shown as they are typed; emptied, every row the
    // window shows (those with stock or reserve) is back.
    void stock()
    {
        QFETCH(QString, window);
        QFETCH(QString, item);
        QFETCH(QString, colour);
        QFETCH(QStringList, expected);
        const bool raw = window == QLatin1String("36");
        const int store = Fixture::department(QStringLiteral("Склад поиска"), raw ? 1 : 0);
        const int paint = Fixture::item(QStringLiteral("RAL 9999 тест"), 3);
        for (const QString &name : {QStringLiteral("Швеллер 100%"), QStringLiteral("Швеллер 1000")})
            Fixture::exec(
                QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) values "
                               "(%1, %2, %3, 4)")
                    .arg(store)
                    .arg(Fixture::item(name, raw ? 1 : 2))
                    .arg(paint));
        // A row with stock 2 is shown, while the row with 0 must never appear, whether the boxes
        // are filled or not.
        Fixture::stockRow(store, Fixture::item(QStringLiteral("Уголок О'Брайен"), raw ? 1 : 2),
                          QStringLiteral("2"));
        Fixture::stockRow(store, Fixture::item(QStringLiteral("Швеллер пустой"), raw ? 1 : 2),
                          QStringLiteral("0"));
        // Each window keeps its stock list in a different dataset.
        Dataset *ds = raw ? DataModule6->stock : Form50->stock;
        // The handler is set up before the menu action below opens the window, and it runs while
        // that window is modal.
        Platform::Testing::onModal(
            raw ? QStringLiteral("TForm36") : QStringLiteral("TForm50"), [&](QDialog *w) {
                auto *itemBox = w->findChild<QLineEdit *>(QStringLiteral("ed_item"));
                auto *colourBox = w->findChild<QLineEdit *>(QStringLiteral("ed_ral"));
                QVERIFY(itemBox && colourBox);
                // The full row count is kept to check that emptying both boxes restores it.
                const int all = ds->recordCount();
                QVERIFY(!Fixture::column(ds, "ii_caption").contains(QStringLiteral("Швеллер пустой")));
                Fixture::type(itemBox, item);
                Fixture::type(colourBox, colour);
                QStringList found = Fixture::column(ds, "ii_caption");
                found.sort();
                QCOMPARE(found, expected);
                itemBox->clear();
                colourBox->clear();
                QCOMPARE(ds->recordCount(), all);
                QVERIFY(!Fixture::column(ds, "ii_caption").contains(QStringLiteral("Швеллер пустой")));
            });
        // Triggering the main window's menu action opens the stock window, and the handler above
        // runs inside it.
        Form1->item(raw ? QStringLiteral("N15") : QStringLiteral("N14"))->trigger();
    }

    void itemChooser_data()
    {
        QTest::addColumn<int>("opener");
        QTest::newRow("receipt line") << 40;
        QTest::newRow("purchase line") << 63;
    }

    // A bought material and a paint, neither made by a process, are found by the search and can be
    // chosen; a search cleared shows the whole list again.
    void itemChooser()
    {
        QFETCH(int, opener);
        const int wire = Fixture::item(QStringLiteral("Проволока О'Брайен"), 0);
        const int enamel = Fixture::item(QStringLiteral("Эмаль 100%"), 3);
        // The item chooser TForm3 is opened by the line window's Button5Click below. Its handler
        // searches, clears the search, then narrows the list to the wire and presses Button2 to
        // choose it.
        Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) {
            Ui::TForm3 *list = Form3->ui();
            Dataset *ds = DataModule6->inventory_items;
            const int all = ds->recordCount();
            // The paint is in the chooser's list, and the searches below must tell it apart from
            // the wire.
            QVERIFY(Fixture::column(ds, "marka").contains(QStringLiteral("Эмаль 100%")));
            Fixture::type(list->Edit1, QStringLiteral("о'брайен"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({QStringLiteral("Проволока О'Брайен")}));
            list->Edit1->clear();
            // Clearing the search restores the full count of the list.
            QCOMPARE(ds->recordCount(), all);
            Fixture::type(list->Edit1, QStringLiteral("100%"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({QStringLiteral("Эмаль 100%")}));
            list->Edit1->clear();
            QCOMPARE(ds->recordCount(), all);
            Fixture::type(list->Edit1, QStringLiteral("проволока"));
            list->Button2->click();
        });
        if (opener == 40)
            Form40->Button5Click();
        else
            Form63->Button5Click();
        // The choice comes back through the opener's ItemId.
        const int chosen = opener == 40 ? Form40->ItemId : Form63->ItemId;
        QCOMPARE(chosen, wire);
        Q_UNUSED(enamel);
    }

    // The shipping line chooser puts the shipping request's own customer's goods first and names
    // the customer on every row.
    void shippingChooserCustomerFirst()
    {
        // The customer is named NameA, so the search by a part of that name can find it.
        const int customer = contractor(NameA);
        const auto request = [](int jp) {
            return insertId(
                QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (%1, %2)")
                    .arg(jp)
                    .arg(Planner));
        };
        const auto finished = [](int doc, int colour) {
            Fixture::exec(
                QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, "
                               "price, state, accept, accept_stock) values (%1, %2, 5, 5, %3, 10, 500, 3, "
                               "true, 2)")
                    .arg(doc)
                    .arg(Shelf)
                    .arg(colour));
            Fixture::exec(
                QStringLiteral("insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values "
                               "(%1, %2, %3, 5)")
                    .arg(doc)
                    .arg(Shelf)
                    .arg(colour));
        };
        // Three finished requests: two of contractor 1 and the customer's own, inserted between
        // them. The customer's request is neither the first nor the last row inserted, so its
        // place at the top comes from the chooser's ordering.
        finished(request(1), Ral7024);
        const int own = request(customer);
        finished(own, Ral5005);
        finished(request(1), Ral5005);
        // The shipping order is made for the customer, so the chooser has an own customer to put
        // first.
        const int order = insertId(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, "
                                                  "date_out) values (%1, %2, current_date)")
                                       .arg(Planner)
                                       .arg(customer));
        // The lines window is opened for the order, and its Button1 opens the TForm70 chooser,
        // whose handler is set up first.
        withShipmentLines(32, order, [&](Ui::TForm69 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                Dataset *ds = Form70->app_spec;
                QVERIFY(ds->recordCount() >= 3);
                QCOMPARE(Fixture::column(ds, "id_app_doc").value(0), QString::number(own));
                QCOMPARE(Fixture::column(ds, "s_full_caption").value(0), NameA);
                // The customer's name appears on the first row only, and no row has an empty
                // customer name.
                QVERIFY(!Fixture::column(ds, "s_full_caption").mid(1).contains(NameA));
                QVERIFY(!Fixture::column(ds, "s_full_caption").contains(QString()));
                DBGrid *grid = Form70->findChild<DBGrid *>(QStringLiteral("DBGridEh2"));
                // The third grid column is titled "Заказчик".
                QCOMPARE(grid->datasetModel()->headerData(2, Qt::Horizontal).toString(),
                         QStringLiteral("Заказчик"));
                // "Все" as well: the customer's goods stay first.
                Form70->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
                QCOMPARE(Fixture::column(ds, "id_app_doc").value(0), QString::number(own));
                // A search by the customer's name.
                Fixture::type(Form70->findChild<QLineEdit *>(QStringLiteral("Edit2")),
                              QStringLiteral("брайен"));
                // A part of the customer's name leaves only the customer's own request.
                QCOMPARE(Fixture::column(ds, "id_app_doc"), QStringList({QString::number(own)}));
            });
            lines->Button1->click();
        });
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
