/*
 * Lists every purchase line in state 1 and turns the chosen ones into lines of the receipt order
 * StockInId. Button2Click reads the ids of the selected grid rows. Inside one Action it then
 * claims each line by moving it to state 2 and copies the line's item, unit, quantity and price
 * into stk_stocks.spec_in; the commit runs only when every claim succeeded. A refused claim
 * reopens the list and shows an error. Success reopens the receipt order's lines and accepts the
 * dialog, so StockInId and ReceiptLines must be set before the dialog runs.
 */
#include "purchasing/Unit65.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit65.h"

TForm65 *Form65 = nullptr;

namespace {

// The left joins keep a line even when its item or unit row is missing, showing empty captions for
// it.
const QString PurchaseSpecSql = QStringLiteral(
    R"SQL(SELECT ps.id, ps.id_gds as id_ii, ii.marka ii_s_caption, ii.id_msm, 
m.s_identification as msm_s_caption, cnt, id_purchase_doc, ps.state, ps.gds_price,
case 
when ps.state=0 then 'Оформление' 
when ps.state=1 then 'Закупка' 
else 'На складе' end as s_state
FROM stk_purchase.purchase_spec ps 
left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id
left join cmn_msm.msm m on m.id = ii.id_msm
where state=1)SQL");

} // namespace

TForm65::TForm65(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm65>())
{
    m_ui->setupUi(this);
    purchase_spec = new Dataset(DataModule6->ADO_DB, QStringLiteral("purchase_spec"), PurchaseSpecSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(purchase_spec);
    grid->setMultiSelect(true);
    grid->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Наименование"), 280},
                      {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 60, true},
                      {QStringLiteral("cnt"), QStringLiteral("Количество"), 100},
                      {QStringLiteral("id_purchase_doc"), QStringLiteral("Заявка"), 70, true},
                      DBGrid::moneyColumn(QStringLiteral("gds_price"), QStringLiteral("Цена"), 100),
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 100}});
    applyConventions();
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm65::Button2Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click takes the same path as the button.
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm65::Button2Click));
}

TForm65::~TForm65() = default;

void TForm65::Button2Click()
{
    const QList<int> records = m_ui->DBGridEh1->selectedRecords();
    // Nothing happens without an open, non-empty list and at least one selected row.
    if (!purchase_spec->active() || purchase_spec->isEmpty() || records.isEmpty())
        return;
    QList<int> lines;
    // The cursor moves to each selected record number to read its id, and all ids are gathered
    // before any statement runs.
    for (int recNo : records) {
        purchase_spec->setRecNo(recNo);
        lines << Catalog::currentId(purchase_spec);
    }
    const QString order = QString::number(StockInId);
    bool taken = true;
    {
        Action action(DataModule6->ADO_DB);
        for (int line : lines) {
            const QString id = QString::number(line);
            // Claimed first: a line another workstation took meanwhile (or sent back to drawing
            // up) is no longer in "Закупка", and none of the choice is taken.
            if (DataModule6->cmd_all->execute(QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=2 "
                                                             "WHERE id=") +
                                              id + QStringLiteral(" AND state=1")) != 1) {
                taken = false;
                break;
            }
            // What the line holds now, under the claim, rather than what the list showed.
            DataModule6->cmd_all->execute(
                QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, "
                               "id_purchase_spec) SELECT ps.id_gds, ") +
                order +
                QStringLiteral(", ii.id_msm, ps.cnt, ps.gds_price, ps.id FROM stk_purchase.purchase_spec ps, "
                               "cmn_inventory_items.inventory_items ii WHERE ii.id = ps.id_gds AND ps.id=") +
                id);
        }
        if (taken)
            action.commit();
    }
    if (!taken) {
        // The list is reopened at the first selected record number so the user sees the current
        // states before choosing again.
        Catalog::reopenAt(purchase_spec, records.first());
        Platform::showError(QStringLiteral("Строка заявки уже взята в приходный ордер на другом рабочем "
                                           "месте!\nСписок обновлён, выберите снова."));
        return;
    }
    // ReceiptLines may be null. Reopening it at its current record number shows the added lines
    // without moving the user's place.
    if (ReceiptLines && ReceiptLines->active())
        Catalog::reopenAt(ReceiptLines, ReceiptLines->recNo());
    accept();
}
