#pragma once

#include <QColor>
#include <QDate>
#include <QHeaderView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class DBGrid;

// Pieces the timesheet windows share: month names, the day columns and how their cells look.
namespace Timesheet {

// "Январь" ... "Декабрь".
QStringList monthNames();
// Days in a month (28 to 31; leap years counted).
int daysInMonth(int month, int year);
bool isWeekend(int day, int month, int year);

// The day columns d1 ... d31 of a timesheet grid: weekends red; after the month's end hidden
// (hide = true) or drawn blank on the window's background; with emphasis, 0 hours silver, exactly 8
// bold and more than 8 bold on green (overtime). The totals after the days are tinted.
class DayDelegate final : public QStyledItemDelegate
{
public:
    DayDelegate(DBGrid *grid, int firstDayColumn, bool emphasis);
    void setMonth(int month, int year);
    // How a cell is drawn (font, text colour, background).
    QStyleOptionViewItem cellOption(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_first;
    bool m_emphasis;
    int m_month = 1;
    int m_year = 2000;
};

// Titles of the day columns: red for weekends, silver after the month's end.
class DayHeader final : public QHeaderView
{
public:
    DayHeader(QWidget *parent, int firstDayColumn);
    void setMonth(int month, int year);
    QColor titleColor(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    int m_first;
    int m_month = 1;
    int m_year = 2000;
};

// Puts the day delegate and titles on a grid.
void decorate(DBGrid *grid, int firstDayColumn, bool emphasis);

// The columns fio, d1 ... d31 and the totals; days after the month's end are hidden and the name
// column widens by 20 pixels for each.
void showMonth(DBGrid *grid, int firstDayColumn, int nameColumn, int nameWidth, int month, int year,
               bool hideAfterEnd);

} // namespace Timesheet
