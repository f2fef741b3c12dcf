/*
 * A modal window for recording how much of one material a saved shift record consumed.
 * showForRecord stores the record, its product and its pieces, loads the record's materials and
 * the uses already entered, then shows the window. Choosing a material loads its per-piece norm,
 * its free and reserved batches and the amount already used, and proposes the rest of the norm.
 * Saving checks the typed amount against the norm and the batches, then checks both again under
 * row locks before inserting. RecordId, ItemId, Pieces, MaterialId, UsedQty and NormQty carry this
 * state between the handlers.
 */
#include "shopfloor/Unit24.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui_Unit24.h"

TForm24 *Form24 = nullptr;

namespace {

// %1 becomes "free" or "reserved", so the two batch datasets run the same server function and
// share field names; openBatches and availableQty can then read both the same way.
const char *const BatchSql =
    R"SQL(select res_qty.s_full_caption       ,res_qty.f_qty as f_qty_free from accounts_dep.get_reminder_qty_by_smena(:id_smena, :id_gds, '%1') res_qty;)SQL";

// Empty or unreadable text counts as 0. A sum over no rows, for a material with no uses yet,
// therefore reads as 0.
double number(const Field &field)
{
    return Numbers::readNumber(field.asString()).value_or(0);
}

} // namespace

TForm24::TForm24(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm24>())
{
    m_ui->setupUi(this);
    v_cmn_gds_in =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("v_cmn_gds_in"),
                    QStringLiteral("select * from accounts_dep.get_gds_from_by_smena(:id_smena)"), this);
    v_id_cons_use = new Dataset(DataModule6->ADO_DB, QStringLiteral("v_id_cons_use"),
                                QString::fromUtf8(BatchSql).arg(QStringLiteral("free")), this);
    v_id_cons_use1 = new Dataset(DataModule6->ADO_DB, QStringLiteral("v_id_cons_use1"),
                                 QString::fromUtf8(BatchSql).arg(QStringLiteral("reserved")), this);
    sum_smena_gds_use = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("sum_smena_gds_use"),
        QStringLiteral(
            "select sum(f_qty_use) as sum_qty_use from accounts_dep.smena_gds_use sgu where sgu.id_smena "
            "=:id_smena and id_gds_use=:id_gds_use"),
        this);
    // The SQL is left empty here because it depends on the chosen material; LCB_id_gds_useCloseUp
    // replaces it before each open.
    operation = new Dataset(DataModule6->ADO_DB, QStringLiteral("operation"), QString(), this);
    smena_gds_use = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("smena_gds_use"),
        QStringLiteral(
            R"SQL(select u.id, ii.marka as s_caption, u.f_qty_use from accounts_dep.smena_gds_use u join cmn_inventory_items.inventory_items ii on ii.id = u.id_gds_use where u.id_smena = :id_smena order by u.id)SQL"),
        this);
    m_ui->DBGrid1->setDataset(smena_gds_use);
    m_ui->DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("ТМЦ"), 280},
                               {QStringLiteral("f_qty_use"), QStringLiteral("Расход"), 100}});
    m_ui->LCB_id_gds_use->setListSource(v_cmn_gds_in);
    Catalog::bindColumn(m_ui->Edit7, "accounts_dep.smena_gds_use.f_qty_use");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm24::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm24::Button3Click));
    connect(m_ui->LCB_id_gds_use, &QComboBox::activated, this,
            Platform::handler(this, &TForm24::LCB_id_gds_useCloseUp));
}

TForm24::~TForm24() = default;

// MaterialId is reset so that a material chosen in an earlier showing does not carry over. The
// material key and the quantity are cleared both before and after the modal run, so each opening
// starts blank.
void TForm24::showForRecord(int recordId, int itemId, const QString &pieces)
{
    RecordId = recordId;
    ItemId = itemId;
    Pieces = pieces;
    MaterialId = 0;
    // The set is closed before the parameter changes, so the reopen runs for the new record.
    v_cmn_gds_in->close();
    v_cmn_gds_in->setParam(QStringLiteral("id_smena"), RecordId);
    v_cmn_gds_in->open();
    m_ui->LCB_id_gds_use->clearKey();
    m_ui->Edit7->setText(QStringLiteral("0"));
    reloadUses(1);
    Platform::showModal(this);
    m_ui->LCB_id_gds_use->clearKey();
    m_ui->Edit7->setText(QStringLiteral("0"));
}

// Both batch sets are reopened with the same parameters. A negative material sends -1 for the
// record as well as the material. A caption falls back to empty text when its set has no row.
void TForm24::openBatches(int material)
{
    for (Dataset *batch : {v_id_cons_use, v_id_cons_use1}) {
        batch->close();
        batch->setParam(QStringLiteral("id_smena"), material < 0 ? -1 : RecordId);
        batch->setParam(QStringLiteral("id_gds"), material);
        batch->open();
    }
    const auto caption = [](Dataset *batch) {
        return batch->isEmpty() ? QString()
                                : batch->field(QStringLiteral("s_full_caption")).asString().trimmed();
    };
    m_ui->DBText1->setText(caption(v_id_cons_use));
    m_ui->DBText2->setText(caption(v_id_cons_use1));
}

