/*
 * Defines the per-worker detail report: a query grouped by worker, item, operation, product kind
 * and paint, and a layout built from a page header, a worker band with totals, detail lines and a
 * grand summary. The constructor hands the query to ReportForm and keeps its dataset as w_Report.
 * TForm18 sets the period and the filter before opening it.
 */
#include "reports/Unit20.h"

#include "reports/ReportSql.h"

using namespace Reports;

TForm20 *Form20 = nullptr;

namespace {
// The premium s_prize is prize per cent of the piece earnings.
const QString Sql =
    QStringLiteral(R"SQL(select smena.w_id, person.s_caption fio, inventory_items.marka, vid_oper.vid,
  oper.naimen, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk,
  sum((smena.kol_vo-smena.brak)*smena.cena) as summa, smena.color, coalesce(ral.marka, '') as s_color,
  sum(smena.prize*(smena.kol_vo-smena.brak)*smena.cena/100) as s_prize
from accounts_dep.smena
  join cmn_contractor.person person on person.id = smena.w_id
  join accounts_dep.inventory_items on inventory_items.id = smena.i_id
  join accounts_dep.oper on oper.id = smena.o_id
  join accounts_dep.vid_oper on vid_oper.id = oper.vid)SQL") +
    ReportSql::LineColour + QStringLiteral(R"SQL(
where smena.data<:data2 and smena.data>=:data1
group by smena.w_id, fio, inventory_items.marka, vid_oper.vid, oper.naimen, smena.color, ral.marka
order by fio, smena.w_id, inventory_items.marka, vid_oper.vid, oper.naimen)SQL");
} // namespace

TForm20::TForm20(QObject *parent)
    : ReportForm(QStringLiteral("Form20"), QStringLiteral("w_Report"), Sql, parent)
{
    w_Report = query();
}

// Each detail element reuses the x and width of its header label, so every value sits under its
// title.
Layout TForm20::layout() const
{
    const auto C = Qt::AlignHCenter;
    const QString money = QStringLiteral("#0.00");
    Layout l = ReportBands::page(objectName(), QRLabel1,
                                 {Element::label(0, 27, QStringLiteral("Изделие")),
                                  Element::label(27, 25, QStringLiteral("Операция")),
                                  Element::label(52, 22, QStringLiteral("Цвет")),
                                  Element::label(74, 32, QStringLiteral("Вид продукции")),
                                  Element::label(106, 12, QStringLiteral("Брак"), C),
                                  Element::label(118, 22, QStringLiteral("Количество"), C),
                                  Element::label(140, 25, QStringLiteral("Сумма"), C),
                                  Element::label(165, 25, QStringLiteral("Премия"), C)});
    // Adds pay and premium for the worker band and prints the result after "Итог:". With the
    // numbers above it shows 264.00.
    const auto earned = [](const Sums &s) {
        return s.sum(QStringLiteral("summa")) + s.sum(QStringLiteral("s_prize"));
    };
    // The worker footer repeats the per-column sums under the same columns as the detail lines.
    l.groups << ReportBands::worker({Element::label(27, 25, QStringLiteral("Итог:"), Qt::AlignRight, true),
                                     Element::sumExpr(54, 20, earned, money, Qt::AlignLeft),
                                     Element::sum(106, 12, QStringLiteral("brk")),
                                     Element::sum(118, 22, QStringLiteral("kolvo")),
                                     Element::sum(140, 25, QStringLiteral("summa"), money),
                                     Element::sum(165, 25, QStringLiteral("s_prize"), money)});
    l.detail.height = 5;
    l.detail.elements << Element::field(0, 27, QStringLiteral("marka"))
                      << Element::field(27, 25, QStringLiteral("vid")) << Element::expr(52, 22, paintText)
                      << Element::expr(74, 32, productKind)
                      << Element::field(106, 12, QStringLiteral("brk"), C)
                      << Element::field(118, 22, QStringLiteral("kolvo"), C)
                      << Element::field(140, 25, QStringLiteral("summa"), C, money)
                      << Element::field(165, 25, QStringLiteral("s_prize"), C, money);
    // Each sum element in this layout names one of these four fields.
    l.sumFields = {QStringLiteral("brk"), QStringLiteral("kolvo"), QStringLiteral("summa"),
                   QStringLiteral("s_prize")};
    // The grand summary totals rejects, pieces and pay. The premium appears only in the worker
    // footers.
    l.summary = ReportBands::summary(52, 50,
                                     {Element::sum(106, 12, QStringLiteral("brk")),
                                      Element::sum(118, 22, QStringLiteral("kolvo")),
                                      Element::sum(140, 25, QStringLiteral("summa"), money)});
    return l;
}
