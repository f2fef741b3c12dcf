/*
 * Keeps one day's hour records in step with the workers' timesheet cells. The dataset fatigue is
 * reopened for the date in DTPcker1 through openFor. Adding and changing fill Form77 and set its
 * Tag. Form77 then writes the record, calls syncTimesheetDay and calls reloadList here. Deleting
 * and the monthly rate recalculation each run inside their own Action and commit before the list
 * is reloaded. syncTimesheetDay is static and is called inside an Action from both forms.
 */
#include "shopfloor/Unit76.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "shopfloor/Unit77.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit76.h"
#include "ui_Unit77.h"

#include <QSignalBlocker>

// Form77 reaches this window through this pointer to read the picked date, the day-off box and
// ShiftNumber.
TForm76 *Form76 = nullptr;

namespace {

// Lists the records of :d_date with the worker's name, the item caption and the kind's name. summ
// is cnt*price, and the holiday and night flags are turned into '+' or an empty mark. Rows are
// ordered by fio and then id, so a record number points at the same place after a reload.
const char *const DayRecordsSql =
    R"SQL(select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and o.i_id >=7777 and o.vid >=7777 and f.d_date = :d_date order by p.fio, f.id)SQL";

// The day's hours of one worker, kind and day/night side.
const char *const DayHoursSql =
    R"SQL(select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = %1 and f.id_o = %2 and f.i_night = %3 and f.d_date = %4)SQL";

// Every average-piecework record of the month gets its worker's piece earnings per hour on the
// record's product group in that month (a day-off record counts the doubled piece rate); 0 when
// the worker has no piecework hours there.
const char *const AverageRateSql =
    R"SQL(UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  coalesce(sum((s.kol_vo-s.brak)*(s.cena+s.cena*f.i_holiday))/sum(time),0)::numeric(10,2) end as price  from cmn_classifier.item i, accounts_dep.smena s, accounts_dep.izdel gas, accounts_dep.person p where i.id_level =2 and s.i_id = gas.id and gas.id_class_item =i.id  and s.data<%3 and s.data>=%4 and p.id=s.w_id and p.id=f.id_p and i.id=f.id_nom group by i.s_caption, i.id, p.id order by fio),0) where i_mnth = %1 and i_year = %2 and id_o =7778)SQL";

// Turns the date into the ISO form yyyy-MM-dd wrapped as date '…', so it can be pasted straight
// into SQL text.
QString dateLiteral(const QDate &date)
{
    return QStringLiteral("date '") + date.toString(Qt::ISODate) + QLatin1Char('\'');
}

} // namespace

TForm76::TForm76(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm76>())
{
    m_ui->setupUi(this);
    // The dataset is parented to the form, so it lives as long as the window.
    fatigue =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("fatigue"), QString::fromUtf8(DayRecordsSql), this);
    DBGrid *grid = m_ui->DBGrid1;
    grid->setDataset(fatigue);
    grid->setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 220},
                      {QStringLiteral("s_caption"), QStringLiteral("Номенклатура"), 170},
                      {QStringLiteral("vid"), QStringLiteral("Работа"), 120},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 80),
                      {QStringLiteral("cnt"), QStringLiteral("Кол-во"), 60},
                      DBGrid::moneyColumn(QStringLiteral("summ"), QStringLiteral("Итого"), 90),
                      {QStringLiteral("s_holiday"), QStringLiteral("Вых."), 45, true},
                      {QStringLiteral("s_night"), QStringLiteral("Ноч."), 45, true}});
    m_ui->DTPcker1->setDate(QDate::currentDate());
    applyConventions();
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm76::Button5Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, Platform::handler(this, &TForm76::Button6Click));
    connect(m_ui->Button7, &QPushButton::clicked, this, Platform::handler(this, &TForm76::Button7Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm76::Button1Click));
    connect(m_ui->Button8, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row opens that record for change, the same as Button6.
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm76::Button6Click));
    connect(m_ui->DTPcker1, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm76::DTPcker1Change));
    // Toggling the box only restyles it. The list is not reopened, because the day-off flag is not
    // part of the query.
    connect(m_ui->CBox1, &QCheckBox::toggled, this, [this] { Platform::guard([this] { CBox1Click(); }); });
}

TForm76::~TForm76() = default;

