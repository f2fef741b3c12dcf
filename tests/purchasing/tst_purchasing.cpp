// Purchasing: the demand report, purchase requests from the reserve and by hand, their lines and
// states, and the picker that takes purchase lines into a raw-material receipt order; on the demo
// plant.
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/Connection.h"
#include "purchasing/Unit59.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit61.h"
#include "purchasing/Unit62.h"
#include "purchasing/Unit63.h"
#include "purchasing/Unit65.h"
#include "purchasing/Unit66.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit3.h"
#include "ui_Unit34.h"
#include "ui_Unit38.h"
#include "ui_Unit5.h"
#include "ui_Unit59.h"
#include "ui_Unit60.h"
#include "ui_Unit61.h"
#include "ui_Unit62.h"
#include "ui_Unit63.h"
#include "ui_Unit65.h"
#include "ui_Unit66.h"
#include "warehouse/Unit38.h"

#include <QAction>
#include <future>

using namespace Windows;

namespace {

// Demo rows.
const int Sheet = 1, Pipe = 3, Bolt = 4, PaintBlue = 8, RawStore = 8;
// Demo request ids, as demoPurchasing checks: 2 is the automatic request (is_ai=1), still drawn
// up; 3 is a hand-made request already sent to purchase.
const int AutoRequest = 2, SentRequest = 3;

// Returns the first value of a query as text. reserveShortage relies on getting an empty string
// when no row matches.
QString value(const QString &sql)
{
    return Fixture::scalar(sql).toString();
}

// The request's state as a number. The tests read 0 while a request is drawn up, 1 once it is sent
// to purchase, and 2 once a line of it is received ("Готово").
int requestState(int request)
{
    return value(QStringLiteral("select state from stk_purchase.purchase_doc where id=%1").arg(request))
        .toInt();
}

// The request's lines as item/count/need/price/state/accept, by item.
QString linesOf(int request)
{
    // string_agg orders by item, then by line id, so two lines of one item keep their insertion
    // order. coalesce turns a request without lines into '' rather than NULL. The float8 casts
    // print 120.5 and 20 with no trailing zeros, e.g. "1/120.5/120.5/0/0/false".
    return value(
        QStringLiteral("select coalesce(string_agg(id_gds::int || '/' || cnt::float8 || '/' || "
                       "cnt_need::float8 || '/' || gds_price::float8 || '/' || state || '/' || accept, "
                       "' ' order by id_gds, id), '') from stk_purchase.purchase_spec where "
                       "id_purchase_doc=%1")
            .arg(request));
}

// The receipt order's lines as item/count/price/purchase line.
QString receiptOf(int order)
{
    // Lines not taken from a purchase line show 0 in the last field, because of the coalesce on
    // id_purchase_spec.
    return value(QStringLiteral("select coalesce(string_agg(id_gds::int || '/' || cnt_gds::float8 || '/' || "
                                "price::float8 || '/' || coalesce(id_purchase_spec::int, 0), ' ' order by "
                                "id_gds, id_purchase_spec), '') from stk_stocks.spec_in where id_stock_in=%1")
                     .arg(order));
}

// Expects a single line of the item in the request. SentRequest holds one sheet line and one bolt
// line.
int lineOf(int request, int item)
{
    return value(QStringLiteral(
                     "select id from stk_purchase.purchase_spec where id_purchase_doc=%1 and id_gds=%2")
                     .arg(request)
                     .arg(item))
        .toInt();
}

// Inserts a fresh receipt order on the raw-material store and returns its id. No lines are written
// to it.
int receiptOrder()
{
    return value(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department, "
                                "id_accomp_doc) values (current_date, 4, %1, '77') returning id")
                     .arg(RawStore))
        .toInt();
}

// A request of the paint supplier still being drawn up, with 20 kg of RAL 5005 at 515.
int drawnUpRequest()
{
    // Dated a week ahead. With its one line of 20 at 515, the request sums to 10300, which
    // registerFollowsTheLineWindow checks.
    const int request =
        value(QStringLiteral("insert into stk_purchase.purchase_doc(id_jur_person, id_person, d_in) values "
                             "(5, 12, current_date + 7) returning id"))
            .toInt();
    // state and accept are left at their defaults, which linesOf then reads as "0/false": a
    // drawn-up line, not yet received.
    Fixture::exec(
        QStringLiteral("insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, cnt_need, "
                       "gds_price) values (%1, %2, 20, 20, 515)")
            .arg(request)
            .arg(PaintBlue));
    return request;
}

// Runs `inLines` with the request's lines shown by a double click in the register; the window is
// closed by "Выход" afterwards unless `inLines` closed it.
void withLines(int request, const std::function<void(Ui::TForm62 *)> &inLines)
{
    // Opens the register, runs the body, and closes the register again.
    withPurchaseRegister([&](Ui::TForm60 *reg) {
        // Makes the request the current row, so the double click below opens that request's lines.
        QVERIFY(Form60->purchase_doc->locate(QStringLiteral("id"), request));
        // The handler is registered before the double click. The click opens the line window
        // modally and returns only after the window closes, so the checks must run inside the
        // modal loop.
        Platform::Testing::onModal(QStringLiteral("TForm62"), [&](QDialog *d) {
            inLines(Form62->ui());
            // `inLines` may already have closed the window, for instance by answering Yes to the
            // send question. Clicking "Выход" then would act on a hidden window, so the click is
            // skipped.
            if (d->isVisible())
                Form62->ui()->Button4->click();
        });
        dblClickCurrent(reg->DBGridEh1);
        // After closing, the window has its dataset closed and its add button enabled again. The
        // next opening therefore starts from the same state, even after a read-only request
        // disabled that button.
        QVERIFY(!Form62->purchase_spec->active());
        QVERIFY(Form62->ui()->Button1->isEnabled());
    });
}

// Types into the quantity (column 1) or price (column 3) window of the current line and writes.
void editCell(Ui::TForm62 *lines, int column, const QString &text)
{
    // `text` is captured by copy. The handler fires inside clickCellButton's modal loop, and the
    // helper's own frame is only guaranteed alive until it returns.
    Platform::Testing::onModal(QStringLiteral("TForm66"), [=](QDialog *) {
        Form66->ui()->Edit1->setText(text);
        Form66->ui()->Button1->click();
    });
    // Column 1 opens the quantity window and column 3 the price window. Button1 in that window
    // writes the value.
    lines->DBGridEh1->clickCellButton(column);
}

