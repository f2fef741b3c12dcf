/*
 * Register of receipt orders on DataModule6->stock_in. Rows come from a date period that is reread
 * when the dates change, and narrow as the search box is typed. Buttons open Form39 as a card for
 * a new order or the current one, and delete the current order through ReceiptOrders. A double
 * click or the row's cell button opens the order's lines in Form38, with spec_in opened for the
 * order's id and closed again afterwards. Title clicks switch between two sort texts kept per
 * column.
 */
#include "warehouse/Unit37.h"

#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "ui_Unit39.h"
#include "warehouse/ReceiptOrders.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit39.h"

#include <QSignalBlocker>

TForm37 *Form37 = nullptr;

namespace {

// Index of the button column, the sixth column set in the constructor.
const int CellButtonColumn = 5;

// Title click sorts: the first text when the current sort is descending, else the second.
const QPair<QString, QString> TitleSorts[] = {
    {QStringLiteral("date_in, id ASC"), QStringLiteral("date_in DESC, id ASC")},
    {QStringLiteral("id ASC"), QStringLiteral("id DESC")},
    {QStringLiteral("id_accomp_doc  ASC, date_in DESC"), QStringLiteral("id_accomp_doc, date_in DESC")},
    {QStringLiteral("jp_caption ASC, date_in DESC"), QStringLiteral("jp_caption, date_in DESC")},
    {QStringLiteral("dep_caption ASC, date_in DESC"), QStringLiteral("dep_caption, date_in DESC")},
};

} // namespace

TForm37::TForm37(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm37>())
{
    m_ui->setupUi(this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(DataModule6->stock_in);
    // A column with no field that shows only a button in each cell.
    DBGrid::Column button;
    button.width = 24;
    button.cellButton = true;
    grid->setColumns({{QStringLiteral("date_in"), QStringLiteral("Дата"), 85, true},
                      {QStringLiteral("id"), QStringLiteral("№ ордера"), 80, true},
                      {QStringLiteral("id_accomp_doc"), QStringLiteral("№ сопр. док-та"), 110},
                      {QStringLiteral("jp_caption"), QStringLiteral("Контрагент"), 300},
                      {QStringLiteral("dep_caption"), QStringLiteral("Склад"), 220},
                      button});
    // Orders with lines still to accept stand out.
    grid->setRowColor([](const Dataset *ds, int record) {
        // A row is tinted when its cnt_accept exceeds zero; an empty QColor leaves the default
        // colour.
        const int col = ds->fieldIndex(QStringLiteral("cnt_accept"));
        if (col >= 0 && ds->displayText(record, col).toLongLong() > 0)
            return QColor(255, 238, 238);
        return QColor();
    });
    applyConventions();
    connect(m_ui->Button_show, &QPushButton::clicked, this, Platform::handler(this, &TForm37::showPeriod));
    // Either date box rereads the period as soon as it changes, as does the show button.
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm37::showPeriod));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm37::Edit1Change));
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->stock_in, false);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm37::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm37::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm37::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm37::DBGridEh1DblClick));
    // The register keeps its own sort texts for the titles.
    grid->setSortByTitle(false);
    connect(grid, &DBGrid::titleClick, this, Platform::handler(this, &TForm37::DBGridEh1TitleClick));
    // Only the button column opens the lines; errors from openLines go through Platform::guard.
    connect(grid, &DBGrid::cellButtonClick, this, [this](int column) {
        if (column == CellButtonColumn)
            Platform::guard([this] { openLines(); });
    });
}

TForm37::~TForm37() = default;

void TForm37::DBGridEh1TitleClick(int column)
{
    // Only the first five columns have sort texts, so clicks on the button column's title are
    // ignored.
    if (column < 0 || column >= int(std::size(TitleSorts)))
        return;
    Dataset *ds = DataModule6->stock_in;
    // The choice rests on "DESC" appearing anywhere in the current sort. Example: after Form36
    // sets "date_in DESC", a click on the date title gives "date_in, id ASC", and the next click
    // gives "date_in DESC, id ASC".
    const bool descending = ds->sort().contains(QLatin1String("DESC"));
    ds->setSort(descending ? TitleSorts[column].first : TitleSorts[column].second);
}

