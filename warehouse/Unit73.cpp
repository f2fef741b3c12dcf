/*
 * Moves a typed quantity of one stock row into another warehouse. showFor copies the source row
 * into members and opens the target list, filtered to the caller's family. cb_stockCloseUp shows
 * what is free in the chosen target for the same item and colour. Button1Click checks the input
 * and runs the move as one Action: a journal note, a conditional decrement of the source, then
 * either an increment of the target's matching row or a new row copied from the source. The Action
 * commits only when the decrement succeeds, and the opener's dataset is then reopened at its
 * record.
 */
#include "warehouse/Unit73.h"

#include "data/Action.h"
#include "data/Journal.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit73.h"
#include "warehouse/Stock.h"

TForm73 *Form73 = nullptr;

namespace {

// The source gives up only what is free; the condition makes the check and the write one step,
// so two storekeepers moving the last free pieces cannot both succeed.
const char *const TakeFromSource = R"SQL(
update stk_stocks.stock set count = count - %1 where id = %2 and count - reserve >= %1
)SQL";
// The target row of the same item and colour, when the warehouse has one.
const char *const AddToTarget = R"SQL(
update stk_stocks.stock set count = count + %1
 where id = (select t.id from stk_stocks.stock t, stk_stocks.stock s
              where s.id = %2 and t.id_stock = %3 and t.id_ii = s.id_ii and t.id_ral = s.id_ral
              order by t.id limit 1 for update of t)
)SQL";
// Else a new row with the source's prices and colour and no reserve: a transfer moves quantity,
// it does not reprice.
const char *const NewTargetRow = R"SQL(
insert into stk_stocks.stock(id_stock, id_ii, count, price, reserve, gds_price, job_price, ral_price, id_ral)
select %3, s.id_ii, %1, s.price, 0, s.gds_price, s.job_price, s.ral_price, s.id_ral
  from stk_stocks.stock s where s.id = %2
)SQL";

} // namespace

TForm73::TForm73(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm73>())
{
    m_ui->setupUi(this);
    // Every department; showFor narrows it with the opener's filter for each opening and drops the
    // filter afterwards.
    Stock = new Dataset(DataModule6->ADO_DB, QStringLiteral("Stock"),
                        QStringLiteral("select * from cmn_department.department d"), this);
    // Free quantity (count minus reserve) of the target's row for the source's item and colour;
    // the result is empty when the target has no such row.
    balance = new Dataset(DataModule6->ADO_DB, QStringLiteral("balance"),
                          QStringLiteral("select count-reserve as balance from stk_stocks.stock where "
                                         "id_ii=:id_ii and id_stock =:id_stock and id_ral=:id_ral"),
                          this);
    m_ui->cb_stock->setListSource(Stock);
    installWheelStepping(this, m_ui->cb_stock);
    Catalog::bindColumn(m_ui->Edit1, "stk_stocks.stock.count");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm73::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cb_stock, &QComboBox::activated, this, Platform::handler(this, &TForm73::cb_stockCloseUp));
    Catalog::commaForPoint(m_ui->Edit1);
}

TForm73::~TForm73() = default;

void TForm73::showFor(int tag, Dataset *source, const QString &family)
{
    // An inactive or empty source has no current row to move, so the window does not open.
    if (!source->active() || source->isEmpty())
        return;
    Tag = tag;
    m_source = source;
    // The source row is copied into members now, so later moves of the opener's cursor do not
    // change what Button1Click moves.
    m_sourceId = source->field(QStringLiteral("id")).asInt();
    m_sourceStock = source->field(QStringLiteral("id_stock")).asInt();
    m_item = source->field(QStringLiteral("id_ii")).asInt();
    m_colour = source->field(QStringLiteral("id_ral")).asInt();
    m_ui->DBText1->setText(source->field(QStringLiteral("d_caption")).asString().trimmed());
    m_ui->DBText2->setText(source->field(QStringLiteral("balance")).asString());
    m_ui->DBText3->clear();
    Stock->setFilter(family);
    Stock->setFiltered(true);
    Stock->open();
    m_ui->cb_stock->clearKey();
    m_ui->GroupBox1->setTitle(source->field(QStringLiteral("ii_caption")).asString().trimmed());
    // The whole free quantity is preset, so accepting at once moves everything that is free.
    m_ui->Edit1->setText(source->field(QStringLiteral("balance")).asString());
    Platform::showModal(this);
    // Once the modal window closes, the filter is dropped and both datasets are closed, so the
    // next showFor starts from its own family.
    Stock->close();
    Stock->setFiltered(false);
    balance->close();
}

