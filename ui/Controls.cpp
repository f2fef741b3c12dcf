/*
 * Input widgets and window-wide behaviours: a combo box filled from a dataset that keeps a wanted
 * key across reloads, an event filter that turns wheel turns over a focused combo into Up and Down
 * key presses, an accessibility factory that presents named labels as read-only values, and a line
 * edit that takes only digits, commas and points, whether they are typed, pasted or composed.
 * DBLookupComboBox keeps the wanted key in m_key, and m_loading stops its own clearing and index
 * changes from overwriting that key.
 */
#include "ui/Controls.h"

#include "data/Dataset.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // Index changes made outside reload and setKeyValue update the remembered key; while m_loading
    // is set they leave it alone.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading)
            m_key = index >= 0 ? itemData(index) : QVariant();
    });
}

void DBLookupComboBox::setListSource(Dataset *dataset, const QString &keyField, const QString &listField)
{
    // Every connection from the old dataset to this box is dropped, so a reset of the old dataset
    // no longer reloads the list.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    m_keyField = keyField;
    m_listField = listField;
    if (m_ds)
        connect(m_ds, &Dataset::reset, this, &DBLookupComboBox::reload);
    reload();
}

void DBLookupComboBox::reload()
{
    m_loading = true;
    // clear moves the index to -1 while m_loading is set, so m_key survives and is selected again
    // at the end.
    clear();
    if (m_ds && m_ds->active()) {
        const int key = m_ds->fieldIndex(m_keyField), list = m_ds->fieldIndex(m_listField);
        if (key >= 0 && list >= 0) {
            for (int r = 0; r < m_ds->recordCount(); ++r) {
                // The key is taken from the raw bytes as UTF-8 text, so item data are strings such
                // as "12" rather than numbers.
                const QByteArrayView k = m_ds->raw(r, key);
                addItem(m_ds->displayText(r, list), QString::fromUtf8(k.data(), k.size()));
            }
        }
    }
    m_loading = false;
    setKeyValue(m_key);
}

QVariant DBLookupComboBox::keyValue() const
{
    // Read from the current item and not from m_key, so a key missing from the list gives an
    // invalid value even while m_key still remembers it.
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

QString DBLookupComboBox::keyText(const QString &none) const
{
    const QVariant k = keyValue();
    if (!k.isValid())
        return none;
    // Numeric keys arrive as "12" or "12.000000" depending on the column.
    QString t = k.toString();
    // Trailing zeros are stripped only when there is a point: 12.000000 gives 12 and 12.500 gives
    // 12.5, while 120 stays 120.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    m_key = key;
    int found = -1;
    if (key.isValid() && !key.isNull()) {
        bool numeric = false;
        // A key that reads as a number is compared numerically, so 12 finds an item holding
        // 12.000000; other keys are compared as text. The first match wins, and no match leaves
        // the index at -1 with m_key kept.
        const double wanted = key.toString().toDouble(&numeric);
        for (int i = 0; i < count() && found < 0; ++i) {
            const QString item = itemData(i).toString();
            if (numeric ? item.toDouble() == wanted : item == key.toString())
                found = i;
        }
    }
    m_loading = true;
    setCurrentIndex(found);
    m_loading = false;
}

namespace {

class WheelStepper final : public QObject
{
public:
    WheelStepper(QObject *parent, QComboBox *combo) : QObject(parent), m_combo(combo) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts only while the combo has focus; because the filter sits on the window and on its
        // children, a wheel turn over any of them steps the combo.
        if (event->type() == QEvent::Wheel && m_combo && m_combo->hasFocus()) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            const int dy = wheel->angleDelta().y();
            if (dy != 0) {
                // A wheel turned down sends Down and a wheel turned up sends Up; the wheel event
                // is swallowed, so nothing underneath scrolls.
                QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
                QApplication::sendEvent(m_combo, &key);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QComboBox> m_combo;
};

bool allowed(QChar c)
{
    return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// A value label: its name is the accessible name it was given, its value the text it shows (a
// plain label's name would be its text, and an accessible name would hide the text altogether).
class ValueLabelAccessible final : public QAccessibleWidget
{
public:
    explicit ValueLabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface *valueLabelFactory(const QString &className, QObject *object)
{
    // Only a QLabel with a non-empty accessible name and no pixmap gets this interface; returning
    // nullptr leaves the object to the other factories.
    if (className != QLatin1String("QLabel"))
        return nullptr;
    auto *label = qobject_cast<QLabel *>(object);
    if (!label || label->accessibleName().isEmpty() || !label->pixmap().isNull())
        return nullptr;
    return new ValueLabelAccessible(label);
}

} // namespace

void installValueLabelAccessibility()
{
    // After the application's own factories, so that this one is asked first.
    static const bool installed = (QAccessible::installFactory(valueLabelFactory), true);
    Q_UNUSED(installed);
}

void installWheelStepping(QWidget *window, QComboBox *combo)
{
    auto *stepper = new WheelStepper(window, combo);
    window->installEventFilter(stepper);
    // Only children that exist at this call get the filter.
    for (QWidget *child : window->findChildren<QWidget *>())
        child->installEventFilter(stepper);
}

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // Pasted text loses its foreign characters too.
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::dropForeign);
}

void NumberEdit::dropForeign(const QString &text)
{
    QString clean;
    for (const QChar c : text)
        if (allowed(c))
            clean += c;
    if (clean != text) {
        // The cursor moves back by the number of characters removed: for a1 with the cursor at 2,
        // the text becomes 1 with the cursor at 1; std::max keeps it from going below 0.
        const int pos = cursorPosition() - int(text.size() - clean.size());
        setText(clean);
        setCursorPosition(std::max(0, pos));
    }
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    const bool printable = !t.isEmpty() && t[0].isPrint();
    // Only printable text without Control or Alt is checked, so shortcuts, Backspace and arrow
    // keys reach QLineEdit; a single foreign character drops the whole key.
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const QChar c : t)
            if (!allowed(c)) {
                event->accept();
                return;
            }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // A committed input-method string is refused whole if any of its characters is not allowed.
    for (const QChar c : event->commitString())
        if (!allowed(c)) {
            event->accept();
            return;
        }
    QLineEdit::inputMethodEvent(event);
}
