// The login window and the main window: connection modes, rights by login name, the menu,
// "Очистить базу".
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "shopfloor/Unit45.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit1.h"
#include "ui_Unit23.h"
#include "ui_Unit45.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

using Platform::Testing::ShownBox;

namespace {

// What login() captures from inside the modal main window before rejecting it. When the main
// window never opens, the fields keep their defaults (empty caption, false flags), and
// wrongPasswordEndsTheProgram relies on that.
struct Seen
{
    // Title of the main window. It is empty only when no TForm1 modal was shown.
    QString caption;
    bool connected = false;
    bool native = false;
    QString user;
    // Result of "select current_user" taken while the main window is open. Callers compare it with
    // the trimmed login name.
    QString currentUser;
};

// Logs in with the given texts; while the main window is shown, records what it sees and closes it.
Seen login(const QStringList &arguments, const QString &name, const QString &password,
           const std::function<void()> &whileShown = {})
{
    Seen seen;
    // Arguments must be in place before the button is clicked. The cases pass no arguments, one
    // data source name, or a server and database pair.
    Form23->Arguments = arguments;
    Form23->show();
    Platform::activate(Form23);
    Form23->ui()->Edit1->setText(name);
    Form23->ui()->Edit2->setText(password);
    // The handler is registered before the click because the main window opens modally from inside
    // the click. Its callback reads the live connection state, runs the caller's extra checks,
    // then rejects the window so the click can return.
    Platform::Testing::onModal(QStringLiteral("TForm1"), [&](QDialog *main) {
        seen.caption = main->windowTitle();
        seen.connected = DataModule6->ADO_DB->connected();
        seen.native = DataModule6->ADO_DB->native();
        seen.currentUser = Fixture::scalar(QStringLiteral("select current_user")).toString();
        if (whileShown)
            whileShown();
        main->reject();
    });
    // The click returns either after the handler rejects the main window or, on a failed
    // connection, without any main window having opened.
    QTest::mouseClick(Form23->ui()->Button1, Qt::LeftButton);
    return seen;
}

// The fixture's host. As the first of two arguments, it selects the direct connection path instead
// of a data source.
QString directArg()
{
    return Fixture::host();
}

} // namespace

// Each case drives the login window (Form23) into the main window (Form1) and the log window
// (Form45), then checks the captions, connection mode, per-name rights and menu behaviour against
// a real database.
class TestLogin final : public DbTestCase
{
    Q_OBJECT
private:
    void loadDemo() { Fixture::loadDemo(); }

private Q_SLOTS:
    // TForm1 is constructed here without being stored; the cases reach it through Form1. The log
    // window is created once and shared by every case, so rightsByLoginName has to restore its
    // controls itself.
    void initTestCase()
    {
        DbTestCase::initTestCase();
        new TForm1;
        Form45 = new TForm45;
        // Roles only these cases use: a capitalised "Sys" and a password full of separators.
        Fixture::ensureLoginRole(QStringLiteral("Sys"), QStringLiteral("Sys"));
        // "semi;user" is used only on the direct path. The data source row logs in as "semi_pw"
        // with the same password.
        Fixture::ensureLoginRole(QStringLiteral("semi;user"), QStringLiteral("a;b}c{d=e"));
        Fixture::ensureLoginRole(QStringLiteral("semi_pw"), QStringLiteral("a;b}c{d=e"));
    }

    void init() { DbTestCase::init(); }

