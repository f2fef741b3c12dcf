/*
 * Receives finished request lines into a warehouse and takes them back out, and shows one receipt
 * order's content. ReceiveFinishedLine and TakeBackFinishedLine write inside the caller's Action
 * and start with a conditional UPDATE or DELETE that claims the row, so two workstations cannot
 * both act on one line: a row count other than one means the line changed elsewhere. TForm53 takes
 * its order from Form51's current row in FormShow. An order without lines shows request lines to
 * mark (Button1) and save (Button3); an order with lines shows them and lets one be taken back
 * (Button2). After a save or take-back, Form50's stock, DataModule6->stock and Form51's list are
 * re-read.
 */
#include "warehouse/Unit53.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Journal.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit53.h"
#include "warehouse/Stock.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"

TForm53 *Form53 = nullptr;

namespace {

// The line's paint cost is what its paint issue lines are worth (at most its whole material
// cost); the rest of the material cost is the material part.
const char *const ClaimLine = R"SQL(UPDATE mnf_app.app_spec as2 SET accept_stock=2, id_stock_in=%2
 WHERE as2.id=%1 AND as2.accept_stock=1 AND as2.done>0
RETURNING as2.id_ii, as2.id_ral, as2.done, as2.job_price, as2.gds_price,
 least(as2.gds_price, (select coalesce(sum((so.price*so.cnt_gds)::t_money), 0) from stk_stocks.spec_out so
   where so.id_app_spec=as2.id and so.id_stock_out=0 and as2.id_ral<>0 and so.id_gds=as2.id_ral)) as paint)SQL";

// What the line's shift records paid: good pieces times the rate of each record, the records a
// crew shared among its members included (they keep the line).
const char *const PaidForLine =
    R"SQL((select coalesce(sum((s.kol_vo-s.brak)*s.cena), 0) from accounts_dep.smena s where s.id_doc_item=as2.id))SQL";

} // namespace

bool ReceiveFinishedLine(Connection *db, int line, int order, int warehouse)
{
    const std::unique_ptr<ResultSet> claimed = db->query(QString::fromUtf8(ClaimLine).arg(line).arg(order));
    // The UPDATE's WHERE is the claim: a row comes back only while the line is still marked
    // (accept_stock=1) and has pieces done. With no row, nothing changed, so returning here leaves
    // the database as it was.
    if (claimed->rowCount() != 1)
        return false;
    // Columns follow the RETURNING list: item, colour, done, job_price, gds_price, paint.
    const QString item = claimed->text(0, 0), colour = claimed->text(0, 1);
    const QString done = Stock::quantity(claimed->text(0, 2));
    // Each price is rounded half-even to four places before the sums, so the parts written below
    // add up exactly to the total.
    const QString labour = Stock::roundHalfEven(claimed->text(0, 3), 4);
    const QString materialAll = Stock::roundHalfEven(claimed->text(0, 4), 4);
    const QString paint = Stock::roundHalfEven(claimed->text(0, 5), 4);
    // Sums of decimal texts are left to the server: exact, no binary floating point.
    const std::unique_ptr<ResultSet> sums = db->query(
        QStringLiteral("select (%1::numeric + %2::numeric)::text, (%2::numeric - %3::numeric)::text")
            .arg(labour, materialAll, paint));
    // total is labour plus the whole material cost; material is that cost less paint. Example:
    // labour 12.5, gds_price 40, paint 6 give total 52.5, material 34 and paint 6, and 34 + 12.5 +
    // 6 = 52.5.
    const QString total = sums->text(0, 0);
    const QString material = sums->text(0, 1);

    // The order line's price holds the line's whole value (the total above), not a per-piece
    // price; spec_in's one_price divides it by cnt_gds.
    db->execute(
        QStringLiteral(
            R"SQL(INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept) VALUES(%1, %2, 4, %3, %4, %5, true))SQL")
            .arg(item)
            .arg(order)
            .arg(SqlNumber(done), SqlNumber(total))
            .arg(line));
    // The receipt carries the three parts so Stock::receive can average each one into the
    // warehouse's row for this item and colour.
    Stock::Receipt receipt;
    receipt.warehouse = warehouse;
    receipt.item = item.toInt();
    receipt.colour = colour.toInt();
    receipt.quantity = done;
    receipt.value = total;
    receipt.parts = {{QStringLiteral("gds_price"), material},
                     {QStringLiteral("job_price"), labour},
                     {QStringLiteral("ral_price"), paint}};
    // The journal note is written through the same connection, so it stands or falls with the rest
    // of the caller's Action.
    Journal::note(db, QStringLiteral("Приход ГП"),
                  QStringLiteral("Приходный ордер № %1, строка заявки %2").arg(order).arg(line));
    Stock::receive(db, receipt, 4);
    // The line's shift records are closed; what they held is kept for taking the receipt back.
    db->execute(QStringLiteral("UPDATE accounts_dep.smena SET ok_before_receipt=coalesce(ok_before_receipt, "
                               "ok), ok='ok' where id_doc_item=%1")
                    .arg(line));
    // The coalesce in the shift-record update keeps a state saved earlier, so closing the records
    // again without a take-back in between does not overwrite the state the first receipt found.
    return true;
}