void TForm76::showForDate(const QDate &date)
{
    // Blocks dateChanged so that DTPcker1Change does not open the list while the date is being set
    // here. The day-off box is set by hand on the next lines instead.
    const QSignalBlocker quiet(m_ui->DTPcker1);
    m_ui->DTPcker1->setDate(date);
    const int weekday = date.dayOfWeek();
    // Qt numbers Monday as 1, so 6 and 7 are Saturday and Sunday. A Saturday gives 6 and the box
    // is ticked.
    m_ui->CBox1->setChecked(weekday == 6 || weekday == 7);
    Platform::showModal(this);
    // Once the modal window closes, the day's records are released.
    fatigue->close();
}

void TForm76::openFor(const QDate &date)
{
    // The dataset is closed before the parameter changes, so the next open runs with the new date.
    fatigue->close();
    fatigue->setParam(QStringLiteral("d_date"), date);
    fatigue->open();
}

void TForm76::FormActivate()
{
    // Any filter left on the dataset is dropped before the reopen, so every record of the day
    // shows.
    fatigue->setFiltered(false);
    openFor(m_ui->DTPcker1->date());
    ShiftNumber = 1;
}

void TForm76::reloadList()
{
    // Record number 0 means there was nothing to return to, either because the list was closed or
    // no row was current.
    const int recNo = fatigue->active() ? fatigue->recNo() : 0;
    openFor(m_ui->DTPcker1->date());
    // The cursor goes back to the same position in the fio, id order. After a delete, that is the
    // row that followed the deleted one.
    if (recNo > 0 && !fatigue->isEmpty())
        fatigue->setRecNo(recNo);
}

void TForm76::DTPcker1Change(const QDate &date)
{
    const int weekday = date.dayOfWeek();
    // Setting the box fires toggled, which restyles it through CBox1Click.
    m_ui->CBox1->setChecked(weekday == 6 || weekday == 7);
    openFor(date);
}

void TForm76::CBox1Click()
{
    // A day off stands out: its rates are doubled.
    QFont font = m_ui->CBox1->font();
    font.setBold(m_ui->CBox1->isChecked());
    m_ui->CBox1->setFont(font);
    m_ui->CBox1->setStyleSheet(m_ui->CBox1->isChecked() ? QStringLiteral("color: red;") : QString());
}

void TForm76::syncTimesheetDay(int worker, int kind, int night, const QDate &date, bool mayAdd)
{
    Command *cmd = DataModule6->H_Tabel_ins;
    // One writer at a time per worker's hours: two first records of a month make one row.
    cmd->execute(QStringLiteral("select accounts_dep.lock_worker(%1)").arg(worker));
    // A parenthesised subquery, so it can serve both as the value in the update and as the source
    // row of the insert. coalesce gives 0 when no records remain.
    const QString hours =
        QStringLiteral("(") +
        QString::fromUtf8(DayHoursSql).arg(worker).arg(kind).arg(night).arg(dateLiteral(date)) +
        QStringLiteral(")");
    // The cell is a column named after the day of the month: the 17th gives column d17.
    const QString day = QStringLiteral("d") + QString::number(date.day());
    const QString row = QStringLiteral(" where w_id=%1 and i_type=%2 and month=%3 and year=%4 and i_night=%5")
                            .arg(worker)
                            .arg(kind)
                            .arg(date.month())
                            .arg(date.year())
                            .arg(night);
    // execute returns the number of rows it changed. 0 means the worker has no timesheet row yet
    // for this month, kind and night side.
    const qint64 updated = cmd->execute(QStringLiteral("update accounts_dep.h_tabel set ") + day +
                                        QLatin1Char('=') + hours + row);
    // The insert selects from the subquery with h > 0, so no empty row is ever created. Example:
    // records of 3 and 5 hours give a new row with d17 = 8. A delete passes mayAdd false and only
    // updates an existing row, possibly down to 0.
    if (updated == 0 && mayAdd)
        cmd->execute(QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, month, year, ") + day +
                     QStringLiteral(", i_night) select %1, %2, %3, %4, h, %5 from ")
                         .arg(kind)
                         .arg(worker)
                         .arg(date.month())
                         .arg(date.year())
                         .arg(night) +
                     hours + QStringLiteral(" as t(h) where h > 0"));
}

void TForm76::Button5Click()
{
    Ui::TForm77 *card = Form77->ui();
    // Tag 0 makes Form77's save insert a new record.
    Form77->Tag = 0;
    Form77->type_work->close();
    // cnt 0 makes the summ column of each kind 0 for a new record.
    Form77->type_work->setParam(QStringLiteral("cnt"), 0);
    Form77->type_work->open();
    card->Edit1->clear();
    card->Edit2->clear();
    card->Edit6->setText(QStringLiteral("0"));
    card->CBox1->setChecked(false);
    card->CBox1->setEnabled(true);
    // Zeroed ids make Form77 refuse to save until a worker and a group are chosen.
    Form77->WorkerId = 0;
    Form77->GroupId = 0;
    Form77->EditId = 0;
    // New records default to kind 7777. cb_type_workChange is then called directly, so the price
    // and sum boxes show that kind's rate.
    card->cb_type_work->setKeyValue(7777);
    Form77->cb_type_workChange();
    Platform::showModal(Form77);
    // type_work is only kept open while the card is shown.
    Form77->type_work->close();
}

