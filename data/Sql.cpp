/*
 * Builds SQL text by writing values inline as literals. text and literal both clean strings
 * through storable and double their apostrophes. bind uses scanParameters to find each :name
 * outside quotes, comments and casts, then splices literal(value) in its place and copies the text
 * between matches unchanged. parameterNames uses the same scanner, so it lists exactly the names
 * bind asks values for.
 */
#include "data/Sql.h"

#include "data/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace Sql {

namespace {

// What a server text can hold: no NUL, and no half of a surrogate pair (a box's length limit may
// cut an emoji in two; the half left would reach the server as a replacement character).
QString storable(const QString &value)
{
    QString t;
    t.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A surrogate is kept only together with its partner; a lone half, and any NUL, is
        // dropped.
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            t += c;
            t += value[++i];
        } else if (!c.isSurrogate() && !c.isNull()) {
            t += c;
        }
    }
    return t;
}

} // namespace

QString text(const QString &value)
{
    // Typed entries are trimmed before cleaning, which literal's text branch does not do.
    QString t = storable(value.trimmed());
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString literal(const QVariant &value)
{
    // Both an invalid and a null variant give the unquoted keyword NULL.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integer types give plain digits, with no grouping or locale.
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw DbError(QStringLiteral("Недопустимое числовое значение параметра"));
        // QString::number does not depend on the locale, so the decimal point is always "."; NaN
        // and infinities raise instead of reaching the server.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        // Milliseconds are kept, and no time zone is written.
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    default: {
        // Texts go in untrimmed: a parameter is a value, not a typed entry.
        QString t = storable(value.toString());
        t.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    }
}

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks the statement and calls onParam(start, length, name) for every :name outside quotes,
// comments and casts.
template <typename F> void scanParameters(const QString &sql, F onParam)
{
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote inside the quotes stands for itself and does not close them; an unclosed
        // quote runs to the end of the statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            // A "::" cast is skipped as a whole, so "x::int" does not yield a parameter named int.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
            } else if (i + 1 < n && isNameStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                onParam(i, j - i, sql.mid(i + 1, j - i - 1));
                i = j;
            } else {
                // A colon followed by something other than a name start, as in ":1" or ":=", is
                // left in the text as it is.
                ++i;
            }
        } else {
            ++i;
        }
    }
}

} // namespace

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    scanParameters(sql, [&](int, int, const QString &name) {
        // Duplicates are found without regard to case, and the first spelling is kept.
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    });
    return names;
}

QString bind(const QString &sql, const std::function<bool(const QString &, QVariant *)> &values)
{
    QString out;
    out.reserve(sql.size() + 32);
    int copied = 0;
    scanParameters(sql, [&](int start, int length, const QString &name) {
        QVariant v;
        // values is called for every occurrence with that occurrence's spelling. A missing value
        // throws before any output is returned.
        if (!values(name, &v))
            throw DbError(QStringLiteral("Параметр %1 не задан").arg(name));
        out += QStringView(sql).mid(copied, start - copied);
        out += literal(v);
        // copied marks the end of the last parameter replaced, so the next slice starts after it.
        copied = start + length;
    });
    out += QStringView(sql).mid(copied);
    return out;
}

} // namespace Sql
