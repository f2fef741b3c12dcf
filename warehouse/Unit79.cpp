/*
 * Writes off a typed quantity of one stock row as an act with a reason and a comment. showFor
 * copies the row's id and captions into the window and shows it modally. Button1Click validates
 * the input, then in one Action inserts the act at the row's price, notes it in the journal under
 * the act's number, and decrements the row only if enough is free. The act and the note are
 * committed only together with the decrement. Either way, the opener's dataset is reopened at its
 * record.
 */
#include "warehouse/Unit79.h"

#include "data/Action.h"
#include "data/Journal.h"
#include "data/ResultSet.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit79.h"
#include "warehouse/Stock.h"

TForm79 *Form79 = nullptr;

namespace {

// The act first, at the row's price: its number names the movement in the journal.
const char *const NewAct = R"SQL(
insert into stk_stocks.write_off(id_stock, id_ii, id_ral, cnt, price, s_reason, s_comment)
select s.id_stock, s.id_ii, s.id_ral, %1, s.price, %2, %3 from stk_stocks.stock s where s.id = %4
returning id
)SQL";
// Only what is free goes; the condition makes the check and the write one step, so two
// storekeepers writing off the last free pieces cannot both succeed.
const char *const TakeFromStock = R"SQL(
update stk_stocks.stock set count = count - %1 where id = %2 and count - reserve >= %1
)SQL";

} // namespace

TForm79::TForm79(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm79>())
{
    m_ui->setupUi(this);
    // The combo's items are the Reasons texts, so the chosen text is what goes into the act's
    // reason.
    m_ui->cb_reason->addItems(Reasons());
    Catalog::bindColumn(m_ui->Edit2, "stk_stocks.write_off.s_comment");
    Catalog::commaForPoint(m_ui->Edit1);
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm79::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm79::~TForm79() = default;

QStringList TForm79::Reasons()
{
    return {QStringLiteral("Брак"), QStringLiteral("Порча"), QStringLiteral("Недостача"),
            QStringLiteral("Прочее")};
}

void TForm79::showFor(int tag, Dataset *source)
{
    // An inactive or empty source has no current row to write off, so the window does not open.
    if (!source->active() || source->isEmpty())
        return;
    Tag = tag;
    m_source = source;
    m_sourceId = source->field(QStringLiteral("id")).asInt();
    QString title = source->field(QStringLiteral("ii_caption")).asString().trimmed();
    // Finished goods lie per colour.
    if (source->fieldIndex(QStringLiteral("ral_caption")) >= 0) {
        const QString colour = source->field(QStringLiteral("ral_caption")).asString().trimmed();
        if (!colour.isEmpty())
            title += QStringLiteral(", ") + colour;
    }
    m_ui->GroupBox1->setTitle(title);
    m_ui->DBText1->setText(source->field(QStringLiteral("d_caption")).asString().trimmed());
    m_ui->DBText2->setText(source->field(QStringLiteral("balance")).asString());
    m_ui->Edit1->clear();
    // No reason is preselected, so Button1Click refuses until one is chosen.
    m_ui->cb_reason->setCurrentIndex(-1);
    m_ui->Edit2->clear();
    Platform::showModal(this);
}

void TForm79::Button1Click()
{
    const QString quantity =
        SqlNumber(Stock::typedNumber(m_ui->Edit1->text(), QStringLiteral("Количество для списания"), 6, 22,
                                     true, QStringLiteral("Укажите количество для списания больше нуля!")));
    if (m_ui->cb_reason->currentIndex() < 0) {
        Platform::showError(QStringLiteral("Выберите причину списания!"));
        return;
    }
    const QString reason = m_ui->cb_reason->currentText();
    bool enough = false;
    {
        Action action(DataModule6->ADO_DB);
        // The act is inserted first so its returned id can name the movement in the journal. If
        // the source row no longer exists, the insert returns no row and nothing else runs.
        const std::unique_ptr<ResultSet> act = DataModule6->ADO_DB->query(QString::fromUtf8(NewAct).arg(
            quantity, SqlText(reason), SqlText(m_ui->Edit2->text()), QString::number(m_sourceId)));
        if (act->rowCount() == 1) {
            Journal::note(DataModule6->ADO_DB, QStringLiteral("Списание"),
                          QStringLiteral("Акт списания № %1: %2").arg(act->text(0, 0), reason));
            // With count 10 and reserve 4, writing off 7 updates no row because 10 - 4 = 6 < 7;
            // enough stays false and nothing is committed.
            enough = DataModule6->cmd_all->execute(
                         QString::fromUtf8(TakeFromStock).arg(quantity, QString::number(m_sourceId))) == 1;
        }
        if (enough)
            action.commit();
    }
    if (!enough) {
        // Reopening on refusal as well shows the storekeeper the free quantity that is there now.
        if (m_source && m_source->active())
            Catalog::reopenAt(m_source, m_source->recNo());
        Platform::showError(QStringLiteral("Недостаточно свободного остатка для списания!"));
        return;
    }
    if (m_source && m_source->active())
        Catalog::reopenAt(m_source, m_source->recNo());
    accept();
}
