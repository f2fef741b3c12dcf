// Correcting shift records in the production log: "Удалить" takes a record back as if it had
// never been entered, "Изменить" enters it anew in its place, a planner takes an acceptance back,
// and the material use of a record can be deleted before acceptance. Every table a record touches
// is compared with the state it should be in; a second workstation racing a correction loses with
// a message and writes nothing.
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

#include <QDate>
#include <future>

using Fixture::text;
using namespace Windows;
using namespace Windows::Shop;

namespace {

const QString Accepted = QStringLiteral("Запись принята мастером, изменение невозможно!");
const QString Gone = QStringLiteral("Запись смены уже удалена на другом рабочем месте!");
const QString LaterAhead =
    QStringLiteral("На следующей операции строки заявки окажется больше изделий, чем на "
                   "предыдущей! Сначала измените записи следующих операций.");

// Every table a shift record touches, by business columns (no ids, no entry times): the lines'
// counters and states, the operations' progress, stock count/reserve, the records, their material
// use, what they took from stock and crew rows, and the timesheet rows.
QString snapshot()
{
    return text(QStringLiteral(R"SQL(select concat_ws(' | ',
  coalesce((select string_agg(id || ':' || done::float8 || '/' || state, ',' order by id) from mnf_app.app_spec), '-'),
  coalesce((select string_agg(app_spec_id || ':' || operation_id || '=' || done::float8, ',' order by app_spec_id, orderby, id) from mnf_proc_tech.tp_operation), '-'),
  coalesce((select string_agg(id_stock || ':' || id_ii || '=' || count::float8 || '/' || reserve::float8, ',' order by id_stock, id_ii) from stk_stocks.stock), '-'),
  coalesce((select string_agg(concat_ws(':', w_id, i_id, o_id, cena::float8, kol_vo::float8, brak, data, smena, time, btrim(ok), id_doc, id_doc_item, id_gds_use, id_share_of <> 0), ',' order by w_id, o_id, kol_vo, data) from accounts_dep.smena), '-'),
  coalesce((select string_agg(concat_ws(':', s.w_id, s.o_id, u.id_gds_use, u.f_qty_use::float8), ',' order by s.w_id, s.o_id, u.id_gds_use, u.f_qty_use) from accounts_dep.smena_gds_use u join accounts_dep.smena s on s.id = u.id_smena), '-'),
  coalesce((select string_agg(concat_ws(':', s.w_id, s.o_id, u.id_stock, u.id_ii, u.f_qty::float8), ',' order by s.w_id, s.o_id, u.id_ii) from accounts_dep.smena_stock_use u join accounts_dep.smena s on s.id = u.id_smena), '-'),
  'crew ' || (select count(*) from accounts_dep.person_temp),
  coalesce((select string_agg(concat_ws(':', w_id, month, year, smena, i_type, i_night, array_to_string(array[d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31], '.')), ',' order by w_id, year, month, smena) from accounts_dep.h_tabel), '-')))SQL"));
}

// "Добавить" in the log, the entry window filled, "Запись"; then, when given, the crew that
// shares it ("Добавить" for each, "Сохранить"). Returns the record's id (0 if none was saved).
int addRecord(const ShiftEntry &e, const QList<int> &crew = {})
{
    int id = 0;
    withShiftRecord(e, [&](Ui::TForm11 *ui) {
        ui->Button1->click();
        id = Form11->RecordId;
        if (id == 0 || crew.isEmpty())
            return;
        for (int member : crew) {
            chooseWorkerInList(member);
            ui->Button7->click();
        }
        ui->Button9->click();
    });
    return id;
}

ShiftEntry entry(int worker, const QString &pieces, const QString &hours = QStringLiteral("8"))
{
    ShiftEntry e;
    e.worker = worker;
    e.pieces = pieces;
    e.hours = hours;
    return e;
}

// The material use the server asks of a record, entered at its norm (as the use window would).
void enterUse(int record)
{
    SQL_EXEC(QStringLiteral(
                 "insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use) select s.id, "
                 "g.id, 1 from accounts_dep.smena s cross join accounts_dep.get_gds_from_by_smena(s.id) g "
                 "where s.id=%1")
                 .arg(record));
}

// The log shown with today's records of shift 1; `inLog` runs while it is shown.
void withLog(const std::function<void(Ui::TForm45 *)> &inLog)
{
    Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
        inLog(Form45->ui());
        if (Form45->isVisible())
            Form45->reject();
    });
    Platform::showModal(Form45);
}

