/*
 * Releases a request line into work. It reserves the material, and the paint for a coloured line,
 * on the chosen warehouses, writes issue lines and marks the line accepted. Tag 48 is the
 * shift-record mode: Button1Click only tries the release and rolls it back, and ReleaseForRecord
 * repeats it later inside the record's own save. Otherwise the release commits at once, and a
 * release of fewer pieces than the line has left splits them onto a new line. m_choice keeps the
 * quantity and warehouses between the two calls, and ReleaseChosen allows exactly one repeat.
 */
#include "warehouse/Unit72.h"

#include "data/Action.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "requests/Unit48.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit72.h"

TForm72 *Form72 = nullptr;

namespace {

// Material warehouses: only rows with a positive free quantity (count minus reserve) are offered.
const QString StockSql = QStringLiteral(
    R"SQL(SELECT d.id, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s - свободно %s %s'::text,d.s_caption, ii.marka, round(s.count-s.reserve, 2), m.s_identification) AS s_full_caption FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and ii.id=:id_ii and s.count-s.reserve>0)SQL");

// Paint warehouses: unlike the material list, rows with nothing free are offered too; release
// refuses them when the paint does not fit.
const QString RalStockSql = QStringLiteral(
    R"SQL(SELECT d.id, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s - свободно %s %s'::text,d.s_caption, ii.marka, round(s.count-s.reserve, 2), m.s_identification) AS s_full_caption FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and ii.id=:id_ii)SQL");

// The line and its process's source, locked for the release.
const QString LineSql = QStringLiteral(
    R"SQL(SELECT as1.id, as1.id_app_doc, as1.id_ii, as1.id_ral, as1.price, as1.cost_price, as1.accept, as1.cnt-as1.done as cnt_done, pt.id_gds, (ii.massa)::t_money as massa_1gds, ii.ral_cons FROM mnf_app.app_spec as1 join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii join mnf_proc_tech.proc_tech pt on pt.id_inventory_items = ii.id where as1.id = :id_app_spec order by pt.id limit 1 for update of as1)SQL");

// The chosen warehouses' rows of material and paint, locked: their free quantity is the one the
// release may take.
const QString StocksSql = QStringLiteral(
    R"SQL(select s.id, s.id_ii, s.count-s.reserve as free, s.price from stk_stocks.stock s where s.id_ral = 0 and ((s.id_ii = :id_gds and s.id_stock = :id_stock) or (s.id_ii = :id_ral and s.id_stock = :id_ral_stock)) order by s.id for update)SQL");

// Writes a double as SQL number text through floatToStr, so the amounts in the statements below
// use one format.
QString sqlNumber(double value)
{
    return SqlNumber(Numbers::floatToStr(value));
}

// One locked stock row: its id as SQL text, its free quantity, and its price as SQL text, "0"
// until read.
struct StockRow
{
    QString id;
    double free = 0;
    QString price = QStringLiteral("0");
};

} // namespace

