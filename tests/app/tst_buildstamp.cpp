// The build stamp, the command line's own options and the style file.
#include "app/BuildStamp.h"
#include "app/CommandLine.h"
#include "app/StyleFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Tests the startup helpers: parsing of date and time strings into numeric stamps, command line
// request detection, the version and help texts, and the one-line style file kept under a
// temporary data home.
class TestStartup final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // XDG_DATA_HOME is pointed at the temporary directory before any test runs, so
        // StyleFile::path() resolves inside it, as checked in styleFileWriteHoldsOneLine, and the
        // style file tests write only there.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    }

    // There is one row per month abbreviation. The day is padded with a space as in the standard
    // __DATE__ format. The date is an int of the form yyyymmdd and the time is seconds since
    // midnight: "14:27:21" gives 14*3600 + 27*60 + 21 = 52041. The last two rows show that an
    // unreadable date gives the fixed fallback date but keeps the time, and an unreadable time
    // gives both the fallback date and 0, even with a good date.
    void buildStamp_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("stampDate");
        QTest::addColumn<int>("stampTime");
        QTest::newRow("Jan") << "Jan  5 2026"
                             << "00:00:01" << 20260105 << 1;
        QTest::newRow("Feb") << "Feb 28 2025"
                             << "23:59:59" << 20250228 << 86399;
        QTest::newRow("Mar") << "Mar 15 2026"
                             << "14:27:21" << 20260315 << 52041;
        QTest::newRow("Apr") << "Apr  1 2026"
                             << "12:00:00" << 20260401 << 43200;
        QTest::newRow("May") << "May 10 2026"
                             << "01:02:03" << 20260510 << 3723;
        QTest::newRow("Jun") << "Jun 30 2026"
                             << "00:00:00" << 20260630 << 0;
        QTest::newRow("Jul") << "Jul  4 2026"
                             << "00:00:00" << 20260704 << 0;
        QTest::newRow("Aug") << "Aug 31 2026"
                             << "00:00:00" << 20260831 << 0;
        QTest::newRow("Sep") << "Sep  9 2026"
                             << "00:00:00" << 20260909 << 0;
        QTest::newRow("Oct") << "Oct 10 2026"
                             << "00:00:00" << 20261010 << 0;
        QTest::newRow("Nov") << "Nov 11 2026"
                             << "00:00:00" << 20261111 << 0;
        QTest::newRow("Dec") << "Dec 11 2026"
                             << "13:12:52" << 20261211 << 47572;
        QTest::newRow("unknown date") << "??? ?? ????"
                                      << "10:00:00" << 19000101 << 36000;
        QTest::newRow("unknown time") << "Dec 11 2026"
                                      << "??:??:??" << 19000101 << 0;
    }
    void buildStamp()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, stampDate);
        QFETCH(int, stampTime);
        // parseBuildStamp takes C strings, so each row is converted to Latin-1 bytes first.
        const BuildStamp s = parseBuildStamp(date.toLatin1().constData(), time.toLatin1().constData());
        QCOMPARE(s.date, stampDate);
        QCOMPARE(s.time, stampTime);
    }

    // Only the ranges are checked, since the real stamp depends on when the program was built: the
    // date lies between the two yyyymmdd bounds and the time falls within one day of 86400
    // seconds.
    void currentStampIsPlausible()
    {
        const BuildStamp s = currentBuildStamp();
        QVERIFY(s.date > 20200101 && s.date < 21000101);
        QVERIFY(s.time >= 0 && s.time < 86400);
    }

    // Positional arguments, meaning a data source or a server and a database, still give Run. "--"
    // ends option reading, so the "--version" after it counts as positional. Help takes precedence
    // over version, and it is recognised after positionals too.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("request");
        const int run = int(CommandLine::Request::Run);
        const int help = int(CommandLine::Request::Help);
        const int version = int(CommandLine::Request::Version);
        QTest::newRow("none") << QStringList() << run;
        QTest::newRow("data source") << QStringList{"mydsn"} << run;
        QTest::newRow("server and database") << QStringList{"dbhost", "zemra_erp"} << run;
        // Qt's own options pass; read as compacted short options they would hold -h and -v.
        QTest::newRow("Qt options") << QStringList{"-platform", "offscreen", "-stylesheet", "a.qss",
                                                   "-reverse"}
                                    << run;
        QTest::newRow("after --") << QStringList{"--", "--version"} << run;
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("-?") << QStringList{"-?"} << help;
        QTest::newRow("help after a server") << QStringList{"dbhost", "zemra_erp", "--help"} << help;
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v with a data source") << QStringList{"mydsn", "-v"} << version;
        QTest::newRow("help wins") << QStringList{"--version", "--help"} << help;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, request);
        // The program name is prepended as the first argument, as a real argument list holds it,
        // so that the row's own arguments are read as arguments.
        arguments.prepend(QStringLiteral("zemra-erp"));
        QCOMPARE(int(CommandLine::parse(arguments)), request);
    }

    void versionText()
    {
        const BuildStamp s = currentBuildStamp();
        const QString text = CommandLine::versionText();
        // The version text must hold the program name, a version with two or three parts, and
        // "(build: date.time)". A build at 14:27:21, for instance, ends with ".52041)".
        QVERIFY2(
            QRegularExpression(QStringLiteral("^zemra-erp \\d+\\.\\d+(\\.\\d+)? \\(build: \\d{8}\\.\\d+\\)$"))
                .match(text)
                .hasMatch(),
            qPrintable(text));
        // The stamp in the text must equal currentBuildStamp(), not just have its shape.
        QVERIFY(text.endsWith(QStringLiteral("(build: %1.%2)").arg(s.date).arg(s.time)));
        // The help text must name both positional forms.
        QVERIFY(CommandLine::helpText().contains(QStringLiteral("[data-source | server database]")));
    }

    void styleFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("after");
        // The columns are: whether the file exists, its starting bytes, the name readOrCreate
        // returns, and the file's bytes afterwards. A missing file, an empty file or a blank first
        // line gets "Windows" written as a CRLF first line, and later lines are kept. A non-empty
        // first line is returned as it stands, case included, and the file is left byte for byte,
        // LF endings too.
        QTest::newRow("missing") << false << QByteArray() << "Windows" << QByteArray("Windows\r\n");
        QTest::newRow("empty file") << true << QByteArray() << "Windows" << QByteArray("Windows\r\n");
        QTest::newRow("empty first line")
            << true << QByteArray("\r\nOnyx Blue\r\n") << "Windows" << QByteArray("Windows\r\nOnyx Blue\r\n");
        QTest::newRow("name and more") << true << QByteArray("Onyx Blue\r\nother\r\n") << "Onyx Blue"
                                       << QByteArray("Onyx Blue\r\nother\r\n");
        QTest::newRow("lower case kept")
            << true << QByteArray("onyx blue\r\n") << "onyx blue" << QByteArray("onyx blue\r\n");
        QTest::newRow("LF only") << true << QByteArray("Carbon\nx") << "Carbon" << QByteArray("Carbon\nx");
    }
    void styleFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QByteArray, after);
        // Any file left by the previous row is removed, so the "missing" row really starts with no
        // file.
        QFile::remove(StyleFile::path());
        if (exists) {
            QFile f(StyleFile::path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile goes out of scope at the end of this block, which closes it, so the
            // content is on disk before readOrCreate reads it.
            f.write(content);
        }
        QCOMPARE(StyleFile::readOrCreate(), name);
        QFile f(StyleFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is read back to check what readOrCreate wrote, or that it left the file alone.
        QCOMPARE(f.readAll(), after);
    }

    void styleFileWriteHoldsOneLine()
    {
        StyleFile::write(QStringLiteral("Sky"));
        // The second write replaces the first rather than appending to it, leaving a single
        // CRLF-terminated line.
        StyleFile::write(QStringLiteral("Carbon"));
        QFile f(StyleFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Carbon\r\n"));
        // The path lies under the XDG_DATA_HOME set in initTestCase.
        QCOMPARE(StyleFile::path(), m_home.path() + QStringLiteral("/t_style.txt"));
    }

private:
    // The QTemporaryDir deletes its directory when the test object is destroyed, so no style file
    // outlives the run.
    QTemporaryDir m_home;
};

// No widgets are created here, so the guiless test main is enough.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_buildstamp.moc"
