#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <memory>

class DBGrid;

namespace Ui {
class TForm19;
}

// "Табель по времени": the month's hours per worker for each of the three shifts; rebuilds the
// piecework hours from the shift records, prints the monthly timesheet and exports it.
class TForm19 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm19(QWidget *parent = nullptr);
    ~TForm19() override;

    // The opener ("Табель по сменам", "Табель по времени"): the month and year of the date, the
    // three tabs loaded, shown modally; the shift datasets closed afterwards.
    static void OpenFor(const QDate &date);

    // Selects a month and year (the year is added to the list when it is missing).
    void selectMonth(int month, int year);
    int month() const;
    int year() const;

    void FormActivate() override;
    void ComboBox1Change(); // loads the three tabs
    void Button1Click();    // Перестроить
    void Button2Click();    // Excel
    void Button5Click();    // Обновить
    void Button6Click();    // Печать

    Ui::TForm19 *ui() const { return m_ui.get(); }

private:
    // The month's piecework rows rebuilt from the shift records in one transaction; false when
    // another workstation is rebuilding the same month.
    bool rebuildMonth(int month, int year);

    std::unique_ptr<Ui::TForm19> m_ui;
    bool m_loading = false;
};

extern TForm19 *Form19;
