// What the server refuses to a login whatever the client sends, and what it still allows.
#include "tests/fixture/Fixture.h"

#include <QFile>

namespace {

// Every login except sys logs in with its own name as its password; sys has a fixed password of
// its own.
QString password(const QString &login)
{
    return login == QLatin1String("sys") ? QStringLiteral("vexmolb") : login;
}

// The statement's refusal text as the login, empty when the server took it (rolled back).
QString tryAs(const QString &login, const QString &sql)
{
    // Connects as the login and opens a transaction, then runs the statement and keeps any DbError
    // text. It always rolls back and then reconnects with the no-argument login. An accepted
    // statement therefore returns an empty string and leaves no change behind.
    Fixture::connectAs(login, password(login));
    QString refusal;
    // The transaction must open before execute; otherwise a statement the server wrongly accepted
    // would stay committed and alter the data seen by later rows.
    DataModule6->ADO_DB->begin();
    try {
        DataModule6->ADO_DB->execute(sql);
    } catch (const DbError &e) {
        refusal = e.text();
    }
    DataModule6->ADO_DB->rollback();
    // Returning to the no-argument login means later Fixture calls in the test do not run under
    // the restricted login.
    Fixture::connectAs();
    return refusal;
}

} // namespace

class TestRights final : public DbTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Builds 4 logins × 12 statements = 48 rows, plus 2 logins × 3 statements = 6 rows, 54 in all;
    // each row is named "login: statement".
    void refused_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("statement");
        // senior1 and sys are in the full list only; the second loop omits them, and allowedSteps
        // shows senior1 running those emptying statements.
        const char *everyone[] = {"planner1", "econom", "senior1", "sys"};
        const char *anyLogin[] = {
            "insert into stk_stocks.stk_move(id_stock, id_ii, cnt, all_cnt) values (1, 0, 5, 5)",
            "update stk_stocks.stk_move set cnt = 0",
            "delete from stk_stocks.stk_move",
            "update ver set delim = ','",
            "insert into ver(d, t) values (1, 1)",
            "delete from ver",
            "select setval(pg_get_serial_sequence('mnf_app.app_doc', 'id'), 100000)",
            "select setval('adm_role.roles_id_seq', 100000)",
            "truncate table cmn_msm.msm",
            "truncate table cmn_inventory_items.inventory_items cascade",
            "select truncate_tables('cmn_department')",
            "select truncate_tables('accounts_dep')",
        };
        for (const char *login : everyone)
            for (const char *sql : anyLogin)
                QTest::addRow("%s: %s", login, sql) << QString::fromLatin1(login) << QString::fromLatin1(sql);
        // Emptying the documents is the administrators' alone.
        for (const char *login : {"planner1", "econom"})
            for (const char *sql : {"select truncate_tables('stk_stocks')",
                                    "truncate table accounts_dep.smena", "truncate table stk_stocks.stock"})
                QTest::addRow("%s: %s", login, sql) << QString::fromLatin1(login) << QString::fromLatin1(sql);
    }
    void refused()
    {
        QFETCH(QString, login);
        QFETCH(QString, statement);
        // A row is put into cmn_msm.msm first, so that table is not empty when a statement tries
        // to truncate it.
        Fixture::exec(
            QStringLiteral("insert into cmn_msm.msm(s_caption, s_identification) values ('кг', 'кг')"));
        const QString refusal = tryAs(login, statement);
        // A non-empty refusal text is the only proof of refusal; an empty text means execute
        // returned without throwing.
        QVERIFY2(!refusal.isEmpty(), "the server took it");
        // After the rollback, ver.delim must still read ".".
        QCOMPARE(Fixture::scalar(QStringLiteral("select delim from ver")).toString(), QStringLiteral("."));
    }

    void allowed()
    {
        try {
            // A DbError from any step fails the test with the server's message rather than
            // escaping the slot.
            allowedSteps();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.text()));
        }
    }

