#include "warehouse/Unit74.h"

#include "data/Numbers.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit74.h"

TForm74 *Form74 = nullptr;

namespace {

// Moves made in one action share their time: the journal's own order keeps them apart.
const char *const JournalSql =
    R"SQL(select ii.marka, d.s_caption, case when sm.cnt>0 then 'Приход' else 'Расход' end as yesno, sm.*  from stk_stocks.stk_move sm, cmn_inventory_items.inventory_items ii, cmn_department.department d where sm.id_ii = ii.id and d.id = sm.id_stock order by d_date, sm.id)SQL";

} // namespace

TForm74::TForm74(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm74>())
{
    m_ui->setupUi(this);
    stock = new Dataset(DataModule6->ADO_DB, QStringLiteral("stock"), QString::fromUtf8(JournalSql), this);
    stocks = new Dataset(DataModule6->ADO_DB, QStringLiteral("stocks"),
                         QStringLiteral("select * from cmn_department.department d where d.type>=0"), this);
    m_ui->cb_stock->setListSource(stocks);
    installWheelStepping(this, m_ui->cb_stock);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(stock);
    grid->setColumns({{QStringLiteral("marka"), QStringLiteral("МТР"), 300},
                      {QStringLiteral("s_caption"), QStringLiteral("Склад"), 200},
                      {QStringLiteral("cnt"), QStringLiteral("Кол-во"), 90},
                      {QStringLiteral("yesno"), QStringLiteral("Движение"), 90},
                      {QStringLiteral("all_cnt"), QStringLiteral("Остаток"), 90}});
    // Outgoing (a whole number of 0 or less) pink, incoming green.
    grid->setRowColor([](const Dataset *ds, int record) {
        const int cnt = ds->fieldIndex(QStringLiteral("cnt"));
        const double value = Numbers::readNumber(ds->displayText(record, cnt)).value_or(0);
        return Numbers::roundHalfEven(value, 0) <= 0 ? QColor(255, 238, 238) : QColor(238, 255, 238);
    });
    applyConventions();
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, Platform::handler(this, &TForm74::CheckBox1Click));
    connect(m_ui->cb_stock, &QComboBox::activated, this, Platform::handler(this, &TForm74::cb_stockCloseUp));
}

TForm74::~TForm74() = default;

void TForm74::showFromMenu()
{
    stocks->open();
    stock->open();
    m_ui->cb_stock->clearKey();
    m_ui->CheckBox1->setChecked(true);
    CheckBox1Click();
    Platform::showModal(this);
    stock->close();
    stocks->close();
}

void TForm74::CheckBox1Click()
{
    const bool all = m_ui->CheckBox1->isChecked();
    // The filter is the warehouse the box shows: an empty box (a new opening) filters nothing, not
    // by a warehouse chosen the time before.
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    stock->setFilter(warehouse.isValid() ? QStringLiteral("id_stock=") + QString::number(warehouse.toInt())
                                         : QString());
    stock->setFiltered(!all);
    m_ui->cb_stock->setEnabled(!all);
}

void TForm74::cb_stockCloseUp()
{
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    if (!warehouse.isValid())
        return;
    stock->setFilter(QStringLiteral("id_stock=") + QString::number(warehouse.toInt()));
    stock->setFiltered(true);
}
