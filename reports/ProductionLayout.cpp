/*
 * Builds the banded layout shared by the detailed production reports. It has eight captioned
 * columns across the 190 mm page, one group chosen by the caller's key with totals of rejects,
 * sixth-column values, pieces and pay, then the detail rows and a closing summary. The caller
 * supplies only the name, the title, the sixth column's caption and element, the group key and the
 * group's caption element.
 */
#include "reports/ProductionLayout.h"

#include "reports/ReportForm.h"

using namespace Reports;

namespace ProductionLayout {

Layout detailed(const QString &name, const QString &title, const QString &sixthCaption, const Element &sixth,
                const std::function<QString(const Record &)> &key, const Element &groupCaption)
{
    const auto C = Qt::AlignHCenter;
    const QString money = QStringLiteral("#0.00");
    // Each column starts where the previous one ends: 0+30=30, 30+28=58, 58+26=84, 84+32=116,
    // 116+13=129, 129+22=151, 151+17=168, and 168+22 fills the 190 mm.
    Layout l = ReportBands::page(
        name, title,
        {Element::label(0, 30, QStringLiteral("Изделие")), Element::label(30, 28, QStringLiteral("Операция")),
         Element::label(58, 26, QStringLiteral("Цвет")),
         Element::label(84, 32, QStringLiteral("Вид продукции")),
         Element::label(116, 13, QStringLiteral("Брак"), C), Element::label(129, 22, sixthCaption, C),
         Element::label(151, 17, QStringLiteral("Кол-во"), C),
         Element::label(168, 22, QStringLiteral("Сумма"), C)});
    l.groups << ReportBands::group(key, groupCaption,
                                   {Element::sum(116, 13, QStringLiteral("brk")),
                                    Element::sum(129, 22, QStringLiteral("mass"), money),
                                    Element::sum(151, 17, QStringLiteral("kolvo")),
                                    Element::sum(168, 22, QStringLiteral("summa"), money)});
    l.detail.height = 5;
    // The caller's sixth element is copied and forced to x 129 and width 22, so it always sits
    // under the sixth caption whatever position it was built with.
    Element six = sixth;
    six.x = 129;
    six.width = 22;
    l.detail.elements << Element::field(0, 30, QStringLiteral("marka"))
                      << Element::field(30, 28, QStringLiteral("vid")) << Element::expr(58, 26, paintText)
                      << Element::expr(84, 32, productKind)
                      << Element::field(116, 13, QStringLiteral("brk"), C) << six
                      << Element::field(151, 17, QStringLiteral("kolvo"), C)
                      << Element::field(168, 22, QStringLiteral("summa"), C, QStringLiteral("#0.000"));
    l.sumFields = {QStringLiteral("brk"), QStringLiteral("mass"), QStringLiteral("kolvo"),
                   QStringLiteral("summa")};
    // The "Итого:" label spans 64 to 114 mm and ends just left of the rejects column at 116.
    l.summary = ReportBands::summary(64, 50,
                                     {Element::sum(116, 13, QStringLiteral("brk")),
                                      Element::sum(129, 22, QStringLiteral("mass")),
                                      Element::sum(151, 17, QStringLiteral("kolvo")),
                                      Element::sum(168, 22, QStringLiteral("summa"), money)});
    return l;
}

} // namespace ProductionLayout
