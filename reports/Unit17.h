#pragma once

#include "reports/ReportForm.h"

// "Отчет по продукции": good pieces and boxes per item and operation.
class TForm17 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm17(QObject *parent = nullptr);

    Dataset *t_Report;

    Reports::Layout layout() const override;
};

extern TForm17 *Form17;
