/*
 * Shows the lines of one receipt order and lets the user add a line (through Form40), delete one
 * that is not yet accepted, accept one into stock by double-click, take an accepted one back out,
 * or pull lines from purchase requests (through Form65). Acceptance and take-back go through
 * AcceptReceiptLine and TakeBackReceiptLine. Each of them claims the line with a conditional
 * UPDATE … RETURNING, so only one caller can win it, and then moves the stock and the linked
 * purchase line and request. Every write runs in an Action that is committed only on success.
 * m_stockChanged records whether stock moved while the window was open, so that FormClose
 * refreshes the stock list once and then rereads the order register.
 */
#include "warehouse/Unit38.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Journal.h"
#include "data/Unit6.h"
#include "purchasing/Unit65.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit38.h"
#include "ui_Unit40.h"
#include "warehouse/Stock.h"
#include "warehouse/Unit40.h"

TForm38 *Form38 = nullptr;

namespace {

// Each line comes with its item's marka, its unit caption and summa = price*cnt_gds (price 12.5,
// cnt_gds 4 gives 50). A subselect adds the purchase document, and plus holds 'ok' or 'no' from
// accept, which the row colouring reads. Rows are ordered by marka, then by id.
const QString LinesSql = QStringLiteral(
    R"SQL(select ii.marka, si.*, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, (select ps.id_purchase_doc from stk_purchase.purchase_spec ps where si.id_purchase_spec =ps.id),
case when si.accept then 'ok' else 'no' end as plus
from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m
where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in
order by ii.marka, si.id)SQL");

// The stock side of a claimed receipt line: the claim returns warehouse, item, quantity and price
// first, whether it accepts the line or takes it back.
Stock::Receipt claimedReceipt(const ResultSet &claimed)
{
    // Columns 0 to 3 follow the RETURNING order of both claim queries: id_department, id_gds,
    // cnt_gds, price. Quantity and price are passed on as text, not converted to numbers here.
    Stock::Receipt receipt;
    receipt.warehouse = claimed.text(0, 0).toInt();
    receipt.item = claimed.text(0, 1).toInt();
    receipt.quantity = claimed.text(0, 2);
    receipt.price = claimed.text(0, 3);
    return receipt;
}

} // namespace

bool AcceptReceiptLine(Connection *db, int line)
{
    // The claim: of two double-clicks, or two storekeepers, exactly one gets the line. The order is
    // locked for share first, so the warehouse read is the one a header change being saved leaves.
    const std::unique_ptr<ResultSet> claimed = db->query(
        QStringLiteral(
            R"SQL(WITH so AS MATERIALIZED (SELECT o.id, o.id_department FROM stk_stocks.stock_in o, stk_stocks.spec_in l WHERE l.id=%1 AND o.id=l.id_stock_in FOR SHARE OF o)
UPDATE stk_stocks.spec_in si SET accept=true FROM so WHERE si.id=%1 AND si.accept=false AND so.id=si.id_stock_in RETURNING so.id_department, si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec, so.id)SQL")
            .arg(line));
    // Zero rows means the UPDATE matched nothing: the line is gone or accept was already true.
    // This call has then written nothing, and the caller does not commit.
    if (claimed->rowCount() != 1)
        return false;
    // Column 5 of the RETURNING list is the order id (so.id), which the journal text uses.
    Journal::note(db, QStringLiteral("Приход"),
                  QStringLiteral("Приходный ордер № %1, строка %2").arg(claimed->text(0, 5)).arg(line));
    Stock::receive(db, claimedReceipt(*claimed));

    // A NULL id_purchase_spec and a 0 both mean the line has no purchase line, and both skip the
    // purchase update.
    const qint64 purchaseLine = claimed->isNull(0, 4) ? 0 : claimed->text(0, 4).toLongLong();
    if (purchaseLine != 0) {
        // The CASE saves the request's state only when it is not already 2. So if a request in
        // state 1 gets two lines received, the first saves 1 and sets 2; the second finds state 2
        // and keeps the saved 1.
        const std::unique_ptr<ResultSet> purchase = db->query(
            QStringLiteral(
                R"SQL(UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=%1 RETURNING id_purchase_doc)SQL")
                .arg(purchaseLine));
        // The request is "Готово" as soon as one of its lines is received; the state it had is
        // kept for taking the receipts back.
        if (purchase->rowCount() == 1 && !purchase->isNull(0, 0))
            db->execute(
                QStringLiteral("UPDATE stk_purchase.purchase_doc SET state_before_receipt=CASE WHEN "
                               "state<>2 THEN state ELSE state_before_receipt END, state=2 WHERE id=") +
                purchase->text(0, 0));
    }
    return true;
}

