// Every window of the main menu, opened on the demo plant as a user opens it: it lies inside the
// laptop's screen, its buttons inside it and its lists with room to show rows. With
// ZEMRA_SCREENSHOTS=<folder> each window is also saved as <folder>/<style>/<window>.png in the
// default and the dark style (run under Xvfb at 1366x768 to look at them as a user sees them).
#include "app/Unit1.h"
#include "tests/fixture/Fixture.h"
#include "ui/DBGrid.h"
#include "ui/Styles.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

namespace {

// The menu's commands that open a window: not "Выход" nor "Очистить базу".
QList<QAction *> windowCommands(const QList<QAction *> &actions)
{
    QList<QAction *> out;
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            out << windowCommands(a->menu()->actions());
        else if (a->objectName() != QLatin1String("N5") && a->objectName() != QLatin1String("N28"))
            out << a;
    }
    return out;
}

} // namespace

class TestMenuWindows final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        WindowsTestCase::initTestCase();
        new TForm1;
    }

    void init()
    {
        DbTestCase::init();
        Fixture::loadDemo();
    }

    void everyMenuWindowFitsTheScreen()
    {
        const QString folder = qEnvironmentVariable("ZEMRA_SCREENSHOTS");
        const QStringList styles =
            folder.isEmpty() ? QStringList{QStringLiteral("Windows")}
                             : QStringList{QStringLiteral("Windows"), QStringLiteral("Windows10 Dark")};
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.width() <= 1366 && screen.height() <= 768);
        QStringList problems, opened;
        for (const QString &style : styles) {
            QVERIFY(Styles::apply(style));
            QDir().mkpath(folder + QLatin1Char('/') + style);
            const QList<QAction *> commands = windowCommands(Form1->MainMenu1->actions());
            QVERIFY(commands.size() > 20);
            for (QAction *command : commands) {
                Platform::Testing::onEveryModal([&](QDialog *d) {
                    const QString cls = QString::fromLatin1(d->metaObject()->className());
                    opened << cls;
                    if (!screen.contains(d->frameGeometry()))
                        problems << cls + QStringLiteral(" outside the screen");
                    for (QPushButton *b : d->findChildren<QPushButton *>())
                        if (b->isVisible() &&
                            !d->rect().contains(QRect(b->mapTo(d, QPoint(0, 0)), b->size())))
                            problems << cls + QLatin1Char('.') + b->objectName() + QStringLiteral(" outside");
                    for (DBGrid *g : d->findChildren<DBGrid *>())
                        if (g->isVisible() &&
                            g->viewport()->height() < 3 * g->verticalHeader()->defaultSectionSize())
                            problems << cls + QLatin1Char('.') + g->objectName() + QStringLiteral(" too low");
                    if (!folder.isEmpty())
                        d->grab().save(folder + QLatin1Char('/') + style + QLatin1Char('/') +
                                       command->objectName() + QLatin1Char('-') + cls +
                                       QStringLiteral(".png"));
                });
                command->trigger();
                Platform::Testing::reset();
            }
        }
        Styles::apply(QStringLiteral("Windows"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        opened.removeDuplicates();
        QVERIFY2(opened.size() > 20, qPrintable(opened.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestMenuWindows)
#include "tst_menu_windows.moc"
