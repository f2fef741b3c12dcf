/*
 * The foreman's daily shift log. Four shift datasets from DataModule6, each keyed by the chosen
 * day, are all kept open: the grid shows the one picked by the radio buttons, and the footer adds
 * up all four for the day. Adding, viewing and changing records all go through the shared entry
 * window Form11. Each path sets Form11's mode (Tag 1, 3 or 2), its fields and its lookup lists,
 * shows it modally, then restores the lookups and reopens the list near the same row. Accepting,
 * taking back a record and removing an acceptance call server functions inside an Action. Each
 * then reopens the list, so changes made from other workstations show up. The menu opens the
 * timesheet and summary-report windows.
 */
#include "shopfloor/Unit45.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Decimal.h"
#include "data/Journal.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "reports/Unit18.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit76.h"
#include "shopfloor/Unit78.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui_Unit11.h"
#include "ui_Unit45.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>

TForm45 *Form45 = nullptr;

namespace {

// This is the index of "ok" in the column list set in the constructor, counting from 0 at "fio".
// It must move if those columns are reordered.
const int OkColumn = 10;

const QString AcceptedRecord = QStringLiteral("Запись принята мастером, изменение невозможно!");
const QString RecordGone = QStringLiteral("Запись смены изменена или удалена на другом рабочем месте!");

// A record counts as accepted when its trimmed ok text is "ok" or "да". OkDelegate, viewRecord,
// Button5Click and Button2Click repeat this test inline.
bool isAccepted(Dataset *set)
{
    const QString ok = set->field(QStringLiteral("ok")).asString().trimmed();
    return ok == QLatin1String("ok") || ok == QStringLiteral("да");
}

// The record as it was entered, whichever of its crew's shares is chosen: its worker, and the
// pieces and rejects of the shares together.
const char *const EnteredRecordSql =
    R"SQL(select r.id, r.w_id, p.s_caption, to_char(r.data, 'DD.MM.YYYY'), (select sum(g.kol_vo) from accounts_dep.smena g where g.id = r.id or g.id_share_of = r.id)::float8, (select sum(g.brak) from accounts_dep.smena g where g.id = r.id or g.id_share_of = r.id)::int, r.time, r.id_doc_item, r.i_id, r.o_id, r.id_doc, r.cena::float8, coalesce((select (t.cnt - t.done)::float8 from mnf_proc_tech.tp_operation t where t.app_spec_id = r.id_doc_item and t.operation_id = r.o_id order by t.orderby, t.id limit 1), 0), btrim(r.ok) from accounts_dep.smena r join cmn_contractor.person p on p.id = r.w_id where r.id = (select case when s.id_share_of <> 0 then s.id_share_of else s.id end from accounts_dep.smena s where s.id = %1))SQL";

// The "OK" cells: bold, green for an accepted record, red otherwise.
class OkDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // HighlightedText gets the same colour as Text, so a selected row keeps its green or red mark.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString v = index.data().toString().trimmed();
        const bool accepted = v == QLatin1String("ok") || v == QStringLiteral("да");
        option->font.setBold(true);
        const QColor c = accepted ? QColor(0, 128, 0) : QColor(Qt::red);
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
    }
};

// Sort texts by column: ascending, descending.
struct SortTexts
{
    const char *asc;
    const char *desc;
};
// The keys are grid column indexes. Columns 4, 5, 7 and 9 have no entry, so clicking their titles
// does nothing. Every order ends in id, and most also in marka and fio, so rows with equal keys
// keep a fixed order.
const QHash<int, SortTexts> &sortTexts()
{
    static const QHash<int, SortTexts> texts{
        {0, {"fio, id ASC", "fio DESC, id ASC"}},
        {1, {"marka, fio, id ASC", "marka DESC, fio, id ASC"}},
        {2, {"vid_oper, marka, fio, id ASC", "vid_oper DESC, marka, fio, id ASC"}},
        {3, {"nmn, marka, fio, id ASC", "nmn DESC, marka, fio, id ASC"}},
        {6, {"kol_vo, marka, fio, id ASC", "kol_vo DESC, marka, fio, id ASC"}},
        {8, {"summa, marka, fio, id ASC", "summa DESC, marka, fio, id ASC"}},
        {10, {"ok, marka, fio, id ASC", "ok DESC, marka, fio, id ASC"}},
        {11, {"vvod, marka, fio, id ASC", "vvod DESC, marka, fio, id ASC"}},
        {12, {"id_doc, marka, fio, id ASC", "id_doc DESC, marka, fio, id ASC"}},
    };
    return texts;
}

