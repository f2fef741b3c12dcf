/*
 * Decimal arithmetic and SQL for the stock model. roundHalfEven works on decimal text digit by
 * digit, and quantity and typedNumber build on it. receive and takeBack follow one pattern:
 * amountsOf turns the receipt into SQL number text, and lockItem takes the item's catalog row. One
 * SELECT ... FOR UPDATE over the item's stock rows of the colour then computes the on-hand total
 * and every new average on the server. A single multi-statement request writes the warehouse row,
 * the other rows and cost_price. Every check runs before any write, so a refusal leaves only the
 * locks, which the caller's transaction holds.
 */
#include "warehouse/Stock.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"

#include <QRegularExpression>

namespace Stock {

namespace {

// Reads column col of the first result row as UTF-8 text. Each query here aggregates without GROUP
// BY, so it returns exactly one row.
QString text(const ResultSet &rows, int col)
{
    const QByteArrayView v = rows.raw(0, col);
    return QString::fromUtf8(v.data(), v.size());
}

} // namespace

QString roundHalfEven(const QString &decimal, int decimals)
{
    // Captures the sign, the whole digits and the fraction digits, with either "." or "," as the
    // point. Exponents, inner spaces and thousands separators do not match.
    static const QRegularExpression shape(QStringLiteral(R"(^([-+]?)(\d*)(?:[.,](\d*))?$)"));
    const QRegularExpressionMatch m = shape.match(decimal.trimmed());
    // Refuses text with no digits at all, such as "", "-" or ".". "5." and ".5" pass with one side
    // empty.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw InputError(QStringLiteral("Неверное число: «%1»").arg(decimal.trimmed()));
    const bool negative = m.captured(1) == QLatin1String("-");
    QString whole = m.captured(2);
    QString frac = m.captured(3);

    // Only a fraction longer than the wanted places is rounded. A shorter one passes through
    // unchanged apart from the trimming below.
    if (frac.size() > decimals) {
        const QString rest = frac.mid(decimals);
        frac.truncate(decimals);
        // Joins all kept digits into one string so that a carry can run from the fraction into the
        // whole part. "0" is used when both parts are empty, as for ".5" at 0 places.
        QString digits = whole + frac;
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        // tail is true when any dropped digit after the first is non-zero, which makes a first
        // dropped 5 more than an exact half.
        bool tail = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            tail = tail || rest[i] != QLatin1Char('0');
        const QChar first = rest[0];
        const bool odd = (digits.back().digitValue() % 2) != 0;
        // Rounds up above half, or at an exact half when the last kept digit is odd. Example:
        // "1.23455" to 4 places gives digits "12345", dropped "5", no tail and 5 odd, so it
        // becomes "12346". "0.125" to 2 places gives digits "012"; 2 is even, so it stays.
        const bool up = first > QLatin1Char('5') || (first == QLatin1Char('5') && (tail || odd));
        if (up) {
            // Carries from the right: each 9 becomes 0 until a digit can be raised by one. If
            // every digit was 9, a 1 is prepended; for example "9.995" to 2 places gives "1000",
            // split into "10" and "00".
            qsizetype i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                digits.prepend(QLatin1Char('1'));
        }
        // The last `decimals` digits form the fraction again. With 0 places the fraction is empty
        // and everything goes to the whole part.
        whole = digits.left(digits.size() - decimals);
        frac = digits.right(decimals);
    }
    // Drops trailing fraction zeros and leading whole zeros, so "10.00" gives "10" and "007.50"
    // gives "7.5".
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    // A result of zero never carries the sign: "-0.001" to 2 places gives "0".
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString typedNumber(const QString &typed, const QString &label, int decimals, int wholeDigits, bool positive,
                    const QString &notPositive)
{
    const QString text = typed.trimmed();
    // Text that Numbers::readNumber does not accept is refused here, with the box named by its
    // label.
    if (!Numbers::readNumber(text))
        throw InputError(QStringLiteral("Неверное число: «%1» в поле «%2»").arg(text, label));
    // Rounds before the checks, so a positive value too small for the places becomes "0" and is
    // refused as not above zero. For example, "0.00004" at 4 places gives "0".
    const QString value = roundHalfEven(text, decimals);
    // The sign as typed: "-0" rounds to "0" but is no price.
    if (text.startsWith(QLatin1Char('-')) || (positive && value == QLatin1String("0"))) {
        if (positive && !notPositive.isEmpty())
            throw InputError(notPositive);
        throw InputError(positive ? QStringLiteral("Поле «%1»: число должно быть больше нуля!").arg(label)
                                  : QStringLiteral("Поле «%1»: число не может быть меньше нуля!").arg(label));
    }
    // Whole digits are counted after rounding and after leading zeros are removed. So "00012.5"
    // counts 2, and "99.995" at 2 places carries to "100" and counts 3.
    if (value.section(QLatin1Char('.'), 0, 0).size() > wholeDigits)
        throw InputError(QStringLiteral("Поле «%1»: слишком большое число!").arg(label));
    return value;
}

void lockItem(Connection *connection, int item)
{
    // FOR NO KEY UPDATE conflicts with itself, so a second transaction locking the same item waits
    // here until the first commits or rolls back.
    connection->execute(
        QStringLiteral(
            R"SQL(SELECT id FROM cmn_inventory_items.inventory_items WHERE id=%1 FOR NO KEY UPDATE)SQL")
            .arg(item));
}

namespace {

// A receipt's quantity in SQL, and the unit values it averages (the price, then its cost parts)
// with the receipt's value in each: what receiving adds and taking back removes.
struct Amounts
{
    // The SQL text of q, rounded to 4 places.
    QString quantity;
    // Parallel lists: columns[0] is always "price", followed by each part's column, and values[i]
    // is the receipt's value for columns[i].
    QStringList columns, values;
};

Amounts amountsOf(const Receipt &receipt)
{
    static const QStringList costColumns{QStringLiteral("gds_price"), QStringLiteral("job_price"),
                                         QStringLiteral("ral_price")};
    Amounts a;
    a.quantity = SqlNumber(quantity(receipt.quantity));
    a.columns << QStringLiteral("price");
    // A given total value wins. Otherwise the value is the product q*p, left in the SQL for the
    // server to compute, with p rounded to 12 places.
    a.values << (receipt.value.isEmpty()
                     ? a.quantity + QLatin1Char('*') + SqlNumber(roundHalfEven(receipt.price, 12))
                     : SqlNumber(roundHalfEven(receipt.value, 12)));
    for (const CostPart &part : receipt.parts) {
        // Part columns go into the SQL text unquoted, so only the three known names pass. Any
        // other name throws DbError before anything is locked.
        if (!costColumns.contains(part.column))
            throw DbError(QStringLiteral("Неизвестная часть себестоимости: ") + part.column);
        a.columns << part.column;
        a.values << SqlNumber(roundHalfEven(part.value, 12));
    }
    return a;
}

} // namespace

Received receive(Connection *connection, const Receipt &receipt, int priceDecimals)
{
    // The unit values averaged: the price and the parts, each (V + receipt's value) / (Q + q).
    const Amounts amounts = amountsOf(receipt);
    const QString &q = amounts.quantity;
    const QStringList &columns = amounts.columns, &values = amounts.values;
    const QString warehouse = QString::number(receipt.warehouse);
    const QString item = QString::number(receipt.item);
    const QString colour = QString::number(receipt.colour);
    // Q + q as an SQL expression over the locked rows; coalesce counts a missing stock row as 0.
    const QString onHand = QStringLiteral("coalesce(sum(r.count), 0) + ") + q;
    QString averages, read;
    // Builds one CASE per value column, giving null when Q + q is not above zero. Example: Q = 10
    // at price 100 (V = 1000) and a receipt of q = 5 worth 650 gives (1000 + 650) / 15 = 110.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        averages += QStringLiteral(
                        ",\n       case when %1 > 0 then (coalesce(sum(r.count * r.%2), 0) + %3) / (%1) end")
                        .arg(onHand, columns[i], values[i]);
        read += QStringLiteral(", s.") + columns[i];
    }

