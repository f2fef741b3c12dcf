/*
 * Opens one named Qt database connection and runs SQL on it, turning failures into DbError. open()
 * parses an ODBC-style "KEY=value;" string and picks the QPSQL driver when SERVER and DATABASE are
 * both given, otherwise QODBC with a DSN. run() sends statements straight through libpq when the
 * driver exposes a PGconn, or through QSqlQuery otherwise, and maps server errors to sentences for
 * the user. begin/commit/rollback keep a nesting depth so that only the outermost pair opens and
 * ends a real transaction. A broken link sets m_lost; the next statement outside a transaction
 * reconnects first.
 */
#include "data/Connection.h"

#include "data/ConstraintWords.h"
#include "data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>

Connection::Connection(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}

Connection::~Connection()
{
    // close() already removes the named connection; the second removal also drops a connection
    // that was added but never opened.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setConnectionString(const QString &text)
{
    m_connectionString = text;
}

// Keys are trimmed and upper-cased; values in {} or "" may hold ";" and a doubled closer stands
// for one. For example "Server=db; Pwd={a;b}}c}; Port=5432" gives SERVER "db", PWD "a;b}c" and
// PORT "5432". Leading spaces of a value are skipped, trailing ones of an unbraced value are kept,
// and a later duplicate key replaces the earlier one.
QMap<QString, QString> Connection::parse(const QString &text)
{
    QMap<QString, QString> fields;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        QString value;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        if (i < n && (text[i] == QLatin1Char('{') || text[i] == QLatin1Char('"'))) {
            const QChar close = text[i] == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char('"');
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything after the closing brace or quote, up to the next ";", is dropped.
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
        } else {
            const int semi = int(text.indexOf(QLatin1Char(';'), i));
            const int end = semi < 0 ? n : semi;
            value = text.mid(i, end - i);
            i = end;
        }
        ++i; // the ";"
        // A part with nothing before the "=" is skipped.
        if (!key.isEmpty())
            fields.insert(key, value);
    }
    return fields;
}

QString Connection::quote(const QString &value)
{
    // A value with ";", braces, a quote or outer spaces is wrapped in braces with each "}"
    // doubled: "a}b" becomes "{a}}b}" and " x" becomes "{ x}", which parse() reads back as "a}b"
    // and " x". Other values, "abc" for instance, pass unchanged.
    if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
        value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('"')) || value.trimmed() != value)
        return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
               QLatin1Char('}');
    return value;
}

void Connection::open()
{
    // Any earlier connection of this name is closed and removed before addDatabase uses the same
    // name again.
    close();
    const QMap<QString, QString> f = parse(m_connectionString);
    const QString server = f.value(QStringLiteral("SERVER"));
    const QString database = f.value(QStringLiteral("DATABASE"));
    // UID is preferred over USER ID, and PWD over PASSWORD.
    const QString user = f.value(QStringLiteral("UID"), f.value(QStringLiteral("USER ID")));
    const QString password = f.value(QStringLiteral("PWD"), f.value(QStringLiteral("PASSWORD")));

    m_native = !server.isEmpty() && !database.isEmpty();
    QSqlDatabase db =
        QSqlDatabase::addDatabase(m_native ? QStringLiteral("QPSQL") : QStringLiteral("QODBC"), m_name);
    if (m_native) {
        // The standard PGPORT, when set, overrides the port of the string (servers on other ports).
        int port = f.value(QStringLiteral("PORT"), QStringLiteral("5432")).toInt();
        if (const QByteArray env = qgetenv("PGPORT"); !env.isEmpty())
            port = env.toInt();
        db.setHostName(server);
        db.setDatabaseName(database);
        db.setPort(port);
        QString sslmode = f.value(QStringLiteral("SSLMODE"));
        if (!sslmode.isEmpty())
            db.setConnectOptions(QStringLiteral("sslmode=") + sslmode);
    } else {
        // DATA SOURCE is preferred over DSN.
        const QString dsn = f.value(QStringLiteral("DATA SOURCE"), f.value(QStringLiteral("DSN")));
        db.setDatabaseName(quote(dsn));
    }
    // Qt appends these to the driver's string (ODBC) or passes them as libpq fields, so they are
    // braced for ODBC; libpq gets them as they are.
    db.setUserName(m_native ? user : quote(user));
    db.setPassword(m_native ? password : quote(password));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = db.lastError().text();
        // The local handle is released before removeDatabase, because Qt keeps a named connection
        // in use while any QSqlDatabase copy of it lives.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(text);
    }
    // Every new connection, including one made again after a lost link, gets the ISO, DMY date
    // style.
    execute(QStringLiteral("SET DateStyle = 'ISO, DMY'"));
    Q_EMIT connectedChanged(true);
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            db.close();
            // Closing the link forgets any open transaction nesting and its failure mark.
            m_txDepth = 0;
            m_txFailed = false;
            Q_EMIT connectedChanged(false);
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::connected() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QString Connection::userName() const
{
    // The name comes from the connection string, not from the server, and is empty while
    // disconnected.
    if (!connected())
        return {};
    const QMap<QString, QString> f = parse(m_connectionString);
    return f.value(QStringLiteral("UID"), f.value(QStringLiteral("USER ID")));
}

