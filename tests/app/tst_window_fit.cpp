// Windows an office keeps open all day: each fits a 1366x768 laptop, grows when resized or
// maximised, keeps its size and column widths per login, and answers the keyboard as lists and
// cards should.
#include "app/Unit1.h"
#include "catalogs/Unit34.h"
#include "tests/fixture/Fixture.h"
#include "ui/DBGrid.h"
#include "ui/Forms.h"
#include "ui/Styles.h"
#include "ui/WindowState.h"
#include "ui_Unit34.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {

// The client area a window may have on the laptop: its free height without the title bar.
const QSize Laptop(1366, 768 - 40);

QList<TFormBase *> windows()
{
    QList<TFormBase *> all;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFormBase *>(w))
            all << form;
    std::sort(all.begin(), all.end(), [](const TFormBase *a, const TFormBase *b) {
        return QString::fromLatin1(a->metaObject()->className()) <
               QString::fromLatin1(b->metaObject()->className());
    });
    return all;
}

// A hidden tab widget does not place its pages: what lies on them is measured when shown.
bool onATabPage(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QTabWidget *>(p))
            return true;
    return false;
}

QString name(const QWidget *w)
{
    return QString::fromLatin1(w->window()->metaObject()->className()) + QLatin1Char('.') + w->objectName();
}

// Lays the window out at a size without showing it (showing would run its handlers).
void layOut(TFormBase *form, const QSize &size)
{
    form->resize(size);
    // A hidden window gets no resize events: its layouts (and those of its tab pages) are set
    // going by hand, outer ones first.
    QList<QWidget *> widgets{form};
    widgets << form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (QLayout *l = w->layout()) {
            l->invalidate();
            l->activate();
        }
    }
}

// Buttons the window shows whose caption does not fit or which lie outside the window.
QStringList badButtons(TFormBase *form)
{
    QStringList bad;
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(form) || b->size().isEmpty() || onATabPage(b))
            continue;
        const QRect at(b->mapTo(form, QPoint(0, 0)), b->size());
        if (!form->rect().contains(at))
            bad << name(b) + QStringLiteral(" outside");
        const int text = b->fontMetrics().horizontalAdvance(b->text());
        if (!b->text().isEmpty() && text + 4 > b->width())
            bad << name(b) +
                       QStringLiteral(" \"%1\" cut (%2 < %3)").arg(b->text()).arg(b->width()).arg(text + 4);
    }
    return bad;
}

} // namespace

