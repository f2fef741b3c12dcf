#include "data/ConstraintWords.h"

#include <iterator>

namespace ConstraintWords {

namespace {

struct Known
{
    const char *name;
    const char *sentence;
};

// Constraints of db/schema.sql that ordinary work can run into.
const Known known[] = {
    {"stock_count_nonnegative", "Недостаточно ТМЦ на складе: остаток не может стать меньше нуля."},
    {"stock_reserve_nonnegative", "Резерв ТМЦ на складе не может стать меньше нуля."},
    {"stock_reserve_within_count",
     "Недостаточно свободного остатка ТМЦ на складе: резерв не может превышать количество на складе."},
};

} // namespace

QString sentence(const QString &serverText)
{
    for (const Known &k : known)
        if (serverText.contains(QLatin1Char('"') + QLatin1String(k.name) + QLatin1Char('"')))
            return QString::fromUtf8(k.sentence);
    return {};
}

QString readable(const QString &serverText)
{
    const QString s = sentence(serverText);
    return s.isEmpty() ? serverText : s;
}

} // namespace ConstraintWords