// The order matches CurrentShift 1 to 4, the same mapping shiftSet uses.
QList<Dataset *> shiftSets()
{
    return {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4};
}

bool weekend(const QDate &d)
{
    // Qt numbers the days 1 to 7 starting on Monday, so 6 and 7 are Saturday and Sunday.
    return d.dayOfWeek() >= 6;
}

// Runs with the hourglass cursor.
template <class F> void busy(F f)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored in a destructor, so an exception thrown from f does not leave the
    // hourglass on.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    f();
}

} // namespace

TForm45::TForm45(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm45>())
{
    m_ui->setupUi(this);
    // The materials the record consumes (none but at the operations that take the line's material
    // or paint) for which no use is entered yet.
    smena_gds_use_cnt = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("smena_gds_use_cnt"),
        QStringLiteral(
            R"SQL(select count(*) as id_cnt from accounts_dep.get_gds_from_by_smena(:id_smena) g where not exists (select 1 from accounts_dep.smena_gds_use sgu where sgu.id_smena = :id_smena and sgu.id_gds_use = g.id))SQL"),
        this);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The dialog has no main-window menu bar, so the bar is placed through the layout.
    m_ui->mainLayout->setMenuBar(MainMenu1);
    buildMenu();

    DBGrid *grid = m_ui->DBGrid2;
    // The grid starts on shift 1's dataset; RadioButtonClick swaps it.
    grid->setDataset(DataModule6->Smena1);
    grid->setColumns({{QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250},
                      {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260},
                      {QStringLiteral("vid_oper"), QStringLiteral("Операция"), 155},
                      {QStringLiteral("nmn"), QStringLiteral("Вид"), 157},
                      {QStringLiteral("s_caption_color"), QStringLiteral("Цвет"), 176, true},
                      {QStringLiteral("time"), QStringLiteral("Часы")},
                      {QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 57},
                      {QStringLiteral("brak"), QStringLiteral("Брак"), 49},
                      DBGrid::moneyColumn(QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 78),
                      {QStringLiteral("prize"), QStringLiteral("Премия (%)"), -1, false, false},
                      {QStringLiteral("ok"), QStringLiteral("OK"), 37, true},
                      {QStringLiteral("vvod"), QStringLiteral("Заведен"), 72, true},
                      {QStringLiteral("id_doc"), QStringLiteral("№ ЗВП"), 65}});
    grid->setTitlesBold(true);
    // Title clicks are handled by DBGrid2TitleClick, which sets the dataset's sort text, instead
    // of the grid sorting by itself.
    grid->setSortByTitle(false);
    grid->setItemDelegateForColumn(OkColumn, new OkDelegate(grid));
    setUpTotals();
    applyConventions();

    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button5Click));
    connect(m_ui->Button8, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button8Click));
    connect(m_ui->Button9, &QPushButton::clicked, this, Platform::handler(this, &TForm45::Button9Click));
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm45::DBGrid2DblClick));
    connect(grid, &DBGrid::titleClick, this, Platform::handler(this, &TForm45::DBGrid2TitleClick));
    connect(m_ui->DateT, &QDateEdit::dateChanged, this, [this] {
        // FormShow raises this flag while it sets today's date, because it reopens the sets
        // itself; without the flag every set would be reloaded twice.
        if (!m_settingDate)
            Platform::guard([this] { DateTChange(); });
    });
    connect(m_ui->CBox1, &QCheckBox::toggled, this, [this] { markDayOff(); });
    // A day off turns the caption bold: the box keeps room for it in the row.
    QFont bold = m_ui->CBox1->font();
    bold.setBold(true);
    // The minimum width adds the extra width of the caption in bold, plus 8, to the normal size
    // hint. Checking the box then does not resize the row.
    m_ui->CBox1->setMinimumWidth(m_ui->CBox1->sizeHint().width() + 8 +
                                 QFontMetrics(bold).horizontalAdvance(m_ui->CBox1->text()) -
                                 m_ui->CBox1->fontMetrics().horizontalAdvance(m_ui->CBox1->text()));
    const QList<QRadioButton *> radios{m_ui->RadioButton1, m_ui->RadioButton2, m_ui->RadioButton3,
                                       m_ui->RadioButton4};
    for (int i = 0; i < radios.size(); ++i)
        connect(radios[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Toggling fires for the radio that turns off as well; only the one turning on
            // switches the shift.
            if (on)
                Platform::guard([this, i] { RadioButtonClick(i + 1); });
        });
}

