// What the accessibility tree reads of every window: each edit box, combo box and grid is named
// by its label (as buddy) or an accessible name, and a label that shows a value gives its name
// and the value it shows.
#include "tests/fixture/Fixture.h"
#include "ui/Forms.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

QList<TFormBase *> windows()
{
    QList<TFormBase *> all;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFormBase *>(w))
            all << form;
    return all;
}

// Parts of a compound control (a combo box's own edit and list, a spin box's edit, a grid's
// headers) are named through the control itself.
bool isPartOfAControl(const QWidget *w)
{
    if (qobject_cast<const QHeaderView *>(w))
        return true;
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    // A combo box's popup list lives in a window of its own.
    return w->window() && qobject_cast<const QComboBox *>(w->window()->parentWidget());
}

bool hasLabel(const QWidget *w)
{
    for (const QLabel *label : w->window()->findChildren<QLabel *>())
        if (label->buddy() == w && !label->text().isEmpty())
            return true;
    return false;
}

QString where(const QWidget *w)
{
    return QString::fromLatin1(w->window()->metaObject()->className()) + QLatin1Char('.') + w->objectName();
}

} // namespace

class TestAccessibility final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void everyBoxAndGridIsNamed()
    {
        const QList<TFormBase *> forms = windows();
        QVERIFY(forms.size() > 50);
        QStringList unnamed;
        for (TFormBase *form : forms) {
            for (QWidget *w : form->findChildren<QWidget *>()) {
                const bool box = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                                 qobject_cast<QAbstractSpinBox *>(w);
                const bool grid = qobject_cast<QAbstractItemView *>(w);
                if ((!box && !grid) || isPartOfAControl(w))
                    continue;
                if (w->accessibleName().isEmpty() && !hasLabel(w)) {
                    unnamed << where(w);
                    continue;
                }
                // A combo box reads its chosen text as its name; its label comes as a relation.
                if (qobject_cast<QComboBox *>(w))
                    continue;
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
                if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << where(w);
            }
        }
        QCOMPARE(unnamed, QStringList());
    }

    void valueLabelsGiveNameAndValue()
    {
        QStringList unread;
        int labels = 0;
        for (TFormBase *form : windows()) {
            for (QLabel *label : form->findChildren<QLabel *>()) {
                if (label->accessibleName().isEmpty() || !label->pixmap().isNull())
                    continue;
                ++labels;
                const QString kept = label->text();
                label->setText(QStringLiteral("12,5"));
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
                if (!iface || iface->text(QAccessible::Name) != label->accessibleName() ||
                    iface->text(QAccessible::Value) != QStringLiteral("12,5"))
                    unread << where(label);
                label->setText(kept);
            }
        }
        QVERIFY(labels > 10);
        QCOMPARE(unread, QStringList());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
