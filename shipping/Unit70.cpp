/*
 * Lists finished production request lines accepted into stock, with made, shipped, needed and
 * free-in-stock figures, so that a shipping request (TForm69, Tag 1) can take a line from them.
 * Choosing a row fills TForm71 with the remaining amount, the warehouses for the item and colour,
 * and the ceiling in Needed, then shows it modally. TForm71 hands back Quantity and WarehouseId
 * through this form's public fields. AddShipmentLine then checks everything again under row locks
 * and writes the line inside one Action, which is committed only when it returns an empty refusal.
 * On success TForm69's list is reopened and this window closes; on a refusal this list is
 * reopened.
 */
#include "shipping/Unit70.h"

#include "data/Action.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "shipping/Unit69.h"
#include "shipping/Unit71.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"

TForm70 *Form70 = nullptr;

// Every check runs before the first write, so a refusal returns with nothing written. The four
// writes (shipment line, state move, shipped counter, warehouse reserve) all use the same
// quantity.
QString AddShipmentLine(Connection *db, const ShipmentLine &line)
{
    // One SQL text of the quantity serves every check and every write, so the amount that was
    // checked is exactly the amount that is added.
    const QString q = SqlNumber(line.quantity);
    // "for update" locks the shipping request's row while the caller's Action lasts, so another
    // session adding to the same request waits here.
    const std::unique_ptr<ResultSet> order = db->query(
        QStringLiteral("select state from stk_stocks.stock_out where id=%1 for update").arg(line.order));
    // No row, or any state other than 0, refuses: only a request still in state 0 takes lines.
    if (order->rowCount() != 1 || order->text(0, 0).toInt() != 0)
        return QStringLiteral("Заявка на отгрузку уже отгружена!");
    // What was made and received and is not yet in shipping requests, with the counter locked.
    const std::unique_ptr<ResultSet> made = db->query(
        QStringLiteral(
            R"SQL(select (select coalesce(sum(as1.done), 0) from mnf_app.app_spec as1 where as1.id_ii=ash.id_ii and as1.id_ral=ash.id_ral and as1.id_app_doc=ash.id_app_doc and (as1.state=3 or as1.state=4) and as1.accept_stock=2) - ash.shipped >= %4
from mnf_app.app_spec_ship ash where ash.id_ii=%1 and ash.id_ral=%2 and ash.id_app_doc=%3 for update)SQL")
            .arg(line.item)
            .arg(line.colour)
            .arg(line.request)
            .arg(q));
    // The server does the comparison: the done amounts of the request's lines of this item and
    // colour in state 3 or 4 that were accepted into stock, minus shipped. Example: done 10 and
    // shipped 6 leave 4, so 4 passes and 4.5 is refused. A missing shipping-counter row also
    // refuses.
    if (made->rowCount() != 1 || !made->boolean(0, 0))
        return QStringLiteral("Количество не может быть больше потребности");
    // The free quantity of that warehouse row, under its lock.
    const std::unique_ptr<ResultSet> free = db->query(
        QStringLiteral(
            R"SQL(select s.count - s.reserve >= %4 from stk_stocks.stock s where s.id_ii=%1 and s.id_ral=%2 and s.id_stock=%3 for update)SQL")
            .arg(line.item)
            .arg(line.colour)
            .arg(line.warehouse)
            .arg(q));
    // Free means count minus reserve of that one warehouse row. With count 20 and reserve 17, a
    // quantity of 3 passes and 4 is refused.
    if (free->rowCount() != 1 || !free->boolean(0, 0))
        return QStringLiteral("Недостаточно ресурсов!");
    // The ids are turned into text so that the multi-argument arg() below fills every placeholder
    // in one pass.
    const QString item = QString::number(line.item), colour = QString::number(line.colour),
                  request = QString::number(line.request);
    // The line carries id_app_spec 0. It is tied to the production request by id_app_doc, item and
    // colour, the same keys the made-check sums over.
    db->execute(
        QStringLiteral(
            R"SQL(INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc, id_stock, id_ral)VALUES(%1, %2, %3, %4, 0, %5, %6, %7))SQL")
            .arg(item, QString::number(line.order), q, SqlNumber(line.price), request,
                 QString::number(line.warehouse), colour));
    // Only lines still in state 3 move to 4. The made-check counts both states, so this move does
    // not change what it sums.
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_spec SET state=4  WHERE id_ii=%1 AND id_ral=%2 AND id_app_doc=%3 AND state=3)SQL")
            .arg(item, colour, request));
    // Raising shipped by the same quantity lowers what the next call's made-check finds left.
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_spec_ship SET shipped=shipped+%4 WHERE id_ii=%1 AND id_ral=%2 AND id_app_doc=%3)SQL")
            .arg(item, colour, request, q));
    // Only reserve grows and count stays, so the warehouse's free figure drops by the quantity
    // while the goods are still counted there.
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.stock SET reserve=reserve+%4 where id_ii=%1 and id_ral=%2 and id_stock=%3)SQL")
            .arg(item, colour, QString::number(line.warehouse), q));
    // An empty text is the caller's signal to commit.
    return QString();
}

