/*
 * Runs the login window. On activation it checks the version, puts the build stamp in its title
 * and the chosen server in its label, and it lets the user switch and save the program's style.
 * Logging in reads the deployment settings and picks a direct PostgreSQL connection or an ODBC
 * data source from the command-line arguments. It then connects the shared data module, applies
 * the login's menu and log rights, and shows the main window modally. Closing the login window,
 * whether by Cancel, Esc or after the main window returns, ends the program.
 */
#include "app/Unit23.h"

#include "app/StyleFile.h"
#include "app/Unit1.h"
#include "app/Version.h"
#include "data/Connection.h"
#include "data/Unit6.h"
#include "shopfloor/Unit45.h"
#include "ui/Platform.h"
#include "ui/Styles.h"
#include "ui/WindowState.h"
#include "ui_Unit23.h"

#include <QCloseEvent>

// Filled by the main window's constructor or by createWindows; this class does not set it.
TForm23 *Form23 = nullptr;

namespace {

// The fixed options of the direct connection string; the driver-specific ones are kept so the
// string stays what a psqlODBC installation would take.
const QString DirectOptions = QStringLiteral(
    "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
    "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
    "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
    "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
    "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
    "OptionalErrors=0;XaOpt=1");

} // namespace

TForm23::TForm23(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm23>())
{
    m_ui->setupUi(this);
    applyConventions();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Repeats every 5.5 seconds once started; it is only configured here, and each tick ends the
    // program.
    Timer1->setInterval(5500);
    Timer1->setSingleShot(false);
    m_ui->ComboBox1->addItems(Styles::names());

    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm23::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm23::Button2Click));
    // activated fires only for the user's own choice, so setting the current index in FormActivate
    // neither reapplies nor saves the style.
    connect(m_ui->ComboBox1, &QComboBox::activated, this, Platform::handler(this, &TForm23::ComboBox1Change));
    connect(Timer1, &QTimer::timeout, this, Platform::handler(this, &TForm23::Timer1Timer));
}

TForm23::~TForm23() = default;

void TForm23::FormActivate()
{
    CheckVersion();
    // Runs after CheckVersion, so the title shows the stamp that check left in Form1; with no main
    // window both numbers are 0.
    setWindowTitle(QStringLiteral("Авторизация (build: ") + QString::number(Form1 ? Form1->BuildDate : 0) +
                   QLatin1Char('.') + QString::number(Form1 ? Form1->BuildTime : 0) + QLatin1Char(')'));
    // The label names the server only when both of the first two arguments are non-empty; value()
    // gives an empty string for a missing index, so fewer arguments leave the label as it is.
    if (!Arguments.value(0).isEmpty() && !Arguments.value(1).isEmpty())
        m_ui->Label3->setText(QStringLiteral("Сервер: ") + Arguments[0] + QStringLiteral(", БД: ") +
                              Arguments[1]);
    // findText returns -1 when the active style is not in the list, which leaves the box with no
    // selection.
    m_ui->ComboBox1->setCurrentIndex(m_ui->ComboBox1->findText(Styles::activeName()));
}

void TForm23::ComboBox1Change(int index)
{
    const QString name = m_ui->ComboBox1->itemText(index);
    if (!Styles::apply(name)) {
        Platform::showError(QStringLiteral("Стиль \"%1\" не найден").arg(name));
        return;
    }
    // Saved only after the style has been applied, so a rejected name never reaches the style
    // file.
    StyleFile::write(name);
}

