/*
 * Compiles a filter text into a tree of predicates that is then evaluated on one ResultSet row at
 * a time. Parser reads the text by recursive descent, with or binding loosest, then and, then not
 * and parentheses. Each field name is resolved once at compile time, through the caller's resolve
 * and kindOf callbacks, into a column index and kind, so matching a row never looks names up.
 * Compare nodes are the leaves; Or, And and Not own their children and short-circuit.
 * compareValues and textCollator are exported as well: numbers compare as doubles, booleans as
 * 0/1, dates and times as their ISO text, and other text by collation.
 */
#include "data/Filter.h"

#include "data/DbError.h"
#include "data/ResultSet.h"

#include <QCollator>
#include <QDate>
#include <QRegularExpression>
#include <cstdlib>

namespace {

// A view need not end in NUL, so at most 63 bytes are copied into a terminated buffer, with
// decimal commas turned into points; strtod gives 0 for text that does not read as a number.
double toNumber(QByteArrayView v)
{
    char buf[64];
    const qsizetype n = std::min<qsizetype>(v.size(), sizeof buf - 1);
    for (qsizetype i = 0; i < n; ++i)
        buf[i] = v[i] == ',' ? '.' : v[i];
    buf[n] = 0;
    return std::strtod(buf, nullptr);
}

// All drivers' boolean spellings go through isTrue, so "t" and "1" compare equal.
int toBool(QByteArrayView v)
{
    return ResultSet::isTrue(v) ? 1 : 0;
}

} // namespace

