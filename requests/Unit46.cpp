/*
 * Lists request lines waiting for material, summed per state, item, material and colour over lines
 * in state 0 or in state 1 and not accepted, with something left to make. CheckBox1 switches
 * showList to the released lines (state 1, accepted), one row each with the request number, and
 * enables Button1. Button1 takes a release back through TakeBackRelease in one transaction. A
 * double click on a summed row opens Form48 over DataModule6->app_spec, filtered to that item and
 * state. FormClose switches back to the summed list.
 */
#include "requests/Unit46.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Journal.h"
#include "data/Unit6.h"
#include "requests/Unit48.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit46.h"

TForm46 *Form46 = nullptr;

namespace {

const QString ListSql = QStringLiteral(
    R"SQL(select sum(sum_all )as sum_all, state,  case  when state=0 then 'Оформление'  when state=1 then 'Склад'  when state=2 then 'Пр-во'  when state=3 then 'Готово'  when state=4 then 'Отгрузка'  when state=5 then 'Отгружено'  else '' end as s_state,  sum(cnt_done) as cnt_done, sum(done) as done, id_ii, ii_s_caption, msm_s_caption,  gds_s_caption, ral_s_caption, sum(gds_need) as gds_need, stk_gds, vas.id_ral  from mnf_app.v_app_spec vas where cnt_done >0 and (state=0 or (state=1 and accept=false))  group by state, id_ii, ii_s_caption, msm_s_caption, gds_s_caption, ral_s_caption, stk_gds, vas.id_ral  order by ii_s_caption  )SQL");

// Lines released and not yet issued, one row each, with the columns of the grouped list.
const QString ReleasedSql = QStringLiteral(
    R"SQL(select vas.id, vas.id_app_doc, vas.sum_all, vas.state, 'Склад' as s_state, vas.cnt_done, vas.done, vas.id_ii, vas.ii_s_caption, vas.msm_s_caption, vas.gds_s_caption, vas.ral_s_caption, vas.gds_need, vas.stk_gds, vas.id_ral from mnf_app.v_app_spec vas where vas.state=1 and vas.accept=true order by vas.ii_s_caption, vas.id_app_doc, vas.id)SQL");

// The released list puts the request number first; every other column is the same in both lists.
QList<DBGrid::Column> listColumns(bool released)
{
    QList<DBGrid::Column> columns;
    if (released)
        columns << DBGrid::Column{QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 60, true};
    columns << DBGrid::Column{QStringLiteral("ii_s_caption"), QStringLiteral("Продукция"), 220}
            << DBGrid::Column{QStringLiteral("ral_s_caption"), QStringLiteral("Цвет"), 80}
            << DBGrid::Column{QStringLiteral("gds_s_caption"), QStringLiteral("ТМЦ"), 200}
            << DBGrid::Column{QStringLiteral("sum_all"), QStringLiteral("Всего"), 70}
            << DBGrid::Column{QStringLiteral("done"), QStringLiteral("Готово"), 70}
            << DBGrid::Column{QStringLiteral("cnt_done"), QStringLiteral("Сделать"), 70}
            << DBGrid::Column{QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 55, true}
            << DBGrid::Column{QStringLiteral("s_state"), QStringLiteral("Состояние"), 90}
            << DBGrid::Column{QStringLiteral("gds_need"), QStringLiteral("Потребность"), 90}
            << DBGrid::Column{QStringLiteral("stk_gds"), QStringLiteral("Склад"), 90};
    return columns;
}

} // namespace