void *Connection::pgconn() const
{
    const QVariant h = QSqlDatabase::database(m_name, false).driver()->handle();
    // Only the PostgreSQL driver gives a handle of type PGconn* (or pg_conn*); for any other
    // driver this returns nullptr and run() takes the QSqlQuery path.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

namespace {

FieldKind kindOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::Double:
        return FieldKind::Decimal;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QTime:
        return FieldKind::Time;
    default:
        // Every other type, including strings and numbers kept at high precision, is read as text.
        return FieldKind::Text;
    }
}

QByteArray canonicalText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Booleans become "t"/"f" and doubles get 17 significant digits, so each cell holds text
        // in one form whichever driver produced it.
        return v.toBool() ? "t" : "f";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

// The user's reading of the errors a user can cause by ordinary work, by the server's SQLSTATE;
// the server's own text follows it.
QString plainWords(const QByteArray &state, const QString &primary)
{
    // For a foreign-key failure the server's words decide whether this row is in use elsewhere
    // ("update or delete") or points at a missing row.
    if (state == "23503")
        return primary.contains(QLatin1String("update or delete"))
                   ? QStringLiteral(
                         "Запись используется в других данных и не может быть удалена или изменена.")
                   : QStringLiteral("Запись ссылается на данные, которых нет в базе.");
    if (state == "23505")
        return QStringLiteral("Такая запись уже есть.");
    if (state == "23514")
        return QStringLiteral("Действие нарушает правила учёта и не выполнено.");
    if (state == "42501")
        return QStringLiteral("Недостаточно прав для этого действия.");
    if (state == "22001")
        return QStringLiteral("Текст длиннее, чем допускает поле.");
    if (state == "22003")
        return QStringLiteral("Число слишком велико для поля.");
    return {};
}

// The server's words: its message and, when it gave one, its detail line.
QString serverWords(const QString &primary, const QString &detail)
{
    return detail.isEmpty() ? primary : primary + QLatin1Char('\n') + detail;
}

// The error of a failed statement: a sentence for the user when the server's code or the
// constraint it names has one, or the server's own sentence when one of our functions refused
// (RAISE, SQLSTATE P0001); the server's full words then go into the detail. Anything else is the
// server's words as they stand.
DbError refusal(const QByteArray &state, const QString &primary, const QString &words)
{
    // The order matters: a sentence from ConstraintWords::sentence wins over the SQLSTATE
    // sentence, which wins over the function's own text for P0001; every other failure keeps only
    // the primary text with no detail.
    if (const QString known = ConstraintWords::sentence(words); !known.isEmpty())
        return DbError(known, words);
    if (const QString plain = plainWords(state, words); !plain.isEmpty())
        return DbError(plain, words);
    if (state == "P0001")
        return DbError(primary, words);
    return DbError(primary);
}

