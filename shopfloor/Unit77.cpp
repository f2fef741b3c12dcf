/*
 * Entry card for one hour record of Form76's day: the worker and product group come from the
 * catalog windows, the kind from type_work and the hours from Edit6. Form76 fills the card and
 * sets Tag to 0 for an add or 1 for a change of EditId before showing it. Button1Click reads the
 * date, the day-off box and ShiftNumber back from Form76. It then writes the record with its rate
 * computed in SQL, checks the worker's day total, brings the timesheet cells in line and commits,
 * all within one Action.
 */
#include "shopfloor/Unit77.h"

#include "catalogs/Unit28.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "shopfloor/Unit76.h"
#include "ui/Platform.h"
#include "ui_Unit76.h"
#include "ui_Unit77.h"

#include <QRegularExpressionValidator>

TForm77 *Form77 = nullptr;

namespace {

// The two hourly kinds with their norm price. summ is price times :cnt, the hours Form76 passes
// in.
const char *const TypeWorkSql =
    R"SQL(select vo.id, vo.vid, n.price, (n.price*:cnt) as summ from accounts_dep.vid_oper vo,accounts_dep.norm n, accounts_dep.oper o where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id = 7778))SQL";

// The kind's rate per hour, doubled on a day off and raised by a fifth at night; kept exact.
const char *const RateSql =
    R"SQL((select n.price from accounts_dep.norm n, accounts_dep.oper o where n.o_id = o.id and o.vid = %1) * %2)SQL";

} // namespace

TForm77::TForm77(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm77>())
{
    m_ui->setupUi(this);
    type_work =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("type_work"), QString::fromUtf8(TypeWorkSql), this);
    m_ui->cb_type_work->setListSource(type_work, QStringLiteral("id"), QStringLiteral("vid"));
    // At most two digits can be typed. An empty box reads as 0 hours, and the 1 to 24 range is
    // checked only when saving.
    m_ui->Edit6->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), this));
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm77::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm77::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm77::Button3Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cb_type_work, &QComboBox::currentIndexChanged, this,
            [this] { Platform::guard([this] { cb_type_workChange(); }); });
    connect(m_ui->Edit6, &QLineEdit::textChanged, this, [this] { Platform::guard([this] { showSum(); }); });
}

TForm77::~TForm77() = default;

void TForm77::cb_type_workChange()
{
    const QVariant kind = m_ui->cb_type_work->keyValue();
    // If no kind is chosen, the dataset is closed, or the kind is not in the list, both the price
    // and the sum are cleared.
    if (!kind.isValid() || !type_work->active() || !type_work->locate(QStringLiteral("id"), kind)) {
        m_ui->DBEdit1->clear();
        m_ui->DBEdit2->clear();
        return;
    }
    // Shows the base norm price, without the day-off or night raises.
    m_ui->DBEdit1->setText(type_work->field(QStringLiteral("price")).asString());
    showSum();
}

// The sum follows the hours typed (the day-off and night raises apply when written).
void TForm77::showSum()
{
    // readNumber yields nothing for text it cannot read, and the sum is then blanked. Otherwise
    // the sum is price times hours, rounded half to even at two places.
    const auto price = Numbers::readNumber(m_ui->DBEdit1->text());
    const int hours = m_ui->Edit6->text().toInt();
    m_ui->DBEdit2->setText(price ? Numbers::floatToStr(Numbers::roundHalfEven(*price * hours, 2))
                                 : QString());
}

void TForm77::Button2Click()
{
    // The callback goes through the global Form77 rather than this, and stores the chosen catalog
    // row's id as WorkerId.
    Form5->Choose(77, [](Dataset *row) {
        Form77->WorkerId = row->field(QStringLiteral("id")).asInt();
        Form77->ui()->Edit1->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
    });
}

void TForm77::Button3Click()
{
    Form28->ChooseTargets.set(77, [](Dataset *row) {
        Form77->GroupId = row->field(QStringLiteral("id")).asInt();
        Form77->ui()->Edit2->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
    });
    // The nomenclature dataset is open only while the group catalog is shown.
    DataModule6->nomenclature->open();
    Form28->ChooseLayout(77);
    Platform::showModal(Form28);
    DataModule6->nomenclature->close();
    Form28->KeepingLayout();
}