TForm72::TForm72(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm72>())
{
    m_ui->setupUi(this);
    Connection *db = DataModule6->ADO_DB;
    Stock = new Dataset(db, QStringLiteral("Stock"), StockSql, this);
    ral_stock = new Dataset(db, QStringLiteral("ral_stock"), RalStockSql, this);
    line = new Dataset(db, QStringLiteral("line"), LineSql, this);
    stocks = new Dataset(db, QStringLiteral("stocks"), StocksSql, this);
    // Its SQL is set anew for each split before it opens.
    insert_app_spec = new Dataset(db, QStringLiteral("insert_app_spec"), QString(), this);
    m_ui->cb_stock->setListSource(Stock, QStringLiteral("id"), QStringLiteral("s_full_caption"));
    m_ui->cb_ral_stock->setListSource(ral_stock, QStringLiteral("id"), QStringLiteral("s_full_caption"));
    Catalog::commaForPoint(m_ui->Edit1);
    applyConventions();
    // In mode 48 the need is neither computed nor shown.
    connect(m_ui->Edit1, &QLineEdit::editingFinished, this, [this] {
        if (Tag != 48)
            Platform::guard([this] { showNeed(); });
    });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm72::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm72::~TForm72() = default;

void TForm72::FormActivate()
{
    if (Tag != 48)
        showNeed();
}

// The need is the material per piece times the quantity, rounded half-even to two places: 0.35 per
// piece and 12 pieces give 4.2.
void TForm72::showNeed()
{
    // A quantity that does not read leaves the need shown as it was.
    if (const std::optional<double> q = Numbers::readNumber(m_ui->Edit1->text()))
        m_ui->Label5->setText(Numbers::floatToStr(Numbers::roundHalfEven(MaterialPerPiece * *q, 2)));
}

void TForm72::Button1Click()
{
    const bool byRecord = Tag == 48;
    const QVariant materialStock = m_ui->cb_stock->keyValue();
    if (m_ui->Edit1->text().trimmed().isEmpty() || !materialStock.isValid()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const QString countSql = Catalog::numberField(m_ui->Edit1, QStringLiteral("Количество"));
    // A quantity that does not read counts as 0 and is refused just below. ReleasedCount takes the
    // value even when it is refused.
    const double q = Numbers::readNumber(m_ui->Edit1->text()).value_or(0);
    ReleasedCount = q;
    if (q <= 0) {
        Platform::showError(QStringLiteral("Количество должно быть больше нуля!"));
        return;
    }
    // A disabled paint box means no paint warehouse was chosen; release then refuses a coloured
    // line.
    const QVariant paintStock = m_ui->cb_ral_stock->isEnabled() ? m_ui->cb_ral_stock->keyValue() : QVariant();
    m_choice = {q, countSql, m_ui->cb_stock->keyText().toLongLong(), paintStock.isValid(),
                paintStock.isValid() ? m_ui->cb_ral_stock->keyText().toLongLong() : 0};
    // Cleared before the try, so a refused try leaves ReleaseForRecord nothing to repeat.
    ReleaseChosen = false;

    QString refusal;
    int created = 0;
    {
        Action action(DataModule6->ADO_DB);
        refusal = release(byRecord, &created);
        // For a shift record the release is only tried here (its checks under the same locks):
        // the record's save makes it, so that the record and its extra line are written
        // together or not at all.
        if (refusal.isEmpty() && !byRecord)
            action.commit();
    }
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    // Only a successful try in mode 48 allows the later ReleaseForRecord.
    ReleaseChosen = byRecord;
    Form48->ContinuationFlag = 1;
    // The list the line came from is re-read at its row, so the new state and any split line show.
    Dataset *lines = byRecord ? Form48->app_spec : DataModule6->app_spec;
    if (lines->active())
        Catalog::reopenAt(lines, lines->recNo());
    accept();
}

// It runs without its own Action, so its writes belong to the transaction the caller holds. The
// first call after a successful try consumes the permission; a second call without a new choice is
// refused.
QString TForm72::ReleaseForRecord(int *created)
{
    *created = 0;
    if (!ReleaseChosen)
        return QStringLiteral("Все поля должны быть заполнены!");
    ReleaseChosen = false;
    return release(true, created);
}

QString TForm72::release(bool byRecord, int *created)
{
    const double q = m_choice.count;
    const QString &countSql = m_choice.countSql;
    QString refusal;
    // The line is re-read with its row locked each time, so the checks below see its current
    // state, not the one shown when the form opened.
    line->close();
    line->setParam(QStringLiteral("id_app_spec"), LineId);
    line->open();
    const auto f = [this](const char *name) { return line->field(QLatin1String(name)); };
    const int colour = line->isEmpty() ? 0 : f("id_ral").asInt();
    // Checks in order: no line or no process; a coloured line without a paint warehouse; outside
    // mode 48, a line already in work or more pieces than remain. With 10 remaining, 10.00004
    // rounds to a difference of 0 and passes; 10.001 is refused.
    if (line->isEmpty()) {
        refusal = QStringLiteral("Техпроцесс не найден!");
    } else if (colour >= 1 && !m_choice.paintChosen) {
        refusal = QStringLiteral("Все поля должны быть заполнены!");
    } else if (!byRecord && f("accept").asBoolean()) {
        refusal = QStringLiteral("Позиция уже в работе!");
    } else if (!byRecord && Numbers::roundHalfEven(q - f("cnt_done").asFloat(), 4) > 0) {
        refusal = QStringLiteral("Указано избыточное кол-во изделий!");
    } else {
        const QString id = QString::number(f("id").asInteger());
        const QString doc = QString::number(f("id_app_doc").asInteger());
        const QString item = QString::number(f("id_ii").asInteger());
        const QString source = QString::number(f("id_gds").asInteger());
        const QString ral = QString::number(colour);
        const QString price = SqlNumber(f("price").asString().trimmed());
        const QString cost = SqlNumber(f("cost_price").asString().trimmed());
        // whole means all remaining pieces are released, so the line itself goes into work without
        // a split; mode 48 always splits.
        const bool whole = !byRecord && Numbers::roundHalfEven(f("cnt_done").asFloat() - q, 4) == 0;
        const double material = f("massa_1gds").asFloat() * q;
        const double paint = f("ral_cons").asFloat() * q;
        // Locks taken by FOR UPDATE last until the transaction ends, so closing the dataset keeps
        // the line locked.
        line->close();

        stocks->close();
        stocks->setParam(QStringLiteral("id_gds"), source.toInt());
        stocks->setParam(QStringLiteral("id_stock"), m_choice.materialStock);
        // -1 stands for no colour, so the paint half of the WHERE matches nothing.
        stocks->setParam(QStringLiteral("id_ral"), colour >= 1 ? colour : -1);
        stocks->setParam(QStringLiteral("id_ral_stock"), colour >= 1 ? m_choice.paintStock : -1);
        stocks->open();
        std::optional<StockRow> materialRow, paintRow;
        // The rows come ordered by id, and the first row of each item is kept.
        for (stocks->first(); !stocks->eof(); stocks->next()) {
            StockRow r{QString::number(stocks->field(QStringLiteral("id")).asInteger()),
                       stocks->field(QStringLiteral("free")).asFloat(),
                       SqlNumber(stocks->field(QStringLiteral("price")).asString())};
            const int rowItem = stocks->field(QStringLiteral("id_ii")).asInt();
            if (rowItem == source.toInt() && !materialRow)
                materialRow = r;
            else if (colour >= 1 && rowItem == colour && !paintRow)
                paintRow = r;
        }
        stocks->close();
        // The reserve never passes the count: the updates below only go through when it fits.
        const auto reserve = [](const StockRow &row, double amount) {
            return DataModule6->cmd_all->execute(
                       QStringLiteral("UPDATE stk_stocks.stock SET reserve=reserve+") + sqlNumber(amount) +
                       QStringLiteral(" WHERE id=") + row.id + QStringLiteral(" AND reserve+") +
                       sqlNumber(amount) + QStringLiteral("<=count")) == 1;
        };
        // Material is checked and reserved before paint. When the paint is then refused, the
        // material reserve is already written, and it is dropped only because the caller does not
        // commit on a refusal.
        if (!materialRow || Numbers::roundHalfEven(material - materialRow->free, 4) > 0 ||
            !reserve(*materialRow, material)) {
            refusal = QStringLiteral("Недостаточно ТМЦ!");
        } else if (colour >= 1 && (!paintRow || Numbers::roundHalfEven(paint - paintRow->free, 4) > 0 ||
                                   !reserve(*paintRow, paint))) {
            refusal = QStringLiteral("Недостаточно краски!");
        } else {
            int target = id.toInt();
            if (byRecord || !whole) {
                // A new line for the items released; in mode 48 the server turns the material
                // into pieces and gives the line its progress rows.
                insert_app_spec->close();
                // Arguments: item, count (the material amount in mode 48, the typed quantity
                // otherwise), document, colour, source, price, cost, and an extra 1 in mode 48.
                insert_app_spec->setSql(
                    QStringLiteral("select mnf_app.ins_app_spec(") + item + QStringLiteral(",") +
                    (byRecord ? sqlNumber(material) : countSql) + QStringLiteral(",") + doc +
                    QStringLiteral(", ") + ral + QStringLiteral(",") + source + QStringLiteral(", ") + price +
                    QStringLiteral(", ") + cost + (byRecord ? QStringLiteral(",1)") : QStringLiteral(")")));
                insert_app_spec->open();
                target = insert_app_spec->field(QStringLiteral("ins_app_spec")).asInt();
                insert_app_spec->close();
                // Outside mode 48 the original line gives up the released count. A line of 10 with
                // 4 released keeps 6 and the new line gets 4.
                if (!byRecord) {
                    DataModule6->cmd_all->execute(QStringLiteral("UPDATE mnf_app.app_spec SET cnt=cnt-") +
                                                  countSql + QStringLiteral(" WHERE id=") + id);
                    // Taking the release back returns the items to the line they came from.
                    DataModule6->cmd_all->execute(
                        QStringLiteral("UPDATE mnf_app.app_spec SET id_split_from=") + id +
                        QStringLiteral(" WHERE id=") + QString::number(target));
                }
            }
            const QString issued = byRecord ? QStringLiteral("true") : QStringLiteral("false");
            const QString head = QStringLiteral(", 0, ");
            const QString tail = QStringLiteral(", now()::t_datetime, ") + issued + QStringLiteral(", ") +
                                 doc + QStringLiteral(", ") + QString::number(target) + QStringLiteral(", ");
            // One issue row for the material and, on a coloured line, a second for the paint. Both
            // have stock-out 0, are priced at their stock row's price, and are tied to the target
            // line.
            QString issue =
                QStringLiteral("INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, "
                               "d_datetime, accept, id_app_doc, id_app_spec,id_stock) VALUES(") +
                source + head + sqlNumber(material) + QStringLiteral(", ") + materialRow->price + tail +
                QString::number(m_choice.materialStock) + QStringLiteral(")");
            if (colour >= 1)
                issue += QStringLiteral(", (") + ral + head + sqlNumber(paint) + QStringLiteral(", ") +
                         paintRow->price + tail + QString::number(m_choice.paintStock) + QStringLiteral(")");
            DataModule6->cmd_all->execute(issue);
            // Mode 48 puts the line in state 2 with its material cost taken from the issue lines;
            // otherwise the line goes to state 1.
            if (byRecord)
                // Issued at once: the material cost is what its issue lines are worth.
                DataModule6->cmd_all->execute(
                    QStringLiteral(
                        "UPDATE mnf_app.app_spec SET accept=true, state=2, gds_price=(select "
                        "coalesce(sum((so.price*so.cnt_gds)::t_money),0) from stk_stocks.spec_out so "
                        "where so.id_app_spec=mnf_app.app_spec.id and so.id_stock_out=0) WHERE id=") +
                    QString::number(target));
            else
                DataModule6->cmd_all->execute(
                    QStringLiteral("UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id=") +
                    QString::number(target));
            *created = target;
        }
    }
    // Closes the line dataset on the refusal paths as well, where it is still open.
    line->close();
    return refusal;
}