TForm45::~TForm45() = default;

// Every action, including each submenu's own action, is stored in m_items under its object name so
// that item() can find it.
void TForm45::buildMenu()
{
    const auto add = [this](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        m_items.insert(a->objectName(), a);
        return a;
    };
    const auto sub = [this](const char *name, const QString &caption) {
        QMenu *menu = MainMenu1->addMenu(caption);
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        m_items.insert(menu->menuAction()->objectName(), menu->menuAction());
        return menu;
    };
    // The timesheets and the summary reports.
    const auto open = [this](QAction *a, std::function<void()> opener) {
        connect(a, &QAction::triggered, this, [opener] { Platform::guard(opener); });
    };
    QMenu *n11 = sub("N11", QStringLiteral("Табель"));
    open(add(n11, "N9", QStringLiteral("Табель сделка")), [] { TForm78::OpenView(TForm78::Piecework); });
    open(add(n11, "N13", QStringLiteral("Табель по сменам")),
         [this] { TForm19::OpenFor(m_ui->DateT->date()); });
    open(add(n11, "N14", QStringLiteral("Табель хоз. работ")), [] { TForm78::OpenView(TForm78::Auxiliary); });
    open(add(n11, "N15", QStringLiteral("Табель ср. сдельная")), [] { TForm78::OpenView(TForm78::Average); });
    open(add(n11, "N17", QStringLiteral("Общий табель")), [] { TForm78::OpenView(TForm78::AllHours); });
    QMenu *n7 = sub("N7", QStringLiteral("Отчеты"));
    open(add(n7, "N10", QStringLiteral("Сводные отчеты")), [] { TForm18::OpenPreviousMonth(); });
    // N12 and N16 are created hidden and have no handler; they can still be reached through
    // item().
    add(nullptr, "N12", QStringLiteral("Импорт"))->setVisible(false);
    add(nullptr, "N16", QStringLiteral("Структура БД"))->setVisible(false);
    connect(add(nullptr, "N5", QStringLiteral("Выход")), &QAction::triggered, this, &QDialog::reject);
}

QAction *TForm45::item(const QString &name) const
{
    // An unknown name gives nullptr.
    return m_items.value(name);
}

// Without edit rights the change and delete buttons are hidden as well as disabled, while add and
// the hour records are only disabled.
void TForm45::setLogRights(bool edit, bool accept)
{
    m_ui->Button1->setEnabled(edit);
    m_ui->Button9->setEnabled(edit);
    // Changing and deleting records belong to those who enter them.
    for (QPushButton *b : {m_ui->Button2, m_ui->Button3}) {
        b->setVisible(edit);
        b->setEnabled(edit);
    }
    m_ui->Button5->setEnabled(accept);
}

void TForm45::restrictForEconom()
{
    // Button4 (close) and Button5 (accept) are not in this list, so they keep their state.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->RadioButton1, m_ui->RadioButton2,
             m_ui->RadioButton3, m_ui->RadioButton4, m_ui->CBox1, m_ui->Button8, m_ui->Button9, m_ui->DBGrid2,
             m_ui->DateT})
        w->setEnabled(false);
}

Dataset *TForm45::shiftSet() const
{
    // Any value other than 2, 3 or 4 falls back to shift 1.
    switch (CurrentShift) {
    case 2:
        return DataModule6->Smena2;
    case 3:
        return DataModule6->Smena3;
    case 4:
        return DataModule6->Smena4;
    default:
        return DataModule6->Smena1;
    }
}

void TForm45::markDayOff()
{
    QFont f = m_ui->CBox1->font();
    f.setBold(m_ui->CBox1->isChecked());
    m_ui->CBox1->setFont(f);
    m_ui->CBox1->setStyleSheet(m_ui->CBox1->isChecked() ? QStringLiteral("background-color: red;")
                                                        : QString());
}

