// A request line's whole life through the windows on the demo plant: entered, reserved and released,
// its material issued, made through every operation by shift records, received into the
// finished-goods warehouse and shipped to its customer.
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "requests/Unit44.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "shipping/Unit67.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit45.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit11.h"
#include "ui_Unit3.h"
#include "ui_Unit34.h"
#include "ui_Unit41.h"
#include "ui_Unit42.h"
#include "ui_Unit43.h"
#include "ui_Unit44.h"
#include "ui_Unit47.h"
#include "ui_Unit5.h"
#include "ui_Unit50.h"
#include "ui_Unit51.h"
#include "ui_Unit53.h"
#include "ui_Unit54.h"
#include "ui_Unit67.h"
#include "ui_Unit68.h"
#include "ui_Unit69.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"
#include "ui_Unit72.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"
#include "warehouse/Unit72.h"

#include <QAction>
#include <QDate>

using Fixture::text;
using namespace Windows;

namespace {

// Demo rows: the shelving post is made from profile pipe in three operations ("Резка" 8,
// "Сварка" 18, "Покраска" 20 a piece) and painted; 2 m of pipe and 0,15 kg of paint a post.
const int Raw = 8, Finished = 6, WeldingShop = 4;
// Item and colour ids as the SQL below compares them: the new line is expected to read
// "12/8/10/10", that is Post, Ral5005, 10 ordered and 10 to ship.
const int Pipe = 3, Ral5005 = 8, Post = 12;
// Ids located in the worker and legal-person catalogs; Worker is also the w_id whose timesheet
// column is summed after the shift records.
const int Planner = 2, Worker = 5, Customer = 3;

// count/reserve of a stock row.
QString stock(int warehouse, int item, int colour = 0)
{
    // Both columns are cast to float8 so that whole numbers print without a fraction and halves
    // keep one digit, e.g. "900/20" and "15/1.5". Colour defaults to 0, which is how the pipe's
    // row is looked up.
    return text(QStringLiteral("select count::float8 || '/' || reserve::float8 from stk_stocks.stock where "
                               "id_stock=%1 and id_ii=%2 and id_ral=%3")
                    .arg(warehouse)
                    .arg(item)
                    .arg(colour));
}

// Joins the line's state and done count as "state/done": "0/0" right after entry, "3/10" once the
// last operation has made all 10.
QString lineState(int line)
{
    return text(
        QStringLiteral("select state || '/' || done::float8 from mnf_app.app_spec where id=%1").arg(line));
}

} // namespace