void standOn(int record)
{
    QVERIFY2(DataModule6->Smena1->locate(QStringLiteral("id"), record), qPrintable(QString::number(record)));
}

// "Удалить" on the record, the question answered.
void deleteInLog(int record, QMessageBox::StandardButton answer = QMessageBox::Yes)
{
    withLog([&](Ui::TForm45 *ui) {
        standOn(record);
        Platform::Testing::answerNext(answer);
        ui->Button3->click();
    });
}

// The entry window's values in change mode: worker (0 keeps him), pieces, hours, day.
struct Change
{
    int worker = 0;
    QString pieces;
    QString hours;
    QDate day;
};

// "Изменить" on the record, the values changed, "Запись"; the window is left if still open.
// Returns the id of the record the log stands on afterwards.
int changeInLog(int record, const Change &c)
{
    int current = 0;
    withLog([&](Ui::TForm45 *ui) {
        standOn(record);
        Platform::Testing::onModal(QStringLiteral("TForm11"), [&](QDialog *) {
            Ui::TForm11 *w = Form11->ui();
            QCOMPARE(Form11->Tag, 2);
            QVERIFY(!w->LCB_id_doc->isEnabled() && !w->LCB_id_doc_item->isEnabled());
            if (c.worker != 0) {
                chooseWorkerInList(c.worker);
                w->Button3->click();
            }
            if (!c.pieces.isEmpty())
                w->Edit3->setText(c.pieces);
            if (!c.hours.isEmpty())
                w->Edit6->setText(c.hours);
            if (c.day.isValid())
                w->DTimeP->setDate(c.day);
            w->Button1->click();
            if (Form11->isVisible())
                w->Button2->click();
        });
        ui->Button2->click();
        if (DataModule6->Smena1->active() && !DataModule6->Smena1->isEmpty())
            current = DataModule6->Smena1->field(QStringLiteral("id")).asInt();
    });
    return current;
}

// The records entered before the one corrected: `whole` whole operations of the line, by Petrov.
void earlierOperations(int whole)
{
    for (int i = 0; i < whole; ++i)
        QVERIFY(addRecord(entry(Petrov, QStringLiteral("10"), QStringLiteral("4"))) > 0);
}

int shareOf(int record)
{
    return text(QStringLiteral("select min(id) from accounts_dep.smena where id_share_of=%1").arg(record))
        .toInt();
}

} // namespace

