#pragma once

class Dataset;
class QDateEdit;
class QLineEdit;

// The "с" … "по" boxes of a list read for a period on the server. The list's SQL holds the
// condition with the parameters d1 and d2, both days included:
//   <date> >= :d1::date and <date> < :d2::date + 1
// so that a list that grows for years never comes to the client whole.
namespace Period {

// The period a list opens with: the last three months up to today. Set without a dateChanged, so
// the caller reads the list once.
void setDefault(QDateEdit *from, QDateEdit *to);

// The boxes' period into the list's parameters d1 and d2. "с" after "по" raises InputError and
// leaves the parameters as they were.
void bind(Dataset *list, const QDateEdit *from, const QDateEdit *to);

// Reads the list again for the boxes' period and stands on the row it stood on.
void reread(Dataset *list, const QDateEdit *from, const QDateEdit *to);

// A register opened afresh: the default period, an empty search (its filter off), the list read.
void openRegister(Dataset *list, QDateEdit *from, QDateEdit *to, QLineEdit *search);

} // namespace Period
