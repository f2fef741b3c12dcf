/*
 * Turns an open dataset into `Rows` of texts, builds report elements, and lays a `Layout` out over
 * those rows into `Prepared` pages of texts and rules in millimetres. The file-local `Preparer`
 * walks the rows once, top to bottom. It keeps a vertical cursor, compares group keys with the
 * previous row, places header, detail and footer bands, and adds running sums per group and for
 * the whole report. It breaks pages when a band would cross into the page footer. Page numbers are
 * filled in only after the last page exists. `Prepared::lines` flattens the pages back into text
 * lines so a layout can be compared without painting.
 */
#include "print/Report.h"

#include "data/Dataset.h"

namespace Reports {

// Numeric columns keep the server's raw text so that sums parse exact decimals from it; other
// columns take the dataset's display text.
Rows Rows::fromDataset(Dataset *dataset)
{
    Rows rows;
    const int n = dataset->fieldCount();
    for (int c = 0; c < n; ++c) {
        rows.columns << dataset->fieldName(c);
        const FieldKind k = dataset->fieldKind(c);
        // Only integer, decimal and float kinds count as numeric; this flag later decides whether
        // a Field element is parsed and passed through its mask.
        rows.numeric << (k == FieldKind::Integer || k == FieldKind::Decimal || k == FieldKind::Float);
    }
    rows.cells.reserve(dataset->recordCount());
    for (int r = 0; r < dataset->recordCount(); ++r) {
        QStringList cells;
        cells.reserve(n);
        for (int c = 0; c < n; ++c) {
            const bool null = dataset->isNull(r, c);
            if (rows.numeric[c]) {
                const QByteArrayView v = dataset->raw(r, c);
                // The raw bytes are read as Latin-1, and a null numeric cell becomes an empty
                // string, which `Record::number` then parses from empty text.
                cells << (null ? QString() : QString::fromLatin1(v.data(), v.size()));
            } else {
                cells << dataset->displayText(r, c);
            }
        }
        rows.cells << cells;
    }
    return rows;
}

QString Record::text(const QString &field) const
{
    // An unknown field name or a negative row yields an empty string rather than an index into the
    // cells.
    const int c = m_rows.column(field);
    return c < 0 || m_row < 0 ? QString() : m_rows.cells[m_row][c];
}

Element Element::label(double x, double w, const QString &text, Qt::Alignment a, bool bold)
{
    Element e;
    e.kind = Label;
    e.x = x;
    e.width = w;
    e.text = text;
    e.align = a;
    e.bold = bold;
    return e;
}

Element Element::field(double x, double w, const QString &name, Qt::Alignment a, const QString &mask,
                       bool bold)
{
    // Field, sum and the other builders start from `label` and store the field name in `text`;
    // `textOf` reads `text` as a name for those kinds.
    Element e = label(x, w, name, a, bold);
    e.kind = Field;
    e.mask = mask;
    return e;
}

Element Element::expr(double x, double w, std::function<QString(const Record &)> f, Qt::Alignment a,
                      bool bold)
{
    Element e = label(x, w, QString(), a, bold);
    e.kind = Expression;
    e.expression = std::move(f);
    return e;
}

Element Element::sum(double x, double w, const QString &name, const QString &mask, Qt::Alignment a, bool bold)
{
    Element e = label(x, w, name, a, bold);
    e.kind = Sum;
    e.mask = mask;
    return e;
}

Element Element::sumExpr(double x, double w, std::function<Decimal(const Sums &)> f, const QString &mask,
                         Qt::Alignment a, bool bold)
{
    Element e = label(x, w, QString(), a, bold);
    e.kind = SumExpression;
    e.mask = mask;
    e.sumExpression = std::move(f);
    return e;
}

Element Element::pageNumber(double x, double w)
{
    // The text is left empty here; `textOf` emits a marker for this kind that `run` replaces once
    // the page count is known.
    Element e = label(x, w, QString(), Qt::AlignRight);
    e.kind = PageNumber;
    return e;
}

QSizeF pageSizeMm(QPageLayout::Orientation orientation)
{
    // A4 in millimetres, with width and height swapped for landscape.
    return orientation == QPageLayout::Landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

// Texts are grouped by their exact top edge; a new top value flushes the line built so far. For
// example, "A" and "B" at top 10 followed by "C" at top 15 give "A B" and "C". Blank texts are
// skipped but still belong to their band, so a band of only blank texts yields an empty line. The
// sentinel -1 means that no band has started on this page yet.
QStringList Prepared::lines() const
{
    QStringList out;
    for (const Page &page : pages) {
        // Texts of one band share their top edge; they were placed left to right.
        double top = -1;
        QString line;
        for (const PlacedText &t : page.texts) {
            if (t.rect.top() != top) {
                if (top >= 0)
                    out << line;
                line.clear();
                top = t.rect.top();
            }
            if (t.text.trimmed().isEmpty())
                continue;
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += t.text.trimmed();
        }
        if (top >= 0)
            out << line;
    }
    return out;
}

namespace {

// Single-use state for one preparation: the cursor `m_y` in millimetres from the page top, the
// last usable y `m_bottom`, the top of the content area on the current page, and one `Sums` per
// group level plus the report total.
class Preparer
{
public:
    Preparer(const Layout &layout, const Rows &rows)
        : m_layout(layout), m_rows(rows), m_size(pageSizeMm(layout.orientation))
    {
        m_out.orientation = layout.orientation;
        m_out.fontPoints = layout.fontPoints;
        // Content may run down to where the page footer begins; a band that would pass this line
        // goes to a new page.
        m_bottom = m_size.height() - layout.margin - layout.pageFooter.height;
        // Indexed like `layout.groups`, so `m_groupSums[l]` belongs to group level `l`.
        m_groupSums.resize(layout.groups.size());
    }

    Prepared run()
    {
        // `place` writes into `pages.last()`, so a page must exist before the first band is
        // placed.
        startPage();
        const int levels = int(m_layout.groups.size());
        QStringList keys;
        for (int r = 0; r < m_rows.cells.size(); ++r) {
            const Record rec(m_rows, r);
            QStringList now;
            for (const Group &g : m_layout.groups)
                now << (g.key ? g.key(rec) : QString());
            // `changed` is the outermost level whose key differs from the previous row, or
            // `levels` when none differ, which closes nothing. With keys ("A","x") followed by
            // ("A","y"), `changed` is 1: only the inner footer is printed, then only the inner
            // header. For the first row it stays 0, so every header is printed.
            int changed = 0;
            if (r > 0) {
                changed = levels;
                for (int l = 0; l < levels; ++l)
                    if (now[l] != keys[l]) {
                        changed = l;
                        break;
                    }
                // Footers print with the previous row, because that is the last row of the groups
                // being closed.
                closeGroups(changed, Record(m_rows, r - 1));
            }
            for (int l = changed; l < levels; ++l) {
                // A header is kept together with at least one detail row's height, so it is not
                // left alone at the bottom of a page.
                keepWithNext(m_layout.groups[l].header.height + m_layout.detail.height);
                place(m_layout.groups[l].header, &rec, nullptr);
            }
            place(m_layout.detail, &rec, nullptr);
            // Each row's value is added to every group level and to the total; a level is cleared
            // when its footer is printed.
            for (const QString &f : m_layout.sumFields) {
                const Decimal v = rec.number(f);
                m_total.add(f, v);
                for (Sums &s : m_groupSums)
                    s.add(f, v);
            }
            keys = now;
        }
        // With no rows, no footers are printed, but the summary is still placed, with empty sums.
        if (!m_rows.cells.isEmpty())
            closeGroups(0, Record(m_rows, int(m_rows.cells.size()) - 1));
        place(m_layout.summary, nullptr, &m_total);
        finishPage();
        // Page numbers once the count is known.
        const int count = int(m_out.pages.size());
        for (int p = 0; p < count; ++p)
            for (PlacedText &t : m_out.pages[p].texts)
                if (t.text == QLatin1String("\x01page"))
                    t.text = QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(count);
        return m_out;
    }

private:
    void closeGroups(int from, const Record &last)
    {
        // Inner levels close first, from the innermost down to `from`, so the footers nest inside
        // one another.
        for (int l = int(m_layout.groups.size()) - 1; l >= from; --l) {
            place(m_layout.groups[l].footer, &last, &m_groupSums[l]);
            m_groupSums[l].clear();
        }
    }

    void keepWithNext(double height)
    {
        // The check `m_y > m_contentTop` stops a band taller than the free area from starting page
        // after page; on a fresh page it is placed anyway and runs past the bottom.
        if (m_y + height > m_bottom && m_y > m_contentTop)
            newPage();
    }

    void startPage()
    {
        m_out.pages.append(Page());
        m_y = m_layout.margin;
        // The title appears only on the first page. Bands here are placed unbreakable because
        // `startPage` itself runs inside `newPage`.
        if (m_out.pages.size() == 1)
            place(m_layout.title, nullptr, nullptr, false);
        place(m_layout.pageHeader, nullptr, nullptr, false);
        // Page breaks compare against this line, which lies below the title and page header.
        m_contentTop = m_y;
    }

    void finishPage()
    {
        // The page footer goes at a fixed y above the bottom margin. The cursor is saved and
        // restored so that placing the footer does not move it.
        const double y = m_size.height() - m_layout.margin - m_layout.pageFooter.height;
        const double saved = m_y;
        m_y = y;
        place(m_layout.pageFooter, nullptr, nullptr, false);
        m_y = saved;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    QString textOf(const Element &e, const Record *rec, const Sums *sums) const
    {
        switch (e.kind) {
        case Element::Label:
            return e.text;
        case Element::Field: {
            // Bands placed without a record (title, page bands, summary) show Field elements as
            // empty.
            if (!rec)
                return QString();
            const QString v = rec->text(e.text);
            const int c = m_rows.column(e.text);
            // A non-empty numeric value is parsed as an exact decimal and formatted with the
            // element's mask; other values are printed as they are.
            if (c >= 0 && m_rows.numeric[c] && !v.isEmpty())
                return formatMask(Decimal::fromText(v), e.mask);
            return v;
        }
        case Element::Expression:
            return rec && e.expression ? e.expression(*rec) : QString();
        case Element::Sum:
            // Sum elements read `text` as the field name in the current scope's sums.
            return sums ? formatMask(sums->sum(e.text), e.mask) : QString();
        case Element::SumExpression:
            return sums && e.sumExpression ? formatMask(e.sumExpression(*sums), e.mask) : QString();
        case Element::PageNumber:
            return QStringLiteral("\x01page");
        }
        return QString();
    }

    void place(const Band &band, const Record *rec, const Sums *sums, bool breakable = true)
    {
        // A band with no elements and no rules takes no height at all.
        if (band.isEmpty() && !band.lineAbove && !band.lineBelow)
            return;
        // The break check happens before anything is placed, so a band never splits across pages.
        if (breakable && m_y + band.height > m_bottom && m_y > m_contentTop)
            newPage();
        Page &page = m_out.pages.last();
        const double left = m_layout.margin;
        const double right = m_size.width() - m_layout.margin;
        if (band.lineAbove)
            page.lines << QLineF(left, m_y, right, m_y);
        for (const Element &e : band.elements)
            page.texts << PlacedText{QRectF(left + e.x, m_y, e.width, band.height), textOf(e, rec, sums),
                                     e.align, e.bold};
        m_y += band.height;
        if (band.lineBelow)
            page.lines << QLineF(left, m_y, right, m_y);
    }

    // References to the caller's layout and rows; both must outlive the `Preparer`, which
    // `prepare` guarantees by using it in one expression.
    const Layout &m_layout;
    const Rows &m_rows;
    QSizeF m_size;
    Prepared m_out;
    double m_y = 0;
    double m_bottom = 0;
    double m_contentTop = 0;
    QVector<Sums> m_groupSums;
    Sums m_total;
};

} // namespace

Prepared prepare(const Layout &layout, const Rows &rows)
{
    return Preparer(layout, rows).run();
}

} // namespace Reports
