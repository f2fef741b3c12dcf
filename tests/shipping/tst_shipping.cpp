// Shipping requests and shipments: the register, the header card, the lines with their
// shipment, the finished production to choose from and the quantity dialog; on the demo plant.
#include "app/Unit1.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "shipping/Unit67.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit34.h"
#include "ui_Unit5.h"
#include "ui_Unit50.h"
#include "ui_Unit67.h"
#include "ui_Unit68.h"
#include "ui_Unit69.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"
#include "warehouse/Unit50.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>

using Fixture::text;
using namespace Windows;

namespace {

// Warehouse, item and colour ids from the demo data, used in the inserts and stock lookups below.
const int FinishedStore = 6, Shelf = 13, Ral7024 = 7, Ral5005 = 8;
// OwnNeeds is passed as the legal-person id of a shipping request in
// ownNeedsOnlyReleaseTheReserve.
const int Planner = 2, Customer = 1, OwnNeeds = 7777;

// A bare production request header, for Customer by Planner; the new id comes back from the
// returning clause.
int newRequest()
{
    return Fixture::scalar(
               QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (%1, %2) "
                              "returning id")
                   .arg(Customer)
                   .arg(Planner))
        .toInt();
}

// Shelves of a colour ordered, made and received into the finished-goods warehouse, which holds
// `count` of them with `reserve` promised elsewhere.
int finished(int request, int colour, int ordered, int done, int count, int reserve = 0)
{
    // The line is inserted already state 3, accepted and accept_stock 2, the values the line-life
    // test reads after a finished-goods receipt. The price is 500 and id_gds is 10.
    const int line =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, "
                                       "id_ral, id_gds, price, state, accept, accept_stock) values "
                                       "(%1, %2, %3, %4, %5, 10, 500, 3, true, 2) returning id")
                            .arg(request)
                            .arg(Shelf)
                            .arg(ordered)
                            .arg(done)
                            .arg(colour))
            .toInt();
    // The shipment row holds the ordered count for the request, item and colour.
    Fixture::exec(
        QStringLiteral(
            "insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values (%1, %2, %3, %4)")
            .arg(request)
            .arg(Shelf)
            .arg(colour)
            .arg(ordered));
    // The finished stock row is priced 100. count and reserve come from the caller, so the free
    // quantity is count - reserve.
    Fixture::exec(
        QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) values "
                       "(%1, %2, %3, %4, %5, 100)")
            .arg(FinishedStore)
            .arg(Shelf)
            .arg(colour)
            .arg(count)
            .arg(reserve));
    // The production line's id is returned, though most callers ignore it.
    return line;
}

// The header is dated today; the customer can be changed, as for own needs.
int shippingRequest(int customer = Customer)
{
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, date_out) values "
                              "(%1, %2, current_date) returning id")
                   .arg(Planner)
                   .arg(customer))
        .toInt();
}

// The quantity stays text so the parsing refusals can be driven with it; "2,5" is accepted in
// deleteLine.
ShipmentLine lineOf(int order, int request, int colour, const QString &quantity)
{
    ShipmentLine l;
    l.order = order;
    l.item = Shelf;
    l.colour = colour;
    l.request = request;
    l.price = QStringLiteral("500");
    l.quantity = quantity;
    l.warehouse = FinishedStore;
    return l;
}

QString add(const ShipmentLine &line)
{
    // The Action is committed only when AddShipmentLine returns no refusal. The refusal text is
    // returned, empty on success.
    Action action(DataModule6->ADO_DB);
    const QString refusal = AddShipmentLine(DataModule6->ADO_DB, line);
    if (refusal.isEmpty())
        action.commit();
    return refusal;
}

bool ship(int line)
{
    // Unlike add, this commits whatever ShipLine returns and passes its result back.
    Action action(DataModule6->ADO_DB);
    const bool done = ShipLine(DataModule6->ADO_DB, line);
    action.commit();
    return done;
}

