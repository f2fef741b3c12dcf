#pragma once

#include "data/Connection.h"
#include "data/Unit6.h"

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

// The data module, connected to a database of the test server as the client's built-in account.
inline void connectDataModule(QObject *parent, const QString &db)
{
    DataModule6 = new TDataModule6(parent);
    DataModule6->ADO_DB->setConnectionString(direct(db, QStringLiteral("sys"), QStringLiteral("vexmolb")));
    qputenv("PGPORT", env("ZEMRA_TEST_PORT", "5432").toLocal8Bit());
    DataModule6->ADO_DB->open();
}

// A database of the benchmark's own, copied from the test template and filled with `seed`;
// returns its name.
inline QString seededDatabase(const QString &name, const char *seed)
{
    admin(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                          .arg(name, env("ZEMRA_TEST_TEMPLATE", "zemra_template")));
    admin(name, QString::fromUtf8(seed));
    return name;
}

} // namespace BenchDb