    void noArgumentsUsesTheDataSource()
    {
        Fixture::registerOdbcDataSource(QStringLiteral("zemra_erp_dev"));
        // The name is typed empty and the password "8093". The expectations below show the session
        // still runs as sys.
        const Seen seen = login({}, QString(), QStringLiteral("8093"));
        QCOMPARE(seen.caption, QStringLiteral("ZEMRA.ERP (Data Source: zemra_erp_dev)"));
        QVERIFY(seen.connected);
        QVERIFY(!seen.native);
        QCOMPARE(seen.currentUser, QStringLiteral("sys")); // the preset password logs in as sys
        // The log window stores the name and password the session actually used, not the typed
        // ones.
        QCOMPARE(Form45->LoginName, QStringLiteral("sys"));
        QCOMPARE(Form45->LoginPassword, QStringLiteral("vexmolb"));
        QCOMPARE(Form45->CurrentShift, 1);
        // Both shift queries receive "ta". Note that Smena1's parameter is "OK" and Smena4's is
        // "ok".
        QCOMPARE(DataModule6->Smena1->param(QStringLiteral("OK")).toString(), QStringLiteral("ta"));
        QCOMPARE(DataModule6->Smena4->param(QStringLiteral("ok")).toString(), QStringLiteral("ta"));
        // The main window returned: the login window closed and the program ends.
        QVERIFY(!Form23->isVisible());
        // Exactly one program termination is recorded once the main window returns in this case.
        QCOMPARE(Platform::Testing::terminateCount(), 1);
        // Only the prefix is compared because the build text after it varies.
        QVERIFY(Form23->windowTitle().startsWith(QStringLiteral("Авторизация (build: ")));
    }

    void oneArgumentIsADataSource()
    {
        Fixture::registerOdbcDataSource(QStringLiteral("other_dsn"));
        const Seen seen =
            login({QStringLiteral("other_dsn")}, QStringLiteral("planner1"), QStringLiteral("planner1"));
        QCOMPARE(seen.caption, QStringLiteral("ZEMRA.ERP (Data Source: other_dsn)"));
        QCOMPARE(seen.currentUser, QStringLiteral("planner1"));
    }

    // Two arguments mean server then database, giving a native connection. Blanks around both the
    // name and the password are dropped: " planner2 " logs in as planner2.
    void twoArgumentsConnectDirectly()
    {
        const QStringList args{directArg(), Fixture::database()};
        const Seen seen = login(args, QStringLiteral(" planner2 "), QStringLiteral(" planner2 "));
        QCOMPARE(Form23->ui()->Label3->text(),
                 QStringLiteral("Сервер: ") + args[0] + QStringLiteral(", БД: ") + args[1]);
        QCOMPARE(seen.caption,
                 QStringLiteral("ZEMRA.ERP (сервер: ") + args[0] + QStringLiteral(", БД: ") + args[1] + ")");
        QVERIFY(seen.native);
        QCOMPARE(seen.currentUser, QStringLiteral("planner2"));
        QCOMPARE(Form45->LoginName, QStringLiteral("planner2"));
        // Only the part up to "UID=" is fixed, and it puts DATABASE before SERVER with port 5432.
        // The credentials follow, and the SSL mode is checked separately because its position is
        // not asserted.
        QVERIFY(DataModule6->ADO_DB->connectionString().startsWith(
            QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + args[1] + QStringLiteral(";SERVER=") +
            args[0] + QStringLiteral(";PORT=5432;UID=")));
        QVERIFY(DataModule6->ADO_DB->connectionString().contains(QStringLiteral(";SSLmode=allow;")));
    }