// Every slot runs on the demo plant's data through the real windows; message boxes are collected
// and checked with boxTexts().
class TestLineLife final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The base setup runs first, so the production log is set up on top of it before each
        // slot.
        DemoWindowsTestCase::init();
        Windows::setUpProductionLog();
    }

    // One long slot because each stage works on what the previous stage left: its state, reserve
    // and stock checks would fail if run alone.
    void fromDraftToShipped()
    {
        // 0 "Оформление": 10 blue posts for the customer, entered in the request windows.
        int request = 0;
        // The handlers are nested and registered before the menu item near the end opens TForm41;
        // each inner handler is registered before the button that shows its form.
        Platform::Testing::onModal(QStringLiteral("TForm41"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm43"), [](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    // The customer's row must be current before Button2 takes it into the header
                    // card.
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), Customer));
                    Form34->ui()->Button2->click();
                });
                Form43->ui()->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), Planner));
                    Form5->ui()->Button2->click();
                });
                Form43->ui()->Button5->click();
                // A due date a week after today.
                Form43->ui()->DateTimePicker2->setDate(QDate::currentDate().addDays(7));
                Form43->ui()->Button1->click();
            });
            Form41->ui()->Button1->click();
            // The new request's id is read from the current row of app_doc right after the header
            // is saved; zero would mean nothing was saved.
            request = Catalog::currentId(DataModule6->app_doc);
            QVERIFY(request > 0);
            Platform::Testing::onModal(QStringLiteral("TForm42"), [](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm44"), [](QDialog *) {
                    Ui::TForm44 *card = Form44->ui();
                    Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                        QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), Post));
                        Form3->ui()->Button2->click();
                    });
                    card->Button5->click();
                    // The colour is chosen by its visible text, so the combo must list "RAL 5005".
                    // The quantity is 10 posts, the price 950.
                    card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 5005")));
                    card->Edit3->setText(QStringLiteral("10"));
                    card->Edit1->setText(QStringLiteral("950"));
                    card->Button1->click();
                });
                Form42->ui()->Button1->click();
            });
            // Opens the current request's lines, the TForm42 handler above.
            Q_EMIT Form41->ui()->DBGridEh1->dblClick();
        });
        // Triggering N17 runs the whole nested chain above inside TForm41's modal loop.
        Form1->item(QStringLiteral("N17"))->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // max(id) picks the line just added to this request.
        const int line =
            text(QStringLiteral("select max(id) from mnf_app.app_spec where id_app_doc=%1").arg(request))
                .toInt();
        QVERIFY(line > 0);
        QCOMPARE(text(QStringLiteral("select id_ii || '/' || id_ral || '/' || cnt::float8 || '/' || (select "
                                     "cnt::float8 from mnf_app.app_spec_ship where id_app_doc=%1) from "
                                     "mnf_app.app_spec where id=%2")
                          .arg(request)
                          .arg(line)),
                 QStringLiteral("12/8/10/10"));
        QCOMPARE(lineState(line), QStringLiteral("0/0"));
        // Before reserving, other lines already hold 20 m of pipe; no paint is reserved.
        const QString pipeBefore = stock(Raw, Pipe), paintBefore = stock(Raw, Ral5005);
        QCOMPARE(pipeBefore, QStringLiteral("900/20"));
        QCOMPARE(paintBefore, QStringLiteral("15/0"));

        // Reserve and release: 20 m of pipe and 1,5 kg of paint reserved, 1 "Склад".
        Dataset *lines = DataModule6->app_spec;
        // Closed before the parameters change so that they apply on reopening; both are set to
        // Post, and the line must then be found by id.
        lines->close();
        lines->setParam(QStringLiteral("ii_id1"), Post);
        lines->setParam(QStringLiteral("ii_id2"), Post);
        lines->open();
        QVERIFY(lines->locate(QStringLiteral("id"), line));
        Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
            // Raw is chosen for both the material and the paint warehouse, which is where the
            // reserve checks below look.
            Form72->ui()->cb_stock->setKeyValue(Raw);
            Form72->ui()->cb_ral_stock->setKeyValue(Raw);
            Form72->ui()->Button1->click();
        });
        Form48->Tag = 46;
        // Tag is set to 46 before the call, and ReserveLine is expected to return 1.
        QCOMPARE(Form48->ReserveLine(0), 1);
        lines->close();
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(lineState(line), QStringLiteral("1/0"));
        // The pipe reserve goes from 20 to 40 because 10 posts take 2 m each; the paint goes from
        // 0 to 1.5 because 10 posts take 0.15 kg each.
        QCOMPARE(stock(Raw, Pipe), QStringLiteral("900/40"));
        QCOMPARE(stock(Raw, Ral5005), QStringLiteral("15/1.5"));

        // Issue: 2 "Пр-во", the material cost on the line.
        Platform::Testing::onModal(QStringLiteral("TForm47"), [line](QDialog *) {
            QVERIFY(DataModule6->spec_out->locate(QStringLiteral("id_app_spec"), line));
            Form47->ui()->Button1->click();
        });
        // spec_out is opened before the window is shown, so the handler can locate the line's row
        // in it.
        DataModule6->spec_out->open();
        Platform::showModal(Form47);
        QCOMPARE(boxTexts(), QStringList());
        // The gds_price compared next is 3495 = 20 × 135.75 (2715) + 1.5 × 520 (780).
        QCOMPARE(lineState(line), QStringLiteral("2/0"));
        // 20 m at 135.75 and 1,5 kg at 520.
        QCOMPARE(text(QStringLiteral("select gds_price::float8 from mnf_app.app_spec where id=%1").arg(line)),
                 QStringLiteral("3495"));

        // Shift records through every operation, 2 hours each: pipe at the first, paint at
        // "Покраска", 3 "Готово" after the last.
        const QStringList after = {QStringLiteral("2/0"), QStringLiteral("2/0"), QStringLiteral("3/10")};
        // One entry is reused for all three operations: the same worker, product and line, 2 hours
        // each.
        ShiftEntry e;
        e.worker = Worker;
        e.product = Post;
        e.line = line;
        e.hours = QStringLiteral("2");
        // One shift record for each operation. The state stays 2 until the last record, which sets
        // 3 with all 10 done.
        for (int op = 0; op < 3; ++op) {
            withShiftRecord(e, [](Ui::TForm11 *ui) {
                ui->Button1->click();
                // A positive RecordId means the record was saved.
                QVERIFY(Form11->RecordId > 0);
            });
            QCOMPARE(boxTexts(), QStringList());
            QCOMPARE(lineState(line), after[op]);
        }
        // Making consumes the reserved material: pipe count 900 → 880 and reserve 40 → 20; paint
        // 15 → 13.5 and reserve 1.5 → 0.
        QCOMPARE(stock(Raw, Pipe), QStringLiteral("880/20"));
        QCOMPARE(stock(Raw, Ral5005), QStringLiteral("13.5/0"));
        // Today's column d<day> of the timesheet: 3 records × 2 hours = 6. Rows of i_type 7777 are
        // left out of the sum.
        const int day = QDate::currentDate().day();
        QCOMPARE(
            text(QStringLiteral("select sum(d%1)::int from accounts_dep.h_tabel where w_id=%2 and month=%3 "
                                "and year=%4 and i_type <> 7777")
                     .arg(day)
                     .arg(Worker)
                     .arg(QDate::currentDate().month())
                     .arg(QDate::currentDate().year())),
            QStringLiteral("6"));

        // Finished-goods receipt: labour as paid, (8 + 18 + 20) x 10, cost (3495 + 460) / 10 = 395.5:
        // material 271.5 (2 m of pipe), labour 46, paint 78 (1,5 kg at 520 over 10); the shift
        // records closed.
        Platform::Testing::onModal(QStringLiteral("TForm50"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm51"), [&](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm54"), [](QDialog *) {
                    // The receipt comes from the welding shop into the finished-goods warehouse.
                    Form54->ui()->lcb_dep_from->setKeyValue(WeldingShop);
                    Form54->ui()->lcb_stock->setKeyValue(Finished);
                    Form54->ui()->Button1->click();
                });
                Form51->ui()->Button1->click();
                // The receipt document of the finished-goods warehouse must be current before its
                // lines are opened by the double click below.
                QVERIFY(Form51->stock_in->locate(QStringLiteral("id_department"), Finished));
                Platform::Testing::onModal(QStringLiteral("TForm53"), [&](QDialog *) {
                    // The production line is chosen in TForm53 before Button1 and Button3 act on
                    // it.
                    QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
                    Form53->ui()->Button1->click();
                    Form53->ui()->Button3->click();
                });
                Q_EMIT Form51->ui()->DBGridEh1->dblClick();
            });
            Form50->ui()->Button1->click();
        });
        // N14 opens TForm50, which runs the receipt chain above.
        Form1->item(QStringLiteral("N14"))->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // "2/3" means accept_stock 2 and state 3 "Готово".
        QCOMPARE(text(QStringLiteral("select accept_stock || '/' || state from mnf_app.app_spec where id=%1")
                          .arg(line)),
                 QStringLiteral("2/3"));
        // The parts add up: 271.5 + 46 + 78 = 395.5. The count is 10 and nothing is reserved yet.
        QCOMPARE(
            text(QStringLiteral("select count::float8 || '/' || reserve::float8 || '/' || price::float8 || "
                                "'/' || gds_price::float8 || '/' || job_price::float8 || '/' || "
                                "ral_price::float8 from stk_stocks.stock where id_stock=%1 and id_ii=%2 "
                                "and id_ral=%3")
                     .arg(Finished)
                     .arg(Post)
                     .arg(Ral5005)),
            QStringLiteral("10/0/395.5/271.5/46/78"));
        // distinct string_agg yields the single value "ok" only when every shift record of the
        // line carries it; any other value would appear as a second item.
        QCOMPARE(text(QStringLiteral("select string_agg(distinct ok, ',') from accounts_dep.smena where "
                                     "id_doc_item=%1")
                          .arg(line)),
                 QStringLiteral("ok"));

        // Shipping request: the 10 posts reserved, 4 "Отгрузка"; shipped, 5 "Отгружено".
        Platform::Testing::onModal(QStringLiteral("TForm67"), [&](QDialog *) {
            // The shipping header is filled like the request header: the customer, then the
            // planner.
            Platform::Testing::onModal(QStringLiteral("TForm68"), [](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), Customer));
                    Form34->ui()->Button2->click();
                });
                Form68->ui()->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), Planner));
                    Form5->ui()->Button2->click();
                });
                Form68->ui()->Button5->click();
                Form68->ui()->Button1->click();
            });
            Form67->ui()->Button1->click();
            Platform::Testing::onModal(QStringLiteral("TForm69"), [&](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                    Dataset *ds = Form70->app_spec;
                    bool found = false;
                    // Walks the finished rows until one belongs to this request. break leaves the
                    // cursor on that row, so the quantity dialog opened next works with it.
                    for (ds->first(); !ds->eof(); ds->next()) {
                        found = ds->field(QStringLiteral("id_app_doc")).asInt() == request;
                        if (found)
                            break;
                    }
                    QVERIFY(found);
                    Platform::Testing::onModal(QStringLiteral("TForm71"), [](QDialog *) {
                        // The dialog offers the line's full 10.
                        QCOMPARE(Form71->ui()->Edit1->text(), QStringLiteral("10"));
                        Form71->ui()->cb_stock->setKeyValue(Finished);
                        Form71->ui()->Button1->click();
                    });
                    Form70->ui()->Button1->click();
                });
                Form69->ui()->Button1->click();
            });
            Q_EMIT Form67->ui()->DBGridEh1->dblClick();
        });
        Form1->item(QStringLiteral("N32"))->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // Putting the line into the shipping request moves it to state 4; the finished stock is
        // now fully reserved, "10/10".
        QCOMPARE(lineState(line), QStringLiteral("4/10"));
        QCOMPARE(stock(Finished, Post, Ral5005), QStringLiteral("10/10"));

        // The second pass goes through the warehouse menu N14 to ship. Button5 turns disabled once
        // the only line is shipped.
        Platform::Testing::onModal(QStringLiteral("TForm50"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm67"), [&](QDialog *) {
                // The shipping request is found by its customer.
                QVERIFY(Form67->stock_out->locate(QStringLiteral("id_jur_pers"), Customer));
                Platform::Testing::onModal(QStringLiteral("TForm69"), [](QDialog *) {
                    Form69->ui()->Button5->click();
                    QVERIFY(!Form69->ui()->Button5->isEnabled());
                });
                Q_EMIT Form67->ui()->DBGridEh1->dblClick();
            });
            Form50->ui()->Button3->click();
        });
        Form1->item(QStringLiteral("N14"))->trigger();
        QCOMPARE(boxTexts(), QStringList());
        // Shipping moves the line to 5 and its request to state 1, and the finished stock drops to
        // "0/0".
        QCOMPARE(lineState(line), QStringLiteral("5/10"));
        QCOMPARE(text(QStringLiteral("select state from mnf_app.app_doc where id=%1").arg(request)),
                 QStringLiteral("1"));
        QCOMPARE(stock(Finished, Post, Ral5005), QStringLiteral("0/0"));
        // The raw-material warehouse kept what the other lines hold.
        QCOMPARE(stock(Raw, Pipe), QStringLiteral("880/20"));
    }
};

// Generates main(); init() runs before each slot.
QTEST_MAIN(TestLineLife)
#include "tst_line_life.moc"