// Selects the lines (by purchase line id) in the picker.
void selectLines(const QList<int> &lines)
{
    // All ids are located first to get their record numbers. Each locate moves the current record,
    // so the grid selection is made only once every number is known.
    DBGrid *grid = Form65->ui()->DBGridEh1;
    QList<int> records;
    for (int line : lines) {
        QVERIFY(Form65->purchase_spec->locate(QStringLiteral("id"), line));
        records << Form65->purchase_spec->recNo();
    }
    grid->clearSelection();
    // recNo is 1-based and model rows are 0-based. A line on record 2 therefore selects model row
    // 1, the whole row.
    for (int recNo : records)
        grid->selectionModel()->select(grid->model()->index(recNo - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Fails if an id was given twice or its row was not selected, since the grid would report
    // fewer records than lines.
    QCOMPARE(grid->selectedRecords().size(), lines.size());
}

// What the reserve does for a shortage of a bought material (a purchase line on an open automatic
// request holding the item, or on a new one).
void reserveShortage(int item, const QString &shortfall, int appSpec)
{
    // Looks for an automatic request that is still drawn up (state 0) and already holds this item.
    // Any such request takes the new shortage.
    QString request = value(QStringLiteral("select pd.id from stk_purchase.purchase_doc pd, "
                                           "stk_purchase.purchase_spec ps where ps.id_gds = %1 and "
                                           "ps.id_purchase_doc =pd.id and pd.state=0 and is_ai=1")
                                .arg(item));
    // No open automatic request holds the item, so ins_purch_doc makes a new one, dated today in
    // the day.month.year form it is given.
    if (request.isEmpty())
        request = value(QStringLiteral("select stk_purchase.ins_purch_doc(2, '%1')")
                            .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    // Count and need both get the shortfall. arg(item) fills %1. arg(shortfall, request) then
    // fills %2, which appears twice, and %3 in one step. Last, appSpec fills %4.
    SQL_EXEC(QStringLiteral("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need, "
                            "id_app_spec)VALUES(%1, %2, %3, %2, %4)")
                 .arg(item)
                 .arg(shortfall, request)
                 .arg(appSpec));
}

// The question asked when the line window closes with no line drawn up.
const char *const SendQuestion =
    "После закрытия окна редактирование спецификации будет невозможно. Закрыть окно?";
// Expected both as a message box from the line window and as the refusal text that SendToPurchase
// returns.
const char *const LineDrawnUpElsewhere = "Строка заявки добавлена или возвращена в оформление на другом "
                                         "рабочем месте!\nСписок обновлён, заявка не отправлена в закупку.";

// The demo's automatic request with a supplier, its pipe line priced and sent to purchase: ready
// to be sent itself.
void autoRequestReady()
{
    // Gives the automatic request supplier 4, so sending it no longer fails for lack of a
    // supplier.
    SQL_EXEC(
        QStringLiteral("update stk_purchase.purchase_doc set id_jur_person=4 where id=%1").arg(AutoRequest));
    // Prices every line at 140 and puts it in purchase (state 1). No line is left drawn up, so
    // only a later change elsewhere can stop the sending.
    SQL_EXEC(QStringLiteral("update stk_purchase.purchase_spec set gds_price=140, state=1 where "
                            "id_purchase_doc=%1")
                 .arg(AutoRequest));
}

// Another workstation draws a line of the request up (`statements`, %1 = the request, locking the
// request first as the program does) and holds its transaction open until this one waits for it.
// The future tells whether this one waited.
std::future<bool> drawnUpElsewhere(const QString &statements, int request)
{
    // The promise is shared, because the lambda runs on the second workstation while this side
    // waits on its future. make_shared keeps it alive until both sides are done with it.
    auto holding = std::make_shared<std::promise<void>>();
    std::future<void> held = holding->get_future();
    auto other = Fixture::onSecondWorkstation([statements, request, holding](Connection *c) {
        c->begin();
        // The first statement locks the request row. The change stays uncommitted while this side
        // goes on.
        c->execute(statements.arg(request));
        // Signals that the lock is held. This side starts its sending only after the other
        // workstation's line is in place but not yet visible.
        holding->set_value();
        // The transaction stays open until this workstation blocks on the lock. Only then does the
        // commit release the lock, so the sending re-reads the lines and sees the drawn-up one.
        const bool waited = Fixture::someoneWaitsForALock(c);
        c->commit();
        return waited;
    });
    // Returns only once the other workstation holds its lock. Without this wait, the sending could
    // run before the competing change and simply succeed.
    held.wait();
    return other;
}

} // namespace

// Qt Test runs the private slots in declaration order. Each `_data` slot supplies rows to the slot
// of the same name, which reads them with QFETCH.
class TestPurchasing final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // The demand report: material of unreleased request lines against stock on hand.
    void demandListsWhatProductionLacks()
    {
        // Opens the report from main-menu item N30 and runs `check` while the report window is
        // modal. After the window closes, the report's dataset must be closed.
        const auto showReport = [](const std::function<void()> &check) {
            Platform::Testing::onModal(QStringLiteral("TForm59"), [&](QDialog *) { check(); });
            Form1->item(QStringLiteral("N30"))->trigger();
            QVERIFY(!Form59->gds_needed->active());
        };
        // The posts need 40 × 2 m of pipe; 900 + 300 m are in stock: a surplus, in green.
        showReport([] {
            Dataset *ds = Form59->gds_needed;
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Труба профильная 40х20х1,5"}));
            QCOMPARE(Fixture::column(ds, "all_gds_need"), QStringList({"80"}));
            QCOMPARE(Fixture::column(ds, "gds_stk"), QStringList({"1200"}));
            // gds_need is the need minus the stock on hand: 80 − 1200 = −1120. A negative value
            // means a surplus.
            QCOMPARE(Fixture::column(ds, "gds_need"), QStringList({"-1120"}));
            DatasetModel *model = Form59->ui()->DBGridEh1->datasetModel();
            // Column 3 is the amount to buy. The first row is checked for its green background and
            // dark green text.
            QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Купить"));
            QCOMPARE(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(238, 255, 238));
            QCOMPARE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
        });
        // 630 more posts: 1340 m needed, 140 m to buy, in dark red; a released line needs nothing
        // more, and a need of half a metre rounds to nothing to buy (halves to even): uncoloured.
        SQL_EXEC(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price) "
                                "values (2, 12, 630, 7, 3, 900), (2, 12, 1000, 8, 3, 900)"));
        // The accepted (released) line of 1000 posts adds nothing. Only 630 × 2 = 1260 m joins the
        // 80 m, giving 1340. Against 1200 m on hand, 140 m are to buy.
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set accept=true where cnt=1000"));
        showReport([] {
            Dataset *ds = Form59->gds_needed;
            QCOMPARE(Fixture::column(ds, "all_gds_need"), QStringList({"1340"}));
            QCOMPARE(Fixture::column(ds, "gds_need"), QStringList({"140"}));
            DatasetModel *model = Form59->ui()->DBGridEh1->datasetModel();
            QCOMPARE(model->data(model->index(0, 2), Qt::BackgroundRole).value<QColor>(),
                     QColor(255, 238, 238));
            QCOMPARE(model->data(model->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
        });
        // Lowers one stock row, and the report then shows 0,5 to buy, so 1339.5 m are on hand
        // against 1340 m needed. That half metre rounds to nothing, and the row gets no background
        // colour.
        SQL_EXEC(QStringLiteral("update stk_stocks.stock set count=439.5 where id_ii=3 and id_stock=21"));
        showReport([] {
            DatasetModel *model = Form59->ui()->DBGridEh1->datasetModel();
            QCOMPARE(Fixture::column(Form59->gds_needed, "gds_need"), QStringList({"0,5"}));
            QVERIFY(!model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>().isValid());
        });
    }

    // Shortages of one material from two request lines collect in one automatic request, which
    // is then drawn up, sent to purchase, taken into a receipt order and received.
    void automaticRequestFromShortageToStock()
    {
        // Removes the demo's automatic request. The first shortage then finds no open automatic
        // request and creates one, and the second shortage must join that one.
        SQL_EXEC(QStringLiteral("delete from stk_purchase.purchase_doc where id=%1").arg(AutoRequest));
        reserveShortage(Sheet, QStringLiteral("120.5"), 1);
        reserveShortage(Sheet, QStringLiteral("40"), 3);
        // A single automatic request shows that the second shortage of sheet was added to the
        // request created by the first.
        QCOMPARE(value(QStringLiteral("select count(*) from stk_purchase.purchase_doc where is_ai=1")),
                 QStringLiteral("1"));
        const int request =
            value(QStringLiteral("select id from stk_purchase.purchase_doc where is_ai=1")).toInt();
        // Two sheet lines, 120.5 and 40, with count equal to need, no price, drawn up and not
        // received.
        QCOMPARE(linesOf(request), QStringLiteral("1/120.5/120.5/0/0/false 1/40/40/0/0/false"));

        withPurchaseRegister([&](Ui::TForm60 *reg) {
            Dataset *ds = Form60->purchase_doc;
            QVERIFY(ds->locate(QStringLiteral("id"), request));
            QCOMPARE(ds->field(QStringLiteral("s_state")).asString(), QStringLiteral("Оформление"));
            QCOMPARE(ds->field(QStringLiteral("s_person_caption")).asString(),
                     QStringLiteral("Морозова Елена Сергеевна"));
            QVERIFY(ds->field(QStringLiteral("s_jp_caption")).isNull());
            // The supplier is chosen in the register's cell.
            Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                QCOMPARE(Form34->Tag, 60);
                QCOMPARE(Form34->ui()->Button2->text(), QStringLiteral("Выбрать"));
                QVERIFY(
                    DataModule6->jur_person->locate(QStringLiteral("s_full_caption"), "ООО «МеталлТорг»"));
                Form34->ui()->Button2->click();
            });
            // Cell button 2 opens the supplier chooser for the current request. Afterwards the
            // register stays on the same request and Tag is back at 0.
            reg->DBGridEh1->clickCellButton(2);
            QCOMPARE(Catalog::currentId(ds), request);
            QCOMPARE(ds->field(QStringLiteral("s_jp_caption")).asString(),
                     QStringLiteral("ООО «МеталлТорг»"));
            QCOMPARE(Form34->Tag, 0);
        });

        withLines(request, [&](Ui::TForm62 *lines) {
            // Tag 1 is the editable state of the line window. Read-only requests open with Tag 0.
            QCOMPARE(Form62->Tag, 1);
            QCOMPARE(lines->DBEdit1->text(), QString::number(request));
            QCOMPARE(lines->DBEdit3->text(), QStringLiteral("ООО «МеталлТорг»"));
            Dataset *ds = Form62->purchase_spec;
            QCOMPARE(Fixture::column(ds, "s_state"), QStringList({"Оформление", "Оформление"}));
            // Without a price a line cannot go to purchase.
            dblClickCurrent(lines->DBGridEh1);
            QCOMPARE(boxTexts(), QStringList({"Цена не может быть 0!"}));
            // Each line gets the price 90,5, typed with a decimal comma. The current record must
            // stay on that line, so the following double click sends that same line to purchase.
            for (int recNo : {1, 2}) {
                ds->setRecNo(recNo);
                editCell(lines, 3, QStringLiteral("90,5"));
                QCOMPARE(ds->recNo(), recNo);
                dblClickCurrent(lines->DBGridEh1);
            }
            QCOMPARE(Fixture::column(ds, "s_state"), QStringList({"Закупка", "Закупка"}));
            // Back to drawing up and once more to purchase.
            dblClickCurrent(lines->DBGridEh1);
            QCOMPARE(Fixture::column(ds, "s_state"), QStringList({"Закупка", "Оформление"}));
            dblClickCurrent(lines->DBGridEh1);
            // Closing sends the request to purchase.
            Platform::Testing::answerNext(QMessageBox::Yes);
            lines->Button4->click();
        });
        QCOMPARE(boxTexts(), QStringList({"После закрытия окна редактирование спецификации будет невозможно. "
                                          "Закрыть окно?"}));
        QCOMPARE(requestState(request), 1);
        // Both lines now carry the price 90.5 and state 1; neither is received.
        QCOMPARE(linesOf(request), QStringLiteral("1/120.5/120.5/90.5/1/false 1/40/40/90.5/1/false"));
        // A request sent to purchase opens read-only.
        withPurchaseRegister([&](Ui::TForm60 *reg) {
            QVERIFY(Form60->purchase_doc->locate(QStringLiteral("id"), request));
            QCOMPARE(Form60->purchase_doc->field(QStringLiteral("s_state")).asString(),
                     QStringLiteral("Закупка"));
            // The register's sum is count × price over all lines: (120.5 + 40) × 90.5 = 14525.25.
            QCOMPARE(Form60->purchase_doc->field(QStringLiteral("all_price")).asFloat(), 160.5 * 90.5);
            Platform::Testing::onModal(QStringLiteral("TForm62"), [](QDialog *) {
                QCOMPARE(Form62->Tag, 0);
                // A sent request opens read-only (Tag 0), with add and delete disabled. The double
                // click and the cell button that follow must leave the lines unchanged, as linesOf
                // then checks.
                QVERIFY(!Form62->ui()->Button1->isEnabled() && !Form62->ui()->Button3->isEnabled());
                dblClickCurrent(Form62->ui()->DBGridEh1);
                Form62->ui()->DBGridEh1->clickCellButton(1);
                Form62->ui()->Button4->click();
            });
            dblClickCurrent(reg->DBGridEh1);
        });
        QCOMPARE(linesOf(request), QStringLiteral("1/120.5/120.5/90.5/1/false 1/40/40/90.5/1/false"));

        // Both lines into one receipt order through its "Заявка" button.
        const int order = receiptOrder();
        // The lower id is the 120.5 line and the higher the 40 line, because they were inserted in
        // that order.
        const int first =
            value(QStringLiteral("select min(id) from stk_purchase.purchase_spec where id_purchase_doc=%1")
                      .arg(request))
                .toInt();
        const int second =
            value(QStringLiteral("select max(id) from stk_purchase.purchase_spec where id_purchase_doc=%1")
                      .arg(request))
                .toInt();
        const QString onHand =
            QStringLiteral("select count::float8 from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                .arg(RawStore)
                .arg(Sheet);
        // Sheet on hand in the raw store before anything is received.
        QCOMPARE(value(onHand), QStringLiteral("1500"));
        showReceiptOrder(order, [&](Ui::TForm38 *orderLines) {
            Platform::Testing::onModal(QStringLiteral("TForm65"), [&](QDialog *d) {
                // The picker is told which receipt order it fills. Taking both selected lines
                // closes it.
                QCOMPARE(Form65->StockInId, order);
                selectLines({first, second});
                Form65->ui()->Button2->click();
                QVERIFY(!d->isVisible());
            });
            // The order's "Заявка" button opens the picker. After it closes, the picker's dataset
            // is closed and the order shows two lines.
            orderLines->Button6->click();
            QVERIFY(!Form65->purchase_spec->active());
            QCOMPARE(Form38->spec_in->recordCount(), 2);
            // Each receipt line copies the purchase line's count and price and links back to it by
            // id.
            QCOMPARE(receiptOf(order), QStringLiteral("1/120.5/90.5/%1 1/40/90.5/%2").arg(first).arg(second));
            // Taken lines move to state 2 but are not received yet (accept false).
            QCOMPARE(linesOf(request), QStringLiteral("1/120.5/120.5/90.5/2/false 1/40/40/90.5/2/false"));
            // The picker no longer offers them.
            Form65->purchase_spec->open();
            QVERIFY(!Form65->purchase_spec->locate(QStringLiteral("id"), first));
            Form65->purchase_spec->close();
            // Accepting a line raises the stock and marks the purchase line and its request.
            QVERIFY(Form38->spec_in->locate(QStringLiteral("id_purchase_spec"), first));
            // The double click on the receipt line accepts it, and Button4 closes the order
            // window. Stock moves only for the accepted line.
            dblClickCurrent(orderLines->DBGridEh1);
            orderLines->Button4->click();
        });
        // 1500 + 120.5 = 1620.5. The 40 line is not accepted and adds nothing yet.
        QCOMPARE(value(onHand), QStringLiteral("1620.5"));
        QCOMPARE(linesOf(request), QStringLiteral("1/120.5/120.5/90.5/2/true 1/40/40/90.5/2/false"));
        // One received line is enough to put the whole request in state 2, although its second
        // line is not yet accepted.
        QCOMPARE(requestState(request), 2);
        withPurchaseRegister([&](Ui::TForm60 *reg) {
            QVERIFY(Form60->purchase_doc->locate(QStringLiteral("id"), request));
            QCOMPARE(Form60->purchase_doc->field(QStringLiteral("s_state")).asString(),
                     QStringLiteral("Готово"));
            // A received request is neither changed nor deleted.
            reg->Button2->click();
            reg->Button3->click();
        });
        QCOMPARE(boxTexts(), QStringList({"Строки заявки уже взяты в приходный ордер или приняты на склад!\n"
                                          "Удаление невозможно."}));
        QCOMPARE(requestState(request), 2);
    }

    void closingTheLineWindow_data()
    {
        QTest::addColumn<bool>("withDrawnUpLine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("asked");
        // Without lines, Yes sends the request (state 1) and No leaves it drawn up. With a
        // drawn-up line, nothing is asked and the request stays at 0.
        QTest::newRow("no lines, Yes") << false << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("no lines, No") << false << int(QMessageBox::No) << 0 << true;
        QTest::newRow("a line drawn up") << true << int(QMessageBox::Yes) << 0 << false;
    }

    void closingTheLineWindow()
    {
        QFETCH(bool, withDrawnUpLine);
        QFETCH(int, answer);
        QFETCH(int, state);
        QFETCH(bool, asked);
        // A request that already has a supplier, so only its lines decide whether closing asks and
        // sends.
        const int request =
            value(
                QStringLiteral("insert into stk_purchase.purchase_doc(id_jur_person, id_person, d_in) values "
                               "(4, 12, current_date) returning id"))
                .toInt();
        // Price 4 on a line in the default state 0: a line still drawn up.
        if (withDrawnUpLine)
            SQL_EXEC(QStringLiteral("insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, "
                                    "cnt_need, gds_price) values (%1, 4, 10, 10, 4)")
                         .arg(request));
        bool stayedOpen = false;
        withLines(request, [&](Ui::TForm62 *lines) {
            // The answer is queued before the click, because the click blocks in the question box
            // when one is asked.
            Platform::Testing::answerNext(QMessageBox::StandardButton(answer));
            lines->Button4->click();
            stayedOpen = Form62->isVisible();
            if (stayedOpen) {
                // "Нет" keeps the window; it closes without another question once answered Yes.
                Platform::Testing::answerNext(QMessageBox::No);
            }
        });
        // Drops the boxes shown so far. The check below then counts only boxes from the closing
        // that actually ended the window.
        if (stayedOpen)
            boxTexts();
        // The window stays open only when the question was asked and answered No.
        QCOMPARE(stayedOpen, answer == int(QMessageBox::No) && asked);
        QCOMPARE(requestState(request), state);
        // The question is counted once when it was asked and the window closed. Rows without a
        // question expect no box at all.
        QCOMPARE(boxTexts().size(), asked && !stayedOpen ? 1 : 0);
    }

    // The register shows what its line window did, on the same row: the new sum, the request
    // sent to purchase, which then opens read-only and keeps its supplier.
    void registerFollowsTheLineWindow()
    {
        // Two identical drawn-up requests: the first is sent through the window, the second is
        // sent from elsewhere while its supplier is being chosen.
        const int request = drawnUpRequest();
        const int other = drawnUpRequest();
        withPurchaseRegister([&](Ui::TForm60 *reg) {
            Dataset *ds = Form60->purchase_doc;
            QVERIFY(ds->locate(QStringLiteral("id"), request));
            const int recNo = ds->recNo();
            // 20 × 515 from drawnUpRequest.
            QCOMPARE(ds->field(QStringLiteral("all_price")).asFloat(), 10300.0);
            Platform::Testing::onModal(QStringLiteral("TForm62"), [](QDialog *d) {
                Ui::TForm62 *lines = Form62->ui();
                // A new price of 600, then the double click sends the line and Yes sends the
                // request. Its sum becomes 20 × 600 = 12000.
                editCell(lines, 3, QStringLiteral("600"));
                dblClickCurrent(lines->DBGridEh1);
                Platform::Testing::answerNext(QMessageBox::Yes);
                lines->Button4->click();
                QVERIFY(!d->isVisible());
            });
            dblClickCurrent(reg->DBGridEh1);
            // The register refreshes but keeps the same record number and request, so the user
            // stays on the row just edited.
            QCOMPARE(ds->recNo(), recNo);
            QCOMPARE(Catalog::currentId(ds), request);
            QCOMPARE(ds->field(QStringLiteral("s_state")).asString(), QStringLiteral("Закупка"));
            QCOMPARE(ds->field(QStringLiteral("all_price")).asFloat(), 12000.0);
            Platform::Testing::onModal(QStringLiteral("TForm62"), [](QDialog *) {
                QCOMPARE(Form62->Tag, 0);
                QVERIFY(!Form62->ui()->Button1->isEnabled());
                QVERIFY(!Form62->ui()->Button3->isEnabled());
            });
            dblClickCurrent(reg->DBGridEh1);
            // A request sent to purchase offers no supplier to choose.
            reg->DBGridEh1->clickCellButton(2);
            QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm34")));

            // Sent to purchase on another workstation while the supplier is being chosen: the
            // choice is refused aloud, not dropped.
            QVERIFY(ds->locate(QStringLiteral("id"), other));
            Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *) {
                QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), 4));
                // While the chooser is open, the second workstation puts every line of `other` in
                // purchase and sends it with SendToPurchase, committing before the choice is
                // confirmed.
                auto sent = Fixture::onSecondWorkstation([other](Connection *c) {
                    c->begin();
                    c->execute(QStringLiteral("update stk_purchase.purchase_spec set state=1 where "
                                              "id_purchase_doc=%1")
                                   .arg(other));
                    const QString refusal = SendToPurchase(c, other);
                    c->commit();
                    return refusal;
                });
                // An empty refusal means that sending succeeded on the other workstation.
                QCOMPARE(sent.get(), QString());
                Form34->ui()->Button2->click();
            });
            // The choice confirmed after the request was sent is refused with a box. The register
            // row then shows the request in purchase.
            reg->DBGridEh1->clickCellButton(2);
            QCOMPARE(Catalog::currentId(ds), other);
            QCOMPARE(ds->field(QStringLiteral("s_state")).asString(), QStringLiteral("Закупка"));
        });
        // SendQuestion comes from sending `request`. The refusal comes from the supplier choice on
        // `other`.
        QCOMPARE(boxTexts(), QStringList({SendQuestion, "Заявка уже отправлена в закупку или удалена! "
                                                        "Изменение невозможно."}));
        QCOMPARE(requestState(request), 1);
        // The supplier set by drawnUpRequest stays. The refused choice of 4 was not written.
        QCOMPARE(value(QStringLiteral("select id_jur_person::int from stk_purchase.purchase_doc where id=%1")
                           .arg(other)),
                 QStringLiteral("5"));
    }

    // A request is sent to purchase only while none of its lines is drawn up, also when another
    // workstation draws one up meanwhile: the reserve adding its shortage to the automatic
    // request, or another buyer taking a line back. Through the line window (the other
    // workstation holding its line when "Выход" is clicked) and through the sending itself (the
    // other holding it when the sending starts, as after the question).
    void sendingWhileALineIsDrawnUpElsewhere_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("throughWindow");
        // Does what reserveShortage does for a pipe shortage of 5, but locks the found automatic
        // request's row first. The locking select finds AutoRequest, which holds the demo's pipe
        // line.
        const QString reserveAdds = QStringLiteral(
            "select pd.id from stk_purchase.purchase_doc pd, stk_purchase.purchase_spec ps where ps.id_gds = "
            "3 "
            "and ps.id_purchase_doc = pd.id and pd.state=0 and pd.is_ai=1 order by pd.id limit 1 for update "
            "of "
            "pd;\nINSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, cnt_need, "
            "id_app_spec)VALUES(3, 5, %1, 5, 3)");
        // Locks the request row, then returns all its lines to drawing up, as a buyer taking lines
        // back would.
        const QString buyerTakesBack =
            QStringLiteral("select state from stk_purchase.purchase_doc where id = %1 for update;\nUPDATE "
                           "stk_purchase.purchase_spec SET state=0 WHERE id_purchase_doc=%1");
        QTest::newRow("reserve adds, window") << reserveAdds << true;
        QTest::newRow("reserve adds, sending") << reserveAdds << false;
        QTest::newRow("buyer takes back, window") << buyerTakesBack << true;
        QTest::newRow("buyer takes back, sending") << buyerTakesBack << false;
    }

    void sendingWhileALineIsDrawnUpElsewhere()
    {
        QFETCH(QString, other);
        QFETCH(bool, throughWindow);
        // Every run starts from a request that could be sent, so a refusal can only come from the
        // other workstation's change.
        autoRequestReady();
        if (throughWindow) {
            withLines(AutoRequest, [&](Ui::TForm62 *lines) {
                // The other workstation holds its lock before "Выход" is clicked. The sending
                // started by the Yes answer must then wait for it.
                std::future<bool> elsewhere = drawnUpElsewhere(other, AutoRequest);
                Platform::Testing::answerNext(QMessageBox::Yes);
                lines->Button4->click();
                // true means the sending blocked on the other workstation's lock. Its result
                // therefore rests on the lines as they were after that commit.
                QVERIFY(elsewhere.get());
                // Still open, with the line drawn up shown.
                QVERIFY(Form62->isVisible());
                // The refused window stays open and shows the line drawn up elsewhere after
                // reloading.
                QVERIFY(
                    Fixture::column(Form62->purchase_spec, "s_state").contains(QStringLiteral("Оформление")));
            });
            QCOMPARE(boxTexts(), QStringList({SendQuestion, LineDrawnUpElsewhere}));
        } else {
            std::future<bool> elsewhere = drawnUpElsewhere(other, AutoRequest);
            QString refusal;
            {
                // SendToPurchase runs inside an Action on the main connection. The action is
                // committed only when no refusal comes back.
                Action action(DataModule6->ADO_DB);
                refusal = SendToPurchase(DataModule6->ADO_DB, AutoRequest);
                if (refusal.isEmpty())
                    action.commit();
            }
            QVERIFY(elsewhere.get());
            QCOMPARE(refusal, QString::fromUtf8(LineDrawnUpElsewhere));
        }
        QCOMPARE(requestState(AutoRequest), 0);
        // At least one line ends in state 0 and is not received: the line added or taken back on
        // the other workstation.
        QVERIFY(linesOf(AutoRequest).contains(QStringLiteral("/0/false")));
        // Once nothing is drawn up any more, it goes.
        SQL_EXEC(QStringLiteral("update stk_purchase.purchase_spec set gds_price=140, state=1 where "
                                "id_purchase_doc=%1")
                     .arg(AutoRequest));
        Action action(DataModule6->ADO_DB);
        QCOMPARE(SendToPurchase(DataModule6->ADO_DB, AutoRequest), QString());
        action.commit();
        QCOMPARE(requestState(AutoRequest), 1);
    }

    void newLineInput_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lines");
        // The paint line that drawnUpRequest writes. It is the only line left whenever a new line
        // is refused.
        const QString before = QStringLiteral("8/20/20/515/0/false");
        // The count is kept to four decimals, so 12,34565 becomes 12.3456. The sheet line (item 1)
        // lists before the paint line (item 8).
        QTest::newRow("written") << Sheet << "12,34565"
                                 << "91,5"
                                 << ""
                                 << "1/12.3456/12.3456/91.5/0/false " + before;
        // Item 0 means no item is chosen in the card at all.
        QTest::newRow("no item") << 0 << "5"
                                 << "1"
                                 << "Все поля должны быть заполнены!" << before;
        QTest::newRow("no price") << Sheet << "5"
                                  << " "
                                  << "Все поля должны быть заполнены!" << before;
        // PaintBlue is already in the request, so a second line of it is refused.
        QTest::newRow("twice") << PaintBlue << "5"
                               << "1"
                               << "Такая позиция есть в спецификации!" << before;
        QTest::newRow("zero count") << Sheet << "0"
                                    << "1"
                                    << "Количество должно быть больше нуля!" << before;
        QTest::newRow("negative count") << Sheet << "-3"
                                        << "1"
                                        << "Количество должно быть больше нуля!" << before;
        QTest::newRow("zero price") << Sheet << "5"
                                    << "0,00"
                                    << "Цена не может быть 0!" << before;
        // Two decimal commas make the count unreadable. The message quotes the text and names the
        // field.
        QTest::newRow("unreadable") << Sheet << "1,2,3"
                                    << "1"
                                    << "Неверное число: «1,2,3» в поле «Количество»" << before;
    }

    void newLineInput()
    {
        QFETCH(int, item);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, lines);
        bool closed = false;
        const int request = drawnUpRequest();
        withLines(request, [&](Ui::TForm62 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm63"), [&](QDialog *d) {
                Ui::TForm63 *card = Form63->ui();
                // The new-line card names the request by number and starts with no item chosen.
                QCOMPARE(card->GroupBox1->title(), QStringLiteral("Заявка на закупку № %1").arg(request));
                QVERIFY(card->Edit2->text().isEmpty() && card->Label2->text().isEmpty());
                // Row "no item" skips the item chooser and leaves both item fields empty.
                if (item != 0) {
                    const QString marka = value(
                        QStringLiteral("select marka from cmn_inventory_items.inventory_items where id=%1")
                            .arg(item));
                    Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) {
                        // The item chooser is opened from the new-line card (Tag 63). Its select
                        // button picks the located item.
                        QCOMPARE(Form3->Tag, 63);
                        // Only bought materials and paints are offered.
                        QVERIFY(!DataModule6->inventory_items->locate(QStringLiteral("marka"),
                                                                      QStringLiteral("Кронштейн КР-1")));
                        QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("marka"), marka));
                        Form3->ui()->Button2->click();
                    });
                    // Button5 opens the item chooser. The chosen item's name then shows in Edit2,
                    // with Label2 filled as well.
                    card->Button5->click();
                    QCOMPARE(card->Edit2->text(), marka);
                    QVERIFY(!card->Label2->text().isEmpty());
                }
                card->Edit3->setText(count);
                card->Edit1->setText(price);
                // Button1 writes the line. The card closes only when the input is accepted; on a
                // refusal it stays open with a box.
                card->Button1->click();
                closed = !d->isVisible();
            });
            // Button1 of the line window opens the new-line card.
            list->Button1->click();
            if (closed)
                QCOMPARE(Form62->purchase_spec->recordCount(), 2);
            // Leave the request drawn up.
            Platform::Testing::answerNext(QMessageBox::No);
        });
        QCOMPARE(closed, message.isEmpty());
        QCOMPARE(boxTexts(), message.isEmpty() ? QStringList() : QStringList({message}));
        QCOMPARE(linesOf(request), lines);
        // After the card's use, the item chooser is back at Tag 0 and its button at "Изменить".
        // The chooser is thus restored for its other callers.
        QCOMPARE(Form3->Tag, 0);
        QCOMPARE(Form3->ui()->Button2->text(), QStringLiteral("Изменить"));
    }

    void quantityAndPrice_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        const QString before = QStringLiteral("8/20/20/515/0/false");
        QTest::newRow("more") << 1 << "25,5"
                              << ""
                              << "8/25.5/20/515/0/false";
        // A count equal to the need of 20 is allowed and changes nothing. Only a count below the
        // need is refused.
        QTest::newRow("the need") << 1 << "20"
                                  << "" << before;
        QTest::newRow("below the need") << 1 << "19,9999"
                                        << "Количество не может быть меньше потребности" << before;
        QTest::newRow("zero count") << 1 << "0"
                                    << "Количество должно быть больше нуля!" << before;
        QTest::newRow("empty count") << 1 << ""
                                     << "Цена не может быть 0" << before;
        // The price changes on its own; count and need stay at 20.
        QTest::newRow("price") << 3 << "512,25"
                               << ""
                               << "8/20/20/512.25/0/false";
        QTest::newRow("zero price") << 3 << "0"
                                    << "Цена не может быть 0" << before;
        QTest::newRow("negative price") << 3 << "-1"
                                        << "Цена не может быть 0" << before;
        QTest::newRow("unreadable price") << 3 << ","
                                          << "Неверное число: «,» в поле «Цена»" << before;
    }

    void quantityAndPrice()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, line);
        const int request = drawnUpRequest();
        withLines(request, [&](Ui::TForm62 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm66"), [&](QDialog *d) {
                Ui::TForm66 *card = Form66->ui();
                // The edit window is titled with the line's item and shows the current value of
                // the column being edited: 20 for quantity, 515 for price.
                QCOMPARE(card->GroupBox1->title(), QStringLiteral("RAL 5005"));
                QCOMPARE(card->Label7->text(),
                         column == 1 ? QStringLiteral("Кол-во:") : QStringLiteral("Цена:"));
                QCOMPARE(card->Edit1->text(), column == 1 ? QStringLiteral("20") : QStringLiteral("515"));
                card->Edit1->setText(text);
                card->Button1->click();
                // The window closes when the value is accepted and stays open with a box when it
                // is refused.
                QCOMPARE(d->isVisible(), !message.isEmpty());
            });
            lines->DBGridEh1->clickCellButton(column);
            Platform::Testing::answerNext(QMessageBox::No);
        });
        const QStringList boxes = boxTexts();
        // Only the first box is compared, against the expected message, or against an empty string
        // when none is expected.
        QCOMPARE(boxes.isEmpty() ? QString() : boxes.first(), message);
        QCOMPARE(linesOf(request), line);
    }

    void lineRules()
    {
        // Without a supplier a line cannot go to purchase; a line sent to purchase is not deleted;
        // a line drawn up is.
        withLines(AutoRequest, [](Ui::TForm62 *lines) {
            editCell(lines, 3, QStringLiteral("140"));
            dblClickCurrent(lines->DBGridEh1);
            QCOMPARE(boxTexts(), QStringList({"Необходимо указать контрагента!"}));
            Platform::Testing::answerNext(QMessageBox::No);
        });
        // Drops the boxes left from the first window before the second request is opened.
        boxTexts();
        const int request = drawnUpRequest();
        withLines(request, [](Ui::TForm62 *lines) {
            // Sends the paint line to purchase. It has a price and its request has a supplier, so
            // deleting it is refused next.
            dblClickCurrent(lines->DBGridEh1);
            lines->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Невозможно удалить принятую строку спецификации!"}));
            // Returns the line to drawing up. After a Yes to "Удалить строку?" it is deleted,
            // leaving the request empty.
            dblClickCurrent(lines->DBGridEh1);
            Platform::Testing::answerNext(QMessageBox::Yes);
            lines->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Удалить строку?"}));
            QVERIFY(Form62->purchase_spec->isEmpty());
            Platform::Testing::answerNext(QMessageBox::No);
        });
        QCOMPARE(linesOf(request), QString());
        // The automatic request's pipe line keeps the price of 140 but stays drawn up (state 0).
        QCOMPARE(linesOf(AutoRequest), QStringLiteral("3/30/30/140/0/false"));
    }

    void header()
    {
        withPurchaseRegister([](Ui::TForm60 *reg) {
            // The new-request card (Tag 1) proposes tomorrow as the date.
            Platform::Testing::onModal(QStringLiteral("TForm61"), [](QDialog *d) {
                Ui::TForm61 *card = Form61->ui();
                QCOMPARE(Form61->Tag, 1);
                QCOMPARE(card->DateTimePicker1->date(), QDate::currentDate().addDays(1));
                // Supplier and executor are cleared, so writing is refused with "Все поля должны
                // быть заполнены!" and the card stays open.
                Form61->JurPersonId = 0;
                Form61->PersonId = 0;
                card->Button1->click();
                QCOMPARE(boxTexts(), QStringList({"Все поля должны быть заполнены!"}));
                QVERIFY(d->isVisible());
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    QCOMPARE(Form34->Tag, 61);
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("s_full_caption"),
                                                            QStringLiteral("ООО «Д'Арт Металл»")));
                    Form34->ui()->Button2->click();
                });
                // Button3 opens the supplier chooser and Button5 the worker chooser. Both are
                // opened with Tag 61 and fill Edit1 and Edit2.
                card->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QCOMPARE(Form5->Tag, 61);
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("s_caption"),
                                                         QStringLiteral("Орлов Максим Евгеньевич")));
                    Form5->ui()->Button2->click();
                });
                card->Button5->click();
                QCOMPARE(card->Edit1->text(), QStringLiteral("ООО «Д'Арт Металл»"));
                QCOMPARE(card->Edit2->text(), QStringLiteral("Орлов Максим Евгеньевич"));
                card->DateTimePicker1->setDate(QDate(2026, 4, 13));
                card->Button1->click();
            });
            // Button1 of the register opens the new-request card. After writing, the register has
            // the three demo requests plus the new one, and the new one is current on row 1.
            reg->Button1->click();
            Dataset *ds = Form60->purchase_doc;
            QCOMPARE(ds->recordCount(), 4);
            QCOMPARE(ds->recNo(), 1);
            QCOMPARE(ds->field(QStringLiteral("s_jp_caption")).asString(),
                     QStringLiteral("ООО «Д'Арт Металл»"));
            QCOMPARE(ds->field(QStringLiteral("d_in")).asDate(), QDate(2026, 4, 13));
            QCOMPARE(ds->field(QStringLiteral("s_state")).asString(), QStringLiteral("Оформление"));

            // The request sent to purchase gets another executor and date.
            QVERIFY(ds->locate(QStringLiteral("id"), SentRequest));
            // Editing opens the same card with Tag 0, filled from the request: its supplier,
            // executor and date, four days ahead in the demo.
            Platform::Testing::onModal(QStringLiteral("TForm61"), [](QDialog *) {
                Ui::TForm61 *card = Form61->ui();
                QCOMPARE(Form61->Tag, 0);
                QCOMPARE(card->Edit1->text(), QStringLiteral("ООО «МеталлТорг»"));
                QCOMPARE(card->Edit2->text(), QStringLiteral("Орлов Максим Евгеньевич"));
                QCOMPARE(card->DateTimePicker1->date(), QDate::currentDate().addDays(4));
                // Only the executor and the date change. The supplier of the sent request is kept,
                // as the register row then shows.
                Form61->PersonId = 10;
                card->DateTimePicker1->setDate(QDate(2026, 5, 2));
                card->Button1->click();
            });
            reg->Button2->click();
            QCOMPARE(Catalog::currentId(ds), SentRequest);
            QCOMPARE(ds->field(QStringLiteral("s_person_caption")).asString(),
                     QStringLiteral("Васильева Татьяна Юрьевна"));

            // The automatic request, still drawn up, has no supplier: the card says so until one
            // is chosen.
            QVERIFY(ds->locate(QStringLiteral("id"), AutoRequest));
            Platform::Testing::onModal(QStringLiteral("TForm61"), [](QDialog *d) {
                Ui::TForm61 *card = Form61->ui();
                QVERIFY(card->Edit1->text().isEmpty());
                // The automatic request's card with no supplier refuses to write and stays open.
                // Setting supplier 4 lets it close.
                card->Button1->click();
                QVERIFY(d->isVisible());
                Form61->JurPersonId = 4;
                card->Button1->click();
                QVERIFY(!d->isVisible());
            });
            reg->Button2->click();
            QCOMPARE(ds->field(QStringLiteral("s_jp_caption")).asString(),
                     QStringLiteral("ООО «МеталлТорг»"));
        });
        QCOMPARE(boxTexts(), QStringList({"Все поля должны быть заполнены!"}));
        QCOMPARE(value(QStringLiteral("select d_in from stk_purchase.purchase_doc where id=3")),
                 QStringLiteral("2026-05-02"));
    }

    void deletingRequests_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("deleted");
        // Deletion is refused only once a line is taken into a receipt order (state 2) or
        // received. A request merely sent to purchase is still deleted.
        QTest::newRow("drawn up, automatic") << AutoRequest << "" << true;
        QTest::newRow("sent to purchase") << SentRequest << "" << true;
        QTest::newRow("a line taken")
            << SentRequest << "update stk_purchase.purchase_spec set state=2 where id_gds=4" << false;
        QTest::newRow("received")
            << SentRequest
            << "update stk_purchase.purchase_spec set state=2, accept=true where id_gds=4; "
               "update stk_purchase.purchase_doc set state=2 where id=3"
            << false;
    }

    void deletingRequests()
    {
        QFETCH(int, request);
        QFETCH(QString, setup);
        QFETCH(bool, deleted);
        // Empty for the rows that delete a demo request unchanged.
        if (!setup.isEmpty())
            SQL_EXEC(setup);
        // Kept to show that a refused deletion leaves every line as it was.
        const QString lines = linesOf(request);
        withPurchaseRegister([&](Ui::TForm60 *reg) {
            QVERIFY(Form60->purchase_doc->locate(QStringLiteral("id"), request));
            // The confirmation is asked only when deletion is allowed. A refused request gets the
            // refusal box and no question.
            if (deleted)
                Platform::Testing::answerNext(QMessageBox::Yes);
            reg->Button3->click();
            // Three demo requests; one fewer once deleted.
            QCOMPARE(Form60->purchase_doc->recordCount(), deleted ? 2 : 3);
        });
        QCOMPARE(boxTexts(),
                 QStringList({deleted ? "Удалить заявку (будут удалены все строки спецификации)?"
                                      : "Строки заявки уже взяты в приходный ордер или приняты на склад!\n"
                                        "Удаление невозможно."}));
        QCOMPARE(
            value(QStringLiteral("select count(*) from stk_purchase.purchase_doc where id=%1").arg(request)),
            deleted ? QStringLiteral("0") : QStringLiteral("1"));
        // Deleting a request removes all its lines, which linesOf then reads as the empty string.
        QCOMPARE(linesOf(request), deleted ? QString() : lines);
    }

    // Another workstation takes a purchase line while the picker shows it: the second take is
    // refused and writes nothing; so is deleting a request one of whose lines was just taken.
    void doubleTakeRefused()
    {
        const int order = receiptOrder();
        // The two purchase lines of the sent demo request: sheet and bolts.
        const int sheet = lineOf(SentRequest, Sheet), bolt = lineOf(SentRequest, Bolt);
        // A second connection to the same database plays the other workstation. Its transactions
        // are independent of the picker's.
        Connection other(QStringLiteral("other"));
        other.setConnectionString(DataModule6->ADO_DB->connectionString());
        other.open();
        const int otherOrder = receiptOrder();

        // The picker is prepared by hand here, with its order and its dataset open, and then shown
        // directly with showModal.
        Form65->StockInId = order;
        Form65->purchase_spec->open();
        Platform::Testing::onModal(QStringLiteral("TForm65"), [&](QDialog *d) {
            QCOMPARE(Fixture::column(Form65->purchase_spec, "s_state"), QStringList({"Закупка", "Закупка"}));
            // The other workstation claims the bolts into its own order.
            other.begin();
            // The claim succeeds only while the bolt line is still in purchase (state 1). Exactly
            // one row must change.
            QCOMPARE(
                other.execute(QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=%1 AND "
                                             "state=1")
                                  .arg(bolt)),
                qint64(1));
            // The other workstation writes the bolt line into its own order and commits before
            // this side takes anything.
            other.execute(
                QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, "
                               "price, id_purchase_spec) values (4, %1, 4, 2000, 4.1, %2)")
                    .arg(otherOrder)
                    .arg(bolt));
            other.commit();
            // Taking both rows, bolts included, is refused. The picker stays open with a refreshed
            // list, and no receipt line is written for either row.
            Form65->ui()->DBGridEh1->selectAll();
            Form65->ui()->Button2->click();
            QVERIFY(d->isVisible());
            QCOMPARE(boxTexts(),
                     QStringList({"Строка заявки уже взята в приходный ордер на другом рабочем месте!\n"
                                  "Список обновлён, выберите снова."}));
            // Only the sheet is left to take.
            QCOMPARE(Fixture::column(Form65->purchase_spec, "id"), QStringList({QString::number(sheet)}));
            Form65->ui()->DBGridEh1->selectAll();
            Form65->ui()->Button2->click();
            QVERIFY(!d->isVisible());
        });
        Platform::showModal(Form65);
        // The dataset was opened here rather than by the order window, so it is closed here too.
        Form65->purchase_spec->close();
        // Each order holds exactly its own line: sheet 500 at 91 here, bolts 2000 at 4.1 in the
        // other order.
        QCOMPARE(receiptOf(order), QStringLiteral("1/500/91/%1").arg(sheet));
        QCOMPARE(receiptOf(otherOrder), QStringLiteral("4/2000/4.1/%1").arg(bolt));
        // Both purchase lines end taken (state 2), one by each workstation, and neither is
        // received.
        QCOMPARE(linesOf(SentRequest), QStringLiteral("1/500/500/91/2/false 4/2000/2000/4.1/2/false"));
        other.close();
    }

    // The demo's automatic request (still drawn up) and hand-made one (sent to purchase).
    void demoPurchasing()
    {
        withPurchaseRegister([](Ui::TForm60 *) {
            Dataset *ds = Form60->purchase_doc;
            // The register lists the demo requests in the order 1, 3, 2. The automatic request
            // (is_ai 1) is the only one still drawn up.
            QCOMPARE(Fixture::column(ds, "id"), QStringList({"1", "3", "2"}));
            QCOMPARE(Fixture::column(ds, "s_state"), QStringList({"Закупка", "Закупка", "Оформление"}));
            QCOMPARE(Fixture::column(ds, "is_ai"), QStringList({"0", "0", "1"}));
        });
        // The automatic request is dated two days before today.
        QCOMPARE(value(QStringLiteral(
                     "select (d_in = current_date - 2)::int from stk_purchase.purchase_doc where id=2")),
                 QStringLiteral("1"));
    }
};

// Generates main(), which runs every slot of TestPurchasing.
QTEST_MAIN(TestPurchasing)
#include "tst_purchasing.moc"
