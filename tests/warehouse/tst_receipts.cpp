// Raw-material warehouse and receipt orders: the stock window, the order register, the order
// header card, the order's line list with its acceptance into stock, and the line card; on the demo
// plant (two raw-material warehouses, orders accepted and waiting).
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit34.h"
#include "data/Action.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit3.h"
#include "ui_Unit34.h"
#include "ui_Unit36.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "ui_Unit39.h"
#include "ui_Unit40.h"
#include "ui_Unit73.h"
#include "warehouse/Stock.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit39.h"
#include "warehouse/Unit40.h"
#include "warehouse/Unit73.h"

#include <QAction>

using Fixture::text;
using namespace Windows;

namespace {

// Demo rows: warehouses, items, orders.
const int RawStore = 8, MetalStore = 21, BlankStore = 7;
// Ids of demo items as the tests use them. Item 10, used bare below, has no stock row at the
// start, which the never-stocked cases rely on.
const int Sheet = 1, Galvanized = 2, Pipe = 3, Bolt = 4, Ral5005 = 8, Bracket = 11;

// The item's stock rows as warehouse/count/reserve/price, by warehouse.
QString stockOf(int item)
{
    // Rows come out as warehouse/count/reserve/price in warehouse order, joined by spaces, for
    // example "8/900/20/133.980769 21/400/0/133.980769". coalesce turns "no rows" into an empty
    // string, so a missing row compares equal to QString(). Count and reserve pass through float8
    // and lose trailing zeros, while price is not cast and keeps the six places the server prints
    // ("118.000000").
    return text(QStringLiteral("select coalesce(string_agg(id_stock::int || '/' || count::float8 || '/' || "
                               "reserve::float8 || '/' || price, ' ' order by id_stock), '') from "
                               "stk_stocks.stock where id_ii=%1")
                    .arg(item));
}

// Returns the item's cost_price as the server prints it, with six places. The receipt tests expect
// it to follow the new average price of the stock rows.
QString costOf(int item)
{
    return text(
        QStringLiteral("select cost_price from cmn_inventory_items.inventory_items where id=%1").arg(item));
}

// The movement journal of an item as warehouse/signed quantity/balance after.
QString movesOf(int item)
{
    // Ordered by move id, so the journal reads in the order the moves were written. For example,
    // "8/800/800 8/200/1000 8/3/1003" is the demo stock followed by two receipts, each with its
    // running balance.
    return text(
        QStringLiteral("select coalesce(string_agg(id_stock::int || '/' || cnt::float8 || '/' || "
                       "all_cnt::float8, ' ' order by id), '') from stk_stocks.stk_move where id_ii=%1")
            .arg(item));
}

// Returns the id of a new order header from contractor 4 in the given warehouse. The document
// number goes through SqlText, so it is stored as text with its leading zeros. The default "0" is
// what the card stores for an empty number.
int newOrder(int warehouse, const QString &doc = QStringLiteral("0"))
{
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department, "
                              "id_accomp_doc) values ('2025-04-01', 4, %1, %2) returning id")
                   .arg(warehouse)
                   .arg(SqlText(doc)))
        .toInt();
}

// Returns the id of a new line in unit 1, with no accept flag given. Count and price are pasted
// into the SQL as written, so they must use a point as the decimal sign;
// receiptIntoAWarehouseWithoutTheItem swaps the comma for this reason.
int newLine(int order, int item, const QString &count, const QString &price)
{
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, "
                              "price) values (%1, %2, 1, %3, %4) returning id")
                   .arg(order)
                   .arg(item)
                   .arg(count, price))
        .toInt();
}

// True only when the flag reads 1. A missing line gives an empty text and so reads as false.
bool accepted(int line)
{
    return text(QStringLiteral("select accept::int from stk_stocks.spec_in where id=%1").arg(line)) ==
           QLatin1String("1");
}

} // namespace

