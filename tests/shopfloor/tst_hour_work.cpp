// Auxiliary and average-piecework hours: the day list TForm76, the record card TForm77, the
// monthly rate recalculation and the timesheet cells they keep.
#include "catalogs/Unit28.h"
#include "catalogs/Unit5.h"
#include "data/Connection.h"
#include "shopfloor/Unit45.h"
#include "shopfloor/Unit76.h"
#include "shopfloor/Unit77.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit28.h"
#include "ui_Unit45.h"
#include "ui_Unit5.h"
#include "ui_Unit76.h"
#include "ui_Unit77.h"

#include <future>

namespace {

// Ids of the rows makePlant inserts, which the tests below use as the worker, the second employee,
// the nomenclature group, the product and its operation.
struct Plant
{
    // Zero until makePlant fills them; init replaces the whole set before each test function and
    // each data row.
    int worker = 0, other = 0, group = 0, product = 0, operation = 0;
};

// Builds a shop from Fixture::department with a position and a role, two employees in it, a group
// named Стеллажи with one product, a process technology and an operation priced 10, then sets the
// prices of hour_work rows 7777 and 7778, which the tests use as i_type and id_o.
Plant makePlant()
{
    Plant p;
    const int shop = Fixture::department(QStringLiteral("Цех 1"));
    const int pos =
        Fixture::scalar(QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, id_department) "
                                       "values ('Сварщик', %1) returning id")
                            .arg(shop))
            .toInt();
    const int role =
        Fixture::scalar(QStringLiteral("insert into adm_role.roles(s_name, s_caption, d_begin, "
                                       "b_active) values ('worker', 'Рабочий', current_date, true) "
                                       "returning id"))
            .toInt();
    // Each call inserts an employee of the same shop, position and role; the name goes through
    // SqlText, and the second name carries an apostrophe inside the SQL literal.
    const auto person = [&](const char *name) {
        return Fixture::scalar(QStringLiteral("insert into cmn_contractor.person(s_caption, id_staffpos, "
                                              "id_department, id_role, b_employee) values (%1, %2, %3, %4, "
                                              "true) returning id")
                                   .arg(SqlText(QString::fromUtf8(name)))
                                   .arg(pos)
                                   .arg(shop)
                                   .arg(role))
            .toInt();
    };
    p.worker = person("Иванов И. И.");
    p.other = person("О'Брайен П.");
    // The caption Стеллажи is what addRecord locates in the group chooser, and the id is written
    // as id_nom in the records the tests insert directly.
    p.group = Fixture::scalar(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, "
                                             "id_department) values ('Стеллажи', %1) returning id")
                                  .arg(shop))
                  .toInt();
    p.product =
        Fixture::scalar(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_type, "
                                       "id_msm, id_nom) values ('Стеллаж', 2, 4, %1) returning id")
                            .arg(p.group))
            .toInt();
    const int pt =
        Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                       "id_inventory_items, id_gds) values ('ТП', %1, %1) returning id")
                            .arg(p.product))
            .toInt();
    const int type =
        Fixture::scalar(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values "
                                       "('Сварка') returning id"))
            .toInt();
    // The shift records of averagePieceworkRateOfAMonth point at this operation and at p.product.
    p.operation =
        Fixture::scalar(QStringLiteral("insert into mnf_operation.operation(id_proc_tech, id_type, "
                                       "id_state, price, orderby) values (%1, %2, 1, 10, 1) returning id")
                            .arg(pt)
                            .arg(type))
            .toInt();
    // Kind 7777 costs 180 and 7778 costs 200; ratesByDayOffAndNight derives every expected rate
    // from 180, and a 7778 record outside the recalculated month keeps 200.
    Fixture::exec(QStringLiteral("update accounts_dep.hour_work set price = 180 where id = 7777"));
    Fixture::exec(QStringLiteral("update accounts_dep.hour_work set price = 200 where id = 7778"));
    return p;
}

