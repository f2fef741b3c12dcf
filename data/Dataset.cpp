/*
 * Runs a parameterised SQL text through the Connection and keeps the returned ResultSet. Rows are
 * exposed through a view: a vector of result-row indexes, filtered and sorted on the client. A
 * cursor, a view position plus a BOF flag, walks that view, and each Field reads the current row's
 * raw bytes and converts them when asked. open binds named parameters, makes the column names
 * unique without regard to case, and then builds the view. Sort and filter changes rebuild the
 * view in place. Each change emits reset and currentChanged so that models follow. displayTextOf
 * is the one text form shared by fields and grid cells.
 */
#include "data/Dataset.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Sql.h"

#include <QCollator>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Shortens fixed-point text and gives it a decimal comma: "92.500" becomes "92,5" and "10.000"
// becomes "10". Text without a dot passes through unchanged.
QString decimalComma(QByteArrayView raw)
{
    QString s = QString::fromLatin1(raw.data(), raw.size());
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Exponent forms are left as they are: chopping zeros from "1.5e10" would change its exponent.
    if (dot >= 0 && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('E'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // "-0.000" chops down to "-0", which is shown as "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QDateTime rawDateTime(QByteArrayView raw)
{
    QString s = QString::fromLatin1(raw.data(), raw.size());
    // Server form "2026-12-11 13:05:00[.123456][+03]": drop the zone, keep milliseconds.
    const qsizetype plus = s.indexOf(QLatin1Char('+'), 10);
    // The search starts at index 10, past the date part. Only a '+' zone is cut here; the
    // 23-character limit below then drops any further fraction digits.
    if (plus > 0)
        s.truncate(plus);
    // 23 characters keep "yyyy-MM-dd HH:mm:ss.zzz". Microseconds therefore lose their last three
    // digits, and a '+03' zone is already gone.
    if (s.size() > 23)
        s.truncate(23);
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    // When ISO parsing fails, only the first 19 characters are read, with an explicit
    // space-separated pattern, so milliseconds are lost.
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt;
}

} // namespace

QString displayTextOf(FieldKind kind, QByteArrayView raw, bool null)
{
    // NULL shows as an empty string whatever the kind, so NULL and an empty text look the same.
    if (null)
        return QString();
    switch (kind) {
    case FieldKind::Decimal:
    case FieldKind::Float:
        return decimalComma(raw);
    case FieldKind::Boolean:
        return ResultSet::isTrue(raw) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Date:
        // The whole raw text must be an ISO date. If it is not, the invalid date formats as an
        // empty string.
        return QDate::fromString(QString::fromLatin1(raw.data(), raw.size()), Qt::ISODate)
            .toString(QStringLiteral("dd.MM.yyyy"));
    case FieldKind::DateTime: {
        const QDateTime dt = rawDateTime(raw);
        // A timestamp at exactly midnight shows as a date only, so a date stored as a timestamp
        // reads like a date.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case FieldKind::Integer:
    case FieldKind::Time:
    case FieldKind::Text:
        break;
    }
    // Integer, Time and Text cells show their raw UTF-8 text as the server sent it.
    return QString::fromUtf8(raw.data(), raw.size());
}

// ---- Field

QString Field::name() const
{
    // A Field holds only its dataset and column. Its readers go through the dataset's current row,
    // so a Field follows the cursor, and they throw once the dataset is closed or has no current
    // record.
    return m_ds->fieldName(m_col);
}

FieldKind Field::kind() const
{
    return m_ds->fieldKind(m_col);
}

QByteArrayView Field::raw() const
{
    return m_ds->m_rows->raw(m_ds->currentRow(), m_col);
}

bool Field::isNull() const
{
    return m_ds->m_rows->isNull(m_ds->currentRow(), m_col);
}

QString Field::asString() const
{
    return displayTextOf(kind(), raw(), isNull());
}

qint64 Field::asInteger() const
{
    // NULL reads as 0, not as an error.
    if (isNull())
        return 0;
    const QByteArrayView r = raw();
    if (kind() == FieldKind::Boolean)
        return ResultSet::isTrue(r) ? 1 : 0;
    bool ok = false;
    // Integer text is parsed exactly first. Decimal text such as "2.5" falls through to the double
    // parse below and is rounded by llround, with halves going away from zero: 2.5 gives 3 and
    // -2.5 gives -3.
    const qint64 v = QByteArray(r.data(), r.size()).toLongLong(&ok);
    if (ok)
        return v;
    const double d = QByteArray(r.data(), r.size()).toDouble(&ok);
    // Text that is no number at all raises DbError naming the field.
    if (!ok)
        throw DbError(QStringLiteral("Значение поля %1 не является числом").arg(name()));
    return qint64(std::llround(d));
}

double Field::asFloat() const
{
    if (isNull())
        return 0;
    const QByteArrayView r = raw();
    if (kind() == FieldKind::Boolean)
        return ResultSet::isTrue(r) ? 1 : 0;
    bool ok = false;
    QByteArray b(r.data(), r.size());
    // A comma is read as a decimal point, so "1,5" gives 1.5 here, although asInteger would refuse
    // it.
    b.replace(',', '.');
    const double v = b.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("Значение поля %1 не является числом").arg(name()));
    return v;
}

QString Field::asDecimal() const
{
    // The raw text is returned unchanged, with every digit kept; NULL gives "0".
    if (isNull())
        return QStringLiteral("0");
    const QByteArrayView r = raw();
    return QString::fromLatin1(r.data(), r.size());
}

bool Field::asBoolean() const
{
    return !isNull() && ResultSet::isTrue(raw());
}

QDate Field::asDate() const
{
    if (isNull())
        return {};
    const QByteArrayView r = raw();
    // Only the first 10 characters are parsed, so the date part of a timestamp reads as well.
    return QDate::fromString(QString::fromLatin1(r.data(), std::min<qsizetype>(r.size(), 10)), Qt::ISODate);
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    // A Date field becomes a timestamp at midnight.
    if (kind() == FieldKind::Date)
        return QDateTime(asDate(), QTime(0, 0));
    return rawDateTime(raw());
}

QVariant Field::value() const
{
    if (isNull())
        return QVariant();
    switch (kind()) {
    case FieldKind::Integer:
        return asInteger();
    case FieldKind::Float:
        return asFloat();
    case FieldKind::Boolean:
        return asBoolean();
    case FieldKind::Date:
        return asDate();
    case FieldKind::DateTime:
        return asDateTime();
    // Decimals stay text so that no digits are lost to a double.
    case FieldKind::Decimal:
        return asDecimal();
    case FieldKind::Time:
    case FieldKind::Text:
        break;
    }
    const QByteArrayView r = raw();
    return QString::fromUtf8(r.data(), r.size());
}

// ---- Dataset

Dataset::Dataset(Connection *connection, const QString &name, const QString &sql, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    // Setting the text also reparses its parameter names.
    setSql(sql);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString &sql)
{
    m_sql = sql;
    m_paramNames = Sql::parameterNames(sql);
}

void Dataset::addSql(const QString &line)
{
    // Each added line starts on a new line of the text.
    setSql(m_sql.isEmpty() ? line : m_sql + QLatin1Char('\n') + line);
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    // Parameter names are kept in lower case, so "Id" and "ID" set the same parameter.
    m_params.insert(name.toLower(), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toLower());
}

void Dataset::open()
{
    // An open dataset ignores open, so new SQL or parameters take effect only after close (refresh
    // does both).
    if (active())
        return;
    const QString text = Sql::bind(m_sql, [this](const QString &name, QVariant *v) {
        // Parameters are looked up without regard to case. The callback returns false for a
        // parameter that was never set.
        const auto it = m_params.constFind(name.toLower());
        if (it == m_params.constEnd())
            return false;
        *v = *it;
        return true;
    });
    std::unique_ptr<ResultSet> rows = m_connection->query(text);
    m_names.clear();
    m_index.clear();
    for (int c = 0; c < rows->columnCount(); ++c) {
        QString n = rows->columnName(c);
        // Duplicate names are numbered: "id", "id" become "id", "id_1", and if "id_1" is already
        // taken, the next becomes "id_2". All checks ignore case.
        if (m_index.contains(n.toLower())) {
            // A second "id" becomes "id_1", as the designers' datasets named it.
            for (int k = 1;; ++k) {
                const QString candidate = n + QLatin1Char('_') + QString::number(k);
                if (!m_index.contains(candidate.toLower())) {
                    n = candidate;
                    break;
                }
            }
        }
        m_names.push_back(n);
        m_index.insert(n.toLower(), c);
    }
    // The rows must be in place before rebuildView, which reads them. If the view fails to build,
    // for example on an unknown sort field, the dataset returns to closed and the exception goes
    // on to the caller.
    m_rows = std::move(rows);
    try {
        rebuildView();
    } catch (...) {
        m_rows.reset();
        m_view.clear();
        throw;
    }
    // Listeners learn of the new rows first and of the cursor second.
    Q_EMIT reset();
    Q_EMIT currentChanged(recNo());
}

void Dataset::close()
{
    if (!active())
        return;
    m_rows.reset();
    m_view.clear();
    m_cur = 0;
    m_atBof = true;
    Q_EMIT reset();
    Q_EMIT currentChanged(0);
}

// Reopens the dataset and tries to land on the record with the same key value. If that record is
// gone, the old record number is restored and clamped: standing on record 5 of 8, with the key
// gone and 3 records left, it ends on record 3.
void Dataset::refresh(const QString &keyField)
{
    const int no = recNo();
    QVariant key;
    if (active() && !eof() && hasField(keyField))
        key = field(keyField).value();
    close();
    open();
    // When the key is found, locate has already placed the cursor.
    if (key.isValid() && locate(keyField, key))
        return;
    if (no > 0)
        setRecNo(no);
}

void Dataset::setSort(const QString &sort)
{
    m_sort = sort;
    if (active()) {
        // The underlying result row is remembered because rebuildView moves the cursor to the
        // first record. A cursor past the end stays at the first record.
        const int row = eof() ? -1 : currentRow();
        rebuildView();
        if (row >= 0) {
            const qsizetype at = m_view.indexOf(row);
            if (at >= 0)
                m_cur = at;
        }
        Q_EMIT reset();
        Q_EMIT currentChanged(recNo());
    }
}

void Dataset::setFilter(const QString &filter)
{
    // The filter text is stored even when filtering is off or the dataset is closed; it is applied
    // when the view is next built.
    m_filter = filter;
    if (active() && m_filtered) {
        rebuildView();
        Q_EMIT reset();
        Q_EMIT currentChanged(recNo());
    }
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (active()) {
        rebuildView();
        Q_EMIT reset();
        Q_EMIT currentChanged(recNo());
    }
}

void Dataset::rebuildView()
{
    // The view starts as every result row in server order; filtering and sorting only reorder or
    // drop these indexes.
    const int n = m_rows->rowCount();
    m_view.resize(n);
    std::iota(m_view.begin(), m_view.end(), 0);

    // The filter is compiled again on each rebuild, and its field names resolve through
    // fieldIndex, so renamed columns such as "id_1" can be used.
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        const auto resolve = [this](const QString &name) { return fieldIndex(name); };
        const auto kindOf = [this](int c) { return m_rows->kind(c); };
        const std::unique_ptr<Filter> f = Filter::compile(m_filter, resolve, kindOf);
        m_view.erase(
            std::remove_if(m_view.begin(), m_view.end(), [&](int r) { return !f->matches(*m_rows, r); }),
            m_view.end());
    }

    if (!m_sort.trimmed().isEmpty()) {
        struct Key
        {
            int col;
            bool desc;
        };
        QVector<Key> keys;
        // "name, qty DESC" gives two keys: name ascending and qty descending. Any second word
        // other than DESC means ascending, and an unknown field raises DbError.
        for (const QString &part : m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            const int col = fieldIndex(words.value(0));
            if (col < 0)
                throw DbError(QStringLiteral("Поле сортировки %1 не найдено").arg(words.value(0)));
            const bool desc =
                words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            keys.push_back({col, desc});
        }
        // Sort keys made once per row: a collation key for texts, the value for numbers.
        const ResultSet &rows = *m_rows;
        const int n = m_rows->rowCount();
        // Keys are indexed by result row, not by view position, so they are built for all n rows,
        // including rows the filter dropped.
        std::vector<std::vector<QCollatorSortKey>> textKeys(keys.size());
        std::vector<std::vector<double>> numberKeys(keys.size());
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int col = keys[k].col;
            switch (rows.kind(col)) {
            case FieldKind::Text:
                textKeys[k].reserve(n);
                for (int r = 0; r < n; ++r) {
                    const QByteArrayView v = rows.raw(r, col);
                    textKeys[k].push_back(textCollator().sortKey(QString::fromUtf8(v.data(), v.size())));
                }
                break;
            case FieldKind::Integer:
            case FieldKind::Decimal:
            case FieldKind::Float:
                numberKeys[k].resize(n);
                // NULL cells get 0 here, but the comparison below deals with NULLs before it reads
                // any key.
                for (int r = 0; r < n; ++r)
                    numberKeys[k][r] = rows.isNull(r, col) ? 0 : numberOf(rows.raw(r, col));
                break;
            // Other kinds get no prepared key and are compared from raw text each time.
            default:
                break;
            }
        }
        // A stable sort keeps server order among equal rows. NULLs come first in ascending order;
        // descending flips every comparison, so they come last.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const Key &k = keys[i];
                const bool na = rows.isNull(a, k.col), nb = rows.isNull(b, k.col);
                int c;
                if (na || nb)
                    c = na == nb ? 0 : (na ? -1 : 1); // NULLs first when ascending
                else if (!textKeys[i].empty())
                    c = textKeys[i][a].compare(textKeys[i][b]);
                else if (!numberKeys[i].empty())
                    c = numberKeys[i][a] < numberKeys[i][b] ? -1
                                                            : (numberKeys[i][a] > numberKeys[i][b] ? 1 : 0);
                else
                    c = compareValues(rows.kind(k.col), rows.raw(a, k.col), rows.raw(b, k.col));
                // The first key that tells two rows apart decides their order; later keys only
                // break ties.
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // Every rebuild leaves the cursor on the first record with the BOF flag set, and callers
    // restore their position afterwards.
    m_cur = 0;
    m_atBof = true;
}

void Dataset::setCurrent(qsizetype cur, bool atBof)
{
    // Each move emits currentChanged, even when the position stays the same.
    m_cur = cur;
    m_atBof = atBof;
    Q_EMIT currentChanged(recNo());
}

int Dataset::currentRow() const
{
    // Reading a record from a closed dataset or past the end raises DbError rather than returning
    // a default.
    if (!active())
        throw DbError(QStringLiteral("Набор данных %1 закрыт").arg(name()));
    if (eof())
        throw DbError(QStringLiteral("Набор данных %1: нет текущей записи").arg(name()));
    return m_view[m_cur];
}

void Dataset::setRecNo(int recNo)
{
    if (m_view.isEmpty())
        return;
    // recNo counts from 1 and is clamped: 0 goes to the first record, and 100 with 8 records goes
    // to record 8. An empty view ignores the call.
    setCurrent(std::clamp<qsizetype>(recNo - 1, 0, m_view.size() - 1));
}

void Dataset::first()
{
    setCurrent(0, true);
}

void Dataset::last()
{
    // On an empty view the cursor goes to position 0.
    setCurrent(std::max<qsizetype>(0, m_view.size() - 1));
}

void Dataset::next()
{
    // The cursor can move to one past the last record, the position past the end, but no further.
    if (m_cur < m_view.size())
        setCurrent(m_cur + 1);
}

void Dataset::prior()
{
    // At the first record prior leaves the position unchanged and sets the BOF flag.
    if (m_cur > 0)
        setCurrent(m_cur - 1);
    else
        setCurrent(0, true);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || !active())
        return false;
    const FieldKind kind = m_rows->kind(col);
    // A boolean is looked for as "t" or "f"; any other value is looked for as its string form in
    // UTF-8.
    const QByteArray wanted = value.typeId() == QMetaType::Bool ? QByteArray(value.toBool() ? "t" : "f")
                                                                : value.toString().toUtf8();
    // Only the current view is searched, so rows the filter dropped are never found, and the first
    // match in view order wins.
    for (qsizetype i = 0; i < m_view.size(); ++i) {
        const int r = m_view[i];
        // NULL cells never match, so locating an empty value finds nothing.
        if (m_rows->isNull(r, col))
            continue;
        const QByteArrayView cell = m_rows->raw(r, col);
        // Text must match byte for byte, case included; other kinds go through compareValues,
        // which works by field kind.
        const bool same = kind == FieldKind::Text ? cell == wanted : compareValues(kind, cell, wanted) == 0;
        if (same) {
            setCurrent(i);
            return true;
        }
    }
    return false;
}

