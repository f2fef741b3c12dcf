/*
 * Reads the server's column limits and checks a number text against them. type() fills a
 * process-wide cache from information_schema.columns the first time it is called on a connected
 * Connection, then answers from that cache. fits() uses the ColumnType that type() gives to count
 * the digits allowed before the point.
 */
#include "data/Columns.h"

#include "data/Connection.h"

#include <QHash>

namespace Columns {

namespace {

// Only character columns with a declared length and numeric columns are read; every other column
// is absent from the cache and so gets an empty ColumnType.
const char *const CatalogueSql = R"SQL(
select table_schema || '.' || table_name || '.' || column_name,
       coalesce(character_maximum_length, 0), coalesce(numeric_precision, 0), coalesce(numeric_scale, 0)
  from information_schema.columns
 where table_schema not in ('pg_catalog', 'information_schema')
   and (character_maximum_length is not null or data_type = 'numeric')
)SQL";

} // namespace

ColumnType type(Connection *connection, const QString &qualifiedName)
{
    static QHash<QString, ColumnType> catalogue;
    static bool loaded = false;
    // While there is no connection nothing is loaded and the call returns an empty ColumnType; the
    // catalogue is read on the next call that finds the database connected.
    if (!loaded && connection && connection->connected()) {
        auto rows = connection->query(QString::fromUtf8(CatalogueSql));
        for (int r = 0; r < rows->rowCount(); ++r) {
            ColumnType t;
            const auto text = [&](int c) { return QString::fromUtf8(rows->raw(r, c).toByteArray()); };
            t.length = text(1).toInt();
            t.precision = text(2).toInt();
            t.scale = text(3).toInt();
            // The key is "schema.table.column" exactly as the query builds it; a second row with
            // the same key replaces the first.
            catalogue.insert(text(0), t);
        }
        loaded = true;
    }
    return catalogue.value(qualifiedName);
}

bool fits(const ColumnType &type, const QString &numberText)
{
    const int allowed = type.integerDigits();
    // Columns without a declared precision accept any number.
    if (allowed <= 0)
        return true;
    QString t = numberText.trimmed();
    if (t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    // A comma is taken as the point before a period; for "1.234,5" the whole part is "1.234".
    int point = int(t.indexOf(QLatin1Char(',')));
    if (point < 0)
        point = int(t.indexOf(QLatin1Char('.')));
    QString whole = point < 0 ? t : t.left(point);
    // Leading zeros are not counted: "-00123,45" gives whole "123", which fits numeric(5,2) since
    // 5−2 = 3 digits are allowed.
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // The server rounds the fraction to the column's scale, which can carry into the whole part
    // (9.999 in numeric(3,2)); such a value fails there, and the readable message covers it.
    return whole.size() <= allowed;
}

} // namespace Columns
