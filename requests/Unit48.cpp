/*
 * Reserves material for a request line and, when stock falls short, files what is missing: a
 * sub-request for blanks made in the plant, or a purchase line for bought material or paint.
 * ReserveLine reads the line's facts, compares needs with free stock, asks about shortages and
 * then opens the Form72 release window. CreateShortageRequest rereads the facts under a row lock
 * inside one Action and writes the request. Mode 0 uses the shared list's current row and the
 * whole line; mode 1 uses this form's one-line app_spec and ExtraCount pieces. LineId and
 * ContinuationFlag carry state between these calls.
 */
#include "requests/Unit48.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/SharedSql.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "requests/Unit44.h"
#include "requests/Unit46.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit48.h"
#include "ui_Unit72.h"
#include "warehouse/Unit72.h"

#include <optional>

TForm48 *Form48 = nullptr;

namespace {

// One request line with its source (the item's process), its needs for the whole line, the free
// stock of source and paint, its request header, and whether a sub-request was made for it and a
// purchase line for its source and for its paint.
const QString LineSql = QStringLiteral(
    R"SQL(SELECT as1.id, as1.id_app_doc, as1.id_ii, as1.id_ral, as1.price, as1.cost_price, as1.accept, as1.state, as1.cnt, as1.cnt-as1.done as cnt_done, pt.id_gds, ii1.id_type as id_type_gds, (ii.massa*as1.cnt)::t_money as gds_need, (ii.ral_cons*as1.cnt)::t_money as ral_need, (ii.massa)::t_money as massa_1gds, ii.ral_cons, (select coalesce(sum(s.count-s.reserve),0) from stk_stocks.stock s where s.id_ii = pt.id_gds) as stk_gds, (select coalesce(sum(s.count-s.reserve),0) from stk_stocks.stock s where s.id_ii = as1.id_ral) as stk_ral, ad.d_mnf, ad.d_out, ad.id_jur_person, ad.id_person, (select count(*) from mnf_app.app_doc d where d.id_app_spec = as1.id) as cnt_sub, (select count(*) from stk_purchase.purchase_spec ps where ps.id_app_spec = as1.id and ps.id_gds = pt.id_gds) as cnt_purch_gds, (select count(*) from stk_purchase.purchase_spec ps where ps.id_app_spec = as1.id and ps.id_gds = as1.id_ral) as cnt_purch_ral FROM mnf_app.app_spec as1 join mnf_app.app_doc ad on ad.id = as1.id_app_doc join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii join mnf_proc_tech.proc_tech pt on pt.id_inventory_items = ii.id join cmn_inventory_items.inventory_items ii1 on ii1.id = pt.id_gds where as1.id = :id_app_spec order by pt.id limit 1)SQL");

// The blank's own source and its cost price; no row when the blank has no process.
const QString BlankSql = QStringLiteral(
    R"SQL(select pt.id_gds, ii.cost_price from mnf_proc_tech.proc_tech pt left join cmn_inventory_items.inventory_items ii on ii.id = pt.id_inventory_items where pt.id_inventory_items = :id_ii order by pt.id limit 1)SQL");

// Locked, so the request cannot leave state 0 under the new line.
const QString PurchaseDocSql = QStringLiteral(
    R"SQL(select pd.id from stk_purchase.purchase_doc pd, stk_purchase.purchase_spec ps where ps.id_gds = :id_ii and ps.id_purchase_doc = pd.id and pd.state=0 and pd.is_ai=1 order by pd.id limit 1 for update of pd)SQL");

// Typed copy of one LineSql row, so that the dataset can be closed before any window opens or
// anything is written.
struct Facts
{
    int id = 0, doc = 0, item = 0, colour = 0, source = 0, sourceType = 0, subs = 0;
    // Purchase lines already made for this line, one count for the source and one for the paint;
    // any count above 0 refuses a second line.
    int sourcePurchases = 0, paintPurchases = 0;
    bool accepted = false;
    // gdsNeed and ralNeed cover the whole line, perPiece and ralCons one piece; freeSource and
    // freePaint are count minus reserve summed over all stock rows of the item.
    double cntDone = 0, gdsNeed = 0, ralNeed = 0, perPiece = 0, ralCons = 0, freeSource = 0, freePaint = 0;
    // Text kept for splicing into SQL or into the release window; cntDoneText keeps the server's
    // own formatting of the remaining count.
    QString cntDoneText, price, costPrice, dMnf, dOut, jurPerson, person;
};

// The line's facts; with `lock` (inside an action) the line is first claimed, so that the facts are
// read after any other workstation's action on it has committed.
std::optional<Facts> readFacts(Dataset *line, int id, bool lock = false)
{
    // Taking the row lock before the select makes a concurrent action on the line finish first, so
    // the facts below include its writes. Outside a transaction the lock would end with the
    // statement, hence the precondition that lock is used only inside an action.
    if (lock)
        DataModule6->ADO_DB->execute(QStringLiteral("select id from mnf_app.app_spec where id=") +
                                     QString::number(id) + QStringLiteral(" for update"));
    line->close();
    line->setParam(QStringLiteral("id_app_spec"), id);
    line->open();
    // No row when the item has no process, because the joins are inner; ReserveLine reports this,
    // while CreateShortageRequest treats it as nothing to do.
    if (line->isEmpty()) {
        line->close();
        return std::nullopt;
    }
    const auto f = [line](const char *name) { return line->field(QLatin1String(name)); };
    Facts l;
    l.id = f("id").asInt();
    l.doc = f("id_app_doc").asInt();
    l.item = f("id_ii").asInt();
    l.colour = f("id_ral").asInt();
    l.source = f("id_gds").asInt();
    l.sourceType = f("id_type_gds").asInt();
    l.subs = f("cnt_sub").asInt();
    l.sourcePurchases = f("cnt_purch_gds").asInt();
    l.paintPurchases = f("cnt_purch_ral").asInt();
    l.accepted = f("accept").asBoolean();
    l.cntDone = f("cnt_done").asFloat();
    l.cntDoneText = f("cnt_done").asString();
    l.gdsNeed = f("gds_need").asFloat();
    l.ralNeed = f("ral_need").asFloat();
    l.perPiece = f("massa_1gds").asFloat();
    l.ralCons = f("ral_cons").asFloat();
    l.freeSource = f("stk_gds").asFloat();
    l.freePaint = f("stk_ral").asFloat();
    l.price = f("price").asString().trimmed();
    l.costPrice = f("cost_price").asString().trimmed();
    l.dMnf = f("d_mnf").asString().trimmed();
    l.dOut = f("d_out").asString().trimmed();
    // Ids kept as text to be copied into the sub-request header.
    l.jurPerson = QString::number(f("id_jur_person").asInteger());
    l.person = QString::number(f("id_person").asInteger());
    line->close();
    return l;
}

// Need minus free stock to 4 decimals: less than 0.00005 short is not short.
double shortage(double need, double free)
{
    // Example: need 10.00003 and free 10 give 0.00003, which rounds to 0 and is not short; need 12
    // and free 9.5 give 2.5.
    return Numbers::roundHalfEven(need - free, 4);
}

// A computed number in SQL form.
QString sqlNumber(double value)
{
    // Used for the shortage quantities written into sub-request and purchase lines.
    return SqlNumber(Numbers::floatToStr(value));
}

// A date as the server reads it, or NULL when there is none.
QString sqlDate(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("NULL") : SqlText(text);
}

} // namespace

