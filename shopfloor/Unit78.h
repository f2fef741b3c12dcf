#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <memory>

class Dataset;

namespace Ui {
class TForm78;
}

// The monthly timesheet with money: piecework, auxiliary work, average piecework or all hours
// together, per worker, with the plant's money totals of the month.
class TForm78 final : public TFormBase
{
    Q_OBJECT
public:
    // The views, by the hours' kind.
    enum View
    {
        Piecework = 0,    // H_Tabel0
        Auxiliary = 7777, // H_Tabel7777
        Average = 7778,   // H_Tabel7778
        AllHours = -1     // H_Tabel_all
    };

    explicit TForm78(QWidget *parent = nullptr);
    ~TForm78() override;

    // The openers of the production log's "Табель сделка", "Табель хоз. работ", "Табель ср.
    // сдельная" and "Общий табель": the view with its caption and columns for today's month.
    static void OpenView(View view, const QDate &today = QDate::currentDate());

    Dataset *H_Tabel0, *H_Tabel7777, *H_Tabel7778, *H_Tabel_all;
    Dataset *q_year;
    Dataset *q_price, *q_price7, *q_price8;

    void setView(View view);
    Dataset *viewDataset() const;
    void selectMonth(int month, int year);
    // Runs the view and the totals for the selected month.
    void ComboBox1Change();

    Ui::TForm78 *ui() const { return m_ui.get(); }

private:
    void keepTotalsInView();

    std::unique_ptr<Ui::TForm78> m_ui;
    View m_view = Piecework;
    int m_nameWidth = 304;
    bool m_loading = false;
};

extern TForm78 *Form78;
