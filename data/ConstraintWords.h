#pragma once

#include <QString>

// The user's reading of a refused CHECK constraint. The server names the constraint in its
// message (in quotes, whatever language it speaks), so the same lookup serves libpq and ODBC.
namespace ConstraintWords {

// The sentence for the first known constraint the server's text names; empty when none.
QString sentence(const QString &serverText);

} // namespace ConstraintWords