TForm48::TForm48(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm48>())
{
    m_ui->setupUi(this);
    Connection *db = DataModule6->ADO_DB;
    // The shared list's query, narrowed to one line by splicing the id condition in before its
    // order by; ReserveLine's mode 1 takes its current line from this dataset.
    QString one = SharedSql::app_spec;
    one.replace(QStringLiteral(" order by as1.accept"),
                QStringLiteral(" and as1.id=:id_app_spec order by as1.accept"));
    app_spec = new Dataset(db, QStringLiteral("app_spec"), one, this);
    line = new Dataset(db, QStringLiteral("line"), LineSql, this);
    blank = new Dataset(db, QStringLiteral("blank"), BlankSql, this);
    purchase_doc = new Dataset(db, QStringLiteral("purchase_doc"), PurchaseDocSql, this);
    // Its SQL is set on each call in purchaseRequestFor.
    insert_purch_doc = new Dataset(db, QStringLiteral("insert_purch_doc"), QString(), this);

    DBGrid *grid = m_ui->DBGridEh1;
    // The grid works on the shared app_spec; showCaptions keeps the two caption boxes on its
    // current row.
    grid->setDataset(DataModule6->app_spec);
    DBGrid::Column subRequest{QStringLiteral("id_ad"), QStringLiteral("Заготовки")};
    subRequest.visible = false;
    DBGrid::Column purchase{QStringLiteral("id_ps"), QStringLiteral("Материалы")};
    purchase.visible = false;
    grid->setColumns({{QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 60, true},
                      {QStringLiteral("done"), QStringLiteral("Готово"), 60},
                      {QStringLiteral("cnt_done"), QStringLiteral("Сделать"), 60},
                      {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм."), 55, true},
                      {QStringLiteral("yesno"), QStringLiteral("Резерв"), 55, true},
                      {QStringLiteral("ral_s_caption"), QStringLiteral("Краска"), 80},
                      {QStringLiteral("ral_need"), QStringLiteral("Потреб. краски"), 90},
                      {QStringLiteral("stk_ral"), QStringLiteral("Склад краска"), 90},
                      {QStringLiteral("gds_need"), QStringLiteral("Потреб. ТМЦ"), 90},
                      {QStringLiteral("stk_gds"), QStringLiteral("Склад ТМЦ"), 90},
                      {QStringLiteral("ad_id_app_doc"), QStringLiteral("Основание"), 70, true},
                      subRequest,
                      purchase,
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 85},
                      {QStringLiteral("d_mnf"), QStringLiteral("Дата пр-ва"), 80, true},
                      {QStringLiteral("d_out"), QStringLiteral("Дата отгр."), 80, true}});
    // Both a reopen and a move of the cursor refresh the captions.
    connect(DataModule6->app_spec, &Dataset::reset, this, &TForm48::showCaptions);
    connect(DataModule6->app_spec, &Dataset::currentChanged, this, &TForm48::showCaptions);
    applyConventions();
    Search::attach(m_ui->Edit2, DataModule6->app_spec, [](const QString &text) {
        return QStringList{Search::document(text, QStringLiteral("id_app_doc"),
                                            {QStringLiteral("ral_s_caption"), QStringLiteral("s_state")})};
    });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm48::Button1Click));
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm48::Button1Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
}

