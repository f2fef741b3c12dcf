/*
 * Window over the shared DataModule6->stock dataset. On activation it filters the dataset to rows
 * with stock on hand or reserved, and on close it lifts that filter. Its buttons open the receipt
 * order register (Form37), the issue list (Form47), and Form73 and Form79 for the current stock.
 * The constructor sets the columns, adds the per-warehouse value label and inserts a colour column
 * before hooking up the search boxes.
 */
#include "warehouse/Unit36.h"

#include "data/Unit6.h"
#include "requests/Unit47.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit36.h"
#include "ui_Unit37.h"
#include "ui_Unit47.h"
#include "warehouse/StockValue.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit73.h"
#include "warehouse/Unit79.h"

TForm36 *Form36 = nullptr;

TForm36::TForm36(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm36>())
{
    m_ui->setupUi(this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(DataModule6->stock);
    // The value column is appended last, after the price.
    const DBGrid::Column value = StockValue::column();
    grid->setColumns({{QStringLiteral("ii_caption"), QStringLiteral("ТМЦ"), 300},
                      {QStringLiteral("count"), QStringLiteral("На складе"), 95},
                      {QStringLiteral("reserve"), QStringLiteral("Резерв"), 95},
                      {QStringLiteral("balance"), QStringLiteral("Свобод. ост."), 95},
                      {QStringLiteral("d_caption"), QStringLiteral("Склад"), 200},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 95),
                      value});
    // The value line sits right below the grid in mainLayout.
    StockValue::addLabel(grid, m_ui->mainLayout);
    applyConventions();
    // Must follow setColumns, because it inserts the colour column into the columns already set.
    attachSearch();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm36::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm36::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm36::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm36::Button5Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm36::~TForm36() = default;

void TForm36::FormActivate()
{
    Dataset *ds = DataModule6->stock;
    // The filter is set on each activation, and the search is run again from the item box so that
    // typed criteria apply to the freshly filtered rows.
    ds->setFilter(QStringLiteral("count>0 or reserve>0"));
    ds->setFiltered(true);
    Search::again(m_ui->ed_item);
}

void TForm36::FormClose()
{
    // The stock dataset is shared with other windows (Form73 and Form79 receive it), so the filter
    // is removed when this window closes.
    DataModule6->stock->setFiltered(false);
}

void TForm36::Button1Click()
{
    Dataset *orders = DataModule6->stock_in;
    // Tag 0 and both visible buttons prepare Form37 for use from this window. Its orders open for
    // the chosen period first, and the sort is set after opening.
    Form37->Tag = 0;
    Form37->openList();
    orders->setSort(QStringLiteral("date_in DESC"));
    Form37->ui()->Button1->setVisible(true);
    Form37->ui()->Button3->setVisible(true);
    Platform::showModal(Form37);
    // The register's orders are closed once its modal window returns.
    orders->close();
}

void TForm36::Button2Click()
{
    // Form73 receives this window's number, the shared stock and a filter on the type field.
    Form73->showFor(36, DataModule6->stock, QStringLiteral("type =1 OR type =2"));
}

void TForm36::Button3Click()
{
    // The storekeeper's issue list: released lines waiting for their material.
    Form47->Tag = 0;
    Form47->ui()->Button1->setVisible(true);
    DataModule6->spec_out->open();
    Platform::showModal(Form47);
}

void TForm36::Button5Click()
{
    // Form79 receives this window's number and the shared stock.
    Form79->showFor(36, DataModule6->stock);
}

void TForm36::attachSearch()
{
    // The colour of a painted blank's row.
    DBGrid *grid = m_ui->DBGridEh1;
    QVector<DBGrid::Column> columns = grid->columns();
    // Position 1 places the colour right after the item name.
    columns.insert(1, DBGrid::Column{QStringLiteral("ral_caption"), QStringLiteral("Цвет"), 90});
    grid->setColumns(columns);
    // Each box supplies one condition: the item box matches anywhere in ii_caption, and the colour
    // box matches anywhere in ral_caption.
    Search::attach({m_ui->ed_item, m_ui->ed_ral}, DataModule6->stock, [this] {
        return QStringList{Search::anywhere(m_ui->ed_item->text(), {QStringLiteral("ii_caption")}),
                           Search::anywhere(m_ui->ed_ral->text(), {QStringLiteral("ral_caption")})};
    });
}