void TForm24::FormActivate()
{
    // Nothing to show until a material is chosen.
    openBatches(-1);
}

// sum_smena_gds_use is not listed because usedQty closes it after every read.
void TForm24::FormClose()
{
    v_cmn_gds_in->close();
    v_id_cons_use->close();
    v_id_cons_use1->close();
    operation->close();
    smena_gds_use->close();
}

// Reopening moves the cursor back to the given row number, so after a delete the grid stays near
// where the user was.
void TForm24::reloadUses(int recNo)
{
    smena_gds_use->close();
    smena_gds_use->setParam(QStringLiteral("id_smena"), RecordId);
    smena_gds_use->open();
    smena_gds_use->setRecNo(recNo);
}

// The row number and id are read before the confirmation. The server function returns how many
// rows it removed; 0 means another workstation got there first. On a database error the list is
// still reloaded before the error is rethrown to the handler wrapper.
void TForm24::Button3Click()
{
    if (!smena_gds_use->active() || smena_gds_use->isEmpty())
        return;
    const int recNo = smena_gds_use->recNo();
    const int id = Catalog::currentId(smena_gds_use);
    if (!Platform::askDelete(
            QStringLiteral("Удалить расход: %1, %2?")
                .arg(smena_gds_use->field(QStringLiteral("s_caption")).asString().trimmed(),
                     smena_gds_use->field(QStringLiteral("f_qty_use")).asString().trimmed())))
        return;
    int deleted = 0;
    try {
        Action action(DataModule6->ADO_DB);
        deleted = DataModule6->ADO_DB->query(QStringLiteral("select accounts_dep.delete_gds_use(%1)").arg(id))
                      ->text(0, 0)
                      .toInt();
        action.commit();
    } catch (const DbError &) {
        reloadUses(recNo);
        throw;
    }
    reloadUses(recNo);
    // What is left by the norm and the batches, as it is now.
    if (MaterialId != 0)
        LCB_id_gds_useCloseUp();
    if (deleted == 0)
        Platform::showError(QStringLiteral("Строка расхода уже удалена на другом рабочем месте!"));
}

// Totals the uses entered for this record and the chosen material, and closes the set at once so
// the next call reopens it with fresh parameters.
double TForm24::usedQty()
{
    sum_smena_gds_use->close();
    sum_smena_gds_use->setParam(QStringLiteral("id_smena"), RecordId);
    sum_smena_gds_use->setParam(QStringLiteral("id_gds_use"), MaterialId);
    sum_smena_gds_use->open();
    const double used = number(sum_smena_gds_use->field(QStringLiteral("sum_qty_use")));
    sum_smena_gds_use->close();
    return used;
}

// Adds the first row of each batch set, with an empty set counting as 0. For example, 3.5 free
// plus 1.25 reserved gives 4.75.
double TForm24::availableQty() const
{
    return (v_id_cons_use->isEmpty() ? 0 : number(v_id_cons_use->field(QStringLiteral("f_qty_free")))) +
           (v_id_cons_use1->isEmpty() ? 0 : number(v_id_cons_use1->field(QStringLiteral("f_qty_free"))));
}

// With no material chosen, the batches are cleared and the quantity field is left as it is.
// Otherwise the paint test reads b_is_color from the material list row found by id. If that row is
// not found, the operation's norm is used.
void TForm24::LCB_id_gds_useCloseUp()
{
    operation->close();
    const QVariant key = m_ui->LCB_id_gds_use->keyValue();
    MaterialId = key.isValid() ? key.toInt() : 0;
    if (MaterialId == 0) {
        openBatches(-1);
        return;
    }
    // A paint's norm is the product's paint use per piece; a material's, the operation's.
    const bool paint =
        v_cmn_gds_in->locate(QStringLiteral("id"), MaterialId) &&
        v_cmn_gds_in->field(QStringLiteral("b_is_color")).asString().trimmed() == QLatin1String("1");
    operation->setSql(
        paint ? QStringLiteral("select gds_attr.f_color_qty as f_qty_from from "
                               "cmn_gds_and_srv.gds_attr gds_attr where gds_attr.id = ") +
                    QString::number(ItemId)
              : QStringLiteral("select f_qty_from from mnf_operation.operation where id_gds_to = ") +
                    QString::number(ItemId) + QStringLiteral(" and id_gds_from = ") +
                    QString::number(MaterialId));
    operation->open();
    openBatches(MaterialId);
    UsedQty = usedQty();
    // With no norm row the per-piece norm is 0, and unreadable pieces also count as 0. For
    // example, 0.125 per piece times "12" pieces gives a norm of 1.5; with 0.4 used, the proposal
    // is 1.1 (rounded to 3 places). A norm of 0 proposes "0".
    const double perPiece = operation->isEmpty() ? 0 : number(operation->field(QStringLiteral("f_qty_from")));
    NormQty = Numbers::roundHalfEven(perPiece * Numbers::readNumber(Pieces).value_or(0), 4);
    m_ui->Edit7->setText(NormQty > 0 ? Numbers::floatToStr(Numbers::roundHalfEven(NormQty - UsedQty, 3))
                                     : QStringLiteral("0"));
}