TForm48::~TForm48() = default;

void TForm48::showCaptions()
{
    Dataset *ds = DataModule6->app_spec;
    // A closed or empty list clears both captions instead of reading a missing row.
    const bool has = ds->active() && !ds->eof();
    m_ui->DBEdit1->setText(has ? ds->field(QStringLiteral("ii_s_caption")).asString().trimmed() : QString());
    m_ui->DBEdit2->setText(has ? ds->field(QStringLiteral("gds_s_caption")).asString().trimmed() : QString());
}

void TForm48::Button1Click()
{
    // Mode 0, the whole remaining line; the result is not used here.
    ReserveLine(0);
}

int TForm48::ReserveLine(int mode)
{
    // Stored in LineId for CreateShortageRequest and Form72. An id of 0 means no current row, and
    // nothing further runs.
    LineId = Catalog::currentId(mode == 1 ? app_spec : DataModule6->app_spec);
    if (LineId == 0)
        return 0;
    // Read without a lock: these facts only guide the checks and questions, and
    // CreateShortageRequest reads them again under a lock.
    const std::optional<Facts> l = readFacts(line, LineId);
    if (!l) {
        Platform::showError(QStringLiteral("Техпроцесс не найден!"));
        return 0;
    }
    // Example: perPiece 2.5 with ExtraCount 4 gives a need of 10 in mode 1; mode 0 takes gds_need,
    // the per-piece mass times the line's whole count.
    const double pieces = mode == 1 ? ExtraCount : 0;
    const double need = mode == 1 ? l->perPiece * pieces : l->gdsNeed;
    const double paint = mode == 1 ? l->ralCons * pieces : l->ralNeed;

    // The in-reserve check applies to mode 0 only; mode 1 skips it.
    if (mode == 0 && l->accepted) {
        Platform::showError(QStringLiteral("Позиция уже в работе!"));
        return 1;
    }
    // With some free source stock the release window opens, after the zero-need checks and the
    // shortage questions.
    if (l->freeSource > 0) {
        if (Numbers::roundHalfEven(need, 4) <= 0) {
            Platform::showError(QStringLiteral("Потребность ТМЦ не может быть 0"));
            return 0;
        }
        if (l->colour != 0 && Numbers::roundHalfEven(paint, 4) <= 0) {
            Platform::showError(QStringLiteral("Потребность краски не может быть 0"));
            return 0;
        }
        // In mode 0 a source shortage only offers a request and then goes on to the paint check
        // and the release, whatever the answer; mode 1 stops.
        if (shortage(need, l->freeSource) > 0) {
            if (mode == 1) {
                Platform::showError(QStringLiteral("Заготовок на складе недостаточно!"));
                return 0;
            }
            if (Platform::askShortage(QStringLiteral("Заготовок на складе недостаточно. Создать заявку?")))
                CreateShortageRequest(0);
        }
        // A line without colour needs no paint.
        if (l->colour > 0 && shortage(paint, l->freePaint) > 0) {
            // On a paint shortage mode 1 stops. In mode 0, a yes files the paint purchase and
            // returns without opening the release; a no opens the release anyway.
            if (mode == 1) {
                Platform::showError(QStringLiteral("Краски на складе недостаточно!"));
                return 0;
            }
            if (Platform::askShortage(QStringLiteral("Краски на складе недостаточно. Создать заявку?")))
                return CreateShortageRequest(1);
        }
        // Returns openRelease's outcome: 1 when Form72 reported a release, 0 otherwise.
        return openRelease(l->doc, l->source, l->colour, l->perPiece, l->cntDoneText, need, mode);
    }
    // No free source stock at all: mode 1 stops here.
    if (mode == 1) {
        Platform::showError(QStringLiteral("Заготовок на складе недостаточно!"));
        return 0;
    }
    // Mode 0 files the source request without asking; that call commits its own action.
    CreateShortageRequest(0);
    // Facts are read again after that commit. While the source is still short,
    // CreateShortageRequest(1) is tried; it writes only when the paint is short too, and its
    // result is returned.
    const std::optional<Facts> after = readFacts(line, LineId);
    if (after && shortage(after->gdsNeed, after->freeSource) > 0)
        return CreateShortageRequest(1);
    return 1;
}

