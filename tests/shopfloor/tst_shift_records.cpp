// The production log and the shift work record entry: a record advances its line and operation,
// consumes material and paint, fills the timesheet, is shared among a crew and accepted by
// planners; bad input and stale windows write nothing.
#include "catalogs/Unit5.h"
#include "data/Connection.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit11.h"
#include "ui_Unit24.h"
#include "ui_Unit45.h"
#include "ui_Unit5.h"
#include "ui_Unit72.h"
#include "warehouse/Unit72.h"

#include <QAccessible>
#include <QDate>

using Fixture::text;
using namespace Windows;

namespace {

using namespace Windows::Shop;

// The shop floor with the paint operation's type spelled in small letters between spaces, and a
// second raw-material warehouse holding 50 of the material.
const char *PlantSql = R"SQL(
update mnf_operation.operation_type set s_caption=' покраска ' where id=2;
insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values
    (3, 'Склад второй', 0, 2, 'Склад сырья');
insert into stk_stocks.stock(id_stock, id_ii, count, reserve) values (3, 1, 50, 0);
)SQL";

// What a record's line and stock look like: line done/state, operations' done, material and
// paint count/reserve at warehouse 1.
QString lineState()
{
    return text(QStringLiteral(
        "select (select done::float8 || '/' || state from mnf_app.app_spec where id=101) || ' ops ' || "
        "(select string_agg(done::float8::text, ',' order by orderby) from mnf_proc_tech.tp_operation "
        "where app_spec_id=101) || ' stock ' || (select string_agg(count::float8 || '/' || "
        "reserve::float8, ',' order by id_ii) from stk_stocks.stock where id_stock=1)"));
}

// "Добавить" in the log, the entry window filled, "Запись", then `after` (crew work) before it
// closes with "Выход" unless `after` closed it. Returns the saved record's id (0 if none).
int addRecord(const ShiftEntry &e, const std::function<void(Ui::TForm11 *)> &after = {})
{
    int id = 0;
    withShiftRecord(e, [&](Ui::TForm11 *ui) {
        ui->Button1->click();
        id = Form11->RecordId;
        if (after)
            after(ui);
    });
    return id;
}

// The materials the use window offers for a record; the use it proposes is entered for each.
QStringList enterProposedUse(int record)
{
    const QString pieces =
        text(QStringLiteral("select kol_vo::float8 from accounts_dep.smena where id=%1").arg(record));
    QStringList offered;
    Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *d) {
        const QComboBox *box = Form24->ui()->LCB_id_gds_use;
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemText(i).isEmpty())
                offered << box->itemText(i);
        d->reject();
    });
    Form24->showForRecord(record, Shop::Product, pieces);
    for (const QString &name : offered) {
        Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *) {
            Ui::TForm24 *w = Form24->ui();
            const int index = w->LCB_id_gds_use->findText(name);
            w->LCB_id_gds_use->setCurrentIndex(index);
            Q_EMIT w->LCB_id_gds_use->activated(index);
            w->Button1->click();
        });
        Form24->showForRecord(record, Shop::Product, pieces);
    }
    return offered;
}

// A planner double-clicks each record in the log.
void acceptInLog(const QList<int> &records)
{
    Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
        Form45->LoginName = QStringLiteral("planner2");
        for (int id : records) {
            QVERIFY(DataModule6->Smena1->locate(QStringLiteral("id"), id));
            Q_EMIT Form45->ui()->DBGrid2->dblClick();
        }
        Form45->LoginName = QStringLiteral("sys");
        Form45->reject();
    });
    Platform::showModal(Form45);
}

// What each record consumes (by the server's list of its materials), in the order of the records.
QString consumedPerRecord()
{
    return text(QStringLiteral(
        "select string_agg(s.o_id || ':' || coalesce((select string_agg(g.id::int::text, '+' order by "
        "g.id) from accounts_dep.get_gds_from_by_smena(s.id) g), '-'), ' ' order by s.id) from "
        "accounts_dep.smena s"));
}

QString connectionStringAsAdmin()
{
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + Connection::quote(Fixture::database()) +
           QStringLiteral(";SERVER=") + Fixture::host() + QStringLiteral(";PORT=") +
           QString::number(Fixture::port()) + QStringLiteral(";UID=postgres;PWD=") +
           Connection::quote(Fixture::adminPassword()) + QStringLiteral(";SSLmode=allow;");
}

} // namespace