    // The item first (receipts of an item take turns, see lockItem); the next statement sees what
    // the receipt it may have waited for wrote. Then the item's stock rows are locked before P and
    // Q are read: nobody moves the item's stock until commit.
    lockItem(connection, receipt.item);
    // In the result, column 0 is the number of rows in this warehouse, column 1 is Q + q, and
    // columns 2 onward are the averages in the order of columns.
    const std::unique_ptr<ResultSet> rows =
        connection->query(QStringLiteral(R"SQL(select count(*) filter (where r.id_stock = %1), %2%3
  from (select s.id_stock, s.count%4 from stk_stocks.stock s
         where s.id_ii = %5 and s.id_ral = %6 for update) r)SQL")
                              .arg(warehouse, onHand, averages, read, item, colour));
    Received out;
    out.onHand = roundHalfEven(text(*rows, 1), 6);
    // A null average means Q + q <= 0. Only locks have been taken at this point, so the refusal
    // writes nothing.
    if (rows->isNull(0, 2))
        throw InputError(QStringLiteral("Строка не принята: количество ТМЦ на складах после приёма "
                                        "(%1) должно быть больше нуля.")
                             .arg(QString(out.onHand).replace(QLatin1Char('.'), QLatin1Char(','))));
    // If the warehouse has no row of the item and colour yet, the row is inserted rather than
    // updated.
    out.newRow = text(*rows, 0).toLongLong() == 0;
    QStringList written; // the new unit values in SQL form
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Each average is rounded half-even to priceDecimals on the client. The first becomes the
        // price, and the rest fill parts in the receipt's order.
        const QString average = roundHalfEven(text(*rows, int(2 + i)), priceDecimals);
        if (i == 0)
            out.price = average;
        else
            out.parts << average;
        written << SqlNumber(average);
    }
    // The new price in SQL form, the only value that cost_price receives.
    const QString n = written.first();

    // sets assigns every new value. changed is true for a row that differs in any of them, so the
    // broad update touches only rows that need it. The warehouse row, already written by the first
    // statement, is skipped.
    QString sets, changed;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sets += (i ? QStringLiteral(", ") : QString()) + columns[i] + QLatin1Char('=') + written[i];
        changed += (i ? QStringLiteral(" OR ") : QString()) + columns[i] + QStringLiteral("<>") + written[i];
    }
    // The writes go in one request, in their order; the first refused stops the rest.
    const QString rowWrite =
        out.newRow
            ? QStringLiteral(
                  R"SQL(INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, %5)VALUES(%1, %2, %3, %4, %6))SQL")
                  .arg(warehouse, item, colour, q, columns.join(QStringLiteral(", ")),
                       written.join(QStringLiteral(", ")))
            : QStringLiteral(
                  R"SQL(UPDATE stk_stocks.stock SET count=count+%4, %5 WHERE id_stock=%1 AND id_ii=%2 AND id_ral=%3)SQL")
                  .arg(warehouse, item, colour, q, sets);
    // Every warehouse's row of the item carries the new values; rows that have them already are left.
    const QString priceWrite =
        QStringLiteral(R"SQL(UPDATE stk_stocks.stock SET %1 WHERE id_ii=%2 AND id_ral=%3 AND (%4))SQL")
            .arg(sets, item, colour, changed);
    // cost_price takes only the price, not the parts.
    const QString costWrite =
        QStringLiteral(R"SQL(UPDATE cmn_inventory_items.inventory_items set cost_price = %1 WHERE id=%2)SQL")
            .arg(n, item);
    connection->execute(rowWrite + QLatin1Char(';') + priceWrite + QLatin1Char(';') + costWrite);
    return out;
}