const QCollator &textCollator()
{
    // Russian collation whatever the workstation's locale, capitals and small letters together.
    static const QCollator collator = [] {
        // The function-local static is built once, on first use, with the Russian locale and
        // case-insensitive comparison.
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

double numberOf(QByteArrayView v)
{
    return toNumber(v);
}

int compareValues(FieldKind kind, QByteArrayView a, QByteArrayView b)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Float: {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldKind::Boolean:
        return toBool(a) - toBool(b);
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: {
        // YYYY-MM-DD text sorts byte by byte in date order, so no parsing is needed.
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Text leaves the switch and falls through to collation below.
    case FieldKind::Text:
        break;
    }
    const int c = textCollator().compare(QString::fromUtf8(a), QString::fromUtf8(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// Owns both operands; the right one is evaluated only when the left does not match.
class Or final : public Filter
{
public:
    Or(std::unique_ptr<Filter> l, std::unique_ptr<Filter> r) : m_l(std::move(l)), m_r(std::move(r)) {}
    bool matches(const ResultSet &rows, int row) const override
    {
        return m_l->matches(rows, row) || m_r->matches(rows, row);
    }

private:
    std::unique_ptr<Filter> m_l, m_r;
};

class And final : public Filter
{
public:
    And(std::unique_ptr<Filter> l, std::unique_ptr<Filter> r) : m_l(std::move(l)), m_r(std::move(r)) {}
    bool matches(const ResultSet &rows, int row) const override
    {
        return m_l->matches(rows, row) && m_r->matches(rows, row);
    }

private:
    std::unique_ptr<Filter> m_l, m_r;
};

class Not final : public Filter
{
public:
    explicit Not(std::unique_ptr<Filter> f) : m_f(std::move(f)) {}
    bool matches(const ResultSet &rows, int row) const override { return !m_f->matches(rows, row); }

private:
    std::unique_ptr<Filter> m_f;
};

enum class Op
{
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    IsNull,
    IsNotNull
};

// A leaf whose column, kind, operator and literal are fixed at compile time. For like, the regular
// expression is built once, and for Text columns the decoded value is kept, so matching each row
// rebuilds neither.
class Compare final : public Filter
{
public:
    Compare(int col, FieldKind kind, Op op, QByteArray value, bool valueNull)
        : m_col(col), m_kind(kind), m_op(op), m_value(std::move(value)), m_valueNull(valueNull)
    {
        if (m_op == Op::Like) {
            // "%" and "_" are wildcards; "\" makes the next character stand for itself, as the
            // server's LIKE does. Literal runs are escaped whole so that a surrogate pair (an
            // emoji) stays one character.
            const QString v = QString::fromUtf8(m_value);
            QString pattern, literal;
            for (qsizetype i = 0; i < v.size(); ++i) {
                const QChar ch = v[i];
                // A backslash at the very end has nothing to escape and is kept as a literal
                // backslash. "50\%%" gives the literal "50%" followed by ".*", and the pattern
                // becomes ^50%.*$ with the literal escaped.
                if (ch == QLatin1Char('\\') && i + 1 < v.size()) {
                    literal += v[++i];
                    continue;
                }
                if (ch != QLatin1Char('%') && ch != QLatin1Char('_')) {
                    literal += ch;
                    continue;
                }
                pattern += QRegularExpression::escape(literal);
                literal.clear();
                pattern += ch == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
            }
            pattern += QRegularExpression::escape(literal);
            // The anchors make the pattern match the whole cell, as LIKE does, not just a
            // substring.
            m_like.setPattern(QLatin1Char('^') + pattern + QLatin1Char('$'));
            // DotMatchesEverything lets % and _ cover line breaks in multi-line texts.
            m_like.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                     QRegularExpression::DotMatchesEverythingOption);
        } else if (m_kind == FieldKind::Text) {
            m_text = QString::fromUtf8(m_value);
        }
    }

    bool matches(const ResultSet &rows, int row) const override
    {
        const bool null = rows.isNull(row, m_col);
        if (m_op == Op::IsNull)
            return null;
        if (m_op == Op::IsNotNull)
            return !null;
        // Apart from is null and is not null, any comparison with a NULL cell or a null literal is
        // false, <> included.
        if (null || m_valueNull)
            return false;
        const QByteArrayView cell = rows.raw(row, m_col);
        if (m_op == Op::Like)
            return m_like.match(QString::fromUtf8(cell)).hasMatch();
        int c;
        // Equality and order on Text columns use case-insensitive code-point comparison here, not
        // the collator that compareValues uses.
        if (m_kind == FieldKind::Text)
            c = QString::fromUtf8(cell).compare(m_text, Qt::CaseInsensitive);
        else
            c = compareValues(m_kind, cell, m_value);
        switch (m_op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
        // Reached only by Like, IsNull and IsNotNull, which have already returned above.
        default:
            return false;
        }
    }

private:
    int m_col;
    FieldKind m_kind;
    Op m_op;
    QByteArray m_value;
    bool m_valueNull;
    QString m_text;
    QRegularExpression m_like;
};

// Keeps references to the caller's callbacks, so it lives only for the duration of compile.
class Parser
{
public:
    Parser(const QString &text, const std::function<int(const QString &)> &resolve,
           const std::function<FieldKind(int)> &kindOf)
        : m_text(text), m_resolve(resolve), m_kindOf(kindOf)
    {
    }

    std::unique_ptr<Filter> parse()
    {
        auto f = orExpr();
        skipBlanks();
        // Anything left after a complete expression, such as an unmatched ")", makes the whole
        // text fail.
        if (m_pos < m_text.size())
            fail();
        return f;
    }

private:
    [[noreturn]] void fail() const
    {
        throw DbError(QStringLiteral("Неверный текст фильтра: %1").arg(m_text));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // The word must end at a boundary: at "order", "or" matches the first two letters, but the
    // following "d" rejects it, and likewise "notes" is not read as not.
    bool keyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }

    // Unlike keyword, there is no boundary check, so the order in which comparison tries the
    // symbols matters.
    bool symbol(const char *s)
    {
        skipBlanks();
        const QLatin1String w(s);
        if (!m_text.mid(m_pos, w.size()).startsWith(w))
            return false;
        m_pos += w.size();
        return true;
    }

    std::unique_ptr<Filter> orExpr()
    {
        auto l = andExpr();
        // Both and and or group to the left, and and binds tighter: "a=1 or b=2 and c=3" becomes
        // Or(a=1, And(b=2, c=3)).
        while (keyword("or"))
            l = std::make_unique<Or>(std::move(l), andExpr());
        return l;
    }

    std::unique_ptr<Filter> andExpr()
    {
        auto l = factor();
        while (keyword("and"))
            l = std::make_unique<And>(std::move(l), factor());
        return l;
    }

    std::unique_ptr<Filter> factor()
    {
        // not applies to a single factor only: "not a=1 and b=2" becomes And(Not(a=1), b=2).
        if (keyword("not"))
            return std::make_unique<Not>(factor());
        if (symbol("(")) {
            auto f = orExpr();
            if (!symbol(")"))
                fail();
            return f;
        }
        return comparison();
    }

    // A name in brackets or double quotes may hold spaces and has no escape for its closing
    // character; a bare name may contain letters, digits, "_" and dots.
    QString name()
    {
        skipBlanks();
        if (m_pos < m_text.size() &&
            (m_text[m_pos] == QLatin1Char('[') || m_text[m_pos] == QLatin1Char('"'))) {
            const QChar close = m_text[m_pos] == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const qsizetype end = m_text.indexOf(close, m_pos + 1);
            if (end < 0)
                fail();
            const QString n = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return n;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_') ||
                m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        if (start == m_pos)
            fail();
        return m_text.mid(start, m_pos - start);
    }

    std::unique_ptr<Filter> comparison()
    {
        const QString field = name();
        const int col = m_resolve(field);
        // An unknown field gets its own message naming the field, rather than the general parse
        // failure.
        if (col < 0)
            throw DbError(QStringLiteral("Поле %1 не найдено").arg(field));
        const FieldKind kind = m_kindOf(col);
        if (keyword("is")) {
            const bool negated = keyword("not");
            if (!keyword("null"))
                fail();
            // is null reads no literal; the value is marked null and never compared.
            return std::make_unique<Compare>(col, kind, negated ? Op::IsNotNull : Op::IsNull, QByteArray(),
                                             true);
        }
        Op op;
        // Two-character operators are tried before their one-character prefixes; otherwise "<="
        // would read as "<" followed by a literal starting with "=", which fails.
        if (keyword("like"))
            op = Op::Like;
        else if (symbol("<>") || symbol("!="))
            op = Op::Ne;
        else if (symbol("<="))
            op = Op::Le;
        else if (symbol(">="))
            op = Op::Ge;
        else if (symbol("="))
            op = Op::Eq;
        else if (symbol("<"))
            op = Op::Lt;
        else if (symbol(">"))
            op = Op::Gt;
        else
            fail();
        bool null = false;
        QByteArray value = literal(&null);
        // A value in dd.MM.yyyy form is rewritten as yyyy-MM-dd; any other form is kept as
        // written.
        if (!null && (kind == FieldKind::Date || kind == FieldKind::DateTime)) {
            // A date written as the workstation shows it compares as the ISO text the server sends.
            const QDate d = QDate::fromString(QString::fromUtf8(value), QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                value = d.toString(Qt::ISODate).toUtf8();
        }
        return std::make_unique<Compare>(col, kind, op, value, null);
    }

    // Accepts an apostrophe-quoted text with doubled apostrophes, a #-delimited text with no
    // escapes, null, true, false, or a signed run of digits, points and commas, which toNumber
    // reads later.
    QByteArray literal(bool *null)
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail();
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            const QChar close = c;
            QString v;
            ++m_pos;
            while (true) {
                if (m_pos >= m_text.size())
                    fail();
                if (m_text[m_pos] == close) {
                    if (close == QLatin1Char('\'') && m_pos + 1 < m_text.size() &&
                        m_text[m_pos + 1] == QLatin1Char('\'')) {
                        v += close;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                v += m_text[m_pos++];
            }
            return v.toUtf8();
        }
        if (keyword("null")) {
            *null = true;
            return {};
        }
        // true and false become "t" and "f", which toBool reads for Boolean columns.
        if (keyword("true"))
            return "t";
        if (keyword("false"))
            return "f";
        const qsizetype start = m_pos;
        if (m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+'))
            ++m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.') ||
                                         m_text[m_pos] == QLatin1Char(',')))
            ++m_pos;
        if (start == m_pos)
            fail();
        return m_text.mid(start, m_pos - start).toUtf8();
    }

    QString m_text;
    qsizetype m_pos = 0;
    const std::function<int(const QString &)> &m_resolve;
    const std::function<FieldKind(int)> &m_kindOf;
};

} // namespace

// Throws DbError on the first part of the text that does not read.
std::unique_ptr<Filter> Filter::compile(const QString &text,
                                        const std::function<int(const QString &)> &resolve,
                                        const std::function<FieldKind(int)> &kindOf)
{
    return Parser(text, resolve, kindOf).parse();
}
