#pragma once

#include "data/Connection.h"
#include "data/Sql.h"

namespace Journal {

// What the movement journal writes beside every stock change of the current transaction: why
// ("Инвентаризация", "Списание", "Отмена приёма", ...) and the document it comes from or corrects
// ("Приходный ордер № 12, строка 40"). Called inside the action's transaction; the server keeps
// them until it ends, so the next action names its own or none.
inline void note(Connection *connection, const QString &reason, const QString &document)
{
    connection->query(QStringLiteral("select set_config('zemra.move_reason', %1, true), "
                                     "set_config('zemra.move_doc', %2, true)")
                          .arg(Sql::text(reason), Sql::text(document)));
}

} // namespace Journal
