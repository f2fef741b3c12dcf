/*
 * Implements the platform services over one process-wide State: message boxes, modal and main
 * windows, opening files, ending the program, and the guard that turns exceptions into boxes. With
 * testing off, boxes and modal windows run their own event loops over the innermost window of
 * modalStack. With testing on, boxes take queued answers and modal windows run queued scripts
 * without blocking, and each call is recorded for Testing's getters. showModal pushes each window
 * on modalStack so later boxes and windows find their parent, and runs the activation handler of
 * the window and, on return, of its opener.
 */
#include "ui/Platform.h"

#include "data/DbError.h"
#include "data/Unit6.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QUrl>

namespace Platform {
namespace {

// Testing::reset empties the answers, boxes, scripts and records and zeroes terminations; testing,
// modalStack and terminated are left as they are.
struct State
{
    bool testing = false;
    QQueue<QMessageBox::StandardButton> answers;
    QList<Testing::ShownBox> boxes;
    QList<QPair<QString, Testing::ModalScript>> scripts;
    Testing::ModalScript everyModal;
    QStringList modals;
    QStringList unscripted;
    QStringList inTransaction;
    QStringList openedFiles;
    // Modal windows now open, innermost last; an entry becomes null when its window is deleted and
    // topWindow skips it.
    QList<QPointer<QDialog>> modalStack;
    int terminations = 0;
    // Set only by terminate outside testing and never cleared: later boxes return their escape
    // button and later modal windows return 0 without being shown.
    bool terminated = false;
};

State &state()
{
    static State s;
    return s;
}

// Only records and warns; the box or window is still shown. Nothing is checked while no data
// module exists.
void checkTransaction(const QString &what)
{
    if (DataModule6 && DataModule6->ADO_DB->inTransaction()) {
        state().inTransaction << what;
        qWarning("shown while a transaction is open: %s", qPrintable(what));
    }
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The first of Yes, OK, No, Cancel that the box has: Yes|No gives Yes, OK|Cancel gives OK; OK when
// it has none of them.
QMessageBox::StandardButton defaultButton(QMessageBox::StandardButtons buttons)
{
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No, QMessageBox::Cancel})
        if (buttons & b)
            return b;
    return QMessageBox::Ok;
}

// The first of Cancel, No, OK that the box has, so Yes|No gives No and OK|Cancel gives Cancel;
// this is also the answer after the program is ended.
QMessageBox::StandardButton escapeButton(QMessageBox::StandardButtons buttons)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons & b)
            return b;
    return QMessageBox::Ok;
}

// The innermost live modal window, else whatever Qt reports as active, which may be null; boxes
// use it as their parent and showModal takes it as the opener.
QWidget *topWindow()
{
    State &s = state();
    for (qsizetype i = s.modalStack.size() - 1; i >= 0; --i)
        if (s.modalStack[i])
            return s.modalStack[i];
    return QApplication::activeWindow();
}

} // namespace

QMessageBox::StandardButton messageBox(const QString &text, const QString &caption,
                                       QMessageBox::StandardButtons buttons, Icon icon,
                                       QMessageBox::StandardButton defaultAnswer, const QString &detail)
{
    State &s = state();
    checkTransaction(text);
    // A given default counts only if the box has that button; otherwise defaultButton picks, so
    // Yes|No with OK given falls back to Yes.
    const QMessageBox::StandardButton preset =
        (buttons & defaultAnswer) && defaultAnswer != QMessageBox::NoButton ? defaultAnswer
                                                                            : defaultButton(buttons);
    // No box is shown while testing: a queued answer is used even if the box lacks that button,
    // else the preset, and the box is recorded with whether it was scripted.
    if (s.testing) {
        const bool scripted = !s.answers.isEmpty();
        const QMessageBox::StandardButton answer = scripted ? s.answers.dequeue() : preset;
        s.boxes.push_back({text, caption, icon, buttons, answer, scripted, detail});
        return answer;
    }
    if (s.terminated)
        return escapeButton(buttons);
    QMessageBox box(qtIcon(icon), caption, text, buttons, topWindow());
    box.setDefaultButton(preset);
    box.setEscapeButton(escapeButton(buttons));
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    const int r = box.exec();
    // exec returns the clicked standard button; 0, or a value that is not one of the box's
    // buttons, is read as the escape answer.
    if (r == 0 || !(buttons & QMessageBox::StandardButton(r)))
        return escapeButton(buttons);
    return QMessageBox::StandardButton(r);
}

void showError(const QString &text, const QString &detail)
{
    messageBox(text, QStringLiteral("Ошибка"), QMessageBox::Ok, Icon::Error, QMessageBox::NoButton, detail);
}

bool askDelete(const QString &text)
{
    // Enter alone must not delete: "Нет" is the default.
    return messageBox(text, QStringLiteral("Удаление"), QMessageBox::Yes | QMessageBox::No, Icon::Question,
                      QMessageBox::No) == QMessageBox::Yes;
}

bool askShortage(const QString &text)
{
    return messageBox(text, QStringLiteral("Запрос"), QMessageBox::Yes | QMessageBox::No, Icon::Question) ==
           QMessageBox::Yes;
}

void showNotice(const QString &text)
{
    messageBox(text, QStringLiteral("Сообщение"), QMessageBox::Ok, Icon::Information);
}

