#pragma once

#include "reports/ReportForm.h"

// "Детальный отчет по заявкам": per production request and item.
class TForm25 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm25(QObject *parent = nullptr);

    Dataset *i_Report;

    Reports::Layout layout() const override;
};

extern TForm25 *Form25;
