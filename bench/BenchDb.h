#pragma once

#include "data/Connection.h"

#include <QByteArray>
#include <QString>

// What the benchmarks share: the test server scripts/bench.sh starts, named by the environment.
namespace BenchDb {

inline QString env(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    return QString::fromLocal8Bit(v.isEmpty() ? QByteArray(fallback) : v);
}

// The direct connection string of a database of the test server.
inline QString direct(const QString &db, const QString &user, const QString &password)
{
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5")
        .arg(db, env("ZEMRA_TEST_HOST", "127.0.0.1"), env("ZEMRA_TEST_PORT", "5432"), user,
             Connection::quote(password));
}

// Statements as the server's superuser on a short-lived connection.
inline void admin(const QString &db, const QString &sql)
{
    Connection c(QStringLiteral("bench_admin"));
    c.setConnectionString(direct(db, QStringLiteral("postgres"), env("ZEMRA_TEST_ADMIN_PASSWORD", "")));
    c.open();
    c.execute(sql);
}

} // namespace BenchDb
