#pragma once

#include <QString>

class QDialog;

// What a window keeps between sessions, per login: its size, position and whether it was
// maximised, and the widths the user gave its grids' columns. Kept in the user's configuration
// folder (~/.config/zemra-erp/windows.conf), one group per login and window.
namespace WindowState {

// The login whose windows are kept; set once the connection is made (empty before: the login
// window and anything opened before it keep their state under "-").
void setUser(const QString &login);
QString user();

// Puts the window back as it was when last closed, then makes sure it lies inside the screen's
// free area (a window designed larger, or kept from a larger screen, is shrunk and moved in).
void restore(QDialog *window);
// Remembers the window's geometry and its grids' column widths.
void save(const QDialog *window);

} // namespace WindowState
