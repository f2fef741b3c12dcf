/*
 * Edits one line of a request. The item is chosen through catalog Form3, whose callback writes the
 * item, its source item and its paint flag into the global Form44. The colour comes from LCB_ral,
 * and the count and price are typed. Button1Click checks in stages: fields, the edited line still
 * drawn up, a duplicate item and colour, RAL for painted items, number bounds, RequestNeedsFit,
 * and price under cost. It then works in one transaction: it locks the request header, repeats the
 * line and duplicate checks under that lock, and writes app_spec together with app_spec_ship, the
 * shipping counter kept per request, item and colour. readEditLine fills m_lineItem, m_lineRal and
 * m_lineCount, which the update branch uses as the line's old key and count.
 */
#include "requests/Unit44.h"

#include "catalogs/Unit3.h"
#include "data/Action.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "requests/Unit42.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit44.h"
#include "warehouse/Stock.h"

TForm44 *Form44 = nullptr;

namespace {

// Items that can be made (not bought material) with their process count and source item.
const QString ItemChoiceSql = QStringLiteral(
    "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as "
    "s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = "
    "ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii "
    "left "
    "join cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n "
    "on "
    "ii.id_nom = n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
    "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds "
    "where "
    "ii.id_type <> 0 and ii.id <> 0 order by ii.marka");

} // namespace

// count is spliced into the SQL as text, so it must already be in SqlNumber form. The bound is 1
// followed by MoneyDigits zeros, and both products must be strictly below it. For example, with
// MoneyDigits 11 the bound is 100 000 000 000.
bool RequestNeedsFit(Connection *db, int item, const QString &count)
{
    const std::unique_ptr<ResultSet> fit = db->query(
        QStringLiteral(
            R"SQL(select round(ii.massa*%1, 4) < %3 and round(ii.ral_cons*%1, 4) < %3 from cmn_inventory_items.inventory_items ii where ii.id=%2)SQL")
            .arg(count)
            .arg(item)
            .arg(QLatin1Char('1') + QString(Stock::MoneyDigits, QLatin1Char('0'))));
    // Only exactly one row whose comparison is true passes, so an item id with no row counts as
    // not fitting.
    return fit->rowCount() == 1 && fit->boolean(0, 0);
}

TForm44::TForm44(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm44>())
{
    m_ui->setupUi(this);
    ral = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("ral"),
        QStringLiteral("select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items ii "
                       "where ii.id_type =3 and id<>0  order by s_code"),
        this);
    // cost_price is the stored cost times 1.2 cast to t_money, and cost_price_20 is the stored
    // cost itself. For example, a stored 100 gives 120 and 100.
    cost_price = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("cost_price"),
        QStringLiteral("select (ii.cost_price*1.2)::t_money as cost_price,(ii.cost_price)::t_money "
                       "as cost_price_20 from cmn_inventory_items.inventory_items ii where "
                       "ii.id=:id_ii"),
        this);
    cnt_ii =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("cnt_ii"),
                    QStringLiteral("SELECT count(*) as cnt FROM mnf_app.app_spec as1 where id_ii =:id_ii and "
                                   "as1.id_app_doc = :id_app_doc and as1.id_ral = :id_ral "),
                    this);
    // for update locks the line row until the transaction that read it ends. The re-read inside
    // Button1Click's Action relies on this lock.
    edit_line = new Dataset(DataModule6->ADO_DB, QStringLiteral("edit_line"),
                            QStringLiteral("select id_ii, id_ral, state, cnt, (cost_price*1.2)::t_money as "
                                           "cost_price from mnf_app.app_spec where id=:id for update"),
                            this);
    // for no key update serialises writers of this header row. It still lets other transactions
    // insert rows that reference the header, since a foreign key check only takes a key share
    // lock.
    request_lock =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("request_lock"),
                    QStringLiteral("select state from mnf_app.app_doc where id=:id for no key update"), this);
    m_ui->LCB_ral->setListSource(ral, QStringLiteral("id"), QStringLiteral("s_code"));
    // DBText1 follows every reset of cost_price and goes blank when the dataset is closed or has
    // no row.
    connect(cost_price, &Dataset::reset, this, [this] {
        const bool has = cost_price->active() && !cost_price->isEmpty();
        m_ui->DBText1->setText(has ? cost_price->field(QStringLiteral("cost_price")).asString() : QString());
    });
    Catalog::commaForPoint(m_ui->Edit3);
    Catalog::commaForPoint(m_ui->Edit1);
    Catalog::chooseOnClick(m_ui->Edit2, [this] { Button5Click(); });
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm44::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm44::Button5Click));
}