// Once per showing: today, and shift 1's list. (Returning from the entry window keeps the day
// the foreman chose, so the records he enters stay in view.)
void TForm45::FormShow()
{
    // All four sets are closed and given the new day before any of them opens. Each open fires
    // reset and so showDayTotals, and the day line appears only once the last set is open.
    const QDate today = QDate::currentDate();
    m_settingDate = true;
    m_ui->DateT->setDate(today);
    m_settingDate = false;
    // A weekend checks the day-off box, which also restyles it through markDayOff.
    m_ui->CBox1->setChecked(weekend(today));
    for (Dataset *s : shiftSets()) {
        s->close();
        s->setParam(QStringLiteral("data"), today);
    }
    // Every shift of the day: the footer's day totals count them all.
    for (Dataset *s : shiftSets())
        s->open();
}

// The footer sums the shown shift under its columns (hours, pieces, rejects, pay); the day's
// pieces, rejects and pay (the shifts' own "Итого (р.)" figures added up) stand under the product.
void TForm45::setUpTotals()
{
    DBGrid *grid = m_ui->DBGrid2;
    QVector<DBGrid::Column> columns = grid->columns();
    // The existing columns are read back and only the total flag is changed, so widths and titles
    // stay as the constructor set them.
    for (const char *field : {"time", "kol_vo", "brak", "summa"}) {
        for (DBGrid::Column &c : columns) {
            if (c.field == QLatin1String(field))
                c.total = DBGrid::Total::Sum;
        }
    }
    grid->setColumns(columns);
    grid->setFooterText(QStringLiteral("fio"), QStringLiteral("Итого за смену"));
    for (Dataset *set : shiftSets())
        connect(set, &Dataset::reset, this, &TForm45::showDayTotals);
}

void TForm45::showDayTotals()
{
    // Decimal sums avoid float drift. Each row's raw text is parsed directly, and a missing field
    // is skipped.
    Numbers::Decimal pieces, rejects, pay;
    bool all = true;
    for (const Dataset *set : shiftSets()) {
        if (!set->active()) {
            all = false;
            continue;
        }
        const auto sum = [set](const char *name, Numbers::Decimal &into, bool money) {
            const int field = set->fieldIndex(QLatin1String(name));
            for (int r = 0; field >= 0 && r < set->recordCount(); ++r) {
                const QByteArrayView raw = set->raw(r, field);
                const auto value = Numbers::Decimal::fromText(QString::fromLatin1(raw.data(), raw.size()));
                // Pay is rounded to 2 places per row before adding, to match the per-shift totals.
                // For example, 10.004 and 2.336 give 10.00 + 2.34 = 12.34.
                into += money ? value.rounded(2) : value;
            }
        };
        sum("kol_vo", pieces, false);
        sum("brak", rejects, false);
        sum("summa", pay, true);
    }
    // The day line is blank while any shift set is closed, so it never shows a partial day.
    m_ui->DBGrid2->setFooterText(QStringLiteral("marka"),
                                 all ? QStringLiteral("За день: %1 шт., брак %2, %3 р.")
                                           .arg(pieces.toGeneral(), rejects.toGeneral(), pay.toFixed(2))
                                     : QString());
}

void TForm45::DateTChange()
{
    const QDate day = m_ui->DateT->date();
    // All four sets are reloaded for the new day, not just the shown one, because the footer needs
    // them all.
    busy([&] {
        for (Dataset *s : shiftSets()) {
            s->close();
            s->setParam(QStringLiteral("data"), day);
            s->open();
        }
    });
    // The day-off box is reset to the weekend default for the new day; the foreman can still
    // change it.
    m_ui->CBox1->setChecked(weekend(day));
    m_ui->DBGrid2->setFocus();
}

void TForm45::RadioButtonClick(int shift)
{
    const QList<QRadioButton *> radios{m_ui->RadioButton1, m_ui->RadioButton2, m_ui->RadioButton3,
                                       m_ui->RadioButton4};
    CurrentShift = shift;
    // Only the grid's dataset changes; all four sets stay open for the day totals.
    m_ui->DBGrid2->setDataset(shiftSet());
    for (int i = 0; i < radios.size(); ++i) {
        QFont f = radios[i]->font();
        f.setBold(i + 1 == shift);
        radios[i]->setFont(f);
        radios[i]->setStyleSheet(i + 1 == shift ? QStringLiteral("color: green;") : QString());
    }
}

void TForm45::Button8Click()
{
    // Reopens with the current day parameter, to pick up changes made from other workstations.
    busy([] {
        for (Dataset *s : shiftSets()) {
            s->close();
            s->open();
        }
    });
}

// The only way to the hour records of auxiliary and average-piecework work: the foreman's day.
void TForm45::Button9Click()
{
    Form76->showForDate(m_ui->DateT->date());
}