private:
    void allowedSteps()
    {
        // The item and the department are created under the no-argument login, before the switch
        // to planner1.
        const int item = Fixture::item(QStringLiteral("Лист"));
        const int store = Fixture::department(QStringLiteral("Склад"), 2);
        // Stock changes by an everyday login are journalled by the server on its behalf.
        Fixture::connectAs(QStringLiteral("planner1"), QStringLiteral("planner1"));
        // planner1 may insert into stk_stocks.stock, although the refused rows show it cannot
        // write stk_move directly.
        Fixture::exec(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count) values (%1, %2, 7)")
                .arg(store)
                .arg(item));
        // Rewriting d and t with their own values must be accepted, unlike changing delim in the
        // refused rows.
        Fixture::exec(QStringLiteral("update ver set d = d, t = t")); // the build stamp
        // The single stk_move row must name planner1 with cnt and all_cnt both 7, matching the
        // stock insert above; this shows the server wrote the journal row.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select s_user || ' ' || cnt::int || ' ' || all_cnt::int from "
                                           "stk_stocks.stk_move"))
                .toString(),
            QStringLiteral("planner1 7 7"));
        // The keys go on being drawn.
        SQL_EXEC(QStringLiteral("select nextval(pg_get_serial_sequence('mnf_app.app_doc', 'id'))"));
        // An administrator empties the documents and ledgers, keys restarting.
        Fixture::connectAs(QStringLiteral("senior1"), QStringLiteral("senior1"));
        // Each schema is emptied through truncate_tables, which the refused rows deny to planner1
        // and econom.
        for (const char *schema : {"mnf_app", "stk_stocks", "stk_purchase"})
            SQL_EXEC(QStringLiteral("select truncate_tables('%1')").arg(QLatin1String(schema)));
        SQL_EXEC(QStringLiteral("truncate table accounts_dep.smena"));
        // The counts are read back under the no-argument login.
        Fixture::connectAs();
        // stk_move is empty after the stk_stocks truncation, yet the inventory item survives
        // because cmn_inventory_items was not in the list.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from stk_stocks.stk_move")).toInt(), 0);
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where id=%1")
                         .arg(item))
                     .toInt(),
                 1);
    }

private Q_SLOTS:
    // Day-first date texts do not lean on a database setting a dump and restore would drop.
    void dateStyleIsTheConnectionsOwn()
    {
        // Under the database-level MDY style, "13.04.2025" would mean month 13 and fail. It reads
        // as 13 April only if the connection sets its own DateStyle.
        Fixture::adminExec(
            QStringLiteral("alter database \"%1\" set DateStyle = 'ISO, MDY'").arg(Fixture::database()));
        // A fresh session picks up the database-level setting just altered, so the check runs
        // against it.
        Fixture::connectAs();
        QCOMPARE(Fixture::scalar(QStringLiteral("select '13.04.2025'::date::text")).toString(),
                 QStringLiteral("2025-04-13"));
    }

    // A second run of roles.sql keeps a password an administrator changed (checked inside a
    // transaction that is rolled back: roles are cluster-wide and other tests log in meanwhile).
    void rolesScriptKeepsChangedPasswords()
    {
        // The source tree is located through ZEMRA_SOURCE_DIR, falling back to the current
        // directory.
        QFile file(qEnvironmentVariable("ZEMRA_SOURCE_DIR", QStringLiteral(".")) +
                   QStringLiteral("/db/roles.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Lines starting with a backslash are psql meta-commands that the server itself would not
        // accept, so they are dropped.
        lines.removeIf([](const QString &l) { return l.startsWith(QLatin1Char('\\')); });
        // RAISE EXCEPTION aborts the batch and surfaces as a DbError when planner3's stored
        // password no longer matches the saved copy.
        const QString check = QStringLiteral(
            "DO $$ BEGIN IF (SELECT rolpassword FROM pg_authid WHERE rolname = 'planner3') IS DISTINCT FROM "
            "(SELECT rolpassword FROM keep_pw) THEN RAISE EXCEPTION 'password reset'; END IF; END $$;");
        QString failure;
        try {
            // The order is fixed: change the password, snapshot it into keep_pw, run the script,
            // compare, and roll back.
            Fixture::adminExec(
                QStringLiteral("BEGIN; ALTER ROLE planner3 PASSWORD 'changed-by-admin'; "
                               "CREATE TEMP TABLE keep_pw AS SELECT rolpassword FROM pg_authid "
                               "WHERE rolname = 'planner3';\n") +
                lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + check + QStringLiteral(" ROLLBACK;"));
        } catch (const DbError &e) {
            failure = e.text();
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