void TForm37::Button1Click()
{
    Ui::TForm39 *card = Form39->ui();
    // Tag 1 with EditId 0 opens the card for a new order, with every box cleared and today's date.
    Form39->Tag = 1;
    Form39->EditId = 0;
    Form39->JurPersonId = 0;
    card->Edit1->clear();
    card->Edit2->clear();
    card->Edit3->clear();
    card->DateTimePicker1->setDate(QDate::currentDate());
    // The department list is reopened so the lookup reads current rows. Key -1 leaves no
    // department chosen, and the list is closed after the card returns.
    Form39->department->close();
    Form39->department->open();
    card->cb_department->setKeyValue(-1);
    Platform::showModal(Form39);
    Form39->department->close();
}

void TForm37::Button2Click()
{
    Dataset *ds = DataModule6->stock_in;
    const int id = Catalog::currentId(ds);
    // An id of 0 means there is no order to edit, and nothing opens.
    if (id == 0)
        return;
    Ui::TForm39 *card = Form39->ui();
    // Tag 0 with the order's id opens the card for editing, filled from the current row.
    Form39->Tag = 0;
    Form39->EditId = id;
    Form39->department->close();
    Form39->department->open();
    card->Edit1->setText(QString::number(id));
    card->Edit2->setText(ds->field(QStringLiteral("id_accomp_doc")).asString().trimmed());
    card->Edit3->setText(ds->field(QStringLiteral("jp_caption")).asString().trimmed());
    const QDate date = ds->field(QStringLiteral("date_in")).asDate();
    // A null or invalid date_in falls back to today.
    card->DateTimePicker1->setDate(date.isValid() ? date : QDate::currentDate());
    Form39->JurPersonId = ds->field(QStringLiteral("id_jur_pers")).asInt();
    card->cb_department->setKeyValue(ds->field(QStringLiteral("id_department")).asInt());
    Platform::showModal(Form39);
    Form39->department->close();
}

void TForm37::Button3Click()
{
    ReceiptOrders::deleteCurrent(DataModule6->stock_in,
                                 QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?"));
}

void TForm37::DBGridEh1DblClick()
{
    Dataset *ds = DataModule6->stock_in;
    // Double clicks on a closed or empty register do nothing.
    if (!ds->active() || ds->isEmpty())
        return;
    openLines();
}

void TForm37::openLines()
{
    const int id = Catalog::currentId(DataModule6->stock_in);
    if (id == 0)
        return;
    // Tag 1 and OrderId tell Form38 which order it shows. spec_in is reopened with the order's id
    // as its parameter before the modal window is shown.
    Form38->Tag = 1;
    Form38->OrderId = id;
    Form38->spec_in->close();
    Form38->spec_in->setParam(QStringLiteral("id_stock_in"), id);
    Form38->spec_in->open();
    Platform::showModal(Form38);
    Form38->spec_in->close();
}

void TForm37::openList()
{
    // Opens the register for the period in the two date boxes; Edit1 is passed along as well.
    Period::openRegister(DataModule6->stock_in, m_ui->DTPicker1, m_ui->DTPicker2, m_ui->Edit1);
}

void TForm37::showPeriod()
{
    Period::reread(DataModule6->stock_in, m_ui->DTPicker1, m_ui->DTPicker2);
}

void TForm37::Edit1Change()
{
    // The typed text is looked up as an order number in id, or in the counterpart's name and the
    // accompanying document number.
    Search::narrow(DataModule6->stock_in,
                   {Search::document(m_ui->Edit1->text(), QStringLiteral("id"),
                                     {QStringLiteral("jp_caption"), QStringLiteral("id_accomp_doc")})});
}