QString TakeBackFinishedLine(Connection *db, int receiptLine)
{
    // The claim: the order line goes, and its request line is marked again (not received) while it
    // is done and not yet in shipping; once.
    const std::unique_ptr<ResultSet> claimed = db->query(
        QStringLiteral(
            R"SQL(WITH si AS MATERIALIZED (DELETE FROM stk_stocks.spec_in l USING stk_stocks.stock_in o, mnf_app.app_spec a
  WHERE l.id=%1 AND o.id=l.id_stock_in AND a.id=l.id_app_spec AND a.accept_stock=2 AND a.id_stock_in=o.id AND a.state=3
  RETURNING l.id_app_spec, l.cnt_gds, l.price, o.id_department, o.id AS id_order)
UPDATE mnf_app.app_spec as2 SET accept_stock=1, id_stock_in=0 FROM si WHERE as2.id=si.id_app_spec AND as2.accept_stock=2 AND as2.state=3
RETURNING as2.id, as2.id_ii, as2.id_ral, si.cnt_gds, si.price, si.id_department, si.id_order, as2.job_price,
 least(as2.gds_price, (select coalesce(sum((so.price*so.cnt_gds)::t_money), 0) from stk_stocks.spec_out so
   where so.id_app_spec=as2.id and so.id_stock_out=0 and as2.id_ral<>0 and so.id_gds=as2.id_ral)) as paint)SQL")
            .arg(receiptLine));
    // The UPDATE repeats the DELETE's conditions on the request line, so both change a row or
    // neither does. The refusal returns before any other write, and the caller does not commit it.
    if (claimed->rowCount() != 1)
        return QStringLiteral(
            "Приём не отменён: строка уже снята с ордера на другом рабочем месте или изделия "
            "переданы в отгрузку.");
    // Columns follow the RETURNING list: request line id, item, colour, order-line count,
    // order-line price, the order's department, order id, job_price, paint.
    const QString line = claimed->text(0, 0);
    Journal::note(db, QStringLiteral("Отмена приёма"),
                  QStringLiteral("Приход готовой продукции, ордер № %1, строка заявки %2")
                      .arg(claimed->text(0, 6), line));
    // The parts as the receipt averaged them in: labour as marked, paint as issued, the rest of the
    // order line's value material.
    const QString total = claimed->text(0, 4);
    const QString labour = Stock::roundHalfEven(claimed->text(0, 7), 4);
    const QString paint = Stock::roundHalfEven(claimed->text(0, 8), 4);
    // The material part is what is left of the received value. Example: order-line price 52.5,
    // job_price 12.5 and paint 6 give 34, the same split the receipt wrote, as long as job_price
    // and the paint issue lines have not changed since.
    const std::unique_ptr<ResultSet> sums = db->query(
        QStringLiteral("select (%1::numeric - %2::numeric - %3::numeric)::text").arg(total, labour, paint));
    Stock::Receipt receipt;
    // The warehouse comes from the order's department rather than from the caller, so it is the
    // warehouse the receipt raised.
    receipt.warehouse = claimed->text(0, 5).toInt();
    receipt.item = claimed->text(0, 1).toInt();
    receipt.colour = claimed->text(0, 2).toInt();
    receipt.quantity = claimed->text(0, 3);
    receipt.value = total;
    receipt.parts = {{QStringLiteral("gds_price"), sums->text(0, 0)},
                     {QStringLiteral("job_price"), labour},
                     {QStringLiteral("ral_price"), paint}};
    Stock::takeBack(db, receipt, 4);
    // The shift records open again as the receipt found them.
    db->execute(
        QStringLiteral("UPDATE accounts_dep.smena SET ok=ok_before_receipt, ok_before_receipt=NULL where "
                       "id_doc_item=%1 and ok_before_receipt is not null")
            .arg(line));
    // Only records with a saved state are restored, so a shift record added after the receipt
    // keeps its own ok. The empty string tells the caller to commit.
    return QString();
}

