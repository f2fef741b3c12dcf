/*
 * Builds the main window. Its constructor makes sure the data module and the login window exist,
 * lays out the menu and starts a 30-second version check. Each menu item is registered in m_items
 * under its component name, so the login can later enable or disable it by name through
 * setItemEnabled, setMenuRights and restrictForEconom. Most click handlers follow one pattern:
 * prepare the target window, open its dataset, show it modally and close the dataset when it
 * returns. Closing the window asks for confirmation unless the program is already terminating.
 */
#include "app/Unit1.h"

#include "app/Unit23.h"
#include "app/Version.h"
#include "catalogs/Unit26.h"
#include "catalogs/Unit28.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit30.h"
#include "catalogs/Unit32.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit35.h"
#include "catalogs/Unit5.h"
#include "catalogs/Unit8.h"
#include "data/Action.h"
#include "data/Unit6.h"
#include "purchasing/Unit59.h"
#include "purchasing/Unit60.h"
#include "reports/Unit18.h"
#include "requests/Unit41.h"
#include "requests/Unit46.h"
#include "shipping/Unit67.h"
#include "shipping/Unit70.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit45.h"
#include "technology/Unit4.h"
#include "ui/Platform.h"
#include "ui_Unit1.h"
#include "ui_Unit36.h"
#include "ui_Unit4.h"
#include "ui_Unit41.h"
#include "ui_Unit70.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit74.h"
#include "warehouse/Unit80.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

// Set by the constructor and cleared by the destructor only while it still points to that
// instance, so an older instance dying does not forget a newer one.
TForm1 *Form1 = nullptr;

// Must run before setupUi so the form's picture resource is registered when the generated code
// loads it; Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-level
// function.
static void initResources()
{
    // The logo lives in a static library: nothing would pull it in otherwise.
    Q_INIT_RESOURCE(app);
}

TForm1::TForm1(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm1>())
{
    // Assigned before anything else, so code reached from the rest of the constructor already
    // finds the main window through Form1.
    Form1 = this;
    // The data module first (it connects with the built-in account), then the login window.
    if (!DataModule6) {
        // Parented to the application object, so the data module outlives this window and goes
        // only with qApp; one that already exists is kept and not reconnected.
        DataModule6 = new TDataModule6(qApp);
        DataModule6->connectDesignTime();
    }
    if (!Form23)
        Form23 = new TForm23;

    initResources();
    m_ui->setupUi(this);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m_ui->verticalLayout->setMenuBar(MainMenu1);
    buildMenu();
    // The designed client area is 937 by 465; the menu bar's height is added because the bar sits
    // above the layout's content.
    resize(937, 465 + MainMenu1->sizeHint().height());
    applyConventions();

    // Esc closes the main window through its zero-size cancel button.
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 30000 ms: CheckVersion runs every thirty seconds for as long as the main window exists,
    // counted from construction.
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, Platform::handler(this, &TForm1::Timer1Timer));
    Timer1->start();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

// The submenu's action gets the bare name and the QMenu gets the name plus "Menu". Only the action
// goes into m_items, so disabling an entry like "N2" greys the whole submenu. A repeated name
// replaces the earlier entry.
QMenu *TForm1::submenu(const QString &name, const QString &caption, QMenu *parent)
{
    QMenu *menu = parent ? parent->addMenu(caption) : MainMenu1->addMenu(caption);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(name);
    m_items.insert(name, menu->menuAction());
    return menu;
}

// With no menu the action goes straight onto the menu bar, as "Выход" does; with no slot the item
// is still created and registered, but left disabled.
QAction *TForm1::menuItem(QMenu *menu, const QString &name, const QString &caption, void (TForm1::*slot)())
{
    QAction *a = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
    a->setObjectName(name);
    m_items.insert(name, a);
    if (slot)
        connect(a, &QAction::triggered, this, Platform::handler(this, slot));
    else
        a->setEnabled(false); // its window is not part of this build yet
    return a;
}

