#pragma once

#include "reports/ReportForm.h"

// The monthly timesheet, A4 landscape: per worker the hours of each day over all shifts.
class TForm15 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm15(QObject *parent = nullptr);

    // fio and sd1 ... sd31 per worker of the month (mnth, yea), ordered by fio.
    Dataset *H_Tabel;

    Reports::Layout layout() const override;
};

// The query text of H_Tabel (shared with the timesheet's spreadsheet export).
QString HTabelSql();

extern TForm15 *Form15;