bool askWarning(const QString &text)
{
    // A warning asks to go on against the rule it states: "Нет" is the default.
    return messageBox(text, QStringLiteral("Внимание"), QMessageBox::Yes | QMessageBox::No, Icon::Warning,
                      QMessageBox::No) == QMessageBox::Yes;
}

void showException(const QString &text)
{
    messageBox(text, QStringLiteral("ZEMRA.ERP"), QMessageBox::Ok, Icon::Error);
}

void activate(QDialog *dialog)
{
    if (auto *form = qobject_cast<TFormBase *>(dialog))
        guard([form] { form->FormActivate(); });
}

int showModal(QDialog *dialog)
{
    State &s = state();
    // The class name from the meta-object keys scripts and records; a window class without its own
    // Q_OBJECT reports its nearest base that has one.
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    checkTransaction(cls);
    s.modals << cls;
    // Taken before the push, so the opener is the window beneath this one; a QPointer, so a
    // deleted opener is never touched afterwards.
    QPointer<QDialog> opener = qobject_cast<QDialog *>(topWindow());
    s.modalStack.push_back(dialog);
    int result = 0;
    if (s.testing) {
        Testing::ModalScript script;
        // The first script queued for the class is used and removed, so two scripts queued for one
        // class serve two showings in order.
        for (qsizetype i = 0; i < s.scripts.size(); ++i) {
            if (s.scripts[i].first == cls) {
                script = s.scripts.takeAt(i).second;
                break;
            }
        }
        if (!script)
            script = s.everyModal;
        // Result 0 before the script runs, so a script that neither accepts nor rejects leaves 0.
        dialog->setResult(0);
        dialog->show();
        activate(dialog);
        if (script)
            script(dialog);
        else
            s.unscripted << cls;
        // A window the script left open is hidden with result 0, which overrides any result set
        // without closing it.
        if (dialog->isVisible()) {
            dialog->setResult(0);
            dialog->hide();
        }
        result = dialog->result();
    } else if (!s.terminated) {
        // Queued so the activation handler runs once exec's loop has started and the window is on
        // screen.
        QTimer::singleShot(0, dialog, [dialog] { activate(dialog); });
        result = dialog->exec();
    }
    // Removes this window and also any deleted ones, wherever they stand in the stack.
    s.modalStack.removeAll(dialog);
    s.modalStack.removeAll(nullptr);
    // The opener's handler runs again only while it is still visible and the program is not
    // ending.
    if (opener && opener->isVisible() && !s.terminated)
        activate(opener);
    return result;
}

void showMain(QDialog *dialog)
{
    dialog->show();
    // While testing, activation runs at once, so a test sees its effects without an event loop.
    if (state().testing)
        activate(dialog);
    else
        QTimer::singleShot(0, dialog, [dialog] { activate(dialog); });
}

bool openFile(const QString &path)
{
    State &s = state();
    // Recorded both in testing and in real use; only real use hands the path to the desktop.
    s.openedFiles << path;
    if (s.testing)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void terminate()
{
    State &s = state();
    // Counted while testing too, but only real use sets terminated and stops the loops, so a test
    // can go on afterwards.
    ++s.terminations;
    if (s.testing)
        return;
    s.terminated = true;
    // Every running loop (modal windows included) returns; later ones return at once.
    QCoreApplication::exit(0);
}

bool terminated()
{
    return state().terminated;
}

void guard(const std::function<void()> &handler)
{
    // DbError and InputError are caught before std::exception so that each gets its own box; any
    // other throw shows the standard box with empty text.
    try {
        handler();
    } catch (const DbError &e) {
        // A refusal the user can read is an error of the plant's records; anything else is shown
        // as the server said it.
        if (e.detail().isEmpty())
            showException(e.text());
        else
            showError(e.text(), e.detail());
    } catch (const InputError &e) {
        showError(e.text());
    } catch (const std::exception &e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QString());
    }
}

namespace Testing {

void setEnabled(bool on)
{
    state().testing = on;
}

bool enabled()
{
    return state().testing;
}

void reset()
{
    State &s = state();
    s.answers.clear();
    s.boxes.clear();
    s.scripts.clear();
    s.everyModal = nullptr;
    s.modals.clear();
    s.unscripted.clear();
    s.inTransaction.clear();
    s.openedFiles.clear();
    s.terminations = 0;
}

void answerNext(QMessageBox::StandardButton answer)
{
    state().answers.enqueue(answer);
}

QList<ShownBox> shownBoxes()
{
    return state().boxes;
}

QList<ShownBox> takeShownBoxes()
{
    // Hands back the record and leaves it empty in one step.
    return std::exchange(state().boxes, {});
}

void onModal(const QString &className, ModalScript script)
{
    state().scripts.push_back({className, std::move(script)});
}

void onEveryModal(ModalScript script)
{
    state().everyModal = std::move(script);
}

QStringList shownModals()
{
    return state().modals;
}

QStringList unscriptedModals()
{
    return state().unscripted;
}

QStringList openedFiles()
{
    return state().openedFiles;
}

int terminateCount()
{
    return state().terminations;
}

QStringList shownInTransaction()
{
    return state().inTransaction;
}

} // namespace Testing
} // namespace Platform
