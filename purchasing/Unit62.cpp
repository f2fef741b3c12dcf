/*
 * Shows and edits the lines of one purchase request and sends the request on to purchase. Each
 * change to the lines runs inside an Action that first locks the request row with a for update
 * select and checks that it is still in state 0. So a line cannot change after another workstation
 * has sent or deleted the request, and commit happens only when no refusal was set. Closing the
 * window checks whether no line is left in state 0 and, after asking, moves the request to state 1
 * through SendToPurchase. Form63 adds lines and Form66 changes a line's count or price.
 */
#include "purchasing/Unit62.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit63.h"
#include "purchasing/Unit66.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit62.h"
#include "ui_Unit63.h"
#include "ui_Unit66.h"

TForm62 *Form62 = nullptr;

namespace {

// Grid indexes as the constructor sets the columns: caption 0, count 1, unit 2, price 3.
const int CountColumn = 1;
const int PriceColumn = 3;

// s_state names line states 0 and 1 and shows every other state, 2 included, as on the warehouse.
// summa is count times price for each line.
const QString PurchaseSpecSql = QStringLiteral(
    R"SQL(SELECT ps.id, id_item as id_ii, ii.marka ii_s_caption, ii.id_msm, 
m.s_identification as msm_s_caption,  cnt, ps.cnt_need, id_purchase_doc, ps.state, ps.gds_price,
ps.cnt * ps.gds_price as summa,
case 
when ps.state=0 then 'Оформление' 
when ps.state=1 then 'Закупка' 
else 'На складе' end as s_state
FROM stk_purchase.purchase_spec ps 
left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id
left join cmn_msm.msm m on m.id = ii.id_msm
where ps.id_purchase_doc = :id_purchase_doc
order by ii_s_caption, ps.id)SQL");

// Counts state 0 lines only while the request itself is in state 0, so the count is 0 once the
// request has left state 0.
const QString CntPurchaseSql = QStringLiteral(
    R"SQL(select count(*) as cnt from stk_purchase.purchase_spec ps, stk_purchase.purchase_doc pd where ps.state =0 and ps.id_purchase_doc =:id_purchase_doc and pd.state =0 and pd.id=ps.id_purchase_doc)SQL");

// Both lock queries end in for update, so the row stays locked until the surrounding transaction
// ends.
const QString RequestLockSql = QStringLiteral(
    R"SQL(select state, id_jur_person from stk_purchase.purchase_doc where id = :id for update)SQL");

const QString LineLockSql = QStringLiteral(
    R"SQL(select state, gds_price from stk_purchase.purchase_spec where id = :id for update)SQL");

// FormCloseQuery compares this text by value to tell a gone request from a newly drawn-up line.
const QString GoneRefusal =
    QStringLiteral("Заявка уже отправлена в закупку или удалена! Изменение невозможно.");

} // namespace

QString SendToPurchase(Connection *db, int request)
{
    // The request first: a line is added or taken back only under its lock (the line window, the
    // reserve's automatic requests), so the lines counted below stay as counted.
    const std::unique_ptr<ResultSet> locked = db->query(
        QStringLiteral("select state from stk_purchase.purchase_doc where id=%1 for update").arg(request));
    // No row, or a state other than 0, means the request was sent or deleted meanwhile. Nothing
    // has been written yet, so the caller need not commit.
    if (locked->rowCount() != 1 || locked->text(0, 0).toInt() != 0)
        return GoneRefusal;
    const std::unique_ptr<ResultSet> drawnUp = db->query(
        QStringLiteral("select count(*) from stk_purchase.purchase_spec where id_purchase_doc=%1 and state=0")
            .arg(request));
    // Any line back in state 0 refuses the send, for example a line another workstation took back
    // between the close check and this lock.
    if (drawnUp->text(0, 0).toLongLong() != 0)
        return QStringLiteral("Строка заявки добавлена или возвращена в оформление на другом рабочем месте!\n"
                              "Список обновлён, заявка не отправлена в закупку.");
    // Only the header moves to state 1; the lines keep their own states.
    db->execute(QStringLiteral("UPDATE stk_purchase.purchase_doc SET state=1 WHERE id=%1").arg(request));
    return QString();
}

