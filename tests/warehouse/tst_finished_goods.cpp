// Finished-goods warehouse and receipts: the stock window, the receipt order register, the new
// order card and the receipt content with its save into stock; on the demo plant.
#include "app/Unit1.h"
#include "data/Action.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit50.h"
#include "ui_Unit51.h"
#include "ui_Unit53.h"
#include "ui_Unit54.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"

#include <QAction>

using Fixture::text;
using namespace Windows;

namespace {

const int FinishedStore = 6, BlankStore = 7, WeldingShop = 4;
const int Shelf = 13, Ral7024 = 7, Ral5005 = 8;

// A finished request line of shelves in a colour: `done` pieces made, the material cost (blanks
// and paint, with its paint issue line) and shift records at the given piece rates.
int finishedLine(int request, int colour, int done, const QString &material, const QString &paint,
                 const QStringList &rates)
{
    const int line =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, "
                                       "id_ral, id_gds, price, state, accept, gds_price) values "
                                       "(%1, %2, %3, %3, %4, 10, 500, 3, true, %5) returning id")
                            .arg(request)
                            .arg(Shelf)
                            .arg(done)
                            .arg(colour)
                            .arg(material))
            .toInt();
    Fixture::exec(
        QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, price, "
                       "id_app_doc, id_app_spec) values (0, %1, 8, 1, %2, %3, %4)")
            .arg(colour)
            .arg(paint)
            .arg(request)
            .arg(line));
    for (const QString &rate : rates)
        Fixture::exec(
            QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, id_doc, "
                           "id_doc_item) values (current_date, %1, 3, 6, %2, %3, %4, %5)")
                .arg(Shelf)
                .arg(rate)
                .arg(done)
                .arg(request)
                .arg(line));
    return line;
}

int newRequest()
{
    return Fixture::scalar(
               QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 2) "
                              "returning id"))
        .toInt();
}

int newOrder(int warehouse)
{
    return Fixture::scalar(
               QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department) "
                              "values (current_date, %1, %2) returning id")
                   .arg(WeldingShop)
                   .arg(warehouse))
        .toInt();
}

// Stock of the shelves per warehouse and colour: warehouse/colour/count/price/material/labour/paint.
QString shelves()
{
    return text(QStringLiteral(
        "select coalesce(string_agg(id_stock::int || '/' || id_ral::int || '/' || count::float8 || '/' || "
        "price::float8 || '/' || gds_price::float8 || '/' || job_price::float8 || '/' || ral_price::float8, "
        "' ' "
        "order by id_stock, id_ral), '') from stk_stocks.stock where id_ii=13"));
}

void markLine(int line)
{
    QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
    Q_EMIT Form53->ui()->DBGridEh1->dblClick();
}

} // namespace