class TestWindowFit final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        DemoWindowsTestCase::initTestCase();
        new TForm1;
    }

    void cleanup()
    {
        WindowState::setUser(QString());
        DemoWindowsTestCase::cleanup();
    }

    void everyWindowFitsTheLaptopAndGrows()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        const QList<TFormBase *> forms = windows();
        QVERIFY(forms.size() > 50);
        QStringList problems;
        for (TFormBase *form : forms) {
            const QString cls = QString::fromLatin1(form->metaObject()->className());
            if (!form->layout()) {
                problems << cls + QStringLiteral(" has no layout");
                continue;
            }
            const QSize designed = form->size();
            if (designed.width() > Laptop.width() || designed.height() > Laptop.height())
                problems << cls + QStringLiteral(" designed larger than the laptop");
            const QSize least = form->minimumSizeHint();
            if (least.width() > Laptop.width() || least.height() > Laptop.height())
                problems << cls + QStringLiteral(" cannot shrink to the laptop");
            if (form->minimumSize() == form->maximumSize())
                problems << cls + QStringLiteral(" has a fixed size");
            if ((form->windowFlags() & Qt::WindowMaximizeButtonHint) == 0)
                problems << cls + QStringLiteral(" cannot be maximised");

            layOut(form, designed);
            QHash<QWidget *, QSize> before;
            for (DBGrid *grid : form->findChildren<DBGrid *>())
                if (grid->isVisibleTo(form) && !onATabPage(grid))
                    before.insert(grid, grid->size());
            problems << badButtons(form);
            layOut(form, Laptop);
            problems << badButtons(form);
            // The room a maximised window gains goes to its lists.
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                if (it.key()->width() <= it.value().width() && it.key()->height() <= it.value().height())
                    problems << name(it.key()) + QStringLiteral(" does not grow");
            layOut(form, designed);
        }
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void captionsFitInEveryStyle()
    {
        QStringList problems;
        for (const QString &style : Styles::names()) {
            QVERIFY(Styles::apply(style));
            for (TFormBase *form : windows()) {
                layOut(form, form->size());
                for (const QString &p : badButtons(form))
                    problems << style + QStringLiteral(": ") + p;
            }
        }
        QVERIFY(Styles::apply(QStringLiteral("Windows")));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void sizeAndColumnWidthsAreKeptPerLogin()
    {
        auto open = [](const QString &login, const std::function<void(TForm34 *)> &script) {
            WindowState::setUser(login);
            Platform::Testing::onModal(QStringLiteral("TForm34"),
                                       [script](QDialog *d) { script(static_cast<TForm34 *>(d)); });
            Form1->item(QStringLiteral("N24"))->trigger();
        };
        QSize planner1Size;
        open(QStringLiteral("planner1"), [&](TForm34 *w) {
            w->resize(1001, 601);
            w->ui()->DBGrid1->horizontalHeader()->resizeSection(0, 333);
            planner1Size = w->size();
        });
        open(QStringLiteral("econom"), [](TForm34 *w) { w->resize(700, 450); });
        // The next opening by planner1 is as planner1 left it, the list read again included.
        open(QStringLiteral("planner1"), [&](TForm34 *w) {
            QCOMPARE(w->size(), planner1Size);
            QCOMPARE(w->ui()->DBGrid1->columnWidth(0), 333);
            DataModule6->jur_person->close();
            DataModule6->jur_person->open();
            QCOMPARE(w->ui()->DBGrid1->columnWidth(0), 333);
        });
        open(QStringLiteral("econom"), [](TForm34 *w) {
            QCOMPARE(w->size(), QSize(700, 450));
            QVERIFY(w->ui()->DBGrid1->columnWidth(0) != 333);
        });
        // A window kept larger than the screen (another monitor) comes back inside it.
        open(QStringLiteral("planner1"), [](TForm34 *w) { w->resize(2400, 1500); });
        open(QStringLiteral("planner1"), [](TForm34 *w) {
            QVERIFY(w->width() <= 1366);
            QVERIFY(w->height() <= 768);
        });
    }

    void enterOnARowChangesItAndEscCloses_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("firstBox");
        QTest::addColumn<QString>("searchBox");
        QTest::newRow("contractors") << "N24"
                                     << "TForm34"
                                     << "TForm14"
                                     << "Edit2"
                                     << "";
        QTest::newRow("production requests") << "N17"
                                             << "TForm41"
                                             << "TForm42"
                                             << "DBGridEh1"
                                             << "Edit1";
    }

    void enterOnARowChangesItAndEscCloses()
    {
        QFETCH(QString, menu);
        QFETCH(QString, list);
        QFETCH(QString, card);
        QFETCH(QString, firstBox);
        QFETCH(QString, searchBox);
        QString focused;
        bool closedByEsc = false;
        Platform::Testing::onModal(list, [&](QDialog *d) {
            auto *grid = d->findChild<DBGrid *>();
            QVERIFY(grid);
            QCOMPARE(d->focusWidget(), grid);
            QVERIFY(grid->dataset()->recordCount() > 0);
            Platform::Testing::onModal(card, [&](QDialog *c) {
                focused = c->focusWidget() ? c->focusWidget()->objectName() : QString();
                c->reject();
            });
            QTest::keyClick(grid, Qt::Key_Return);
            if (!searchBox.isEmpty()) {
                // Enter in the register's search opens the row found, too.
                Platform::Testing::onModal(card, [](QDialog *c) { c->reject(); });
                QTest::keyClick(d->findChild<QLineEdit *>(searchBox), Qt::Key_Return);
            }
            QTest::keyClick(d, Qt::Key_Escape);
            closedByEsc = !d->isVisible();
        });
        Form1->item(menu)->trigger();
        // Enter opened the row, not "Добавить" (which opens the card empty or another window).
        QStringList expected{list, card};
        if (!searchBox.isEmpty())
            expected << card;
        QCOMPARE(Platform::Testing::shownModals(), expected);
        QCOMPARE(focused, firstBox);
        QVERIFY(closedByEsc);
    }

    void chooserStartsInItsSearchAndEnterChooses()
    {
        QString chosen;
        Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *d) {
            auto *w = static_cast<TForm34 *>(d);
            QCOMPARE(d->focusWidget(), static_cast<QWidget *>(w->ui()->Edit1));
            const QString first = DataModule6->jur_person->field(QStringLiteral("s_caption")).asString();
            w->ui()->Edit1->insert(first.left(3));
            QTest::keyClick(w->ui()->Edit1, Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        Form34->Choose(991,
                       [&](Dataset *row) { chosen = row->field(QStringLiteral("s_caption")).asString(); });
        QVERIFY(!chosen.isEmpty());
        // Kept from the menu afterwards, the list starts at its rows again.
        Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *d) {
            QCOMPARE(d->focusWidget(), static_cast<QWidget *>(static_cast<TForm34 *>(d)->ui()->DBGrid1));
        });
        Form1->item(QStringLiteral("N24"))->trigger();
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
