// What the server itself keeps sound: references when two clients act at once, and the
// quantities the plant's rules bound.
#include "data/Action.h"
#include "data/Journal.h"
#include "tests/fixture/Fixture.h"

// Each test drives the program's own connection, DataModule6->ADO_DB, and uses Fixture helpers to
// set up rows and to read the results back.
class TestIntegrity final : public DbTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // A position written for a department while another client deletes that department: the
    // delete waits for the position's transaction and then finds the department in use.
    void aParentCannotGoWhileAChildIsWritten()
    {
        const int shop = Fixture::department(QStringLiteral("Цех 1"));
        // A second session, so the position's insert sits in its own transaction and stays
        // uncommitted while this thread tries the delete on the main connection.
        Connection other(QStringLiteral("other_workstation"));
        other.setConnectionString(DataModule6->ADO_DB->connectionString());
        other.open();
        other.begin();
        other.execute(QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, id_department) values "
                                     "('Сварщик', %1)")
                          .arg(shop));
        QString refusal;
        DataModule6->ADO_DB->begin();
        try {
            // "set local" lasts only for this transaction. Without a timeout the delete would wait
            // for `other`'s lock, and `other` only commits further down on this same thread, so
            // the test would hang.
            DataModule6->ADO_DB->execute(QStringLiteral("set local lock_timeout = '300ms'"));
            DataModule6->ADO_DB->execute(
                QStringLiteral("delete from cmn_department.department where id=%1").arg(shop));
        } catch (const DbError &e) {
            // Any DbError counts here, whether it is the lock timeout or a refusal, because only a
            // non-empty text is checked below.
            refusal = e.text();
        }
        // The failed transaction is rolled back before `other` commits, so the later delete runs
        // on a fresh transaction.
        DataModule6->ADO_DB->rollback();
        other.commit();
        QVERIFY2(!refusal.isEmpty(), "the department went while a position was written for it");
        // After the position's commit the delete is refused as a reference in use.
        try {
            Fixture::exec(QStringLiteral("delete from cmn_department.department where id=%1").arg(shop));
            QFAIL("a department in use was deleted");
        } catch (const DbError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Запись используется")), qPrintable(e.text()));
        }
        // A count of 1 shows that the committed position and its department both survived the
        // delete attempts.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from hrms_staffpos.staffpos s join "
                                                "cmn_department.department d on d.id = s.id_department"))
                     .toInt(),
                 1);
    }

    // Quantities the plant's rules bound, on the demo plant: a statement past a bound is refused
    // with its sentence and changes nothing; the bound itself is allowed.
    // The journal keeps the reason and document an action named, for that action's movements
    // only: the next transaction on the same connection names none.
    void journalKeepsTheActionsReason()
    {
        const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
        const int sheet = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
        {
            // Journal::note is called inside the action and before the insert, so the insert's
            // movement carries the reason and document; the second action names neither.
            Action action(DataModule6->ADO_DB);
            Journal::note(DataModule6->ADO_DB, QStringLiteral("Инвентаризация"),
                          QStringLiteral("Ведомость № 1 от 'сегодня'"));
            Fixture::exec(
                QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count) values (%1, %2, 10)")
                    .arg(store)
                    .arg(sheet));
            action.commit();
        }
        {
            Action action(DataModule6->ADO_DB);
            Fixture::exec(
                QStringLiteral("update stk_stocks.stock set count = 7 where id_stock=%1 and id_ii=%2")
                    .arg(store)
                    .arg(sheet));
            action.commit();
        }
        // Rows are ordered by id, so the insert's movement (10) comes first and the update from 10
        // to 7 gives -3. In PostgreSQL, "||" with NULL yields NULL and string_agg skips it, so the
        // expected "-3||" means an empty reason and document are stored as empty strings.
        QCOMPARE(Fixture::text(
                     QStringLiteral("select string_agg(cnt::float8 || '|' || s_reason || '|' || s_doc, ' / ' "
                                    "order by id) from stk_stocks.stk_move where id_ii=%1")
                         .arg(sheet)),
                 QStringLiteral("10|Инвентаризация|Ведомость № 1 от 'сегодня' / -3||"));
    }

    void boundedQuantities_data()
    {
        // An empty refusal means the statement must succeed.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        const QString ship =
            QStringLiteral("Отгрузка не может превышать количество по заявке или стать меньше нуля.");
        const QString shift =
            QStringLiteral("В записи смены количество и брак не могут быть меньше нуля, брак — "
                           "больше количества, часы — от 0 до 24.");
        // The appended clause limits each statement to the row with the lowest id. This lets
        // boundedQuantities expect exactly one changed row when a statement is allowed.
        const auto first = [](const char *table) {
            return QStringLiteral(" where id=(select min(id) from %1)").arg(QLatin1String(table));
        };
        QTest::newRow("shipped above ordered")
            << "update mnf_app.app_spec_ship set shipped=cnt+1" + first("mnf_app.app_spec_ship") << ship;
        QTest::newRow("shipped below zero")
            << "update mnf_app.app_spec_ship set shipped=-1" + first("mnf_app.app_spec_ship") << ship;
        QTest::newRow("shipped all ordered")
            << "update mnf_app.app_spec_ship set shipped=cnt" + first("mnf_app.app_spec_ship") << QString();
        QTest::newRow("request line count below zero")
            << "update mnf_app.app_spec set cnt=-1" + first("mnf_app.app_spec")
            << "Количество, выполнено и цена в строке заявки не могут быть меньше нуля.";
        const QString countBound =
            QStringLiteral("Количество в строке заявки не может быть больше 99 999 999 999,9999.");
        QTest::newRow("request line count of twelve digits")
            << "update mnf_app.app_spec set cnt=500000000000" + first("mnf_app.app_spec") << countBound;
        QTest::newRow("request line count of 10^20")
            << "update mnf_app.app_spec set cnt=1e20" + first("mnf_app.app_spec") << countBound;
        QTest::newRow("request line count rounding to twelve digits")
            << "update mnf_app.app_spec set cnt=99999999999.99995" + first("mnf_app.app_spec") << countBound;
        QTest::newRow("request line count at its bound")
            << "update mnf_app.app_spec set cnt=99999999999.9999" + first("mnf_app.app_spec") << QString();
        QTest::newRow("receipt price below zero")
            << "update stk_stocks.spec_in set price=-0.01" + first("stk_stocks.spec_in")
            << "Цена в строке прихода не может быть меньше нуля.";
        QTest::newRow("issue line of nothing")
            << "update stk_stocks.spec_out set cnt_gds=0" + first("stk_stocks.spec_out")
            << "Количество в строке расхода должно быть больше нуля.";
        QTest::newRow("purchase line of nothing")
            << "update stk_purchase.purchase_spec set cnt=0" + first("stk_purchase.purchase_spec")
            << "Количество в строке заявки на закупку должно быть больше нуля, цена — не меньше нуля.";
        QTest::newRow("rejects above pieces")
            << "update accounts_dep.smena set brak=kol_vo+1" + first("accounts_dep.smena") << shift;
        // Rejects equal to pieces is allowed: the shift rule only refuses rejects above the piece
        // count.
        QTest::newRow("all pieces rejected")
            << "update accounts_dep.smena set kol_vo=3, brak=3" + first("accounts_dep.smena") << QString();
        QTest::newRow("a 25-hour shift")
            << "update accounts_dep.smena set time=25" + first("accounts_dep.smena") << shift;
        QTest::newRow("a 25-hour day of hourly work")
            << "update accounts_dep.fatigue set cnt=25" + first("accounts_dep.fatigue")
            << "Часы работы должны быть от 0 до 24.";
        // Copies the personnel number of the highest-id person onto the lowest-id one, so the demo
        // data must hold a second person for the duplicate to arise.
        QTest::newRow("a personnel number twice") << "update cmn_contractor.person set s_code=(select s_code "
                                                     "from cmn_contractor.person order by id "
                                                     "desc limit 1)" +
                                                         first("cmn_contractor.person")
                                                  << "Такой табельный номер уже есть у другого сотрудника.";
        QTest::newRow("a personnel number of its own")
            << "update cmn_contractor.person set s_code='987654'" + first("cmn_contractor.person")
            << QString();
    }

    void boundedQuantities()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        // The demo plant is loaded for each data row before its statement runs.
        Fixture::loadDemo();
        // Every statement starts "update <table> ", so the second space-separated word is the
        // table whose content is fingerprinted.
        const QString table = sql.section(QLatin1Char(' '), 1, 1);
        // An md5 over all rows as text, ordered by id, gives a single value. Comparing it before
        // and after shows that a refused statement left the table unchanged.
        const QString content =
            QStringLiteral("select md5(string_agg(t::text, ',' order by t.id)) from %1 t").arg(table);
        const QString before = Fixture::scalar(content).toString();
        QString seen;
        qint64 changed = 0;
        try {
            // execute returns the number of affected rows, which is checked for allowed
            // statements.
            changed = DataModule6->ADO_DB->execute(sql);
        } catch (const DbError &e) {
            seen = e.text();
        }
        // The error text must equal the expected sentence exactly. For allowed rows both sides are
        // empty.
        QCOMPARE(seen, refusal);
        // Allowed statements must touch exactly the one row chosen by `first`. Refused ones must
        // leave the fingerprint as it was.
        if (refusal.isEmpty())
            QCOMPARE(changed, 1);
        else
            QCOMPARE(Fixture::scalar(content).toString(), before);
    }
};

QTEST_MAIN(TestIntegrity)
#include "tst_integrity.moc"
