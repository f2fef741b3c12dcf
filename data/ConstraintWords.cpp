/*
 * Turns a server's error text into a user-facing sentence. It searches the text for the
 * double-quoted name of each constraint in a fixed table, in table order, and returns the sentence
 * of the first name it finds; when no name is found, it returns an empty string.
 */
#include "data/ConstraintWords.h"

#include <iterator>

namespace ConstraintWords {

namespace {

// One table entry pairs a constraint name as the server spells it with the sentence shown instead.
// Both are static literals, and the sentence is UTF-8.
struct Known
{
    const char *name;
    const char *sentence;
};

// Constraints of db/schema.sql that ordinary work (or a faulty client) can run into.
const Known known[] = {
    {"stock_count_nonnegative", "Недостаточно ТМЦ на складе: остаток не может стать меньше нуля."},
    {"stock_reserve_nonnegative", "Резерв ТМЦ на складе не может стать меньше нуля."},
    {"stock_reserve_within_count",
     "Недостаточно свободного остатка ТМЦ на складе: резерв не может превышать количество на складе."},
    {"request_line_amounts", "Количество, выполнено и цена в строке заявки не могут быть меньше нуля."},
    {"request_line_count_bound", "Количество в строке заявки не может быть больше 99 999 999 999,9999."},
    {"ship_within_ordered", "Отгрузка не может превышать количество по заявке или стать меньше нуля."},
    {"receipt_line_price", "Цена в строке прихода не может быть меньше нуля."},
    {"issue_line_count", "Количество в строке расхода должно быть больше нуля."},
    {"purchase_line_amounts",
     "Количество в строке заявки на закупку должно быть больше нуля, цена — не меньше нуля."},
    {"shift_record_amounts", "В записи смены количество и брак не могут быть меньше нуля, брак — больше "
                             "количества, часы — от 0 до 24."},
    {"hour_record_hours", "Часы работы должны быть от 0 до 24."},
    {"person_code_unique", "Такой табельный номер уже есть у другого сотрудника."},
    {"operation_number_unique", "В техпроцессе уже есть операция с таким номером по порядку."},
    {"write_off_count_positive", "Количество для списания должно быть больше нуля."},
    {"write_off_reason_known", "Причина списания должна быть выбрана из списка."},
    {"stocktake_counted_nonnegative", "Фактическое количество не может быть меньше нуля."},
    {"stocktake_one_open_idx", "По этому складу уже ведётся инвентаризация."},
};

} // namespace

QString sentence(const QString &serverText)
{
    // The quotes must be part of the match, so a name found only as part of a longer quoted name
    // does not count. When the text names several known constraints, the entry that comes first in
    // the table wins.
    for (const Known &k : known)
        if (serverText.contains(QLatin1Char('"') + QLatin1String(k.name) + QLatin1Char('"')))
            return QString::fromUtf8(k.sentence);
    // An empty result means the text names none of the known constraints.
    return {};
}

} // namespace ConstraintWords