// Adds a record through the card, as a foreman does: the worker and the group through their
// choosers, then the kind, hours and night box.
void addRecord(const QString &worker, int kind, const QString &hours, bool night)
{
    // The card handler is registered before Button5 is clicked because the card runs modally; the
    // same holds for the two chooser handlers inside it, each registered before the card button
    // that opens it. An empty worker skips both choosers, leaving the card's worker and group
    // unset.
    Platform::Testing::onModal(QStringLiteral("TForm77"), [=](QDialog *) {
        Ui::TForm77 *card = Form77->ui();
        if (!worker.isEmpty()) {
            Platform::Testing::onModal(QStringLiteral("TForm5"), [=](QDialog *) {
                // Tag 77 shows the chooser was opened from the card.
                QCOMPARE(Form5->Tag, 77);
                QVERIFY(DataModule6->workers->locate(QStringLiteral("s_caption"), worker));
                Form5->ui()->Button2->click();
            });
            card->Button2->click();
            Platform::Testing::onModal(QStringLiteral("TForm28"), [](QDialog *) {
                QCOMPARE(Form28->Tag, 77);
                QVERIFY(DataModule6->nomenclature->locate(QStringLiteral("s_caption"),
                                                          QStringLiteral("Стеллажи")));
                Form28->ui()->Button2->click();
            });
            card->Button3->click();
        }
        // kind is an hour_work id, 7777 or 7778 in these tests.
        card->cb_type_work->setKeyValue(kind);
        card->Edit6->setText(hours);
        card->CBox1->setChecked(night);
        card->Button1->click();
    });
    // Button5 of the day list opens the card; the callers check the saved record right after this
    // click returns.
    Form76->ui()->Button5->click();
}

// Reads the day's column d<day> from every h_tabel row of the worker, kind, night flag and month,
// joined by commas in id order; '-' means no row exists, while "0" means a kept row with no hours.
// For 8 December it reads d8.
QString cell(int worker, int kind, int night, const QDate &date)
{
    return Fixture::scalar(
               QStringLiteral("select coalesce(string_agg(d%1::text, ',' order by id), '-') from "
                              "accounts_dep.h_tabel where w_id=%2 and i_type=%3 and i_night=%4 and "
                              "month=%5 and year=%6")
                   .arg(date.day())
                   .arg(worker)
                   .arg(kind)
                   .arg(night)
                   .arg(date.month())
                   .arg(date.year()))
        .toString();
}

// Counts all fatigue rows, not just one worker's or one day's.
int records()
{
    return Fixture::scalar(QStringLiteral("select count(*) from accounts_dep.fatigue")).toInt();
}

} // namespace

class TestHourWork final : public WindowsTestCase
{
    Q_OBJECT
    Plant m_plant;

private Q_SLOTS:
    // Qt calls init before each test function and each data row, so every case starts from
    // DbTestCase's state with a new plant.
    void init()
    {
        DbTestCase::init();
        m_plant = makePlant();
    }