// An empty field gives q = 0, which the zero check below refuses; text that is not a number is
// refused at once. Example: norm 1.5, used 0.4, typed 2. Then 0.4 + 2 − 1.5 = 0.9 > 0, so the
// offer is 1.1; with batches holding 0.8, the second check offers 0.8. With a norm of 0, the
// offered rest is at most 0, so the save stops at the zero check.
void TForm24::Button1Click()
{
    if (MaterialId == 0 || !m_ui->LCB_id_gds_use->keyValue().isValid()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    UsedQty = usedQty();
    const double available = availableQty();
    const QString text = m_ui->Edit7->text().trimmed();
    const auto typed = Numbers::readNumber(text);
    if (!text.isEmpty() && !typed) {
        Platform::showError(QStringLiteral("Неверное число: «%1» в поле «Расход»").arg(text));
        return;
    }
    double q = typed.value_or(0);
    // Over the norm: only the rest of the norm may go.
    if (Numbers::roundHalfEven(UsedQty + q - NormQty, 4) > 0) {
        if (Numbers::roundHalfEven(q, 4) > 0 &&
            Platform::messageBox(
                QStringLiteral(
                    "Расход ТМЦ не может быть больше остатка по партии! Расходовать весь остаток по партии?"),
                QStringLiteral("Запрос"), QMessageBox::Yes | QMessageBox::No,
                Platform::Icon::Warning) == QMessageBox::Yes)
            q = Numbers::roundHalfEven(NormQty - UsedQty, 4);
        else
            return;
    }
    // Over what the batches hold: only what is there.
    if (Numbers::roundHalfEven(available, 3) < Numbers::roundHalfEven(q, 3)) {
        if (Numbers::roundHalfEven(q, 3) > 0 &&
            Platform::messageBox(
                QStringLiteral("Расход ТМЦ не может быть больше партии! Расходовать весь остаток по партии?"),
                QStringLiteral("Запрос"), QMessageBox::Yes | QMessageBox::No,
                Platform::Icon::Warning) == QMessageBox::Yes)
            q = Numbers::roundHalfEven(available, 3);
        else
            return;
    }
    if (q <= 0) {
        Platform::showError(QStringLiteral("Расход ТМЦ не может быть 0!"));
        return;
    }
    // The line row and then the record row are locked in the same order each time. Batches and
    // usage are reread under those locks using the same rounding as the first checks. Only when
    // nothing has moved is the amount inserted and the action committed; otherwise nothing is
    // written.
    bool changed = false;
    {
        Action action(DataModule6->ADO_DB);
        // Uses of a line's material are entered one at a time (the record's line, then the
        // record, locked): what is left by the norm and the batches is read again under the
        // locks, and a use that no longer fits is refused.
        Connection *db = DataModule6->ADO_DB;
        db->execute(QStringLiteral("select id from mnf_app.app_spec where id=(select id_doc_item from "
                                   "accounts_dep.smena where id=%1) for update")
                        .arg(RecordId));
        db->execute(QStringLiteral("select id from accounts_dep.smena where id=%1 for update").arg(RecordId));
        openBatches(MaterialId);
        changed = Numbers::roundHalfEven(usedQty() + q - NormQty, 4) > 0 ||
                  Numbers::roundHalfEven(availableQty(), 3) < Numbers::roundHalfEven(q, 3);
        if (!changed) {
            // q goes into the SQL as text formatted by floatToStr and wrapped by SqlNumber.
            DataModule6->cmd_all->execute(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, "
                                                         "id_gds_use, f_qty_use) values (%1, %2, ")
                                              .arg(RecordId)
                                              .arg(MaterialId) +
                                          SqlNumber(Numbers::floatToStr(q)) + QStringLiteral(")"));
            action.commit();
        }
    }
    // The window stays open with a recomputed proposal. accept() below is reached only after a
    // successful insert.
    if (changed) {
        Platform::showError(QStringLiteral("Расход ТМЦ по записи изменился на другом рабочем месте!\n"
                                           "Остаток пересчитан, укажите расход снова."));
        // The proposal and the batches as they are now.
        LCB_id_gds_useCloseUp();
        return;
    }
    accept();
}
