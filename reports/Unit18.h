#pragma once

#include "ui/Forms.h"

#include <QDate>
#include <memory>

class Dataset;
class ReportForm;

namespace Ui {
class TForm18;
}

// "Отчеты": a period and a product kind, the five production reports and the production summary
// written as a spreadsheet file.
class TForm18 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm18(QWidget *parent = nullptr);
    ~TForm18() override;

    // The opener of "Сводные отчеты": the previous calendar month (December of the year before in
    // January) up to the first day of today's month, then shown modally.
    static void OpenPreviousMonth(const QDate &today = QDate::currentDate());

    // Production summary per item, operation and paint; parameters data1, data2.
    Dataset *XLS_Rep;

    void Button2Click(); // Отчет по продукции
    void Button4Click(); // Отчет по рабочим
    void Button1Click(); // Детальный отчет по рабочим
    void Button3Click(); // Детальный отчет по продукции
    void Button7Click(); // Детальный отчет по заявкам
    void Button6Click(); // Excel

    Ui::TForm18 *ui() const { return m_ui.get(); }

private:
    // False (with the message shown) when the period ends before it starts.
    bool periodValid() const;
    // Parameters and the product-kind filter of a report's dataset.
    void applySelection(Dataset *dataset) const;
    void runReport(ReportForm *report, const QString &title, bool closeFirst = false);

    std::unique_ptr<Ui::TForm18> m_ui;
};

extern TForm18 *Form18;