TForm62::TForm62(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm62>())
{
    m_ui->setupUi(this);
    purchase_spec = new Dataset(DataModule6->ADO_DB, QStringLiteral("purchase_spec"), PurchaseSpecSql, this);
    cnt_purchase = new Dataset(DataModule6->ADO_DB, QStringLiteral("cnt_purchase"), CntPurchaseSql, this);
    request_lock = new Dataset(DataModule6->ADO_DB, QStringLiteral("request_lock"), RequestLockSql, this);
    line_lock = new Dataset(DataModule6->ADO_DB, QStringLiteral("line_lock"), LineLockSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(purchase_spec);
    DBGrid::Column count{QStringLiteral("cnt"), QStringLiteral("Количество"), 100};
    count.cellButton = true;
    DBGrid::Column price = DBGrid::moneyColumn(QStringLiteral("gds_price"), QStringLiteral("Цена"), 100);
    price.cellButton = true;
    grid->setColumns(
        {{QStringLiteral("ii_s_caption"), QStringLiteral("МТР"), 280},
         count,
         {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 60, true},
         price,
         DBGrid::withTotal(DBGrid::moneyColumn(QStringLiteral("summa"), QStringLiteral("Сумма"), 100)),
         {QStringLiteral("s_state"), QStringLiteral("Состояние"), 100}});
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm62::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm62::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm62::DBGridEh1DblClick));
    connect(grid, &DBGrid::cellButtonClick, this,
            Platform::handler(this, &TForm62::DBGridEh1CellButtonClick));
}

TForm62::~TForm62() = default;

void TForm62::FormShow()
{
    Dataset *doc = Form60->purchase_doc;
    // The header boxes are filled only when the register's current row is this request; otherwise
    // they are emptied rather than showing another request.
    const bool shown = RequestId != 0 && Catalog::currentId(doc) == RequestId;
    const auto text = [&](const char *field) {
        return shown ? doc->field(QLatin1String(field)).asString().trimmed() : QString();
    };
    m_ui->DBEdit1->setText(text("id"));
    m_ui->DBEdit2->setText(text("d_in"));
    m_ui->DBEdit3->setText(text("s_jp_caption"));
    m_ui->DBEdit4->setText(text("s_person_caption"));
}

int TForm62::lockRequest(int *jurPerson)
{
    // Closed before the parameter changes and again right after reading. The row lock belongs to
    // the transaction, not to the open dataset.
    request_lock->close();
    request_lock->setParam(QStringLiteral("id"), RequestId);
    request_lock->open();
    const bool found = !request_lock->isEmpty();
    // -1 stands for a request that no longer exists. Callers compare with 0, so -1 and any other
    // state both refuse.
    const int state = found ? request_lock->field(QStringLiteral("state")).asInt() : -1;
    if (jurPerson)
        *jurPerson = found ? request_lock->field(QStringLiteral("id_jur_person")).asInt() : 0;
    request_lock->close();
    return state;
}

void TForm62::Button1Click()
{
    Ui::TForm63 *card = Form63->ui();
    card->Edit1->clear();
    card->Edit2->clear();
    card->Edit3->clear();
    card->GroupBox1->setTitle(QStringLiteral("Заявка на закупку № ") + QString::number(RequestId));
    card->Label2->clear();
    // The card gets this request's id and no item. The unit list msm is open only while the card
    // is shown.
    Form63->Tag = 1;
    Form63->RequestId = RequestId;
    Form63->ItemId = 0;
    DataModule6->msm->open();
    Platform::showModal(Form63);
    DataModule6->msm->close();
}

void TForm62::DBGridEh1DblClick()
{
    // Toggling works only in an editable window with a current line.
    if (Tag != 1 || !purchase_spec->active() || purchase_spec->isEmpty())
        return;
    const int line = Catalog::currentId(purchase_spec);
    const int recNo = purchase_spec->recNo();
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        int jurPerson = 0;
        const int requestState = lockRequest(&jurPerson);
        line_lock->close();
        line_lock->setParam(QStringLiteral("id"), line);
        line_lock->open();
        const bool found = !line_lock->isEmpty();
        const int state = found ? line_lock->field(QStringLiteral("state")).asInt() : -1;
        const double price = found ? line_lock->field(QStringLiteral("gds_price")).asFloat() : 0;
        line_lock->close();
        // Checks run in order: the request gone or not in state 0, the line gone, a price not
        // above 0, then no supplier. Only then is the line toggled.
        if (requestState != 0 || !found)
            refusal = GoneRefusal;
        else if (!(price > 0))
            refusal = QStringLiteral("Цена не может быть 0!");
        else if (jurPerson == 0)
            refusal = QStringLiteral("Необходимо указать контрагента!");
        else if (state == 0 || state == 1)
            DataModule6->cmd_all->execute(QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=") +
                                          QString::number(1 - state) + QStringLiteral(" WHERE id=") +
                                          QString::number(line));
        // The Action lives only inside this block, so it is over before any message is shown.
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    Catalog::reopenAt(purchase_spec, recNo);
}