void TForm45::Button1Click()
{
    Dataset *set = shiftSet();
    // Form11 is a shared window, so every field the other modes fill has to be cleared here for
    // new entry (Tag 1), with ids set to 0.
    Ui::TForm11 *entry = Form11->ui();
    entry->DTimeP->setDate(m_ui->DateT->date());
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{entry->Edit1, entry->Edit3, entry->Edit5,
                                                           entry->Edit7, entry->Edit8})
        e->clear();
    entry->Edit4->setText(QStringLiteral("0"));
    entry->Edit6->setText(QStringLiteral("0"));
    Form11->setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    Form11->Tag = 1;
    Form11->app_spec->open();
    Form11->app_doc_by_gds->close();
    // Parameter 0 loads the request list before any product is chosen.
    Form11->app_doc_by_gds->setParam(QStringLiteral("id_ii"), 0);
    Form11->app_doc_by_gds->open();
    entry->LCB_id_doc->clearKey();
    entry->LCB_id_doc_item->clearKey();
    for (QWidget *w : std::initializer_list<QWidget *>{entry->DBGrid2, entry->Button5, entry->Button7,
                                                       entry->Button8, entry->Button9})
        w->setEnabled(false);
    entry->Label10->clear();
    entry->LCB_id_doc->setEnabled(true);
    entry->LCB_id_doc_item->setEnabled(true);
    entry->DBText1->clear();
    Form11->RecordId = 0;
    Form11->OperationId = 0;
    Form11->LineId = 0;
    Form11->RG1Click();
    Platform::showModal(Form11);
    Form11->app_spec->close();
    Form11->app_doc_by_gds->close();
    // The list as it is now, in its sort.
    set = shiftSet();
    // Only the shown shift is reloaded; its reset still refreshes the day line.
    if (!set->param(QStringLiteral("data")).isValid())
        return; // the log has not shown a day yet
    // The sort text is saved before the close and set again after the open, so the user's ordering
    // survives the reload.
    const QString sort = set->sort();
    set->close();
    set->open();
    set->setSort(sort);
}

void TForm45::DBGrid2DblClick()
{
    // These three login names toggle acceptance by double-click: an accepted record is offered for
    // take-back, and any other is accepted. All other users open the record for viewing.
    if (LoginName == QLatin1String("planner1") || LoginName == QLatin1String("planner2") ||
        LoginName == QLatin1String("planner3")) {
        Dataset *set = shiftSet();
        if (set->active() && !set->isEmpty() && isAccepted(set))
            takeBackAcceptance();
        else
            Button5Click();
        return;
    }
    viewRecord();
}

void TForm45::viewRecord()
{
    Dataset *set = shiftSet();
    Ui::TForm11 *entry = Form11->ui();
    // The destructor re-enables GroupBox1, Button1 and Button5 on every exit, including the early
    // return and any exception. This matters because the same window is reused in the new and
    // change modes.
    struct Enable
    {
        Ui::TForm11 *e;
        ~Enable()
        {
            e->GroupBox1->setEnabled(true);
            e->Button1->setEnabled(true);
            e->Button5->setEnabled(true);
        }
    } enableAfter{entry};
    if (!set->active() || set->isEmpty())
        return;
    entry->GroupBox1->setEnabled(false);
    entry->Button1->setEnabled(false);
    // Material use can still be entered for a record not yet accepted (acceptance needs it).
    const QString ok = set->field(QStringLiteral("ok")).asString().trimmed();
    // Button5 in the entry window stays usable only for a record not yet accepted.
    entry->Button5->setEnabled(ok != QLatin1String("ok") && ok != QStringLiteral("да"));
    const int recNo = set->recNo();
    Form11->setWindowTitle(QStringLiteral("Просмотр данных о позиции"));
    Form11->Tag = 3;
    Form11->Price = set->field(QStringLiteral("cena")).asFloat();
    entry->Edit8->setText(Numbers::floatToStr(Numbers::roundHalfEven(Form11->Price, 4)));
    Form11->RecordId = set->field(QStringLiteral("id")).asInt();
    entry->DTimeP->setDate(set->field(QStringLiteral("data")).asDate());
    entry->Edit1->setText(set->field(QStringLiteral("fio")).asString().trimmed());
    entry->Edit3->setText(set->field(QStringLiteral("kol_vo")).asString().trimmed());
    entry->Edit4->setText(set->field(QStringLiteral("brak")).asString().trimmed());
    Form11->WorkerId = set->field(QStringLiteral("w_id")).asInt();
    Form11->ItemId = set->field(QStringLiteral("i_id")).asInt();
    Form11->OperationId = set->field(QStringLiteral("o_id")).asInt();
    entry->Edit6->setText(set->field(QStringLiteral("time")).asString().trimmed());
    entry->DBText1->setText(set->field(QStringLiteral("vid_oper")).asString());
    const QString record = QString::number(Form11->RecordId);

    // The lookups must be restored after the modal run; restoreRecordLookups below does that.
    showRecordLookups(Form11->RecordId);

    const double pieces = set->field(QStringLiteral("kol_vo")).asFloat();
    // The amount shown is pieces times price at 4 places; for example 12 × 3.125 = 37.5.
    entry->Edit5->setText(Numbers::floatToStr(Numbers::roundHalfEven(pieces * Form11->Price, 4)));
    entry->Button9->setEnabled(false);
    entry->Label10->setText(record);
    Platform::showModal(Form11);

    restoreRecordLookups();
    Form11->RecordId = 0;
    // The cursor returns to the row that was viewed.
    set->setRecNo(recNo);
}

