#pragma once

#include <QString>

// Pieces shared by the production report queries.
namespace ReportSql {
// The colour of a record as its request line keeps it (the entry window leaves smena.color 0):
// joined after accounts_dep.smena, read as s_color.
inline const QString LineColour = QStringLiteral(R"SQL(
  left join mnf_app.app_spec line on line.id = smena.id_doc_item
  left join cmn_inventory_items.inventory_items ral on ral.id = line.id_ral and ral.id <> 0)SQL");
} // namespace ReportSql