TForm70::TForm70(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm70>())
{
    m_ui->setupUi(this);
    // One row per request, item, colour, price and shipping counter among lines in state 3 or 4
    // accepted into stock. done_shipped is what was made and not yet shipped; stk_cnt sums the
    // free amount over every warehouse of the item and colour. Rows of the :customer customer sort
    // first, then by shipping date, executor and item.
    app_spec = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("app_spec"),
        QStringLiteral(
            R"SQL(select ad.id as id_app_doc, jp.s_full_caption, m.s_identification, ii.marka as ii_s_caption, ii1.marka as ral_s_caption,p.s_caption as p_s_caption, as1.price,  sum(as1.done) as done, ash.shipped, sum(as1.done)-ash.shipped as done_shipped, ash.cnt, (select sum(s.count-s.reserve) from stk_stocks.stock s where s.id_ii=as1.id_ii and s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, as1.id_ii, ad.id_person, ad.id_jur_person, as1.id_ral from mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, mnf_app.app_doc ad, cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, cmn_contractor.person p, mnf_app.app_spec_ship ash where(as1.state=3 or as1.state=4) and as1.accept_stock =2 and as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc and jp.id = ad.id_jur_person and as1.id_ral = ii1.id and ad.id_person = p.id and ash.id_ii = as1.id_ii and ash.id_ral = as1.id_ral and ash.id_app_doc = as1.id_app_doc group by jp.s_full_caption, m.s_identification, ii.marka, ii1.marka, ash.shipped,as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, as1.price, as1.cost_price,as1.id_ii,p.s_caption, ad.id, ash.cnt order by (ad.id_jur_person = :customer::int) desc, d_out, p.s_caption, ii.marka)SQL"),
        this);
    // No customer of its own when opened from the menu; the shipping request's lines name theirs.
    app_spec->setParam(QStringLiteral("customer"), 0);
    DBGrid *grid = m_ui->DBGridEh2;
    grid->setDataset(app_spec);
    grid->setColumns({{QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 60, true},
                      {QStringLiteral("d_out"), QStringLiteral("Дата отгр."), 85, true},
                      {QStringLiteral("s_full_caption"), QStringLiteral("Заказчик"), 180},
                      {QStringLiteral("p_s_caption"), QStringLiteral("Исполнитель"), 160},
                      {QStringLiteral("ii_s_caption"), QStringLiteral("Изделие"), 200},
                      {QStringLiteral("ral_s_caption"), QStringLiteral("Цвет"), 80},
                      {QStringLiteral("s_identification"), QStringLiteral("Ед. изм."), 55, true},
                      {QStringLiteral("done"), QStringLiteral("Готово"), 70},
                      {QStringLiteral("shipped"), QStringLiteral("Отгружено"), 75},
                      {QStringLiteral("cnt"), QStringLiteral("Требуется"), 75},
                      {QStringLiteral("stk_cnt"), QStringLiteral("На складе"), 75},
                      DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 90)});
    applyConventions();
    // The typed text becomes one search over the request number and the customer, item and colour
    // captions.
    Search::attach(m_ui->Edit2, app_spec, [](const QString &text) {
        return QStringList{Search::document(text, QStringLiteral("id_app_doc"),
                                            {QStringLiteral("s_full_caption"), QStringLiteral("ii_s_caption"),
                                             QStringLiteral("ral_s_caption")})};
    });
    // Choosing goes through Platform::handler, as do the double-click and the tick box below.
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm70::Button1Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // However "Все" is ticked (mouse, keyboard, an assistive tool or an opener), the list follows.
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, Platform::handler(this, &TForm70::CheckBox1Click));
    // A double-click on a row chooses it just as Button1 does.
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm70::Button1Click));
}

