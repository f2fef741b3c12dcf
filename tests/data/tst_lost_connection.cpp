// The server goes away under a running program (restarted, network cut, session ended by the
// administrator): the action in progress rolls back and says so in Russian, and the next one
// connects again without restarting the program; over both drivers.
#include "app/Unit1.h"
#include "data/Action.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit36.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"

#include <QRegularExpression>

using Fixture::text;
using namespace Windows;

namespace {

const int RawStore = 8, Sheet = 1;

// Ends a session as the server does when it restarts or the administrator ends it.
void endSession(qint64 pid)
{
    Fixture::adminExec(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid));
}

qint64 sessionOf(Connection *c)
{
    const auto rows = c->query(QStringLiteral("select pg_backend_pid()"));
    return rows->raw(0, 0).toByteArray().toLongLong();
}

} // namespace

class TestLostConnection final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void lostInTheMiddleOfAnAction()
    {
        // The storekeeper's acceptance waits for a line another workstation holds; meanwhile the
        // server ends the session. Nothing of the acceptance stays, the user reads why, and the
        // next double click works on a new connection.
        const int order =
            Fixture::scalar(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, "
                                           "id_department) values (current_date, 4, %1) "
                                           "returning id")
                                .arg(RawStore))
                .toInt();
        const int line =
            Fixture::scalar(QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, "
                                           "id_msm, cnt_gds, price) values (%1, %2, 1, 100, 100) "
                                           "returning id")
                                .arg(order)
                                .arg(Sheet))
                .toInt();
        const QString onHand =
            QStringLiteral("select count from stk_stocks.stock where id_ii=%1 and id_stock=%2")
                .arg(Sheet)
                .arg(RawStore);
        const QString before = text(onHand);
        const qint64 session = sessionOf(DataModule6->ADO_DB);
        withReceiptOrder(order, [&](Ui::TForm38 *) {
            std::promise<void> holding;
            auto other = Fixture::onSecondWorkstation([&, line](Connection *c) {
                c->begin();
                c->query(
                    QStringLiteral("select id from stk_stocks.spec_in where id=%1 for update").arg(line));
                holding.set_value();
                const bool waited = Fixture::someoneWaitsForALock(c);
                endSession(session);
                c->rollback();
                return waited;
            });
            holding.get_future().wait();
            acceptReceiptLine(line);
            QVERIFY(other.get());
            const QStringList shown = boxTexts();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(Connection::lostText()), qPrintable(shown.first()));
            QVERIFY(DataModule6->ADO_DB->lost());

            acceptReceiptLine(line);
            QCOMPARE(boxTexts(), QStringList());
            QVERIFY(!DataModule6->ADO_DB->lost());
        });
        QCOMPARE(text(QStringLiteral("select accept::int from stk_stocks.spec_in where id=%1").arg(line)),
                 QStringLiteral("1"));
        // Taken in once.
        QCOMPARE(text(QStringLiteral("select (%1) - %2").arg(onHand, before)), QStringLiteral("100.000000"));
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stk_move where id_ii=1 and cnt=100")),
                 QStringLiteral("1"));
        QVERIFY(sessionOf(DataModule6->ADO_DB) != session);
    }

    void versionCheckStaysQuietWhileTheServerIsAway()
    {
        // The main window's timer checks the version on its own: with the server out of reach it
        // must not put up a box per tick; the first action after the server is back works.
        Connection *db = DataModule6->ADO_DB;
        const QString reachable = db->connectionString();
        endSession(sessionOf(db));
        // Where the server was, nothing answers now (directly or through the data source).
        db->setConnectionString(QString(reachable)
                                    .replace(QRegularExpression(QStringLiteral("DATABASE=[^;]*")),
                                             QStringLiteral("DATABASE=zemra_gone"))
                                    .replace(QRegularExpression(QStringLiteral("Data Source=[^;]*")),
                                             QStringLiteral("Data Source=zemra_gone")));
        for (int tick = 0; tick < 3; ++tick)
            Form1->Timer1Timer();
        QCOMPARE(boxTexts(), QStringList());
        QVERIFY(db->lost());

        // A user's action says the server is out of reach.
        Platform::guard([&] {
            Action a(db);
            a.commit();
        });
        const QStringList shown = boxTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Нет связи с сервером БД")),
                 qPrintable(shown.first()));

        db->setConnectionString(reachable);
        Form1->Timer1Timer();
        QCOMPARE(boxTexts(), QStringList());
        QVERIFY(!db->lost());
        QVERIFY(db->connected());
    }

    void lostWhileIdle_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::newRow("direct") << false;
        QTest::newRow("odbc") << true;
    }

    void lostWhileIdle()
    {
        // Between actions: an action that starts with its transaction finds the session gone
        // before it has run anything and simply starts again on a new connection; a lone
        // statement outside any action says the connection was lost, and the next one connects.
        QFETCH(bool, odbc);
        Connection c(QStringLiteral("lost_idle"));
        if (odbc) {
            Fixture::registerOdbcDataSource(QStringLiteral("lost_dsn"));
            c.setConnectionString(
                QStringLiteral("Provider=MSDASQL.1;Password=vexmolb;User ID=sys;Data Source=lost_dsn"));
        } else {
            c.setConnectionString(Fixture::connectionString());
        }
        c.open();
        QCOMPARE(c.native(), !odbc);
        const auto dateStyle = [&] { return c.query(QStringLiteral("show DateStyle"))->text(0, 0); };

        // A lone statement.
        qint64 first = sessionOf(&c);
        endSession(first);
        QString seen;
        try {
            c.query(QStringLiteral("select 1"));
        } catch (const DbError &e) {
            seen = e.text();
        }
        QVERIFY2(seen.startsWith(Connection::lostText()), qPrintable(seen));
        QVERIFY(c.lost());
        QVERIFY(sessionOf(&c) != first);
        QVERIFY(!c.lost());
        QCOMPARE(dateStyle(), QStringLiteral("ISO, DMY"));

        // An action: written once, on the new session (the ODBC driver opens its transaction with
        // the first statement, so there the action itself reports the loss and the next one works).
        first = sessionOf(&c);
        endSession(first);
        const auto action = [&] {
            Action a(&c);
            c.execute(QStringLiteral("create temp table lost_probe(x int)"));
            c.execute(QStringLiteral("insert into lost_probe values (1), (2)"));
            a.commit();
        };
        try {
            action();
        } catch (const DbError &e) {
            QVERIFY(odbc);
            QVERIFY2(e.text().startsWith(Connection::lostText()), qPrintable(e.text()));
            QVERIFY(!c.inTransaction());
            action();
        }
        QVERIFY(!c.lost());
        QVERIFY(sessionOf(&c) != first);
        QCOMPARE(QString::fromUtf8(
                     c.query(QStringLiteral("select sum(x) from lost_probe"))->raw(0, 0).toByteArray()),
                 QStringLiteral("3"));
    }

    void noReconnectInsideAnAction()
    {
        // Statements after a new connection would run outside the action's transaction, so the
        // rest of a broken action fails too, and only the next action connects again.
        Connection c(QStringLiteral("lost_action"));
        c.setConnectionString(Fixture::connectionString());
        c.open();
        const qint64 first = sessionOf(&c);
        QStringList seen;
        {
            Action a(&c);
            c.execute(QStringLiteral("create temp table lost_probe(x int)"));
            endSession(first);
            for (const char *sql :
                 {"insert into lost_probe values (1)", "insert into lost_probe values (2)"}) {
                try {
                    c.execute(QString::fromLatin1(sql));
                } catch (const DbError &e) {
                    seen << e.text().section(QLatin1Char('\n'), 0, 0);
                }
            }
            try {
                a.commit();
            } catch (const DbError &e) {
                seen << e.text().section(QLatin1Char('\n'), 0, 0);
            }
        }
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(0), Connection::lostText().section(QLatin1Char('\n'), 0, 0));
        QCOMPARE(seen.at(1), seen.at(0));
        QVERIFY(!c.inTransaction());
        QVERIFY(c.lost());
        QCOMPARE(QString::fromUtf8(c.query(QStringLiteral("select to_regclass('pg_temp.lost_probe') is null"))
                                       ->raw(0, 0)
                                       .toByteArray()),
                 QStringLiteral("t"));
    }
};

QTEST_MAIN(TestLostConnection)
#include "tst_lost_connection.moc"