void TForm45::Button5Click()
{
    Dataset *set = shiftSet();
    if (!set->active() || set->isEmpty())
        return;
    const QString ok = set->field(QStringLiteral("ok")).asString().trimmed();
    // An accepted record is not accepted again.
    if (ok != QLatin1String("ok") && ok != QStringLiteral("да")) {
        // Acceptance is refused while any of the record's materials has no use entered.
        const int id = set->field(QStringLiteral("id")).asInt();
        smena_gds_use_cnt->close();
        smena_gds_use_cnt->setParam(QStringLiteral("id_smena"), id);
        smena_gds_use_cnt->open();
        const qint64 missing = smena_gds_use_cnt->field(QStringLiteral("id_cnt")).asInteger();
        smena_gds_use_cnt->close();
        // In the refusal case the code falls through to the reopen at the end, so the list still
        // refreshes.
        if (missing > 0) {
            Platform::showError(QStringLiteral("Не заведен расход ТМЦ!"));
        } else {
            bool gone = false;
            {
                Action action(DataModule6->ADO_DB);
                DataModule6->ADO_DB->query(QStringLiteral("select accounts_dep.smena__accept_row_hwo(") +
                                           QString::number(id) + QStringLiteral(")\r\n"));
                // Taken back or changed meanwhile on another workstation: nothing to accept.
                gone =
                    DataModule6->ADO_DB
                        ->query(QStringLiteral("select count(*) from accounts_dep.smena where id=%1").arg(id))
                        ->text(0, 0)
                        .toInt() == 0;
                action.commit();
            }
            if (gone) {
                Catalog::reopenAt(set, set->recNo());
                Platform::showError(RecordGone);
                return;
            }
        }
    }
    // An accepted record is only reloaded here; this also refreshes the list after a successful
    // accept.
    Catalog::reopenAt(set, set->recNo());
}

void TForm45::DBGrid2TitleClick(int column)
{
    Dataset *set = shiftSet();
    const auto it = sortTexts().constFind(column);
    if (it == sortTexts().constEnd())
        return;
    // The direction is read from the current sort text whatever column it holds. After "fio DESC,
    // id ASC", for example, clicking column 6 gives "kol_vo, marka, fio, id ASC".
    const bool descNow = set->sort().contains(QLatin1String("DESC"));
    set->setSort(QString::fromLatin1(descNow ? it->asc : it->desc));
}