void TForm76::Button6Click()
{
    if (!fatigue->active() || fatigue->isEmpty())
        return;
    Ui::TForm77 *card = Form77->ui();
    // Tag 1 makes Form77's save update the record whose id is in EditId.
    Form77->Tag = 1;
    Form77->type_work->close();
    // The record's hours go into :cnt, so each kind's summ matches what the record would cost.
    Form77->type_work->setParam(QStringLiteral("cnt"), fatigue->field(QStringLiteral("cnt")).asInt());
    Form77->type_work->open();
    card->Edit1->setText(fatigue->field(QStringLiteral("fio")).asString().trimmed());
    card->Edit2->setText(fatigue->field(QStringLiteral("s_caption")).asString().trimmed());
    card->Edit6->setText(fatigue->field(QStringLiteral("cnt")).asString());
    Form77->GroupId = fatigue->field(QStringLiteral("id_nom")).asInt();
    Form77->WorkerId = fatigue->field(QStringLiteral("id_p")).asInt();
    Form77->EditId = fatigue->field(QStringLiteral("id")).asInt();
    card->cb_type_work->setKeyValue(fatigue->field(QStringLiteral("id_o")).asInt());
    Form77->cb_type_workChange();
    // The day or night side of a record stays what it was.
    card->CBox1->setChecked(fatigue->field(QStringLiteral("i_night")).asInt() != 0);
    card->CBox1->setEnabled(false);
    Platform::showModal(Form77);
    Form77->type_work->close();
}

void TForm76::Button7Click()
{
    if (!fatigue->active() || fatigue->isEmpty())
        return;
    if (!Platform::askDelete(QStringLiteral("Удалить позицию из списка?")))
        return;
    const int id = fatigue->field(QStringLiteral("id")).asInt();
    // Set inside the action's scope and read after it, so the error appears once the action has
    // ended.
    bool gone = false;
    {
        Action action(DataModule6->ADO_DB);
        // The record as it is now, locked: another workstation may have changed its worker, kind
        // or night side since the list was read, and the cell to bring in line is its present one.
        const auto now = DataModule6->ADO_DB->query(
            QStringLiteral(
                "select id_p::int, id_o::int, (i_night<>0)::int, to_char(d_date, 'YYYY-MM-DD') from "
                "accounts_dep.fatigue where id=%1 for update")
                .arg(id));
        // When no row is found, the action is left without a commit and nothing is deleted.
        gone = now->rowCount() == 0;
        if (!gone) {
            const int worker = now->text(0, 0).toInt();
            const int kind = now->text(0, 1).toInt();
            const int night = now->text(0, 2).toInt();
            const QDate date = QDate::fromString(now->text(0, 3), Qt::ISODate);
            DataModule6->cmd_all->execute(QStringLiteral("delete from accounts_dep.fatigue where id=") +
                                          QString::number(id));
            // The cell is recomputed from the records that remain. mayAdd is false, so a delete
            // never creates a timesheet row.
            syncTimesheetDay(worker, kind, night, date, false);
            action.commit();
        }
    }
    // The list is reloaded in both cases, so a record already removed elsewhere drops out of view.
    if (gone)
        Platform::showError(QStringLiteral("Запись уже удалена другим пользователем."));
    reloadList();
}

void TForm76::Button1Click()
{
    const QDate date = m_ui->DTPcker1->date();
    // The month containing the picked day runs from its first day up to, but not including, the
    // first day of the next month. A day in March gives 1 March and 1 April.
    const QDate first(date.year(), date.month(), 1);
    {
        Action action(DataModule6->ADO_DB);
        // %1 and %2 are the month and year of the records to update. The two-argument arg then
        // fills %3 with the upper bound and %4 with the lower bound of the piecework dates. Only
        // the price changes, not the hours, so the timesheet cells are not touched.
        DataModule6->cmd_all->execute(QString::fromUtf8(AverageRateSql)
                                          .arg(date.month())
                                          .arg(date.year())
                                          .arg(dateLiteral(first.addMonths(1)), dateLiteral(first)));
        action.commit();
    }
    reloadList();
}
