/*
 * Reports pay per worker for the period [data1, data2). It shows net pieces (made minus rejects)
 * and their value at the shift's price, grouped per worker, item, operation and colour. The layout
 * groups by worker and then by item, the order the query sorts in, and closes with the grand total
 * of pay.
 */
#include "reports/Unit16.h"

#include "reports/ReportSql.h"

using namespace Reports;

TForm16 *Form16 = nullptr;

namespace {
// Workers are joined on the key the entry window stores (person.id) and grouped by it, so a
// worker without a personnel number is reported and namesakes stay apart.
const QString Sql =
    QStringLiteral(R"SQL(select smena.w_id, person.s_caption fio, sum(smena.kol_vo-smena.brak) as kolvo,
  sum((smena.kol_vo-smena.brak)*smena.cena) as summa, vid_oper.vid, inventory_items.nom, oper.naimen,
  smena.color, coalesce(ral.marka, '') as s_color
from accounts_dep.smena
  join cmn_contractor.person person on person.id = smena.w_id
  join accounts_dep.inventory_items on inventory_items.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by smena.w_id, fio, inventory_items.nom, oper.naimen, vid_oper.vid, smena.color, ral.marka
order by fio, smena.w_id, inventory_items.nom, vid_oper.vid)SQL");
} // namespace

TForm16::TForm16(QObject *parent)
    : ReportForm(QStringLiteral("Form16"), QStringLiteral("t_Report"), Sql, parent)
{
    t_Report = query();
}

Layout TForm16::layout() const
{
    const auto C = Qt::AlignHCenter;
    // Columns: 0+40=40, 40+50=90, 90+35=125, 125+30=155, 155+35=190 mm.
    Layout l = ReportBands::page(objectName(), QRLabel1,
                                 {Element::label(0, 40, QStringLiteral("Вид продукции")),
                                  Element::label(40, 50, QStringLiteral("Операция"), C),
                                  Element::label(90, 35, QStringLiteral("Цвет")),
                                  Element::label(125, 30, QStringLiteral("Количество"), C),
                                  Element::label(155, 35, QStringLiteral("Сумма"), C)});
    // The worker footer's label spans 90 to 150 mm, right-aligned, just left of the pay column at
    // 155. The item group has 6 mm bands with no rule, and its caption is indented 5 mm.
    l.groups << ReportBands::worker(
                    {Element::label(90, 60, QStringLiteral("Итого по рабочему:"), Qt::AlignRight, true),
                     Element::sum(155, 35, QStringLiteral("summa"), QStringLiteral("#0.00"))})
             << ReportBands::group(
                    [](const Record &r) { return r.text(QStringLiteral("nom")); },
                    Element::field(5, 185, QStringLiteral("nom"), Qt::AlignLeft, QString(), true),
                    {Element::sum(125, 30, QStringLiteral("kolvo")),
                     Element::sum(155, 35, QStringLiteral("summa"), QStringLiteral("#0.000"))},
                    6, 6, false);
    l.detail.height = 5;
    // The paint column shows paintText's result, which is blank when neither a colour code nor a
    // line colour exists; coalesce turns a missing RAL row into an empty s_color.
    l.detail.elements << Element::expr(0, 40, productKind) << Element::field(40, 50, QStringLiteral("vid"), C)
                      << Element::expr(90, 35, paintText)
                      << Element::field(125, 30, QStringLiteral("kolvo"), C)
                      << Element::field(155, 35, QStringLiteral("summa"), C, QStringLiteral("#0.000"));
    // Only kolvo and summa are listed for summing, the two fields the totals read.
    l.sumFields = {QStringLiteral("kolvo"), QStringLiteral("summa")};
    l.summary = ReportBands::summary(
        90, 60, {Element::sum(155, 35, QStringLiteral("summa"), QStringLiteral("#0.00"))});
    return l;
}
