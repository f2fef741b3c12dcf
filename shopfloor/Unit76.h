#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <memory>

class Dataset;

namespace Ui {
class TForm76;
}

// The hour records of one day: auxiliary work (kind 7777) and work paid at the worker's average
// piecework rate (7778), with the recalculation of those rates for the day's month.
class TForm76 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm76(QWidget *parent = nullptr);
    ~TForm76() override;

    // The records of the day (parameter d_date).
    Dataset *fatigue;
    // The shift written into new records; 1 on every activation.
    int ShiftNumber = 1;

    // The production log's opening: the list of that day.
    void showForDate(const QDate &date);
    // Reopens the list, back at the record number when it had one.
    void reloadList();
    // Inside an action: the worker's timesheet cell of the day for this kind and day/night side
    // becomes the sum of the remaining records; a row is added only when `mayAdd` and hours remain.
    static void syncTimesheetDay(int worker, int kind, int night, const QDate &date, bool mayAdd);

    void FormActivate() override;
    void DTPcker1Change(const QDate &date);
    void CBox1Click();
    void Button5Click(); // add
    void Button6Click(); // change
    void Button7Click(); // delete
    void Button1Click(); // recalculate the average piecework rates of the month

    Ui::TForm76 *ui() const { return m_ui.get(); }

private:
    void openFor(const QDate &date);

    std::unique_ptr<Ui::TForm76> m_ui;
};

extern TForm76 *Form76;
