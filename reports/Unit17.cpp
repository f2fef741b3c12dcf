/*
 * Reports production for the period [data1, data2) per item, operation and colour, without
 * workers. It shows net pieces and mass, where mass is the item's massa times net pieces rounded
 * to 2 places. One group per item carries totals of mass and pieces, and the summary adds both for
 * the whole period.
 */
#include "reports/Unit17.h"

#include "reports/ReportSql.h"

using namespace Reports;

TForm17 *Form17 = nullptr;

namespace {
// inventory_items.massa is in the group by because mass multiplies it outside the sum.
const QString Sql =
    QStringLiteral(R"SQL(select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid, inventory_items.nom,
  oper.naimen, smena.color, coalesce(ral.marka, '') as s_color,
  round((inventory_items.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass
from accounts_dep.smena
  join accounts_dep.inventory_items on inventory_items.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by inventory_items.nom, smena.color, ral.marka, oper.naimen, vid_oper.vid, inventory_items.massa
order by inventory_items.nom, vid_oper.vid)SQL");
} // namespace

TForm17::TForm17(QObject *parent)
    : ReportForm(QStringLiteral("Form17"), QStringLiteral("t_Report"), Sql, parent)
{
    t_Report = query();
}

Layout TForm17::layout() const
{
    const auto C = Qt::AlignHCenter;
    // Columns start at 0, 40, 90, 130 and 160 mm, and the last one is 30 mm wide, reaching 190.
    // The mass column is captioned "Коробки".
    Layout l = ReportBands::page(objectName(), QRLabel1,
                                 {Element::label(0, 40, QStringLiteral("Вид продукции")),
                                  Element::label(40, 50, QStringLiteral("Операция"), C),
                                  Element::label(90, 40, QStringLiteral("Цвет")),
                                  Element::label(130, 30, QStringLiteral("Коробки"), C),
                                  Element::label(160, 30, QStringLiteral("Количество"), C)});
    l.groups << ReportBands::group(
        [](const Record &r) { return r.text(QStringLiteral("nom")); },
        Element::field(0, 190, QStringLiteral("nom"), Qt::AlignLeft, QString(), true),
        {Element::sum(130, 30, QStringLiteral("mass")), Element::sum(160, 30, QStringLiteral("kolvo"))}, 7,
        6);
    l.detail.height = 5;
    l.detail.elements << Element::expr(0, 40, productKind) << Element::field(40, 50, QStringLiteral("vid"), C)
                      << Element::expr(90, 40, paintText)
                      << Element::field(130, 30, QStringLiteral("mass"), C)
                      << Element::field(160, 30, QStringLiteral("kolvo"), C);
    l.sumFields = {QStringLiteral("mass"), QStringLiteral("kolvo")};
    // The "Итого:" label spans 70 to 120 mm, left of the mass column at 130. The period's mass
    // total is printed with format "#0".
    l.summary = ReportBands::summary(70, 50,
                                     {Element::sum(130, 30, QStringLiteral("mass"), QStringLiteral("#0")),
                                      Element::sum(160, 30, QStringLiteral("kolvo"))});
    return l;
}