// Returns an empty string on success and a message when the line cannot be claimed. It throws
// InputError when a reserve is missing, and the caller then does not commit.
QString TakeBackRelease(Connection *db, int line)
{
    // The claim: a line released and not issued, once. It goes back to the state it had before the
    // release: 1 while a sub-request or a purchase line for its material stands for it, else 0.
    const std::unique_ptr<ResultSet> claimed = db->query(
        QStringLiteral(
            R"SQL(UPDATE mnf_app.app_spec a SET accept=false, state=CASE WHEN EXISTS (SELECT 1 FROM mnf_app.app_doc d WHERE d.id_app_spec=a.id) OR EXISTS (SELECT 1 FROM stk_purchase.purchase_spec ps WHERE ps.id_app_spec=a.id AND ps.id_gds=a.id_gds) THEN 1 ELSE 0 END
 WHERE a.id=%1 AND a.state=1 AND a.accept AND NOT EXISTS (SELECT 1 FROM stk_stocks.spec_out so WHERE so.id_app_spec=a.id AND so.id_stock_out=0 AND so.accept)
RETURNING a.id_app_doc, a.id_split_from, a.cnt)SQL")
            .arg(line));
    if (claimed->rowCount() != 1)
        return QStringLiteral(
            "Отпуск не отменён: строка уже не в состоянии «Склад» (отпуск отменён или материал "
            "выдан на другом рабочем месте).");
    // The note carries the request number returned by the claim and the line id.
    Journal::note(
        db, QStringLiteral("Отмена отпуска"),
        QStringLiteral("Отпуск в производство, заявка № %1, строка %2").arg(claimed->text(0, 0)).arg(line));
    // A line split off goes back into the line it came from while that is still being drawn up
    // (locked before the stock rows, in the order a release of that line locks them).
    const QString source = claimed->text(0, 1);
    const bool merged =
        source.toLongLong() != 0 &&
        db->execute(
            QStringLiteral(
                R"SQL(UPDATE mnf_app.app_spec SET cnt=cnt+(%2) WHERE id=%1 AND state=0 AND accept=false)SQL")
                .arg(source, claimed->text(0, 2))) == 1;
    // Its issue lines go, and the reserve they raised with them.
    const std::unique_ptr<ResultSet> issued = db->query(
        QStringLiteral(
            R"SQL(DELETE FROM stk_stocks.spec_out WHERE id_app_spec=%1 AND id_stock_out=0 RETURNING id_gds, id_stock, cnt_gds)SQL")
            .arg(line));
    // Each deleted issue line lowers the colour-0 reserve of its material at its stock. Anything
    // other than one updated row, such as cnt_gds 5 against a reserve of 3, throws.
    for (int r = 0; r < issued->rowCount(); ++r) {
        if (db->execute(
                QStringLiteral(
                    R"SQL(UPDATE stk_stocks.stock SET reserve=reserve-(%3) WHERE id_ii=%1 AND id_stock=%2 AND id_ral=0 AND reserve>=(%3))SQL")
                    .arg(issued->text(r, 0), issued->text(r, 1), issued->text(r, 2))) != 1)
            throw InputError(
                QStringLiteral("Отпуск не отменён: на складе нет резерва, поднятого этим отпуском."));
    }
    // The line itself goes once nothing refers to it.
    if (merged)
        db->execute(QStringLiteral("DELETE FROM mnf_app.app_spec WHERE id=%1").arg(line));
    return QString();
}

TForm46::TForm46(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm46>())
{
    m_ui->setupUi(this);
    // ListSql is the starting query; showList swaps it and the grid columns when CheckBox1
    // changes.
    app_spec = new Dataset(DataModule6->ADO_DB, QStringLiteral("app_spec"), ListSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(app_spec);
    grid->setColumns(listColumns(false));
    applyConventions();
    // Products, materials and colours; a request's number among the released lines, one a line.
    Search::attach(m_ui->Edit2, app_spec, [this](const QString &text) {
        const QStringList names{QStringLiteral("ii_s_caption"), QStringLiteral("gds_s_caption"),
                                QStringLiteral("ral_s_caption")};
        // Only ReleasedSql returns id_app_doc, so hasField tells which list the search runs over.
        return QStringList{app_spec->hasField(QStringLiteral("id_app_doc"))
                               ? Search::document(text, QStringLiteral("id_app_doc"), names)
                               : Search::anywhere(text, names)};
    });
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm46::DBGridEh1DblClick));
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, Platform::handler(this, &TForm46::CheckBox1Click));
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm46::Button1Click));
    // The button starts disabled because the summed list shows first; showList enables it only for
    // released lines.
    m_ui->Button1->setEnabled(false);
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm46::~TForm46() = default;