void TForm23::Button1Click()
{
    const DeploymentSettings settings = DeploymentSettings::load();

    Form45->CurrentShift = 1;
    Form45->LoginName = m_ui->Edit1->text().trimmed();
    Form45->LoginPassword = m_ui->Edit2->text().trimmed();
    // A configured service password typed into the password box swaps both the name and the
    // password for the built-in account; an empty setting turns this off.
    if (!settings.servicePassword.isEmpty() && Form45->LoginPassword == settings.servicePassword) {
        Form45->LoginName = settings.builtinUser;
        Form45->LoginPassword = settings.builtinPassword;
    }

    QString server, database, dataSource;
    // Two or more arguments mean a server and a database, with any beyond the second ignored; one
    // means an ODBC data source; none falls back to the data source in the settings.
    if (Arguments.size() >= 2) {
        server = Arguments[0];
        database = Arguments[1];
    } else if (Arguments.size() == 1) {
        dataSource = Arguments[0];
    } else {
        dataSource = settings.dataSource;
    }
    // Both must be non-empty: arguments "" and "db" fall to the data-source branch with an empty
    // data source.
    const bool serverMode = !server.isEmpty() && !database.isEmpty();
    const QString user = Connection::quote(Form45->LoginName);
    const QString password = Connection::quote(Form45->LoginPassword);

    try {
        // A version check from the main window's timer must not run against a half-made
        // connection; once it is made, the checks go on while the main window is open.
        VersionCheckPause pause;
        // Closed first, so each attempt starts from a fresh connection string.
        DataModule6->ADO_DB->close();
        if (serverMode) {
            Form1->setWindowTitle(QStringLiteral("ZEMRA.ERP (сервер: ") + server + QStringLiteral(", БД: ") +
                                  database + QLatin1Char(')'));
            // Every value the user supplies passes through Connection::quote before it enters the
            // string; the port is written as 5432, and DirectOptions is appended unchanged.
            DataModule6->ADO_DB->setConnectionString(
                QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + Connection::quote(database) +
                QStringLiteral(";SERVER=") + Connection::quote(server) + QStringLiteral(";PORT=5432;UID=") +
                user + QStringLiteral(";PWD=") + password + QStringLiteral(";SSLmode=allow;") +
                DirectOptions);
        } else {
            Form1->setWindowTitle(QStringLiteral("ZEMRA.ERP (Data Source: ") + dataSource + QLatin1Char(')'));
            DataModule6->ADO_DB->setConnectionString(
                QStringLiteral("Provider=MSDASQL.1;Password=") + password +
                QStringLiteral(";Persist Security Info=True;User ID=") + user +
                QStringLiteral(";Data Source=") + Connection::quote(dataSource));
        }
        DataModule6->ADO_DB->open();
    } catch (const std::exception &) {
        // Only standard exceptions are caught here; the message names what was tried, and the
        // program ends instead of returning to the login.
        const QString where = serverMode
                                  ? QStringLiteral("сервер: ") + server + QStringLiteral(", БД: ") + database
                                  : QStringLiteral("Data Source: ") + dataSource;
        Platform::showError(QStringLiteral("Подключение к БД отсутсвует (") + where + QLatin1Char(')'));
        Platform::terminate();
        return;
    }

    applyRights(Form45->LoginName);
    WindowState::setUser(Form45->LoginName);
    // Offered only to a login the server lets empty the tables.
    const auto may = DataModule6->ADO_DB->query(
        QStringLiteral("select has_table_privilege('accounts_dep.smena', 'TRUNCATE')"));
    // Row 0, column 0 of the privilege query decides whether "Очистить базу" is enabled;
    // applyRights does not touch N28.
    Form1->setItemEnabled(QStringLiteral("N28"), may->boolean(0, 0));
    for (Dataset *s : {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4})
        s->setParam(QStringLiteral("OK"), QStringLiteral("ta"));

    // Hidden rather than closed, because closing would end the program through closeEvent.
    hide();
    // Blocks until the main window closes; the close() after it then ends the program through
    // closeEvent.
    Platform::showModal(Form1);
    close();
}

void TForm23::applyRights(const QString &login)
{
    // planner1 gets logEdit false, accept true and menus false; sys or senior1 get all three true;
    // econom and any other login get logEdit and menus true but accept false, and econom then has
    // Form45's and Form1's restrictions applied on top.
    const bool planner = login == QLatin1String("planner1") || login == QLatin1String("planner2") ||
                         login == QLatin1String("planner3");
    const bool senior = login == QLatin1String("sys") || login == QLatin1String("senior1");
    const bool logEdit = !planner;
    const bool accept = planner || senior;
    const bool menus = !planner;
    Form45->setLogRights(logEdit, accept);
    Form1->setMenuRights(menus);
    if (login == QLatin1String("econom")) {
        Form45->restrictForEconom();
        Form1->restrictForEconom();
    }
}

void TForm23::Button2Click()
{
    close();
}

void TForm23::Timer1Timer()
{
    Platform::terminate();
}

void TForm23::reject()
{
    // Esc on the login window closes it, and closing ends the program.
    close();
}

void TForm23::closeEvent(QCloseEvent *event)
{
    // Accepted unconditionally: the login window never stays open once asked to close, and the
    // program terminates with it.
    event->accept();
    Platform::terminate();
}