void TForm1::buildMenu()
{
    QMenu *n2 = submenu(QStringLiteral("N2"), QStringLiteral("Справочники"));
    menuItem(n2, QStringLiteral("N19"), QStringLiteral("Подразделения"), &TForm1::N19Click);
    menuItem(n2, QStringLiteral("N1"), QStringLiteral("Персонал"), &TForm1::N1Click);
    menuItem(n2, QStringLiteral("N8"), QStringLiteral("Должности"), &TForm1::N8Click);
    menuItem(n2, QStringLiteral("N21"), QStringLiteral("Роли"), &TForm1::N21Click);
    menuItem(n2, QStringLiteral("N24"), QStringLiteral("Контрагенты"), &TForm1::N24Click);
    // Separators are named but not registered, so item() cannot find them.
    n2->addSeparator()->setObjectName(QStringLiteral("N22"));
    menuItem(n2, QStringLiteral("N9"), QStringLiteral("Вид номенклатуры"), &TForm1::N9Click);
    menuItem(n2, QStringLiteral("N3"), QStringLiteral("ТМЦ"), &TForm1::N3Click);
    menuItem(n2, QStringLiteral("N6"), QStringLiteral("Операции"), &TForm1::N6Click);
    menuItem(n2, QStringLiteral("N4"), QStringLiteral("Техпроцессы"), &TForm1::N4Click);
    n2->addSeparator()->setObjectName(QStringLiteral("N23"));
    menuItem(n2, QStringLiteral("N20"), QStringLiteral("Администрарование"), &TForm1::N20Click);

    QMenu *n29 = submenu(QStringLiteral("N29"), QStringLiteral("Снабжение"));
    menuItem(n29, QStringLiteral("N30"), QStringLiteral("Потребность"), &TForm1::N30Click);
    menuItem(n29, QStringLiteral("N31"), QStringLiteral("Закупка"), &TForm1::N31Click);

    QMenu *n13 = submenu(QStringLiteral("N13"), QStringLiteral("Склады"));
    menuItem(n13, QStringLiteral("N15"), QStringLiteral("Склад сырья и заготовок"), &TForm1::N15Click);
    menuItem(n13, QStringLiteral("N14"), QStringLiteral("Склад ГП и заготовок"), &TForm1::N14Click);
    menuItem(n13, QStringLiteral("N33"), QStringLiteral("Движение"), &TForm1::N33Click);
    menuItem(n13, QStringLiteral("N35"), QStringLiteral("Инвентаризация"), &TForm1::N35Click);

    QMenu *n18 = submenu(QStringLiteral("N18"), QStringLiteral("Производство"));
    menuItem(n18, QStringLiteral("N25"), QStringLiteral("Номенклатура"), &TForm1::N25Click);
    menuItem(n18, QStringLiteral("N26"), QStringLiteral("Заявки")); // always greyed out
    menuItem(n18, QStringLiteral("N27"), QStringLiteral("Табель"), &TForm1::N27Click);

    QMenu *n16 = submenu(QStringLiteral("N16"), QStringLiteral("Маркетинг"));
    menuItem(n16, QStringLiteral("N17"), QStringLiteral("Заявки в производство"), &TForm1::N17Click);
    menuItem(n16, QStringLiteral("N32"), QStringLiteral("Заявки на отгрузку"), &TForm1::N32Click);
    menuItem(n16, QStringLiteral("N34"), QStringLiteral("Отгрузки"), &TForm1::N34Click);

    // Hidden items whose enabled state the login still sets.
    QAction *n11 = new QAction(QStringLiteral("Табель по времени"), MainMenu1);
    // N11 is a bare action on the menu bar, not made through menuItem, so it is hidden from the
    // start yet still registered for the rights.
    n11->setObjectName(QStringLiteral("N11"));
    n11->setVisible(false);
    connect(n11, &QAction::triggered, this, Platform::handler(this, &TForm1::N11Click));
    MainMenu1->addAction(n11);
    m_items.insert(QStringLiteral("N11"), n11);
    QMenu *n7 = submenu(QStringLiteral("N7"), QStringLiteral("Отчеты"));
    // Hiding the submenu's action hides "Отчеты" together with "Сводные отчеты"; setMenuRights
    // still sets its enabled state.
    n7->menuAction()->setVisible(false);
    menuItem(n7, QStringLiteral("N10"), QStringLiteral("Сводные отчеты"), &TForm1::N10Click);

    QMenu *n12 = submenu(QStringLiteral("N12"), QStringLiteral("База"));
    menuItem(n12, QStringLiteral("N28"), QStringLiteral("Очистить базу"), &TForm1::N28Click);

    // Added last, so "Выход" stands on the menu bar after all the submenus.
    menuItem(nullptr, QStringLiteral("N5"), QStringLiteral("Выход"), &TForm1::N5Click);
}

QAction *TForm1::item(const QString &name) const
{
    // Returns null for a name never registered; itemEnabled and setItemEnabled use the result
    // without checking, so both need a known name.
    return m_items.value(name);
}

