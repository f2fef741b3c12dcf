#pragma once

#include "reports/ReportForm.h"

// "Детальный отчет по рабочим": pieces, rejects, pay and premium per worker.
class TForm20 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm20(QObject *parent = nullptr);

    Dataset *w_Report;

    Reports::Layout layout() const override;
};

extern TForm20 *Form20;