int Dataset::fieldCount() const
{
    return int(m_names.size());
}

int Dataset::fieldIndex(const QString &name) const
{
    // Names are matched without regard to case; an unknown name gives -1.
    return m_index.value(name.toLower(), -1);
}

QString Dataset::fieldName(int column) const
{
    return m_names.value(column);
}

FieldKind Dataset::fieldKind(int column) const
{
    // A closed dataset reports every column as Text.
    return m_rows ? m_rows->kind(column) : FieldKind::Text;
}

Field Dataset::field(const QString &name) const
{
    const int col = fieldIndex(name);
    if (col < 0)
        throw DbError(QStringLiteral("%1: поле '%2' не найдено").arg(this->name(), name));
    currentRow(); // raises when there is no record
    return Field(this, col);
}

Field Dataset::field(int column) const
{
    // The column is not checked here; only the presence of a current record is.
    currentRow();
    return Field(this, column);
}

bool Dataset::isNull(int record, int column) const
{
    // record is a 0-based view position and must lie below recordCount() of an open dataset.
    return m_rows->isNull(m_view[record], column);
}

QByteArrayView Dataset::raw(int record, int column) const
{
    return m_rows->raw(m_view[record], column);
}

QString Dataset::displayText(int record, int column) const
{
    const int r = m_view[record];
    return displayTextOf(m_rows->kind(column), m_rows->raw(r, column), m_rows->isNull(r, column));
}