    // 9 December 2026 is a Wednesday and the 12th a Saturday; the rate is 180 on a weekday,
    // doubled on a day off and times 1.2 at night: 180 × 1.2 = 216, 180 × 2 = 360, 360 × 1.2 =
    // 432. marks is s_holiday|s_night, '+' where the mark is set.
    void ratesByDayOffAndNight_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("marks");
        QTest::newRow("weekday") << QDate(2026, 12, 9) << false << "180.0000"
                                 << "|";
        QTest::newRow("weekday night") << QDate(2026, 12, 9) << true << "216.0000"
                                       << "|+";
        QTest::newRow("Saturday") << QDate(2026, 12, 12) << false << "360.0000"
                                  << "+|";
        QTest::newRow("Saturday night") << QDate(2026, 12, 12) << true << "432.0000"
                                        << "+|+";
    }
    void ratesByDayOffAndNight()
    {
        QFETCH(QDate, date);
        QFETCH(bool, night);
        QFETCH(QString, rate);
        QFETCH(QString, marks);
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            // The list presets its day-off box from the date: dayOfWeek gives 6 and 7 for Saturday
            // and Sunday.
            QCOMPARE(Form76->ui()->CBox1->isChecked(), date.dayOfWeek() >= 6);
            addRecord(QStringLiteral("Иванов И. И."), 7777, QStringLiteral("3"), night);
            // After the card closes the list holds the new record, with its day-off and night
            // marks shown as s_holiday and s_night.
            Dataset *ds = Form76->fatigue;
            QCOMPARE(ds->recordCount(), 1);
            QCOMPARE(ds->field(QStringLiteral("s_holiday")).asString() + QLatin1Char('|') +
                         ds->field(QStringLiteral("s_night")).asString(),
                     marks);
        });
        // Opens the list modally; the handler above runs while it is shown, and the checks below
        // run after it closes.
        Form76->showForDate(date);
        // The saved row carries the rate, the 3 hours, shift 1 and the date's month and year.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select price || '|' || cnt || '|' || i_smena || '|' || i_mnth || "
                                           "'|' || i_year from accounts_dep.fatigue"))
                .toString(),
            rate + QStringLiteral("|3|1|%1|%2").arg(date.month()).arg(date.year()));
        // Night hours go to the row with i_night 1, so the night rows fill a different cell from
        // the day rows.
        QCOMPARE(cell(m_plant.worker, 7777, night ? 1 : 0, date), QStringLiteral("3"));
        // Saving a valid record shows no message box.
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void theProductionLogOpensItsDay()
    {
        const QDate day(2026, 12, 5); // a Saturday
        Form45->ui()->DateT->setDate(day);
        // isVisibleTo(Form45) checks the button would show with the log, without the log window
        // itself being on screen.
        QVERIFY(Form45->ui()->Button9->isVisibleTo(Form45));
        // The day list opens on the log's date, with the day-off box checked for the Saturday and
        // the dataset's d_date parameter set to that day.
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            QCOMPARE(Form76->ui()->DTPcker1->date(), day);
            QVERIFY(Form76->ui()->CBox1->isChecked());
            QCOMPARE(Form76->fatigue->param(QStringLiteral("d_date")).toDate(), day);
        });
        Form45->ui()->Button9->click();
        // Button9 opens only TForm76, once.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm76"}));
    }

    // Records of one kind on one day add up in one cell, another kind gets its own row; editing
    // and deleting adjust the cell by the difference, and deleting the last record leaves its row
    // at 0 rather than removing it.
    void theTimesheetCellFollowsTheDaysRecords()
    {
        const QDate day(2026, 12, 8);
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            addRecord(QStringLiteral("Иванов И. И."), 7777, QStringLiteral("5"), false);
            addRecord(QStringLiteral("Иванов И. И."), 7777, QStringLiteral("3"), false);
            addRecord(QStringLiteral("Иванов И. И."), 7778, QStringLiteral("2"), false); // another kind
            // 5 + 3 = 8 in kind 7777's cell.
            QCOMPARE(cell(m_plant.worker, 7777, 0, day), QStringLiteral("8"));
            QCOMPARE(cell(m_plant.worker, 7778, 0, day), QStringLiteral("2"));
            // Change the 5 hours to 4.
            Dataset *ds = Form76->fatigue;
            // locate moves the list to the 5-hour record, which Button6 then opens in the card.
            QVERIFY(ds->locate(QStringLiteral("cnt"), 5));
            Platform::Testing::onModal(QStringLiteral("TForm77"), [](QDialog *) {
                // The night box is locked when an existing record is edited, while its hours can
                // still change.
                QVERIFY(!Form77->ui()->CBox1->isEnabled());
                QCOMPARE(Form77->ui()->Edit1->text(), QStringLiteral("Иванов И. И."));
                Form77->ui()->Edit6->setText(QStringLiteral("4"));
                Form77->ui()->Button1->click();
            });
            Form76->ui()->Button6->click();
            // 8 − 5 + 4 = 7.
            QCOMPARE(cell(m_plant.worker, 7777, 0, day), QStringLiteral("7"));
            // Deleting one leaves the other's hours, deleting the last leaves 0 in the kept row.
            QVERIFY(ds->locate(QStringLiteral("cnt"), 4));
            // Supplies Yes to the delete question Button7 shows.
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form76->ui()->Button7->click();
            // 7 − 4 = 3.
            QCOMPARE(cell(m_plant.worker, 7777, 0, day), QStringLiteral("3"));
            QVERIFY(ds->locate(QStringLiteral("cnt"), 3));
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form76->ui()->Button7->click();
            // 3 − 3 = 0 and the cell reads "0", not "-", so the row stays; the one list entry left
            // is the 2-hour record of kind 7778.
            QCOMPARE(cell(m_plant.worker, 7777, 0, day), QStringLiteral("0"));
            QCOMPARE(ds->recordCount(), 1);
        });
        Form76->showForDate(day);
        // Only the delete questions appeared; adding and editing showed none.
        QCOMPARE(Platform::Testing::shownBoxes().size(), 2); // the two delete questions
    }

    // Another workstation moves a record to average piecework (as the change does, its cells
    // brought in line) while this one's list still shows it as auxiliary work; then it is deleted
    // here: the delete takes the record as it is now, so the cell left at 0 is the one it is in.
    void deleteTakesTheRecordAsItIsNow_data()
    {
        // holding picks whether the second workstation commits before the delete is clicked or
        // keeps its transaction open until the delete is waiting on it.
        QTest::addColumn<bool>("holding");
        QTest::newRow("changed before the click") << false;
        QTest::newRow("changing while the delete waits") << true;
    }
    void deleteTakesTheRecordAsItIsNow()
    {
        QFETCH(bool, holding);
        const QDate day(2026, 12, 8);
        const int worker = m_plant.worker;
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            addRecord(QStringLiteral("Иванов И. И."), 7777, QStringLiteral("5"), false);
            QCOMPARE(cell(worker, 7777, 0, day), QStringLiteral("5"));
            // The list's current record is the one just added; its id lets the second workstation
            // lock and change that very row.
            const int id = Form76->fatigue->field(QStringLiteral("id")).asInt();
            // The promise is set once the change is made but before commit, so the main thread
            // clicks delete only after the row is locked and changed.
            std::promise<void> changed;
            std::future<void> hasChanged = changed.get_future();
            // Runs on its own connection and returns true when a waiter was seen before the
            // commit, or at once when not holding; an exception still sets the promise so
            // hasChanged.wait returns, and yields false.
            auto other = Fixture::onSecondWorkstation([&, id](Connection *c) {
                bool waited = !holding;
                try {
                    c->begin();
                    // Locks the record row, so a delete from this workstation has to wait on it
                    // until commit.
                    c->execute(
                        QStringLiteral("select id from accounts_dep.fatigue where id=%1 for update").arg(id));
                    c->execute(
                        QStringLiteral("update accounts_dep.fatigue set id_o=7778 where id=%1").arg(id));
                    // Takes lock_worker for the worker before rewriting that worker's h_tabel
                    // cells.
                    c->execute(QStringLiteral("select accounts_dep.lock_worker(%1)").arg(worker));
                    // Moves the 5 hours in the 8 December column from the 7777 row to a new 7778
                    // row.
                    c->execute(
                        QStringLiteral("update accounts_dep.h_tabel set d8=0 where w_id=%1 and i_type=7777 "
                                       "and month=12 and year=2026 and i_night=0; insert into "
                                       "accounts_dep.h_tabel(i_type, w_id, month, year, d8, i_night) "
                                       "values (7778, %1, 12, 2026, 5, 0)")
                            .arg(worker));
                    changed.set_value();
                    // Keeps the transaction open until Fixture::someoneWaitsForALock reports a
                    // waiter, and returns that as the result.
                    if (holding)
                        waited = Fixture::someoneWaitsForALock(c);
                    c->commit();
                } catch (...) {
                    changed.set_value();
                    return false;
                }
                return waited;
            });
            hasChanged.wait();
            // Without holding, get() waits for the commit before the click, so the delete meets
            // the change already committed.
            if (!holding)
                QVERIFY(other.get());
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form76->ui()->Button7->click();
            // With holding, get() tells whether the delete was seen waiting on the locked row
            // before the commit, which the test requires.
            if (holding)
                QVERIFY2(other.get(), "the delete must wait for the change");
            // The list drops the deleted record.
            QCOMPARE(Form76->fatigue->recordCount(), 0);
        });
        Form76->showForDate(day);
        QCOMPARE(Platform::Testing::shownBoxes().size(), 1); // the delete question
        QCOMPARE(records(), 0);
        // Kind 7777's cell was zeroed by the change, and kind 7778's cell loses the 5 hours
        // because the delete used the record as committed, not as listed.
        QCOMPARE(cell(worker, 7777, 0, day), QStringLiteral("0"));
        QCOMPARE(cell(worker, 7778, 0, day), QStringLiteral("0"));
    }

    // A record another workstation deleted meanwhile: told, nothing else happens.
    void deletingARecordDeletedMeanwhile()
    {
        const QDate day(2026, 12, 8);
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            addRecord(QStringLiteral("Иванов И. И."), 7777, QStringLiteral("5"), false);
            // The second workstation removes every fatigue row, and get() waits until that
            // finishes, so the list still shows a record that no longer exists.
            Fixture::onSecondWorkstation([](Connection *c) {
                return c->execute(QStringLiteral("delete from accounts_dep.fatigue"));
            }).get();
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form76->ui()->Button7->click();
            // Even so, the list ends empty after the failed delete.
            QCOMPARE(Form76->fatigue->recordCount(), 0);
        });
        Form76->showForDate(day);
        const auto boxes = Platform::Testing::shownBoxes();
        // The first box is the delete question, the second the notice that the record was already
        // gone.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text, QStringLiteral("Запись уже удалена другим пользователем."));
        // The failed delete leaves no transaction open on the connection.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    // Each row shows exactly one refusal; the 20-hour row fails only because of the 6 hours
    // refusals inserts first, 6 + 20 = 26 over 24, while 25 alone exceeds a day.
    void refusals_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("message");
        QTest::newRow("no worker or group") << ""
                                            << "3"
                                            << "Все поля должны быть заполнены!";
        QTest::newRow("no hours") << "Иванов И. И."
                                  << "0"
                                  << "Нужно завести количество!";
        QTest::newRow("empty hours") << "Иванов И. И."
                                     << ""
                                     << "Нужно завести количество!";
        QTest::newRow("more than a day") << "Иванов И. И."
                                         << "25"
                                         << "В сутках не больше 24 часов!";
        QTest::newRow("the day over 24") << "Иванов И. И."
                                         << "20"
                                         << "У работника за день получается больше 24 часов!";
    }
    void refusals()
    {
        QFETCH(QString, worker);
        QFETCH(QString, hours);
        QFETCH(QString, message);
        const QDate day(2026, 12, 8);
        // A 6-hour record of kind 7777 on 8 December written straight to fatigue with no timesheet
        // row, so the cell stays '-' unless a save touches h_tabel.
        Fixture::exec(
            QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                           "cnt, price) values (%1, 7777, %2, '2026-12-08', 12, 2026, 6, 180)")
                .arg(m_plant.group)
                .arg(m_plant.worker));
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm77"), [&](QDialog *d) {
                Ui::TForm77 *card = Form77->ui();
                if (!worker.isEmpty()) {
                    // Setting WorkerId and GroupId skips the choosers; with an empty worker both
                    // stay unset, which gives the first refusal.
                    Form77->WorkerId = m_plant.worker;
                    Form77->GroupId = m_plant.group;
                }
                // The kind is left as the card opens it.
                card->Edit6->setText(hours);
                card->Button1->click();
                // A refusal keeps the card open instead of closing it.
                QVERIFY(d->isVisible());
            });
            Form76->ui()->Button5->click();
        });
        Form76->showForDate(day);
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        // Only the inserted record remains, with no timesheet row and no open transaction.
        QCOMPARE(records(), 1);
        QCOMPARE(cell(m_plant.worker, 7777, 0, day), QStringLiteral("-"));
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    // December's rates come from the shift records of 1 December up to 1 January.
    void averagePieceworkRateOfAMonth()
    {
        // One shift row of the worker's operation on the product; the pay counted is (pieces −
        // rejects) × rate, and time gives the hours.
        const auto shift = [&](const char *date, int pieces, int rejects, const char *rate, int hours) {
            Fixture::exec(
                QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, brak, "
                               "time) values ('%1', %2, %3, %4, %5, %6, %7, %8)")
                    .arg(QString::fromLatin1(date))
                    .arg(m_plant.product)
                    .arg(m_plant.operation)
                    .arg(m_plant.worker)
                    .arg(QString::fromLatin1(rate))
                    .arg(pieces)
                    .arg(rejects)
                    .arg(hours));
        };
        shift("2026-12-01", 12, 2, "30", 5);   // 10 × 30 = 300
        shift("2026-12-31", 7, 0, "20", 4);    // 140
        shift("2026-11-30", 100, 0, "100", 1); // another month
        // 1 January is just past the month's end and is left out like 30 November.
        shift("2027-01-01", 100, 0, "100", 1);
        // A kind 7778 record of two hours priced 200 for the given worker and date; i_holiday
        // marks a day off.
        const auto record = [&](int worker, const char *date, int holiday) {
            Fixture::exec(
                QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, "
                               "i_year, cnt, price, i_holiday) values (%1, 7778, %2, '%3', "
                               "extract(month from date '%3'), extract(year from date '%3'), 2, 200, %4)")
                    .arg(m_plant.group)
                    .arg(worker)
                    .arg(QString::fromLatin1(date))
                    .arg(holiday));
        };
        record(m_plant.worker, "2026-12-10", 0);
        record(m_plant.worker, "2026-12-12", 1);
        record(m_plant.other, "2026-12-10", 0);  // no piecework at all
        record(m_plant.worker, "2026-11-10", 0); // another month keeps its rate
        // Button1 of the list recalculates the 7778 rates of the shown day's month, December here.
        Platform::Testing::onModal(QStringLiteral("TForm76"),
                                   [&](QDialog *) { Form76->ui()->Button1->click(); });
        Form76->showForDate(QDate(2026, 12, 10));
        // Prices come in id order, the order the four records were inserted.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select string_agg(price::numeric(10,2)::text, ' ' order by id) "
                                           "from accounts_dep.fatigue"))
                .toString(),
            // 440 / 9 = 48.89; a day off doubles the piece rate: 880 / 9 = 97.78.
            QStringLiteral("48.89 97.78 0.00 200.00"));
        // The recalculation shows no message box.
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }
};

QTEST_MAIN(TestHourWork)
#include "tst_hour_work.moc"
