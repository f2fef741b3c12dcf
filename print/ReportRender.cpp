/*
 * Paints `Prepared` pages onto Qt paint devices. Millimetre positions are scaled by the device's
 * logical DPI, rules are drawn as cosmetic lines, and texts are drawn as glyph runs. `TextCache`
 * holds a regular and a bold raw font at the report's point size and remembers the glyph run of
 * each distinct text. `render` and `savePdf` share one cache across all pages of a report; the
 * public `paintPage` builds a fresh cache for each call. `preview` hands printing to Qt's preview
 * dialog, which calls `render` whenever it repaints.
 */
#include "print/ReportRender.h"

#include "ui/Platform.h"

#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>

namespace Reports {
namespace {

// Margins are zero so that device coordinates start at the paper corner, where `Prepared`
// positions are measured from.
QPageLayout a4(QPageLayout::Orientation orientation)
{
    // The bands carry their own margins.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace {

// Glyphs of each distinct text, laid out once per report: report cells repeat a great deal and
// need no shaping beyond the font's own glyphs and advances.
class TextCache
{
public:
    TextCache(const QPaintDevice *device, double points)
    {
        // Points are converted to pixels at the device's DPI: 8.5 pt at 300 DPI is about 35.4 px.
        // The `QFont` takes the whole number (at least 1), and the raw font is then set to the
        // exact value.
        const double pixels = points * device->logicalDpiY() / 72.0;
        // Index 0 is the regular font and index 1 the bold one; `paintPage` picks the font by
        // `PlacedText::bold`.
        for (int f = 0; f < 2; ++f) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(std::max(1, int(pixels)));
            font.setBold(f == 1);
            m_fonts[f] = QRawFont::fromFont(font);
            m_fonts[f].setPixelSize(pixels);
        }
    }

    struct Run
    {
        QGlyphRun glyphs;
        qreal width = 0;
    };

    const QRawFont &font(int f) const { return m_fonts[f]; }

    // Looks the text up and builds and inserts its run only on the first request, so repeated cell
    // texts are shaped once per cache.
    const Run &run(int f, const QString &text)
    {
        auto it = m_runs[f].constFind(text);
        if (it == m_runs[f].cend())
            it = m_runs[f].insert(text, make(f, text));
        return *it;
    }

    // The text cut to the width with an ellipsis.
    Run fitted(int f, const QString &text, qreal width) const
    {
        const QString dots = QStringLiteral("…");
        // Glyphs are kept while their advances fit in the width left after the ellipsis. For
        // example, a box 50 px wide with a 6 px ellipsis leaves 44 px; with 10 px glyphs, 4 are
        // kept.
        const qreal room = width - make(f, dots).width;
        const QList<quint32> glyphs = m_fonts[f].glyphIndexesForString(text);
        const QList<QPointF> advances = m_fonts[f].advancesForGlyphIndexes(glyphs);
        qreal used = 0;
        int n = 0;
        while (n < advances.size() && used + advances[n].x() <= room)
            used += advances[n++].x();
        return make(f, text.left(n) + dots);
    }

private:
    Run make(int f, const QString &text) const
    {
        Run r;
        const QList<quint32> glyphs = m_fonts[f].glyphIndexesForString(text);
        const QList<QPointF> advances = m_fonts[f].advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        // Each glyph sits at the sum of the previous advances; the total becomes the run's width
        // used for alignment.
        qreal x = 0;
        for (const QPointF &a : advances) {
            positions << QPointF(x, 0);
            x += a.x();
        }
        r.glyphs.setRawFont(m_fonts[f]);
        r.glyphs.setGlyphIndexes(glyphs);
        r.glyphs.setPositions(positions);
        r.width = x;
        return r;
    }

    QRawFont m_fonts[2];
    QHash<QString, Run> m_runs[2];
};

void paintPage(QPainter &painter, const Prepared &report, int page, TextCache &cache)
{
    const QPaintDevice *device = painter.device();
    // Millimetres to device pixels, whatever the device's resolution.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    // A pen of width 0 is a cosmetic pen, one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    const Page &p = report.pages[page];
    for (const QLineF &l : p.lines)
        painter.drawLine(QPointF(l.x1() * sx, l.y1() * sy), QPointF(l.x2() * sx, l.y2() * sy));
    for (const PlacedText &t : p.texts) {
        if (t.text.isEmpty())
            continue;
        const int f = t.bold ? 1 : 0;
        const QRectF r(t.rect.x() * sx, t.rect.y() * sy, t.rect.width() * sx, t.rect.height() * sy);
        const TextCache::Run *run = &cache.run(f, t.text);
        TextCache::Run cut;
        // A cut run is built only when the cached run is wider than the box, and it is not cached.
        if (run->width > r.width()) {
            cut = cache.fitted(f, t.text, r.width());
            run = &cut;
        }
        qreal x = r.left();
        // Horizontal centring is checked before right alignment; any other value leaves the text
        // at the left edge.
        if (t.align & Qt::AlignHCenter)
            x += (r.width() - run->width) / 2;
        else if (t.align & Qt::AlignRight)
            x += r.width() - run->width;
        const QRawFont &font = cache.font(f);
        // Centres the ascent-plus-descent box vertically. For example, a box 59 px high with
        // ascent 40 and descent 10 puts the baseline 44.5 px below the top.
        const qreal baseline = r.top() + (r.height() + font.ascent() - font.descent()) / 2;
        painter.drawGlyphRun(QPointF(x, baseline), run->glyphs);
    }
}

} // namespace

void paintPage(QPainter &painter, const Prepared &report, int page)
{
    // The cache is built from the painter's device, so its fonts match that device's DPI.
    TextCache cache(painter.device(), report.fontPoints);
    paintPage(painter, report, page, cache);
}

void render(const Prepared &report, QPagedPaintDevice *device)
{
    // The page layout is set before the painter opens the device.
    device->setPageLayout(a4(report.orientation));
    QPainter painter(device);
    TextCache cache(device, report.fontPoints);
    for (int i = 0; i < report.pages.size(); ++i) {
        // A new page is started only between pages, so the first page uses the one the device
        // opened with.
        if (i > 0)
            device->newPage();
        paintPage(painter, report, i, cache);
    }
}

bool savePdf(const Prepared &report, const QString &path)
{
    QPdfWriter writer(path);
    // The resolution is set before the cache is built, because the cache sizes its fonts from the
    // writer's DPI.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("ZEMRA.ERP"));
    writer.setPageLayout(a4(report.orientation));
    QPainter painter;
    // `begin` fails when the file cannot be opened for writing; the function then returns false
    // without painting.
    if (!painter.begin(&writer))
        return false;
    TextCache cache(&writer, report.fontPoints);
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, report, i, cache);
    }
    // The result of `end` is returned, so a failure while writing the file also gives false.
    return painter.end();
}

void preview(const Prepared &report, const QString &caption, Zoom zoom)
{
    // Full-page mode puts the painting origin at the paper corner, which matches the zero-margin
    // A4 layout.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4(report.orientation));
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(caption);
    // The dialog asks for a repaint whenever it needs one, and each repaint runs `render` over all
    // pages with the report captured by reference.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { render(report, target); });
    // When the dialog holds a preview widget, it is set to the requested zoom; otherwise the
    // dialog's default zoom stays.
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
