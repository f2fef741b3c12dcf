/*
 * Defines the per-request detail report. Its query sums pieces, rejects, pay and mass per
 * production request, item, operation and paint. Its layout comes from ProductionLayout::detailed,
 * grouped by request number and nomenclature. The constructor keeps the dataset as i_Report for
 * the caller to open.
 */
#include "reports/Unit25.h"

#include "reports/ProductionLayout.h"
#include "reports/ReportSql.h"

using namespace Reports;

TForm25 *Form25 = nullptr;

namespace {
// Records without a request keep their place with an empty number; requests sort by their key,
// not by the number's text.
const QString Sql =
    QStringLiteral(R"SQL(select inventory_items.marka, vid_oper.vid, oper.naimen, inventory_items.nom,
  sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena) as summa,
  smena.color, coalesce(ral.marka, '') as s_color,
  round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass, coalesce(doc_in.s_number, '') as s_number
from accounts_dep.smena
  join accounts_dep.inventory_items on inventory_items.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid
  left join mnf_doc.doc doc_in on doc_in.id = smena.id_doc)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by doc_in.id, doc_in.s_number, inventory_items.nom, inventory_items.marka, vid_oper.vid, oper.naimen,
  smena.color, ral.marka, inventory_items.massa
order by doc_in.id, inventory_items.nom, inventory_items.marka, vid_oper.vid, oper.naimen)SQL");
} // namespace

TForm25::TForm25(QObject *parent)
    : ReportForm(QStringLiteral("Form25"), QStringLiteral("i_Report"), Sql, parent)
{
    i_Report = query();
}

// The column titled "Номенкл." prints nom.
Layout TForm25::layout() const
{
    return ProductionLayout::detailed(
        objectName(), QRLabel1, QStringLiteral("Номенкл."), Element::field(0, 0, QStringLiteral("nom")),
        [](const Record &r) {
            // The key joins the request number and nom with a newline, so a new group starts when
            // either one changes. For example "17\nA" and "17\nB" are two groups. Rows without a
            // request give keys that begin with the newline.
            return r.text(QStringLiteral("s_number")) + QLatin1Char('\n') + r.text(QStringLiteral("nom"));
        },
        Element::expr(
            0, 190,
            [](const Record &r) {
                // An empty number prints "Без заявки", and number 17 prints "Заявка № 17".
                const QString n = r.text(QStringLiteral("s_number"));
                return n.isEmpty() ? QStringLiteral("Без заявки") : QStringLiteral("Заявка № %1").arg(n);
            },
            Qt::AlignLeft, true));
}
