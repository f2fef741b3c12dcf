// Stock movement: the transfer window TForm73 and the movement journal TForm74.
#include "app/Unit1.h"
#include "data/Action.h"
#include "data/Numbers.h"
#include "shipping/Unit69.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit73.h"
#include "ui_Unit74.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit73.h"
#include "warehouse/Unit74.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// Tests the stock transfer window and the movement journal window by driving their widgets and
// checking the stock and journal tables with SQL. Each test registers a callback with
// Platform::Testing::onModal before showing a window, because the window runs modally and the
// callback is the only place to act inside it. The helpers read state through Fixture::scalar:
// stockText renders stock rows, moves and lastMove measure the journal, and journalSince renders
// the rows added after a mark. The ids in the class fields come from init and are shared by every
// test, as is the DataModule6->stock dataset. RawFamily is the department-type condition passed as
// the family, so departments of type 1 or 2 can be targets.
const QString RawFamily = QStringLiteral("type =1 OR type =2");

QString stockText(int warehouse, int item, int colour = 0)
{
    return Fixture::scalar(QStringLiteral("select coalesce(string_agg(count::numeric(15,4) || '/' || "
                                          "reserve::numeric(15,4) || '/' || price::numeric(15,2), ';' order "
                                          "by id), '-') from stk_stocks.stock where id_stock=%1 and id_ii=%2 "
                                          "and id_ral=%3")
                               .arg(warehouse)
                               .arg(item)
                               .arg(colour))
        .toString();
}

// Counts every journal row. The tests compare the count before and after an action to see how many
// moves it wrote.
int moves()
{
    return Fixture::scalar(QStringLiteral("select count(*) from stk_stocks.stk_move")).toInt();
}

// The journal's rows from `after` on: warehouse/item/colour/signed quantity|reason|document.
QString journalSince(int after)
{
    return Fixture::scalar(
               QStringLiteral("select coalesce(string_agg(id_stock::int || '/' || id_ii::int || '/' || "
                              "id_ral::int || '/' || cnt::float8 || '|' || s_reason || '|' || "
                              "s_doc, ';' order by id), '') from stk_stocks.stk_move where id > %1")
                   .arg(after))
        .toString();
}

// Gives the newest journal id, or 0 on an empty journal, to use as the mark for journalSince.
int lastMove()
{
    return Fixture::scalar(QStringLiteral("select coalesce(max(id), 0) from stk_stocks.stk_move")).toInt();
}

// Appends the returning clause, so the sql passed in must be a single insert with no returning
// clause of its own.
int insertId(const QString &sql)
{
    return Fixture::scalar(sql + QStringLiteral(" returning id")).toInt();
}

// Opens the transfer window for the stock row, as the raw-material warehouse does, and runs `inWindow`.
void transfer(int row, const std::function<void(Ui::TForm73 *)> &inWindow)
{
    // The window is given this dataset positioned on the row to move, so the dataset must be open
    // and located before showFor.
    Dataset *ds = DataModule6->stock;
    ds->open();
    // A failed locate returns from this helper before the window is shown.
    QVERIFY(ds->locate(QStringLiteral("id"), row));
    // Registered before showFor because showFor does not return until the modal window is done.
    Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *) { inWindow(Form73->ui()); });
    Form73->showFor(36, ds, RawFamily);
    QVERIFY(!Form73->Stock->active()); // the opener's part closes what it opened
    QVERIFY(!Form73->Stock->filtered());
    // Closing leaves the shared dataset closed, so each call reopens it with fresh data.
    ds->close();
}

void chooseTarget(Ui::TForm73 *w, const QString &warehouse)
{
    // findText returns -1 for a name that is not listed, and setting -1 leaves nothing chosen.
    const int index = w->cb_stock->findText(warehouse);
    w->cb_stock->setCurrentIndex(index);
    // Qt emits activated only on user interaction, so a programmatic choice must emit it itself
    // for the window to react, for example by refreshing DBText3.
    Q_EMIT w->cb_stock->activated(index);
}

} // namespace

