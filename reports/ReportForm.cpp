/*
 * Holds a report window's query and its cached prepared report, and builds the bands that the
 * production layouts share. The constructor names the object and creates its Dataset as a child.
 * Prepare runs the subclass's layout() over the query's rows and stores the result, which Preview
 * then shows, so Prepare must come before Preview. page() fixes the width at 190 mm, while the
 * other band helpers take their width as an argument.
 */
#include "reports/ReportForm.h"

#include "data/Dataset.h"
#include "data/Unit6.h"

using namespace Reports;

ReportForm::ReportForm(const QString &formName, const QString &queryName, const QString &sql, QObject *parent)
    : QObject(parent)
{
    // Layouts take this name as their own through objectName().
    setObjectName(formName);
    m_query = new Dataset(DataModule6->ADO_DB, queryName, sql, this);
}

const Prepared &ReportForm::Prepare()
{
    m_prepared = prepare(layout(), Rows::fromDataset(m_query));
    return m_prepared;
}

void ReportForm::Preview()
{
    // Shows whatever the last Prepare stored, with the caption trimmed.
    preview(m_prepared, QRLabel1.trimmed(), m_zoom);
}

namespace ReportBands {

Band title(const QString &text, double width)
{
    Band b;
    b.height = 9;
    Element e = Element::label(0, width, text, Qt::AlignLeft, true);
    b.elements << e;
    return b;
}

Band pageFooter(double width)
{
    Band b;
    b.height = 6;
    b.lineAbove = true;
    // The page number fills the last 40 mm; on a 190 mm page it spans 150 to 190.
    b.elements << Element::pageNumber(width - 40, 40);
    return b;
}

Band captions(const QList<Element> &elements)
{
    Band b;
    b.height = 6;
    b.lineBelow = true;
    // Each element is copied, so the caller's list keeps its own bold setting.
    for (Element e : elements) {
        e.bold = true;
        b.elements << e;
    }
    return b;
}

Layout page(const QString &name, const QString &title, const QList<Element> &captionElements)
{
    Layout l;
    l.name = name;
    l.title = ReportBands::title(title, 190);
    l.pageHeader = captions(captionElements);
    l.pageFooter = pageFooter(190);
    return l;
}

Group group(std::function<QString(const Record &)> key, const Element &caption, const QList<Element> &totals,
            double headerHeight, double footerHeight, bool ruled)
{
    Group g;
    g.key = std::move(key);
    g.header.height = headerHeight;
    g.header.elements << caption;
    g.footer.height = footerHeight;
    g.footer.lineAbove = ruled;
    g.footer.elements = totals;
    return g;
}

Group worker(const QList<Element> &totals)
{
    return group([](const Record &r) { return r.text(QStringLiteral("w_id")); },
                 Element::field(0, 190, QStringLiteral("fio"), Qt::AlignLeft, QString(), true), totals);
}

Band summary(double x, double width, const QList<Element> &totals)
{
    Band b;
    b.height = 8;
    b.lineAbove = true;
    b.elements << Element::label(x, width, QStringLiteral("Итого:"), Qt::AlignRight, true) << totals;
    return b;
}

} // namespace ReportBands

namespace Reports {

QString productKind(const Record &r)
{
    return r.integer(QStringLiteral("naimen")) == 0 ? QStringLiteral("Готовая продукция")
                                                    : QStringLiteral("Заготовки");
}

QString paintText(const Record &r)
{
    const qint64 color = r.integer(QStringLiteral("color"));
    // Code 1 is primer, and any larger code is printed as a RAL number: 9005 gives "(RAL: 9005)".
    // A code of 0 or below falls through to the line's colour text.
    if (color == 1)
        return QStringLiteral("(грунт)");
    if (color > 1)
        return QStringLiteral("(RAL: %1)").arg(color);
    // The entry window leaves the code 0 and keeps the colour on the request line.
    const QString line = r.text(QStringLiteral("s_color")).trimmed();
    return line.isEmpty() ? QString() : QStringLiteral("(%1)").arg(line);
}

} // namespace Reports
