/*
 * Shows one month's hours per worker on three shift tabs, each a grid over its own dataset that
 * takes the month and year as parameters, with day columns and a total column moved next to the
 * name. Changing either combo box re-queries all three tabs, except while selectMonth sets them
 * itself. Button1Click rebuilds the month's h_tabel rows from the smena table one day at a time,
 * in one transaction guarded by an advisory lock, and then reopens the tabs. Button6Click prints
 * and Button2Click exports to a workbook Form15's H_Tabel for the same month.
 */
#include "shopfloor/Unit19.h"

#include "data/Action.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "print/Xlsx.h"
#include "reports/Unit15.h"
#include "shopfloor/Timesheet.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui_Unit19.h"

#include <QCoreApplication>

TForm19 *Form19 = nullptr;

namespace {
// Column 0 holds the name, so d1..d31 sit at 1..31 and summ at 32 until keepTotalsInView moves it.
constexpr int FirstDay = 1; // grid column of d1
constexpr int NameWidth = 180;
// The advisory lock class of a month's rebuild (the key is year * 100 + month).
constexpr int RebuildLock = 5501;

QVector<DBGrid::Column> shiftColumns()
{
    QVector<DBGrid::Column> c;
    c.push_back({QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), NameWidth});
    for (int d = 1; d <= 31; ++d)
        c.push_back({QStringLiteral("d%1").arg(d), QString::number(d), 26, true});
    c.push_back({QStringLiteral("summ"), QStringLiteral("Итого"), 50, true});
    return c;
}

// A worker's month total stands right after the name, where the widest month cannot push it out
// of the window; the footer adds up each day's hours and the month's of the workers listed.
void keepTotalsInView(DBGrid *grid)
{
    // Every column from d1 through summ gets a footer sum; with 33 columns, summ moves from index
    // 32 to 1 and the days shift to 2..32.
    QVector<DBGrid::Column> columns = grid->columns();
    for (int c = FirstDay; c < columns.size(); ++c)
        columns[c].total = DBGrid::Total::Sum;
    grid->setColumns(columns);
    grid->moveColumn(int(columns.size()) - 1, FirstDay);
}

QList<Dataset *> shiftDatasets()
{
    // The order matches DBGrid1, DBGrid2 and DBGrid3 in the constructor and in ComboBox1Change.
    return {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3};
}
} // namespace