int lineOfOrder(int order)
{
    // max(id) is the line added last to the shipping request.
    return text(QStringLiteral("select max(id) from stk_stocks.spec_out where id_stock_out=%1").arg(order))
        .toInt();
}

// Stock of the shelves in a colour: count/reserve.
QString stockOf(int colour)
{
    return text(QStringLiteral("select count::float8 || '/' || reserve::float8 from stk_stocks.stock where "
                               "id_stock=%1 and id_ii=%2 and id_ral=%3")
                    .arg(FinishedStore)
                    .arg(Shelf)
                    .arg(colour));
}

// States of the production request's lines (by id), then of the request.
QString requestStates(int request)
{
    // The line states in id order, then the request's state, e.g. "4,4/0" for two lines in
    // shipment under an open request.
    return text(QStringLiteral("select string_agg(state::text, ',' order by id) || '/' || (select state from "
                               "mnf_app.app_doc where id=%1) from mnf_app.app_spec where id_app_doc=%1")
                    .arg(request));
}

QString orderState(int order)
{
    return text(QStringLiteral("select state from stk_stocks.stock_out where id=%1").arg(order));
}

// The lines of a shipping request in a mode: 32 from the main menu, 50 from the finished-goods
// warehouse.
void withLines(int mode, int order, const std::function<void(Ui::TForm69 *)> &inLines)
{
    // The mode becomes Form67's Tag; Button1 is visible only in mode 32. Both datasets must be
    // closed once the windows shut.
    withShipmentRegister(mode, [&] {
        QCOMPARE(Form67->Tag, mode);
        QCOMPARE(Form67->ui()->Button1->isVisible(), mode == 32);
        openShipmentLines(order, inLines);
        QVERIFY(!Form69->app_spec->active());
    });
    QVERIFY(!Form67->stock_out->active());
}

// "Добавить" in the lines window: chooses the finished row of the request and colour and enters
// the quantity and warehouse in the quantity dialog.
void addInWindow(int request, int colour, const QString &quantity, bool chooseWarehouse = true)
{
    // The chooser opens filtered, with "Все" unticked. findFinishedRow must land on the row before
    // the quantity dialog opens from it.
    Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
        Dataset *ds = Form70->app_spec;
        QVERIFY(ds->filtered());
        QVERIFY(!Form70->ui()->CheckBox1->isChecked());
        QVERIFY(findFinishedRow(request, colour));
        Platform::Testing::onModal(QStringLiteral("TForm71"), [&](QDialog *) {
            Ui::TForm71 *w = Form71->ui();
            w->Edit1->setText(quantity);
            // Leaving the warehouse unset drives the "no warehouse" refusal.
            if (chooseWarehouse)
                w->cb_stock->setKeyValue(FinishedStore);
            w->Button1->click();
        });
        Form70->ui()->Button1->click();
    });
    // Form69's Button1 opens the chooser handled above; the chooser's dataset must be closed
    // afterwards.
    Form69->ui()->Button1->click();
    QVERIFY(!Form70->app_spec->active());
}

} // namespace

