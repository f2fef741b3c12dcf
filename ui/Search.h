#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;
class QLineEdit;

// Searches of the registers and stock lists as dataset filters (see data/Filter.h). What a person
// types is taken literally: an apostrophe, "%" or "_" finds itself.
namespace Search {

// The text anywhere in one of the fields, without regard to case; empty for a blank text.
QString anywhere(const QString &text, const QStringList &fields);

// A register's search: a whole number typed finds the document of that number (numberField);
// other text is looked for anywhere in the fields.
QString document(const QString &text, const QString &numberField, const QStringList &fields);

// Shows the rows inside `within` (a filter the list keeps, may be empty) that meet every non-empty
// condition; with none, `within` alone (or no filter).
void narrow(Dataset *dataset, const QStringList &conditions, const QString &within = QString());

// Search as you type in a list window: each change of a box narrows the dataset to the rows that
// meet the conditions `compose` makes of the boxes' texts, inside what the list showed when the
// search began (a filter its opener set stays). Empty boxes give that back. Up and Down in a box
// move through the rows. When the window closes the boxes are emptied and the search undone.
void attach(const QList<QLineEdit *> &boxes, Dataset *dataset, std::function<QStringList()> compose);
// One box: `compose` gets its text.
void attach(QLineEdit *box, Dataset *dataset, std::function<QStringList(const QString &text)> compose);

// The window has set its list's own filter anew (as it does on activation): the boxes' search is
// applied again inside it.
void again(QLineEdit *box);

} // namespace Search
