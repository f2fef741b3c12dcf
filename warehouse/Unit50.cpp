/*
 * Shows stock on departments of type 0 and 1, with balance = count − reserve and amount =
 * count*price. While the window is active, only rows with count or reserve above zero are shown,
 * and the item and colour boxes search the list. The buttons open the receipt register Form51, the
 * forms Form73 and Form79 for this dataset, and the shipping register Form67. After Form67 closes,
 * the stock list is reread because shipments lower stock.
 */
#include "warehouse/Unit50.h"

#include "data/Unit6.h"
#include "shipping/Unit67.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit50.h"
#include "ui_Unit51.h"
#include "warehouse/StockValue.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit73.h"
#include "warehouse/Unit79.h"

TForm50 *Form50 = nullptr;

TForm50::TForm50(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm50>())
{
    m_ui->setupUi(this);
    // The colour join skips id_ral 0, so those rows get an empty colour caption. Example: count 10
    // and reserve 3 give balance 7.
    stock = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("stock"),
        QStringLiteral(
            R"SQL(select s.*, (s.count - s.reserve) as balance, s.count * s.price as amount, ii.marka as ii_caption, d.s_caption d_caption, ral.marka as ral_caption
from stk_stocks.stock s join cmn_inventory_items.inventory_items ii on s.id_ii = ii.id
join cmn_department.department d on s.id_stock = d.id
left join cmn_inventory_items.inventory_items ral on ral.id = s.id_ral and s.id_ral <> 0
where (d."type" =0 or d."type" =1))SQL"),
        this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(stock);
    const DBGrid::Column value = StockValue::column();
    grid->setColumns({{QStringLiteral("ii_caption"), QStringLiteral("Продукция"), 260},
                      {QStringLiteral("ral_caption"), QStringLiteral("Цвет"), 90},
                      {QStringLiteral("d_caption"), QStringLiteral("Склад"), 180},
                      {QStringLiteral("count"), QStringLiteral("Кол-во"), 80},
                      {QStringLiteral("reserve"), QStringLiteral("Резерв"), 80},
                      {QStringLiteral("balance"), QStringLiteral("Остаток"), 80},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Себестоимость"), 100),
                      value,
                      DBGrid::moneyColumn(QStringLiteral("gds_price"), QStringLiteral("МТР"), 80),
                      DBGrid::moneyColumn(QStringLiteral("job_price"), QStringLiteral("Работа"), 80),
                      DBGrid::moneyColumn(QStringLiteral("ral_price"), QStringLiteral("Краска"), 80)});
    StockValue::addLabel(grid, m_ui->mainLayout);
    applyConventions();
    attachSearch();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm50::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm50::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm50::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm50::Button5Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm50::~TForm50() = default;

void TForm50::FormActivate()
{
    // The filter applies only while the window is active and is turned off in FormClose. After the
    // filter is set, the current search text is applied again.
    stock->setFilter(QStringLiteral("count>0 or reserve>0"));
    stock->setFiltered(true);
    Search::again(m_ui->ed_item);
}

void TForm50::FormClose()
{
    stock->setFiltered(false);
}

void TForm50::Button1Click()
{
    // The register is opened as its other openers open it, with Tag 0 and its add and delete
    // buttons shown. Its order list is closed after the modal.
    Form51->Tag = 0;
    Form51->openList();
    Form51->ui()->Button1->setVisible(true);
    Form51->ui()->Button3->setVisible(true);
    Platform::showModal(Form51);
    Form51->stock_in->close();
}

void TForm50::Button2Click()
{
    // Form73 gets this dataset and a department-type condition matching the two types listed here.
    Form73->showFor(50, stock, QStringLiteral("type =1 OR type =0"));
}

void TForm50::Button3Click()
{
    // The shipping list is opened before Tag is set to 50. Its dataset is closed when the modal
    // returns.
    Form67->openList();
    Form67->Tag = 50;
    Platform::showModal(Form67);
    Form67->stock_out->close();
    // What was shipped has left the warehouse.
    if (stock->active())
        Catalog::reopenAt(stock, stock->recNo());
}

void TForm50::Button5Click()
{
    Form79->showFor(50, stock);
}

void TForm50::attachSearch()
{
    // Each search box matches its text anywhere in its own column, item caption or colour caption.
    // The two conditions are built together each time.
    Search::attach({m_ui->ed_item, m_ui->ed_ral}, stock, [this] {
        return QStringList{Search::anywhere(m_ui->ed_item->text(), {QStringLiteral("ii_caption")}),
                           Search::anywhere(m_ui->ed_ral->text(), {QStringLiteral("ral_caption")})};
    });
}