void TForm46::DBGridEh1DblClick()
{
    // Released lines are taken back, not reserved again.
    if (!app_spec->active() || app_spec->eof() || m_ui->CheckBox1->isChecked())
        return;
    // item and state come from the summed row, and the filter repeats the summed list's cnt_done>0
    // so Form48 shows exactly the lines behind that row.
    const int item = app_spec->field(QStringLiteral("id_ii")).asInt();
    const int state = app_spec->field(QStringLiteral("state")).asInt();
    Dataset *lines = DataModule6->app_spec;
    lines->close();
    lines->setParam(QStringLiteral("ii_id1"), item);
    lines->setParam(QStringLiteral("ii_id2"), item);
    lines->setFilter(QStringLiteral("cnt_done>0 and state=") + QString::number(state));
    lines->open();
    lines->setFiltered(true);
    // Tag 46 tells Form48 which form opened it.
    Form48->Tag = 46;
    Platform::showModal(Form48);
    // DataModule6->app_spec is shared, so it is left unfiltered and closed as it was found.
    lines->setFiltered(false);
    lines->close();
    // Lines reserved or released meanwhile move on.
    if (app_spec->active())
        Catalog::reopenAt(app_spec, app_spec->recNo());
}

void TForm46::FormClose()
{
    // The list opens as the menu expects it next time: lines waiting for material.
    if (m_ui->CheckBox1->isChecked()) {
        // The blocker stops CheckBox1Click from running, so showList runs only once, from this
        // line.
        const QSignalBlocker block(m_ui->CheckBox1);
        m_ui->CheckBox1->setChecked(false);
        showList(false);
    }
}

// The dataset is reopened only if it was open before, so switching on a closed form leaves it
// closed.
void TForm46::showList(bool released)
{
    // The search belongs to the list it was typed over.
    m_ui->Edit2->clear();
    const bool wasOpen = app_spec->active();
    app_spec->close();
    app_spec->setSql(released ? ReleasedSql : ListSql);
    m_ui->DBGridEh1->setColumns(listColumns(released));
    m_ui->Button1->setEnabled(released);
    if (wasOpen)
        app_spec->open();
}

void TForm46::CheckBox1Click()
{
    showList(m_ui->CheckBox1->isChecked());
}

void TForm46::Button1Click()
{
    if (!m_ui->CheckBox1->isChecked() || !app_spec->active() || app_spec->eof())
        return;
    // The line and the position are taken before the question and the transaction because the
    // reopen at the end moves the cursor.
    const int line = Catalog::currentId(app_spec);
    const int recNo = app_spec->recNo();
    if (!Platform::askWarning(
            QStringLiteral(
                "Отменить отпуск материала по заявке № %1 («%2», %3 %4)? Строки отпуска будут удалены, "
                "резерв снят.")
                .arg(app_spec->field(QStringLiteral("id_app_doc")).asString().trimmed(),
                     app_spec->field(QStringLiteral("ii_s_caption")).asString().trimmed(),
                     app_spec->field(QStringLiteral("sum_all")).asString().trimmed(),
                     app_spec->field(QStringLiteral("msm_s_caption")).asString().trimmed())))
        return;
    QString refusal;
    {
        // commit is reached only with an empty refusal. An InputError thrown inside
        // TakeBackRelease leaves the block uncommitted and passes out of Button1Click.
        Action action(DataModule6->ADO_DB);
        refusal = TakeBackRelease(DataModule6->ADO_DB, line);
        if (refusal.isEmpty())
            action.commit();
    }
    if (!refusal.isEmpty())
        Platform::showError(refusal);
    // The list is reopened even after a refusal, so a line already taken back or issued elsewhere
    // drops out.
    Catalog::reopenAt(app_spec, recNo);
}
