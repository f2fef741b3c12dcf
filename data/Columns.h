#pragma once

#include <QString>

class Connection;

// What a table column can hold, as the server declares it: the longest text of a character
// column, the digits of a numeric one. Zero means "no limit declared".
struct ColumnType
{
    int length = 0;    // character_maximum_length
    int precision = 0; // numeric_precision (total digits)
    int scale = 0;     // numeric_scale (digits after the point)

    // Digits a value may have before the point; 0 = any.
    int integerDigits() const { return precision > 0 ? precision - scale : 0; }
};

namespace Columns {

// The column "schema.table.column" of the connected database. The catalogue of our schemas is read
// once per process, on first use; an unknown name gives an empty ColumnType.
ColumnType type(Connection *connection, const QString &qualifiedName);

// Whether the number text (digits, one "," or ".", optional minus) fits the column's digits before
// the point. Digits after the point are rounded by the server and always fit.
bool fits(const ColumnType &type, const QString &numberText);

} // namespace Columns
