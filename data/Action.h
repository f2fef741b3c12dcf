#pragma once

#include "data/Connection.h"
#include "data/Sql.h"

// One user action = one transaction. The statements run between construction and commit()
// reach the database together or not at all: leaving the scope without commit() (an exception
// from any statement) rolls everything back. Scopes nest; the outermost decides.
class Action final
{
public:
    explicit Action(Connection *connection) : m_connection(connection) { m_connection->begin(); }
    ~Action()
    {
        if (!m_done)
            m_connection->rollback();
    }
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    // What the movement journal writes beside every stock change of this action: why
    // ("Инвентаризация", "Списание", "Отмена приёма", ...) and the document it comes from or
    // corrects ("Приходный ордер № 12, строка 40"). The server keeps them until the transaction ends.
    void journal(const QString &reason, const QString &document)
    {
        m_connection->query(QStringLiteral("select set_config('zemra.move_reason', %1, true), "
                                           "set_config('zemra.move_doc', %2, true)")
                                .arg(Sql::text(reason), Sql::text(document)));
    }

    void commit()
    {
        m_done = true;
        m_connection->commit();
    }

private:
    Connection *m_connection;
    bool m_done = false;
};