bool TForm1::itemEnabled(const QString &name) const
{
    // A hidden action always reports itself disabled, so the rights are kept beside it.
    const QAction *a = item(name);
    // An item whose rights were never set has no "rightsEnabled" property, which converts to
    // false. A hidden N11 after setItemEnabled("N11", true) reads true here.
    return a->isVisible() ? a->isEnabled() : a->property("rightsEnabled").toBool();
}

void TForm1::setItemEnabled(const QString &name, bool enabled)
{
    QAction *a = item(name);
    a->setEnabled(enabled);
    // Stored beside the action's own state so itemEnabled can still answer once the action is
    // hidden.
    a->setProperty("rightsEnabled", enabled);
}

void TForm1::setMenuRights(bool enabled)
{
    // Covers one visible submenu and the two hidden entries; "N28" is set on its own by the login,
    // from the server's privileges.
    for (const char *name : {"N2", "N11", "N7"})
        setItemEnabled(QLatin1String(name), enabled);
}

void TForm1::restrictForEconom()
{
    // The login calls this after setMenuRights and it overrides that call for these two entries;
    // N7 keeps what setMenuRights gave it.
    setItemEnabled(QStringLiteral("N2"), false);
    setItemEnabled(QStringLiteral("N11"), false);
}

void TForm1::N19Click()
{
    // Each list handler brackets the modal window with opening and closing its dataset, so the
    // rows are read fresh on every opening and nothing stays open while the window is closed.
    DataModule6->department->open();
    Platform::showModal(Form30);
    DataModule6->department->close();
}

void TForm1::N8Click()
{
    DataModule6->staffpos->open();
    Platform::showModal(Form26);
    DataModule6->staffpos->close();
}

void TForm1::N1Click()
{
    // Tag is reset to 0 before the window is shown from the menu; N32Click sets 32 instead.
    Form5->Tag = 0;
    Form5->KeepingLayout();
    DataModule6->workers->open();
    Platform::showModal(Form5);
    DataModule6->workers->close();
}

void TForm1::N21Click()
{
    DataModule6->role->open();
    Platform::showModal(Form32);
    DataModule6->role->close();
}

void TForm1::N24Click()
{
    Form34->Tag = 0;
    DataModule6->jur_person->open();
    Form34->KeepingLayout();
    // "Заявки" belongs to choosing only.
    Form34->ShowRequestsBox(false);
    Platform::showModal(Form34);
    DataModule6->jur_person->close();
    // Restored after the window closes, so the box is back the next time Form34 is opened from
    // somewhere else.
    Form34->ShowRequestsBox(true);
}

void TForm1::N6Click()
{
    Form8->Tag = 0;
    DataModule6->operation_type->open();
    Form8->KeepingLayout();
    Platform::showModal(Form8);
    DataModule6->operation_type->close();
}

void TForm1::N20Click()
{
    Form35->Tag = 0;
    DataModule6->role->open();
    Form35->KeepingLayout();
    Platform::showModal(Form35);
    DataModule6->role->close();
}

void TForm1::N4Click()
{
    Form4->Tag = 0;
    DataModule6->proc_tech->open();
    // Button1 and Button3 are made visible again before each opening from the menu, whatever an
    // earlier opening left.
    Form4->ui()->Button1->setVisible(true);
    Form4->ui()->Button3->setVisible(true);
    Platform::showModal(Form4);
    DataModule6->proc_tech->close();
}

void TForm1::N9Click()
{
    DataModule6->nomenclature->open();
    Platform::showModal(Form28);
    DataModule6->nomenclature->close();
}

void TForm1::N3Click()
{
    // Tag 0 with "Добавить" and "Удалить" shown; Button2 back to "Изменить" after a chooser.
    Form3->KeepingLayout();
    Platform::showModal(Form3); // the list opens inventory_items itself
    // Closed here even though the list opened it itself.
    DataModule6->inventory_items->close();
}

void TForm1::N17Click()
{
    Form41->Tag = 0;
    Form41->openList();
    // Set after openList: newest d_date first, then by s_person_caption.
    DataModule6->app_doc->setSort(QStringLiteral("d_date DESC, s_person_caption ASC"));
    Form41->ui()->Button1->setVisible(true);
    Form41->ui()->Button3->setVisible(true);
    Platform::showModal(Form41);
    DataModule6->app_doc->close();
    // Both datasets are closed after the window, stock included.
    DataModule6->stock->close();
}

void TForm1::N27Click()
{
    // The log sets itself up when it is shown.
    Platform::showModal(Form45);
}

