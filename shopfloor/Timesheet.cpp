/*
 * Shared helpers for the timesheet grids. decorate puts a DayHeader and a DayDelegate on a grid.
 * Both turn a column index into a day of the month from the same first-day column, and both use
 * January 2000 until showMonth hands them the month shown. showMonth also hides or shows the day
 * columns past the month's end, widens the name column in their place and repaints.
 */
#include "shopfloor/Timesheet.h"

#include "data/Dataset.h"
#include "ui/DBGrid.h"

#include <QApplication>
#include <QPalette>

namespace Timesheet {

QStringList monthNames()
{
    return {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
            QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
            QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
            QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
}

int daysInMonth(int month, int year)
{
    return QDate(year, month, 1).daysInMonth();
}

// dayOfWeek gives 1 for Monday through 7 for Sunday, so 6 and 7 are the weekend.
bool isWeekend(int day, int month, int year)
{
    const int dow = QDate(year, month, day).dayOfWeek();
    return dow == Qt::Saturday || dow == Qt::Sunday;
}

DayDelegate::DayDelegate(DBGrid *grid, int firstDayColumn, bool emphasis)
    : QStyledItemDelegate(grid), m_first(firstDayColumn), m_emphasis(emphasis)
{
}

void DayDelegate::setMonth(int month, int year)
{
    m_month = month;
    m_year = year;
}

// Fills an option the way painting does, starting from the application palette, so that code
// outside painting can read a cell's font, colours and background.
QStyleOptionViewItem DayDelegate::cellOption(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.palette = QApplication::palette();
    initStyleOption(&option, index);
    return option;
}

DayHeader::DayHeader(QWidget *parent, int firstDayColumn)
    : QHeaderView(Qt::Horizontal, parent), m_first(firstDayColumn)
{
    // Clickable so that sectionClicked, wired in decorate, fires.
    setSectionsClickable(true);
}

void DayHeader::setMonth(int month, int year)
{
    m_month = month;
    m_year = year;
    // Repaints at once so the titles take the new month's colours.
    viewport()->update();
}

QColor DayHeader::titleColor(int logicalIndex) const
{
    // With the first day in column 2, column 2 is day 1 and column 32 is day 31. Columns outside
    // days 1 to 31 keep the style's colour.
    const int day = logicalIndex - m_first + 1;
    if (day < 1 || day > 31)
        return QColor();
    // For February 2023, which has 28 days, the titles of days 29 to 31 turn silver.
    if (day > daysInMonth(m_month, m_year))
        return QColor(192, 192, 192);
    return isWeekend(day, m_month, m_year) ? QColor(Qt::red) : QColor();
}

void DayHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const QColor c = titleColor(logicalIndex);
    // An invalid colour leaves the style's own title colour in place.
    if (c.isValid())
        option->palette.setColor(QPalette::ButtonText, c);
}

void decorate(DBGrid *grid, int firstDayColumn, bool emphasis)
{
    auto *header = new DayHeader(grid, firstDayColumn);
    grid->setHorizontalHeader(header);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Title clicks reach the grid's clickTitle just as they would with its own header.
    QObject::connect(header, &QHeaderView::sectionClicked, grid, &DBGrid::clickTitle);
    grid->setItemDelegate(new DayDelegate(grid, firstDayColumn, emphasis));
}

void DayDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int day = index.column() - m_first + 1;
    // Columns past day 31 are the totals. The tint is skipped on a selected cell so the selection
    // colour shows.
    if (day > 31) {
        // The totals after the days.
        if (!(option->state & QStyle::State_Selected))
            option->backgroundBrush = QColor(225, 228, 255);
        return;
    }
    // Columns before the days, such as the name, keep the default look.
    if (day < 1)
        return;
    const int days = daysInMonth(m_month, m_year);
    const QPalette &pal = option->palette;
    if (day > days) {
        // After the month's end the value does not show.
        option->palette.setColor(QPalette::Text, pal.color(QPalette::Window));
        option->backgroundBrush = pal.brush(QPalette::Window);
        return;
    }
    const bool red = isWeekend(day, m_month, m_year);
    if (red)
        option->palette.setColor(QPalette::Text, Qt::red);
    // Hours are emphasised only when the delegate was made with emphasis, and never on a selected
    // cell.
    if (!m_emphasis || (option->state & QStyle::State_Selected))
        return;
    // The cell is read as a whole number; text that is not one gives 0.
    const int hours = index.data().toString().toInt();
    // Examples: 0 turns silver unless the text is already weekend red, 8 is bold, 10 is bold on
    // green, and 5 is left unchanged.
    if (hours == 0) {
        if (!red)
            option->palette.setColor(QPalette::Text, QColor(192, 192, 192));
    } else if (hours == 8) {
        option->font.setBold(true);
    } else if (hours > 8) {
        option->font.setBold(true);
        option->backgroundBrush = QColor(192, 220, 192);
    }
}

void showMonth(DBGrid *grid, int firstDayColumn, int nameColumn, int nameWidth, int month, int year,
               bool hideAfterEnd)
{
    const int days = daysInMonth(month, year);
    QVector<DBGrid::Column> columns = grid->columns();
    int hidden = 0;
    // Visibility changes only with hideAfterEnd. Otherwise every day column is shown, and the
    // delegate draws the late days blank.
    for (int d = 1; d <= 31; ++d) {
        const bool after = d > days;
        columns[firstDayColumn + d - 1].visible = !(hideAfterEnd && after);
        if (after)
            ++hidden;
    }
    // A 28-day month hides three columns, so a 150-pixel name column becomes 210; without hiding
    // it stays at nameWidth.
    columns[nameColumn].width = hideAfterEnd ? nameWidth + 20 * hidden : nameWidth;
    grid->setColumns(columns);
    // A grid that was never decorated has neither the delegate nor the header, and both casts skip
    // it.
    if (auto *days = dynamic_cast<DayDelegate *>(grid->itemDelegate()))
        days->setMonth(month, year);
    if (auto *titles = dynamic_cast<DayHeader *>(grid->horizontalHeader()))
        titles->setMonth(month, year);
    grid->viewport()->update();
}

} // namespace Timesheet