TForm70::~TForm70() = default;

void TForm70::CheckBox1Click()
{
    // A search typed over one list is not carried into the other.
    m_ui->Edit2->clear();
    // Unticked turns the dataset's filter on; ticked shows every row.
    app_spec->setFiltered(!m_ui->CheckBox1->isChecked());
}

void TForm70::Button1Click()
{
    // Choosing works only when a shipping request opened this window (Tag 1), the button is
    // enabled and a row is under the cursor; otherwise the click does nothing.
    if (Tag != 1 || !m_ui->Button1->isEnabled() || !app_spec->active() || app_spec->isEmpty())
        return;
    // Kept as decimal text, the remaining amount reaches TForm71 unrounded as its ceiling.
    const QString left = app_spec->field(QStringLiteral("done_shipped")).asDecimal();
    // A row with nothing left, such as made 10 and shipped 10, is silently ignored.
    if (app_spec->field(QStringLiteral("done_shipped")).asFloat() <= 0)
        return;
    // The dialog proposes all that is left, rounded half-even to 4 places.
    Form71->ui()->Edit1->setText(Numbers::floatToStr(
        Numbers::roundHalfEven(app_spec->field(QStringLiteral("done_shipped")).asFloat(), 4)));
    // Cleared before the dialog so that a cancel leaves nothing set. The check after the dialog
    // treats an empty quantity or a zero warehouse as a cancel.
    Quantity.clear();
    WarehouseId = 0;
    // The warehouse list is closed around the new item and colour parameters so that it reopens
    // with them. It is closed again once the dialog is done.
    Form71->stock->close();
    Form71->stock->setParam(QStringLiteral("id_ii"), app_spec->field(QStringLiteral("id_ii")).asInt());
    Form71->stock->setParam(QStringLiteral("id_ral"), app_spec->field(QStringLiteral("id_ral")).asInt());
    Form71->stock->open();
    // No warehouse is carried over from an earlier choice.
    Form71->ui()->cb_stock->clearKey();
    Form71->Needed = left;
    Form71->ui()->GroupBox1->setTitle(QStringLiteral("Заявка на отгрузку № ") +
                                      QString::number(Form69->OrderId));
    Platform::showModal(Form71);
    Form71->stock->close();
    if (Quantity.isEmpty() || WarehouseId <= 0)
        return;
    ShipmentLine line;
    line.order = Form69->OrderId;
    line.item = app_spec->field(QStringLiteral("id_ii")).asInt();
    line.colour = app_spec->field(QStringLiteral("id_ral")).asInt();
    line.request = app_spec->field(QStringLiteral("id_app_doc")).asInt();
    // The price per piece is taken from the chosen row.
    line.price = app_spec->field(QStringLiteral("price")).asDecimal();
    line.quantity = Quantity;
    line.warehouse = WarehouseId;
    QString refusal;
    {
        // The Action spans the checks and the writes; only an empty refusal commits it before the
        // block ends.
        Action action(DataModule6->ADO_DB);
        refusal = AddShipmentLine(DataModule6->ADO_DB, line);
        if (refusal.isEmpty())
            action.commit();
    }
    // On a refusal this list is reopened at its row, as its figures may no longer match the
    // server's.
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        Catalog::reopenAt(app_spec, app_spec->recNo());
        return;
    }
    // TForm69's list is reopened at its row so that the new line shows there.
    Catalog::reopenAt(Form69->app_spec, Form69->app_spec->recNo());
    close();
}
