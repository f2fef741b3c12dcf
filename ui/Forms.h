#pragma once

#include <QDialog>
#include <QPointer>

// The base of every window: the conventions all windows share (icon "Icon_1", resizable with
// minimise and maximise boxes, size and column widths kept per login), the mode number Tag set by
// openers, and the activation and show handlers the platform layer runs.
class TFormBase : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBase(QWidget *parent = nullptr);

    // The mode an opener sets before showing the window (0 = opened from the menu).
    int Tag = 0;

    // Runs when the window is shown and each time it becomes active again after a window it
    // opened has closed.
    virtual void FormActivate() {}
    // Runs each time the window is shown, before FormActivate.
    virtual void FormShow() {}
    // Runs each time the window closes (is hidden).
    virtual void FormClose() {}

    // Where the keyboard starts the next time the window is shown (a chooser's search box);
    // forgotten when the window closes. Without it, a list window starts at its rows (a grid
    // whose rows open on Enter), any other window at its first box or grid in tab order.
    void setStartFocus(QWidget *widget) { m_startFocus = widget; }

protected:
    // Call at the end of the constructor, after setupUi: the window's frame and icon.
    void applyConventions();
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void focusStart();
    QPointer<QWidget> m_startFocus;
};

// The window icon of every window, from the resources.
QIcon formIcon();