TForm53::TForm53(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm53>())
{
    m_ui->setupUi(this);
    // Request lines in state above 2 with pieces done and not yet received. job_price_s is the
    // current paid total from the shift records, and plus is '+' for lines already marked.
    app_spec_in = new Dataset(DataModule6->ADO_DB, QStringLiteral("app_spec_in"),
                              QStringLiteral(R"SQL(select as2.*, ii.marka, ii2.marka as ral_s_caption,
%1 as job_price_s,
(as2.job_price + as2.gds_price)::t_money as one_price, case when as2.accept_stock=1 then '+' else '-' end as plus
from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, cmn_inventory_items.inventory_items ii2 where as2.state >2 and as2.done >0 and ii.id=as2.id_ii and accept_stock<>2 and ii2.id = as2.id_ral
order by ii.marka, as2.id)SQL")
                                  .arg(QString::fromUtf8(PaidForLine)),
                              this);
    // nullif turns a zero count into null, so one_price is null instead of a division error.
    spec_in = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("spec_in"),
        QStringLiteral(
            R"SQL(select ii.marka, si.*, (si.price/nullif(si.cnt_gds, 0))::t_money as one_price, m.s_identification as msm_caption, as2.id_app_doc,
case when si.accept then 'ok' else 'no' end as plus
from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, mnf_app.app_spec as2
where si.id_gds = ii.id and si.id_msm = m.id and as2.id = si.id_app_spec and si.id_stock_in = :id_stock_in order by ii.marka)SQL"),
        this);
    m_ui->DBGridEh1->setDataset(app_spec_in);
    m_ui->DBGridEh1->setColumns(
        {{QStringLiteral("marka"), QStringLiteral("Продукция"), 260},
         {QStringLiteral("done"), QStringLiteral("Кол-во"), 80},
         {QStringLiteral("ral_s_caption"), QStringLiteral("Краска"), 100},
         DBGrid::moneyColumn(QStringLiteral("job_price_s"), QStringLiteral("Работа (р.)"), 100),
         {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 70, true},
         {QStringLiteral("plus"), QStringLiteral("!"), 30, true}});
    // Marked lines stand out.
    m_ui->DBGridEh1->setRowColor([](const Dataset *ds, int record) {
        // fieldIndex returns a negative index when the field is absent, and then no colour is
        // applied; an invalid QColor leaves the row in its normal colour.
        const int col = ds->fieldIndex(QStringLiteral("plus"));
        if (col >= 0 && ds->displayText(record, col) == QLatin1String("+"))
            return QColor(238, 255, 238);
        return QColor();
    });
    m_ui->DBGridEh2->setDataset(spec_in);
    m_ui->DBGridEh2->setColumns({{QStringLiteral("marka"), QStringLiteral("Продукция"), 260},
                                 {QStringLiteral("cnt_gds"), QStringLiteral("Кол-во"), 80},
                                 {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм."), 60, true},
                                 DBGrid::moneyColumn(QStringLiteral("one_price"), QStringLiteral("Цена"), 90),
                                 DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Сумма"), 100),
                                 {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 70, true}});
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm53::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm53::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm53::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->DBGridEh1, &DBGrid::dblClick, this, Platform::handler(this, &TForm53::DBGridEh1DblClick));
}