DbError serverError(const PGresult *res, const PGconn *conn)
{
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Without a result or a primary message, the connection's own error text is all there is.
    if (!primary)
        return DbError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    const QString text = serverWords(QString::fromUtf8(primary),
                                     QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL)));
    if (state == "P0001")
        // Our own function's sentence, with where it was raised for the detail.
        return refusal(state, QString::fromUtf8(primary),
                       serverWords(text, QString::fromUtf8(PQresultErrorField(res, PG_DIAG_CONTEXT))));
    // For every other state the server's message with its detail serves both as the text and as
    // the words.
    return refusal(state, text, text);
}

// The SQLSTATE of the failed statement, from the ODBC driver's diagnostics (the PostgreSQL driver
// passes the server's own code through). QSqlError carries only the driver's native number.
QByteArray odbcState(const QSqlQuery &query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    // No result or no statement handle gives an empty state, which matches no SQLSTATE rule.
    if (!h.isValid() || !h.constData())
        return {};
    SQLHANDLE stmt = *static_cast<SQLHANDLE const *>(h.constData());
    if (!stmt)
        return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRecA(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return {};
    // Only the first diagnostic record is read.
    return QByteArray(reinterpret_cast<const char *>(state));
}

// The driver's text without its prefixes ("ERROR:  ", "Error while executing the query").
QString odbcPrimary(const QString &text)
{
    QString t = text;
    // "ERROR:  value too long;\nError while executing the query" becomes "value too long".
    t.remove(QStringLiteral("Error while executing the query"));
    if (t.startsWith(QLatin1String("ERROR:")))
        t = t.mid(6);
    t = t.trimmed();
    if (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    return t.trimmed();
}

// The ODBC driver's report of a connection that is gone: SQLSTATE class 08 (connection
// exception), 57P0x (the server shut down or ended the session), or libpq's words beneath.
bool linkFailed(const QByteArray &state, const QString &text)
{
    // On the ODBC path with no state, as linkBroken calls it, only the text tests can match.
    return state.startsWith("08") || state.startsWith("57P0") ||
           text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("could not receive data from server")) ||
           text.contains(QLatin1String("could not send data to server"));
}

} // namespace

QString Connection::lostText()
{
    return QStringLiteral("Связь с сервером БД потеряна, действие не выполнено.\n"
                          "Повторите его: программа подключится к серверу снова.");
}

void Connection::failLost(const QString &text)
{
    // Inside a transaction the action is also marked failed, so its commit rolls back.
    m_lost = true;
    if (m_txDepth > 0)
        m_txFailed = true;
    throw DbError(lostText(), text);
}

void Connection::reconnectIfLost()
{
    if (!m_lost)
        return;
    // The reconnect waits until the transaction has ended; until then every statement fails with
    // the lost-link text.
    if (m_txDepth > 0)
        // Statements after a new connection would run outside the action's transaction.
        throw DbError(lostText());
    // m_lost is cleared before open(), because open() runs the DateStyle statement through run(),
    // which would otherwise try to reconnect again.
    m_lost = false;
    try {
        open();
    } catch (const DbError &e) {
        // A failed reconnect keeps m_lost set, so the next statement tries again.
        m_lost = true;
        throw DbError(QStringLiteral("Нет связи с сервером БД:\n") + e.text());
    }
}

