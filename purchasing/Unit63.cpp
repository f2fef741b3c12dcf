/*
 * Adds one line to a purchase request: an item from the inventory list limited to bought materials
 * and paints, a quantity and a price. The item picker borrows the shared inventory_items dataset,
 * swapping its SQL for the time of the choice and restoring it afterwards. Writing checks for a
 * duplicate item twice: once before and once inside an Action that has locked the request through
 * Form62. It then inserts the line with equal cnt and cnt_need and rereads both the lines window
 * and the register.
 */
#include "purchasing/Unit63.h"

#include "catalogs/Unit3.h"
#include "data/Action.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit62.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit3.h"
#include "ui_Unit63.h"

TForm63 *Form63 = nullptr;

namespace {

// Bought materials and paints.
const QString ItemChoiceSql = QStringLiteral(
    R"SQL(select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where (ii.id_type = 3 or ii.id_type = 0) and ii.id<>0 order by ii.marka)SQL");

// Counts this request's lines with the given item, for the duplicate check.
const QString CntIiSql = QStringLiteral(
    R"SQL(SELECT count(ps.*) as cnt FROM stk_purchase.purchase_spec ps  where ps.id_gds =:id_gds and ps.id_purchase_doc = :id_purchase_doc)SQL");

} // namespace

TForm63::TForm63(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm63>())
{
    m_ui->setupUi(this);
    cnt_ii = new Dataset(DataModule6->ADO_DB, QStringLiteral("cnt_ii"), CntIiSql, this);
    Catalog::commaForPoint(m_ui->Edit3);
    Catalog::commaForPoint(m_ui->Edit1);
    Catalog::bindColumn(m_ui->Edit3, "stk_purchase.purchase_spec.cnt_need");
    Catalog::bindColumn(m_ui->Edit1, "stk_purchase.purchase_spec.gds_price");
    Catalog::chooseOnClick(m_ui->Edit2, [this] { Button5Click(); });
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm63::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm63::Button5Click));
}

TForm63::~TForm63() = default;

void TForm63::Button5Click()
{
    // The callback stores the item id and shows its marka and unit in the card.
    Form3->ChooseTargets.set(63, [](Dataset *row) {
        Ui::TForm63 *card = Form63->ui();
        Form63->ItemId = row->field(QStringLiteral("id")).asInt();
        card->Edit2->setText(row->field(QStringLiteral("marka")).asString().trimmed());
        card->Label2->setText(row->field(QStringLiteral("s_identification")).asString().trimmed());
    });
    Dataset *items = DataModule6->inventory_items;
    // The dataset's own SQL is kept and put back after the picker closes, with the filter cleared,
    // so other users of inventory_items find it as before.
    const QString kept = items->sql();
    items->close();
    items->setSql(ItemChoiceSql);
    Form3->ChooseLayout(63);
    items->open();
    Platform::showModal(Form3);
    Form3->KeepingLayout();
    items->setFiltered(false);
    items->close();
    items->setSql(kept);
}

// Reads with this card's RequestId, so it must be set before the call.
qint64 TForm63::linesWith(int item)
{
    cnt_ii->close();
    cnt_ii->setParam(QStringLiteral("id_gds"), item);
    cnt_ii->setParam(QStringLiteral("id_purchase_doc"), RequestId);
    cnt_ii->open();
    const qint64 lines = cnt_ii->field(QStringLiteral("cnt")).asInteger();
    cnt_ii->close();
    return lines;
}

void TForm63::Button1Click()
{
    if (m_ui->Edit2->text().trimmed().isEmpty() || m_ui->Edit3->text().trimmed().isEmpty() ||
        m_ui->Edit1->text().trimmed().isEmpty() || ItemId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const QString duplicate = QStringLiteral("Такая позиция есть в спецификации!");
    // The first duplicate check is made outside the transaction, to refuse early without taking a
    // lock.
    if (linesWith(ItemId) >= 1) {
        Platform::showError(duplicate);
        return;
    }
    double count = 0;
    Catalog::positiveField(m_ui->Edit3, QStringLiteral("Количество"),
                           QStringLiteral("Количество должно быть больше нуля!"), &count);
    const QString priceSql =
        Catalog::positiveField(m_ui->Edit1, QStringLiteral("Цена"), QStringLiteral("Цена не может быть 0!"));
    // The need is kept to four decimals: the quantity written is the same number, so that it is
    // never "below the need" by a rounding.
    count = Numbers::roundHalfEven(count, 4);
    // A quantity that rounds to 0 at four decimals, such as 0.00001, is refused here.
    if (!(count > 0)) {
        Platform::showError(QStringLiteral("Количество должно быть больше нуля!"));
        return;
    }
    // The same text goes into both cnt and cnt_need.
    const QString countSql = SqlNumber(Numbers::floatToStr(count));
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        // Locks through the lines window, whose RequestId was set to this same request before the
        // card opened.
        if (Form62->lockRequest() != 0)
            refusal = QStringLiteral("Заявка уже отправлена в закупку или удалена! Изменение невозможно.");
        else if (linesWith(ItemId) >= 1)
            refusal = duplicate;
        else
            DataModule6->cmd_all->execute(
                QStringLiteral("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, "
                               "id_purchase_doc, gds_price, cnt_need)VALUES(") +
                QString::number(ItemId) + QStringLiteral(", ") + countSql + QStringLiteral(", ") +
                QString::number(RequestId) + QStringLiteral(", ") + priceSql + QStringLiteral(", ") +
                countSql + QStringLiteral(")"));
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    Dataset *lines = Form62->purchase_spec;
    // The lines window keeps its position. The register is reread on the request so that its sum
    // includes the new line.
    if (lines->active())
        Catalog::reopenAt(lines, lines->recNo());
    Dataset *doc = Form60->purchase_doc;
    if (doc->active())
        Catalog::reopenOnId(doc, RequestId);
    accept();
}
