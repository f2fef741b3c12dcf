// The version check against a real version row.
#include "app/BuildStamp.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Version.h"
#include "tests/fixture/Fixture.h"

#include <QTimer>

using Platform::Testing::ShownBox;

class TestVersion final : public DbTestCase
{
    Q_OBJECT
private:
    // The delimiter goes through SqlText, so an empty one is written as an empty text value.
    void setVer(qint64 d, qint64 t, const QString &delim = QStringLiteral("."))
    {
        // The delimiter is the administrator's to set.
        Fixture::adminExec(
            QStringLiteral("update ver set d=%1, t=%2, delim=%3").arg(d).arg(t).arg(SqlText(delim)));
    }
    // Both columns are read back so a test can compare the whole row with the build stamp in one
    // step.
    QPair<qint64, qint64> ver()
    {
        return {Fixture::scalar(QStringLiteral("select d from ver")).toLongLong(),
                Fixture::scalar(QStringLiteral("select t from ver")).toLongLong()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        DbTestCase::initTestCase();
        // The version test needs the login window; its timer is what ends the program on a
        // mismatch.
        new TForm1; // creates the login window too; the data module exists already
        QVERIFY(Form1 && Form23);
    }

    void init()
    {
        DbTestCase::init();
        // Stopped before each test so a timer armed by an earlier test cannot fire during this
        // one.
        Form23->Timer1->stop();
    }

    void olderRowIsBroughtUp()
    {
        const BuildStamp s = currentBuildStamp();
        // An old row carrying a "," delimiter: the check raises the row to this build's stamp,
        // adopts the delimiter, so SqlNumber turns "1.5" into "1,5", shows nothing, ends nothing
        // and leaves the ver dataset closed.
        setVer(20000101, 5, QStringLiteral(","));
        CheckVersion();
        QCOMPARE(ver(), qMakePair(qint64(s.date), qint64(s.time)));
        QCOMPARE(Form1->BuildDate, s.date);
        QCOMPARE(Form1->BuildTime, s.time);
        QCOMPARE(DataModule6->DbDelimiter, QStringLiteral(","));
        QCOMPARE(SqlNumber(QStringLiteral("1.5")), QStringLiteral("1,5"));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Platform::Testing::terminateCount(), 0);
        QVERIFY(!DataModule6->ver->active());

        // Same day, earlier time: also older.
        if (s.time > 0) {
            // s.time - 1 is one step earlier on the same date; the check is skipped when time is
            // 0, where no earlier time on that date exists.
            setVer(s.date, s.time - 1);
            CheckVersion();
            QCOMPARE(ver(), qMakePair(qint64(s.date), qint64(s.time)));
        }
    }

    void equalRowDoesNothing()
    {
        const BuildStamp s = currentBuildStamp();
        setVer(s.date, s.time);
        // An equal row is left as it is and does not arm the login window's timer.
        CheckVersion();
        QCOMPARE(ver(), qMakePair(qint64(s.date), qint64(s.time)));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Platform::Testing::terminateCount(), 0);
        QVERIFY(!Form23->Timer1->isActive());
    }

    void newerRowEndsTheProgram_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<int>("timeOffset");
        QTest::newRow("later day") << 1 << 0;
        QTest::newRow("same day, later time") << 0 << 1;
    }
    void newerRowEndsTheProgram()
    {
        QFETCH(int, dayOffset);
        QFETCH(int, timeOffset);
        const BuildStamp s = currentBuildStamp();
        // The "later day" row uses 29991231, later than any build date, and keeps the build time;
        // the other row keeps the date and adds one to the time.
        const qint64 d = dayOffset ? 29991231 : s.date;
        const qint64 t = s.time + timeOffset;
        setVer(d, t);
        CheckVersion();
        // A newer row is never brought down to the build's stamp.
        QCOMPARE(ver(), qMakePair(d, t)); // not touched
        const QList<ShownBox> boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QCOMPARE(Platform::Testing::terminateCount(), 1);
        // Armed before the box: it ends the program even if nobody presses OK.
        QVERIFY(Form23->Timer1->isActive());
        QCOMPARE(Form23->Timer1->interval(), 5500);
        // The timer's handler is called directly instead of waiting 5500 ms; each call ends the
        // program once more, so the count goes from 1 to 2.
        Form23->Timer1Timer();
        QCOMPARE(Platform::Testing::terminateCount(), 2);
        // Stopped so the armed timer cannot end the program after this test.
        Form23->Timer1->stop();
    }

    void emptyDelimiterCountsAsPoint()
    {
        // Empty delimiter: the check keeps it empty, and SqlNumber then writes numbers with a
        // point, turning "12,5" into "12.5".
        setVer(20000101, 0, QString());
        CheckVersion();
        QCOMPARE(DataModule6->DbDelimiter, QString());
        QCOMPARE(SqlNumber(QStringLiteral("12,5")), QStringLiteral("12.5"));
    }

    void pausedCheckDoesNothing()
    {
        setVer(29991231, 0);
        {
            // The pause only lasts for this block; CheckVersion inside it neither shows a box nor
            // ends the program, even against a newer row.
            VersionCheckPause pause;
            CheckVersion();
        }
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Platform::Testing::terminateCount(), 0);
        // The main window's timer runs the same check.
        Form1->Timer1Timer();
        QCOMPARE(Platform::Testing::shownBoxes().size(), 1);
        QCOMPARE(Form1->Timer1->interval(), 30000);
        QVERIFY(Form1->Timer1->isActive());
        // The error also armed the login window's timer, which is stopped here so it cannot end
        // the program later.
        Form23->Timer1->stop();
    }
};

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