// Each window test registers an onModal handler before the click that opens the dialog, and the
// checks inside run while the dialog is shown; afterwards the database is read back through the
// helpers above. Several tests use demo rows that others change or remove (deleteOrder deletes
// order 4, which acceptanceWaitsForAHeaderChange accepts into), so each test counts on starting
// from the same demo data.
class TestReceipts final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // The stock window opened from the main menu: its filter, sort, columns and money format, and
    // the two dialogs it opens. It also checks that closing the window leaves its dataset inactive
    // and unfiltered.
    void stockWindowShowsWhatIsOnHandOrReserved()
    {
        // A row with nothing on hand or reserved is not shown; a finished-goods warehouse neither.
        SQL_EXEC(QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count) values (7, 10, 0)"));
        // An average price with all its places.
        SQL_EXEC(QStringLiteral("update stk_stocks.stock set price=103.851852 where id_ii=1"));
        // N15 is the menu entry that opens the stock window. A disabled QAction ignores trigger(),
        // so the last step of the test would open nothing.
        QVERIFY(Form1->item(QStringLiteral("N15"))->isEnabled());
        // Hidden beforehand, so the visibility check inside the handler proves that opening the
        // window shows Button3 again.
        Form36->ui()->Button3->setVisible(false);
        Platform::Testing::onModal(QStringLiteral("TForm36"), [](QDialog *) {
            Ui::TForm36 *w = Form36->ui();
            QCOMPARE(Form36->Tag, 0);
            QVERIFY(w->Button1->isVisible() && w->Button3->isVisible() && w->Button2->isVisible());
            Dataset *ds = DataModule6->stock;
            QCOMPARE(ds->sort(), QStringLiteral("ii_caption ASC"));
            QVERIFY(ds->filtered());
            // 11 is what the filtered demo stock gives; the zero row inserted into warehouse 7
            // does not add to it.
            QCOMPARE(ds->recordCount(), 11);
            QVERIFY(ds->locate(QStringLiteral("id_ii"), Sheet));
            DatasetModel *model = w->DBGridEh1->datasetModel();
            QStringList titles;
            for (int c = 0; c < model->columnCount(); ++c)
                titles << model->headerData(c, Qt::Horizontal).toString();
            // Titles in grid order. Index 6 is Цена, which the next check reads for the located
            // row; recNo is 1-based and the model row is 0-based, hence the minus one.
            QCOMPARE(titles, QStringList({"ТМЦ", "Цвет", "На складе", "Резерв", "Свобод. ост.", "Склад",
                                          "Цена", "Стоимость"}));
            // Money shows two decimals.
            QCOMPARE(model->data(model->index(ds->recNo() - 1, 6)).toString(), QStringLiteral("103,85"));
            // Pipe lies in both raw-material warehouses. Its rows are gathered over the whole
            // dataset and then sorted, so the check does not depend on the caption sort. Balance
            // is count minus reserve: 900 − 20 = 880 in the raw-material store. Both rows show
            // 135,75 because the price is averaged per item across warehouses.
            QStringList pipe;
            for (ds->first(); !ds->eof(); ds->next())
                if (ds->field(QStringLiteral("id_ii")).asInt() == Pipe)
                    pipe << ds->field(QStringLiteral("d_caption")).asString() + QLatin1Char('/') +
                                ds->field(QStringLiteral("balance")).asString() + QLatin1Char('/') +
                                ds->field(QStringLiteral("price")).asString();
            pipe.sort();
            QCOMPARE(pipe,
                     QStringList({"Склад металлопроката/260/135,75", "Склад сырья и материалов/880/135,75"}));
            // "Перемещение" moves the current row.
            QVERIFY(ds->locate(QStringLiteral("id_ii"), Pipe));
            // The loop left the cursor at the end, hence the locate above. The caption is trimmed
            // and captured by value, because the nested handler runs only when Button2 opens the
            // transfer dialog.
            const QString item = ds->field(QStringLiteral("ii_caption")).asString().trimmed();
            Platform::Testing::onModal(QStringLiteral("TForm73"), [item](QDialog *) {
                // When opened from the stock window, the transfer dialog carries Tag 36 and titles
                // its group with the current item's caption.
                QCOMPARE(Form73->Tag, 36);
                QCOMPARE(Form73->ui()->GroupBox1->title(), item);
            });
            w->Button2->click();
            // "Расход": the issue list of released lines.
            Platform::Testing::onModal(QStringLiteral("TForm47"),
                                       [](QDialog *) { QVERIFY(DataModule6->spec_out->active()); });
            // Button3 opens TForm47, whose spec_out dataset is active only while that dialog is
            // open; closing the dialog deactivates it again.
            w->Button3->click();
            QVERIFY(!DataModule6->spec_out->active());
        });
        // Opens the stock window. The handler registered above runs before trigger() returns.
        Form1->item(QStringLiteral("N15"))->trigger();
        // Closing the window deactivates stock and drops its filter, so later users of
        // DataModule6->stock see it unfiltered; twoReceiptsAverageThePrice reads it that way.
        QVERIFY(!DataModule6->stock->active());
        QVERIFY(!DataModule6->stock->filtered());
        // The dialogs of this test in opening order; both nested ones came from the stock window's
        // buttons.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm36", "TForm73", "TForm47"}));
    }

    // Each row gives the title clicked, the sort set before the click and the sort expected after
    // it. The date title toggles between "date_in, id ASC" and "date_in DESC, id ASC", starting
    // from plain "date_in DESC". The number title toggles id ASC and DESC. The other titles sort
    // on their own key with date_in DESC as the tie-break. Column 5 leaves the sort as it was.
    void registerColoursAndSorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("date desc->asc") << 0 << "date_in DESC"
                                        << "date_in, id ASC";
        QTest::newRow("date asc->desc") << 0 << "date_in, id ASC"
                                        << "date_in DESC, id ASC";
        QTest::newRow("number") << 1 << "date_in DESC"
                                << "id ASC";
        QTest::newRow("number desc") << 1 << "id ASC"
                                     << "id DESC";
        QTest::newRow("document") << 2 << "id ASC"
                                  << "id_accomp_doc, date_in DESC";
        QTest::newRow("document back") << 2 << "id DESC"
                                       << "id_accomp_doc  ASC, date_in DESC";
        QTest::newRow("contractor") << 3 << "id ASC"
                                    << "jp_caption, date_in DESC";
        QTest::newRow("warehouse") << 4 << "date_in DESC"
                                   << "dep_caption ASC, date_in DESC";
        QTest::newRow("cell button column") << 5 << "id ASC"
                                            << "id ASC";
    }

    void registerColoursAndSorts()
    {
        QFETCH(int, column);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Finished-goods receipts (warehouses of kind 0 and 1) are no raw-material orders, though
        // their sender, department 4, has the id of a contractor.
        newOrder(6);
        // Neither this order nor the one in warehouse 6 must appear in the list checked below.
        newOrder(BlankStore);
        withReceiptRegister([&](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            Dataset *ds = DataModule6->stock_in;
            QCOMPARE(Form37->Tag, 0);
            QVERIFY(reg->Button1->isVisible() && reg->Button3->isVisible());
            QCOMPARE(ds->sort(), QStringLiteral("date_in DESC"));
            // Only the four demo orders are listed, newest first, as the date_in DESC sort gives.
            QCOMPARE(Fixture::column(ds, "id"), QStringList({"4", "3", "2", "1"}));
            // Document numbers come back as stored text with their leading zeros; order 4 holds
            // "0".
            QCOMPARE(Fixture::column(ds, "id_accomp_doc"), QStringList({"0", "0012", "0047", "1184"}));
            DatasetModel *model = reg->DBGridEh1->datasetModel();
            // Row 1 (order 3) gets the same tint as an unaccepted line in the line list (see
            // addLineThroughTheCard). Row 2 (order 2) has no background role at all, which reads
            // as an invalid QColor.
            QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(255, 238, 238));
            QVERIFY(!model->data(model->index(2, 0), Qt::BackgroundRole).value<QColor>().isValid());
            // The sort is forced first, so each data row checks one step of the title-click toggle
            // from a known state.
            ds->setSort(before);
            reg->DBGridEh1->clickTitle(column);
            QCOMPARE(ds->sort(), after);
        });
    }

    // A new order saved through the header card keeps the document number as typed digits,
    // including leading zeros, both on creation and on later edits. An emptied number is stored as
    // "0".
    void newOrderKeepsItsDocumentNumber()
    {
        withReceiptRegister([](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            Platform::Testing::onModal(QStringLiteral("TForm39"), [](QDialog *d) {
                Ui::TForm39 *card = Form39->ui();
                // Tag 1 marks the card opened for a new order, and Tag 0 marks it opened for
                // editing (below). The department list starts with nothing chosen.
                QCOMPARE(Form39->Tag, 1);
                QCOMPARE(card->cb_department->currentIndex(), -1);
                // Only raw-material warehouses.
                QCOMPARE(card->cb_department->count(), 2);
                // OK with empty fields is refused with the fill-in box, and the card stays open.
                card->Button1->click();
                QVERIFY(d->isVisible());
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    // In picking mode the contractor chooser carries Tag 39 and a Button2 that
                    // reads "Выбрать". CheckBox1 is checked, which narrows the list to the two
                    // suppliers that have purchase requests.
                    QCOMPARE(Form34->Tag, 39);
                    QCOMPARE(Form34->ui()->Button2->text(), QStringLiteral("Выбрать"));
                    QVERIFY(Form34->ui()->CheckBox1->isChecked());
                    // Only suppliers with purchase requests.
                    QCOMPARE(Fixture::column(DataModule6->jur_person, "s_caption"),
                             QStringList({"МеталлТорг", "Краски Урала"}));
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("s_caption"), "Краски Урала"));
                    Form34->ui()->Button2->click();
                });
                // A click on Edit3 opens the chooser. The picked supplier's full name lands in the
                // edit.
                QTest::mouseClick(card->Edit3, Qt::LeftButton);
                QCOMPARE(card->Edit3->text(), QStringLiteral("ООО «Краски Урала»"));
                // Every other contractor chooser lists all contractors again.
                QCOMPARE(DataModule6->jur_person->sql(), TForm34::AllSql());
                // Typing goes through the edit's input rules, which keep only digits, so "0a0-12"
                // becomes "0012".
                Fixture::type(card->Edit2, QStringLiteral("0a0-12"));
                QCOMPARE(card->Edit2->text(), QStringLiteral("0012"));
                card->DateTimePicker1->setDate(QDate(2025, 4, 13));
                card->cb_department->setCurrentIndex(card->cb_department->findText("Склад металлопроката"));
                // With all four fields filled, OK saves the order and closes the card.
                card->Button1->click();
                QVERIFY(!d->isVisible());
            });
            // After the save, the register's current row is the new order; the next checks read
            // from it.
            reg->Button1->click();
            QCOMPARE(DataModule6->stock_in->field(QStringLiteral("id_accomp_doc")).asString(),
                     QStringLiteral("0012"));
            const int order = Catalog::currentId(DataModule6->stock_in);
            // Supplier 5, warehouse 21 and the chosen day are stored; the number keeps its leading
            // zeros because it is stored as text.
            QCOMPARE(text(QStringLiteral("select id_accomp_doc || '|' || id_jur_pers::int || '|' || "
                                         "id_department::int || '|' || to_char(date_in, 'DD.MM.YYYY') from "
                                         "stk_stocks.stock_in where id=%1")
                              .arg(order)),
                     QStringLiteral("0012|5|21|13.04.2025"));

            // Changing it keeps the leading zeros too; an empty number stores "0".
            Platform::Testing::onModal(QStringLiteral("TForm39"), [](QDialog *) {
                Ui::TForm39 *card = Form39->ui();
                // Tag 0 is the editing mode. The card loads the stored number and the supplier's
                // full name.
                QCOMPARE(Form39->Tag, 0);
                QCOMPARE(card->Edit2->text(), QStringLiteral("0012"));
                QCOMPARE(card->Edit3->text(), QStringLiteral("ООО «Краски Урала»"));
                card->Edit2->setText(QStringLiteral("00450"));
                card->Button1->click();
            });
            reg->Button2->click();
            QCOMPARE(
                text(QStringLiteral("select id_accomp_doc from stk_stocks.stock_in where id=%1").arg(order)),
                QStringLiteral("00450"));
            // Clearing the number does not refuse the card; the order is stored with "0".
            Platform::Testing::onModal(QStringLiteral("TForm39"), [](QDialog *) {
                Form39->ui()->Edit2->clear();
                Form39->ui()->Button1->click();
            });
            reg->Button2->click();
            QCOMPARE(
                text(QStringLiteral("select id_accomp_doc from stk_stocks.stock_in where id=%1").arg(order)),
                QStringLiteral("0"));
        });
        // The only box of the whole test is the one from the first, empty OK.
        QCOMPARE(boxTexts(), QStringList({"Все поля должны быть заполнены!"}));
        // Once its dialog is closed, the chooser is back in its plain mode: Tag 0, with Button2
        // reading "Изменить".
        QCOMPARE(Form34->Tag, 0);
        QCOMPARE(Form34->ui()->Button2->text(), QStringLiteral("Изменить"));
    }

    // The stored column reads supplier|warehouse|document|date-changed flag. Order 2 starts as
    // supplier 4, warehouse 21 and document 0047, so "4|21|0047|0" means nothing changed. A
    // refused card is cancelled, so even the typed document and date are dropped. Order 4, with no
    // accepted lines, takes all four changes.
    void headerOfAnOrderWithAcceptedLines_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("warehouse"); // empty: kept
        QTest::addColumn<QString>("supplier");  // empty: kept
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored"); // supplier|warehouse|document|the new date
        // Order 2 has accepted lines: their stock lies in its warehouse, bought from its supplier.
        QTest::newRow("warehouse") << 2 << "Склад сырья и материалов"
                                   << "" << true << "4|21|0047|0";
        QTest::newRow("supplier") << 2 << ""
                                  << "Краски Урала" << true << "4|21|0047|0";
        QTest::newRow("document and date") << 2 << ""
                                           << "" << false << "4|21|0048|1";
        // Order 4 has none accepted.
        QTest::newRow("nothing accepted") << 4 << "Склад сырья и материалов"
                                          << "Краски Урала" << false << "5|8|0048|1";
    }

    void headerOfAnOrderWithAcceptedLines()
    {
        QFETCH(int, order);
        QFETCH(QString, warehouse);
        QFETCH(QString, supplier);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        withReceiptRegister([&](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), order));
            // The handler captures the fetched values by reference. This holds because it runs
            // during reg->Button2->click() further down, while they are still in scope.
            Platform::Testing::onModal(QStringLiteral("TForm39"), [&](QDialog *d) {
                Ui::TForm39 *card = Form39->ui();
                // Button3 on the card opens the contractor chooser; the row's supplier is picked
                // in it.
                if (!supplier.isEmpty()) {
                    Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *) {
                        QVERIFY(DataModule6->jur_person->locate(QStringLiteral("s_caption"), supplier));
                        Form34->ui()->Button2->click();
                    });
                    card->Button3->click();
                }
                if (!warehouse.isEmpty())
                    card->cb_department->setCurrentIndex(card->cb_department->findText(warehouse));
                // Document and date change in every row, but they reach the table only if OK is
                // accepted.
                card->Edit2->setText(QStringLiteral("0048"));
                card->DateTimePicker1->setDate(QDate(2025, 4, 13));
                card->Button1->click();
                // A refused card stays open with what was typed.
                QCOMPARE(d->isVisible(), refused);
                // The refused card is cancelled with Button2, so nothing typed is saved.
                if (d->isVisible())
                    card->Button2->click();
            });
            reg->Button2->click();
            // After the card closes, the register stays on the same order.
            QCOMPARE(Catalog::currentId(DataModule6->stock_in), order);
        });
        const auto boxes = Platform::Testing::takeShownBoxes();
        // Exactly one error box when the change is refused, and none otherwise.
        QCOMPARE(boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes[0].text, QStringLiteral("У ордера есть принятые строки спецификации!\nИзменить "
                                                   "склад и контрагента невозможно."));
            QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        }
        QCOMPARE(text(QStringLiteral("select id_jur_pers::int || '|' || id_department::int || '|' || "
                                     "id_accomp_doc || '|' || (date_in = '2025-04-13')::int from "
                                     "stk_stocks.stock_in where id=%1")
                          .arg(order)),
                 stored);
        // A refused save must not leave the main connection inside a transaction.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void acceptanceWaitsForAHeaderChange()
    {
        // The other workstation moves order 4 to the raw-material store while this one accepts the
        // order's line: the line is taken in where the order says once the change is in.
        const int line =
            text(QStringLiteral("select id from stk_stocks.spec_in where id_stock_in=4")).toInt();
        withReceiptOrder(4, [&](Ui::TForm38 *) {
            // changed is set once the other workstation has written the header change but not
            // committed it. The acceptance below therefore starts while that change is still open.
            std::promise<void> changed;
            // onSecondWorkstation runs the lambda on another connection; get() on its result
            // returns the lambda's value.
            auto other = Fixture::onSecondWorkstation([&](Connection *c) {
                c->begin();
                const bool saved =
                    ChangeReceiptOrder(c, 4, 2, RawStore, QStringLiteral("0"), QDate(2025, 4, 13));
                changed.set_value();
                // The commit follows someoneWaitsForALock. The result needs both the save and the
                // wait, so a true result shows the acceptance below was blocked at that moment.
                const bool waited = Fixture::someoneWaitsForALock(c);
                c->commit();
                return saved && waited;
            });
            changed.get_future().wait();
            // Blocks on the order until the other side commits, then reads the new warehouse. The
            // 150 units therefore join the 800 in warehouse 8: 800 + 150 = 950.
            acceptReceiptLine(line);
            QVERIFY(other.get());
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // (800 x 118 + 150 x 121.4) / 950 = 118.536842...
        QCOMPARE(stockOf(Galvanized), QStringLiteral("8/950/0/118.536842"));
        // The header change itself stays committed.
        QCOMPARE(text(QStringLiteral("select id_department::int from stk_stocks.stock_in where id=4")),
                 QStringLiteral("8"));
    }

    void addLineThroughTheCard()
    {
        // A fresh order in the metal warehouse, with no lines yet.
        const int order = newOrder(MetalStore);
        withReceiptOrder(order, [&](Ui::TForm38 *orderLines) {
            // DBEdit1 shows the order number and DBText1 the order's warehouse.
            QCOMPARE(orderLines->DBEdit1->text(), QString::number(order));
            QCOMPARE(orderLines->DBText1->text(), QStringLiteral("Склад металлопроката"));
            Platform::Testing::onModal(QStringLiteral("TForm40"), [&](QDialog *d) {
                Ui::TForm40 *card = Form40->ui();
                QCOMPARE(card->GroupBox1->title(), QStringLiteral("Приходный ордер № %1").arg(order));
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                    // Opened from the line card, the item chooser carries Tag 4 and hides Button1
                    // and Button3, so only picking is left.
                    QCOMPARE(Form3->Tag, 4);
                    QVERIFY(!Form3->ui()->Button1->isVisible() && !Form3->ui()->Button3->isVisible());
                    Dataset *items = DataModule6->inventory_items;
                    // No blanks (type 1), no placeholder.
                    QVERIFY(!items->locate(QStringLiteral("marka"), QStringLiteral("Заготовка полки П-600")));
                    QVERIFY(!items->locate(QStringLiteral("id"), 0));
                    // 11 items remain once blanks and the placeholder row with id 0 are left out.
                    QCOMPARE(items->recordCount(), 11);
                    QVERIFY(
                        items->locate(QStringLiteral("marka"), QStringLiteral("Труба профильная 40х20х1,5")));
                    QCOMPARE(items->field(QStringLiteral("s_type")).asString(),
                             QStringLiteral("Покупные материалы"));
                    Form3->ui()->Button2->click();
                });
                // A click on Edit2 opens the item chooser. Picking the pipe sets the unit label to
                // the pipe's unit.
                QTest::mouseClick(card->Edit2, Qt::LeftButton);
                QCOMPARE(card->Label5->text(), QStringLiteral("м"));
                // Half-even rounding at four places turns 12.34565 into 12.3456, since the kept
                // digit 6 is even. The price field takes a decimal comma.
                Fixture::type(card->Edit3, QStringLiteral("12.34565"));
                Fixture::type(card->Edit4, QStringLiteral("140,5"));
                card->Button1->click();
                QVERIFY(!d->isVisible());
            });
            // Button1 opens the line card for a new line.
            orderLines->Button1->click();
            // Label5 is emptied once the card closes, so the next card starts without a unit.
            QCOMPARE(Form40->ui()->Label5->text(), QString());
            // A new line reads "no" until accepted, and its row carries the tint.
            QCOMPARE(Fixture::column(Form38->spec_in, "plus"), QStringList({"no"}));
            DatasetModel *model = orderLines->DBGridEh1->datasetModel();
            QCOMPARE(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(255, 238, 238));
            // Price and sum are money: two decimals (12,3456 x 140,5 = 1734,5568).
            QCOMPARE(model->data(model->index(0, 3)).toString(), QStringLiteral("140,50"));
            QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("1734,56"));
        });
        // Quantities round to 4 places, halves to even.
        QCOMPARE(text(QStringLiteral(
                          "select id_gds::int || '|' || id_msm::int || '|' || cnt_gds::float8 || '|' || "
                          "price::float8 || '|' || accept || '|' || coalesce(id_purchase_spec, 0) "
                          "from stk_stocks.spec_in where id_stock_in=%1")
                          .arg(order)),
                 QStringLiteral("3|2|12.3456|140.5|false|0"));
        // After use, the item chooser is back in its plain mode, and its dataset query is again
        // the one that names ii2.marka as s_caption_gds. The row above also shows unit 2, the
        // pipe's own unit, accept false and no purchase line.
        QCOMPARE(Form3->Tag, 0);
        QCOMPARE(Form3->ui()->Button2->text(), QStringLiteral("Изменить"));
        QVERIFY(DataModule6->inventory_items->sql().contains(QLatin1String("ii2.marka as s_caption_gds")));
    }

    // Each row fills some fields and expects exactly one box, and no row may write a line. "below
    // a place": 0,00004 rounds to 0 at four places, so it fails the above-zero rule like 0 itself.
    // "two commas" and "comma alone" are not numbers, and the box names the field.
    void lineCardRefusals_data()
    {
        QTest::addColumn<bool>("item");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Все поля должны быть заполнены!");
        QTest::newRow("no item") << false << "1"
                                 << "1" << empty;
        QTest::newRow("no count") << true << " "
                                  << "1" << empty;
        QTest::newRow("no price") << true << "1"
                                  << "" << empty;
        QTest::newRow("two commas") << true << "1,2,3"
                                    << "1"
                                    << "Неверное число: «1,2,3» в поле «Количество»";
        QTest::newRow("comma alone") << true << "5"
                                     << ","
                                     << "Неверное число: «,» в поле «Цена»";
        QTest::newRow("zero") << true << "0"
                              << "1"
                              << "Поле «Количество»: число должно быть больше нуля!";
        QTest::newRow("below a place") << true << "0,00004"
                                       << "1"
                                       << "Поле «Количество»: число должно быть больше нуля!";
        QTest::newRow("negative count") << true << "-2"
                                        << "1"
                                        << "Поле «Количество»: число должно быть больше нуля!";
        QTest::newRow("negative price") << true << "2"
                                        << "-1"
                                        << "Поле «Цена»: число не может быть меньше нуля!";
        QTest::newRow("huge price") << true << "2"
                                    << "123456789012"
                                    << "Поле «Цена»: слишком большое число!";
    }

    void lineCardRefusals()
    {
        QFETCH(bool, item);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, message);
        const int order = newOrder(MetalStore);
        withReceiptOrder(order, [&](Ui::TForm38 *orderLines) {
            Platform::Testing::onModal(QStringLiteral("TForm40"), [&](QDialog *d) {
                Ui::TForm40 *card = Form40->ui();
                // The item is picked only when the row asks for it; Button5 opens the chooser
                // here, where addLineThroughTheCard clicked Edit2.
                if (item) {
                    Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                        QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), Bolt));
                        Form3->ui()->Button2->click();
                    });
                    card->Button5->click();
                }
                card->Edit3->setText(count);
                card->Edit4->setText(price);
                // Every refusal keeps the card open.
                card->Button1->click();
                QVERIFY(d->isVisible());
            });
            orderLines->Button1->click();
        });
        QCOMPARE(boxTexts(), QStringList({message}));
        // Nothing refused reaches the table.
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.spec_in where id_stock_in=%1").arg(order)),
            QStringLiteral("0"));
    }

    void twoReceiptsAverageThePrice()
    {
        // Item 2 lies in the raw-material warehouse: 800 at 118.00.
        const int order = newOrder(RawStore);
        // 200 at 120.5 and 3 at 100.0001. The four-decimal price makes the second average show its
        // sixth place.
        const int first = newLine(order, Galvanized, "200", "120.5");
        const int second = newLine(order, Galvanized, "3", "100.0001");
        withReceiptRegister([&](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), order));
            // This handler runs when the double click below opens the located order's lines.
            Platform::Testing::onModal(QStringLiteral("TForm38"), [&](QDialog *) {
                acceptReceiptLine(first);
                // One mark per line in id order: the first is accepted, the second is not yet.
                QCOMPARE(Fixture::column(Form38->spec_in, "plus"), QStringList({"ok", "no"}));
                // The cursor stays on the line just accepted.
                QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), first)); // stays on the line
                acceptReceiptLine(second);
                // An accepted line is not taken in twice.
                acceptReceiptLine(first);
                // Button4 closes the line list.
                Form38->ui()->Button4->click();
            });
            // Opens the lines of the current order. The checks after this run once the list is
            // closed.
            dblClickCurrent(reg->DBGridEh1);
            // Back in the register and the stock list: both show what was taken in.
            QCOMPARE(Catalog::currentId(DataModule6->stock_in), order);
            // cnt_accept 0 shows that the register re-read its row after the list closed.
            QCOMPARE(DataModule6->stock_in->field(QStringLiteral("cnt_accept")).asInt(), 0);
            Dataset *stock = DataModule6->stock;
            QVERIFY(stock->locate(QStringLiteral("id_ii"), Galvanized));
            // 800 + 200 + 3 = 1003.
            QCOMPARE(stock->field(QStringLiteral("count")).asString(), QStringLiteral("1003"));
            QCOMPARE(stock->sort(), QStringLiteral("ii_caption ASC"));
        });
        // (800 x 118 + 200 x 120.5) / 1000 = 118.5; (1000 x 118.5 + 3 x 100.0001) / 1003 = 118.444666...
        QCOMPARE(stockOf(Galvanized), QStringLiteral("8/1003/0/118.444666"));
        QCOMPARE(costOf(Galvanized), QStringLiteral("118.444666"));
        // Only the demo move and the two receipts: accepting the first line again wrote no move.
        QCOMPARE(movesOf(Galvanized), QStringLiteral("8/800/800 8/200/1000 8/3/1003"));
        // Both receipt moves carry the connection's user sys and a current timestamp.
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.stk_move where id_ii=%1 and s_user='sys' "
                                "and d_date > now() - interval '1 hour'")
                     .arg(Galvanized)),
            QStringLiteral("2"));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void receiptIntoAWarehouseWithoutTheItem_data()
    {
        // Count may carry a decimal comma; the test swaps it for a point before the insert. A
        // never-stocked item gets a new row in warehouse 21 at the line's own price, printed with
        // six places: 33.333300.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("cost");
        // Never stocked: the line's price is the price.
        QTest::newRow("never stocked") << 10 << "12,5"
                                       << "33.3333"
                                       << "21/12.5/0/33.333300"
                                       << "33.333300";
        // Stocked in the other warehouse only: a row here, the new average in both.
        // (900 x 135.75 + 400 x 130) / 1300 = 133.980769...
        QTest::newRow("stocked elsewhere") << Pipe << "400"
                                           << "130"
                                           << "8/900/20/133.980769 21/400/0/133.980769"
                                           << "133.980769";
    }

    void receiptIntoAWarehouseWithoutTheItem()
    {
        QFETCH(int, item);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, cost);
        // Pipe lies in the raw-material warehouse only.
        SQL_EXEC(QStringLiteral("delete from stk_stocks.stock where id_ii=3 and id_stock=21"));
        // After the delete, neither item has a row in the metal warehouse, so each acceptance must
        // create one.
        const int order = newOrder(MetalStore);
        // replace edits the fetched copy in place, so the SQL gets "12.5" for the first row.
        const int line = newLine(order, item, count.replace(QLatin1Char(','), QLatin1Char('.')), price);
        withReceiptOrder(order, [&](Ui::TForm38 *) { acceptReceiptLine(line); });
        QCOMPARE(stockOf(item), stock);
        QCOMPARE(costOf(item), cost);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void purchaseLineIsMarkedOnAcceptance()
    {
        // Demo order 3: 20 of RAL 5005 from the purchase request, 2000 bolts typed in.
        const int paintLine =
            text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8").toInt();
        // The bolt line is accepted first. It has no purchase link, so the purchase request must
        // stay as it was: line state 2, accept false, document state 1.
        const int boltLine =
            text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=4").toInt();
        withReceiptOrder(3, [&](Ui::TForm38 *orderLines) {
            QCOMPARE(orderLines->DBEdit3->text(), QStringLiteral("0012"));
            acceptReceiptLine(boltLine);
            // These values hold before the paint line is accepted.
            QCOMPARE(text("select state::int || '|' || accept from stk_purchase.purchase_spec where "
                          "id_purchase_doc=1"),
                     "2|false");
            QCOMPARE(text("select state from stk_purchase.purchase_doc where id=1"), "1");
            acceptReceiptLine(paintLine);
        });
        // After the paint line, its purchase line is flagged accepted and the request document
        // moves to state 2.
        QCOMPARE(
            text(
                "select state::int || '|' || accept from stk_purchase.purchase_spec where id_purchase_doc=1"),
            "2|true");
        QCOMPARE(text("select state from stk_purchase.purchase_doc where id=1"), "2");
        // (15 x 520 + 20 x 515) / 35 = 517.142857...
        QCOMPARE(stockOf(Ral5005), QStringLiteral("8/35/0/517.142857"));
        // Bolts: the demo 5000 at 4.2 plus the 2000 typed into order 3. The result implies those
        // came at 4.35: (21000 + 8700) / 7000 = 4.242857.
        QCOMPARE(stockOf(Bolt), QStringLiteral("8/7000/0/4.242857"));
        // The register is fresh when the line list closes: nothing left to accept.
        withReceiptRegister([](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), 3));
            // The register row is read after the line list has closed, and no line of order 3 is
            // left to accept.
            QCOMPARE(DataModule6->stock_in->field(QStringLiteral("cnt_accept")).asInt(), 0);
        });
    }

    void acceptanceThatLeavesNothingOnHandIsRefused()
    {
        // A zero-quantity line of an item never stocked: Q + q = 0.
        const int order = newOrder(RawStore);
        // Inserted directly, because the line card refuses a zero count.
        const int line = newLine(order, 10, "0", "5");
        withReceiptOrder(order, [&](Ui::TForm38 *) { acceptReceiptLine(line); });
        // The sentence shows the quantity after the receipt, 0 + 0 = 0.
        QCOMPARE(
            boxTexts(),
            QStringList(
                {"Строка не принята: количество ТМЦ на складах после приёма (0) должно быть больше нуля."}));
        QVERIFY(!accepted(line));
        // No stock row is created, and the cost stays at 0.000000.
        QCOMPARE(stockOf(10), QString());
        QCOMPARE(costOf(10), QStringLiteral("0.000000"));
    }

    void constraintRefusalWritesNothing()
    {
        // A returned-goods line of -10 into a warehouse that has none of the item (it lies elsewhere).
        const int order = newOrder(MetalStore);
        const int line = newLine(order, Galvanized, "-10", "118");
        withReceiptOrder(order, [&](Ui::TForm38 *) { acceptReceiptLine(line); });
        // One box for one refused acceptance.
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Недостаточно ТМЦ на складе: остаток не может стать меньше нуля."));
        // The standard box for a refused action.
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QVERIFY(!accepted(line));
        // Stock, cost and journal are as in the demo: nothing of the refused acceptance remains.
        QCOMPARE(stockOf(Galvanized), QStringLiteral("8/800/0/118.000000"));
        QCOMPARE(costOf(Galvanized), QStringLiteral("118.000000"));
        QCOMPARE(movesOf(Galvanized), QStringLiteral("8/800/800"));
    }

    // Each row breaks one rule on stock rows after Sheet has been raised by 1, to 1501/120 in
    // warehouse 8 and 501/0 in 21. Count−2000 gives −499 and −1499. Reserve+1400 gives 1520 over
    // 1501 and 1400 over 501. The new row holds a reserve of 2 over a count of 1.
    void stockInvariantsHold_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("count below zero")
            << "update stk_stocks.stock set count=count-2000 where id_ii=1"
            << "Недостаточно ТМЦ на складе: остаток не может стать меньше нуля.";
        QTest::newRow("reserve over count")
            << "update stk_stocks.stock set reserve=reserve+1400 where id_ii=1"
            << "Недостаточно свободного остатка ТМЦ на складе: резерв не может превышать количество на "
               "складе.";
        QTest::newRow("reserve below zero") << "update stk_stocks.stock set reserve=-1 where id_ii=1"
                                            << "Резерв ТМЦ на складе не может стать меньше нуля.";
        QTest::newRow("new row over")
            << "insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (7, "
               "10, 1, 2)"
            << "Недостаточно свободного остатка ТМЦ на складе: резерв не может "
               "превышать количество на складе.";
    }

    void stockInvariantsHold()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // Item 10 is included because the last row inserts a stock row for it.
        const QString before = stockOf(Sheet) + stockOf(10);
        // One action of two statements: the first is kept only if the second passes.
        try {
            // Both statements run in one Action. commit() is reached only if the second passes.
            Action action(DataModule6->ADO_DB);
            Fixture::exec(QStringLiteral("update stk_stocks.stock set count=count+1 where id_ii=1"));
            Fixture::exec(sql);
            action.commit();
            // Reaching this line fails the test: the server must refuse the second statement.
            QFAIL("the server accepted it");
        } catch (const DbError &e) {
            // The server's refusal comes back as a DbError whose text is the user-facing sentence.
            QCOMPARE(e.text(), message);
        }
        // The first statement's +1 is gone too, so the uncommitted action undid both statements.
        QCOMPARE(stockOf(Sheet) + stockOf(10), before);
    }

    void constraintSentenceOverOdbc()
    {
        Fixture::registerOdbcDataSource(QStringLiteral("receipts_dsn"));
        Connection odbc(QStringLiteral("receipts_odbc"));
        // The MSDASQL provider routes the connection through the ODBC driver, so native() is
        // false.
        odbc.setConnectionString(
            QStringLiteral("Provider=MSDASQL.1;Password=vexmolb;User ID=sys;Data Source=receipts_dsn"));
        odbc.open();
        QVERIFY(!odbc.native());
        odbc.begin();
        // A fresh item and a department of type 2; max(id) in the next insert picks them.
        odbc.execute(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_type, id_msm) "
                                    "values ('проверка', 0, 1)"));
        odbc.execute(
            QStringLiteral("insert into cmn_department.department(s_caption, id_parent, type) values "
                           "('проверка', 0, 2)"));
        QString seen;
        try {
            // Count 1 with reserve 5 breaks the rule that the reserve cannot exceed the count.
            odbc.execute(
                QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count, reserve) select "
                               "(select max(id) from cmn_department.department), max(id), 1, 5 from "
                               "cmn_inventory_items.inventory_items"));
        } catch (const DbError &e) {
            seen = e.text();
        }
        // Rolled back, so neither the test item nor the test department stays in the shared data
        // source's database.
        odbc.rollback();
        QCOMPARE(seen,
                 QStringLiteral("Недостаточно свободного остатка ТМЦ на складе: резерв не может превышать "
                                "количество на складе."));
    }

    void acceptanceOverOdbc()
    {
        // The same handler code through the ODBC driver: the claim's returned row, the writes in
        // one request, exact numbers back. Rolled back: the data source's database is shared.
        Fixture::registerOdbcDataSource(QStringLiteral("receipts_dsn"));
        Connection odbc(QStringLiteral("receipts_odbc"));
        odbc.setConnectionString(
            QStringLiteral("Provider=MSDASQL.1;Password=vexmolb;User ID=sys;Data Source=receipts_dsn"));
        odbc.open();
        // Returns the first cell as UTF-8 text, so numbers compare as the server prints them.
        const auto one = [&](const QString &sql) {
            const auto rows = odbc.query(sql);
            return QString::fromUtf8(rows->raw(0, 0).toByteArray());
        };
        // Everything below runs in one transaction and is rolled back before the checks.
        odbc.begin();
        const QString store =
            one(QStringLiteral("insert into cmn_department.department(s_caption, id_parent, "
                               "type) values ('Склад ODBC', 0, 2) returning id"));
        const QString item =
            one(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_type, "
                               "id_msm) values ('Лист ODBC', 0, 1) returning id"));
        // Stock of 10 at 2.5 in the new warehouse, which the line below will average against.
        odbc.execute(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count, price) values (%1, %2, "
                           "10, 2.5)")
                .arg(store, item));
        const QString order = one(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                                 "id_department, id_accomp_doc) values ('2025-04-01', 0, %1, "
                                                 "'0012') returning id")
                                      .arg(store));
        const QString line =
            one(QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, "
                               "cnt_gds, price) values (%1, %2, 1, 0.3333, 7.1234) returning id")
                    .arg(order, item));
        // The first acceptance returns true. The second returns false because the line is already
        // accepted, and it changes nothing.
        const bool first = AcceptReceiptLine(&odbc, line.toInt());
        const bool second = AcceptReceiptLine(&odbc, line.toInt());
        // Read inside the open transaction, before the rollback removes the rows.
        const QString stock = one(QStringLiteral("select count || '/' || price from stk_stocks.stock where "
                                                 "id_ii=%1")
                                      .arg(item));
        const QString cost =
            one(QStringLiteral("select cost_price from cmn_inventory_items.inventory_items where id=%1")
                    .arg(item));
        const QString doc =
            one(QStringLiteral("select id_accomp_doc from stk_stocks.stock_in where id=%1").arg(order));
        // A refusal inside the one request of the stock writes reaches the user as a sentence too.
        const QString other =
            one(QStringLiteral("insert into cmn_department.department(s_caption, id_parent, "
                               "type) values ('Склад ODBC 2', 0, 2) returning id"));
        // The order moves to a fresh warehouse that has no row for the item, so accepting the −5
        // line there would push the count below zero.
        odbc.execute(
            QStringLiteral("update stk_stocks.stock_in set id_department=%1 where id=%2").arg(other, order));
        const QString back = one(QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, "
                                                "cnt_gds, price) values (%1, %2, 1, -5, 1) returning id")
                                     .arg(order, item));
        QString refused;
        try {
            AcceptReceiptLine(&odbc, back.toInt());
        } catch (const DbError &e) {
            refused = e.text();
        }
        // Rolled back before any check, so a failing compare cannot leave the transaction open.
        odbc.rollback();
        QCOMPARE(refused, QStringLiteral("Недостаточно ТМЦ на складе: остаток не может стать меньше нуля."));
        QVERIFY(first);
        QVERIFY(!second);
        // (10 x 2.5 + 0.3333 x 7.1234) / 10.3333 = 2.6491275...
        QCOMPARE(stock, QStringLiteral("10.333300/2.649128"));
        // The cost follows the new stock price; 2.6491275 rounds to 2.649128 at six places.
        QCOMPARE(cost, QStringLiteral("2.649128"));
        QCOMPARE(doc, QStringLiteral("0012"));
    }

    void sameLineFromTwoWorkstations()
    {
        const int order = newOrder(RawStore);
        // 100 sheets at 100 into the raw-material store, which already holds 1500.
        const int line = newLine(order, Sheet, "100", "100");
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            // The other storekeeper claims the line first and commits only once this one waits for it.
            std::promise<void> claimed;
            // line is captured by value because the lambda runs on another thread.
            auto other = Fixture::onSecondWorkstation([&, line](Connection *c) {
                c->begin();
                // Claims and accepts the line inside the other transaction, which commits only
                // after the wait is seen.
                const bool got = AcceptReceiptLine(c, line);
                claimed.set_value();
                const bool waited = Fixture::someoneWaitsForALock(c);
                c->commit();
                return got && waited;
            });
            claimed.get_future().wait();
            acceptReceiptLine(line); // blocks until the other commits, then finds the line taken
            QVERIFY(other.get());
            // The list shows the line accepted once, with no box, although both sides tried.
            QCOMPARE(Fixture::column(Form38->spec_in, "plus"), QStringList({"ok"}));
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // Taken in once: (1500 x 93.125 + 500 x 93.125 + 100 x 100) / 2100
        QCOMPARE(stockOf(Sheet), QStringLiteral("8/1600/120/93.452381 21/500/0/93.452381"));
        // 139687.5 + 46562.5 + 10000 = 196250, and 196250 / 2100 = 93.452381, set on both rows.
        // The reserve of 120 is untouched, and the journal gains a single move: 1500 + 100 = 1600.
        QCOMPARE(movesOf(Sheet), QStringLiteral("8/1500/1500 21/500/500 8/100/1600"));
    }

    void twoLinesOfOneItemAtOnce()
    {
        // Both lines are new to the warehouse: the row is made once and the average counts both.
        const int order = newOrder(MetalStore);
        // 1000 at 5 and 1000 at 6. Bolts have no row in the metal store yet, so both acceptances
        // race to create it.
        const int mine = newLine(order, Bolt, "1000", "5");
        const int theirs = newLine(order, Bolt, "1000", "6");
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            std::promise<void> holding;
            auto other = Fixture::onSecondWorkstation([&, theirs](Connection *c) {
                c->begin();
                const bool got = AcceptReceiptLine(c, theirs);
                holding.set_value();
                const bool waited = Fixture::someoneWaitsForALock(c);
                c->commit();
                return got && waited;
            });
            holding.get_future().wait();
            // Blocks until the other side commits, then adds to the row the other side created
            // instead of making a second one.
            acceptReceiptLine(mine);
            QVERIFY(other.get());
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // (5000 x 4.2 + 1000 x 6 + 1000 x 5) / 7000 = 4.571428...
        QCOMPARE(stockOf(Bolt), QStringLiteral("8/5000/0/4.571429 21/2000/0/4.571429"));
        // 21000 + 6000 + 5000 = 32000, and 32000 / 7000 = 4.5714285, which rounds to 4.571429 at
        // six places.
        QCOMPARE(costOf(Bolt), QStringLiteral("4.571429"));
    }

    void deleteOrder()
    {
        withReceiptRegister([](Ui::TForm37 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the test orders' days on
            Dataset *ds = DataModule6->stock_in;
            // Order 2 has accepted lines.
            QVERIFY(ds->locate(QStringLiteral("id"), 2));
            // Button3 deletes. Order 2 is refused outright, without a question.
            reg->Button3->click();
            QCOMPARE(boxTexts(),
                     QStringList({"У ордера есть принятые строки спецификации!\nУдаление невозможно."}));
            // Order 4: No keeps it, Yes removes it with its lines.
            QVERIFY(ds->locate(QStringLiteral("id"), 4));
            // answerNext answers the next question box with No; the order and its rows stay.
            Platform::Testing::answerNext(QMessageBox::No);
            reg->Button3->click();
            // All four demo orders are still listed.
            QCOMPARE(ds->recordCount(), 4);
            Platform::Testing::answerNext(QMessageBox::Yes);
            reg->Button3->click();
            // Order 4 is gone after Yes.
            QCOMPARE(Fixture::column(ds, "id"), QStringList({"3", "2", "1"}));
            const auto boxes = Platform::Testing::takeShownBoxes();
            // The same question was asked twice, once for No and once for Yes.
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes[0].text, QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?"));
            QCOMPARE(boxes[0].caption, QStringLiteral("Удаление"));
        });
        // The order's lines were deleted with it.
        QCOMPARE(text("select count(*) from stk_stocks.spec_in where id_stock_in=4"), "0");
    }

    void deleteLine()
    {
        const int paintLine =
            text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8").toInt();
        const int acceptedLine =
            text("select id from stk_stocks.spec_in where id_stock_in=2 and id_gds=1").toInt();
        withReceiptOrder(2, [&](Ui::TForm38 *orderLines) {
            // An accepted line is refused without a question.
            QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), acceptedLine));
            orderLines->Button3->click();
        });
        withReceiptOrder(3, [&](Ui::TForm38 *orderLines) {
            QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), paintLine));
            // The paint line is not accepted, so deleting it asks first; Yes confirms.
            Platform::Testing::answerNext(QMessageBox::Yes);
            orderLines->Button3->click();
            // Only the bolt line is left in order 3.
            QCOMPARE(Fixture::column(Form38->spec_in, "marka"), QStringList({"Болт М8х30 DIN 933"}));
        });
        // The refusal box and then the question, in that order.
        QCOMPARE(boxTexts(),
                 QStringList({"Невозможно удалить принятую строку спецификации!", "Удалить строку?"}));
        // The purchase line goes back to "Закупка".
        QCOMPARE(text("select state::int from stk_purchase.purchase_spec where id_purchase_doc=1"), "1");
        // The accepted line is still there and still accepted.
        QVERIFY(accepted(acceptedLine));
    }

    void receiptOfCostParts()
    {
        // Finished goods average per item and colour, with parts of the cost, from a total value:
        // 30 brackets in RAL 9016 at 310 (material 225, labour 61); the other colour is left alone.
        SQL_EXEC(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price) values (6, "
                           "11, 6, 5, 999)"));
        // Colour 5 of the bracket already has a row of 30 at 310 in warehouse 6; the receipt adds
        // 10 to it.
        Stock::Receipt r;
        r.warehouse = 6;
        r.item = Bracket;
        r.colour = 5;
        r.quantity = QStringLiteral("10");
        // value is the total for the quantity, not the unit price: 3300 for 10 is 330 each.
        r.value = QStringLiteral("3300");
        // Parts are keyed by stock column and hold totals, like value. The decimal comma in
        // "650,5" is read as 650.5.
        r.parts = {{QStringLiteral("gds_price"), QStringLiteral("1600")},
                   {QStringLiteral("job_price"), QStringLiteral("650,5")}};
        Stock::Received got;
        {
            // The receive call runs inside an Action and is committed.
            Action action(DataModule6->ADO_DB);
            got = Stock::receive(DataModule6->ADO_DB, r, 4);
            action.commit();
        }
        // (30 x 310 + 3300) / 40; (30 x 225 + 1600) / 40; (30 x 61 + 650.5) / 40 = 62.0125
        QCOMPARE(got.price, QStringLiteral("315"));
        QCOMPARE(got.parts, QStringList({"208.75", "62.0125"}));
        QCOMPARE(got.onHand, QStringLiteral("40"));
        // No row was created, because colour 5 already had one.
        QVERIFY(!got.newRow);
        // Only the colour 5 row changed. Its ral_price, not among the parts, keeps 24. The colour
        // 6 row keeps 5 at 999 with zero parts.
        QCOMPARE(
            text("select string_agg(id_ral::int || '/' || count::float8 || '/' || price::float8 || '/' || "
                 "gds_price::float8 || '/' || job_price::float8 || '/' || ral_price::float8, ' ' order by "
                 "id_ral) from stk_stocks.stock where id_ii=11"),
            QStringLiteral("5/40/315/208.75/62.0125/24 6/5/999/0/0/0"));
        // The item's cost follows the new price.
        QCOMPARE(costOf(Bracket), QStringLiteral("315.000000"));
        // A part key that is not a column name makes receive throw DbError.
        r.parts = {{QStringLiteral("price; drop table x"), QStringLiteral("1")}};
        QVERIFY_THROWS_EXCEPTION(DbError, Stock::receive(DataModule6->ADO_DB, r, 4));
    }

    void decimalRounding_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("out");
        // Exact halves go to the even neighbour: 1.2344|5 stays at 4, 1.2345|5 goes up to 6.
        // Anything above a half rounds up. "carry": 9.9999|5 has an odd 9, so it rounds up to
        // 10.0000, and trailing zeros are dropped. "negative" prints 0, not −0. "negative up":
        // −2.3|5 has an odd 3, so it becomes −2.4. "long" has more digits than a double holds, so
        // rounding must work on the text.
        QTest::newRow("half to even down") << "1.23445" << 4 << "1.2344";
        QTest::newRow("half to even up") << "1.23455" << 4 << "1.2346";
        QTest::newRow("above half") << "1.234450001" << 4 << "1.2345";
        QTest::newRow("comma") << "12,5" << 0 << "12";
        QTest::newRow("carry") << "9.99995" << 4 << "10";
        QTest::newRow("server text") << "118.000000" << 6 << "118";
        QTest::newRow("negative") << "-0.00005" << 4 << "0";
        QTest::newRow("negative up") << "-2.35" << 1 << "-2.4";
        QTest::newRow("long") << "123456789012345678.1234565" << 6 << "123456789012345678.123456";
        QTest::newRow("leading point") << ".5" << 2 << "0.5";
    }

    void decimalRounding()
    {
        QFETCH(QString, in);
        QFETCH(int, places);
        QFETCH(QString, out);
        // The result drops trailing zeros and the point, as "118.000000" at six places gives
        // "118".
        QCOMPARE(Stock::roundHalfEven(in, places), out);
    }
};

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
