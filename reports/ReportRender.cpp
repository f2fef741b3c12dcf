/*
 * Draws prepared report pages with QPainter onto a printer, a PDF writer or a print preview,
 * always on A4 without margins in the report's orientation. paintPage draws one page in millimetre
 * coordinates scaled to the device. render and savePdf loop over the pages calling it, with a page
 * break between pages. preview hands render to a QPrintPreviewDialog, which calls it whenever it
 * asks for a repaint.
 */
#include "reports/ReportRender.h"

#include "app/Platform.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace Reports {
namespace {

QPageLayout a4(QPageLayout::Orientation orientation)
{
    // The bands carry their own margins.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void paintPage(QPainter &painter, const Prepared &report, int page)
{
    const QPaintDevice *device = painter.device();
    // Millimetres to device pixels, whatever the device's resolution.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    QFont fonts[2] = {QFont(QStringLiteral("DejaVu Sans")), QFont()};
    fonts[0].setPointSizeF(report.fontPoints);
    fonts[1] = fonts[0];
    fonts[1].setBold(true);
    // Metrics on the painter's device, measured once per font.
    const QFontMetricsF metrics[2] = {QFontMetricsF(fonts[0], device), QFontMetricsF(fonts[1], device)};
    // A pen of width 0 is Qt's cosmetic one-pixel line at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    const Page &p = report.pages[page];
    for (const QLineF &l : p.lines)
        painter.drawLine(QPointF(l.x1() * sx, l.y1() * sy), QPointF(l.x2() * sx, l.y2() * sy));
    // The font is switched only when a text's weight differs from the last one drawn.
    int current = -1;
    for (const PlacedText &t : p.texts) {
        if (t.text.isEmpty())
            continue;
        const int f = t.bold ? 1 : 0;
        if (f != current) {
            painter.setFont(fonts[f]);
            current = f;
        }
        const QFontMetricsF &fm = metrics[f];
        const QRectF r(t.rect.x() * sx, t.rect.y() * sy, t.rect.width() * sx, t.rect.height() * sy);
        // Plain text runs placed by hand: much quicker than laying out each cell.
        QString text = t.text;
        qreal width = fm.horizontalAdvance(text);
        // A text too wide for its cell is cut with an ellipsis at the right. Its width is then
        // measured again so the alignment uses the shortened run.
        if (width > r.width()) {
            text = fm.elidedText(text, Qt::ElideRight, r.width());
            width = fm.horizontalAdvance(text);
        }
        qreal x = r.left();
        if (t.align & Qt::AlignHCenter)
            x += (r.width() - width) / 2;
        else if (t.align & Qt::AlignRight)
            x += r.width() - width;
        // The baseline centres the text's ascent and descent in the cell: top + (height + ascent −
        // descent) / 2.
        const qreal baseline = r.top() + (r.height() + fm.ascent() - fm.descent()) / 2;
        painter.drawText(QPointF(x, baseline), text);
    }
}

void render(const Prepared &report, QPagedPaintDevice *device)
{
    device->setPageLayout(a4(report.orientation));
    QPainter painter(device);
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, report, i);
    }
}

bool savePdf(const Prepared &report, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("ZEMRA.ERP"));
    writer.setPageLayout(a4(report.orientation));
    QPainter painter;
    // Returns false when painting cannot begin; otherwise the result is whatever QPainter::end
    // reports.
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, report, i);
    }
    return painter.end();
}

void preview(const Prepared &report, const QString &caption, Zoom zoom)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4(report.orientation));
    // Full-page mode puts the painting origin at the paper's corner, matching the zero margins.
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(caption);
    // The report is captured by reference, and it outlives the dialog, which is shown modally
    // before this function returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { render(report, target); });
    if (auto *widget = dialog.findChild<QPrintPreviewWidget *>()) {
        if (zoom == Zoom::PageWidth)
            widget->fitToWidth();
        else
            widget->fitInView();
    }
    dialog.resize(1000, 760);
    Platform::showModal(&dialog);
}

} // namespace Reports
