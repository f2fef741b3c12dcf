#include "data/Decimal.h"

#include <cmath>

namespace Numbers {
namespace {

// Computed by a loop so that it stays constexpr for One; n is expected to be zero or more, and
// zero or less gives 1.
constexpr __int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

constexpr __int128 One = pow10(Decimal::Scale);

// Divides by 10^n rounding halves to even.
__int128 divRound(__int128 v, int n)
{
    if (n <= 0)
        return v;
    const __int128 d = pow10(n);
    __int128 q = v / d;
    __int128 r = v % d;
    // Division truncates toward zero, so the remainder has the sign of v. Its magnitude is used
    // and the quotient steps away from zero, which makes rounding symmetric: 25 with n=1 gives
    // q=2, r=5, a tie with even q, so 2; 35 gives 4; -25 gives -2.
    const bool neg = v < 0;
    if (neg)
        r = -r;
    const __int128 twice = 2 * r;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += neg ? -1 : 1;
    return q;
}

// Expects a non-negative value; callers pass the magnitude and add the sign themselves.
QString digits(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

Decimal Decimal::fromText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const double v = t.toDouble();
        // The double is rounded to six decimals and then scaled up to Scale, so "1.5e2" becomes
        // 150000000 times 10^4 units; a non-finite value reads as zero.
        return std::isfinite(v) ? raw(__int128(std::llround(v * 1e6)) * pow10(Scale - 6)) : Decimal();
    }
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        ++i;
    }
    __int128 whole = 0;
    // Reading stops at the first character that is not a digit, and the rest is ignored: "12abc"
    // reads 12 and "abc" reads 0.
    for (; i < t.size() && t[i].isDigit(); ++i)
        whole = whole * 10 + t[i].digitValue();
    __int128 frac = 0;
    int fracDigits = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && t[i].isDigit(); ++i) {
            frac = frac * 10 + t[i].digitValue();
            ++fracDigits;
        }
    }
    __int128 units = whole * One;
    // "1.25" has two fraction digits, so 25 is scaled by 10^8; more than ten fraction digits are
    // rounded half to even instead.
    if (fracDigits <= Scale)
        units += frac * pow10(Scale - fracDigits);
    else
        units += divRound(frac, fracDigits - Scale);
    return raw(neg ? -units : units);
}

Decimal Decimal::fromInt(qint64 value)
{
    return raw(__int128(value) * One);
}

Decimal Decimal::rounded(int decimals) const
{
    // decimals is expected to be at most Scale. For 1.005 with decimals 2, the units are divided
    // by 10^8 giving 100.5, a tie rounded to even 100, so 1.00.
    return raw(divRound(m_units, Scale - decimals) * pow10(Scale - decimals));
}

QString Decimal::toFixed(int decimals, QChar separator) const
{
    const __int128 v = divRound(m_units, Scale - decimals);
    const bool neg = v < 0;
    const __int128 a = neg ? -v : v;
    const __int128 d = pow10(decimals);
    QString s = digits(a / d);
    if (decimals > 0) {
        // The fraction is padded with leading zeros to the full width: 12.05 with decimals 2 has
        // remainder 5, f is "5", and one zero is added to give "05".
        QString f = digits(a % d);
        s += separator + QString(decimals - f.size(), QLatin1Char('0')) + f;
    }
    return neg ? QLatin1Char('-') + s : s;
}

QString Decimal::toGeneral(QChar separator) const
{
    QString s = toFixed(Scale, separator);
    if (s.contains(separator)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(separator))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

double Decimal::toDouble() const
{
    // Going through the exact decimal text lets the conversion give the double nearest to the
    // decimal value.
    return toGeneral(QLatin1Char('.')).toDouble();
}

qint64 Decimal::toInteger() const
{
    // Halves go to even: 2.5 gives 2 and 3.5 gives 4.
    return qint64(divRound(m_units, Scale));
}

QString formatMask(const Decimal &value, const QString &mask)
{
    if (mask.isEmpty())
        return value.toGeneral();
    const qsizetype dot = mask.indexOf(QLatin1Char('.'));
    // The number of decimals is the count of mask characters after the first dot: "#0.000" gives
    // 3, and a mask without a dot gives 0.
    return value.toFixed(dot < 0 ? 0 : int(mask.size() - dot - 1));
}

} // namespace Numbers
