#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The stock model's arithmetic and writes, shared by every receipt into stock. All of it runs
// inside the caller's Action (one transaction per user action).
namespace Stock {

// Decimal text rounded to `decimals` places with halves to the even neighbour, digit by digit (no
// binary floating point on the way): "1.23455" -> "1.2346", "0.125" (2) -> "0.12". Takes "," or
// "." and an optional sign; gives "." and no trailing zeros. Text that is not one number raises
// InputError.
QString roundHalfEven(const QString &decimal, int decimals);

// A quantity in warehouse arithmetic: 4 places, halves to even.
inline QString quantity(const QString &decimal)
{
    return roundHalfEven(decimal, 4);
}

// Digits before the point of the server's money type (t_money, numeric(15,4)): prices, and the
// quantities kept or computed in it (a request line's material and paint need and its progress).
constexpr int MoneyDigits = 11;

// A quantity or price as typed into its box: one number, not negative (above zero when
// `positive`), rounded half-even to `decimals` places, with at most `wholeDigits` digits before the
// point, so that its column and what is computed from it hold it. A refusal is an InputError
// naming the box by its label; a window with words of its own for a number not above zero gives
// them as `notPositive`. Gives the rounded number as "." decimal text.
QString typedNumber(const QString &typed, const QString &label, int decimals, int wholeDigits, bool positive,
                    const QString &notPositive = QString());

// Receipts of one item take turns: locks the item's catalog row (taken first by every receipt,
// so the first receipt of an item into a warehouse cannot be made twice at once).
void lockItem(Connection *connection, int item);

// One part of the unit cost averaged like the price (finished goods: "gds_price", "job_price",
// "ral_price"), with the receipt's total value in that part.
struct CostPart
{
    QString column;
    QString value; // decimal text
};

struct Receipt
{
    int warehouse = 0;
    int item = 0;
    int colour = 0;   // id_ral: 0 for uncoloured stock
    QString quantity; // received quantity q, decimal text
    QString price;    // unit price p of the receipt, decimal text; or
    QString value;    // the receipt's total value (used instead of p x q when not empty)
    QList<CostPart> parts;
};

// What a receipt left behind.
struct Received
{
    QString price;       // the new unit price N, "." decimal text
    QStringList parts;   // the new unit values of the parts, in the order given
    QString onHand;      // the item's (and colour's) quantity in all warehouses afterwards
    bool newRow = false; // the warehouse had no row of the item and colour before
};

// Takes a receipt into stock, in this order: locks the item, then the stock rows of the item and
// colour (SELECT ... FOR UPDATE); reads their quantity Q and value V (sum of count x price, which
// is P x Q while all rows carry one price); N = (V + p x q) / (Q + q), rounded half-even to
// `priceDecimals`, and so each part; raises the warehouse row's count by q (the row is created
// when missing) with price N; writes N (and the parts) to every stock row of the item and colour
// and N to the item's cost_price. Q + q <= 0 raises InputError before anything is written.
Received receive(Connection *connection, const Receipt &receipt, int priceDecimals = 6);

// Takes a receipt back out of stock, the reverse of receive(): locks the item and its stock rows
// of the colour as receive() does; the warehouse row must have q free (count - reserve), else
// InputError with nothing written; lowers its count by q; with Q - q left on hand in all
// warehouses the unit values go back to (V - receipt's value) / (Q - q), rounded half-even to
// `priceDecimals`, in every row of the item and colour and (the price) in the item's cost_price;
// with nothing left they stay as they are. A price that would come out below zero (the stock
// received at the higher price was used meanwhile) is refused with InputError.
Received takeBack(Connection *connection, const Receipt &receipt, int priceDecimals = 6);

} // namespace Stock