TForm19::TForm19(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm19>())
{
    m_ui->setupUi(this);
    m_ui->PB->setVisible(false);
    m_ui->ComboBox1->addItems(Timesheet::monthNames());
    // Years run from 2007 to whichever is later, 2025 or next year.
    for (int y = 2007; y <= std::max(2025, QDate::currentDate().year() + 1); ++y)
        m_ui->ComboBox2->addItem(QString::number(y));
    const QList<DBGrid *> grids = {m_ui->DBGrid1, m_ui->DBGrid2, m_ui->DBGrid3};
    const QList<Dataset *> sets = shiftDatasets();
    for (int i = 0; i < 3; ++i) {
        DBGrid *g = grids[i];
        Timesheet::decorate(g, FirstDay, true);
        g->setColumns(shiftColumns());
        g->setDataset(sets[i]);
        keepTotalsInView(g);
    }
    applyConventions();
    // m_loading is set while selectMonth changes both combos, so those changes trigger no reload;
    // OpenFor reloads once itself.
    auto reload = [this] {
        if (!m_loading)
            Platform::guard([this] { ComboBox1Change(); });
    };
    connect(m_ui->ComboBox1, &QComboBox::currentIndexChanged, this, reload);
    connect(m_ui->ComboBox2, &QComboBox::currentIndexChanged, this, reload);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm19::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm19::Button2Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm19::Button5Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, Platform::handler(this, &TForm19::Button6Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm19::~TForm19() = default;

void TForm19::OpenFor(const QDate &date)
{
    // Works on the global Form19, which must exist, and closes the three tabs' datasets once the
    // modal window returns.
    Form19->selectMonth(date.month(), date.year());
    Form19->ComboBox1Change();
    Platform::showModal(Form19);
    for (Dataset *d : shiftDatasets())
        d->close();
}

void TForm19::selectMonth(int month, int year)
{
    m_loading = true;
    m_ui->ComboBox1->setCurrentIndex(month - 1);
    const QString y = QString::number(year);
    int at = m_ui->ComboBox2->findText(y);
    // The loop stops at the first listed year not below the wanted one. With 2007..2026 listed,
    // 2005 goes in at index 0 and 2030 after the last item.
    if (at < 0) {
        // A year outside the list joins it in its place.
        at = 0;
        while (at < m_ui->ComboBox2->count() && m_ui->ComboBox2->itemText(at).toInt() < year)
            ++at;
        m_ui->ComboBox2->insertItem(at, y);
    }
    m_ui->ComboBox2->setCurrentIndex(at);
    m_loading = false;
}

int TForm19::month() const
{
    return m_ui->ComboBox1->currentIndex() + 1;
}

int TForm19::year() const
{
    // The year is read from the text, so a year that selectMonth inserted works too.
    return m_ui->ComboBox2->currentText().toInt();
}

void TForm19::FormActivate()
{
    // Resets the caption that Button2Click overwrites with its progress.
    m_ui->Button2->setText(QStringLiteral("Excel"));
}

void TForm19::ComboBox1Change()
{
    const QList<DBGrid *> grids = {m_ui->DBGrid1, m_ui->DBGrid2, m_ui->DBGrid3};
    const QList<Dataset *> sets = shiftDatasets();
    for (int i = 0; i < 3; ++i) {
        // Each dataset is closed before its parameters change, so the new month takes effect on
        // open. showMonth lays out the grid for that month first.
        sets[i]->close();
        sets[i]->setParam(QStringLiteral("mnth"), month());
        sets[i]->setParam(QStringLiteral("yea"), year());
        Timesheet::showMonth(grids[i], FirstDay, 0, NameWidth, month(), year(), false);
        sets[i]->open();
    }
}

void TForm19::Button5Click()
{
    for (Dataset *d : shiftDatasets()) {
        d->close();
        d->open();
    }
}

// Returns false, writing nothing, when another session holds the month's lock. The lock is
// transaction-scoped, so it ends with this transaction. The key for March 2024 is 202403.
bool TForm19::rebuildMonth(int m, int y)
{
    // The whole month is rebuilt or nothing is: a failure leaves the old rows.
    Action action(DataModule6->ADO_DB);
    // One workstation rebuilds a month at a time: two at once would each delete before the
    // other's rows exist and both insert, doubling the month.
    const auto claim = DataModule6->ADO_DB->query(
        QStringLiteral("select case when pg_try_advisory_xact_lock(%1, %2) then 1 else 0 end")
            .arg(RebuildLock)
            .arg(y * 100 + m));
    if (claim->raw(0, 0) != "1")
        return false;
    // Only rows with i_type 0 for the month are deleted and rebuilt; other rows of the month stay.
    DataModule6->DelSmena->execute(
        QStringLiteral("delete from accounts_dep.h_tabel where month=%1 and year=%2 and i_type=0")
            .arg(m)
            .arg(y));
    // One pass per real day, so February 2024 takes 29 passes.
    const int days = Timesheet::daysInMonth(m, y);
    for (int i = 1; i <= days; ++i) {
        // The day's hours per worker and shift: update the row the month already has, else
        // insert one with only this day set.
        DataModule6->H_Tabel_ins->execute(QStringLiteral(R"SQL(with t as (
  select smena, w_id, sum(time) as tim from accounts_dep.smena where data=%1 group by smena, w_id),
u as (
  update accounts_dep.h_tabel h set d%2=t.tim from t
   where h.w_id=t.w_id and h.smena=t.smena and h.month=%3 and h.year=%4 and h.i_type=0
  returning h.w_id, h.smena)
insert into accounts_dep.h_tabel(smena, w_id, month, year, i_type, d%2)
select t.smena, t.w_id, %3, %4, 0, t.tim from t
 where not exists (select 1 from u where u.w_id=t.w_id and u.smena=t.smena))SQL")
                                              .arg(Sql::literal(QDate(y, m, i)))
                                              .arg(i)
                                              .arg(m)
                                              .arg(y));
        // The bar's range 1..days is set by Button1Click.
        m_ui->PB->setValue(i);
        m_ui->PB->repaint();
    }
    action.commit();
    return true;
}

void TForm19::Button1Click()
{
    const int m = month();
    const int y = year();
    for (Dataset *d : shiftDatasets())
        d->close();
    // The bar's range matches the day count that rebuildMonth loops over.
    m_ui->PB->setRange(1, Timesheet::daysInMonth(m, y));
    m_ui->PB->setValue(1);
    m_ui->PB->setVisible(true);
    // The shift tabs come back and the bar goes whether or not the rebuild went through.
    auto restore = [this] {
        m_ui->PB->setVisible(false);
        for (Dataset *d : shiftDatasets())
            d->open();
    };
    bool done = false;
    // On an exception, restore runs under Platform::guard and the original exception is rethrown,
    // so the tabs reopen either way.
    try {
        done = rebuildMonth(m, y);
    } catch (...) {
        Platform::guard(restore);
        throw;
    }
    restore();
    // done is false only when the lock was not taken.
    if (!done)
        Platform::showError(
            QStringLiteral("Табель за этот месяц сейчас перестраивается на другом рабочем месте."));
}

void TForm19::Button6Click()
{
    Dataset *q = Form15->H_Tabel;
    q->close();
    q->setParam(QStringLiteral("mnth"), month());
    q->setParam(QStringLiteral("yea"), year());
    q->open();
    Form15->QRLabel1 =
        m_ui->ComboBox1->currentText() + QLatin1Char(' ') + QString::number(year()) + QStringLiteral(" г.");
    // The report is prepared while the dataset is open, and previewed after it is closed.
    Form15->Prepare();
    q->close();
    Form15->Preview();
}

void TForm19::Button2Click()
{
    Dataset *q = Form15->H_Tabel;
    q->close();
    q->setParam(QStringLiteral("mnth"), month());
    q->setParam(QStringLiteral("yea"), year());
    q->open();
    const QString monthYear = m_ui->ComboBox1->currentText() + QLatin1Char(' ') + QString::number(year());
    Reports::XlsxBook book(Reports::exportPath(QStringLiteral("Табель ") + monthYear));
    // When the workbook cannot be made, close() returns the error text that is shown.
    if (!book.ok()) {
        q->close();
        Platform::showError(book.close());
        return;
    }
    const int count = q->recordCount();
    // The caption counts rows as "Excel (n из count)".
    const QString of = QStringLiteral(" из ") + QString::number(count) + QLatin1Char(')');
    m_ui->Button2->setText(QStringLiteral("Excel (0") + of);
    // Row 1 holds the month and year, and row 2 the headers: name in column 1, days in columns
    // 2..32, total in column 33. Workers start at row 3.
    book.text(1, 1, monthYear, true, true);
    book.text(2, 1, QStringLiteral("Фамилия И.О."), true, true);
    for (int d = 1; d <= 31; ++d)
        book.number(2, d + 1, d, true, true);
    book.text(2, 33, QStringLiteral("Итого"), true, true);
    int row = 2;
    QVector<int> columns(31);
    for (int d = 1; d <= 31; ++d)
        columns[d - 1] = q->fieldIndex(QStringLiteral("sd%1").arg(d));
    for (q->first(); !q->eof(); q->next()) {
        ++row;
        book.text(row, 1, q->field(QStringLiteral("fio")).asString(), false, true);
        // The total is summed here from the day cells, not read from the dataset.
        qint64 total = 0;
        for (int d = 1; d <= 31; ++d) {
            const qint64 hours = q->field(columns[d - 1]).asInteger();
            total += hours;
            book.number(row, d + 1, double(hours));
        }
        book.number(row, 33, double(total));
        m_ui->Button2->setText(QStringLiteral("Excel (") + QString::number(row - 2) + of);
        // Input events are excluded, so the caption repaints without letting clicks through during
        // the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    q->close();
    // An empty string from close() means success, and only then is the file opened.
    const QString failure = book.close();
    if (!failure.isEmpty()) {
        Platform::showError(failure);
        return;
    }
    Reports::openExported(book.path());
}