// Besides accept=true, the claim also requires a zero or NULL id_app_spec. Any other line is not
// claimed and gets the refusal text.
QString TakeBackReceiptLine(Connection *db, int line)
{
    // The claim, as acceptance claims it: only an accepted raw-material line, once.
    const std::unique_ptr<ResultSet> claimed = db->query(
        QStringLiteral(
            R"SQL(WITH so AS MATERIALIZED (SELECT o.id, o.id_department FROM stk_stocks.stock_in o, stk_stocks.spec_in l WHERE l.id=%1 AND o.id=l.id_stock_in FOR SHARE OF o)
UPDATE stk_stocks.spec_in si SET accept=false FROM so WHERE si.id=%1 AND si.accept=true AND coalesce(si.id_app_spec, 0)=0 AND so.id=si.id_stock_in RETURNING so.id_department, si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec, so.id)SQL")
            .arg(line));
    // The refusal is returned as text and nothing has been written by this call. The caller
    // commits only when the returned string is empty.
    if (claimed->rowCount() != 1)
        return QStringLiteral("Строка уже не принята на склад: приём отменён на другом рабочем месте или "
                              "строка удалена.");
    Journal::note(db, QStringLiteral("Отмена приёма"),
                  QStringLiteral("Приходный ордер № %1, строка %2").arg(claimed->text(0, 5)).arg(line));
    Stock::takeBack(db, claimedReceipt(*claimed));

    // As in acceptance, a NULL or 0 purchase line skips the purchase side.
    const qint64 purchaseLine = claimed->isNull(0, 4) ? 0 : claimed->text(0, 4).toLongLong();
    if (purchaseLine != 0) {
        // The request is restored only while its state is still 2 and none of its purchase lines
        // is still accepted. The restored state is the saved one, or 1 when none was saved, and
        // the saved state is cleared. Example: with two received lines, taking back the first
        // leaves state 2; taking back the second restores the saved state.
        const std::unique_ptr<ResultSet> purchase = db->query(
            QStringLiteral(
                R"SQL(UPDATE stk_purchase.purchase_spec SET accept=false WHERE id=%1 RETURNING id_purchase_doc)SQL")
                .arg(purchaseLine));
        // The request goes back to the state the first receipt found once none of its lines is
        // received any more.
        if (purchase->rowCount() == 1 && !purchase->isNull(0, 0))
            db->execute(
                QStringLiteral(
                    R"SQL(UPDATE stk_purchase.purchase_doc pd SET state=coalesce(pd.state_before_receipt, 1), state_before_receipt=NULL WHERE pd.id=%1 AND pd.state=2 AND NOT EXISTS (SELECT 1 FROM stk_purchase.purchase_spec ps WHERE ps.id_purchase_doc=pd.id AND ps.accept))SQL")
                    .arg(purchase->text(0, 0)));
    }
    return QString();
}

TForm38::TForm38(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm38>())
{
    m_ui->setupUi(this);
    // The grid, the row colouring and every handler read spec_in, so it is created before any of
    // them.
    spec_in = new Dataset(DataModule6->ADO_DB, QStringLiteral("spec_in"), LinesSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(spec_in);
    grid->setColumns({{QStringLiteral("marka"), QStringLiteral("ТМЦ"), 300},
                      {QStringLiteral("cnt_gds"), QStringLiteral("Кол-во"), 90},
                      {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм."), 60, true},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 90),
                      DBGrid::moneyColumn(QStringLiteral("summa"), QStringLiteral("Сумма"), 100),
                      {QStringLiteral("plus"), QString(), 40, true}});
    // Lines still to accept stand out.
    grid->setRowColor([](const Dataset *ds, int record) {
        // The column index is looked up on each call. When there is no "plus" field (col < 0), the
        // row keeps the default colour.
        const int col = ds->fieldIndex(QStringLiteral("plus"));
        if (col >= 0 && ds->displayText(record, col) != QLatin1String("ok"))
            return QColor(255, 238, 238);
        return QColor();
    });
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm38::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm38::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm38::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, Platform::handler(this, &TForm38::Button4Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, Platform::handler(this, &TForm38::Button6Click));
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm38::DBGridEh1DblClick));
}

TForm38::~TForm38() = default;

void TForm38::FormShow()
{
    Dataset *orders = DataModule6->stock_in;
    // The header fields are filled only when the register's current row is this order. With
    // OrderId 0, or another row current, every field is shown blank.
    const bool shown = OrderId != 0 && Catalog::currentId(orders) == OrderId;
    const auto text = [&](const char *field) {
        return shown ? orders->field(QLatin1String(field)).asString().trimmed() : QString();
    };
    m_ui->DBEdit1->setText(text("id"));
    m_ui->DBEdit2->setText(text("date_in"));
    m_ui->DBEdit3->setText(text("id_accomp_doc"));
    m_ui->DBEdit4->setText(text("jp_caption"));
    m_ui->DBText1->setText(text("dep_caption"));
}

void TForm38::FormClose()
{
    // The stock list under the register shows what was taken in (once, not per line).
    if (m_stockChanged && DataModule6->stock->active())
        DataModule6->stock->refresh();
    m_stockChanged = false;
    // The register's count of lines still to accept is fresh however the window closes.
    Dataset *orders = DataModule6->stock_in;
    if (!orders->active())
        return;
    // The row position and sort are read before close/open and put back afterwards. The row
    // position is restored only when the reread register has rows.
    const int recNo = orders->recNo();
    const QString sort = orders->sort();
    orders->close();
    orders->open();
    orders->setSort(sort);
    if (!orders->isEmpty())
        orders->setRecNo(recNo);
}

