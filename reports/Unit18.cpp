/*
 * Collects a period and a product kind, then either fills one of five report forms and previews
 * it, or writes the production summary from XLS_Rep into a spreadsheet file and opens it. Both
 * paths first check the period with periodValid and then set data1, data2 and the naimen filter
 * through applySelection. The report path then opens the dataset, sets the title label, prepares
 * the report, closes the dataset and previews, in that order, so Prepare reads the open rows. The
 * report forms are reached through their global pointers, so these must exist before a button is
 * pressed.
 */
#include "reports/Unit18.h"

#include "data/Dataset.h"
#include "data/Unit6.h"
#include "data/Decimal.h"
#include "print/Xlsx.h"
#include "reports/ReportSql.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"
#include "reports/Unit25.h"
#include "ui/Platform.h"
#include "ui_Unit18.h"

TForm18 *Form18 = nullptr;

namespace {
// Counts good pieces (kol_vo less brak) and their mass per item, paint and operation. data2 is
// exclusive, so a period from the first of one month to the first of the next takes the whole
// first month and nothing of the second.
const QString XlsSql =
    QStringLiteral(R"SQL(select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid, inventory_items.nom,
  oper.naimen, smena.color, coalesce(ral.marka, '') as s_color,
  inventory_items.massa*sum(smena.kol_vo-smena.brak) as mass
from accounts_dep.smena
  join accounts_dep.inventory_items on inventory_items.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by inventory_items.nom, smena.color, ral.marka, oper.naimen, vid_oper.vid, inventory_items.massa
order by inventory_items.nom, vid_oper.vid)SQL");

// Day and month are padded to two digits, so the fifth of a month prints as "05." followed by the
// month and the four-digit year.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

// XLS_Rep runs on the shared connection and is owned by this form. Each report button goes through
// Platform::handler, while Button5 only rejects the dialog.
TForm18::TForm18(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm18>())
{
    m_ui->setupUi(this);
    XLS_Rep = new Dataset(DataModule6->ADO_DB, QStringLiteral("XLS_Rep"), XlsSql, this);
    applyConventions();
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button2Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button4Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button3Click));
    connect(m_ui->Button7, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button7Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, Platform::handler(this, &TForm18::Button6Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, &QDialog::reject);
}

TForm18::~TForm18() = default;

// Traced for a day in March: first is 1 March, so DTPicker1 becomes 1 February and DTPicker2
// becomes 1 March. With the exclusive end, the reports cover exactly February. The method works on
// the global Form18, not on an instance.
void TForm18::OpenPreviousMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    Form18->ui()->DTPicker1->setDate(first.addMonths(-1));
    Form18->ui()->DTPicker2->setDate(first);
    Platform::showModal(Form18);
}

// Equal dates pass this check, but they select no rows, because the query needs data >= data1 and
// data < data2 at once.
bool TForm18::periodValid() const
{
    if (m_ui->DTPicker2->date() < m_ui->DTPicker1->date()) {
        Platform::showError(QStringLiteral("Конец периода раньше его начала."));
        return false;
    }
    return true;
}

// RadioGroup1_1 keeps the naimen 0 rows, which the export prints as finished goods. RadioGroup1_2
// keeps the naimen 1 rows, which it prints as blanks. Any other choice clears the filter.
void TForm18::applySelection(Dataset *dataset) const
{
    dataset->setParam(QStringLiteral("data1"), m_ui->DTPicker1->date());
    dataset->setParam(QStringLiteral("data2"), m_ui->DTPicker2->date());
    if (m_ui->RadioGroup1_1->isChecked()) {
        dataset->setFilter(QStringLiteral("naimen=0"));
        dataset->setFiltered(true);
    } else if (m_ui->RadioGroup1_2->isChecked()) {
        dataset->setFilter(QStringLiteral("naimen=1"));
        dataset->setFiltered(true);
    } else {
        dataset->setFiltered(false);
    }
}

// Only Button1Click passes closeFirst. The dataset is closed again right after Prepare and before
// Preview.
void TForm18::runReport(ReportForm *report, const QString &title, bool closeFirst)
{
    if (!periodValid())
        return;
    Dataset *q = report->query();
    if (closeFirst)
        q->close();
    applySelection(q);
    q->open();
    // The title is the caption followed by the two picker dates joined by " по ".
    report->QRLabel1 = title + dateText(m_ui->DTPicker1->date()) + QStringLiteral(" по ") +
                       dateText(m_ui->DTPicker2->date());
    report->Prepare();
    q->close();
    report->Preview();
}