TForm53::~TForm53() = default;

void TForm53::FormShow()
{
    Dataset *orders = Form51->stock_in;
    OrderId = Catalog::currentId(orders);
    // Without a current order, the warehouse is 0 and the captions stay empty; Button3 then
    // refuses to save.
    WarehouseId = OrderId ? orders->field(QStringLiteral("id_department")).asInt() : 0;
    const auto text = [&](const char *field) {
        return OrderId ? orders->field(QLatin1String(field)).asString().trimmed() : QString();
    };
    m_ui->DBText1->setText(text("jp_caption"));
    m_ui->DBText2->setText(text("date_in"));
    m_ui->DBText3->setText(text("dep_caption"));
    // The dataset is closed before setParam so the new order id takes effect when it opens.
    spec_in->close();
    spec_in->setParam(QStringLiteral("id_stock_in"), OrderId);
    spec_in->open();
    // An order that already has lines only shows them and offers take-back; without lines, the
    // request grid, mark and save are shown instead.
    const bool received = !spec_in->isEmpty();
    m_ui->DBGridEh2->setVisible(received);
    m_ui->DBGridEh1->setVisible(!received);
    m_ui->Button1->setVisible(!received);
    m_ui->Button3->setVisible(!received);
    m_ui->Button2->setVisible(received);
    // For a received order app_spec_in stays closed, so Button1Click and Button3Click return at
    // their active() checks.
    app_spec_in->close();
    if (!received)
        app_spec_in->open();
}

void TForm53::FormClose()
{
    app_spec_in->close();
    spec_in->close();
}

void TForm53::DBGridEh1DblClick()
{
    Button1Click();
}

void TForm53::Button1Click()
{
    if (!app_spec_in->active() || app_spec_in->isEmpty())
        return;
    const int line = Catalog::currentId(app_spec_in);
    // The row position is kept so that after the re-read the cursor returns to the line just
    // marked or unmarked.
    const int recNo = app_spec_in->recNo();
    {
        Action action(DataModule6->ADO_DB);
        // Marking (0 to 1) stores the labour; unmarking (1 to 0) resets it to 0. Received lines
        // (2) are not in this list.
        if (app_spec_in->field(QStringLiteral("accept_stock")).asInt() == 0) {
            // The line's labour is what its shift records paid, read now: a record added since the
            // list was opened counts too.
            const std::unique_ptr<ResultSet> paid = DataModule6->ADO_DB->query(
                QStringLiteral(R"SQL(select %2::text from mnf_app.app_spec as2 where as2.id=%1)SQL")
                    .arg(line)
                    .arg(QString::fromUtf8(PaidForLine)));
            // With no row, the labour is 0. The accept_stock guard in the update means that if
            // another workstation changed the line, nothing is written and no message is shown;
            // the re-read shows the line as it now is.
            const QString labour = paid->rowCount() == 1 ? paid->text(0, 0) : QStringLiteral("0");
            // Only a line nobody marked or received meanwhile.
            DataModule6->cmd_all->execute(
                QStringLiteral(
                    "UPDATE mnf_app.app_spec SET accept_stock=1, job_price=%2 where id=%1 AND accept_stock=0")
                    .arg(line)
                    .arg(SqlNumber(Stock::roundHalfEven(labour, 4))));
        } else {
            DataModule6->cmd_all->execute(
                QStringLiteral(
                    "UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=%1 AND accept_stock=1")
                    .arg(line));
        }
        action.commit();
    }
    // The list is read again so the mark and the labour column show the values just written.
    Catalog::reopenAt(app_spec_in, recNo);
}