void TForm1::N30Click()
{
    Form59->gds_needed->open();
    Platform::showModal(Form59);
    Form59->gds_needed->close();
}

void TForm1::N31Click()
{
    Form60->openList();
    Platform::showModal(Form60);
    Form60->purchase_doc->close();
}

void TForm1::N35Click()
{
    Platform::showModal(Form80);
}

void TForm1::N33Click()
{
    // Form74 shows itself; nothing is opened or closed around it here.
    Form74->showFromMenu();
}

void TForm1::N15Click()
{
    Form36->Tag = 0;
    DataModule6->stock->open();
    // The ii_caption sort is set once the dataset is open.
    DataModule6->stock->setSort(QStringLiteral("ii_caption ASC"));
    Form36->ui()->Button1->setVisible(true);
    Form36->ui()->Button3->setVisible(true);
    Platform::showModal(Form36);
    DataModule6->stock->close();
}

void TForm1::N14Click()
{
    Form50->stock->open();
    Platform::showModal(Form50);
    Form50->stock->close();
}

void TForm1::N32Click()
{
    Form67->openList();
    // Set after openList and before the window is shown: 32 here, where the other handlers use 0.
    Form67->Tag = 32;
    Platform::showModal(Form67);
    Form67->stock_out->close();
}

void TForm1::N34Click()
{
    Form70->Tag = 0;
    // For this opening the list is unfiltered, CheckBox1 is ticked and Button1 disabled; Button1
    // is re-enabled once the window closes, so other openings find it active.
    Form70->app_spec->setFiltered(false);
    Form70->ui()->CheckBox1->setChecked(true);
    Form70->ui()->Button1->setEnabled(false);
    Form70->app_spec->open();
    Platform::showModal(Form70);
    Form70->ui()->Button1->setEnabled(true);
    Form70->app_spec->close();
}

void TForm1::N25Click()
{
    Form46->app_spec->open();
    Platform::showModal(Form46);
    Form46->app_spec->close();
}

void TForm1::N5Click()
{
    // Goes through reject so "Выход" asks the same question as Esc and the close box.
    reject();
}

void TForm1::reject()
{
    // A stray Esc (one more than the windows open) must not end the day's work.
    if (!Platform::terminated() &&
        Platform::messageBox(QStringLiteral("Завершить работу с программой?"), QStringLiteral("Выход"),
                             QMessageBox::Yes | QMessageBox::No, Platform::Icon::Question,
                             QMessageBox::No) != QMessageBox::Yes)
        return;
    // Reached when the user answers Yes, or with no question at all once Platform::terminated()
    // reports the program is ending, so a shutdown is never held up by the dialog; No is the
    // default button.
    QDialog::reject();
}

void TForm1::N28Click()
{
    // Enter on the question must not empty the plant's records.
    if (Platform::messageBox(QStringLiteral("Очистить базу?"), QStringLiteral("Ошибка"),
                             QMessageBox::Yes | QMessageBox::No, Platform::Icon::Error,
                             QMessageBox::No) != QMessageBox::Yes)
        return;
    // Control's earlier SQL is replaced by both batches of statements, which run only after the
    // Action below has been made on the connection.
    Dataset *control = DataModule6->Control;
    control->close();
    control->clearSql();
    control->addSql(QStringLiteral("SELECT truncate_tables('mnf_app');"));
    control->addSql(QStringLiteral(
        "truncate table mnf_proc_tech.tp_operation;truncate table accounts_dep.smena;truncate table "
        "accounts_dep.h_tabel;truncate table accounts_dep.person_temp;SELECT "
        "truncate_tables('stk_stocks');SELECT "
        "truncate_tables('stk_purchase');update cmn_inventory_items.inventory_items set cost_price =0;"));
    // All of it or nothing: a refused statement leaves the database whole and the program running.
    Action action(DataModule6->ADO_DB);
    // Opening the dataset runs the statements; it is closed straight away because only their
    // effect is wanted.
    control->open();
    control->close();
    action.commit();
    // The program ends right after the commit; the main window does not go back to its menu.
    Platform::terminate();
}

void TForm1::N11Click()
{
    // Opens the time sheet for today's date.
    TForm19::OpenFor(QDate::currentDate());
}

void TForm1::N10Click()
{
    // Passes today's date; TForm18 works out the previous month from it.
    TForm18::OpenPreviousMonth(QDate::currentDate());
}

void TForm1::Timer1Timer()
{
    // The same check the login window runs each time it is activated.
    CheckVersion();
}