void TForm77::Button1Click()
{
    const QVariant kindKey = m_ui->cb_type_work->keyValue();
    // Checks run in order: worker, group and kind first, then whether the hours are at least 1,
    // then whether they are at most 24.
    if (WorkerId == 0 || GroupId == 0 || !kindKey.isValid()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const int hours = m_ui->Edit6->text().trimmed().toInt();
    if (hours < 1) {
        Platform::showError(QStringLiteral("Нужно завести количество!"));
        return;
    }
    if (hours > 24) {
        Platform::showError(QStringLiteral("В сутках не больше 24 часов!"));
        return;
    }
    const int kind = kindKey.toInt();
    const bool dayOff = Form76->ui()->CBox1->isChecked();
    const int night = m_ui->CBox1->isChecked() ? 1 : 0;
    // The day-off factor 2 and the night factor 1.2 multiply, so a night on a day off gives 2.4.
    const QString factor = dayOff ? (night ? QStringLiteral("2.4") : QStringLiteral("2"))
                                  : (night ? QStringLiteral("1.2") : QStringLiteral("1"));
    // rate is a subquery pasted into the insert or update, so the price is computed by the
    // database at write time.
    const QString rate = QString::fromUtf8(RateSql).arg(kind).arg(factor);
    const QDate date = Form76->ui()->DTPcker1->date();
    const QString holiday = dayOff ? QStringLiteral("1") : QStringLiteral("0");

    {
        Action action(DataModule6->ADO_DB);
        // These default to the new values, so after an insert the old-cell sync below is skipped.
        int oldWorker = WorkerId, oldKind = kind, oldNight = night;
        if (Tag == 0) {
            DataModule6->cmd_all->execute(
                QStringLiteral("INSERT INTO accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                               "i_smena, cnt, price, i_holiday, i_night)VALUES(%1, %2 ,%3, '%4', %5, %6, %7, "
                               "%8, ")
                    .arg(GroupId)
                    .arg(kind)
                    .arg(WorkerId)
                    .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(date.month())
                    .arg(date.year())
                    .arg(Form76->ShiftNumber)
                    .arg(hours) +
                rate + QStringLiteral(", ") + holiday + QStringLiteral(", ") + QString::number(night) +
                QStringLiteral(")"));
        } else {
            // The record as it is now, locked: its old cell is brought in line too.
            const auto old = DataModule6->ADO_DB->query(
                QStringLiteral(
                    "select id_p::int, id_o::int, i_night from accounts_dep.fatigue where id=%1 for "
                    "update")
                    .arg(EditId));
            // The throw leaves the action without a commit.
            if (old->rowCount() == 0)
                throw InputError(QStringLiteral("Запись уже удалена другим пользователем."));
            oldWorker = old->text(0, 0).toInt();
            oldKind = QString::fromUtf8(old->raw(0, 1).toByteArray()).toInt();
            // The old night value is brought to 0 or 1, so it compares equal to night when the
            // side has not changed.
            oldNight = QString::fromUtf8(old->raw(0, 2).toByteArray()).toInt() != 0 ? 1 : 0;
            DataModule6->cmd_all->execute(
                QStringLiteral("UPDATE accounts_dep.fatigue SET id_nom=%1, id_o=%2, "
                               "id_p=%3, cnt=%4, price=")
                    .arg(GroupId)
                    .arg(kind)
                    .arg(WorkerId)
                    .arg(hours) +
                rate + QStringLiteral(", i_holiday=") + holiday + QStringLiteral(", i_night=") +
                QString::number(night) + QStringLiteral(" where id=") + QString::number(EditId));
        }
        // A worker's day holds his hourly work and his shift records together; his hours are
        // written one action at a time, as the shift records' are.
        DataModule6->ADO_DB->execute(QStringLiteral("select accounts_dep.lock_worker(%1)").arg(WorkerId));
        // Runs after the write and the lock, so the total already includes this record's hours.
        // Over 24 throws, and nothing is committed.
        const auto day = DataModule6->ADO_DB->query(
            QStringLiteral("select accounts_dep.worker_day_hours(%1, to_date('%2', 'DD.MM.YYYY'))")
                .arg(WorkerId)
                .arg(date.toString(QStringLiteral("dd.MM.yyyy"))));
        if (day->text(0, 0).toInt() > 24)
            throw InputError(QStringLiteral("У работника за день получается больше 24 часов!"));
        // When a change moves a record, for example from the night side to the day side, the old
        // night cell is recomputed without it and may not grow a row. The new cell below may gain
        // a row.
        if (oldWorker != WorkerId || oldKind != kind || oldNight != night)
            TForm76::syncTimesheetDay(oldWorker, oldKind, oldNight, date, false);
        TForm76::syncTimesheetDay(WorkerId, kind, night, date, true);
        action.commit();
    }
    // The list shows the saved record before the card closes with accept.
    Form76->reloadList();
    accept();
}
