/*
 * Builds filter text for list searches and applies it to a Dataset. anywhere and document turn
 * typed text into conditions, narrow joins them under a filter the list keeps, and attach wires
 * line edits to a BoxSearch. A BoxSearch saves the list's own filter when typing starts and puts
 * it back when the boxes are emptied or the window hides. again finds that BoxSearch from any of
 * its boxes: by child name on the first box or by property on the others.
 */
#include "ui/Search.h"

#include "data/Dataset.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace Search {

// Empty for blank text or no fields; otherwise one like condition per field, joined by or and
// bracketed so it can be and-ed with other conditions.
QString anywhere(const QString &text, const QStringList &fields)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty() || fields.isEmpty())
        return QString();
    // Catalog::likeText prepares the trimmed text to sit between the % wildcards.
    const QString pattern = QStringLiteral(" like '%") + Catalog::likeText(typed) + QStringLiteral("%'");
    QStringList any;
    for (const QString &field : fields)
        any << field + pattern;
    return QStringLiteral("(") + any.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString document(const QString &text, const QString &numberField, const QStringList &fields)
{
    // Nine digits at most: a document number, never more than the id column holds.
    static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
    const QString typed = text.trimmed();
    // Only 1 to 9 digits count as a number: "0042" gives numberField = 42, while "12a" or ten
    // digits fall through to anywhere.
    if (number.match(typed).hasMatch())
        return numberField + QStringLiteral(" = ") + QString::number(typed.toLongLong());
    return anywhere(typed, fields);
}

// within is bracketed and each non-empty condition is added, all joined by and: within "a=1" with
// {"", "b"} gives "(a=1) and b".
void narrow(Dataset *dataset, const QStringList &conditions, const QString &within)
{
    QStringList all;
    if (!within.isEmpty())
        all << QStringLiteral("(") + within + QStringLiteral(")");
    for (const QString &c : conditions)
        if (!c.isEmpty())
            all << c;
    // One rebuild of the view either way.
    if (all.isEmpty()) {
        dataset->setFiltered(false);
        dataset->setFilter(QString());
        return;
    }
    dataset->setFilter(all.join(QStringLiteral(" and ")));
    dataset->setFiltered(true);
}

namespace {

const char *const SearchName = "zemra_box_search";

// The search state of one group of boxes. It is a child of the first box, so it is deleted with
// it, and it is named so that again() can find it.
class BoxSearch final : public QObject
{
public:
    BoxSearch(const QList<QLineEdit *> &boxes, Dataset *dataset, std::function<QStringList()> compose)
        : QObject(boxes.first()), m_boxes(boxes), m_ds(dataset), m_compose(std::move(compose))
    {
        setObjectName(QLatin1String(SearchName));
    }

    void changed()
    {
        if (!m_ds)
            return;
        // A single non-blank box is enough to keep the search on.
        bool typed = false;
        for (const QLineEdit *box : m_boxes)
            typed = typed || !box->text().trimmed().isEmpty();
        // All boxes blank: the filter saved when the search began is restored only if a search was
        // running; otherwise the list is left alone.
        if (!typed) {
            if (m_searching) {
                // The list's own filter back as it was, switched on or off.
                m_ds->setFiltered(false);
                m_ds->setFilter(m_base);
                m_ds->setFiltered(m_baseOn);
            }
            m_searching = false;
            return;
        }
        // On the first keystroke the list's filter and its on/off state are saved once, so later
        // keystrokes narrow inside the same base.
        if (!m_searching) {
            m_base = m_ds->filter();
            m_baseOn = m_ds->filtered();
            m_searching = true;
        }
        // A saved filter that was switched off is not kept as within.
        narrow(m_ds, m_compose(), m_baseOn ? m_base : QString());
    }

    // Forgets the saved base, so changed() saves the list's current filter as the new base before
    // narrowing again.
    void again()
    {
        m_searching = false;
        changed();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Reacts only to the window's Hide. The boxes are emptied with their signals blocked, so
        // changed() runs once for all of them; returning false lets the window handle the event as
        // well.
        if (event->type() == QEvent::Hide && watched == m_boxes.first()->window()) {
            for (QLineEdit *box : m_boxes) {
                const QSignalBlocker quiet(box);
                box->clear();
            }
            Platform::guard([this] { changed(); });
        }
        return false;
    }

private:
    QList<QLineEdit *> m_boxes;
    QPointer<Dataset> m_ds;
    std::function<QStringList()> m_compose;
    bool m_searching = false;
    QString m_base;
    bool m_baseOn = false;
};

} // namespace

void attach(const QList<QLineEdit *> &boxes, Dataset *dataset, std::function<QStringList()> compose)
{
    // Needs at least one box: the first is the parent, and its window is the one watched.
    auto *search = new BoxSearch(boxes, dataset, std::move(compose));
    for (QLineEdit *box : boxes) {
        QObject::connect(box, &QLineEdit::textChanged, search,
                         [search] { Platform::guard([search] { search->changed(); }); });
        Catalog::installSearchKeys(box, dataset, false);
        // Only the first box owns the search as a child; the others reach it through this
        // property.
        if (box != boxes.first())
            box->setProperty(SearchName, QVariant::fromValue<QObject *>(search));
    }
    boxes.first()->window()->installEventFilter(search);
}

void attach(QLineEdit *box, Dataset *dataset, std::function<QStringList(const QString &text)> compose)
{
    attach(QList<QLineEdit *>{box}, dataset, [box, compose] { return compose(box->text()); });
}

void again(QLineEdit *box)
{
    // The first box finds it as its direct child by name; any other box finds it through the
    // property; a box without a search is ignored.
    QObject *found = box->findChild<QObject *>(QLatin1String(SearchName), Qt::FindDirectChildrenOnly);
    if (!found)
        found = box->property(SearchName).value<QObject *>();
    if (found)
        static_cast<BoxSearch *>(found)->again();
}

} // namespace Search