void TForm53::Button3Click()
{
    if (!app_spec_in->active() || OrderId == 0)
        return;
    QList<int> marked;
    // Collects the ids of all marked lines by walking every record; this moves the current row,
    // which ends on the last record.
    for (int r = 1; r <= app_spec_in->recordCount(); ++r) {
        app_spec_in->setRecNo(r);
        if (app_spec_in->field(QStringLiteral("accept_stock")).asInt() == 1)
            marked << Catalog::currentId(app_spec_in);
    }
    bool taken = true, stale = false;
    {
        Action action(DataModule6->ADO_DB);
        // The order takes its lines once: a second save, here or elsewhere, finds it taken.
        const std::unique_ptr<ResultSet> order = DataModule6->ADO_DB->query(
            QStringLiteral(
                R"SQL(select (select count(*) from stk_stocks.spec_in si where si.id_stock_in = so.id) from stk_stocks.stock_in so where so.id=%1 for update)SQL")
                .arg(OrderId));
        // The FOR UPDATE lock on the order row makes a concurrent save wait until this one ends.
        // The order counts as taken if it no longer exists or already has lines; a second save
        // after a committed first one finds at least one line.
        taken = order->rowCount() != 1 || order->text(0, 0).toLongLong() != 0;
        // A marked line another workstation received or unmarked meanwhile: the list shown was
        // stale, so nothing of it is saved.
        for (int i = 0; !taken && !stale && i < marked.size(); ++i)
            stale = !ReceiveFinishedLine(DataModule6->ADO_DB, marked[i], OrderId, WarehouseId);
        if (!taken && !stale)
            action.commit();
    }
    // A stale list is rolled back in full; the form stays open on the re-read list so the user can
    // mark the lines again.
    if (stale) {
        Platform::showError(
            QStringLiteral("Строка уже принята на склад по другому ордеру или снята с приёмки!\n"
                           "Список обновлён, отметьте строки снова."));
        Catalog::reopenAt(app_spec_in, 1);
        return;
    }
    // A taken order still refreshes the stock views and closes the form.
    if (taken)
        Platform::showError(QStringLiteral("Ордер уже принят!"));
    if (Form50->stock->active())
        Catalog::reopenAt(Form50->stock, Form50->stock->recNo());
    if (DataModule6->stock->active())
        DataModule6->stock->refresh();
    if (Form51->stock_in->active())
        Catalog::reopenOnId(Form51->stock_in, OrderId);
    accept();
}

void TForm53::Button2Click()
{
    if (!spec_in->active() || spec_in->isEmpty())
        return;
    // The current order line's id is taken before the confirmation, and that is the row the
    // take-back works on.
    const int receiptLine = Catalog::currentId(spec_in);
    if (!Platform::askWarning(
            QStringLiteral("Отменить приём строки «%1» (%2 шт.)? Изделия будут списаны со склада, "
                           "себестоимость пересчитана.")
                .arg(spec_in->field(QStringLiteral("marka")).asString().trimmed(),
                     spec_in->field(QStringLiteral("cnt_gds")).asString().trimmed())))
        return;
    QString refusal;
    {
        // The Action commits only when TakeBackFinishedLine returns no refusal; a refusal leaves
        // everything rolled back.
        Action action(DataModule6->ADO_DB);
        refusal = TakeBackFinishedLine(DataModule6->ADO_DB, receiptLine);
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty())
        Platform::showError(refusal);
    // An order left without lines offers the finished lines again, the taken-back one marked.
    FormShow();
    // The stock list is re-read at its current row so the lowered count shows.
    if (Form50->stock->active())
        Catalog::reopenAt(Form50->stock, Form50->stock->recNo());
}
