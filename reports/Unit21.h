#pragma once

#include "reports/ReportForm.h"

// "Детальный отчет по продукции": per nomenclature kind and item.
class TForm21 final : public ReportForm
{
    Q_OBJECT
public:
    explicit TForm21(QObject *parent = nullptr);

    Dataset *i_Report;

    Reports::Layout layout() const override;
};

extern TForm21 *Form21;
