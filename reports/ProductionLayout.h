#pragma once

#include "print/Report.h"

// The detailed production layouts (per nomenclature kind, per request) share their columns:
// item, operation, paint, product kind, rejects, a sixth column, pieces, pay.
namespace ProductionLayout {
Reports::Layout detailed(const QString &name, const QString &title, const QString &sixthCaption,
                         const Reports::Element &sixth,
                         const std::function<QString(const Reports::Record &)> &key,
                         const Reports::Element &groupCaption);
} // namespace ProductionLayout