// The fields hold the ids of the departments and of the sheet item that init creates. They are
// read again before every test function and every data row.
class TestMovement final : public WindowsTestCase
{
    Q_OBJECT
    int m_raw = 0, m_blanks = 0, m_other = 0, m_finished = 0, m_sheet = 0;

private Q_SLOTS:
    // Qt Test calls init before each test function and before each data row.
    void init()
    {
        DbTestCase::init();
        // The second argument is compared against RawFamily: types 2 and 1 fall within "type =1 OR
        // type =2", while the finished-goods warehouse of type 0 does not.
        m_raw = Fixture::department(QStringLiteral("Склад сырья"), 2);
        m_blanks = Fixture::department(QStringLiteral("Склад заготовок"), 1);
        m_other = Fixture::department(QStringLiteral("Склад сырья №2"), 2);
        m_finished = Fixture::department(QStringLiteral("Склад ГП"), 0);
        m_sheet = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
    }

    void openingShowsTheRowAndTheFamily()
    {
        // 10 held with 3 reserved leaves 7 free, and 92.5 is the price.
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"),
                                          QStringLiteral("92.5"));
        Fixture::stockRow(m_blanks, m_sheet, QStringLiteral("4"), QStringLiteral("1"));
        transfer(row, [&](Ui::TForm73 *w) {
            QCOMPARE(w->GroupBox1->title(), QStringLiteral("Лист 2 мм"));
            QCOMPARE(w->DBText1->text(), QStringLiteral("Склад сырья"));
            // The free quantity is 10 − 3 = 7, and the quantity field is preset to the same value.
            QCOMPARE(w->DBText2->text(), QStringLiteral("7"));
            QCOMPARE(w->Edit1->text(), QStringLiteral("7"));
            // No target is preselected, so confirming without a choice is refused, as in refusals.
            QCOMPARE(w->cb_stock->currentIndex(), -1);
            QStringList targets;
            for (int i = 0; i < w->cb_stock->count(); ++i)
                targets << w->cb_stock->itemText(i);
            // Sorted so that the test does not depend on the order of the list. The source
            // warehouse itself is listed, and choosing it is refused only on confirm.
            targets.sort();
            // The finished-goods warehouse is of another family.
            QCOMPARE(targets, QStringList({"Склад заготовок", "Склад сырья", "Склад сырья №2"}));
            // DBText3 shows the free quantity the chosen target already holds: 4 − 1 = 3 in
            // blanks, and 0 where there is no row.
            chooseTarget(w, QStringLiteral("Склад заготовок"));
            QCOMPARE(w->DBText3->text(), QStringLiteral("3"));
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            QCOMPARE(w->DBText3->text(), QStringLiteral("0"));
        });
        // Opening the window and choosing targets raised no message box.
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void transfersThereAndBack()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"),
                                          QStringLiteral("92.5"));
        // The whole free quantity (the preset) into a warehouse that never held the item.
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            // Confirming the preset 7 closes the window.
            w->Button1->click();
            QVERIFY(!Form73->isVisible());
        });
        // The source count drops from 10 to 3 while its reserve of 3 stays, and the target gets a
        // new row carrying the source price.
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("3.0000/3.0000/92.50"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("7.0000/0.0000/92.50"));
        // Part of it back into the row it came from: quantity only, the price stays.
        Fixture::exec(QStringLiteral("update stk_stocks.stock set price=100 where id_stock=%1").arg(m_other));
        // The transfer created the only stock row of the second warehouse.
        const int back =
            Fixture::scalar(QStringLiteral("select id from stk_stocks.stock where id_stock=%1").arg(m_other))
                .toInt();
        transfer(back, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья"));
            // The comma is read as a decimal separator: the source gets 3 + 2.5 = 5.5 and the
            // second warehouse keeps 7 − 2.5 = 4.5.
            w->Edit1->setText(QStringLiteral("2,5"));
            w->Button1->click();
        });
        // The existing source row keeps its own price of 92.50 instead of taking the 100.
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("5.5000/3.0000/92.50"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("4.5000/0.0000/100.00"));
        QCOMPARE(moves(), 1 + 2 + 2); // the first row, then two moves a transfer
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void wholeFreeQuantityMoves_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("free");
        // The stock keeps 6 places: the preset is moved as it stands, not rounded to 4 up (more than
        // is free) or down (a remainder left behind).
        QTest::newRow("six places") << "10.123456"
                                    << "7.123456";
        QTest::newRow("five places") << "10.12344"
                                     << "7.12344";
        QTest::newRow("whole") << "10"
                               << "7";
    }

    void wholeFreeQuantityMoves()
    {
        QFETCH(QString, count);
        QFETCH(QString, free);
        const int row = Fixture::stockRow(m_raw, m_sheet, count, QStringLiteral("3"));
        transfer(row, [&](Ui::TForm73 *w) {
            // Compared as numbers, not text, so only the value of the preset matters. For example,
            // 10.12344 − 3 gives 7.12344.
            QCOMPARE(Numbers::readNumber(w->Edit1->text()), Numbers::readNumber(free));
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            w->Button1->click();
            QVERIFY(!Form73->isVisible());
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // Reads count − reserve as a double for the sheet in one warehouse. It assumes each
        // warehouse holds a single sheet row.
        const auto freeIn = [&](int warehouse) {
            return Fixture::scalar(QStringLiteral("select (count - reserve)::float8 from stk_stocks.stock "
                                                  "where id_stock=%1 and id_ii=%2")
                                       .arg(warehouse)
                                       .arg(m_sheet))
                .toDouble();
        };
        // Exactly zero means the whole free quantity left, with no remainder.
        QCOMPARE(freeIn(m_raw), 0.0);
        QCOMPARE(freeIn(m_other), free.toDouble());
    }

    void finishedGoodsKeepTheirColour()
    {
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        // The painted row costs 310 in all and records the parts 225, 61 and 24, so the test can
        // check that they are carried over.
        const int painted =
            Fixture::scalar(QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count, price, "
                                           "gds_price, job_price, ral_price, id_ral) values (%1, %2, 6, "
                                           "310, 225, 61, 24, %3) returning id")
                                .arg(m_finished)
                                .arg(m_sheet)
                                .arg(paint))
                .toInt();
        const int target = Fixture::department(QStringLiteral("Склад ГП №2"), 0);
        // An unpainted row of the same item in the target, with colour 0, which must not receive
        // the painted pieces.
        Fixture::stockRow(target, m_sheet, QStringLiteral("1")); // unpainted, another row
        Dataset *ds = DataModule6->stock;
        // The dataset's own SQL is kept so it can be restored after the window closes.
        const QString kept = ds->sql();
        // Swaps the raw-material family condition for type 0 so the finished-goods row can be
        // located. If the text is not found, the SQL stays unchanged and the locate fails.
        ds->setSql(QString(kept).replace(QStringLiteral("(d.\"type\" =2 or d.\"type\" =1)"),
                                         QStringLiteral("d.\"type\" =0")));
        ds->open();
        QVERIFY(ds->locate(QStringLiteral("id"), painted));
        // The window is opened directly because transfer fixes the family, the first argument and
        // the dataset SQL.
        Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *) {
            chooseTarget(Form73->ui(), QStringLiteral("Склад ГП №2"));
            // The target holds none in this colour: its unpainted row is another product.
            QCOMPARE(Form73->ui()->DBText3->text(), QStringLiteral("0"));
            Form73->ui()->Edit1->setText(QStringLiteral("4"));
            Form73->ui()->Button1->click();
        });
        // The family 1 or 0 lists the second finished-goods warehouse as a target.
        Form73->showFor(50, ds, QStringLiteral("type =1 OR type =0"));
        ds->close();
        // Restored before the assertions, so a failing comparison does not leave the shared
        // dataset's SQL altered.
        ds->setSql(kept);
        // The 4 pieces land in a new row of colour paint at the painted price.
        QCOMPARE(stockText(target, m_sheet, paint), QStringLiteral("4.0000/0.0000/310.00"));
        QCOMPARE(stockText(target, m_sheet), QStringLiteral("1.0000/0.0000/0.00"));
        // All three cost parts are copied to the new row.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select gds_price || '/' || job_price || '/' || ral_price from "
                                           "stk_stocks.stock where id_stock=%1 and id_ral=%2")
                                .arg(target)
                                .arg(paint))
                .toString(),
            QStringLiteral("225.0000/61.0000/24.0000"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        const QString more = QStringLiteral("Недостаточно ресурсов для передачи!");
        const QString none = QStringLiteral("Укажите количество для перемещения больше нуля!");
        // The free quantity is 10 − 3 = 7, so 8 exceeds it even though 10 are held.
        QTest::newRow("reserved pieces") << "Склад сырья №2"
                                         << "8" << more;
        QTest::newRow("zero") << "Склад сырья №2"
                              << "0" << none;
        QTest::newRow("negative") << "Склад сырья №2"
                                  << "-1" << none;
        // Text that does not read as a number gets the same message as zero, just as the empty
        // text below does.
        QTest::newRow("unreadable") << "Склад сырья №2"
                                    << "1,2,3" << none;
        QTest::newRow("empty") << "Склад сырья №2"
                               << "" << none;
        // The source warehouse is offered as a target but refused on confirm.
        QTest::newRow("same warehouse") << "Склад сырья"
                                        << "1"
                                        << "Склад прихода совпадает со складом списания!";
        // An empty target skips chooseTarget and leaves the combo box at -1.
        QTest::newRow("no target") << ""
                                   << "1"
                                   << "Выберите склад прихода!";
    }
    void refusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"));
        const int before = moves();
        transfer(row, [&](Ui::TForm73 *w) {
            if (!target.isEmpty())
                chooseTarget(w, target);
            w->Edit1->setText(quantity);
            w->Button1->click();
            // After a refusal the window stays open so the user can correct the input.
            QVERIFY(Form73->isVisible());
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Each refusal shows exactly one box.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        // The row is untouched, and its price reads 0.00 because stockRow was given none.
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("10.0000/3.0000/0.00"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("-"));
        // A refusal writes no journal row.
        QCOMPARE(moves(), before);
        // No transaction is left open, whichever check refused.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    // Another storekeeper moves the free pieces while the window is open.
    void freeStockTakenMeanwhile()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"));
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            // The reserve changes after the window showed 7 free. The click must read the row
            // again: 10 − 8 = 2 is less than the preset 7.
            Fixture::adminExec(QStringLiteral("update stk_stocks.stock set reserve=8 where id=%1").arg(row));
            w->Button1->click(); // 7 are no longer free
        });
        QCOMPARE(Platform::Testing::shownBoxes().value(0).text,
                 QStringLiteral("Недостаточно ресурсов для передачи!"));
        // The count stays 10 with the new reserve, so nothing moved in part.
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("10.0000/8.0000/0.00"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("-"));
    }

    void actionsNameTheirDocument_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("receipt") << "Приход";
        QTest::newRow("finished goods") << "Приход ГП";
        QTest::newRow("transfer") << "Перемещение";
        QTest::newRow("shipment") << "Отгрузка";
    }

    // Every action that moves stock names why and the document it comes from, in each journal row.
    void actionsNameTheirDocument()
    {
        QFETCH(QString, action);
        // Painted posts, a customer, a person and a request serve the finished-goods and shipment
        // branches.
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        const int post = Fixture::item(QStringLiteral("Столб"), 1);
        // This row's own insert journals a move before the mark is taken below, so journalSince
        // leaves it out.
        const int raw = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"));
        const int customer = insertId(
            QStringLiteral("insert into cmn_contractor.jur_person(s_full_caption) values ('ООО Ромашка')"));
        const int person =
            insertId(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Иванов И. И.')"));
        const int request =
            insertId(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, state) "
                                    "values (%1, %2, 4)")
                         .arg(customer)
                         .arg(person));
        // Every move the chosen action writes has an id above this mark.
        int move = lastMove();
        Connection *db = DataModule6->ADO_DB;
        QString expected;
        if (action == QStringLiteral("Приход")) {
            const int order =
                insertId(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                        "id_department, id_accomp_doc) values ('2025-04-01', %2, "
                                        "%1, '0')")
                             .arg(m_raw)
                             .arg(customer));
            const int line =
                insertId(QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, "
                                        "cnt_gds, price) values (%1, %2, %3, 5, 90)")
                             .arg(order)
                             .arg(m_sheet)
                             .arg(Fixture::msm()));
            // The receipt line is accepted inside an Action that is committed explicitly. The
            // reason and document end up in the journal row, as expected checks.
            Action a(db);
            QVERIFY(AcceptReceiptLine(db, line));
            a.commit();
            // One row, +5 of sheet at colour 0, naming the order and its line.
            expected = QStringLiteral("%1/%2/0/5|Приход|Приходный ордер № %3, строка %4")
                           .arg(m_raw)
                           .arg(m_sheet)
                           .arg(order)
                           .arg(line);
        } else if (action == QStringLiteral("Приход ГП")) {
            // A request line for 3 posts in colour paint, all 3 done.
            const int line =
                insertId(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, "
                                        "id_ral, state, accept_stock, job_price, gds_price) values "
                                        "(%1, %2, 3, 3, %3, 3, 1, 30, 60)")
                             .arg(request)
                             .arg(post)
                             .arg(paint));
            const int order =
                insertId(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                        "id_department, id_accomp_doc) values ('2025-04-01', %2, "
                                        "%1, '0')")
                             .arg(m_finished)
                             .arg(customer));
            Action a(db);
            QVERIFY(ReceiveFinishedLine(db, line, order, m_finished));
            a.commit();
            // The finished goods arrive with their colour, and the document names the order and
            // the request line.
            expected = QStringLiteral("%1/%2/%3/3|Приход ГП|Приходный ордер № %4, строка заявки %5")
                           .arg(m_finished)
                           .arg(post)
                           .arg(paint)
                           .arg(order)
                           .arg(line);
        } else if (action == QStringLiteral("Перемещение")) {
            transfer(raw, [&](Ui::TForm73 *w) {
                chooseTarget(w, QStringLiteral("Склад сырья №2"));
                w->Edit1->setText(QStringLiteral("4"));
                w->Button1->click();
            });
            const QString doc =
                QStringLiteral("|Перемещение|Со склада «Склад сырья» на склад «Склад сырья №2»");
            // A transfer writes two rows in id order: the source's −4 first, then the target's +4,
            // both with the same document text.
            expected = QStringLiteral("%1/%2/0/-4").arg(m_raw).arg(m_sheet) + doc + QStringLiteral(";") +
                       QStringLiteral("%1/%2/0/4").arg(m_other).arg(m_sheet) + doc;
        } else {
            // These direct inserts journal their own moves, which is why the mark is taken again
            // below.
            Fixture::exec(
                QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve) "
                               "values (%1, %2, %3, 5, 2)")
                    .arg(m_finished)
                    .arg(post)
                    .arg(paint));
            Fixture::exec(QStringLiteral("insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt, "
                                         "shipped) values (%1, %2, %3, 2, 2)")
                              .arg(request)
                              .arg(post)
                              .arg(paint));
            const int order =
                insertId(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, "
                                        "id_department) values (%2, %3, %1)")
                             .arg(m_finished)
                             .arg(person)
                             .arg(customer));
            const int line =
                insertId(QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, "
                                        "id_stock, cnt_gds, id_app_doc, id_ral) values (%1, %2, %3, "
                                        "2, %4, %5)")
                             .arg(order)
                             .arg(post)
                             .arg(m_finished)
                             .arg(request)
                             .arg(paint));
            // A fresh mark after the setup, so only ShipLine's move is compared.
            move = lastMove();
            Action a(db);
            QVERIFY(ShipLine(db, line));
            a.commit();
            // Shipping 2 writes one −2 row for the painted finished goods.
            expected = QStringLiteral("%1/%2/%3/-2|Отгрузка|Расходная накладная № %4, строка %5")
                           .arg(m_finished)
                           .arg(post)
                           .arg(paint)
                           .arg(order)
                           .arg(line);
        }
        QCOMPARE(journalSince(move), expected);
        // The note ends with its transaction: a change made afterwards names nothing.
        const int after = lastMove();
        Fixture::exec(QStringLiteral("update stk_stocks.stock set count=count+1 where id=%1").arg(raw));
        // The trailing "||" means an empty reason and an empty document. A null there would make
        // the concatenation null, and string_agg would drop the row.
        QCOMPARE(journalSince(after), QStringLiteral("%1/%2/0/1||").arg(m_raw).arg(m_sheet));
    }

    // A stock row that changes colour leaves the old colour and enters the new one.
    void journalKeepsTheColour()
    {
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        // Inserting the row journals +6 at colour 0 before the mark is taken.
        const int row = Fixture::stockRow(m_finished, m_sheet, QStringLiteral("6"));
        const int move = lastMove();
        // Changing only the colour writes a −6 row at colour 0 and a +6 row at the new colour,
        // both with no reason or document.
        Fixture::exec(
            QStringLiteral("update stk_stocks.stock set id_ral=%1 where id=%2").arg(paint).arg(row));
        QCOMPARE(journalSince(move),
                 QStringLiteral("%1/%2/0/-6||;%1/%2/%3/6||").arg(m_finished).arg(m_sheet).arg(paint));
    }

    void journalFilters_data()
    {
        QTest::addColumn<int>("monthsBack");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("counts");
        // Rows: 10 of sheet into the raw-material warehouse today by keeper1; 6 painted posts into
        // finished goods ten days ago by keeper2; 3 of sheet into the second raw-material
        // warehouse four months ago by keeper2.
        QTest::newRow("the last three months") << 3 << ""
                                               << ""
                                               << ""
                                               << "" << QStringList({"10", "6"});
        QTest::newRow("a longer period") << 5 << ""
                                         << ""
                                         << ""
                                         << "" << QStringList({"10", "6", "3"});
        QTest::newRow("warehouse") << 5 << "Склад сырья №2"
                                   << ""
                                   << ""
                                   << "" << QStringList({"3"});
        QTest::newRow("item") << 5 << ""
                              << "Лист"
                              << ""
                              << "" << QStringList({"10", "3"});
        // Case does not matter in the item filter.
        QTest::newRow("item in other letters") << 5 << ""
                                               << "ЛИСТ 2"
                                               << ""
                                               << "" << QStringList({"10", "3"});
        // The colour filter matches the colour item's name.
        QTest::newRow("colour") << 5 << ""
                                << ""
                                << "RAL"
                                << "" << QStringList({"6"});
        QTest::newRow("user") << 5 << ""
                              << ""
                              << ""
                              << "keeper2" << QStringList({"6", "3"});
        QTest::newRow("combined") << 5 << ""
                                  << "Лист"
                                  << ""
                                  << "keeper2" << QStringList({"3"});
        // The only sheet row by keeper2 is four months old, so a three-month period leaves
        // nothing.
        QTest::newRow("combined in period") << 3 << ""
                                            << "Лист"
                                            << ""
                                            << "keeper2" << QStringList();
        // The quote and dashes are matched as plain text, giving no rows and no error box.
        QTest::newRow("no such item") << 5 << ""
                                      << "Лист'; --"
                                      << ""
                                      << "" << QStringList();
        // Text from the middle of the name matches nothing, so the item filter matches from the
        // start of the name.
        QTest::newRow("a prefix only") << 5 << ""
                                       << "2 мм"
                                       << ""
                                       << "" << QStringList();
    }

    // Period, warehouse, item, colour and user combine; the journal is read anew on the server.
    void journalFilters()
    {
        QFETCH(int, monthsBack);
        QFETCH(QString, warehouse);
        QFETCH(QString, item);
        QFETCH(QString, colour);
        QFETCH(QString, user);
        QFETCH(QStringList, counts);
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        const int post = Fixture::item(QStringLiteral("Столб"), 1);
        // Each of the three inserts below writes one journal row.
        Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"));
        Fixture::exec(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) values (%1, "
                           "%2, %3, 6)")
                .arg(m_finished)
                .arg(post)
                .arg(paint));
        Fixture::stockRow(m_other, m_sheet, QStringLiteral("3"));
        // Rewrites every journal row: the raw-material warehouse is keeper1 now, finished goods
        // are keeper2 ten days ago, and everything else, here the second raw-material warehouse,
        // is keeper2 four months ago.
        Fixture::adminExec(
            QStringLiteral(
                "update stk_stocks.stk_move set s_user = case when id_stock=%1 then 'keeper1' else 'keeper2' "
                "end, "
                "d_date = case id_stock when %1 then now() when %2 then now() - interval '10 days' "
                "else now() - interval '4 months' end")
                .arg(m_raw)
                .arg(m_finished));
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            // The journal opens on a period from three months back to today.
            QCOMPARE(j->DTPicker1->date(), QDate::currentDate().addMonths(-3));
            QCOMPARE(j->DTPicker2->date(), QDate::currentDate());
            j->DTPicker1->setDate(QDate::currentDate().addMonths(-monthsBack));
            if (!warehouse.isEmpty()) {
                // Clicking unticks "Все", which enables the warehouse box.
                j->CheckBox1->click();
                const int index = j->cb_stock->findText(warehouse);
                j->cb_stock->setCurrentIndex(index);
                Q_EMIT j->cb_stock->activated(index);
            }
            j->ed_item->setText(item);
            j->ed_ral->setText(colour);
            j->ed_user->setText(user);
            // Button1 reads the journal again with all the filters applied.
            j->Button1->click();
            QCOMPARE(Fixture::column(Form74->stock, "cnt"), counts);
        });
        // This menu item opens the journal, after the callback was registered.
        Form1->item(QStringLiteral("N33"))->trigger();
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    // The row of a painted product shows its colour; a period ending before it starts is refused.
    void journalShowsColourAndRefusesAReversedPeriod()
    {
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        Fixture::exec(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) values (%1, "
                           "%2, %3, 6)")
                .arg(m_finished)
                .arg(m_sheet)
                .arg(paint));
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            // The journal lists its rows as soon as it opens, without Button1.
            QCOMPARE(Fixture::column(Form74->stock, "ral"), QStringList({"RAL 3020"}));
            QCOMPARE(Fixture::column(Form74->stock, "marka"), QStringList({"Лист 2 мм"}));
            QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                        .match(Fixture::column(Form74->stock, "d_text").value(0))
                        .hasMatch());
            QCOMPARE(Fixture::column(Form74->stock, "s_user").size(), 1);
            QCOMPARE(j->DBGridEh1->datasetModel()->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Дата и время"));
            // A start of tomorrow falls after the end of today, and the message appears on the
            // date change itself.
            j->DTPicker1->setDate(QDate::currentDate().addDays(1));
            QCOMPARE(Platform::Testing::shownBoxes().value(0).text,
                     QStringLiteral("Начало периода позже его конца!"));
        });
        Form1->item(QStringLiteral("N33"))->trigger();
    }

    void journalOfAllAndOfOneWarehouse()
    {
        // This insert journals +10 in the raw-material warehouse.
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"));
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            w->Edit1->setText(QStringLiteral("4"));
            w->Button1->click();
        });
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            Dataset *ds = Form74->stock;
            // The journal opens with "Все" ticked and the warehouse box disabled.
            QVERIFY(j->CheckBox1->isChecked());
            QVERIFY(!j->cb_stock->isEnabled());
            // Newest first.
            QCOMPARE(Fixture::column(ds, "yesno"), QStringList({"Приход", "Расход", "Приход"}));
            QCOMPARE(Fixture::column(ds, "s_caption"),
                     QStringList({"Склад сырья №2", "Склад сырья", "Склад сырья"}));
            // all_cnt follows each warehouse's balance after the move: 10, then 10 − 4 = 6 in the
            // raw-material warehouse, and 4 in the second one.
            QCOMPARE(Fixture::column(ds, "all_cnt"), QStringList({"4", "6", "10"}));
            DatasetModel *model = j->DBGridEh1->datasetModel();
            // The outgoing row is tinted red and the incoming row green.
            QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(255, 238, 238));
            QCOMPARE(model->data(model->index(2, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(238, 255, 238));
            j->CheckBox1->click();
            QVERIFY(j->cb_stock->isEnabled());
            const int index = j->cb_stock->findText(QStringLiteral("Склад сырья №2"));
            j->cb_stock->setCurrentIndex(index);
            Q_EMIT j->cb_stock->activated(index);
            // Only the second warehouse's incoming 4 remain.
            QCOMPARE(Fixture::column(ds, "cnt"), QStringList({"4"}));
            j->CheckBox1->click(); // "Все" restores the full list
            QCOMPARE(ds->recordCount(), 3);
        });
        Form1->item(QStringLiteral("N33"))->trigger();
        // Closing the journal closes its dataset.
        QVERIFY(!Form74->stock->active());
        // The next opening forgets the warehouse: unticking "Все" with the box empty filters nothing
        // until a warehouse is chosen.
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            // The warehouse chosen in the previous opening is not kept.
            QCOMPARE(j->cb_stock->currentIndex(), -1);
            j->CheckBox1->click();
            QVERIFY(j->cb_stock->isEnabled());
            // With no warehouse chosen, unticking filters nothing, so all 3 rows remain.
            QCOMPARE(Form74->stock->recordCount(), 3);
            const int index = j->cb_stock->findText(QStringLiteral("Склад сырья"));
            j->cb_stock->setCurrentIndex(index);
            Q_EMIT j->cb_stock->activated(index);
            // The raw-material warehouse's signed moves, newest first: −4, then +10.
            QCOMPARE(Fixture::column(Form74->stock, "cnt"), QStringList({"-4", "10"}));
        });
        Form1->item(QStringLiteral("N33"))->trigger();
        // The platform records every modal window shown: the one transfer window and the two
        // journal openings.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm73", "TForm74", "TForm74"}));
    }
};

// Builds the test program's main, which runs the private slots in order with init before each.
QTEST_MAIN(TestMovement)
#include "tst_movement.moc"