TForm44::~TForm44() = default;

void TForm44::FormClose()
{
    // Closing the dataset here lets Button1Click reopen it for the current ItemId when it finds it
    // inactive.
    cost_price->close();
}

void TForm44::openCostPrice()
{
    // Closing first means item 0 leaves cost_price closed, which Button1Click reads as having no
    // cost.
    cost_price->close();
    // Item 0 is the placeholder row: no item, no cost.
    if (ItemId == 0)
        return;
    cost_price->setParam(QStringLiteral("id_ii"), ItemId);
    cost_price->open();
}

void TForm44::Button5Click()
{
    // The callback, registered under tag 44, writes through the global Form44. s_identification
    // goes to Label2, ral to Painted, and id_gds to SourceId.
    Form3->ChooseTargets.set(44, [](Dataset *row) {
        Ui::TForm44 *card = Form44->ui();
        card->Edit2->setText(row->field(QStringLiteral("marka")).asString().trimmed());
        Form44->ItemId = row->field(QStringLiteral("id")).asInt();
        card->Label2->setText(row->field(QStringLiteral("s_identification")).asString().trimmed());
        Form44->Painted = row->field(QStringLiteral("ral")).asBoolean();
        Form44->SourceId = row->field(QStringLiteral("id_gds")).asInt();
    });
    Dataset *items = DataModule6->inventory_items;
    // inventory_items is shared, so its SQL is saved here and restored after the modal choice,
    // with the filter turned off and the dataset closed as it was.
    const QString kept = items->sql();
    items->close();
    items->setSql(ItemChoiceSql);
    Form3->ChooseLayout(44);
    // Only items that have a technological process can be ordered.
    items->setFilter(QStringLiteral("tp_cnt>0"));
    items->setFiltered(true);
    items->open();
    Platform::showModal(Form3);
    Form3->KeepingLayout();
    items->setFiltered(false);
    items->close();
    items->setSql(kept);
    // This runs even when the choice was cancelled, so the cost shown always matches ItemId.
    openCostPrice();
}

qint64 TForm44::linesWith(int item, int colour)
{
    // The dataset is reopened on every call so the new parameters take effect, and it is closed
    // again after the single count is read.
    cnt_ii->close();
    cnt_ii->setParam(QStringLiteral("id_ii"), item);
    cnt_ii->setParam(QStringLiteral("id_app_doc"), RequestId);
    cnt_ii->setParam(QStringLiteral("id_ral"), colour);
    cnt_ii->open();
    const qint64 lines = cnt_ii->field(QStringLiteral("cnt")).asInteger();
    cnt_ii->close();
    return lines;
}

bool TForm44::readEditLine(int colour, bool *sameKey, double *costWithVat)
{
    // If the line is missing or its state is not 0, every output is zeroed and m_lineCount is "0".
    // For example, a drawn-up line with id_ii 7 and id_ral 12, with item 7 and colour 12 chosen,
    // gives sameKey true and keptCost equal to its cost times 1.2.
    edit_line->close();
    edit_line->setParam(QStringLiteral("id"), EditId);
    edit_line->open();
    const bool drawnUp = !edit_line->isEmpty() && edit_line->field(QStringLiteral("state")).asInt() == 0;
    *sameKey = drawnUp && edit_line->field(QStringLiteral("id_ii")).asInt() == ItemId &&
               edit_line->field(QStringLiteral("id_ral")).asInt() == colour;
    *costWithVat = drawnUp ? edit_line->field(QStringLiteral("cost_price")).asFloat() : 0;
    m_lineItem = drawnUp ? edit_line->field(QStringLiteral("id_ii")).asInt() : 0;
    m_lineRal = drawnUp ? edit_line->field(QStringLiteral("id_ral")).asInt() : 0;
    // This is the SQL form used in the counter arithmetic cnt-(old)+(new).
    m_lineCount =
        drawnUp ? SqlNumber(edit_line->field(QStringLiteral("cnt")).asDecimal()) : QStringLiteral("0");
    edit_line->close();
    return drawnUp;
}

