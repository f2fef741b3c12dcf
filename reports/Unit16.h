#pragma once

#include "reports/ReportForm.h"

// "Отчет по рабочим": pay per worker, item and operation.
class TForm16 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm16(QObject *parent = nullptr);

    Dataset *t_Report;

    Reports::Layout layout() const override;
};

extern TForm16 *Form16;
