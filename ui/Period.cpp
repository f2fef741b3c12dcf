/*
 * Free functions that keep a list's "с" and "по" date boxes in step with its server parameters d1
 * and d2. openRegister is the entry for a fresh window: it sets the default period quietly, clears
 * the search box, drops the search filter, then calls reread, which binds the period and reads the
 * list.
 */
#include "ui/Period.h"

#include "data/Dataset.h"
#include "data/DbError.h"
#include "ui/Catalog.h"
#include "ui/Search.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>

namespace Period {

void setDefault(QDateEdit *from, QDateEdit *to)
{
    // The blockers stop these two setDate calls from firing dateChanged handlers, which would read
    // the list before the caller does.
    const QSignalBlocker blockFrom(from), blockTo(to);
    const QDate today = QDate::currentDate();
    from->setDate(today.addMonths(-3));
    to->setDate(today);
}

void bind(Dataset *list, const QDateEdit *from, const QDateEdit *to)
{
    if (to->date() < from->date())
        throw InputError(QStringLiteral("Начало периода позже его конца!"));
    list->setParam(QStringLiteral("d1"), from->date());
    list->setParam(QStringLiteral("d2"), to->date());
}

void reread(Dataset *list, const QDateEdit *from, const QDateEdit *to)
{
    bind(list, from, to);
    // An open list is read again on the current row's id, so the user stays where they were; a
    // closed one is simply opened.
    if (list->active())
        Catalog::reopenOnId(list, Catalog::currentId(list));
    else
        list->open();
}

void openRegister(Dataset *list, QDateEdit *from, QDateEdit *to, QLineEdit *search)
{
    setDefault(from, to);
    {
        const QSignalBlocker quiet(search);
        search->clear();
    }
    Search::narrow(list, {});
    reread(list, from, to);
}

} // namespace Period
