/*
 * Saves and restores each named dialog's geometry and the user-set column widths of its named
 * DBGrid children in a per-user INI store. Keys are grouped first under the login set by setUser
 * and then under the dialog's object name. restore reads the geometry and hands each grid its
 * stored widths, then shrinks and moves the dialog so its frame fits the screen's available area.
 * save writes the geometry and only non-empty width sets.
 */
#include "ui/WindowState.h"

#include "data/Dataset.h"
#include "ui/DBGrid.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

// A function-local static holds the login that setUser writes and group reads; it stays empty
// until setUser is called.
QString &currentUser()
{
    static QString login;
    return login;
}

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zemra-erp"),
                     QStringLiteral("windows"));
}

// Example: login "a/b" and window "orders" give the group "a_b/orders", while an empty login gives
// "-/orders".
QString group(const QDialog *window)
{
    // Logins and window names are plain words, but a key must never take a "/" from either.
    QString login = currentUser().isEmpty() ? QStringLiteral("-") : currentUser();
    login.replace(QLatin1Char('/'), QLatin1Char('_'));
    return login + QLatin1Char('/') + window->objectName();
}

QRect freeArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitIntoScreen(QDialog *window)
{
    if (window->isMaximized())
        return;
    const QRect area = freeArea(window);
    if (!area.isValid())
        return;
    // Leave room for the title bar and frame the window manager adds around the client area.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // The height reserves at least 32 pixels for the frame even when the reported frame is
    // smaller.
    const QSize room(area.width() - std::max(frame.width(), 0), area.height() - std::max(frame.height(), 32));
    // The size shrinks to fit the room but never below the minimum size hint, which is itself
    // capped by the room.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room));
    if (size != window->size())
        window->resize(size);
    QRect frameRect = window->frameGeometry();
    if (!area.contains(frameRect)) {
        // The max keeps the clamp range valid when the frame is wider than the area. Example: with
        // an area of 0..1919 and a frame width of 2000, the upper bound is max(0, -80) = 0, so
        // left becomes 0.
        frameRect.moveLeft(std::clamp(frameRect.left(), area.left(),
                                      std::max(area.left(), area.right() - frameRect.width() + 1)));
        frameRect.moveTop(std::clamp(frameRect.top(), area.top(),
                                     std::max(area.top(), area.bottom() - frameRect.height() + 1)));
        window->move(frameRect.topLeft());
    }
}

} // namespace

namespace WindowState {

void setUser(const QString &login)
{
    currentUser() = login.trimmed();
}

QString user()
{
    return currentUser();
}

void restore(QDialog *window)
{
    if (window->objectName().isEmpty())
        return;
    QSettings s = settings();
    s.beginGroup(group(window));
    const QByteArray geometry = s.value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    // Only positive stored widths are passed on, and setUserWidths is called even when the hash is
    // empty.
    for (DBGrid *grid : window->findChildren<DBGrid *>()) {
        if (grid->objectName().isEmpty())
            continue;
        s.beginGroup(grid->objectName());
        QHash<QString, int> widths;
        for (const QString &field : s.childKeys()) {
            const int w = s.value(field).toInt();
            if (w > 0)
                widths.insert(field, w);
        }
        s.endGroup();
        grid->setUserWidths(widths);
    }
    s.endGroup();
    // Fitting runs after the geometry is restored, so stored geometry that no longer fits the
    // current screen is pulled back inside it.
    fitIntoScreen(window);
}

void save(const QDialog *window)
{
    if (window->objectName().isEmpty())
        return;
    QSettings s = settings();
    s.beginGroup(group(window));
    s.setValue(QStringLiteral("geometry"), window->saveGeometry());
    for (const DBGrid *grid : window->findChildren<DBGrid *>()) {
        if (grid->objectName().isEmpty())
            continue;
        const QHash<QString, int> widths = grid->userWidths();
        // A grid with no user widths writes nothing, so any keys stored earlier for it stay in
        // place.
        if (widths.isEmpty())
            continue;
        s.beginGroup(grid->objectName());
        for (auto it = widths.cbegin(); it != widths.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.endGroup();
    }
    s.endGroup();
}

} // namespace WindowState
