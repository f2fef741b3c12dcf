/*
 * Shows one month's timesheet per worker: hours for each day, plus the month's hours, earnings and
 * average hourly rate. It has four views, each with a dataset of its own. setView picks the
 * dataset and the columns. OpenView selects today's month and shows the form modally.
 * ComboBox1Change runs whenever the month or year combo changes: it rebinds the year, month and
 * period dates of the view and of the three plant-total queries, reopens the view and fills the
 * totals. m_loading stops the combo refills in selectMonth from reloading midway.
 */
#include "shopfloor/Unit78.h"

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "data/Unit6.h"
#include "shopfloor/Timesheet.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui_Unit78.h"

#include <optional>

TForm78 *Form78 = nullptr;

namespace {
// Timesheet::decorate and showMonth both take this index, so it must match where the day columns
// start in viewColumns: fio is 0 and s_night is 1.
constexpr int FirstDay = 2; // grid column of d1 (after fio and s_night)

// Produces the 31 day columns as one select-list tail, each entry led by a comma so it can follow
// fio directly; a missing day counts as 0, so a worker with no hours on day 5 shows d5 = 0 instead
// of null.
QString daySums()
{
    QString s;
    for (int d = 1; d <= 31; ++d)
        s += QStringLiteral(", sum(coalesce(h.d%1,0)) d%1").arg(d);
    return s;
}

// Shift-record hours and earnings of worker p in the period (:d_date2 inclusive to :d_date1).
const QString SmenaTime = QStringLiteral(
    R"SQL(coalesce((select sum(s.time) from accounts_dep.smena s where s.w_id=p.id and s.data<:d_date1 and s.data>=:d_date2), 0))SQL");
// Piece earnings count only good pieces: 10 made with 2 rejected at a price of 5.00 gives
// (10-2)*5.00 = 40.00. Both subqueries are correlated on p.id, so the outer select must name the
// person table p.
const QString SmenaMoney = QStringLiteral(
    R"SQL(coalesce((select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.w_id=p.id and s.data<:d_date1 and s.data>=:d_date2), 0)::numeric(10,2))SQL");

// Hours and earnings of the worker's fatigue rows; %1 restricts them further.
QString fatigue(const QString &what, const QString &where)
{
    // %1 is the summed expression and %2 is text appended right after the f.id_p=p.id condition,
    // so %2 must be empty or start with " and".
    return QStringLiteral(
               R"SQL(coalesce((select sum(%1) from accounts_dep.fatigue f where f.id_p=p.id%2 and f.d_date<:d_date1 and f.d_date>=:d_date2), 0))SQL")
        .arg(what, where);
}

QString averaged(const QString &inner, const QString &order)
{
    return QStringLiteral(
               R"SQL(select x.*, case when x.i_time=0 then 0 else round(x.f_price/x.i_time, 2)::numeric(10,2) end as average_price from (%1) x order by %2)SQL")
        .arg(inner, order);
}

QString piecework()
{
    return averaged(QStringLiteral(R"SQL(select p.id, p.s_caption fio%1, %2 as i_time, %3 as f_price
from accounts_dep.h_tabel h join cmn_contractor.person p on h.w_id=p.id
where h.year=:i_year and h.month=:i_month and h.i_type=0
group by p.id, p.s_caption)SQL")
                        .arg(daySums(), SmenaTime, SmenaMoney),
                    QStringLiteral("x.fio, x.id"));
}

// Rows of one kind (h.i_type), split per worker by the night flag, so one worker can fill both a
// day line and a night line.
QString hourly(int kind)
{
    // A fatigue row counts toward a line only when its kind matches and both night flags are zero
    // or both are non-zero, so day hours never reach the night line.
    const QString where = QStringLiteral(" and f.id_o=%1 and (f.i_night=0)=(h.i_night=0)").arg(kind);
    // The first arg call fills %1 to %3 and leaves %4, which the second call then fills with the
    // kind.
    return averaged(QStringLiteral(R"SQL(select p.id, p.s_caption fio, h.i_night,
  case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night%1, %2 as i_time, %3::numeric(10,2) as f_price
from accounts_dep.h_tabel h join cmn_contractor.person p on h.w_id=p.id
where h.year=:i_year and h.month=:i_month and h.i_type=%4
group by p.id, p.s_caption, h.i_night)SQL")
                        .arg(daySums(), fatigue(QStringLiteral("f.cnt"), where),
                             fatigue(QStringLiteral("f.cnt*f.price"), where))
                        .arg(kind),
                    QStringLiteral("x.fio, x.id, x.i_night"));
}

// Takes every kind of hours together: no i_type filter, shift plus all fatigue earnings, and no
// averaged wrapper, so this query has neither s_night nor average_price.
QString allHours()
{
    const QString none;
    return QStringLiteral(R"SQL(select p.id, p.s_caption fio%1, %2 + %3 as i_time,
  %4 + %5::numeric(10,2) as f_price
from accounts_dep.h_tabel h join cmn_contractor.person p on h.w_id=p.id
where h.year=:i_year and h.month=:i_month
group by p.id, p.s_caption order by fio, p.id)SQL")
        .arg(daySums(), SmenaTime, fatigue(QStringLiteral("f.cnt"), none), SmenaMoney,
             fatigue(QStringLiteral("f.cnt*f.price"), none));
}

// The plant's piece earnings for the period, leaving out rows without a positive price and count.
// Unlike the view queries it has no i_month parameter, so ComboBox1Change binds only its dates.
const QString PriceSql = QStringLiteral(
    R"SQL(select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0)SQL");
// %1 takes the work kind; the constructor makes one query for 7777 and one for 7778.
const QString FatiguePriceSql = QStringLiteral(
    R"SQL(select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=%1)SQL");

// Lays out fio, s_night, d1 to d31 and then the three totals, 36 columns in all; keepTotalsInView
// counts on the totals being the last three.
QVector<DBGrid::Column> viewColumns()
{
    QVector<DBGrid::Column> c;
    c.push_back({QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), 304});
    c.push_back({QStringLiteral("s_night"), QString(), 40});
    for (int d = 1; d <= 31; ++d)
        c.push_back({QStringLiteral("d%1").arg(d), QString::number(d), 26, true});
    c.push_back(DBGrid::moneyColumn(QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), 80));
    DBGrid::Column hours{QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), 70, true};
    c.push_back(hours);
    c.push_back(DBGrid::moneyColumn(QStringLiteral("average_price"), QStringLiteral("Час (р.)"), 70));
    return c;
}

