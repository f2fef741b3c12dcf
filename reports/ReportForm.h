#pragma once

#include "print/Report.h"
#include "print/ReportRender.h"

#include <QObject>
#include <QString>

class Dataset;

// A report window: one banded layout and the query that feeds it. It is never shown itself: the
// caller sets the query's parameters and filter, opens it, sets the title label, prepares the
// report and shows the standard preview, then closes the query.
class ReportForm : public QObject
{
    Q_OBJECT
public:
    ReportForm(const QString &formName, const QString &queryName, const QString &sql,
               QObject *parent = nullptr);

    Dataset *query() const { return m_query; }
    // The title label's caption (the caller replaces the designed one).
    QString QRLabel1 = QStringLiteral("QRLabel1");

    // Runs the layout over the open query's visible records.
    const Reports::Prepared &Prepare();
    const Reports::Prepared &prepared() const { return m_prepared; }
    // The standard preview of the prepared report, from which it can be printed.
    void Preview();

    virtual Reports::Layout layout() const = 0;

protected:
    Reports::Zoom m_zoom = Reports::Zoom::PageWidth;

private:
    Dataset *m_query;
    Reports::Prepared m_prepared;
};

// Shared pieces of the production layouts.
namespace ReportBands {
// The title band holding the title label.
Reports::Band title(const QString &text, double width);
// The page footer with the page number at the right.
Reports::Band pageFooter(double width);
// Captions over the columns, bold, with a rule below.
Reports::Band captions(const QList<Reports::Element> &elements);
// A production report on A4 across 190 mm: its name, the title, the column captions and the
// page footer; the caller adds groups, detail and summary.
Reports::Layout page(const QString &name, const QString &title, const QList<Reports::Element> &captions);
// A group by `key` with its caption over its rows (a header of `headerHeight` mm) and its totals
// under them (a footer of `footerHeight` mm, under a rule when `ruled`).
Reports::Group group(std::function<QString(const Reports::Record &)> key, const Reports::Element &caption,
                     const QList<Reports::Element> &totals, double headerHeight = 7, double footerHeight = 7,
                     bool ruled = true);
// The group of one worker (by his key, w_id): his name (fio) in bold over his rows.
Reports::Group worker(const QList<Reports::Element> &totals);
// The closing band under a rule: "Итого:" in bold, right-aligned in [x, x + width), and the totals.
Reports::Band summary(double x, double width, const QList<Reports::Element> &totals);
} // namespace ReportBands

// Columns of the production reports.
namespace Reports {
// The paint texts of the production reports: primer, a colour code, or the line's colour.
QString paintText(const Record &r);
// "Готовая продукция" for naimen 0, else "Заготовки".
QString productKind(const Record &r);
} // namespace Reports