void TForm62::Button3Click()
{
    if (!purchase_spec->active() || purchase_spec->isEmpty())
        return;
    // State 2 lines are ignored without a message; state 1 lines are refused with the taken
    // message.
    const int state = purchase_spec->field(QStringLiteral("state")).asInt();
    if (state == 2)
        return;
    const QString taken = QStringLiteral("Невозможно удалить принятую строку спецификации!");
    if (state == 1) {
        Platform::showError(taken);
        return;
    }
    const int line = Catalog::currentId(purchase_spec);
    const int recNo = purchase_spec->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить строку?")))
        return;
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        if (lockRequest() != 0)
            refusal = GoneRefusal;
        else if (DataModule6->cmd_all->execute(
                     QStringLiteral("delete from stk_purchase.purchase_spec where id=") +
                     QString::number(line) + QStringLiteral(" and state=0")) != 1)
            refusal = taken; // sent to purchase meanwhile
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty()) {
        // The list is reread on a refusal too, so the line's new state is visible.
        Catalog::reopenAt(purchase_spec, recNo);
        Platform::showError(refusal);
        return;
    }
    Catalog::reopenAt(purchase_spec, recNo);
}

void TForm62::DBGridEh1CellButtonClick(int column)
{
    // Only the count and price columns open the value card.
    if (column != CountColumn && column != PriceColumn)
        return;
    if (Tag != 1 || !purchase_spec->active() || purchase_spec->isEmpty() ||
        purchase_spec->field(QStringLiteral("state")).asInt() == 2)
        return;
    Ui::TForm66 *card = Form66->ui();
    if (column == CountColumn) {
        card->Label7->setText(QStringLiteral("Кол-во:"));
        // Form66 Tag 1 edits the count and Tag 0 the price; the label and starting value follow
        // the same choice.
        Form66->Tag = 1;
        card->Edit1->setText(purchase_spec->field(QStringLiteral("cnt")).asString());
    } else {
        card->Label7->setText(QStringLiteral("Цена:"));
        Form66->Tag = 0;
        card->Edit1->setText(purchase_spec->field(QStringLiteral("gds_price")).asString());
    }
    card->GroupBox1->setTitle(purchase_spec->field(QStringLiteral("ii_s_caption")).asString().trimmed());
    Platform::showModal(Form66);
}

bool TForm62::FormCloseQuery()
{
    // RequestId 0 means no request was loaded, so closing is never held.
    if (RequestId == 0)
        return true;
    cnt_purchase->close();
    cnt_purchase->setParam(QStringLiteral("id_purchase_doc"), RequestId);
    cnt_purchase->open();
    const qint64 drawnUp = cnt_purchase->field(QStringLiteral("cnt")).asInteger();
    cnt_purchase->close();
    // Lines still being drawn up leave the request as it is and let the window close.
    if (drawnUp != 0)
        return true;
    const std::unique_ptr<ResultSet> request = DataModule6->ADO_DB->query(
        QStringLiteral("select state from stk_purchase.purchase_doc where id=%1").arg(RequestId));
    // A request already sent or gone closes without asking.
    if (request->rowCount() != 1 || request->text(0, 0).toInt() != 0)
        return true;
    if (!Platform::askShortage(QStringLiteral(
            "После закрытия окна редактирование спецификации будет невозможно. Закрыть окно?")))
        return false;
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        refusal = SendToPurchase(DataModule6->ADO_DB, RequestId);
        if (refusal.isEmpty())
            action.commit();
    }
    if (refusal.isEmpty())
        return true;
    Catalog::reopenAt(purchase_spec, purchase_spec->recNo());
    Platform::showError(refusal);
    // A request sent or deleted elsewhere has nothing left to edit here; a line drawn up
    // meanwhile is shown.
    return refusal == GoneRefusal;
}

void TForm62::done(int result)
{
    // accept and reject both end in done, so the send check runs however the window is closed.
    bool close = true;
    Platform::guard([&] { close = FormCloseQuery(); });
    if (close)
        TFormBase::done(result);
}