// The total of a money query, empty when it had no rows.
std::optional<Numbers::Decimal> moneyOf(Dataset *q)
{
    // Opens the query on the parameters already bound and closes it again, so the next
    // ComboBox1Change can rebind them.
    q->open();
    const Field f = q->field(QStringLiteral("price"));
    std::optional<Numbers::Decimal> v;
    // A sum over no rows gives one row with a null price, which is left as an empty value.
    if (!f.isNull())
        v = Numbers::Decimal::fromText(f.asDecimal());
    q->close();
    return v;
}

// An empty value shows as a blank field, not as 0.00, so a month with no rows of that kind stands
// out.
QString moneyText(const std::optional<Numbers::Decimal> &v)
{
    return v ? v->toFixed(2) : QString();
}
} // namespace

TForm78::TForm78(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm78>())
{
    m_ui->setupUi(this);
    // Each dataset is parented to the form, so they are deleted with it.
    auto ds = [this](const char *name, const QString &sql) {
        return new Dataset(DataModule6->ADO_DB, QString::fromLatin1(name), sql, this);
    };
    H_Tabel0 = ds("H_Tabel0", piecework());
    H_Tabel7777 = ds("H_Tabel7777", hourly(7777));
    H_Tabel7778 = ds("H_Tabel7778", hourly(7778));
    H_Tabel_all = ds("H_Tabel_all", allHours());
    q_year =
        ds("q_year", QStringLiteral("select distinct ht.year from accounts_dep.h_tabel ht order by year"));
    q_price = ds("q_price", PriceSql);
    q_price7 = ds("q_price7", FatiguePriceSql.arg(7777));
    q_price8 = ds("q_price8", FatiguePriceSql.arg(7778));
    m_ui->ComboBox1->addItems(Timesheet::monthNames());
    Timesheet::decorate(m_ui->DBGrid1, FirstDay, false);
    m_ui->DBGrid1->setColumns(viewColumns());
    keepTotalsInView();
    applyConventions();
    // Refills of the combos in selectMonth set m_loading, so they reload nothing; a change made by
    // the user reloads once, through Platform::guard.
    auto reload = [this] {
        if (!m_loading)
            Platform::guard([this] { ComboBox1Change(); });
    };
    connect(m_ui->ComboBox1, &QComboBox::currentIndexChanged, this, reload);
    connect(m_ui->cb_year, &QComboBox::currentIndexChanged, this, reload);
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TForm78::~TForm78() = default;

// A worker's month totals stand right after the name, where the widest month cannot push them
// out of the window; the footer adds up the earnings and hours of the workers listed.
void TForm78::keepTotalsInView()
{
    DBGrid *grid = m_ui->DBGrid1;
    QVector<DBGrid::Column> columns = grid->columns();
    // With 36 columns, money is 33 (f_price) and hours is 34 (i_time).
    const int money = int(columns.size()) - 3;
    const int hours = money + 1;
    columns[money].total = DBGrid::Total::Sum;
    columns[hours].total = DBGrid::Total::Sum;
    grid->setColumns(columns);
    // Moves column 33 to 2, 34 to 3 and 35 to 4. Each move lands left of the columns still to
    // move, so their indexes stay valid, and the three totals end up between s_night and d1 in
    // their own order.
    for (int c = money; c < columns.size(); ++c)
        grid->moveColumn(c, FirstDay + c - money);
}

void TForm78::setView(View view)
{
    m_view = view;
    const bool hourlyView = view == Auxiliary || view == Average;
    // The name column is narrower in the two hourly views, which also show the night column and
    // the last column; the piecework and all-hours views hide both.
    m_nameWidth = hourlyView ? 208 : 304;
    QVector<DBGrid::Column> columns = m_ui->DBGrid1->columns();
    columns[1].visible = hourlyView;
    columns.last().visible = hourlyView;
    m_ui->DBGrid1->setColumns(columns);
    switch (view) {
    case Piecework:
        setWindowTitle(QStringLiteral("Табель сделка (27)"));
        break;
    case Auxiliary:
        setWindowTitle(QStringLiteral("Табель хоз. работы (27)"));
        break;
    case Average:
        setWindowTitle(QStringLiteral("Табель ср. сдельная (27)"));
        break;
    case AllHours:
        setWindowTitle(QStringLiteral("Общий табель (27)"));
        break;
    }
    m_ui->DBGrid1->setDataset(viewDataset());
}

Dataset *TForm78::viewDataset() const
{
    switch (m_view) {
    case Auxiliary:
        return H_Tabel7777;
    case Average:
        return H_Tabel7778;
    case AllHours:
        return H_Tabel_all;
    case Piecework:
        break;
    }
    // Piecework, and any value outside the enum, falls through to H_Tabel0.
    return H_Tabel0;
}

void TForm78::OpenView(View view, const QDate &today)
{
    // Works on the global Form78, not on an instance. setView comes first, since ComboBox1Change
    // reads m_view through viewDataset, and q_year must be open before selectMonth reads its
    // years.
    Form78->setView(view);
    Form78->q_year->open();
    Form78->selectMonth(today.month(), today.year());
    // selectMonth reloads nothing while it sets the combos, so the view is loaded once here.
    Form78->ComboBox1Change();
    Platform::showModal(Form78);
    // Only the view dataset is closed here; moneyOf has already closed each price query.
    Form78->viewDataset()->close();
    Form78->q_year->close();
    // After an all-hours showing, the form is left in the auxiliary view, with that view's columns
    // and dataset.
    if (view == AllHours)
        Form78->setView(Auxiliary);
}

void TForm78::selectMonth(int month, int year)
{
    // Stays true until both combos are set, so their index changes never reload the view with a
    // half-set month and year.
    m_loading = true;
    m_ui->ComboBox1->setCurrentIndex(month - 1);
    QStringList years;
    for (q_year->first(); q_year->active() && !q_year->eof(); q_year->next())
        years << q_year->field(QStringLiteral("year")).asString();
    // The month in hand is offered even before it has timesheet rows.
    if (!years.contains(QString::number(year))) {
        years << QString::number(year);
        // Sorted as numbers, so the added year lands in its place among the others.
        std::sort(years.begin(), years.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    }
    m_ui->cb_year->clear();
    m_ui->cb_year->addItems(years);
    // The year is in the list by now, so indexOf finds it.
    m_ui->cb_year->setCurrentIndex(int(years.indexOf(QString::number(year))));
    m_loading = false;
}

void TForm78::ComboBox1Change()
{
    Dataset *view = viewDataset();
    view->close();
    const int m = m_ui->ComboBox1->currentIndex() + 1;
    const int y = m_ui->cb_year->currentText().toInt();
    // The period is the half-open month [start, end). Month 12 gives start 1 December and end 1
    // January of the next year, since addMonths carries the year over. The queries' >= d_date2 and
    // < d_date1 tests keep exactly that month's days.
    const QDate start(y, m, 1);
    const QDate end = start.addMonths(1);
    for (Dataset *q : {view, q_price, q_price7, q_price8}) {
        q->close();
        // Only the view dataset has year and month parameters; all four queries get the period
        // dates.
        if (q->parameterNames().contains(QStringLiteral("i_month"))) {
            q->setParam(QStringLiteral("i_month"), m);
            q->setParam(QStringLiteral("i_year"), y);
        }
        q->setParam(QStringLiteral("d_date1"), end);
        q->setParam(QStringLiteral("d_date2"), start);
    }
    Timesheet::showMonth(m_ui->DBGrid1, FirstDay, 0, m_nameWidth, m, y, true);
    view->open();
    // Each total query is opened and closed in turn; an empty result leaves its field blank.
    const auto piece = moneyOf(q_price);
    const auto aux = moneyOf(q_price7);
    const auto avg = moneyOf(q_price8);
    // With piece 100.00, aux empty and avg 20.50, price7 stays blank and all_price shows 120.50.
    m_ui->price->setText(moneyText(piece));
    m_ui->price7->setText(moneyText(aux));
    m_ui->price8->setText(moneyText(avg));
    // The plant's total: each part 0 when it has no rows.
    m_ui->all_price->setText((piece.value_or(Numbers::Decimal()) + aux.value_or(Numbers::Decimal()) +
                              avg.value_or(Numbers::Decimal()))
                                 .toFixed(2));
}