class TestShipping final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Both catalog windows must open with Tag 68. Saving before anything is chosen shows the
    // refusal and keeps the card open.
    void headerCardChoosesCustomerAndEmployee()
    {
        Platform::Testing::onModal(QStringLiteral("TForm67"), [](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm68"), [](QDialog *) {
                Ui::TForm68 *card = Form68->ui();
                QCOMPARE(Form68->Tag, 1);
                card->Button1->click();
                QCOMPARE(boxTexts(), QStringList({"Все поля должны быть заполнены!"}));
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    QCOMPARE(Form34->Tag, 68);
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), 3));
                    Form34->ui()->Button2->click();
                });
                card->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QCOMPARE(Form5->Tag, 68);
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), Planner));
                    Form5->ui()->Button2->click();
                });
                card->Button5->click();
                // Edit2 shows the chosen employee's full name.
                QCOMPARE(card->Edit2->text(), QStringLiteral("Морозова Елена Сергеевна"));
                card->Button1->click();
                QVERIFY(!Form68->isVisible());
            });
            // The new header appears in the register with the state caption "Отгрузка" and the
            // customer's name.
            Form67->ui()->Button1->click();
            QCOMPARE(Form67->stock_out->field(QStringLiteral("s_state")).asString(),
                     QStringLiteral("Отгрузка"));
            QCOMPARE(Form67->stock_out->field(QStringLiteral("jp_caption")).asString(),
                     QStringLiteral("ООО «Д'Арт Металл»"));
        });
        Form1->item(QStringLiteral("N32"))->trigger();
        // Exactly one saved header, dated today and in state 0.
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stock_out where id_jur_pers=3 and "
                                     "id_person=2 and date_out=current_date and state=0")),
                 QStringLiteral("1"));
    }

    // Two lines: shipping the first leaves the request open, the second closes it.
    void twoLinesShipOneByOne()
    {
        // Colour 7024: 10 made, all free. Colour 5005: 5 made; 8 in stock with 2 reserved, so 6
        // are free.
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        finished(request, Ral5005, 5, 5, 8, 2);
        const int order = shippingRequest();
        withLines(32, order, [&](Ui::TForm69 *w) {
            QVERIFY(w->Button1->isEnabled() && w->Button3->isEnabled() && !w->Button5->isVisible());
            addInWindow(request, Ral7024, QStringLiteral("10"));
            addInWindow(request, Ral5005, QStringLiteral("5"));
            QCOMPARE(Form69->app_spec->recordCount(), 2);
        });
        // Adding reserves: 7024 goes 0 → 10; 5005 goes 2 → 7. Both lines are in state 4 and the
        // request stays 0.
        QCOMPARE(requestStates(request), QStringLiteral("4,4/0"));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/10"));
        QCOMPARE(stockOf(Ral5005), QStringLiteral("8/7"));
        // In mode 50 adding and deleting are off and Button5 ships the current line.
        withLines(50, order, [&](Ui::TForm69 *w) {
            QVERIFY(!w->Button1->isEnabled() && !w->Button3->isEnabled() && w->Button5->isVisible());
            QVERIFY(Form69->app_spec->locate(QStringLiteral("id_ral"), Ral7024));
            w->Button5->click();
            // With one line shipped the shipping request stays 0 and only the first production
            // line reaches 5.
            QCOMPARE(orderState(order), QStringLiteral("0"));
            QCOMPARE(requestStates(request), QStringLiteral("5,4/0"));
            QVERIFY(w->Button5->isEnabled());
            QVERIFY(Form69->app_spec->locate(QStringLiteral("id_ral"), Ral5005));
            // The double click ships the second line, which closes the shipping request and
            // disables all three buttons.
            Q_EMIT w->DBGridEh1->dblClick();
            QCOMPARE(orderState(order), QStringLiteral("1"));
            QVERIFY(!w->Button1->isEnabled() && !w->Button3->isEnabled() && !w->Button5->isEnabled());
        });
        QCOMPARE(requestStates(request), QStringLiteral("5,5/1"));
        // 7024: 10 - 10 = 0 with no reserve. 5005: 8 - 5 = 3, and 7 - 5 = 2 still reserved for
        // others.
        QCOMPARE(stockOf(Ral7024), QStringLiteral("0/0"));
        QCOMPARE(stockOf(Ral5005), QStringLiteral("3/2"));
        QCOMPARE(boxTexts(), QStringList());
    }

    void quantityRefusals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("warehouse");
        QTest::addColumn<QString>("message");
        // With 6 of 10 made and 2 free: 7 is over the 6 made though under the 10 ordered; 5 is
        // within what was made but over the 2 free.
        QTest::newRow("more than made") << "7" << true << "Количество не может быть больше потребности";
        QTest::newRow("more than free") << "5" << true << "Недостаточно ресурсов!";
        QTest::newRow("zero") << "0" << true << "Количество должно быть больше нуля!";
        QTest::newRow("negative") << "-2" << true << "Поле «Количество»: число не может быть меньше нуля!";
        QTest::newRow("unreadable") << "1,2,3" << true << "Неверное число: «1,2,3» в поле «Количество»";
        QTest::newRow("empty") << "" << true << "Все поля должны быть заполнены!";
        QTest::newRow("no warehouse") << "1" << false << "Все поля должны быть заполнены!";
    }

    void quantityRefusals()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, warehouse);
        QFETCH(QString, message);
        const int request = newRequest();
        // 6 made of 10; the warehouse holds 6 with 2 free.
        finished(request, Ral7024, 10, 6, 6, 4);
        const int order = shippingRequest();
        // Each row makes one attempt through the windows. Afterwards no line exists, and the stock
        // and states are untouched.
        withLines(32, order, [&](Ui::TForm69 *) { addInWindow(request, Ral7024, quantity, warehouse); });
        QCOMPARE(boxTexts(), QStringList({message}));
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.spec_out where id_stock_out=%1").arg(order)),
            QStringLiteral("0"));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("6/4"));
        QCOMPARE(requestStates(request), QStringLiteral("3/0"));
    }

    // 10 ordered, put into two shipping requests of 6 and 4: shipping the 6 while the 4 are in a
    // request already closes the production request's lines of that item and colour.
    void sixAndFour()
    {
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        const int first = shippingRequest(), second = shippingRequest();
        // The first 6 already move the production line to 4, though 4 of its pieces are not yet in
        // any shipping request.
        QCOMPARE(add(lineOf(first, request, Ral7024, QStringLiteral("6"))), QString());
        QCOMPARE(requestStates(request), QStringLiteral("4/0"));
        QCOMPARE(add(lineOf(second, request, Ral7024, QStringLiteral("4"))), QString());
        // Nothing left to put into requests; nothing left free.
        QCOMPARE(add(lineOf(second, request, Ral7024, QStringLiteral("0.5"))),
                 QStringLiteral("Количество не может быть больше потребности"));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/10"));
        // Shipping only the 6 closes the production line and its request while the 4 wait in the
        // second request; the stock keeps 4 reserved for them.
        QVERIFY(ship(lineOfOrder(first)));
        QCOMPARE(requestStates(request), QStringLiteral("5/1"));
        QCOMPARE(orderState(first), QStringLiteral("1"));
        QCOMPARE(orderState(second), QStringLiteral("0"));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("4/4"));
        // The 4 still ship.
        QVERIFY(ship(lineOfOrder(second)));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("0/0"));
        QCOMPARE(orderState(second), QStringLiteral("1"));
    }

    // Deleting a line not yet shipped gives its pieces back to what is still to ship: after the 6
    // of 10 are shipped, deleting the line of the other 4 reopens the production request, and the 4
    // can be put into a shipping request again; a line alone takes the production line back to
    // "Готово".
    void deletingGivesBackWhatIsLeftToShip_data()
    {
        QTest::addColumn<bool>("sixShipped");
        // Each expected string reads "request states, shipped, stock". Shipped 6: deleting the 4
        // reopens the request to "4/0" and frees their reserve, "4/0". Nothing shipped: the line
        // goes back to 3 with the stock "10/0".
        QTest::addColumn<QString>("afterDelete"); // request states/shipped/stock
        QTest::addColumn<QString>("afterShipping");
        QTest::newRow("the 4 after the 6 were shipped") << true << "4/0 6 4/0"
                                                        << "5/1 10 0/0";
        QTest::newRow("the 4 alone") << false << "3/0 0 10/0"
                                     << "4/0 4 6/0";
    }

    void deletingGivesBackWhatIsLeftToShip()
    {
        QFETCH(bool, sixShipped);
        QFETCH(QString, afterDelete);
        QFETCH(QString, afterShipping);
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        const int first = shippingRequest(), second = shippingRequest();
        if (sixShipped) {
            QCOMPARE(add(lineOf(first, request, Ral7024, QStringLiteral("6"))), QString());
        }
        QCOMPARE(add(lineOf(second, request, Ral7024, QStringLiteral("4"))), QString());
        if (sixShipped) {
            QVERIFY(ship(lineOfOrder(first)));
            QCOMPARE(requestStates(request), QStringLiteral("5/1"));
        }
        // Joins the three facts so that one comparison checks them after the delete and after
        // shipping.
        const auto facts = [&] {
            return requestStates(request) + QLatin1Char(' ') +
                   text(
                       QStringLiteral("select shipped::float8 from mnf_app.app_spec_ship where id_app_doc=%1")
                           .arg(request)) +
                   QLatin1Char(' ') + stockOf(Ral7024);
        };
        withLines(32, second, [&](Ui::TForm69 *w) {
            // Answers the confirmation; it is the only box expected at the end of the slot.
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button3->click();
            QVERIFY(Form69->app_spec->isEmpty());
            QCOMPARE(facts(), afterDelete);
            // The same 4 can be put into a shipping request again through the window.
            addInWindow(request, Ral7024, QStringLiteral("4"));
            QCOMPARE(Form69->app_spec->recordCount(), 1);
        });
        QVERIFY(ship(lineOfOrder(second)));
        QCOMPARE(facts(), afterShipping);
        QCOMPARE(boxTexts(), QStringList({"Удалить строку?"}));
    }

    // Shipping or deleting a line another workstation shipped or deleted meanwhile says which.
    void lineChangedElsewhere_data()
    {
        QTest::addColumn<bool>("deletedThere");
        QTest::addColumn<bool>("deleteHere");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stock");
        // The stock "4/0" means the other workstation shipped the 6; "10/0" means it deleted the
        // line and freed their reserve.
        const QString gone = QStringLiteral("Строка уже удалена на другом рабочем месте!\nСписок обновлён.");
        const QString ask = QStringLiteral("Удалить строку?");
        QTest::newRow("shipped there, shipping")
            << false << false << QStringList({"Строка уже отгружена!"}) << "4/0";
        QTest::newRow("deleted there, shipping") << true << false << QStringList({gone}) << "10/0";
        QTest::newRow("shipped there, deleting")
            << false << true
            << QStringList({ask, "Невозможно удалить принятую в работу строку спецификации!"}) << "4/0";
        QTest::newRow("deleted there, deleting") << true << true << QStringList({ask, gone}) << "10/0";
    }

    void lineChangedElsewhere()
    {
        QFETCH(bool, deletedThere);
        QFETCH(bool, deleteHere);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stock);
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        const int order = shippingRequest();
        QCOMPARE(add(lineOf(order, request, Ral7024, QStringLiteral("6"))), QString());
        const int line = lineOfOrder(order);
        // Mode 32 allows deleting; mode 50 shows the ship button.
        withLines(deleteHere ? 32 : 50, order, [&](Ui::TForm69 *w) {
            QVERIFY(Form69->app_spec->locate(QStringLiteral("id"), line));
            // The other workstation's transaction is committed and awaited through get() before
            // this workstation clicks, so the change is already in the database.
            auto other = Fixture::onSecondWorkstation([deletedThere, line](Connection *c) {
                c->begin();
                const bool done = deletedThere ? DeleteShipmentLine(c, line) : ShipLine(c, line);
                c->commit();
                return done;
            });
            QVERIFY(other.get());
            if (deleteHere) {
                Platform::Testing::answerNext(QMessageBox::Yes);
                w->Button3->click();
            } else {
                w->Button5->click();
            }
            // After a deletion elsewhere the list is refreshed and comes back empty.
            QCOMPARE(Form69->app_spec->recordCount(), deletedThere ? 0 : 1);
        });
        QCOMPARE(boxTexts(), boxes);
        QCOMPARE(stockOf(Ral7024), stock);
    }

    // The plant's own needs: the reserve is released, the stock stays.
    void ownNeedsOnlyReleaseTheReserve()
    {
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        // A shipping request whose customer is OwnNeeds.
        const int order = shippingRequest(OwnNeeds);
        QCOMPARE(add(lineOf(order, request, Ral7024, QStringLiteral("3"))), QString());
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/3"));
        // Shipping releases the 3 reserved but leaves the count at 10.
        QVERIFY(ship(lineOfOrder(order)));
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/0"));
        QCOMPARE(orderState(order), QStringLiteral("1"));
    }

    // A line not yet shipped can be deleted: the reserve and the counter go back; a shipped one
    // stays.
    void deleteLine()
    {
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        const int order = shippingRequest();
        QCOMPARE(add(lineOf(order, request, Ral7024, QStringLiteral("4"))), QString());
        // The reserve is 4 + 2.5 = 6.5. The line shipped next is the newer one, of 2.5.
        QCOMPARE(add(lineOf(order, request, Ral7024, QStringLiteral("2,5"))), QString());
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/6.5"));
        QVERIFY(ship(lineOfOrder(order)));
        withLines(32, order, [&](Ui::TForm69 *w) {
            QVERIFY(Form69->app_spec->locate(QStringLiteral("so_state"), 1));
            w->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Невозможно удалить принятую в работу строку спецификации!"}));
            QVERIFY(Form69->app_spec->locate(QStringLiteral("so_state"), 0));
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Удалить строку?"}));
            QCOMPARE(Form69->app_spec->recordCount(), 1);
        });
        // Only the 2.5 left the stock, 10 → 7.5, and deleting the 4 dropped the reserve to 0.
        QCOMPARE(stockOf(Ral7024), QStringLiteral("7.5/0"));
        QCOMPARE(text(QStringLiteral("select shipped::float8 from mnf_app.app_spec_ship where id_app_doc=%1")
                          .arg(request)),
                 QStringLiteral("2.5"));
        // The production request's line stays in shipment: 2.5 of its pieces are in the request.
        QCOMPARE(requestStates(request), QStringLiteral("4/0"));
    }

    // Two storekeepers ship the same line at once: the stock goes down once.
    void shippingTwiceAtOnce()
    {
        const int request = newRequest();
        finished(request, Ral7024, 10, 10, 10);
        const int order = shippingRequest();
        QCOMPARE(add(lineOf(order, request, Ral7024, QStringLiteral("6"))), QString());
        const int line = lineOfOrder(order);
        // The promise tells this thread that the other workstation has shipped but not yet
        // committed.
        std::promise<void> shipped;
        auto other = Fixture::onSecondWorkstation([line, &shipped](Connection *c) {
            c->begin();
            const bool done = ShipLine(c, line);
            shipped.set_value();
            // Holds its transaction open until this workstation's attempt waits for it.
            const bool waited = Fixture::someoneWaitsForALock(c);
            c->commit();
            return done && waited;
        });
        shipped.get_future().wait();
        // This attempt blocks on the locked line until the other transaction commits, then finds
        // the line shipped and returns false.
        QVERIFY(!ship(line));
        QVERIFY(other.get());
        // The stock went down once: 10 - 6 = 4, with no reserve left.
        QCOMPARE(stockOf(Ral7024), QStringLiteral("4/0"));
        QCOMPARE(orderState(order), QStringLiteral("1"));
    }

    // Reserving re-checks the free quantity under the row's lock: two requests for the last free
    // pieces, one gets them.
    void reservingTheLastPiecesAtOnce()
    {
        const int request = newRequest();
        // 10 in stock with 6 reserved leaves 4 free.
        finished(request, Ral7024, 10, 10, 10, 6);
        const int mine = shippingRequest(), theirs = shippingRequest();
        // Another request's line holds 4 of the 10 in the counter; here the stock is the limit.
        std::promise<void> reserved;
        auto other = Fixture::onSecondWorkstation([&](Connection *c) {
            c->begin();
            const QString refusal = AddShipmentLine(c, lineOf(theirs, request, Ral7024, QStringLiteral("4")));
            reserved.set_value();
            const bool waited = Fixture::someoneWaitsForALock(c);
            c->commit();
            return refusal.isEmpty() && waited;
        });
        reserved.get_future().wait();
        // Waits for the other transaction, which takes the last 4; then 3 more are refused. The
        // need alone would allow them, since 4 + 3 ≤ 10.
        QCOMPARE(add(lineOf(mine, request, Ral7024, QStringLiteral("3"))),
                 QStringLiteral("Недостаточно ресурсов!"));
        QVERIFY(other.get());
        // Only the other workstation's 4 were added to the reserve: 6 + 4 = 10.
        QCOMPARE(stockOf(Ral7024), QStringLiteral("10/10"));
    }

    void shipmentsListFromTheMenu()
    {
        // Opened from the menu with Tag 0: unfiltered, with "Все" ticked and the choose button
        // disabled.
        Platform::Testing::onModal(QStringLiteral("TForm70"), [](QDialog *) {
            QCOMPARE(Form70->Tag, 0);
            QVERIFY(!Form70->app_spec->filtered());
            QVERIFY(Form70->ui()->CheckBox1->isChecked());
            QVERIFY(!Form70->ui()->Button1->isEnabled());
            // The demo's posts: grey partly in a shipping request, red not yet.
            QStringList rows;
            Dataset *ds = Form70->app_spec;
            for (ds->first(); !ds->eof(); ds->next())
                rows << ds->field(QStringLiteral("ral_s_caption")).asString() + QLatin1Char('/') +
                            ds->field(QStringLiteral("done_shipped")).asString();
            rows.sort();
            // The rows are sorted so the check does not depend on the dataset's order.
            QCOMPARE(rows, QStringList({"RAL 3020/10", "RAL 7024/8"}));
            Q_EMIT Form70->ui()->DBGridEh2->dblClick(); // viewing: nothing happens
        });
        Form1->item(QStringLiteral("N34"))->trigger();
        // The choose button is enabled again and the dataset closed once the window shuts.
        QVERIFY(Form70->ui()->Button1->isEnabled());
        QVERIFY(!Form70->app_spec->active());
    }

    void allFollowsTheBoxHoweverTicked()
    {
        // Finished shelves of another employee's request: only "Все" lists them.
        const int other =
            Fixture::scalar(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) "
                                           "values (%1, 3) returning id")
                                .arg(Customer))
                .toInt();
        // These rows belong to a request of employee 3, not Planner, so the unticked box hides
        // them.
        finished(other, Ral5005, 4, 4, 4);
        const int order = shippingRequest();
        withLines(32, order, [&](Ui::TForm69 *w) {
            Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                QCheckBox *all = Form70->ui()->CheckBox1;
                QVERIFY(!all->isChecked());
                QVERIFY(!findFinishedRow(other, Ral5005));
                // Ticked by a program, by the keyboard, by an assistive tool.
                all->setChecked(true);
                QVERIFY(findFinishedRow(other, Ral5005));
                all->setFocus();
                QTest::keyClick(all, Qt::Key_Space);
                QVERIFY(!all->isChecked());
                QVERIFY(!findFinishedRow(other, Ral5005));
                QAccessibleInterface *box = QAccessible::queryAccessibleInterface(all);
                QVERIFY(box && box->actionInterface());
                QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Все"));
                // The accessible toggle must tick the box as a click does; the second toggle
                // unticks it and hides the row again.
                box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                QVERIFY(all->isChecked());
                QVERIFY(findFinishedRow(other, Ral5005));
                box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                QVERIFY(!findFinishedRow(other, Ral5005));
            });
            // Closes the lines window from the outside.
            w->Button1->click();
        });
    }
};

// Generates main(); QTest runs each data row of the _data slots as a separate run.
QTEST_MAIN(TestShipping)
#include "tst_shipping.moc"