void TForm44::Button1Click()
{
    // keyText().toInt() gives 0 when no colour is picked, which the RAL check below refuses for a
    // painted item.
    const int chosenRal = m_ui->LCB_ral->keyText().toInt();
    if (m_ui->Edit2->text().trimmed().isEmpty() || m_ui->Edit3->text().trimmed().isEmpty() ||
        m_ui->Edit1->text().trimmed().isEmpty() || ItemId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The colour that will be written: an unpainted item has none, whatever the combo shows.
    const int colour = Painted ? chosenRal : 0;
    const QString changeRefusal =
        QStringLiteral("Невозможно изменить принятую в работу строку спецификации!");
    const QString duplicate = QStringLiteral("Такая позиция есть в спецификации!");

    // A changed line that keeps its item and colour keeps the cost price it was made at. The other
    // lines of its item and colour are its own parts (a partial release splits a line), never a
    // second position: only a new item or colour can meet one.
    bool sameKey = false;
    double keptCost = 0;
    // Any Tag other than 1 is treated as a change of EditId.
    if (Tag != 1 && !readEditLine(colour, &sameKey, &keptCost)) {
        Platform::showError(changeRefusal);
        return;
    }
    // A new line has sameKey false, so any existing line of that item and colour refuses it. A
    // change that moves a line to item 7 and colour 15 is refused when another line already has
    // item 7 and colour 15.
    if (!sameKey && linesWith(ItemId, colour) > 0) {
        Platform::showError(duplicate);
        return;
    }
    if (Painted && chosenRal <= 0) {
        Platform::showError(QStringLiteral("Необходимо указать RAL!"));
        return;
    }

    // Count and price as the receipt line bounds them: 4 places, and no more digits than the money
    // type holds, as the line's progress and its material and paint need are kept in it.
    const QString countSql =
        SqlNumber(Stock::typedNumber(m_ui->Edit3->text(), QStringLiteral("Количество"), 4, Stock::MoneyDigits,
                                     true, QStringLiteral("Количество должно быть больше нуля!")));
    // The price is kept as text for SqlNumber and as a double for the comparison with the cost.
    const QString priceText =
        Stock::typedNumber(m_ui->Edit1->text(), QStringLiteral("Цена"), 4, Stock::MoneyDigits, true,
                           QStringLiteral("Цена должна быть больше нуля!"));
    const QString priceSql = SqlNumber(priceText);
    const double price = priceText.toDouble();
    if (!RequestNeedsFit(DataModule6->ADO_DB, ItemId, countSql)) {
        Platform::showError(QStringLiteral("Поле «Количество»: слишком большое число! Потребность ТМЦ или "
                                           "краски по строке не может быть больше 99 999 999 999."));
        return;
    }
    if (!cost_price->active())
        openCostPrice();
    const bool costed = cost_price->active() && !cost_price->isEmpty();
    // With no cost row the comparison value is 0, so the price warning never appears.
    const double withVat =
        sameKey ? keptCost : (costed ? cost_price->field(QStringLiteral("cost_price")).asFloat() : 0);
    const QString costSql = SqlNumber(
        costed ? cost_price->field(QStringLiteral("cost_price_20")).asString().trimmed() : QString());
    // Compared as the money values they are stored as.
    if (Numbers::roundHalfEven(price, 4) < Numbers::roundHalfEven(withVat, 4) &&
        !Platform::askWarning(QStringLiteral("Цена НИЖЕ себестоимости! Принять цену?")))
        return;

    const QString item = QString::number(ItemId), request = QString::number(RequestId),
                  ralText = QString::number(colour);
    // Adds a counter row with the written count under the new item and colour of this request.
    const auto insertCounter = [&] {
        DataModule6->cmd_all->execute(
            QStringLiteral("INSERT INTO mnf_app.app_spec_ship(id_ii, id_app_doc, id_ral, cnt)VALUES(") +
            item + QStringLiteral(", ") + request + QStringLiteral(", ") + ralText + QStringLiteral(", ") +
            countSql + QStringLiteral(")"));
    };
    // A non-empty refusal skips commit and is shown after the transaction block.
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        // The request header, locked: lines of one request are written one workstation at a time,
        // and a request shipped or deleted meanwhile takes none.
        request_lock->close();
        request_lock->setParam(QStringLiteral("id"), RequestId);
        request_lock->open();
        // A missing header or any state other than 0 refuses the write.
        if (request_lock->isEmpty() || request_lock->field(QStringLiteral("state")).asInt() != 0)
            refusal = QStringLiteral("Заявка уже отгружена или удалена! Изменение невозможно.");
        request_lock->close();
        // Read again under the locks: a line accepted meanwhile keeps its stock and reserves, and
        // an item and colour added meanwhile is not added twice.
        if (refusal.isEmpty() && Tag != 1 && !readEditLine(colour, &sameKey, &keptCost))
            refusal = changeRefusal;
        if (refusal.isEmpty() && !sameKey && linesWith(ItemId, colour) > 0)
            refusal = duplicate;
        // A new item and colour had no lines under the lock, so the line is inserted with
        // master_id 0 and a counter row is added with its count.
        if (refusal.isEmpty() && Tag == 1) {
            DataModule6->cmd_all->execute(
                QStringLiteral("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, "
                               "cost_price, master_id)VALUES(") +
                item + QStringLiteral(", ") + countSql + QStringLiteral(", ") + request +
                QStringLiteral(", ") + ralText + QStringLiteral(",") + QString::number(SourceId) +
                QStringLiteral(", ") + priceSql + QStringLiteral(", ") + costSql + QStringLiteral(",0)"));
            insertCounter();
        } else if (refusal.isEmpty()) {
            const QString line = QString::number(EditId);
            // oldKey uses the item and colour read under the line lock. otherParts is counted
            // before the line is rewritten, so it includes the line itself, and more than 1 means
            // released parts share the counter.
            const QString oldKey = QStringLiteral(" where id_app_doc=") + request +
                                   QStringLiteral(" and id_ii=") + QString::number(m_lineItem) +
                                   QStringLiteral(" and id_ral=") + QString::number(m_lineRal);
            // The shipping counter stands for every line of the item and colour: this line's own
            // part of it follows the line, the released parts' stays.
            const bool otherParts = linesWith(m_lineItem, m_lineRal) > 1;
            if (sameKey) {
                // Count and price only: the item, colour, source and cost stay as made.
                DataModule6->cmd_all->execute(QStringLiteral("UPDATE mnf_app.app_spec SET cnt=") + countSql +
                                              QStringLiteral(", price=") + priceSql +
                                              QStringLiteral(" where id=") + line);
                // The counter moves by the difference. For example, a counter of 25, old count 10
                // and new count 12 gives 25-(10)+(12)=27. If no counter row matched, a new one is
                // inserted with 12.
                const qint64 counted = DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE mnf_app.app_spec_ship SET cnt=cnt-(") + m_lineCount +
                    QStringLiteral(")+(") + countSql + QStringLiteral(")") + oldKey);
                if (counted == 0)
                    insertCounter();
            } else {
                DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE mnf_app.app_spec SET id_ii=") + item + QStringLiteral(", cnt=") +
                    countSql + QStringLiteral(", id_ral=") + ralText + QStringLiteral(", id_gds=") +
                    QString::number(SourceId) + QStringLiteral(", price=") + priceSql +
                    QStringLiteral(", cost_price=") + costSql + QStringLiteral(" where id=") + line);
                // With other parts, the old counter only loses this line's old count and moved
                // stays 0, so a new counter is inserted for the new key. For example, a counter of
                // 30 over lines of 10 and 20 drops to 20 when the 10 moves away with count 8, and
                // a new counter of 8 is added. Without other parts, the counter row itself is
                // rekeyed and set to the new count.
                qint64 moved = 0;
                if (otherParts)
                    DataModule6->cmd_all->execute(
                        QStringLiteral("UPDATE mnf_app.app_spec_ship SET cnt=cnt-(") + m_lineCount +
                        QStringLiteral(")") + oldKey);
                else
                    moved = DataModule6->cmd_all->execute(
                        QStringLiteral("UPDATE mnf_app.app_spec_ship SET id_ii=") + item +
                        QStringLiteral(", id_ral=") + ralText + QStringLiteral(", cnt=") + countSql + oldKey);
                if (moved == 0)
                    insertCounter();
            }
        }
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    // RalId is set only after a commit, so it always holds a colour that was written.
    RalId = colour;
    // Form42's list is reopened at its current record so the written line shows.
    Dataset *lines = Form42->app_spec;
    if (lines->active())
        Catalog::reopenAt(lines, lines->recNo());
    accept();
}
