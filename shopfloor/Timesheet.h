#pragma once

#include <QColor>
#include <QDate>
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
// bold and more than 8 bold on green (overtime).
class DayDelegate final : public QStyledItemDelegate
{
public:
    DayDelegate(DBGrid *grid, int firstDayColumn, bool emphasis);
    void setMonth(int month, int year);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_first;
    bool m_emphasis;
    int m_month = 1;
    int m_year = 2000;
};

// The columns fio, d1 ... d31 and the totals; days after the month's end are hidden and the name
// column widens by 20 pixels for each.
void showMonth(DBGrid *grid, int firstDayColumn, int nameColumn, int nameWidth, int month, int year, bool hideAfterEnd);

} // namespace Timesheet
