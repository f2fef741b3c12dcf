/*
 * Adds one line to a receipt order. Form38 fills OrderId and clears the card and ItemId/MsmId
 * before showing it. The item is picked in Form3, whose shared item dataset is given ItemChoiceSql
 * only while the picker is shown. The callback stores the item, its unit and the unit caption.
 * Button1Click checks the fields, turns the quantity and price into SQL numbers through
 * Stock::typedNumber, inserts the spec_in row in an Action, and reopens Form38's line list at the
 * same row.
 */
#include "warehouse/Unit40.h"

#include "catalogs/Unit3.h"
#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit40.h"
#include "warehouse/Stock.h"
#include "warehouse/Unit38.h"

TForm40 *Form40 = nullptr;

namespace {

// Every item but blanks (type 1) and the placeholder row 0. The type caption comes from the item
// types themselves.
const QString ItemChoiceSql = QStringLiteral(
    R"SQL(SELECT os.s_caption as s_type, ii.marka, massa, width, ral, ral_cons, thick, ii.id, id_nom,  n.s_caption s_nom, ii.id_type, ii.id_msm, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, (CASE ral WHEN true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as s_caption_gds, 0::t_id as id_gds, 0.0 as cost_price, ii.massa_kg FROM cmn_inventory_items.inventory_items ii left join cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on ii.id_msm = m.id left join cmn_inventory_items.ii_type os on os.id = ii.id_type where ii.id_type != 1 and ii.id<>0 order by ii.marka)SQL");

} // namespace

TForm40::TForm40(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm40>())
{
    m_ui->setupUi(this);
    Catalog::chooseOnClick(m_ui->Edit2, [this] { Button5Click(); });
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm40::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm40::Button5Click));
}

TForm40::~TForm40() = default;

void TForm40::FormClose()
{
    // The unit caption set by the item picker is cleared, so the next line does not start with it.
    m_ui->Label5->clear();
}

void TForm40::Button5Click()
{
    // The callback writes through the global Form40, setting the item's marka, ItemId, MsmId and
    // the unit caption from the chosen row.
    Form3->ChooseTargets.set(4, [](Dataset *row) {
        Ui::TForm40 *card = Form40->ui();
        card->Edit2->setText(row->field(QStringLiteral("marka")).asString().trimmed());
        Form40->ItemId = row->field(QStringLiteral("id")).asInt();
        Form40->MsmId = row->field(QStringLiteral("id_msm")).asInt();
        card->Label5->setText(row->field(QStringLiteral("s_identification")).asString().trimmed());
    });
    Dataset *items = DataModule6->inventory_items;
    // The item dataset's current SQL is saved and put back after the picker, so other users of the
    // dataset get their own query again.
    const QString kept = items->sql();
    Form3->ChooseLayout(4);
    items->close();
    items->setSql(ItemChoiceSql);
    items->open();
    Platform::showModal(Form3);
    Form3->KeepingLayout();
    items->close();
    items->setSql(kept);
}

void TForm40::Button1Click()
{
    // ItemId and MsmId are checked as well as the text fields, because Edit2 may hold text while
    // no item was picked from the list.
    if (m_ui->Edit2->text().trimmed().isEmpty() || m_ui->Edit3->text().trimmed().isEmpty() ||
        m_ui->Edit4->text().trimmed().isEmpty() || ItemId == 0 || MsmId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // Quantities in warehouse arithmetic have 4 places; prices are stored with 4 (t_money).
    const QString count =
        SqlNumber(Stock::typedNumber(m_ui->Edit3->text(), QStringLiteral("Количество"), 4, 22, true));
    const QString price = SqlNumber(
        Stock::typedNumber(m_ui->Edit4->text(), QStringLiteral("Цена"), 4, Stock::MoneyDigits, false));
    {
        Action action(DataModule6->ADO_DB);
        DataModule6->cmd_all->execute(
            QStringLiteral(
                R"SQL(INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(%1, %2, %3, %4, %5))SQL")
                .arg(QString::number(ItemId), QString::number(OrderId), QString::number(MsmId), count,
                     price));
        action.commit();
    }
    // Form38's lines are reread at the same row position only when they are open.
    Dataset *lines = Form38->spec_in;
    if (lines->active())
        Catalog::reopenAt(lines, lines->recNo());
    accept();
}
