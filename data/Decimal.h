#pragma once

#include <QString>

namespace Numbers {

// An exact decimal for sums of money and quantities: the server's numeric texts are added without passing
// through binary floating point, so a column of kopecks sums to the kopeck. Ten decimals are kept.
class Decimal
{
public:
    static constexpr int Scale = 10;

    Decimal() = default;
    // "123.4500", "-7", "" (zero); a decimal comma reads too. Exponent forms go through double.
    static Decimal fromText(const QString &text);
    static Decimal fromInt(qint64 value);

    Decimal operator+(const Decimal &o) const { return raw(m_units + o.m_units); }
    Decimal operator-(const Decimal &o) const { return raw(m_units - o.m_units); }
    Decimal &operator+=(const Decimal &o)
    {
        m_units += o.m_units;
        return *this;
    }
    bool operator==(const Decimal &o) const { return m_units == o.m_units; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Rounded to the given decimals, halves to the even neighbour.
    Decimal rounded(int decimals) const;
    // Text with a fixed number of decimals and the given separator ("1234,50").
    QString toFixed(int decimals, QChar separator = QLatin1Char(',')) const;
    // Text without trailing zeros ("12,5", "3").
    QString toGeneral(QChar separator = QLatin1Char(',')) const;
    // The value as a double (for spreadsheet cells).
    double toDouble() const;
    // The whole number, rounded half to even.
    qint64 toInteger() const;

private:
    static Decimal raw(__int128 units)
    {
        Decimal d;
        d.m_units = units;
        return d;
    }
    __int128 m_units = 0;
};

// A number mask of the printed reports: "#0.00", "#0.000", "#0"; an empty mask prints the value
// without trailing zeros.
QString formatMask(const Decimal &value, const QString &mask);

} // namespace Numbers