QString TForm48::purchaseRequestFor(int item, const QString &person, const QString &date)
{
    // First look: an open automatic purchase request that already has a line for this item, locked
    // by its query.
    purchase_doc->close();
    purchase_doc->setParam(QStringLiteral("id_ii"), item);
    purchase_doc->open();
    // Reusing that request's id gathers all lines for the item on one request.
    if (!purchase_doc->isEmpty()) {
        const QString id = QString::number(purchase_doc->field(QStringLiteral("id")).asInteger());
        purchase_doc->close();
        return id;
    }
    purchase_doc->close();
    // Two workstations short of the same item make one request between them: the second waits
    // here for the first's commit and then finds its request.
    DataModule6->ADO_DB->execute(QStringLiteral("select pg_advisory_xact_lock(1048, ") +
                                 QString::number(item) + QStringLiteral(")"));
    // The advisory lock above is transaction-scoped, so it needs the caller's Action and lasts
    // until that action ends; this second look sees a request committed meanwhile.
    purchase_doc->open();
    if (!purchase_doc->isEmpty()) {
        const QString id = QString::number(purchase_doc->field(QStringLiteral("id")).asInteger());
        purchase_doc->close();
        return id;
    }
    purchase_doc->close();
    insert_purch_doc->close();
    // Still none: a new request is made by ins_purch_doc with the line's person and production
    // date, and its id is read back from the single result column.
    insert_purch_doc->setSql(QStringLiteral("select stk_purchase.ins_purch_doc(") + person +
                             QStringLiteral(", ") + SqlText(date) + QStringLiteral(")"));
    insert_purch_doc->open();
    const QString id = QString::number(insert_purch_doc->field(QStringLiteral("ins_purch_doc")).asInteger());
    insert_purch_doc->close();
    return id;
}