std::unique_ptr<ResultSet> Connection::run(const QString &sql, qint64 *affected)
{
    reconnectIfLost();
    if (!connected())
        throw DbError(QStringLiteral("Нет подключения к БД"));
    // Every statement counts as one round trip, whichever path it takes.
    ++m_roundTrips;
    if (PGconn *conn = static_cast<PGconn *>(pgconn())) {
        PGresult *res = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        // An empty statement is not an error.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
            const DbError error = serverError(res, conn);
            PQclear(res);
            // A dead link is reported as lost, with the server's detail or text kept as the
            // detail; failLost throws, so the plain error below is only thrown while the link is
            // still up.
            if (PQstatus(conn) == CONNECTION_BAD)
                failLost(error.detail().isEmpty() ? error.text() : error.detail());
            // A failed statement marks the open transaction, so its outermost commit rolls back
            // instead.
            if (m_txDepth > 0)
                m_txFailed = true;
            throw error;
        }
        if (affected)
            *affected = QByteArray(PQcmdTuples(res)).toLongLong();
        // The result is not cleared on success; it is handed to makePgResultSet.
        return makePgResultSet(res);
    }

    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // A forward-only query is enough, because the rows are read once, in order, into the packed
    // set.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        if (m_txDepth > 0)
            m_txFailed = true;
        const QString driverText =
            q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
        // The lost-link test uses both the ODBC state and the driver's text.
        if (linkFailed(odbcState(q), driverText))
            failLost(driverText);
        throw refusal(odbcState(q), odbcPrimary(driverText), driverText.trimmed());
    }
    auto rows = std::make_unique<PackedResultSet>();
    // The affected count is taken before the rows are read; for a statement that returns no rows
    // the set stays empty, with no columns.
    if (affected)
        *affected = q.numRowsAffected();
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c)
            rows->addColumn(rec.fieldName(c), kindOf(rec.field(c)));
        while (q.next()) {
            rows->beginRow();
            for (int c = 0; c < rec.count(); ++c) {
                const QVariant v = q.value(c);
                const bool null = v.isNull();
                // A NULL cell is stored as an empty array with its null flag, so it stays distinct
                // from an empty text.
                rows->addCell(null ? QByteArray() : canonicalText(v), null);
            }
        }
    }
    return rows;
}

std::unique_ptr<ResultSet> Connection::query(const QString &sql)
{
    return run(sql, nullptr);
}

qint64 Connection::execute(const QString &sql)
{
    qint64 affected = 0;
    // The returned rows are dropped; only the count is kept.
    run(sql, &affected);
    return affected;
}

bool Connection::linkBroken(const QString &driverText) const
{
    // For libpq the connection status decides; for ODBC only the error text can.
    if (PGconn *conn = static_cast<PGconn *>(pgconn()))
        return PQstatus(conn) == CONNECTION_BAD;
    return linkFailed(QByteArray(), driverText);
}

void Connection::begin()
{
    // Only the outermost begin reconnects and opens a real transaction; nested calls only raise
    // the depth.
    if (m_txDepth == 0) {
        reconnectIfLost();
        if (!connected())
            throw DbError(QStringLiteral("Нет подключения к БД"));
        ++m_roundTrips;
        if (!QSqlDatabase::database(m_name, false).transaction()) {
            const QString text = QSqlDatabase::database(m_name, false).lastError().text();
            if (!linkBroken(text))
                throw DbError(text);
            // The server went away while the program stood idle; nothing of the action has run
            // yet, so it starts again on a new connection.
            m_lost = true;
            reconnectIfLost();
            ++m_roundTrips;
            if (!QSqlDatabase::database(m_name, false).transaction())
                throw DbError(QSqlDatabase::database(m_name, false).lastError().text());
        }
        // A new outermost transaction starts unmarked.
        m_txFailed = false;
    }
    ++m_txDepth;
}

void Connection::commit()
{
    if (m_txDepth == 0)
        return;
    // An inner commit only lowers the depth; the outermost one decides.
    if (--m_txDepth > 0)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    ++m_roundTrips;
    // When any statement of the action failed, the whole action is rolled back and commit reports
    // that it was cancelled.
    if (m_txFailed) {
        db.rollback();
        m_txFailed = false;
        throw DbError(QStringLiteral("Действие отменено: одна из команд не выполнена"));
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        // When the link breaks during the commit, its outcome is unknown, so the user is told to
        // check the data and the next action reconnects.
        if (linkBroken(text)) {
            m_lost = true;
            throw DbError(QStringLiteral("Связь с сервером БД потеряна при завершении действия: "
                                         "неизвестно, записано ли оно. Проверьте данные.\n") +
                          text);
        }
        // Any other commit failure is rolled back and reported with the driver's text.
        db.rollback();
        throw DbError(text);
    }
}

void Connection::rollback()
{
    if (m_txDepth == 0)
        return;
    // After an inner rollback the outermost commit rolls back too.
    if (--m_txDepth > 0) {
        // An inner scope failed: the outer one must not commit half an action.
        m_txFailed = true;
        return;
    }
    m_txFailed = false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // With the link already gone there is nothing to roll back on the server, but the depth is
    // still set back to 0.
    if (db.isOpen()) {
        ++m_roundTrips;
        db.rollback();
    }
}