void TForm73::cb_stockCloseUp()
{
    // Closed first, so an empty choice leaves no stale balance behind.
    balance->close();
    const QVariant target = m_ui->cb_stock->keyValue();
    if (!target.isValid())
        return;
    balance->setParam(QStringLiteral("id_stock"), target.toInt());
    balance->setParam(QStringLiteral("id_ii"), m_item);
    // Finished goods lie per colour: the target's row of the source's colour.
    balance->setParam(QStringLiteral("id_ral"), m_colour);
    balance->open();
    // No row of that item and colour in the target means nothing lies there yet, so 0 is shown; a
    // transfer would create the row.
    m_ui->DBText3->setText(balance->isEmpty() ? QStringLiteral("0")
                                              : balance->field(QStringLiteral("balance")).asString());
}

void TForm73::Button1Click()
{
    const QVariant targetKey = m_ui->cb_stock->keyValue();
    if (!targetKey.isValid()) {
        Platform::showError(QStringLiteral("Выберите склад прихода!"));
        return;
    }
    const int target = targetKey.toInt();
    // Moving into the source's own warehouse would subtract from and add back to the same item, so
    // it is refused.
    if (target == m_sourceStock) {
        Platform::showError(QStringLiteral("Склад прихода совпадает со складом списания!"));
        return;
    }
    // The stock keeps 6 places: the preset, the whole free quantity, moves as it stands.
    const QString typed = m_ui->Edit1->text().trimmed();
    const QString quantity = Numbers::readNumber(typed) ? Stock::roundHalfEven(typed, 6) : QString();
    // The minus sign is tested on the typed text and zero on the rounded text, so a quantity whose
    // rounded text is "0" is refused as well as an unreadable one.
    if (quantity.isEmpty() || typed.startsWith(QLatin1Char('-')) || quantity == QLatin1String("0")) {
        Platform::showError(QStringLiteral("Укажите количество для перемещения больше нуля!"));
        return;
    }
    const QString q = SqlNumber(quantity);
    const QString source = QString::number(m_sourceId);
    const QString to = QString::number(target);

    // Stays false unless the source decrement touched exactly one row.
    bool enough = false;
    {
        // The note, the decrement and the target write share this Action and are committed
        // together only when the decrement succeeds.
        Action action(DataModule6->ADO_DB);
        Journal::note(DataModule6->ADO_DB, QStringLiteral("Перемещение"),
                      QStringLiteral("Со склада «%1» на склад «%2»")
                          .arg(m_ui->DBText1->text(), m_ui->cb_stock->currentText().trimmed()));
        // The decrement's condition makes it update no row when too little is free: with count 10,
        // reserve 3 and quantity 8, 10 - 3 = 7 < 8, so nothing changes and enough stays false.
        enough = DataModule6->cmd_all->execute(QString::fromUtf8(TakeFromSource).arg(q, source)) == 1;
        if (enough) {
            // Zero rows updated means the target holds no row of this item and colour, so a new
            // row is inserted with the source's prices and colour and no reserve.
            if (DataModule6->cmd_all->execute(QString::fromUtf8(AddToTarget).arg(q, source, to)) == 0)
                DataModule6->cmd_all->execute(QString::fromUtf8(NewTargetRow).arg(q, source, to));
            action.commit();
        }
    }
    if (!enough) {
        Platform::showError(QStringLiteral("Недостаточно ресурсов для передачи!"));
        return;
    }
    // Reopened at the same record number, so the opener shows the source's lowered balance without
    // losing its place.
    if (m_source && m_source->active())
        Catalog::reopenAt(m_source, m_source->recNo());
    accept();
}
