/*
 * Dialog listing, per goods item, the amount needed by unaccepted application specifications
 * against the amount on stock. Each row is tinted by whether the remainder is positive or
 * negative. The constructor runs the query into a dataset, binds it to the grid with four
 * captioned columns, installs background and font colour callbacks that both rely on `toBuy`, and
 * wires the button to close the dialog.
 */
#include "purchasing/Unit59.h"

#include "data/Dataset.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit59.h"

TForm59 *Form59 = nullptr;

namespace {

// For goods items of type 0 in unaccepted specifications, sums count × massa as the total need,
// sums stock counts with no stock taken as 0, and returns the need minus the stock as `gds_need`.
const QString GdsNeededSql = QStringLiteral(
    R"SQL(select sum(as2.cnt*ii.massa) as all_gds_need, sum(as2.cnt*ii.massa)- (case (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end) as gds_need, ii2.marka, as2.id_gds,
case (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) isnull when true then 0 else (select sum(s.count) as sum_cnt from stk_stocks.stock s where s.id_ii = as2.id_gds) end as gds_stk
from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, cmn_inventory_items.inventory_items ii2
where ii.id=as2.id_ii and ii2.id=as2.id_gds and ii2.id_type = 0 and as2.accept=false
group by ii2.marka, as2.id_gds )SQL");

// The quantity to buy rounded to whole units: above 0 still to buy, below 0 a surplus.
int toBuy(const Dataset *ds, int record)
{
    // A missing column or a null value counts as 0, which leaves the row uncoloured.
    const int col = ds->fieldIndex(QStringLiteral("gds_need"));
    if (col < 0 || ds->isNull(record, col))
        return 0;
    const QByteArrayView raw = ds->raw(record, col);
    // The raw text is parsed as a double; text that does not parse gives 0.
    const double need = QString::fromUtf8(raw.data(), raw.size()).toDouble();
    const double whole = Numbers::roundHalfEven(need, 0);
    // Only the sign of the rounded value is returned: 1 for a positive value, -1 for a negative
    // one, and 0 when the value rounds to zero.
    return whole > 0 ? 1 : (whole < 0 ? -1 : 0);
}

} // namespace

TForm59::TForm59(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm59>())
{
    m_ui->setupUi(this);
    gds_needed = new Dataset(DataModule6->ADO_DB, QStringLiteral("gds_needed"), GdsNeededSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(gds_needed);
    grid->setColumns({{QStringLiteral("marka"), QStringLiteral("ТМЦ"), 280},
                      {QStringLiteral("all_gds_need"), QStringLiteral("Общая потреб."), 110},
                      {QStringLiteral("gds_stk"), QStringLiteral("На складах"), 110},
                      {QStringLiteral("gds_need"), QStringLiteral("Купить"), 110}});
    // A pink background marks rows still to buy, a green one marks surplus, and an invalid
    // `QColor` leaves the grid's default.
    grid->setRowColor([](const Dataset *ds, int record) {
        switch (toBuy(ds, record)) {
        case 1:
            return QColor(255, 238, 238);
        case -1:
            return QColor(238, 255, 238);
        default:
            return QColor();
        }
    });
    // The font colour follows the same sign: dark red for rows to buy, dark green for surplus.
    grid->setRowFontColor([](const Dataset *ds, int record) {
        switch (toBuy(ds, record)) {
        case 1:
            return QColor(128, 0, 0);
        case -1:
            return QColor(0, 128, 0);
        default:
            return QColor();
        }
    });
    applyConventions();
    // The button rejects the dialog, which closes it.
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TForm59::~TForm59() = default;
