/*
 * Shows one request's lines in app_spec, with one row per item, colour and price. Add and change
 * fill the line card Form44 and show it modally. Change and delete first check the lines' states
 * on the server through in_work and group_lines. Deleting removes the group's drawn-up lines and
 * its shipping counters in one Action, and commits only when no line of the group is left.
 * RequestId has to be set before the window is shown.
 */
#include "requests/Unit42.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "requests/Unit44.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit42.h"
#include "ui_Unit44.h"

TForm42 *Form42 = nullptr;

namespace {

// Index of the "!" column (b_state) in the list below, counted from zero.
const int CheckColumn = 8;

// One row per item, colour, price and cost price of the request. Counts are summed, and state is
// the lowest of the lines' states, so a row stays drawn up while any of its lines is. b_state is 1
// only when that lowest state is 3, s_state names it, and stk_cnt is the stock held for that item
// and colour.
const QString LinesSql = QStringLiteral(
    "select ad.id as id_app_doc, jp.s_full_caption, m.s_identification as msm_s_caption, ii.marka as "
    "ii_s_caption, ii1.marka as ral_s_code,p.s_caption as p_s_caption, as1.price,   sum(as1.done) as "
    "done,sum(cnt) as cnt, sum(cnt)*as1.price as summa, min(as1.state) as state, (select sum(s.count) from "
    "stk_stocks.stock s where "
    "s.id_ii=as1.id_ii and s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, (as1.cost_price*1.2)::t_money as "
    "cost_price, as1.id_ii, case  when min(as1.state)=3 then 1  else 0 end as b_state, case  when "
    "min(as1.state)=0 then 'Оформление'  when min(as1.state)=1 then 'Склад'  when min(as1.state)=2 then "
    "'Пр-во'  when min(as1.state)=3 then 'Готово'  when min(as1.state)=4 then 'Отгрузка'  when "
    "min(as1.state)=5 then 'Отгружено'  else '' end as s_state, ad.id_person, as1.id_ral from "
    "mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, mnf_app.app_doc ad, "
    "cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, cmn_contractor.person p where "
    "as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc and jp.id = ad.id_jur_person and "
    "as1.id_ral = ii1.id and ad.id_person = p.id and as1.id_app_doc=:id_app_doc group by jp.s_full_caption, "
    "m.s_identification, ii.marka, ii1.marka, as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, as1.price, ad.id, "
    "as1.cost_price, as1.id_ii,p.s_caption order by ii.marka,ad.id  ");

} // namespace

