#pragma once

#include "data/Decimal.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Dataset;

// A banded report of our own: the layout is a model (bands of elements in millimetres), prepared
// against rows into pages of placed texts; painting those pages (ReportRender.h) is apart, so a
// layout can be checked without pixels.
namespace Reports {

// Report sums are the exact decimals of the data layer.
using Numbers::Decimal;
using Numbers::formatMask;

// The rows a report runs over: column names and the cells as texts (numbers as the server
// writes them, "12.500000").
struct Rows
{
    QStringList columns;
    QVector<bool> numeric; // per column: an integer or decimal column
    QVector<QStringList> cells;

    int column(const QString &name) const { return int(columns.indexOf(name)); }
    // The visible records of an open dataset, in its order and under its filter.
    static Rows fromDataset(Dataset *dataset);
};

// The current row as an element sees it.
class Record
{
public:
    Record(const Rows &rows, int row) : m_rows(rows), m_row(row) {}
    QString text(const QString &field) const;
    Decimal number(const QString &field) const { return Decimal::fromText(text(field)); }
    qint64 integer(const QString &field) const { return number(field).toInteger(); }

private:
    const Rows &m_rows;
    int m_row;
};

// Running sums of one scope (a group or the whole report).
class Sums
{
public:
    Decimal sum(const QString &field) const { return m_sums.value(field); }
    void add(const QString &field, const Decimal &value) { m_sums[field] += value; }
    void clear() { m_sums.clear(); }

private:
    QHash<QString, Decimal> m_sums;
};

struct Element
{
    enum Kind
    {
        Label,         // fixed text
        Field,         // a field of the row, through the mask when one is given
        Expression,    // text computed from the row
        Sum,           // the scope's sum of a field, through the mask
        SumExpression, // a value computed from the scope's sums, through the mask
        PageNumber     // "Стр. N из M"
    };
    Kind kind = Label;
    double x = 0; // mm from the left margin
    double width = 0;
    QString text; // label text or field name
    QString mask;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    std::function<QString(const Record &)> expression;
    std::function<Decimal(const Sums &)> sumExpression;

    static Element label(double x, double w, const QString &text, Qt::Alignment a = Qt::AlignLeft,
                         bool bold = false);
    static Element field(double x, double w, const QString &name, Qt::Alignment a = Qt::AlignLeft,
                         const QString &mask = QString(), bool bold = false);
    static Element expr(double x, double w, std::function<QString(const Record &)> f,
                        Qt::Alignment a = Qt::AlignLeft, bool bold = false);
    static Element sum(double x, double w, const QString &name, const QString &mask = QString(),
                       Qt::Alignment a = Qt::AlignHCenter, bool bold = true);
    static Element sumExpr(double x, double w, std::function<Decimal(const Sums &)> f,
                           const QString &mask = QString(), Qt::Alignment a = Qt::AlignHCenter,
                           bool bold = true);
    static Element pageNumber(double x, double w);
};

struct Band
{
    double height = 5; // mm
    QList<Element> elements;
    bool lineBelow = false; // a rule under the band
    bool lineAbove = false;
    bool isEmpty() const { return elements.isEmpty(); }
};

// A group: a key computed from the row; a header band printed when the key changes and a footer
// with the group's sums printed before the next key. Groups nest in their list order.
struct Group
{
    std::function<QString(const Record &)> key;
    Band header;
    Band footer;
};

struct Layout
{
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double margin = 10; // mm on every side
    double fontPoints = 8.5;
    Band title;          // first page only
    Band pageHeader;     // every page
    QList<Group> groups; // outer first
    Band detail;
    QStringList sumFields; // fields the Sum elements add up
    Band summary;          // after the last row, with the report's sums
    Band pageFooter;       // every page, at the bottom
};

// A prepared report: pages of texts and rules at positions in millimetres on the page.
struct PlacedText
{
    QRectF rect; // mm on the page
    QString text;
    Qt::Alignment align;
    bool bold;
};

struct Page
{
    QList<PlacedText> texts;
    QList<QLineF> lines; // mm
};

struct Prepared
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double fontPoints = 8.5;
    QList<Page> pages;
    // All texts in reading order, one line per band: what a layout check compares.
    QStringList lines() const;
};

QSizeF pageSizeMm(QPageLayout::Orientation orientation);

// Runs the layout over the rows: groups, running sums reset per group, pagination, page numbers.
Prepared prepare(const Layout &layout, const Rows &rows);

} // namespace Reports