    // logEdit covers log buttons 1–3. accept covers Button5. menus covers N7, and also N2 and N11
    // unless econom. econom disables the six log controls listed in the test.
    void rightsByLoginName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("logEdit");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<bool>("econom");
        QTest::newRow("planner1") << "planner1" << false << true << false << false;
        QTest::newRow("planner2 with blanks") << " planner2 " << false << true << false << false;
        QTest::newRow("planner3") << "planner3" << false << true << false << false;
        QTest::newRow("sys") << "sys" << true << true << true << false;
        QTest::newRow("senior1") << "senior1" << true << true << true << false;
        // Names are compared case-sensitively: "Sys" gets editing and menus like sys but not
        // accept.
        QTest::newRow("Sys is another name") << "Sys" << true << false << true << false;
        QTest::newRow("econom") << "econom" << false << false << true << true;
    }
    void rightsByLoginName()
    {
        QFETCH(QString, name);
        QFETCH(bool, logEdit);
        QFETCH(bool, accept);
        QFETCH(bool, menus);
        QFETCH(bool, econom);
        // Every role's password equals its trimmed name except sys. The "Sys" row therefore uses
        // "Sys", which matches the role created in initTestCase.
        const QString password =
            name.trimmed() == QLatin1String("sys") ? QStringLiteral("vexmolb") : name.trimmed();
        // n26 starts true so that a callback that never ran fails the "Заявки" check instead of
        // passing silently.
        bool n2 = false, n7 = false, n11 = false, n26 = true;
        const Seen seen = login({directArg(), Fixture::database()}, name, password, [&] {
            n2 = Form1->itemEnabled(QStringLiteral("N2"));
            n7 = Form1->itemEnabled(QStringLiteral("N7"));
            n11 = Form1->itemEnabled(QStringLiteral("N11"));
            n26 = Form1->itemEnabled(QStringLiteral("N26"));
        });
        QCOMPARE(seen.currentUser, name.trimmed());
        Ui::TForm45 *log = Form45->ui();
        QCOMPARE(log->Button1->isEnabled(), logEdit);
        QCOMPARE(log->Button2->isEnabled(), logEdit);
        QCOMPARE(log->Button3->isEnabled(), logEdit);
        QCOMPARE(log->Button5->isEnabled(), accept);
        // For econom, N2 and N11 are off even though menus is true. N7 follows menus alone.
        QCOMPARE(n2, menus && !econom);
        QCOMPARE(n11, menus && !econom);
        QCOMPARE(n7, menus);
        QVERIFY(!n26); // "Заявки" is always greyed out
        for (QWidget *w : std::initializer_list<QWidget *>{log->RadioButton1, log->RadioButton4, log->CBox1,
                                                           log->Button8, log->DBGrid2, log->DateT})
            QCOMPARE(w->isEnabled(), !econom);
        // Visibility stays the windows' own.
        QVERIFY(Form1->item(QStringLiteral("N11"))->isVisible() == false);
        QVERIFY(Form1->item(QStringLiteral("N7"))->isVisible() == false);
        // Put the shared controls back for the next row.
        Form45->setLogRights(true, true);
        // The reset also re-enables RadioButton2 and RadioButton3, which the checks above do not
        // read.
        for (QWidget *w : std::initializer_list<QWidget *>{log->RadioButton1, log->RadioButton2,
                                                           log->RadioButton3, log->RadioButton4, log->CBox1,
                                                           log->Button8, log->DBGrid2, log->DateT})
            w->setEnabled(true);
    }

    void wrongPasswordEndsTheProgram_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("direct") << true;
        QTest::newRow("data source") << false;
    }
    // Both paths must end with no main window, one error box and one termination.
    void wrongPasswordEndsTheProgram()
    {
        QFETCH(bool, direct);
        Fixture::registerOdbcDataSource(QStringLiteral("zemra_erp_dev"));
        const QStringList args = direct ? QStringList{directArg(), Fixture::database()} : QStringList{};
        const Seen seen = login(args, QStringLiteral("planner1"), QStringLiteral("wrong"));
        QVERIFY(seen.caption.isEmpty()); // the main window never showed
        const QList<ShownBox> boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The box names the connection the same way the main window's caption would: server and
        // database on the direct path, the data source name otherwise.
        QCOMPARE(boxes[0].text,
                 direct ? QStringLiteral("Подключение к БД отсутсвует (сервер: ") + args[0] +
                              QStringLiteral(", БД: ") + args[1] + ")"
                        : QStringLiteral("Подключение к БД отсутсвует (Data Source: zemra_erp_dev)"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QCOMPARE(Platform::Testing::terminateCount(), 1);
        QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm1")));
    }

    void separatorsInNameAndPassword_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("name");
        QTest::newRow("direct") << true << "semi;user";
        // psqlODBC takes a braced password but not a braced user name.
        QTest::newRow("data source") << false << "semi_pw";
    }
    // The password contains ';', '}', '{' and '='. Connecting at all proves they reach the server
    // intact on both paths.
    void separatorsInNameAndPassword()
    {
        QFETCH(bool, direct);
        QFETCH(QString, name);
        Fixture::registerOdbcDataSource(QStringLiteral("zemra_erp_dev"));
        const QStringList args = direct ? QStringList{directArg(), Fixture::database()} : QStringList{};
        const Seen seen = login(args, name, QStringLiteral("a;b}c{d=e"));
        // On failure the message shows the first box's text. QList::value yields an empty box when
        // none was shown.
        QVERIFY2(seen.connected, qPrintable(Platform::Testing::shownBoxes().value(0).text));
        QCOMPARE(seen.currentUser, name);
    }

    void clearDatabaseOfferedOnlyWhereTheServerAllowsIt_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("offered");
        QTest::newRow("planner1") << "planner1" << false;
        QTest::newRow("econom") << "econom" << false;
        QTest::newRow("senior1") << "senior1" << true;
    }
    void clearDatabaseOfferedOnlyWhereTheServerAllowsIt()
    {
        QFETCH(QString, user);
        QFETCH(bool, offered);
        // This starts as the opposite of the expected value, so a callback that never ran makes
        // the comparison fail.
        bool enabled = !offered;
        const Seen seen = login({directArg(), Fixture::database()}, user, user,
                                [&] { enabled = Form1->itemEnabled(QStringLiteral("N28")); });
        QVERIFY(seen.connected);
        QCOMPARE(enabled, offered);
    }

    // The main window's timer keeps checking the version while a user works.
    void newerBuildEndsARunningCopy()
    {
        QStringList texts;
        const Seen seen = login({directArg(), Fixture::database()}, QStringLiteral("planner1"),
                                QStringLiteral("planner1"), [&] {
                                    // This changes the ver row so that the next check finds the
                                    // running build out of date. The timer slot is then called
                                    // directly rather than waited for.
                                    Fixture::adminExec(QStringLiteral("update ver set d=29991231, t=0"));
                                    Form1->Timer1Timer();
                                    for (const ShownBox &b : Platform::Testing::shownBoxes())
                                        texts << b.text;
                                });
        QVERIFY(seen.connected);
        // Stops the login window's own timer after the case.
        Form23->Timer1->stop();
        QCOMPARE(texts, QStringList{QStringLiteral(
                            "Версия программы не соответсвует БД! Запустите программу через 5 мин.")});
        // At least one termination is required, not exactly one.
        QVERIFY(Platform::Testing::terminateCount() >= 1);
    }

    void escapeAsksBeforeClosingTheMainWindow()
    {
        const QString question = QStringLiteral("Завершить работу с программой?");
        // Esc then Enter (the default "Нет") keeps the program running; "Да" closes it.
        Platform::Testing::onModal(QStringLiteral("TForm1"), [&](QDialog *main) {
            QVERIFY(main->isVisible());
            QTest::keyClick(main, Qt::Key_Escape);
            QVERIFY(main->isVisible());
            // Taking the boxes clears the record. The final check of this case then sees the box
            // raised by "Выход".
            const auto boxes = Platform::Testing::takeShownBoxes();
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, question);
            // No answer was queued, so the question took its default "Нет" and the window stayed
            // open.
            QCOMPARE(boxes[0].answer, QMessageBox::No);
            Platform::Testing::answerNext(QMessageBox::Yes);
            QTest::keyClick(main, Qt::Key_Escape);
            QVERIFY(!main->isVisible());
        });
        // This returns once the second Escape closes the window. The empty list confirms that no
        // modal opened without a handler.
        Platform::showModal(Form1);
        QVERIFY(Platform::Testing::unscriptedModals().isEmpty());
        // "Выход" asks the same.
        Platform::Testing::onModal(QStringLiteral("TForm1"), [&](QDialog *main) {
            Platform::Testing::answerNext(QMessageBox::Yes);
            // N5 is the "Выход" item.
            Form1->item(QStringLiteral("N5"))->trigger();
            QVERIFY(!main->isVisible());
        });
        Platform::showModal(Form1);
        QCOMPARE(Platform::Testing::takeShownBoxes().last().text, question);
    }

    void mainWindowLooksAsDesigned()
    {
        // Only a minimum width is required, and the image must actually be loaded.
        QCOMPARE(Form1->ui()->Image1->size().width() >= 937, true);
        QVERIFY(!Form1->ui()->Image1->pixmap().isNull());
        QStringList top;
        for (QAction *a : Form1->MainMenu1->actions())
            if (a->isVisible())
                top << a->text();
        QCOMPARE(top, QStringList({"Справочники", "Снабжение", "Склады", "Производство", "Маркетинг", "База",
                                   "Выход"}));
        QStringList n2;
        for (QAction *a : Form1->item(QStringLiteral("N2"))->menu()->actions())
            n2 << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        // Submenu entries are compared by object name, with separators written as "-", so text
        // changes don't affect the order check.
        QCOMPARE(n2, QStringList({"N19", "N1", "N8", "N21", "N24", "-", "N9", "N3", "N6", "N4", "-", "N20"}));
    }

    void clearDatabase_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("No") << "sys" << int(QMessageBox::No) << false;
        // NoButton queues no answer. The question then falls back to its default, recorded as No.
        QTest::newRow("Enter takes the default No") << "sys" << int(QMessageBox::NoButton) << false;
        QTest::newRow("Yes as sys") << "sys" << int(QMessageBox::Yes) << true;
        QTest::newRow("Yes as senior1") << "senior1" << int(QMessageBox::Yes) << true;
        QTest::newRow("Yes as planner1: refused") << "planner1" << int(QMessageBox::Yes) << false;
    }
    void clearDatabase()
    {
        QFETCH(QString, user);
        QFETCH(int, answer);
        QFETCH(bool, emptied);
        loadDemo();
        Fixture::exec(
            QStringLiteral("update cmn_inventory_items.inventory_items set cost_price=10 where id<>0"));
        const auto count = [](const char *table) {
            return Fixture::scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
        };
        const char *operational[] = {"mnf_app.app_doc", "mnf_app.app_spec", "stk_stocks.stock"};
        const char *catalogs[] = {"cmn_department.department", "cmn_contractor.person",
                                  "cmn_inventory_items.inventory_items", "mnf_proc_tech.proc_tech"};
        QHash<QString, int> before;
        for (const char *t : operational) {
            before[QLatin1String(t)] = count(t);
            // The operational tables must hold rows first, otherwise emptying them would prove
            // nothing.
            QVERIFY2(before[QLatin1String(t)] > 0, t);
        }
        for (const char *t : catalogs)
            before[QLatin1String(t)] = count(t);

        // This reconnects as the row's user, skipping the login window. connectAs() afterwards
        // restores the fixture's own connection for the counts.
        Fixture::connectAs(user, user == QLatin1String("sys") ? QStringLiteral("vexmolb") : user);
        if (answer != QMessageBox::NoButton)
            Platform::Testing::answerNext(QMessageBox::StandardButton(answer));
        // Connected without the login window: the item as an older menu state left it.
        Form1->setItemEnabled(QStringLiteral("N28"), true);
        // Triggered while still connected as the row's user, so the server decides whether the
        // clear is allowed.
        Form1->item(QStringLiteral("N28"))->trigger();
        Fixture::connectAs();

        const QList<ShownBox> boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes[0].text, QStringLiteral("Очистить базу?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        // The question is shown with the error icon and caption, offering only Yes and No.
        QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxes[0].answer,
                 answer == QMessageBox::NoButton ? QMessageBox::No : QMessageBox::StandardButton(answer));
        for (const char *t : operational)
            QCOMPARE(count(t), emptied ? 0 : before[QLatin1String(t)]);
        for (const char *t : catalogs) // catalogs survive
            QCOMPARE(count(t), before[QLatin1String(t)]);
        // All cost prices are zero exactly when the operational tables were emptied.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where "
                                           "cost_price<>0"))
                    .toInt() == 0,
            emptied);
        // A successful clear ends the program once. A declined or refused one does not.
        QCOMPARE(Platform::Testing::terminateCount(), emptied ? 1 : 0);
        const bool refused = answer == QMessageBox::Yes && !emptied;
        // A Yes that left the data in place means the server refused, and its message is recorded
        // as a second box.
        QCOMPARE(boxes.size(), refused ? 2 : 1); // the server's refusal is shown
        // No transaction may stay open, whether the clear committed, was declined or was refused.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
