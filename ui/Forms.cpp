#include "ui/Forms.h"

#include "ui/Catalog.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"
#include "ui/WindowState.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHideEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>

static void initResources()
{
    // The resources live in a static library: nothing would pull them in otherwise.
    Q_INIT_RESOURCE(ui);
}

QIcon formIcon()
{
    static const QIcon icon = [] {
        initResources();
        return QIcon(QStringLiteral(":/Icon_1.png"));
    }();
    return icon;
}

TFormBase::TFormBase(QWidget *parent) : QDialog(parent)
{
    installValueLabelAccessibility();
}

void TFormBase::applyConventions()
{
    setWindowIcon(formIcon());
    // Every window can be resized and maximised: its layouts give the room to the grids. The size
    // it was designed with is where it starts until the user gives it another (WindowState).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
}

void TFormBase::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        WindowState::restore(this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        focusStart();
    if (!event->spontaneous())
        Platform::guard([this] {
            Catalog::applyColumnLimits(this);
            FormShow();
        });
}

void TFormBase::focusStart()
{
    if (m_startFocus && m_startFocus->isVisibleTo(this) && m_startFocus->isEnabled()) {
        m_startFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A list window starts at its rows, so that Enter opens the current one.
    for (DBGrid *grid : findChildren<DBGrid *>())
        if (grid->isVisibleTo(this) && grid->isEnabled() && grid->opensRows()) {
            grid->setFocus(Qt::OtherFocusReason);
            return;
        }
    // Else the first place a user types or moves in: an editable box or a list, never a button.
    QWidget *w = this;
    while ((w = w->nextInFocusChain()) != this) {
        if (!w->isVisibleTo(this) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->isReadOnly())
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
            qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TFormBase::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        WindowState::save(this);
        m_startFocus = nullptr;
        Platform::guard([this] { FormClose(); });
    }
}