int TForm48::CreateShortageRequest(int kind)
{
    // Falls back to the shared list's current row when LineId is unset.
    if (LineId == 0)
        LineId = Catalog::currentId(DataModule6->app_spec);
    QString error, notice;
    // The result is 0 for a duplicate request and for every paint case, 1 otherwise; ReserveLine
    // may return it as its own.
    int result = 1;
    {
        Action action(DataModule6->ADO_DB);
        // Locked read: a second workstation doing the same waits on the row lock, then sees the
        // first one's request in cnt_sub or the purchase counts and is refused.
        const std::optional<Facts> l = readFacts(line, LineId, true);
        // Returns 1 with nothing written when the line or its process is gone.
        if (!l)
            return 1;
        const QString id = QString::number(l->id);
        // Example: gds_need 10 and free 6 give ss 4, which becomes the count of the blanks line or
        // of the purchase line.
        const double ss = shortage(l->gdsNeed, l->freeSource);
        const double ps = shortage(l->ralNeed, l->freePaint);
        // A source whose id_type is not 0 goes to a sub-request; one of type 0 goes to a purchase
        // line in the next branch.
        if (kind == 0 && ss > 0 && l->sourceType != 0) {
            // Blanks are made in the plant: a sub-request of this request for this line.
            blank->close();
            blank->setParam(QStringLiteral("id_ii"), l->source);
            blank->open();
            // One sub-request per line: cnt_sub counts headers that point at this line.
            if (l->subs > 0) {
                error = QStringLiteral("Заявка на производство заготовок уже создана");
                result = 0;
            } else if (blank->isEmpty()) {
                error = QStringLiteral("Нет ТП для производства заготовок");
            } else if (!RequestNeedsFit(DataModule6->ADO_DB, l->source, sqlNumber(ss))) {
                // A blanks line whose own need the lists could not compute is not made.
                error = QStringLiteral("Заготовок нужно слишком много: потребность ТМЦ на них не может быть "
                                       "больше 99 999 999 999. Заявка на производство заготовок не создана.");
            } else {
                // The blank's own process supplies the new line's source and cost price; the price
                // is copied from the parent line.
                const QString blankSource =
                    QString::number(blank->field(QStringLiteral("id_gds")).asInteger());
                const QString blankCost = SqlNumber(blank->field(QStringLiteral("cost_price")).asString());
                // The new header copies the parent's legal person, person and dates, and points
                // back at the parent request and line.
                const std::unique_ptr<ResultSet> doc = DataModule6->ADO_DB->query(
                    QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, "
                                   "id_app_doc, id_app_spec)VALUES(") +
                    l->jurPerson + QStringLiteral(", ") + l->person + QStringLiteral(", ") +
                    sqlDate(l->dMnf) + QStringLiteral(", ") + sqlDate(l->dOut) + QStringLiteral(",") +
                    QString::number(l->doc) + QStringLiteral(",") + id + QStringLiteral(") RETURNING id"));
                // The RETURNING id, as the server's text, is spliced unchanged into the new line
                // as its id_app_doc.
                const QByteArrayView d = doc->raw(0, 0);
                // The blanks line: item = the parent's source, count = the shortage ss, colour 0,
                // master_id -1.
                DataModule6->cmd_all->execute(
                    QStringLiteral(
                        "INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, "
                        "cost_price, master_id)VALUES(") +
                    QString::number(l->source) + QStringLiteral(", ") + sqlNumber(ss) + QStringLiteral(", ") +
                    QString::fromUtf8(d.data(), d.size()) + QStringLiteral(", 0,") + blankSource +
                    QStringLiteral(", ") + SqlNumber(l->price) + QStringLiteral(", ") + blankCost +
                    QStringLiteral(",-1)"));
                // Both source branches set the parent line to state 1; the paint branch leaves the
                // state alone.
                DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE mnf_app.app_spec SET state=1 WHERE id=") + id);
                notice = QStringLiteral("Создана заявка на производство заготовок");
            }
            blank->close();
        } else if (kind == 0 && ss > 0) {
            // Bought material: a line of the open automatic purchase request.
            if (l->sourcePurchases > 0) {
                error = QStringLiteral("Заявка на закупку МТР уже создана");
                result = 0;
            } else {
                // Joins or makes the open automatic purchase request for the source; cnt and
                // cnt_need both take the shortage.
                const QString request = purchaseRequestFor(l->source, l->person, l->dMnf);
                DataModule6->cmd_all->execute(
                    QStringLiteral("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, "
                                   "cnt_need, id_app_spec)VALUES(") +
                    QString::number(l->source) + QStringLiteral(", ") + sqlNumber(ss) + QStringLiteral(", ") +
                    request + QStringLiteral(", ") + sqlNumber(ss) + QStringLiteral(",") + id +
                    QStringLiteral(")"));
                DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE mnf_app.app_spec SET state=1 WHERE id=") + id);
                notice = QStringLiteral("Создана заявка на закупку МТР");
            }
        } else if (kind == 1 && ps > 0 && l->colour > 0) {
            // The paint is bought on a line of its own, beside any line for the material.
            result = 0;
            // cnt_purch_ral counts this line's purchase lines for the colour; one is enough.
            if (l->paintPurchases > 0) {
                error = QStringLiteral("Заявка на закупку краски уже создана");
            } else {
                // The request is looked up by the paint's item, so it may differ from the one
                // holding the material line.
                const QString request = purchaseRequestFor(l->colour, l->person, l->dMnf);
                DataModule6->cmd_all->execute(
                    QStringLiteral("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, "
                                   "cnt_need, id_app_spec)VALUES(") +
                    QString::number(l->colour) + QStringLiteral(", ") + sqlNumber(ps) + QStringLiteral(", ") +
                    request + QStringLiteral(", ") + sqlNumber(ps) + QStringLiteral(",") + id +
                    QStringLiteral(")"));
                notice = QStringLiteral("Создана заявка на закупку краски");
            }
        }
        // Only a written request commits; errors and the no-shortage cases leave the action
        // without commit.
        if (!notice.isEmpty())
            action.commit();
    }
    if (!error.isEmpty())
        Platform::showError(error);
    // Runs after the action's block has closed; both lists are refreshed before the notice so the
    // new state shows behind it.
    if (!notice.isEmpty()) {
        refreshLists();
        Platform::showNotice(notice);
    }
    return result;
}