// Form11's two lookup queries are saved into members and replaced with queries limited to this
// record's request and line. The combo boxes then show this record's values with the key set to
// the first row, or cleared when nothing is found. Calling this twice without restoreRecordLookups
// in between would overwrite the saved SQL.
void TForm45::showRecordLookups(int record)
{
    Ui::TForm11 *entry = Form11->ui();
    const QString id = QString::number(record);
    Dataset *req = Form11->v_mnf_requisition;
    m_requisitionSql = req->sql();
    req->close();
    req->setSql(
        QStringLiteral("select format('Заявка № %s от %s', doc.s_number, to_char(doc.d_date, "
                       "'dd.mm.yyyy')) as s_caption, doc.id as id from accounts_dep.smena smena inner "
                       "join mnf_doc.doc doc on doc.id = smena.id_doc where smena.id = ") +
        id);
    req->open();
    req->first();
    entry->LCB_id_doc->setListSource(req, QStringLiteral("id"), QStringLiteral("s_caption"));
    entry->LCB_id_doc->setKeyValue(req->isEmpty() ? QVariant() : req->field(QStringLiteral("id")).value());

    Dataset *item = Form11->v_mnf_requisition_item;
    m_requisitionItemSql = item->sql();
    item->close();
    item->setSql(
        QStringLiteral("select id::t_id, s_caption, 0::t_id as id_doc, 0::t_id as id_gds, 0::t_float "
                       "as f_qty, 0::t_code as s_gds_mc from "
                       "accounts_dep.get_doc_item_caption_by_smena(") +
        id + QStringLiteral(")"));
    item->open();
    item->first();
    entry->LCB_id_doc_item->setListSource(item, QStringLiteral("id"), QStringLiteral("s_caption"));
    entry->LCB_id_doc_item->setKeyValue(item->isEmpty() ? QVariant()
                                                        : item->field(QStringLiteral("id")).value());
}

void TForm45::restoreRecordLookups()
{
    Ui::TForm11 *entry = Form11->ui();
    // The list sources are detached first, so the combo boxes do not keep pointing at the sets
    // while they close. The sets are left closed with their original SQL restored.
    entry->LCB_id_doc->setListSource(nullptr);
    entry->LCB_id_doc_item->setListSource(nullptr);
    Form11->v_mnf_requisition->close();
    Form11->v_mnf_requisition->setSql(m_requisitionSql);
    Form11->v_mnf_requisition_item->close();
    Form11->v_mnf_requisition_item->setSql(m_requisitionItemSql);
}

// The record entered anew in its place, in the entry window's change mode: the line and the
// operation stay, the worker, date, pieces, rejects and hours can change; the record's crew
// shares the new one.
void TForm45::Button2Click()
{
    Dataset *set = shiftSet();
    if (!set->active() || set->isEmpty())
        return;
    if (isAccepted(set)) {
        Platform::showError(AcceptedRecord);
        return;
    }
    const int recNo = set->recNo();
    // The record is read again from the server by id, mapping a crew share to its head record, so
    // the change starts from current data rather than the grid's copy. The result columns are: 0
    // id, 1 worker, 2 name, 3 day, 4 pieces, 5 rejects, 6 hours, 7 line, 8 product, 9 operation,
    // 10 request, 11 price, 12 operation remainder, 13 ok.
    const auto rec = DataModule6->ADO_DB->query(
        QString::fromUtf8(EnteredRecordSql).arg(set->field(QStringLiteral("id")).asInt()));
    if (rec->rowCount() == 0) {
        Catalog::reopenAt(set, recNo);
        Platform::showError(RecordGone);
        return;
    }
    // The acceptance is checked again on the fresh row, since it may have been accepted after the
    // grid was loaded.
    const QString ok = rec->text(0, 13);
    if (ok == QLatin1String("ok") || ok == QStringLiteral("да")) {
        Catalog::reopenAt(set, recNo);
        Platform::showError(AcceptedRecord);
        return;
    }
    const auto number = [&](int col) { return Numbers::readNumber(rec->text(0, col)).value_or(0); };
    const int record = rec->text(0, 0).toInt();
    const double pieces = number(4);

    Ui::TForm11 *entry = Form11->ui();
    Form11->setWindowTitle(QStringLiteral("Изменение данных о позиции"));
    Form11->Tag = 2;
    // RecordId starts at 0. After the modal run, a nonzero RecordId means the entry window saved a
    // new record, and the list is reopened on that id.
    Form11->RecordId = 0;
    Form11->ChangedRecordId = record;
    Form11->ChangedRecordDay = QDate::fromString(rec->text(0, 3), QStringLiteral("dd.MM.yyyy"));
    Form11->WorkerId = rec->text(0, 1).toInt();
    Form11->SavedWorkerId = 0;
    Form11->ChosenPersonId = 0;
    Form11->LineId = rec->text(0, 7).toInt();
    Form11->ItemId = rec->text(0, 8).toInt();
    Form11->OperationId = rec->text(0, 9).toInt();
    Form11->RequestId = rec->text(0, 10).toInt();
    Form11->BasePrice = Form11->Price = number(11);
    // What the operation has left once this record is taken back.
    Form11->LineRemaining = Numbers::roundHalfEven(number(12) + pieces, 6);
    entry->DTimeP->setDate(Form11->ChangedRecordDay);
    entry->Edit1->setText(rec->text(0, 2).trimmed());
    entry->Edit3->setText(Numbers::floatToStr(pieces));
    entry->Edit4->setText(rec->text(0, 5));
    entry->Edit6->setText(rec->text(0, 6));
    entry->Edit7->setText(Numbers::floatToStr(Form11->Price));
    entry->Edit8->setText(Numbers::floatToStr(Form11->Price));
    entry->Edit5->setText(Numbers::floatToStr(Numbers::roundHalfEven(pieces * Form11->Price, 4)));
    entry->DBText1->setText(set->field(QStringLiteral("vid_oper")).asString());
    entry->Label10->setText(QString::number(record));
    Form11->tp_operation->close();
    showRecordLookups(record);
    // The request and line stay fixed in change mode; they are enabled again after the modal run
    // for the other modes.
    entry->LCB_id_doc->setEnabled(false);
    entry->LCB_id_doc_item->setEnabled(false);
    entry->Edit1->setEnabled(true);
    entry->Button3->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{entry->DBGrid2, entry->Button5, entry->Button7,
                                                       entry->Button8, entry->Button9})
        w->setEnabled(false);
    Platform::showModal(Form11);

    restoreRecordLookups();
    entry->LCB_id_doc->setEnabled(true);
    entry->LCB_id_doc_item->setEnabled(true);
    const int changed = Form11->RecordId;
    Form11->RecordId = 0;
    Form11->ChangedRecordId = 0;
    set = shiftSet();
    if (changed != 0)
        Catalog::reopenOnId(set, changed);
    else
        Catalog::reopenAt(set, recNo);
}