void TForm38::Button4Click()
{
    close();
}

void TForm38::Button6Click()
{
    // Form65 gets the order and this window's line dataset. Its purchase lines are open only while
    // it is shown.
    Form65->StockInId = OrderId;
    Form65->ReceiptLines = spec_in;
    Form65->purchase_spec->open();
    Platform::showModal(Form65);
    Form65->purchase_spec->close();
}

void TForm38::Button1Click()
{
    Ui::TForm40 *card = Form40->ui();
    card->Edit2->clear();
    card->Edit3->clear();
    card->Edit4->clear();
    card->GroupBox1->setTitle(QStringLiteral("Приходный ордер № ") + QString::number(OrderId));
    // Tag 1 and zeroed ItemId and MsmId make Form40's check refuse to write until an item is
    // chosen there. The unit list is open only while the card is shown.
    Form40->Tag = 1;
    Form40->OrderId = OrderId;
    Form40->ItemId = 0;
    Form40->MsmId = 0;
    DataModule6->msm->open();
    Platform::showModal(Form40);
    DataModule6->msm->close();
}

void TForm38::Button3Click()
{
    if (!spec_in->active() || spec_in->isEmpty())
        return;
    const QString refusal = QStringLiteral("Невозможно удалить принятую строку спецификации!");
    // This is the first check, on the row already loaded. The DELETE below checks accept again in
    // the database.
    if (spec_in->field(QStringLiteral("accept")).asBoolean()) {
        Platform::showError(refusal);
        return;
    }
    // The line id and row position are taken before the confirmation dialog, which leaves time for
    // another workstation to act.
    const int line = Catalog::currentId(spec_in);
    const int recNo = spec_in->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить строку?")))
        return;
    bool refused = false;
    {
        Action action(DataModule6->ADO_DB);
        // Only a line not yet accepted goes; one accepted meanwhile stays in stock and here.
        const std::unique_ptr<ResultSet> gone = DataModule6->ADO_DB->query(
            QStringLiteral(
                R"SQL(delete from stk_stocks.spec_in where id=%1 and accept=false RETURNING id_purchase_spec)SQL")
                .arg(line));
        // Exactly one row deleted means this call removed an unaccepted line. Any purchase line it
        // came from is set back before the commit.
        if (gone->rowCount() == 1) {
            // The purchase line goes back to "Закупка".
            if (!gone->isNull(0, 0) && gone->text(0, 0).toLongLong() != 0)
                DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=1 WHERE id=") +
                    gone->text(0, 0));
            action.commit();
        } else {
            // Accepted on another workstation (it is still there), or deleted there.
            refused = DataModule6->ADO_DB
                          ->query(QStringLiteral("select id from stk_stocks.spec_in where id=%1").arg(line))
                          ->rowCount() > 0;
        }
    }
    if (refused)
        Platform::showError(refusal);
    Catalog::reopenAt(spec_in, recNo);
}

void TForm38::DBGridEh1DblClick()
{
    // Accepted lines are skipped on the loaded row. AcceptReceiptLine decides for certain, and
    // losing a race to another workstation only reloads the list.
    if (!spec_in->active() || spec_in->isEmpty() || spec_in->field(QStringLiteral("accept")).asBoolean())
        return;
    const int line = Catalog::currentId(spec_in);
    bool accepted = false;
    {
        Action action(DataModule6->ADO_DB);
        accepted = AcceptReceiptLine(DataModule6->ADO_DB, line);
        if (accepted)
            action.commit();
    }
    // The flag only ever goes from false to true, so it stays set once any acceptance succeeded
    // while the window was open.
    m_stockChanged = m_stockChanged || accepted;
    Catalog::reopenAt(spec_in, spec_in->recNo());
}

void TForm38::Button2Click()
{
    if (!spec_in->active() || spec_in->isEmpty())
        return;
    // Only an accepted line can be taken back. The database claim checks this again in
    // TakeBackReceiptLine.
    if (!spec_in->field(QStringLiteral("accept")).asBoolean()) {
        Platform::showError(QStringLiteral("Строка не принята на склад: отменять нечего."));
        return;
    }
    const int line = Catalog::currentId(spec_in);
    const int recNo = spec_in->recNo();
    if (!Platform::askWarning(
            QStringLiteral(
                "Отменить приём строки «%1»? Количество будет списано со склада, цена пересчитана.")
                .arg(spec_in->field(QStringLiteral("marka")).asString().trimmed())))
        return;
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        refusal = TakeBackReceiptLine(DataModule6->ADO_DB, line);
        if (refusal.isEmpty())
            action.commit();
    }
    // Only a successful take-back marks stock as changed. A refusal is shown, and the list is
    // reloaded either way.
    if (refusal.isEmpty())
        m_stockChanged = true;
    else
        Platform::showError(refusal);
    Catalog::reopenAt(spec_in, recNo);
}