class TestCorrections final : public CheckedWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        DbTestCase::init();
        Shop::load();
    }

    // Entered and taken back: every table as before the entry; the stock's journal says why.
    void deleteRestoresTheStateBefore_data()
    {
        QTest::addColumn<int>("earlier");    // whole operations recorded before
        QTest::addColumn<QString>("pieces"); // of the record taken back
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("crew");     // shared with Sidorov
        QTest::addColumn<bool>("use");      // its material use entered
        QTest::addColumn<bool>("viaShare"); // "Удалить" on the crew member's share
        QTest::newRow("first operation, part") << 0 << "4"
                                               << "8" << false << false << false;
        QTest::newRow("first operation, whole") << 0 << "10"
                                                << "8" << false << false << false;
        QTest::newRow("first operation with its material use") << 0 << "4"
                                                               << "8" << false << true << false;
        QTest::newRow("painting") << 1 << "10"
                                  << "6" << false << false << false;
        QTest::newRow("last operation: the line was ready") << 2 << "10"
                                                            << "3" << false << false << false;
        QTest::newRow("with a crew") << 0 << "10"
                                     << "7" << true << false << false;
        QTest::newRow("with a crew, from the share") << 1 << "7"
                                                     << "7" << true << true << true;
        QTest::newRow("second record of the worker's day") << 1 << "3"
                                                           << "2" << false << false << false;
    }
    void deleteRestoresTheStateBefore()
    {
        QFETCH(int, earlier);
        QFETCH(QString, pieces);
        QFETCH(QString, hours);
        QFETCH(bool, crew);
        QFETCH(bool, use);
        QFETCH(bool, viaShare);
        earlierOperations(earlier);
        // the worker's day already has hours in the last case
        const int worker =
            QTest::currentDataTag() == QByteArray("second record of the worker's day") ? Petrov : Ivanov;
        const QString before = snapshot();
        const QString move = text(QStringLiteral("select coalesce(max(id), 0) from stk_stocks.stk_move"));
        const int id = addRecord(entry(worker, pieces, hours), crew ? QList<int>{Sidorov} : QList<int>{});
        QVERIFY(id > 0);
        // The material the save uses is journalled as the record's.
        const QString used =
            text(QStringLiteral("select coalesce(string_agg(distinct s_reason || '/' || s_doc, "
                                "','), '') from stk_stocks.stk_move where cnt < 0 and id > %1")
                     .arg(move));
        QCOMPARE(used.isEmpty(), earlier > 1);
        if (earlier <= 1)
            QVERIFY2(used.startsWith(QStringLiteral("Расход в производство/Запись смены № %1 от ").arg(id)) &&
                         !used.contains(QLatin1Char(',')),
                     qPrintable(used));
        if (use)
            enterUse(id);
        QCOMPARE(boxTexts(), QStringList());
        QVERIFY(snapshot() != before);
        const int clicked = viaShare ? shareOf(id) : id;
        QVERIFY(clicked > 0);
        // Declined: nothing changes.
        const QString entered = snapshot();
        deleteInLog(clicked, QMessageBox::No);
        QCOMPARE(snapshot(), entered);
        QCOMPARE(boxTexts().size(), 1);

        deleteInLog(clicked);
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Удалить запись: ")), qPrintable(boxes.first()));
        QCOMPARE(snapshot(), before);
        // The stock given back is journalled as the record's take-back.
        const QString moved = text(QStringLiteral("select coalesce(string_agg(s_reason || '/' || s_doc, ',' "
                                                  "order by id), '') from stk_stocks.stk_move "
                                                  "where cnt > 0 and s_reason <> ''"));
        const bool consumes = earlier <= 1;
        QCOMPARE(moved.isEmpty(), !consumes);
        if (consumes)
            QVERIFY2(
                moved.startsWith(QStringLiteral("Отмена записи смены/Запись смены № %1 от ").arg(clicked)),
                qPrintable(moved));
    }

    // Taking back returns what the save took, even when the product's norms changed since; a
    // record saved before its stock use was kept gets back what today's norms say.
    void takeBackReturnsWhatWasTaken_data()
    {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<bool>("normsChanged");
        QTest::addColumn<bool>("keptUse");
        QTest::newRow("material, norms changed") << 0 << true << true;
        QTest::newRow("paint, norms changed") << 1 << true << true;
        QTest::newRow("material, saved without its stock use") << 0 << false << false;
        QTest::newRow("paint, saved without its stock use") << 1 << false << false;
    }
    void takeBackReturnsWhatWasTaken()
    {
        QFETCH(int, earlier);
        QFETCH(bool, normsChanged);
        QFETCH(bool, keptUse);
        earlierOperations(earlier);
        const QString before = snapshot();
        const int id = addRecord(entry(Ivanov, QStringLiteral("4")));
        QCOMPARE(
            text(QStringLiteral("select string_agg(id_stock::int || ':' || id_ii::int || ':' || "
                                "f_qty::float8, ',') from accounts_dep.smena_stock_use where id_smena=%1")
                     .arg(id)),
            earlier == 0 ? QStringLiteral("1:1:8") : QStringLiteral("1:2:2"));
        if (normsChanged)
            SQL_EXEC(QStringLiteral(
                         "update cmn_inventory_items.inventory_items set massa=3, ral_cons=0.7 where id=%1")
                         .arg(Product));
        if (!keptUse)
            SQL_EXEC(QStringLiteral("delete from accounts_dep.smena_stock_use where id_smena=%1").arg(id));
        deleteInLog(id);
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(snapshot(), before);
    }

    // Wrong values entered and changed: every table as if the right values had been entered
    // directly (which is entered first, snapshotted and taken back).
    void changeEqualsDirectEntry_data()
    {
        QTest::addColumn<int>("earlier");
        QTest::addColumn<QString>("wrongPieces");
        QTest::addColumn<QString>("rightPieces");
        QTest::addColumn<int>("rightWorker");
        QTest::addColumn<QString>("rightHours");
        QTest::addColumn<int>("dayShift"); // the right day, days from today
        QTest::addColumn<bool>("crew");
        QTest::newRow("first operation, more pieces") << 0 << "4"
                                                      << "6" << 0 << "8" << 0 << false;
        QTest::newRow("first operation, whole to part") << 0 << "10"
                                                        << "7" << 0 << "8" << 0 << false;
        QTest::newRow("another worker and hours") << 0 << "5"
                                                  << "5" << int(Sidorov) << "5" << 0 << false;
        QTest::newRow("another day") << 0 << "5"
                                     << "5" << 0 << "8" << -1 << false;
        QTest::newRow("painting") << 1 << "10"
                                  << "6" << 0 << "8" << 0 << false;
        QTest::newRow("last operation, ready line to part") << 2 << "10"
                                                            << "9" << 0 << "8" << 0 << false;
        QTest::newRow("crew shares the changed record") << 0 << "10"
                                                        << "8" << 0 << "6" << 0 << true;
    }
    void changeEqualsDirectEntry()
    {
        QFETCH(int, earlier);
        QFETCH(QString, wrongPieces);
        QFETCH(QString, rightPieces);
        QFETCH(int, rightWorker);
        QFETCH(QString, rightHours);
        QFETCH(int, dayShift);
        QFETCH(bool, crew);
        earlierOperations(earlier);
        const QList<int> team = crew ? QList<int>{Sidorov} : QList<int>{};
        const QString before = snapshot();
        // The right values entered directly ...
        ShiftEntry right = entry(rightWorker ? rightWorker : Ivanov, rightPieces, rightHours);
        right.day = QDate::currentDate().addDays(dayShift);
        const int direct = addRecord(right, team);
        QVERIFY(direct > 0);
        const QString expected = snapshot();
        // ... and taken back.
        SQL_EXEC(QStringLiteral("select accounts_dep.take_back_record(%1)").arg(direct));
        QCOMPARE(snapshot(), before);

        const int wrong = addRecord(entry(Ivanov, wrongPieces), team);
        QVERIFY(wrong > 0);
        Change c;
        c.worker = rightWorker;
        c.pieces = rightPieces;
        c.hours = rightHours;
        if (dayShift != 0)
            c.day = right.day;
        const int now = changeInLog(wrong, c);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(snapshot(), expected);
        QCOMPARE(text(QStringLiteral("select count(*) from accounts_dep.smena where id=%1").arg(wrong)),
                 QStringLiteral("0"));
        if (dayShift == 0)
            QCOMPARE(text(QStringLiteral("select w_id from accounts_dep.smena where id=%1").arg(now)),
                     QString::number(rightWorker ? rightWorker : Ivanov));
    }

    // What a correction refuses: nothing is written and the message says why.
    void refusals()
    {
        const int first = addRecord(entry(Ivanov, QStringLiteral("10")));
        const int second = addRecord(entry(Petrov, QStringLiteral("10")));
        QVERIFY(first > 0 && second > 0);
        const QString state = snapshot();
        // Taking the first operation back would leave the second one ahead of it.
        deleteInLog(first);
        QCOMPARE(boxTexts().last(), LaterAhead);
        QCOMPARE(snapshot(), state);
        Change fewer;
        fewer.pieces = QStringLiteral("8");
        changeInLog(first, fewer);
        QCOMPARE(boxTexts(), QStringList{LaterAhead});
        QCOMPARE(snapshot(), state);
        // The same pieces with other hours keep the order: allowed.
        Change hours;
        hours.hours = QStringLiteral("6");
        changeInLog(first, hours);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(text(QStringLiteral(
                     "select string_agg(w_id || ':' || kol_vo::float8 || ':' || time, ' ' order by "
                     "w_id) from accounts_dep.smena")),
                 QStringLiteral("1:10:6 2:10:8"));

        // An accepted record: no question, no change.
        SQL_EXEC(QStringLiteral("update accounts_dep.smena set ok='ok' where w_id=%1").arg(Petrov));
        const int accepted =
            text(QStringLiteral("select id from accounts_dep.smena where w_id=%1").arg(Petrov)).toInt();
        const QString acceptedState = snapshot();
        withLog([&](Ui::TForm45 *ui) {
            standOn(accepted);
            ui->Button3->click();
            QCOMPARE(boxTexts(), QStringList{Accepted});
            ui->Button2->click();
            QCOMPARE(boxTexts(), QStringList{Accepted});
        });
        // ... nor through the server, whoever calls it.
        QString refusal;
        try {
            Fixture::exec(QStringLiteral("select accounts_dep.take_back_record(%1)").arg(accepted));
        } catch (const DbError &e) {
            refusal = e.text();
        }
        QVERIFY2(refusal.contains(Accepted), qPrintable(refusal));
        QCOMPARE(snapshot(), acceptedState);
    }

    // A planner's double click on an accepted record takes the acceptance back after a question;
    // then the record can be changed again.
    void plannerTakesBackAcceptance()
    {
        const int id = addRecord(entry(Ivanov, QStringLiteral("4")));
        enterUse(id);
        const auto okOf = [id] {
            return text(QStringLiteral("select btrim(ok) from accounts_dep.smena where id=%1").arg(id));
        };
        withLog([&](Ui::TForm45 *ui) {
            Form45->LoginName = QStringLiteral("planner1");
            standOn(id);
            Q_EMIT ui->DBGrid2->dblClick(); // accepted
            QCOMPARE(okOf(), QStringLiteral("ok"));
            Platform::Testing::answerNext(QMessageBox::No);
            Q_EMIT ui->DBGrid2->dblClick();
            QCOMPARE(okOf(), QStringLiteral("ok"));
            Platform::Testing::answerNext(QMessageBox::Yes);
            Q_EMIT ui->DBGrid2->dblClick();
            QCOMPARE(okOf(), QStringLiteral("no"));
            QCOMPARE(DataModule6->Smena1->field(QStringLiteral("id")).asInt(), id);
            Form45->LoginName = QStringLiteral("sys");
        });
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes.first().startsWith(QStringLiteral("Запись принята.")));
        Change c;
        c.pieces = QStringLiteral("5");
        changeInLog(id, c);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(text(QStringLiteral("select kol_vo::float8 || '/' || btrim(ok) from accounts_dep.smena")),
                 QStringLiteral("5/no"));
    }

    // The server refuses corrections to logins that may not do them.
    void serverRefusesOtherLogins_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refusal");
        const QString enter =
            QStringLiteral("Изменять и удалять записи смены может только тот, кто их заводит!");
        for (const char *login : {"planner1", "econom"})
            QTest::addRow("%s takes back", login)
                << QString::fromLatin1(login) << "select accounts_dep.take_back_record(%1)" << enter;
        for (const char *login : {"planner2", "econom"})
            QTest::addRow("%s deletes material use", login)
                << QString::fromLatin1(login)
                << "select accounts_dep.delete_gds_use((select id from accounts_dep.smena_gds_use where "
                   "id_smena=%1))"
                << "Изменять расход ТМЦ записей смены может только тот, кто их заводит!";
        QTest::addRow("econom takes back an acceptance")
            << "econom"
            << "select accounts_dep.smena__unaccept_row(%1)"
            << "Снимать приёмку записей смены может только тот, кто их принимает!";
    }
    void serverRefusesOtherLogins()
    {
        QFETCH(QString, login);
        QFETCH(QString, statement);
        QFETCH(QString, refusal);
        const int id = addRecord(entry(Ivanov, QStringLiteral("4")));
        enterUse(id);
        SQL_EXEC(QStringLiteral("update accounts_dep.smena set ok='ok' where id=%1 and %2")
                     .arg(id)
                     .arg(statement.contains(QLatin1String("unaccept")) ? QStringLiteral("true")
                                                                        : QStringLiteral("false")));
        const QString state = snapshot();
        Fixture::connectAs(login, login);
        QString said;
        try {
            Fixture::exec(statement.arg(id));
        } catch (const DbError &e) {
            said = e.text();
        }
        Fixture::connectAs();
        QVERIFY2(said.contains(refusal), qPrintable(said));
        QCOMPARE(snapshot(), state);
    }

    // The use window lists the uses entered for the record; one can be deleted while the record is
    // not accepted.
    void materialUseRowsDeleted()
    {
        const int id = addRecord(entry(Ivanov, QStringLiteral("4")));
        SQL_EXEC(
            QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use) values "
                           "(%1, 1, 3), (%1, 1, 5)")
                .arg(id));
        Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *d) {
            Ui::TForm24 *w = Form24->ui();
            QCOMPARE(Form24->smena_gds_use->recordCount(), 2);
            QCOMPARE(Form24->smena_gds_use->field(QStringLiteral("f_qty_use")).asFloat(), 3.0);
            Platform::Testing::answerNext(QMessageBox::No);
            w->Button3->click();
            QCOMPARE(Form24->smena_gds_use->recordCount(), 2);
            Form24->smena_gds_use->setRecNo(2);
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button3->click();
            QCOMPARE(Form24->smena_gds_use->recordCount(), 1);
            QCOMPARE(Form24->smena_gds_use->field(QStringLiteral("f_qty_use")).asFloat(), 3.0);
            // Accepted meanwhile: refused.
            Fixture::exec(QStringLiteral("update accounts_dep.smena set ok='ok' where id=%1").arg(id));
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button3->click();
            QCOMPARE(Form24->smena_gds_use->recordCount(), 1);
            d->reject();
        });
        Form24->showForRecord(id, Product, QStringLiteral("4"));
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 4);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Удалить расход: Лист, ")));
        QCOMPARE(boxes[3], Accepted);
        QCOMPARE(text(QStringLiteral("select string_agg(f_qty_use::float8::text, ',') from "
                                     "accounts_dep.smena_gds_use")),
                 QStringLiteral("3"));
    }

    // A second workstation corrects or accepts the same record, before the click here or while
    // this workstation's action runs: one of the two wins, the loser here is told and writes
    // nothing.
    void raceWithASecondWorkstation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("holding");
        for (const char *action :
             {"delete against take-back", "delete against acceptance", "change against acceptance",
              "acceptance against take-back", "material use delete against acceptance"})
            for (bool holding : {false, true})
                QTest::addRow("%s, %s", action, holding ? "other holding" : "other first")
                    << QString::fromLatin1(action) << holding;
    }
    void raceWithASecondWorkstation()
    {
        QFETCH(QString, action);
        QFETCH(bool, holding);
        const int id = addRecord(entry(Ivanov, QStringLiteral("4")));
        QVERIFY(id > 0);
        enterUse(id);
        const bool otherTakesBack = action.endsWith(QLatin1String("take-back"));
        const QString claim = otherTakesBack
                                  ? QStringLiteral("select accounts_dep.take_back_record(%1)")
                                  : QStringLiteral("select accounts_dep.smena__accept_row_hwo(%1)");
        const QString expected = [&] {
            // What the other's claim alone leaves.
            DataModule6->ADO_DB->begin();
            DataModule6->ADO_DB->query(claim.arg(id));
            const QString s = snapshot();
            DataModule6->ADO_DB->rollback();
            return s;
        }();

        std::future<bool> other;
        bool otherWaited = true;
        const auto meanwhile = [&] {
            std::promise<void> claimed;
            std::future<void> hasClaimed = claimed.get_future();
            other = Fixture::onSecondWorkstation([&, id](Connection *c) {
                bool won = true;
                try {
                    c->begin();
                    c->query(claim.arg(id));
                } catch (...) {
                    won = false;
                }
                claimed.set_value();
                if (holding)
                    otherWaited = Fixture::someoneWaitsForALock(c);
                try {
                    c->commit();
                } catch (...) {
                    won = false;
                }
                return won;
            });
            hasClaimed.wait();
            if (!holding)
                QVERIFY(other.get());
        };

        QString loserBox;
        if (action == QLatin1String("material use delete against acceptance")) {
            Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *d) {
                meanwhile();
                Platform::Testing::answerNext(QMessageBox::Yes);
                Form24->ui()->Button3->click();
                d->reject();
            });
            Form24->showForRecord(id, Product, QStringLiteral("4"));
            loserBox = Accepted;
        } else if (action == QLatin1String("acceptance against take-back")) {
            withLog([&](Ui::TForm45 *ui) {
                Form45->LoginName = QStringLiteral("planner3");
                standOn(id);
                meanwhile();
                Q_EMIT ui->DBGrid2->dblClick();
                Form45->LoginName = QStringLiteral("sys");
            });
            loserBox = QStringLiteral("Запись смены изменена или удалена на другом рабочем месте!");
        } else if (action.startsWith(QLatin1String("delete"))) {
            withLog([&](Ui::TForm45 *ui) {
                standOn(id);
                meanwhile();
                Platform::Testing::answerNext(QMessageBox::Yes);
                ui->Button3->click();
            });
            loserBox = otherTakesBack ? Gone : Accepted;
        } else {
            withLog([&](Ui::TForm45 *ui) {
                standOn(id);
                Platform::Testing::onModal(QStringLiteral("TForm11"), [&](QDialog *) {
                    Form11->ui()->Edit3->setText(QStringLiteral("6"));
                    meanwhile();
                    Form11->ui()->Button1->click();
                    QVERIFY(Form11->isVisible());
                    Form11->ui()->Button2->click();
                });
                ui->Button2->click();
            });
            loserBox = Accepted;
        }
        if (holding)
            QVERIFY(other.get());
        QVERIFY2(otherWaited, "this workstation must wait for the other's claim");
        const QStringList boxes = boxTexts();
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.last(), loserBox);
        QCOMPARE(snapshot(), expected);
    }
};

QTEST_MAIN(TestCorrections)
#include "tst_corrections.moc"