void TForm48::refreshLists()
{
    // Form46 must already exist; each active list is reopened on its current record number so the
    // changed line shows its new state.
    for (Dataset *ds : {Form46->app_spec, DataModule6->app_spec})
        if (ds->active())
            Catalog::reopenAt(ds, ds->recNo());
}

int TForm48::openRelease(int request, int source, int colour, double perPiece, const QString &quantity,
                         double need, int mode)
{
    // Form72 is a single shared window, so each field is set afresh on every call and Edit1 is
    // re-enabled after it closes.
    Ui::TForm72 *w = Form72->ui();
    w->GroupBox1->setTitle(QStringLiteral("Заявка в производство № ") + QString::number(request));
    Form72->Stock->close();
    // Stock lists the source item's warehouses; ral_stock is opened only for a coloured line, and
    // otherwise its combobox is disabled.
    Form72->Stock->setParam(QStringLiteral("id_ii"), source);
    Form72->Stock->open();
    Form72->ral_stock->close();
    if (colour < 1) {
        w->cb_ral_stock->setEnabled(false);
    } else {
        Form72->ral_stock->setParam(QStringLiteral("id_ii"), colour);
        Form72->ral_stock->open();
        w->cb_ral_stock->setEnabled(true);
    }
    // Warehouses chosen in the previous release are cleared.
    w->cb_stock->clearKey();
    w->cb_ral_stock->clearKey();
    // Mode 1 fixes the quantity to ExtraCount; mode 0 offers the remaining count, cnt minus done,
    // and lets it be edited.
    if (mode == 1) {
        w->Edit1->setEnabled(false);
        w->Edit1->setText(Numbers::floatToStr(ExtraCount));
    } else {
        w->Edit1->setText(quantity);
    }
    // The need is shown to 2 decimals, for example 12.3456 as 12.35.
    w->Label5->setText(Numbers::floatToStr(Numbers::roundHalfEven(need, 2)));
    Form72->Tag = Tag == 11 ? 48 : 0;
    Form72->LineId = LineId;
    Form72->MaterialPerPiece = perPiece;
    // Only a release that happens sets it back to 1.
    ContinuationFlag = 0;
    // Modal: returns only after Form72 closes, by which time a release has set ContinuationFlag.
    Platform::showModal(Form72);
    w->Edit1->setEnabled(true);
    Form72->Stock->close();
    Form72->ral_stock->close();
    return ContinuationFlag == 0 ? 0 : 1;
}