Received takeBack(Connection *connection, const Receipt &receipt, int priceDecimals)
{
    // Same steps as receive(), but amounts.values here hold what is subtracted.
    const Amounts amounts = amountsOf(receipt);
    const QString &q = amounts.quantity;
    const QStringList &columns = amounts.columns, &values = amounts.values;
    const QString warehouse = QString::number(receipt.warehouse);
    const QString item = QString::number(receipt.item);
    const QString colour = QString::number(receipt.colour);
    // The unit values as they were before the receipt: (V - its value) / (Q - q), none when
    // nothing is left.
    const QString left = QStringLiteral("coalesce(sum(r.count), 0) - (%1)").arg(q);
    QString averages, read;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        averages +=
            QStringLiteral(
                ",\n       case when %1 > 0 then (coalesce(sum(r.count * r.%2), 0) - (%3)) / (%1) end")
                .arg(left, columns[i], values[i]);
        read += QStringLiteral(", s.") + columns[i];
    }
    // Locked in the order receive() locks: the item, then its stock rows.
    lockItem(connection, receipt.item);
    // Column 0 is the amount free in this warehouse (count minus reserve, or 0 without a row).
    // Column 1 is Q - q over all warehouses, and columns 2 onward are the earlier averages.
    const std::unique_ptr<ResultSet> rows = connection->query(
        QStringLiteral(
            R"SQL(select coalesce(sum(r.count - r.reserve) filter (where r.id_stock = %1), 0), %2%3
  from (select s.id_stock, s.count, s.reserve%4 from stk_stocks.stock s
         where s.id_ii = %5 and s.id_ral = %6 for update) r)SQL")
            .arg(warehouse, left, averages, read, item, colour));
    const auto shown = [](const QString &number) {
        return roundHalfEven(number, 6).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    const QString free = text(*rows, 0);
    // The server compares the free amount with q as numeric, not as text, and returns "1" when
    // enough is free. Example: 3 free with q = 5 gives "0" and the refusal.
    const std::unique_ptr<ResultSet> enough =
        connection->query(QStringLiteral("select ((%1)::numeric >= (%2)::numeric)::int").arg(free, q));
    if (enough->text(0, 0) != QLatin1String("1"))
        throw InputError(QStringLiteral("Приём не отменён: на складе свободно %1, а отменить нужно %2.")
                             .arg(shown(free), shown(quantity(receipt.quantity))));
    Received out;
    out.onHand = roundHalfEven(text(*rows, 1), 6);
    // When Q - q is at or below zero, every average is null. Then only the count is lowered and
    // the prices stay.
    const bool someLeft = !rows->isNull(0, 2);
    QStringList written;
    if (someLeft) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString average = roundHalfEven(text(*rows, int(2 + i)), priceDecimals);
            // Example: Q = 10 worth V = 600 and a receipt of q = 5 worth 650 gives (600 - 650) / 5
            // = -10, which is refused before anything is written.
            if (average.startsWith(QLatin1Char('-')))
                throw InputError(
                    QStringLiteral("Приём не отменён: цена ТМЦ после отмены стала бы меньше нуля "
                                   "(принятое уже израсходовано)."));
            if (i == 0)
                out.price = average;
            else
                out.parts << average;
            written << SqlNumber(average);
        }
    }
    // The warehouse row's count drops by q, and the row stays even when its count reaches zero.
    QString sql =
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.stock SET count=count-(%4) WHERE id_stock=%1 AND id_ii=%2 AND id_ral=%3)SQL")
            .arg(warehouse, item, colour, q);
    // Only when stock is left are the new unit values written to every row of the item and colour,
    // and the price to cost_price, in the same request.
    if (someLeft) {
        QString sets, changed;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            sets += (i ? QStringLiteral(", ") : QString()) + columns[i] + QLatin1Char('=') + written[i];
            changed +=
                (i ? QStringLiteral(" OR ") : QString()) + columns[i] + QStringLiteral("<>") + written[i];
        }
        sql += QLatin1Char(';') +
               QStringLiteral(R"SQL(UPDATE stk_stocks.stock SET %1 WHERE id_ii=%2 AND id_ral=%3 AND (%4))SQL")
                   .arg(sets, item, colour, changed) +
               QLatin1Char(';') +
               QStringLiteral(
                   R"SQL(UPDATE cmn_inventory_items.inventory_items set cost_price = %1 WHERE id=%2)SQL")
                   .arg(written.first(), item);
    }
    connection->execute(sql);
    return out;
}

} // namespace Stock