class TestShiftRecords final : public CheckedWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        DbTestCase::init();
        Shop::load();
        SQL_EXEC(QString::fromUtf8(PlantSql));
    }

    // A line of 10 through three operations: material at the first, paint at "Покраска", the
    // last makes it "Готово"; the line's done counts the operation in progress.
    void lineThroughThreeOperations()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("4");
        QVERIFY(addRecord(e) > 0);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(lineState(), QStringLiteral("4/2 ops 4,0,0 stock 92/12,10/5"));
        e.pieces = QString(); // the default: the rest of the line
        e.worker = Petrov;
        addRecord(e);
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,0,0 stock 80/0,10/5"));
        addRecord(e); // "Покраска", 10 pieces
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,10,0 stock 80/0,5/0"));
        addRecord(e);
        QCOMPARE(lineState(), QStringLiteral("10/3 ops 10,10,10 stock 80/0,5/0"));
        QCOMPARE(boxTexts(), QStringList());
        // The records: operation, rate, pieces, shift, state, material; the other warehouse untouched.
        QCOMPARE(text(QStringLiteral("select string_agg(o_id || ':' || cena::float8 || ':' || kol_vo::float8 "
                                     "|| ':' || smena || ':' || btrim(ok) || ':' || id_gds_use, ' ' order by "
                                     "id) from accounts_dep.smena")),
                 QStringLiteral("1:10:4:1:no:1 1:10:6:1:no:1 2:5.5:10:1:no:1 3:2:10:1:no:1"));
        QCOMPARE(text(QStringLiteral("select count::float8 from stk_stocks.stock where id_stock=3")),
                 QStringLiteral("50"));
        // The finished line is gone from the entry window's lists.
        Form11->app_spec->open();
        QVERIFY(Form11->app_spec->isEmpty());
        Form11->app_spec->close();
    }

    // The line's first operation is the lowest number among its progress rows, whatever the
    // numbering: the material goes once, at it, and the paint at "Покраска".
    void materialAtTheLowestNumber_data()
    {
        // Numbers of "Резка", "Покраска", "Упаковка" in the process and in the line's progress rows.
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("progress");
        QTest::newRow("from 1") << "1,2,3"
                                << "1,2,3";
        QTest::newRow("from 2") << "2,3,4"
                                << "2,3,4";
        QTest::newRow("by tens") << "10,20,30"
                                 << "10,20,30";
        // Progress rows copied before a process's numbers were told apart.
        QTest::newRow("two numbered 1") << "1,2,3"
                                        << "1,1,2";
    }
    void materialAtTheLowestNumber()
    {
        QFETCH(QString, process);
        QFETCH(QString, progress);
        SQL_EXEC(QStringLiteral("update mnf_operation.operation set orderby=orderby+1000; update "
                                "mnf_operation.operation set orderby=(array[%1])[id]; update "
                                "mnf_proc_tech.tp_operation set orderby=(array[%2])[operation_id]")
                     .arg(process, progress));
        ShiftEntry e;
        for (int op = 1; op <= 3; ++op)
            QVERIFY(addRecord(e) > 0);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(
            text(QStringLiteral("select string_agg(o_id::text, ',' order by id) from accounts_dep.smena")),
            QStringLiteral("1,2,3"));
        QCOMPARE(lineState(), QStringLiteral("10/3 ops 10,10,10 stock 80/0,5/0"));
        QCOMPARE(consumedPerRecord(), QStringLiteral("1:1 2:2 3:-"));
    }

    // A line through three operations, each record shared with a crew: the first operation's
    // records record the material and the painting's the paint, each its share, together what was
    // released for the line; the packing records consume nothing and are accepted without any.
    void materialRecordedOnceWithACrew()
    {
        const auto shareWith = [](int member) {
            return [member](Ui::TForm11 *ui) {
                chooseWorkerInList(member);
                ui->Button7->click();
                ui->Button9->click();
            };
        };
        ShiftEntry e;
        addRecord(e, shareWith(Petrov));  // "Резка"
        addRecord(e, shareWith(Sidorov)); // "Покраска"
        e.worker = Petrov;
        addRecord(e, shareWith(Sidorov)); // "Упаковка"
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(lineState(), QStringLiteral("10/3 ops 10,10,10 stock 80/0,5/0"));
        QCOMPARE(text(QStringLiteral("select string_agg(o_id || ':' || w_id || ':' || kol_vo::float8, ' ' "
                                     "order by id) from accounts_dep.smena")),
                 QStringLiteral("1:1:5 1:2:5 2:1:5 2:3:5 3:2:5 3:3:5"));

        QList<int> records;
        QStringList offered;
        for (const QString &id :
             text(QStringLiteral("select string_agg(id::text, ',' order by id) from accounts_dep.smena"))
                 .split(QLatin1Char(','))) {
            records << id.toInt();
            offered << enterProposedUse(id.toInt()).join(QLatin1Char('+'));
        }
        QCOMPARE(offered, QStringList({"Лист", "Лист", "RAL 9016", "RAL 9016", "", ""}));
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(
            text(QStringLiteral("select string_agg(s.o_id || ':' || u.id_gds_use::int || ':' || "
                                "u.f_qty_use::float8, ' ' order by s.id) from accounts_dep.smena_gds_use u "
                                "join accounts_dep.smena s on s.id=u.id_smena")),
            QStringLiteral("1:1:10 1:1:10 2:2:2.5 2:2:2.5"));

        acceptInLog(records);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(
            text(QStringLiteral("select string_agg(btrim(ok), ',' order by id) from accounts_dep.smena")),
            QStringLiteral("ok,ok,ok,ok,ok,ok"));
    }

    // An assistive tool reads the operation the record is for, and the crew grid by its name.
    void operationAndCrewAreReadable()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("4");
        addRecord(e, [](Ui::TForm11 *ui) {
            QAccessibleInterface *operation = QAccessible::queryAccessibleInterface(ui->DBText1);
            QVERIFY(operation);
            QCOMPARE(operation->text(QAccessible::Name), QStringLiteral("Операция"));
            QVERIFY(!ui->DBText1->text().isEmpty());
            QCOMPARE(operation->text(QAccessible::Value), ui->DBText1->text());
            QAccessibleInterface *crew = QAccessible::queryAccessibleInterface(ui->DBGrid2);
            QVERIFY(crew);
            QCOMPARE(crew->text(QAccessible::Name), QStringLiteral("Бригада"));
            QAccessibleInterface *number = QAccessible::queryAccessibleInterface(ui->Label10);
            QCOMPARE(number->text(QAccessible::Value), QString::number(Form11->RecordId));
        });
    }

    // 5 h and then 3 h on one day and shift: the timesheet cell holds 8, in one row; a day above
    // 24 h is refused.
    void hoursAddUpInTheTimesheet()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("2");
        e.hours = QStringLiteral("5");
        addRecord(e);
        e.hours = QStringLiteral("3");
        addRecord(e);
        const int day = QDate::currentDate().day();
        QCOMPARE(text(QStringLiteral(
                          "select count(*) || ':' || sum(d%1) || ':' || min(smena) || ':' || min(i_type) "
                          "from accounts_dep.h_tabel where w_id=%2")
                          .arg(day)
                          .arg(Ivanov)),
                 QStringLiteral("1:8:1:0"));
        e.hours = QStringLiteral("17");
        QCOMPARE(addRecord(e), 0);
        QVERIFY(boxTexts().join(QString()).contains(QStringLiteral("больше 24 часов")));
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("2"));
        QCOMPARE(
            text(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=%2").arg(day).arg(Ivanov)),
            QStringLiteral("8"));
    }

    // A crew of three shares a record: pieces, rejects and earnings add up exactly to the record,
    // each person gets a record and a timesheet cell, and the line's progress is counted once.
    void crewSharesTheRecord()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("10");
        e.rejects = QStringLiteral("2");
        e.hours = QStringLiteral("7");
        const int id = addRecord(e, [](Ui::TForm11 *ui) {
            QVERIFY(ui->Button7->isEnabled() && !ui->GroupBox1->isEnabled() && !ui->Button1->isEnabled());
            for (int p : {Petrov, Sidorov}) {
                chooseWorkerInList(p);
                ui->Button7->click();
            }
            QCOMPARE(Form11->fio_smena_gds->recordCount(), 2);
            ui->Button9->click();
            QVERIFY(!Form11->isVisible());
        });
        QVERIFY(id > 0);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(
            text(QStringLiteral("select string_agg(w_id || ':' || kol_vo::float8 || ':' || brak || ':' || "
                                "time, ' ' order by w_id) from accounts_dep.smena")),
            QStringLiteral("1:3.6668:1:7 2:3.6666:1:7 3:2.6666:0:7"));
        QCOMPARE(
            text(QStringLiteral("select sum(kol_vo)::float8 || ':' || sum(brak) || ':' || "
                                "sum((kol_vo-brak)*cena)::float8 || ':' || count(distinct o_id) || ':' || "
                                "count(distinct id_doc_item) from accounts_dep.smena")),
            QStringLiteral("10:2:80:1:1"));
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,0,0 stock 80/0,10/5"));
        QCOMPARE(text(QStringLiteral("select string_agg(w_id || ':' || d%1, ' ' order by w_id) from "
                                     "accounts_dep.h_tabel")
                          .arg(QDate::currentDate().day())),
                 QStringLiteral("1:7 2:7 3:7"));
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        // Sharing again changes nothing.
        SQL_EXEC(QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("3"));
    }

    // A crew member who would pass 24 hours that day, counting his shift records and his hourly
    // work as the save and the hourly work entry do: the sharing is refused whole and the crew
    // stays to be corrected.
    void crewMemberAbove24Hours_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("records");
        QTest::newRow("a shift record")
            << "insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, kol_vo, "
               "time, id_doc, id_doc_item) values (current_date, 2, 3, 1, 2, 1, 20, "
               "101, 101)"
            << "2:1 1:4";
        QTest::newRow("hourly work")
            << "with g as (insert into cmn_inventory_items.nomenclature(s_caption) values ('Кронштейны') "
               "returning id) insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
               "cnt) select g.id, 7777, 2, current_date, extract(month from current_date), extract(year "
               "from current_date), 20 from g"
            << "1:4";
    }
    void crewMemberAbove24Hours()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, records);
        SQL_EXEC(earlier);
        ShiftEntry e;
        e.pieces = QStringLiteral("4");
        e.hours = QStringLiteral("8");
        addRecord(e, [](Ui::TForm11 *ui) {
            chooseWorkerInList(Petrov);
            ui->Button7->click();
            ui->Button9->click();
            const QStringList boxes = boxTexts();
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes.first().startsWith(QStringLiteral("Невозможно сохранить данные в БД!")));
            QVERIFY(boxes.first().contains(QStringLiteral("больше 24 часов")));
            QVERIFY(Form11->isVisible());
            QCOMPARE(Form11->fio_smena_gds->recordCount(), 1);
        });
        QCOMPARE(text(QStringLiteral("select string_agg(w_id || ':' || kol_vo::float8, ' ' order by id) from "
                                     "accounts_dep.smena")),
                 records);
    }

    // "Выход" discards a crew that was not shared; the record stays as saved.
    void exitDiscardsUnsharedCrew()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("3");
        addRecord(e, [](Ui::TForm11 *ui) {
            // The saved record's material use opens for it.
            Platform::Testing::onModal(QStringLiteral("TForm24"), [](QDialog *d) {
                QCOMPARE(Form24->RecordId, Form11->RecordId);
                QCOMPARE(Form24->Pieces, QStringLiteral("3"));
                d->reject();
            });
            QVERIFY(ui->Button5->isEnabled());
            ui->Button5->click();
            chooseWorkerInList(Petrov);
            ui->Button7->click();
            QCOMPARE(Form11->fio_smena_gds->recordCount(), 1);
            // Deleting and adding again works on the same record.
            ui->Button8->click();
            QCOMPARE(Form11->fio_smena_gds->recordCount(), 0);
            chooseWorkerInList(Sidorov);
            ui->Button7->click();
        });
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.person_temp")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral(
                     "select string_agg(w_id || ':' || kol_vo::float8, ' ') from accounts_dep.smena")),
                 QStringLiteral("1:3"));
    }

    // Bad input: a clear message and nothing written.
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("rejects");
        QTest::addColumn<QString>("message");
        QTest::newRow("pieces do not read") << "1,2,3"
                                            << "8"
                                            << "0"
                                            << "Неверное кол-во: 1,2,3";
        QTest::newRow("pieces zero") << "0"
                                     << "8"
                                     << "0"
                                     << "Кол-во должно быть больше нуля!";
        QTest::newRow("hours above 24") << "5"
                                        << "25"
                                        << "0"
                                        << "Время должно быть целым числом часов от 0 до 24!";
        QTest::newRow("hours negative") << "5"
                                        << "-1"
                                        << "0"
                                        << "Время должно быть целым числом часов от 0 до 24!";
        QTest::newRow("hours do not read") << "5"
                                           << "8,5"
                                           << "0"
                                           << "Время должно быть целым числом часов от 0 до 24!";
        QTest::newRow("rejects negative") << "5"
                                          << "8"
                                          << "-1"
                                          << "Брак должен быть целым числом не меньше нуля!";
        QTest::newRow("rejects above pieces") << "5"
                                              << "8"
                                              << "6"
                                              << "Брак не может быть больше кол-ва!";
        QTest::newRow("hours empty") << "5"
                                     << ""
                                     << "0"
                                     << "";
    }

    void badInputWritesNothing()
    {
        QFETCH(QString, pieces);
        QFETCH(QString, hours);
        QFETCH(QString, rejects);
        QFETCH(QString, message);
        ShiftEntry e;
        e.pieces = pieces;
        e.hours = hours;
        e.rejects = rejects;
        const QString before = lineState();
        const int id = addRecord(e);
        if (message.isEmpty()) {
            // An empty hours box reads as 0 hours (the rates set it), which is allowed.
            QCOMPARE(boxTexts(), QStringList());
            QVERIFY(id > 0);
            return;
        }
        QCOMPARE(id, 0);
        QCOMPARE(boxTexts(), QStringList{message});
        QCOMPARE(lineState(), before);
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.h_tabel")), QStringLiteral("0"));
    }

    // Two foremen on one line: the second window was opened before the first one saved.
    void staleWindowIsRefused()
    {
        ShiftEntry e;
        Platform::Testing::onModal(QStringLiteral("TForm11"), [&](QDialog *) {
            Ui::TForm11 *ui = Form11->ui();
            fillShiftRecord(ui, e); // the window reads 10 to do at "Резка"
            // Meanwhile another workstation records 6 pieces on the line.
            Fixture::adminExec(QStringLiteral(
                "update mnf_app.app_spec set done=done+6 where id=101; update mnf_proc_tech.tp_operation set "
                "done=done+6 where app_spec_id=101 and orderby=1"));
            ui->Button1->click();
            QCOMPARE(boxTexts(),
                     QStringList{QStringLiteral("По строке осталось сделать 4. Выберите строку заново.")});
            // ... and then completes "Резка": this window's operation is done.
            Fixture::adminExec(QStringLiteral(
                "update mnf_app.app_spec set done=0 where id=101; update mnf_proc_tech.tp_operation set "
                "done=10 where app_spec_id=101 and orderby=1"));
            ui->Edit3->setText(QStringLiteral("2"));
            ui->Button1->click();
            QCOMPARE(boxTexts(), QStringList{QStringLiteral(
                                     "Операция уже выполнена другой записью! Выберите строку заново.")});
            QCOMPARE(Form11->RecordId, 0);
            ui->Button2->click();
        });
        Form45->Button1Click();
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,0,0 stock 100/20,10/5"));
    }

    // The save locks the line: while another connection holds it, the save waits and, when it
    // gives up, writes nothing.
    void saveWaitsForTheLineLock()
    {
        Connection other(QStringLiteral("other"));
        other.setConnectionString(connectionStringAsAdmin());
        other.open();
        other.begin();
        other.query(QStringLiteral("select id from mnf_app.app_spec where id=101 for update"));
        SQL_EXEC(QStringLiteral("set lock_timeout = '300ms'"));
        ShiftEntry e;
        e.pieces = QStringLiteral("10");
        QCOMPARE(addRecord(e), 0);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("lock")), qPrintable(boxes.first()));
        other.rollback();
        SQL_EXEC(QStringLiteral("set lock_timeout = 0"));
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena")), QStringLiteral("0"));
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 0,0,0 stock 100/20,10/5"));
        QVERIFY(addRecord(e) > 0);
    }

    // 12 pieces on a line of 10: the 2 extra become a line of their own, released through the
    // reserve and release windows (its material from another warehouse) and done at the same
    // operation; each line's material is consumed where it was released from.
    void surplusPiecesMakeANewLine()
    {
        ShiftEntry e;
        e.pieces = QStringLiteral("12");
        // Another open line of the product: every line must be done first.
        SQL_EXEC(
            QStringLiteral("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, state) "
                           "values (102, 101, 3, 5, 2, 1, 2)"));
        QCOMPARE(addRecord(e), 0);
        QCOMPARE(boxTexts(),
                 QStringList{QStringLiteral("Указано кол-во изделий больше требуемого и есть "
                                            "невыполненные заявки. Необходимо выполнить все заявки.")});
        SQL_EXEC(QStringLiteral("delete from mnf_app.app_spec where id=102"));
        // Declined: nothing written.
        Platform::Testing::answerNext(QMessageBox::No);
        QCOMPARE(addRecord(e), 0);
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(text(QStringLiteral("select count(*) from mnf_app.app_spec")), QStringLiteral("1"));

        Platform::Testing::answerNext(QMessageBox::Yes);
        Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
            QCOMPARE(Form72->Tag, 48);
            Ui::TForm72 *w = Form72->ui();
            QVERIFY(!w->Edit1->isEnabled());
            QCOMPARE(w->Edit1->text(), QStringLiteral("2"));
            w->cb_stock->setKeyValue(3);
            w->cb_ral_stock->setKeyValue(1);
            w->Button1->click();
        });
        const int id = addRecord(e);
        QVERIFY(id > 0);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral(
                                 "Указано больше требуемого кол-во изделий, списать МТР со склада?")});
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,0,0 stock 80/0,10/6"));
        QCOMPARE(
            text(QStringLiteral(
                "select a.cnt::float8 || '/' || a.done::float8 || '/' || a.state || ' ops ' || "
                "string_agg(t.done::float8::text, ',' order by t.orderby) from mnf_app.app_spec a "
                "join mnf_proc_tech.tp_operation t on t.app_spec_id=a.id where a.id<>101 group by a.id")),
            QStringLiteral("2/0/2 ops 2,0,0"));
        QCOMPARE(
            text(QStringLiteral(
                "select count::float8 || '/' || reserve::float8 from stk_stocks.stock where id_stock=3")),
            QStringLiteral("46/0"));
        QCOMPARE(text(QStringLiteral("select kol_vo::float8 || '/' || id_doc_item from accounts_dep.smena")),
                 QStringLiteral("12/101"));
    }

    // The extra pieces' release goes with the record: a record refused at its save (the worker
    // would pass 24 hours) leaves no new line and no reserve behind.
    void surplusGoesWithTheRecord()
    {
        SQL_EXEC(QStringLiteral("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, kol_vo, time, "
                                "id_doc, id_doc_item) values (current_date, 2, 3, 1, 1, 1, 20, 101, 101)"));
        const QString before = lineState();
        ShiftEntry e;
        e.pieces = QStringLiteral("12");
        Platform::Testing::answerNext(QMessageBox::Yes);
        Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
            Form72->ui()->cb_stock->setKeyValue(3);
            Form72->ui()->cb_ral_stock->setKeyValue(1);
            Form72->ui()->Button1->click();
        });
        QCOMPARE(addRecord(e), 0);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[1].contains(QStringLiteral("больше 24 часов")));
        QCOMPARE(lineState(), before);
        QCOMPARE(text(QStringLiteral("select count(*) from mnf_app.app_spec")), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("select count::float8 || '/' || reserve::float8 from stk_stocks.stock "
                                     "where id_stock=3")),
                 QStringLiteral("50/0"));
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.spec_out")), QStringLiteral("2"));
    }

    // A line whose material has no release record: the stock stays, the record is saved.
    void lineWithoutReleaseRecord()
    {
        SQL_EXEC(QStringLiteral("delete from stk_stocks.spec_out"));
        ShiftEntry e;
        e.pieces = QStringLiteral("10");
        QVERIFY(addRecord(e) > 0);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(lineState(), QStringLiteral("0/2 ops 10,0,0 stock 100/20,10/5"));
    }

    // A line in production whose operations are all complete: refused before anything is written.
    void noPendingOperation()
    {
        SQL_EXEC(QStringLiteral("update mnf_proc_tech.tp_operation set done=cnt"));
        ShiftEntry e;
        e.pieces = QStringLiteral("3");
        QCOMPARE(addRecord(e), 0);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("По строке нет невыполненных операций!")});
        QCOMPARE(text(QStringLiteral("select done::float8 || '/' || state from mnf_app.app_spec")),
                 QStringLiteral("0/2"));
    }

    // Planners accept by a double click (once, and only with material use); everyone else views.
    void plannerAcceptance()
    {
        SQL_EXEC(QStringLiteral(
            "insert into accounts_dep.smena(id, data, smena, i_id, o_id, w_id, cena, kol_vo, ok, id_doc, "
            "id_doc_item) values (501, current_date, 1, 3, 1, 1, 10, 4, 'no', 101, 101), (502, current_date, "
            "1, "
            "3, 1, 2, 10, 5, 'no', 101, 101); insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, "
            "f_qty_use) values (501, 1, 8)"));
        const auto okOf = [](int id) {
            return text(QStringLiteral("select btrim(ok) from accounts_dep.smena where id=%1").arg(id));
        };
        Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
            Dataset *set = DataModule6->Smena1;
            QCOMPARE(set->recordCount(), 2);
            Form45->LoginName = QStringLiteral("planner2");
            QVERIFY(set->locate(QStringLiteral("id"), 502));
            Q_EMIT Form45->ui()->DBGrid2->dblClick();
            QCOMPARE(boxTexts(), QStringList{QStringLiteral("Не заведен расход ТМЦ!")});
            QCOMPARE(okOf(502), QStringLiteral("no"));
            QVERIFY(set->locate(QStringLiteral("id"), 501));
            Q_EMIT Form45->ui()->DBGrid2->dblClick();
            QCOMPARE(boxTexts(), QStringList());
            QCOMPARE(okOf(501), QStringLiteral("ok"));
            QCOMPARE(set->field(QStringLiteral("id")).asInt(), 501);
            QCOMPARE(set->field(QStringLiteral("ok")).asString().trimmed(), QStringLiteral("ok"));
            // Accepted already: the planner is asked whether to take the acceptance back; No
            // changes nothing.
            Platform::Testing::answerNext(QMessageBox::No);
            Q_EMIT Form45->ui()->DBGrid2->dblClick();
            QCOMPARE(boxTexts().size(), 1);
            QCOMPARE(okOf(501), QStringLiteral("ok"));
            // Everyone else opens the record to view.
            Form45->LoginName = QStringLiteral("senior1");
            QVERIFY(set->locate(QStringLiteral("id"), 502));
            Platform::Testing::onModal(QStringLiteral("TForm11"), [](QDialog *) {
                Ui::TForm11 *ui = Form11->ui();
                QCOMPARE(Form11->Tag, 3);
                QCOMPARE(Form11->windowTitle(), QStringLiteral("Просмотр данных о позиции"));
                QVERIFY(!ui->GroupBox1->isEnabled() && !ui->Button1->isEnabled() &&
                        !ui->Button7->isEnabled());
                QCOMPARE(ui->Edit1->text(), QStringLiteral("Петров Пётр"));
                QCOMPARE(ui->Edit3->text(), QStringLiteral("5"));
                QCOMPARE(ui->Edit5->text(), QStringLiteral("50"));
                QCOMPARE(ui->Label10->text(), QStringLiteral("502"));
                QVERIFY(ui->Button5->isEnabled()); // not accepted: material use can still be entered
                QVERIFY(ui->LCB_id_doc->currentText().startsWith(QStringLiteral("Заявка № 101 от ")));
                QVERIFY(ui->LCB_id_doc_item->currentText().startsWith(QStringLiteral("Кронштейн - 10.00")));
                ui->Button2->click();
            });
            Q_EMIT Form45->ui()->DBGrid2->dblClick();
            QCOMPARE(okOf(502), QStringLiteral("no"));
            Form45->reject();
        });
        Platform::showModal(Form45);
        // The server's acceptance is idempotent.
        QCOMPARE(text(QStringLiteral("select accounts_dep.smena__accept_row_hwo(501)")), QStringLiteral("0"));
        SQL_EXEC(QStringLiteral("update accounts_dep.smena set ok='да' where id=502"));
        QCOMPARE(text(QStringLiteral("select accounts_dep.smena__accept_row_hwo(502)")), QStringLiteral("0"));
    }

    // Over the ODBC driver: the save's writes sent together in one request, and the timesheet
    // function run as a statement. Rolled back: the data source's database is shared.
    void writesTogetherOverOdbc()
    {
        Fixture::registerOdbcDataSource(QStringLiteral("shift_dsn"));
        Connection odbc(QStringLiteral("shift_odbc"));
        odbc.setConnectionString(
            QStringLiteral("Provider=MSDASQL.1;Password=vexmolb;User ID=sys;Data Source=shift_dsn"));
        odbc.open();
        const auto one = [&](const QString &sql) {
            return QString::fromUtf8(odbc.query(sql)->raw(0, 0).toByteArray());
        };
        odbc.begin();
        const QString person =
            one(QStringLiteral("insert into cmn_contractor.person(s_caption) values ('ODBC') returning id"));
        QCOMPARE(one(QStringLiteral("select accounts_dep.lock_worker(%1)").arg(person)), person);
        odbc.execute(
            QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (%1, 1, "
                           "2030, 1, 7);\nupdate accounts_dep.h_tabel set d2=3 where w_id=%1;\nupdate "
                           "accounts_dep.h_tabel set d3=4 where w_id=%1")
                .arg(person));
        odbc.execute(
            QStringLiteral("select accounts_dep.put_tabel_day(%1, 1, to_date('05.01.2030', 'DD.MM.YYYY'))")
                .arg(person));
        QCOMPARE(
            one(QStringLiteral("select count(*) || ':' || d1 || '/' || d2 || '/' || d3 || '/' || d5 from "
                               "accounts_dep.h_tabel where w_id=%1 group by d1, d2, d3, d5")
                    .arg(person)),
            QStringLiteral("1:7/3/4/0"));
        odbc.rollback();
    }

    // The log: a weekend day is marked, every shift of the day is read (the day's totals count them
    // all), title clicks toggle.
    void logDayShiftAndSort()
    {
        SQL_EXEC(QStringLiteral("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, "
                                "ok, id_doc, id_doc_item) "
                                "values ('2026-12-05', 2, 3, 1, 1, 10, 4, 'ok', 101, 101), ('2026-12-05', 2, "
                                "3, 1, 2, 10, 7, 'no', "
                                "101, 101)"));
        Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
            Ui::TForm45 *ui = Form45->ui();
            QCOMPARE(ui->DateT->date(), QDate::currentDate());
            ui->RadioButton2->setChecked(true);
            QCOMPARE(Form45->CurrentShift, 2);
            QVERIFY(DataModule6->Smena2->active());
            QCOMPARE(DataModule6->Smena2->recordCount(), 0); // today has no records
            ui->DateT->setDate(QDate(2026, 12, 5)); // a Saturday
            QVERIFY(ui->CBox1->isChecked());
            QCOMPARE(DataModule6->Smena2->recordCount(), 2);
            ui->DBGrid2->clickTitle(6);
            QCOMPARE(Fixture::column(DataModule6->Smena2, "kol_vo"), (QStringList{"7", "4"}));
            ui->DBGrid2->clickTitle(1);
            QCOMPARE(DataModule6->Smena2->sort(), QStringLiteral("marka, fio, id ASC"));
            ui->DateT->setDate(QDate(2026, 12, 7)); // a Monday
            QVERIFY(!ui->CBox1->isChecked());
            // The menu opens the timesheets and the summary reports.
            const QList<QPair<QString, QString>> items{{QStringLiteral("N9"), QStringLiteral("TForm78")},
                                                       {QStringLiteral("N13"), QStringLiteral("TForm19")},
                                                       {QStringLiteral("N17"), QStringLiteral("TForm78")},
                                                       {QStringLiteral("N10"), QStringLiteral("TForm18")}};
            for (const auto &[item, window] : items) {
                Platform::Testing::onModal(window, [](QDialog *d) { d->reject(); });
                Form45->item(item)->trigger();
                QCOMPARE(Platform::Testing::shownModals().last(), window);
            }
            Form45->reject();
        });
        Platform::showModal(Form45);
        Form45->ui()->RadioButton1->setChecked(true);
    }
};

QTEST_MAIN(TestShiftRecords)
#include "tst_shift_records.moc"
