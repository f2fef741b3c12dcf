// Visual styles: the start-up style from the file, the login window's style box.
#include "app/Startup.h"
#include "app/StyleFile.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "tests/fixture/Fixture.h"
#include "ui/Styles.h"
#include "ui_Unit23.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

class TestStyles final : public DbTestCase
{
    Q_OBJECT
private:
    // Creates the style file's folder before opening, since opening for writing does not create
    // missing directories; Truncate makes shorter content replace a longer earlier file
    // completely. A failed open records a failure and returns from this helper.
    static void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(StyleFile::path()).absolutePath());
        QFile f(StyleFile::path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // empty content.
    static QByteArray fileContent()
    {
        QFile f(StyleFile::path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        DbTestCase::initTestCase();
        new TForm1;
    }

    // Beyond the count and the case-insensitive order, applying each name must make it the active
    // one and give it a palette no other style has.
    void fortyDistinctNames()
    {
        const QStringList names = Styles::names();
        QCOMPARE(names.size(), 40);
        QVERIFY(names.contains(QStringLiteral("Windows")));
        QVERIFY(names.contains(QStringLiteral("Windows10 SlateGray")));
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
        // Each themed look is its own.
        QSet<QString> looks;
        for (const QString &n : names) {
            QVERIFY(Styles::apply(n));
            QCOMPARE(Styles::activeName(), n);
            // The key joins the three colours' hex names, so two styles count as one look only if
            // window, highlight and base colours all match.
            looks << qApp->palette().color(QPalette::Window).name() +
                         qApp->palette().color(QPalette::Highlight).name() +
                         qApp->palette().color(QPalette::Base).name();
        }
        QCOMPARE(looks.size(), 40);
        QVERIFY(Styles::apply(QStringLiteral("Windows")));
        // The plain "Windows" style is the one that leaves no application style sheet behind.
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    // Only the file's first line names the style and it matches without regard to case; an empty
    // first line falls back to "Windows" silently, while an unknown name falls back to "Windows"
    // with one error box.
    void startupStyleFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("error");
        QTest::newRow("name and more lines")
            << QByteArray("Onyx Blue\r\nanything\r\n") << "Onyx Blue" << false;
        QTest::newRow("lower case") << QByteArray("onyx blue\r\n") << "Onyx Blue" << false;
        QTest::newRow("empty first line") << QByteArray("\r\n") << "Windows" << false;
        QTest::newRow("unknown") << QByteArray("Nope\r\n") << "Windows" << true;
    }
    void startupStyleFromTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, active);
        QFETCH(bool, error);
        // Starting from "Carbon" shows that a "Windows" result comes from the start-up code
        // resetting the style, not from a style left by an earlier row.
        Styles::apply(QStringLiteral("Carbon"));
        writeFile(content);
        applyStartupStyle();
        QCOMPARE(Styles::activeName(), active);
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), error ? 1 : 0);
        if (error) {
            QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
            QCOMPARE(fileContent(), content); // left as it is
        }
    }

    // The combo lists all 40 styles, shows the active one when the window is activated, and a
    // change both applies the style and stores its name for the next start.
    void loginStyleBoxWritesTheFile()
    {
        Ui::TForm23 *ui = Form23->ui();
        QCOMPARE(ui->ComboBox1->count(), 40);
        QCOMPARE(ui->ComboBox1->focusPolicy() & Qt::TabFocus, 0); // not in the tab order
        Styles::apply(QStringLiteral("Sky"));
        Form23->show();
        Platform::activate(Form23);
        QCOMPARE(ui->ComboBox1->currentText(), QStringLiteral("Sky"));
        const int i = ui->ComboBox1->findText(QStringLiteral("Windows10 Dark"));
        ui->ComboBox1->setCurrentIndex(i);
        // setCurrentIndex alone is not relied on to reach the handler, so the handler is called
        // directly with the index; it writes the name followed by CRLF.
        Form23->ComboBox1Change(i);
        QCOMPARE(Styles::activeName(), QStringLiteral("Windows10 Dark"));
        QCOMPARE(fileContent(), QByteArray("Windows10 Dark\r\n"));
        // The next start begins in it.
        Styles::apply(QStringLiteral("Windows"));
        applyStartupStyle();
        QCOMPARE(Styles::activeName(), QStringLiteral("Windows10 Dark"));
        Form23->hide();
    }
};

QTEST_MAIN(TestStyles)
#include "tst_styles.moc"