void TForm18::Button2Click()
{
    runReport(Form17, QStringLiteral("   Отчет по продукции за период с "));
}

void TForm18::Button4Click()
{
    runReport(Form16, QStringLiteral("   Отчет по рабочим за период с "));
}

void TForm18::Button1Click()
{
    runReport(Form20, QStringLiteral("   Детальный отчет по рабочим за период с "), true);
}

void TForm18::Button3Click()
{
    runReport(Form21, QStringLiteral("   Детальный отчет по продукции за период с "));
}

void TForm18::Button7Click()
{
    runReport(Form25, QStringLiteral("   Детальный отчет по заявкам за период с "));
}

// Builds the spreadsheet with a header row and one row per XLS_Rep record, and shows the progress
// on the button itself.
void TForm18::Button6Click()
{
    if (!periodValid())
        return;
    applySelection(XLS_Rep);
    XLS_Rep->open();
    // The count is taken before writing, so the progress text can show the total from the start.
    const int count = XLS_Rep->recordCount();
    Reports::XlsxBook book(Reports::exportPath(QStringLiteral("Отчет по продукции")));
    // If the file cannot be started, the dataset is closed and the message returned by book.close
    // is shown.
    if (!book.ok()) {
        XLS_Rep->close();
        Platform::showError(book.close());
        return;
    }
    // With 3 records the button reads "Excel (0 из 3)", then "Excel (1 из 3)" up to "Excel (3 из
    // 3)", and it keeps that last text afterwards.
    const QString of = QStringLiteral(" из ") + QString::number(count) + QLatin1Char(')');
    m_ui->Button6->setText(QStringLiteral("Excel (0") + of);
    const QStringList header = {QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                QStringLiteral("Кол-во")};
    for (int c = 0; c < header.size(); ++c)
        book.text(1, c + 1, header[c], true, true);
    // Data starts in row 2, so row - 1 is the number of records written so far.
    int row = 1;
    for (XLS_Rep->first(); !XLS_Rep->eof(); XLS_Rep->next()) {
        ++row;
        const QString vid = XLS_Rep->field(QStringLiteral("vid")).asString();
        const qint64 color = XLS_Rep->field(QStringLiteral("color")).asInteger();
        const QString lineColour = XLS_Rep->field(QStringLiteral("s_color")).asString().trimmed();
        // A color of 1 adds " (грунт)", and a color of 5 adds " (цвет: 5)". A color of 0 or below
        // falls back to the line's colour name, or adds nothing when that name is blank.
        QString operation = vid;
        if (color == 1)
            operation += QStringLiteral(" (грунт)");
        else if (color > 1)
            operation += QStringLiteral(" (цвет: %1)").arg(color);
        else if (!lineColour.isEmpty())
            operation += QStringLiteral(" (цвет: %1)").arg(lineColour);
        book.text(row, 1, XLS_Rep->field(QStringLiteral("nom")).asString(), false, true);
        book.text(row, 2, operation, false, true);
        book.text(row, 3,
                  XLS_Rep->field(QStringLiteral("naimen")).asInteger() == 0
                      ? QStringLiteral("Готовая продукция")
                      : QStringLiteral("Заготовки"),
                  false, true);
        // Column 4 receives the mass sum, which is the item mass times the good pieces, as a
        // double.
        book.number(
            row, 4,
            Numbers::Decimal::fromText(XLS_Rep->field(QStringLiteral("mass")).asDecimal()).toDouble());
        // Column 5 receives the good pieces, converted through Decimal to an integer and then to a
        // double.
        book.number(
            row, 5,
            double(
                Numbers::Decimal::fromText(XLS_Rep->field(QStringLiteral("kolvo")).asDecimal()).toInteger()));
        m_ui->Button6->setText(QStringLiteral("Excel (") + QString::number(row - 1) + of);
    }
    XLS_Rep->close();
    // The book is closed after the loop; a non-empty result means writing failed, and the file is
    // then not opened.
    const QString failure = book.close();
    if (!failure.isEmpty()) {
        Platform::showError(failure);
        return;
    }
    Reports::openExported(book.path());
}