// The record taken back, with all it moved (the server's take_back_record).
void TForm45::Button3Click()
{
    Dataset *set = shiftSet();
    if (!set->active() || set->isEmpty())
        return;
    if (isAccepted(set)) {
        Platform::showError(AcceptedRecord);
        return;
    }
    const int recNo = set->recNo();
    // The journal text is built before the record is gone, from the grid row's id and day.
    const int id = set->field(QStringLiteral("id")).asInt();
    const QString document =
        QStringLiteral("Запись смены № %1 от %2")
            .arg(id)
            .arg(set->field(QStringLiteral("data")).asDate().toString(QStringLiteral("dd.MM.yyyy")));
    if (!Platform::askDelete(QStringLiteral("Удалить запись: %1, %2, %3, %4?")
                                 .arg(set->field(QStringLiteral("fio")).asString().trimmed(),
                                      set->field(QStringLiteral("marka")).asString().trimmed(),
                                      set->field(QStringLiteral("vid_oper")).asString().trimmed(),
                                      set->field(QStringLiteral("kol_vo")).asString().trimmed())))
        return;
    try {
        Connection *db = DataModule6->ADO_DB;
        Action action(db);
        // The journal note is written inside the same Action as the take-back and committed
        // together with it.
        Journal::note(db, QStringLiteral("Отмена записи смены"), document);
        db->query(QStringLiteral("select accounts_dep.take_back_record(%1)").arg(id));
        action.commit();
    } catch (const DbError &) {
        // The list as it is now, whatever the refusal.
        Catalog::reopenAt(set, recNo);
        throw;
    }
    Catalog::reopenAt(set, recNo);
}

// Called from the double-click only for an accepted row. The server returns 0 when the acceptance
// was already removed elsewhere, and the list is reopened in either case.
void TForm45::takeBackAcceptance()
{
    Dataset *set = shiftSet();
    const int recNo = set->recNo();
    const int id = set->field(QStringLiteral("id")).asInt();
    if (!Platform::askWarning(
            QStringLiteral("Запись принята. Снять приёмку, чтобы запись можно было изменить?")))
        return;
    int reopened = 0;
    {
        Connection *db = DataModule6->ADO_DB;
        Action action(db);
        reopened = db->query(QStringLiteral("select accounts_dep.smena__unaccept_row(%1)").arg(id))
                       ->text(0, 0)
                       .toInt();
        action.commit();
    }
    Catalog::reopenAt(set, recNo);
    if (reopened == 0)
        Platform::showError(QStringLiteral("Приёмка записи уже снята на другом рабочем месте!"));
}