class TestFinishedGoods final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void warehouseWindowShowsFinishedStockPerColour()
    {
        Platform::Testing::onModal(QStringLiteral("TForm50"), [](QDialog *) {
            Dataset *ds = Form50->stock;
            QVERIFY(ds->active() && ds->filtered());
            QStringList rows;
            for (ds->first(); !ds->eof(); ds->next())
                rows << ds->field(QStringLiteral("ii_caption")).asString() + QLatin1Char('/') +
                            ds->field(QStringLiteral("ral_caption")).asString() + QLatin1Char('/') +
                            ds->field(QStringLiteral("balance")).asString() + QLatin1Char('/') +
                            ds->field(QStringLiteral("price")).asString();
            rows.sort();
            // The demo's grey and red posts.
            QVERIFY(rows.contains(QStringLiteral("Стойка стеллажа С-2000/RAL 7024/8/390,25")));
            QVERIFY(rows.contains(QStringLiteral("Стойка стеллажа С-2000/RAL 3020/10/392,5")));
            for (const QString &r : rows)
                QVERIFY2(!r.startsWith(QLatin1String("Лист")), qPrintable(r));
            // "Перемещение" opens the transfer window for the current row with Tag 50.
            QVERIFY(ds->locate(QStringLiteral("id_ral"), 6));
            Platform::Testing::onModal(QStringLiteral("TForm73"), [](QDialog *) {});
            Form50->ui()->Button2->click();
        });
        Form1->item(QStringLiteral("N14"))->trigger();
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm50", "TForm73"}));
    }

    void demoCostPartsAddUp()
    {
        // Every made-goods row of the demo (finished-goods and blanks warehouses): material,
        // labour and paint add up to the unit cost.
        const QString rows = QStringLiteral(
            R"SQL(from stk_stocks.stock s join cmn_department.department d on d.id = s.id_stock join cmn_inventory_items.inventory_items ii on ii.id = s.id_ii where d.type in (0, 1))SQL");
        QVERIFY(text(QStringLiteral("select count(*) ") + rows).toInt() >= 3);
        QCOMPARE(
            text(
                QStringLiteral(
                    R"SQL(select coalesce(string_agg(ii.marka || ' ' || s.id_ral::int || ': ' || s.price::float8 || ' <> ' || s.gds_price::float8 || ' + ' || s.job_price::float8 || ' + ' || s.ral_price::float8, '; '), '') )SQL") +
                rows + QStringLiteral(" and s.price <> s.gds_price + s.job_price + s.ral_price")),
            QString());
    }

    void newOrderNeedsDepartmentAndWarehouse()
    {
        const QString before = text(QStringLiteral("select count(*) from stk_stocks.stock_in"));
        withFinishedRegister([](Ui::TForm51 *reg) {
            Platform::Testing::onModal(QStringLiteral("TForm54"), [](QDialog *) {
                Ui::TForm54 *card = Form54->ui();
                QCOMPARE(card->DateT->date(), QDate::currentDate());
                card->lcb_dep_from->setKeyValue(WeldingShop);
                card->Button1->click();
                QCOMPARE(boxTexts(), QStringList({"Все поля должны быть заполнены!"}));
                QVERIFY(Form54->isVisible());
                card->lcb_stock->setKeyValue(FinishedStore);
                card->Button1->click();
                QVERIFY(!Form54->isVisible());
            });
            reg->Button1->click();
            QVERIFY(!Form54->dep_from->active() && !Form54->dep_in->active());
            QCOMPARE(Form51->stock_in->field(QStringLiteral("jp_caption")).asString(),
                     QStringLiteral("Участок сварки и сборки"));
        });
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stock_in")).toInt(),
                 before.toInt() + 1);
    }

    // Two colours of one item at different costs: each colour gets its own averages, and the
    // parts add up to the unit cost.
    void receiptOfTwoColours()
    {
        const int request = newRequest();
        // 10 grey shelves: blanks 600 + paint 120; two operations at 12 and 20 a piece (labour 320).
        const int grey = finishedLine(request, Ral7024, 10, QStringLiteral("720"), QStringLiteral("120"),
                                      {QStringLiteral("12"), QStringLiteral("20")});
        // 4 blue shelves: blanks 240 + paint 62.
        const int blue = finishedLine(request, Ral5005, 4, QStringLiteral("302"), QStringLiteral("62"), {});
        const int order = newOrder(FinishedStore);
        withFinishedOrder(order, [&](Ui::TForm53 *w) {
            QVERIFY(w->DBGridEh1->isVisible() && !w->DBGridEh2->isVisible() && w->Button3->isVisible());
            QCOMPARE(w->DBText3->text(), QStringLiteral("Склад готовой продукции"));
            markLine(grey);
            markLine(blue);
            // Marking twice unmarks, and the labour goes back to 0.
            markLine(blue);
            QCOMPARE(
                text(QStringLiteral("select accept_stock || '/' || job_price::float8 from mnf_app.app_spec "
                                    "where id=%1")
                         .arg(blue)),
                QStringLiteral("0/0"));
            markLine(blue);
            QCOMPARE(
                text(QStringLiteral("select job_price::float8 from mnf_app.app_spec where id=%1").arg(grey)),
                QStringLiteral("320"));
            // Nothing was paid for the blue shelves: the grey ones' records are not theirs.
            QCOMPARE(
                text(QStringLiteral("select job_price::float8 from mnf_app.app_spec where id=%1").arg(blue)),
                QStringLiteral("0"));
            w->Button3->click();
            QVERIFY(!Form53->isVisible());
        });
        // Grey: (720 + 320) / 10 = 104: material 60, labour 32, paint 12. Blue: 302 / 4 = 75.5:
        // material 60, paint 15.5.
        QCOMPARE(shelves(), QStringLiteral("6/7/10/104/60/32/12 6/8/4/75.5/60/0/15.5"));
        QCOMPARE(
            text(QStringLiteral("select string_agg(accept_stock || '/' || id_stock_in::int, ' ' order by id) "
                                "from mnf_app.app_spec where id in (%1, %2)")
                     .arg(grey)
                     .arg(blue)),
            QStringLiteral("2/%1 2/%1").arg(order));
        QCOMPARE(
            text(QStringLiteral("select string_agg(cnt_gds::float8 || '/' || price::float8 || '/' || "
                                "id_msm::int, ' ' order by id) from stk_stocks.spec_in where id_stock_in=%1")
                     .arg(order)),
            QStringLiteral("10/1040/4 4/302/4"));
        QCOMPARE(text(QStringLiteral("select string_agg(distinct ok, ',') from accounts_dep.smena where "
                                     "id_doc_item=%1")
                          .arg(grey)),
                 QStringLiteral("ok"));
        // The order now only shows its lines.
        withFinishedOrder(order, [](Ui::TForm53 *w) {
            QVERIFY(!w->DBGridEh1->isVisible() && w->DBGridEh2->isVisible());
            QVERIFY(!w->Button1->isVisible() && !w->Button3->isVisible());
            QCOMPARE(Form53->spec_in->recordCount(), 2);
        });

        // A second receipt of grey shelves into the blanks warehouse averages with what is on hand
        // and writes the new cost to both rows: (104 x 10 + 600) / 16 = 102.5, material
        // (600 + 420) / 16, labour (320 + 180) / 16, paint 120 / 16.
        const int more = finishedLine(request, Ral7024, 6, QStringLiteral("420"), QStringLiteral("0"), {});
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set accept_stock=1, job_price=180 where id=%1")
                     .arg(more));
        {
            Action action(DataModule6->ADO_DB);
            QVERIFY(ReceiveFinishedLine(DataModule6->ADO_DB, more, newOrder(BlankStore), BlankStore));
            action.commit();
        }
        QCOMPARE(
            shelves(),
            QStringLiteral("6/7/10/102.5/63.75/31.25/7.5 6/8/4/75.5/60/0/15.5 7/7/6/102.5/63.75/31.25/7.5"));
        QCOMPARE(
            text(QStringLiteral("select cost_price::float8 from cmn_inventory_items.inventory_items where "
                                "id=13")),
            QStringLiteral("102.5"));
    }

    void labourIsWhatTheRecordsPaid_data()
    {
        QTest::addColumn<QStringList>("records"); // rate/pieces/rejects of each shift record of the line
        QTest::addColumn<bool>("crew");           // the first record shared with a second worker
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("labour"); // of the whole line, once marked
        QTest::addColumn<QString>("stock");  // shelves() after the save
        // Material 400, no paint. Before: the highest rate paid on the request times the count.
        QTest::newRow("five operations, 61 a piece")
            << QStringList({"5/10/0", "8/10/0", "10/10/0", "13/10/0", "25/10/0"}) << false << 10 << "610"
            << "6/7/10/101/40/61/0";
        // 8 good pieces of 10 at 20, shared by two workers (4 each), then 8 at 7: 160 + 56.
        QTest::newRow("crew and rejects") << QStringList({"20/10/2", "7/8/0"}) << true << 8 << "216"
                                          << "6/7/8/77/50/27/0";
        QTest::newRow("nothing paid") << QStringList() << false << 10 << "0"
                                      << "6/7/10/40/40/0/0";
    }

    // The labour part of the cost is what the line's shift records paid, per piece received; the
    // catalog's cost price follows.
    void labourIsWhatTheRecordsPaid()
    {
        QFETCH(QStringList, records);
        QFETCH(bool, crew);
        QFETCH(int, done);
        QFETCH(QString, labour);
        QFETCH(QString, stock);
        const int request = newRequest();
        const int line = finishedLine(request, Ral7024, done, QStringLiteral("400"), QStringLiteral("0"), {});
        // The request's blue shelves were paid 50 a piece: not this line's labour.
        finishedLine(request, Ral5005, 4, QStringLiteral("100"), QStringLiteral("0"), {QStringLiteral("50")});
        for (int i = 0; i < records.size(); ++i) {
            const QStringList r = records[i].split(QLatin1Char('/'));
            const int record =
                Fixture::scalar(QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, "
                                               "kol_vo, brak, id_doc, id_doc_item) values (current_date, %1, "
                                               "3, 6, %2, %3, %4, %5, %6) returning id")
                                    .arg(Shelf)
                                    .arg(r[0], r[1], r[2])
                                    .arg(request)
                                    .arg(line))
                    .toInt();
            if (crew && i == 0) {
                SQL_EXEC(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values "
                                        "(%1, 7)")
                             .arg(record));
                SQL_EXEC(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(record));
            }
        }
        QCOMPARE(
            text(QStringLiteral("select count(*) from accounts_dep.smena where id_doc_item=%1").arg(line)),
            QString::number(records.size() + (crew ? 1 : 0)));
        const int order = newOrder(FinishedStore);
        withFinishedOrder(order, [&](Ui::TForm53 *w) {
            QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
            QCOMPARE(Form53->app_spec_in->field(QStringLiteral("job_price_s")).asFloat(), labour.toDouble());
            markLine(line);
            QCOMPARE(
                text(QStringLiteral("select job_price::float8 from mnf_app.app_spec where id=%1").arg(line)),
                labour);
            w->Button3->click();
            QVERIFY(!Form53->isVisible());
        });
        QCOMPARE(shelves(), stock);
        QCOMPARE(text(QStringLiteral("select cost_price::float8 from cmn_inventory_items.inventory_items "
                                     "where id=%1")
                          .arg(Shelf)),
                 stock.section(QLatin1Char('/'), 3, 3));
    }

    // A line is received once: another order saved at the same time, or a second save of the
    // order, takes nothing.
    void lineIsReceivedOnce()
    {
        const int request = newRequest();
        const int line = finishedLine(request, Ral7024, 5, QStringLiteral("500"), QStringLiteral("0"), {});
        SQL_EXEC(
            QStringLiteral("update mnf_app.app_spec set accept_stock=1, job_price=50 where id=%1").arg(line));
        const int first = newOrder(FinishedStore), second = newOrder(FinishedStore);
        // Another workstation receives the line into the first order and holds its transaction
        // until this one's receipt into the second order waits for it.
        std::promise<void> received;
        auto other = Fixture::onSecondWorkstation([&](Connection *c) {
            c->begin();
            const bool done = ReceiveFinishedLine(c, line, first, FinishedStore);
            received.set_value();
            const bool waited = Fixture::someoneWaitsForALock(c);
            c->commit();
            return done && waited;
        });
        received.get_future().wait();
        {
            Action action(DataModule6->ADO_DB);
            QVERIFY(!ReceiveFinishedLine(DataModule6->ADO_DB, line, second, FinishedStore));
            action.commit();
        }
        QVERIFY(other.get());
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.spec_in where id_stock_in=%1").arg(second)),
            QStringLiteral("0"));
        QCOMPARE(shelves(), QStringLiteral("6/7/5/110/100/10/0"));
        // The first order was saved: saving it again from a window opened before is refused.
        withFinishedOrder(second, [&](Ui::TForm53 *) {
            Form53->OrderId = first;
            Form53->ui()->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Ордер уже принят!"}));
        });
        QCOMPARE(shelves(), QStringLiteral("6/7/5/110/100/10/0"));
        // An order with lines is kept; an empty one goes.
        withFinishedRegister([&](Ui::TForm51 *reg) {
            QVERIFY(Form51->stock_in->locate(QStringLiteral("id"), first));
            reg->Button3->click();
            QCOMPARE(boxTexts(),
                     QStringList({"У ордера есть принятые строки спецификации!\nУдаление невозможно."}));
            QVERIFY(Form51->stock_in->locate(QStringLiteral("id"), second));
            Platform::Testing::answerNext(QMessageBox::Yes);
            reg->Button3->click();
            QCOMPARE(boxTexts(), QStringList({"Удалить заявку?"}));
        });
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stock_in where id in (%1, %2)")
                          .arg(first)
                          .arg(second)),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(TestFinishedGoods)
#include "tst_finished_goods.moc"
