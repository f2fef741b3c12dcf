/*
 * Defines the detailed production report. Its query sums pieces, rejects, pay and mass per
 * nomenclature kind, item, operation and paint. Its layout comes from the shared
 * ProductionLayout::detailed, with nom as the group key. The constructor keeps the query's dataset
 * as i_Report.
 */
#include "reports/Unit21.h"

#include "reports/ProductionLayout.h"
#include "reports/ReportSql.h"

using namespace Reports;

TForm21 *Form21 = nullptr;

namespace {
// Taken over the caller's period, with the product kind and the paint its layout prints; items
// without a nomenclature kind are kept (an empty group).
const QString Sql =
    QStringLiteral(R"SQL(select ii.marka, vid_oper.vid, oper.naimen, coalesce(n.nom, '') as nom,
  smena.color, coalesce(ral.marka, '') as s_color, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk,
  sum((smena.kol_vo-smena.brak)*smena.cena) as summa, round((ii.massa*sum(smena.kol_vo))::numeric,2) as mass
from accounts_dep.smena
  join accounts_dep.inventory_items ii on ii.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid
  join cmn_inventory_items.inventory_items item on item.id = ii.id
  left join cmn_inventory_items.nomenclature n on n.id = item.id_nom)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by n.nom, ii.marka, vid_oper.vid, oper.naimen, smena.color, ral.marka, ii.massa
order by nom, ii.marka, vid_oper.vid, oper.naimen)SQL");
} // namespace

TForm21::TForm21(QObject *parent)
    : ReportForm(QStringLiteral("Form21"), QStringLiteral("i_Report"), Sql, parent)
{
    i_Report = query();
}

// The column titled "Коробки" prints mass. Rows are grouped by nom, so all items without a kind
// form one group with an empty key. The group header prints nom across the full width of 190.
Layout TForm21::layout() const
{
    return ProductionLayout::detailed(
        objectName(), QRLabel1, QStringLiteral("Коробки"),
        Element::field(0, 0, QStringLiteral("mass"), Qt::AlignHCenter),
        [](const Record &r) { return r.text(QStringLiteral("nom")); },
        Element::field(0, 190, QStringLiteral("nom"), Qt::AlignLeft, QString(), true));
}