// app_spec feeds the grid. in_work and group_lines are helper queries that are rebound for each
// item and colour.
TForm42::TForm42(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm42>())
{
    m_ui->setupUi(this);
    app_spec = new Dataset(DataModule6->ADO_DB, QStringLiteral("app_spec"), LinesSql, this);
    in_work =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("in_work"),
                    QStringLiteral("select max(as1.state) as state from mnf_app.app_spec as1 where as1.id_ii "
                                   "= :id_ii and as1.id_ral=:id_ral and as1.id_app_doc=:id_app_doc"),
                    this);
    group_lines = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("group_lines"),
        QStringLiteral(
            R"SQL(select as1.id, as1.id_gds, ii.ral, as1.cnt, as1.price from mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii where ii.id = as1.id_ii and as1.id_ii = :id_ii and as1.id_ral = :id_ral and as1.id_app_doc = :id_app_doc and as1.state = 0 order by as1.id)SQL"),
        this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(app_spec);
    DBGrid::Column done{QStringLiteral("b_state"), QStringLiteral("!"), 30, true};
    done.checkBox = true;
    // The footer counts the rows under the item and sums the lines' sums.
    grid->setColumns(
        {DBGrid::withTotal({QStringLiteral("ii_s_caption"), QStringLiteral("Изделие"), 240},
                           DBGrid::Total::Count),
         {QStringLiteral("cnt"), QStringLiteral("Количество"), 90},
         {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 60, true},
         {QStringLiteral("ral_s_code"), QStringLiteral("Цвет"), 90},
         DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 90),
         DBGrid::withTotal(DBGrid::moneyColumn(QStringLiteral("summa"), QStringLiteral("Сумма"), 100)),
         DBGrid::moneyColumn(QStringLiteral("cost_price"), QStringLiteral("Себес."), 90),
         {QStringLiteral("s_state"), QStringLiteral("Состояние"), 100},
         done});
    // Lines still being drawn up stand out.
    grid->setRowColor([](const Dataset *ds, int record) {
        // The shown text is compared with "0", so a null state or a missing field keeps the
        // default colour.
        const int state = ds->fieldIndex(QStringLiteral("state"));
        if (state >= 0 && ds->displayText(record, state) == QLatin1String("0"))
            return QColor(255, 238, 238);
        return QColor();
    });
    applyConventions();
    attachSearch();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm42::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm42::Button2Click));
    // A double click or Enter on a line changes it, as in every list.
    connect(m_ui->DBGridEh1, &DBGrid::dblClick, this, Platform::handler(this, &TForm42::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm42::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm42::~TForm42() = default;

// Tag 1, which the register sets, hides the check column, and any other Tag shows it. The column
// list is a local copy, so it has to be set back on the grid.
void TForm42::FormShow()
{
    showHeader();
    QVector<DBGrid::Column> columns = m_ui->DBGridEh1->columns();
    columns[CheckColumn].visible = Tag != 1;
    m_ui->DBGridEh1->setColumns(columns);
}

// The header is filled only while app_doc's current record is the open request; otherwise all five
// boxes are cleared.
void TForm42::showHeader()
{
    Dataset *doc = DataModule6->app_doc;
    const bool shown = Catalog::currentId(doc) == RequestId && RequestId != 0;
    const auto text = [&](const char *field) {
        return shown ? doc->field(QLatin1String(field)).asString().trimmed() : QString();
    };
    m_ui->DBEdit1->setText(text("id"));
    m_ui->DBEdit2->setText(text("d_mnf"));
    m_ui->DBEdit3->setText(text("s_jp_caption"));
    m_ui->DBEdit4->setText(text("d_out"));
    m_ui->DBEdit5->setText(text("s_person_caption"));
}

// Returns -1 when the request has no line of that item and colour, because the max over no rows is
// null. Otherwise it returns the highest state, so lines in states 0 and 2 give 2. The dataset is
// closed again so the next call can rebind it.
int TForm42::highestState(int item, int colour)
{
    in_work->close();
    in_work->setParam(QStringLiteral("id_ii"), item);
    in_work->setParam(QStringLiteral("id_ral"), colour);
    in_work->setParam(QStringLiteral("id_app_doc"), RequestId);
    in_work->open();
    const Field state = in_work->field(QStringLiteral("state"));
    const int highest = state.isNull() ? -1 : state.asInt();
    in_work->close();
    return highest;
}

// A row with lines in states 0 and 2 has a lowest state of 0 and passes the first test.
// highestState then returns 2 and refuses it, so only a group that is entirely drawn up passes.
bool TForm42::groupIsDrawnUp(const QString &refusal)
{
    if (app_spec->field(QStringLiteral("state")).asInt() != 0 ||
        highestState(app_spec->field(QStringLiteral("id_ii")).asInt(),
                     app_spec->field(QStringLiteral("id_ral")).asInt()) > 0) {
        Platform::showError(refusal);
        return false;
    }
    return true;
}

// A new line: Tag 1, all ids 0 and not painted. The colour list is reopened before showing, and
// the units list stays open only while the card is shown.
void TForm42::Button1Click()
{
    Ui::TForm44 *card = Form44->ui();
    card->Edit1->clear();
    card->Edit2->clear();
    card->Edit3->clear();
    Form44->ral->close();
    Form44->ral->open();
    card->LCB_ral->setKeyValue(0);
    card->GroupBox1->setTitle(QStringLiteral("Заявка в производство № ") + QString::number(RequestId));
    card->Label2->clear();
    Form44->Tag = 1;
    Form44->RequestId = RequestId;
    Form44->EditId = 0;
    Form44->ItemId = 0;
    Form44->SourceId = 0;
    Form44->Painted = false;
    Form44->openCostPrice();
    DataModule6->msm->open();
    Platform::showModal(Form44);
    DataModule6->msm->close();
    Form44->ral->close();
}

// Changes only a group whose lowest state is 0, and then only when exactly one drawn-up line is
// behind it. That line's own values go into the card.
void TForm42::Button2Click()
{
    if (!app_spec->active() || app_spec->isEmpty())
        return;
    const QString refusal = QStringLiteral("Невозможно изменить принятую в работу строку спецификации!");
    // The row's lowest state: a row with no line still drawn up has nothing to change. Parts of the
    // item and colour already released (a partial release splits a line) stay as they are; the
    // part still drawn up can be changed.
    if (app_spec->field(QStringLiteral("state")).asInt() != 0) {
        Platform::showError(refusal);
        return;
    }
    const int item = app_spec->field(QStringLiteral("id_ii")).asInt();
    const int colour = app_spec->field(QStringLiteral("id_ral")).asInt();
    group_lines->close();
    group_lines->setParam(QStringLiteral("id_ii"), item);
    group_lines->setParam(QStringLiteral("id_ral"), colour);
    group_lines->setParam(QStringLiteral("id_app_doc"), RequestId);
    group_lines->open();
    // Zero lines means the group was released in the meantime, and more than one is refused below.
    // With exactly one, its id, source, ral flag, count and price go to the card.
    const int lines = group_lines->recordCount();
    const auto field = [this](const char *name) { return group_lines->field(QLatin1String(name)); };
    const int line = lines == 1 ? field("id").asInt() : 0;
    const int source = lines == 1 ? field("id_gds").asInt() : 0;
    const bool painted = lines == 1 && field("ral").asBoolean();
    const QString count = lines == 1 ? field("cnt").asString() : QString();
    const QString price = lines == 1 ? field("price").asString() : QString();
    group_lines->close();
    if (lines == 0) {
        // Released meanwhile.
        Platform::showError(refusal);
        return;
    }
    if (line == 0) {
        // Which of several lines a new count or price would belong to is not for the card to guess.
        Platform::showError(QStringLiteral("Позиция состоит из нескольких строк спецификации: измените её "
                                           "удалением и добавлением."));
        return;
    }

    // The position is saved so the cursor can return to the same row once the card closes.
    const int recNo = app_spec->recNo();
    Ui::TForm44 *card = Form44->ui();
    card->Edit2->setText(app_spec->field(QStringLiteral("ii_s_caption")).asString().trimmed());
    card->Label2->setText(app_spec->field(QStringLiteral("msm_s_caption")).asString().trimmed());
    // The line's own count and price, not the row's sum over the parts in work.
    card->Edit3->setText(count);
    card->Edit1->setText(price);
    Form44->ral->close();
    Form44->ral->open();
    // The colour is preset only after ral has been reopened, so the key can be found in fresh
    // data.
    card->LCB_ral->setKeyValue(colour);
    card->GroupBox1->setTitle(QStringLiteral("Заявка в производство № ") + QString::number(RequestId));
    Form44->Tag = 0;
    Form44->RequestId = RequestId;
    Form44->EditId = line;
    Form44->ItemId = item;
    Form44->SourceId = source;
    Form44->Painted = painted;
    Form44->openCostPrice();
    DataModule6->msm->open();
    Platform::showModal(Form44);
    DataModule6->msm->close();
    Form44->ral->close();
    // The position is restored only if the lines are still open and not empty.
    if (app_spec->active() && !app_spec->isEmpty())
        app_spec->setRecNo(recNo);
}

// Deletes a whole item-and-colour group after checking that all its lines are drawn up and asking
// for confirmation.
void TForm42::Button3Click()
{
    if (!app_spec->active() || app_spec->isEmpty())
        return;
    const QString refusal = QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");
    if (!groupIsDrawnUp(refusal))
        return;
    // The position is taken before the question, and reopenAt returns to it after the delete.
    const int recNo = app_spec->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить строку?")))
        return;
    const int item = app_spec->field(QStringLiteral("id_ii")).asInt();
    const int colour = app_spec->field(QStringLiteral("id_ral")).asInt();
    // For item 12, colour 5 and request 40 this gives "id_ii=12 and id_ral=5 and id_app_doc=40".
    const QString group = QStringLiteral("id_ii=") + QString::number(item) + QStringLiteral(" and id_ral=") +
                          QString::number(colour) + QStringLiteral(" and id_app_doc=") +
                          QString::number(RequestId);
    bool refused = false;
    {
        // The statements run inside one Action, and commit is reached only when nothing of the
        // group remains.
        Action action(DataModule6->ADO_DB);
        // Only lines still being drawn up go, locked by the delete; a line of the group accepted in
        // the meantime keeps the whole group.
        DataModule6->cmd_all->execute(QStringLiteral("delete from  mnf_app.app_spec where ") + group +
                                      QStringLiteral(" and state=0"));
        // After the delete, any line left means one had passed state 0. refused then skips the
        // commit and the counter delete.
        refused = highestState(item, colour) >= 0;
        if (!refused) {
            // Re-adding the item and colour starts a fresh shipping counter.
            DataModule6->cmd_all->execute(QStringLiteral("delete from mnf_app.app_spec_ship where ") + group);
            action.commit();
        }
    }
    if (refused) {
        Platform::showError(refusal);
        return;
    }
    // The lines are reread and the cursor is put back near the saved position.
    Catalog::reopenAt(app_spec, recNo);
}

// Typed text matches anywhere in the item name or the colour code.
void TForm42::attachSearch()
{
    Search::attach(m_ui->Edit2, app_spec, [](const QString &text) {
        return QStringList{
            Search::anywhere(text, {QStringLiteral("ii_s_caption"), QStringLiteral("ral_s_code")})};
    });
}
