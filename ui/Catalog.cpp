/*
 * Shared helpers for catalog list and edit windows: reading the current row's id, building escaped
 * filters for search as you type, deleting rows or documents through one Action and reopening the
 * dataset at the old position, switching a list between keeping and choosing layouts, and checking
 * edit-box numbers before they are written. Several helpers attach small QObject event filters
 * parented to a widget (search keys, click choosing, the default keeper), so each filter is
 * deleted with its widget. Per-window state lives on the widgets themselves: a dynamic property
 * ties a QLineEdit to its column, and a named DefaultKeeper child holds the window's earlier
 * default button until the window is hidden.
 */
#include "ui/Catalog.h"

#include "ui/Forms.h"

#include "data/Action.h"
#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/ResultSet.h"
#include "data/Unit6.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/Forms.h"
#include "ui/Platform.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace Catalog {

int currentId(Dataset *dataset)
{
    // No dataset, a closed dataset and a position past the last row all give 0, which the delete
    // and choose helpers below read as "no row"; a real row whose id is 0 cannot be told apart
    // from these.
    if (!dataset || !dataset->active() || dataset->eof())
        return 0;
    return dataset->field(QStringLiteral("id")).asInt();
}

QString filterText(const QString &text)
{
    // Each apostrophe is doubled, so the text stays inside one quoted literal: O'Neil becomes
    // O''Neil.
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

QString likeText(const QString &text)
{
    // Each backslash, % and _ gets a backslash in front of it in one pass, so 50%_a becomes
    // 50\%\_a; filterText then doubles any apostrophes.
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return filterText(escaped);
}

void prefixSearch(Dataset *dataset, const QString &text, const QString &field, const QString &within)
{
    // Filtering goes off before the new filter is set; with empty text and no `within` it stays
    // off, so every row shows.
    dataset->setFiltered(false);
    if (text.isEmpty()) {
        if (!within.isEmpty()) {
            dataset->setFilter(within);
            dataset->setFiltered(true);
        }
        return;
    }
    // For text ab and the default field the filter is s_caption like 'ab%'; with within
    // id_inventory_items=5 it becomes (id_inventory_items=5) and s_caption like 'ab%', and the
    // parentheses keep an "or" inside within from binding to the like.
    const QString like = field + QStringLiteral(" like '") + likeText(text) + QStringLiteral("%'");
    dataset->setFilter(within.isEmpty() ? like
                                        : QStringLiteral("(") + within + QStringLiteral(") and ") + like);
    dataset->setFiltered(true);
}

namespace {

// Parented to the search box, so it is deleted with the box; the dataset is held through QPointer,
// so a deleted dataset reads as null here rather than dangling.
class SearchKeys final : public QObject
{
public:
    SearchKeys(QLineEdit *box, Dataset *dataset, bool consumeAll)
        : QObject(box), m_ds(dataset), m_consumeAll(consumeAll)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events other than key presses pass on untouched.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the search opens (or chooses) the row found, as Enter on the list does,
            // rather than pressing the window's default button ("Добавить").
            auto *box = static_cast<QWidget *>(parent());
            // Only a visible grid bound to this same dataset is asked to open its current row, and
            // the first one that succeeds swallows the key; with no such grid, or with an empty or
            // closed dataset, the key goes on to the box.
            if (m_ds && m_ds->active() && m_ds->recordCount() > 0)
                for (DBGrid *grid : box->window()->findChildren<DBGrid *>())
                    if (grid->dataset() == m_ds && grid->isVisible() && grid->openCurrent())
                        return true;
            return false;
        }
        // Up and Down are swallowed even when there is no open dataset, so the line edit never
        // moves its cursor with them.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            if (m_ds && m_ds->active()) {
                if (key->key() == Qt::Key_Up)
                    m_ds->prior();
                else if (m_ds->recNo() < m_ds->recordCount())
                    m_ds->next();
            }
            return true;
        }
        // Without consumeAll, every key other than Enter, Up and Down reaches the box as usual.
        if (!m_consumeAll)
            return false;
        // Text and Backspace edit the box; Enter and Escape belong to the window's buttons.
        // The first character as a whole: an emoji arrives as a surrogate pair.
        const QList<uint> chars = key->text().toUcs4();
        // A key held with Control does not count as text even when it carries a printable
        // character, so in this mode Control shortcuts are swallowed.
        const bool text = !chars.isEmpty() && QChar::isPrint(char32_t(chars[0])) &&
                          !(key->modifiers() & Qt::ControlModifier);
        const bool passes = text || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                            key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
                            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return !passes;
    }

private:
    QPointer<Dataset> m_ds;
    bool m_consumeAll;
};

} // namespace

void installSearchKeys(QLineEdit *box, Dataset *dataset, bool consumeAll)
{
    box->installEventFilter(new SearchKeys(box, dataset, consumeAll));
}

void reopenAt(Dataset *dataset, int recNo)
{
    dataset->close();
    dataset->open();
    if (recNo > 0)
        dataset->setRecNo(recNo);
}

void reopenOnId(Dataset *dataset, int id)
{
    // The record number is read before close, because reopening loses the position, and is used
    // only when no row with the id is found after the reopen.
    const int recNo = dataset->recNo();
    dataset->close();
    dataset->open();
    if (!dataset->locate(QStringLiteral("id"), id) && recNo > 0)
        dataset->setRecNo(recNo);
}

bool deleteCurrent(Dataset *dataset, const QString &table)
{
    const int id = currentId(dataset);
    // An id of 0 alone does not stop the delete; the dataset must also be empty or closed.
    if (id == 0 && (dataset->isEmpty() || !dataset->active()))
        return false;
    // Read before the question and the delete, since reopenAt needs the position the user was on.
    const int recNo = dataset->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить строку?")))
        return false;
    // The statement is committed through this Action; if execute throws, the scope is left before
    // commit is reached.
    Action action(DataModule6->ADO_DB);
    DataModule6->cmd_all->execute(QStringLiteral("delete from ") + table + QStringLiteral(" where id=") +
                                  QString::number(id));
    action.commit();
    reopenAt(dataset, recNo);
    return true;
}

namespace {

qint64 countOf(const QString &sql, int id)
{
    // sql holds %1 for the id; the count is read as text from the first cell, and a result with no
    // rows gives 0.
    const std::unique_ptr<ResultSet> r = DataModule6->ADO_DB->query(sql.arg(id));
    return r->rowCount() > 0 ? r->text(0, 0).toLongLong() : 0;
}

} // namespace

void deleteDocument(Dataset *dataset, const DocumentDeletion &deletion)
{
    const int id = currentId(dataset);
    if (id == 0)
        return;
    // The first count runs outside any action, so a kept document is refused before the user is
    // even asked.
    if (countOf(deletion.keptSql, id) > 0) {
        Platform::showError(deletion.refusal);
        return;
    }
    const int recNo = dataset->recNo();
    if (!Platform::askDelete(deletion.question))
        return;
    // Decided inside the action's scope but reported after it, so the error box appears only once
    // the uncommitted action has ended.
    bool refused = false;
    {
        Action action(DataModule6->ADO_DB);
        // lockSql runs as a query and linesSql as a command; either is skipped when left empty.
        if (!deletion.lockSql.isEmpty())
            DataModule6->ADO_DB->query(deletion.lockSql.arg(id));
        if (!deletion.linesSql.isEmpty())
            DataModule6->cmd_all->execute(deletion.linesSql.arg(id));
        // Counting again after the lock and the line deletion: a line taken meanwhile sets
        // refused, and then neither the line deletion nor the document deletion is committed.
        refused = countOf(deletion.keptSql, id) > 0;
        if (!refused) {
            DataModule6->cmd_all->execute(deletion.deleteSql.arg(id));
            action.commit();
        }
    }
    if (refused)
        Platform::showError(deletion.refusal);
    // Reopens in both outcomes, so the register shows the current state whether or not the
    // document went.
    reopenAt(dataset, recNo);
}

void ChooseTargets::choose(QDialog *list, int tag, Dataset *row) const
{
    // An unregistered tag leaves the list open; an empty or closed list is rejected, and a real
    // row runs the target before accept, while the chosen row is still current.
    if (!has(tag))
        return;
    if (currentId(row) == 0) {
        list->reject();
        return;
    }
    run(tag, row);
    list->accept();
}

void keepingLayout(const ListButtons &b)
{
    // Undoes chooseLayout; restoreDefault gives the window's own default button back at once
    // instead of waiting for the window to hide.
    b.add->setVisible(true);
    b.remove->setVisible(true);
    b.search->setVisible(true);
    if (b.searchLabel)
        b.searchLabel->setVisible(true);
    b.change->setText(QStringLiteral("Изменить"));
    restoreDefault(b.change->window());
}

void chooseLayout(const ListButtons &b)
{
    b.change->setText(QStringLiteral("Выбрать"));
    b.change->setVisible(true);
    // chooseDefault records the window's previous default before making `change` the default.
    chooseDefault(b.change);
    b.add->setVisible(false);
    b.remove->setVisible(false);
    b.search->setVisible(true);
    if (b.searchLabel)
        b.searchLabel->setVisible(true);
    // Cleared so each choosing session starts from an empty search.
    b.search->clear();
    // A chooser is worked from its search box: type, move with Up/Down, Enter chooses.
    if (auto *form = qobject_cast<TFormBase *>(b.search->window()))
        form->setStartFocus(b.search);
}

namespace {

// Holds the default button a window had before a chooser took the default, and gives it back
// when the window closes.
class DefaultKeeper final : public QObject
{
public:
    DefaultKeeper(QWidget *window, QPushButton *kept) : QObject(window), m_window(window), m_kept(kept)
    {
        // The object name is how of() finds the keeper again among the window's direct children;
        // chooseDefault creates one only when of() finds none.
        setObjectName(QStringLiteral("zemraDefaultKeeper"));
        window->installEventFilter(this);
    }

    static DefaultKeeper *of(QWidget *window)
    {
        return window->findChild<DefaultKeeper *>(QStringLiteral("zemraDefaultKeeper"),
                                                  Qt::FindDirectChildrenOnly);
    }

    // The kept button default again (no default at all when the window had none), and the keeper
    // gone.
    void giveBack()
    {
        // Every other push button stops being default, so only the kept one answers Enter, or none
        // when the window had no default.
        m_window->removeEventFilter(this);
        for (QPushButton *button : m_window->findChildren<QPushButton *>())
            if (button != m_kept)
                button->setDefault(false);
        if (m_kept)
            m_kept->setDefault(true);
        // Unparented first so of() no longer finds it, then deleted later, because giveBack can
        // run from inside this object's own eventFilter.
        setParent(nullptr);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a hide sent by the program, such as close() or hide(), gives the default back; a
        // spontaneous hide from the window system, such as minimising, keeps it. Returning false
        // lets the window handle the hide itself.
        if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
            giveBack();
        return false;
    }

private:
    QWidget *m_window;
    // Through QPointer, a kept button deleted in the meantime reads as null, and giveBack then
    // leaves no default at all.
    QPointer<QPushButton> m_kept;
};

} // namespace

void chooseDefault(QPushButton *button)
{
    QWidget *window = button->window();
    // A second chooser before the window closed keeps what the first one found.
    if (!DefaultKeeper::of(window)) {
        // If several buttons report themselves as default, the last one found is kept.
        QPushButton *kept = nullptr;
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->isDefault())
                kept = b;
        new DefaultKeeper(window, kept);
    }
    button->setDefault(true);
}

void restoreDefault(QWidget *window)
{
    if (DefaultKeeper *keeper = DefaultKeeper::of(window))
        keeper->giveBack();
}

Dataset *departmentTable(QObject *owner)
{
    return new Dataset(DataModule6->ADO_DB, QStringLiteral("cb_department"),
                       QStringLiteral("select * from cmn_department.department order by s_caption"), owner);
}

namespace {

class ClickChooser final : public QObject
{
public:
    ClickChooser(QLineEdit *box, std::function<void()> choose) : QObject(box), m_choose(std::move(choose))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A left-button release on an enabled box runs `choose` through Platform::guard; returning
        // false still lets the box handle the click itself.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget *>(watched)->isEnabled())
            Platform::guard(m_choose);
        return false;
    }

private:
    std::function<void()> m_choose;
};

} // namespace

void chooseOnClick(QLineEdit *box, std::function<void()> choose)
{
    new ClickChooser(box, std::move(choose));
}

bool requireFilled(const QString &text)
{
    // Text made only of whitespace counts as empty.
    if (!text.trimmed().isEmpty())
        return true;
    Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
    return false;
}

bool requireChosen(const DBLookupComboBox *lookup)
{
    const QVariant key = lookup->keyValue();
    // An invalid key, 0 or a negative number all fail; a key whose text is not a number reads as 0
    // through toLongLong and fails as well.
    if (key.isValid() && key.toLongLong() > 0)
        return true;
    Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
    return false;
}

void returnTo(Dataset *dataset, int id, int recNo)
{
    if (!dataset->active() || dataset->isEmpty())
        return;
    // The record number is tried first; locating by id happens only when the row there has another
    // id, and a failed locate falls back to the record number again.
    if (recNo > 0)
        dataset->setRecNo(recNo);
    if (id != 0 && currentId(dataset) != id && !dataset->locate(QStringLiteral("id"), id) && recNo > 0)
        dataset->setRecNo(recNo);
}

namespace {
// Name of the dynamic property that holds a box's column path; a box without this property has no
// column limits.
const char *const ColumnProperty = "zemraColumn";

ColumnType boundType(const QLineEdit *box)
{
    const QString column = box->property(ColumnProperty).toString();
    // The column type is looked up through the database connection on every call.
    return column.isEmpty() ? ColumnType() : Columns::type(DataModule6->ADO_DB, column);
}
} // namespace

void bindColumn(QLineEdit *box, const char *column)
{
    box->setProperty(ColumnProperty, QString::fromLatin1(column));
}

void applyColumnLimits(QWidget *window)
{
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        // Only bound boxes are touched, and a length of 0 or less leaves the box's maximum as it
        // was.
        if (!box->property(ColumnProperty).isValid())
            continue;
        const int length = boundType(box).length;
        if (length > 0)
            box->setMaxLength(length);
    }
}

namespace {
// The box's number; InputError "Неверное число" for a text that does not read as one.
std::optional<double> readField(const QLineEdit *box, const QString &label)
{
    const QString text = box->text().trimmed();
    // Empty text gives no number rather than an error; numberField leaves the empty case to
    // SqlNumber.
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> read = Numbers::readNumber(text);
    if (!read)
        throw InputError(QStringLiteral("Неверное число: «%1» в поле «%2»").arg(text, label));
    return read;
}
} // namespace

QString numberField(const QLineEdit *box, const QString &label)
{
    const QString text = box->text().trimmed();
    // Called only for its exception: an unreadable text stops here, before the sign and size
    // checks.
    readField(box, label);
    // A number box takes no minus sign (its keys are digits and the separator): "-5", or even
    // "-0", is no quantity, price or measure.
    if (text.startsWith(QLatin1Char('-')))
        throw InputError(QStringLiteral("Поле «%1»: число не может быть меньше нуля!").arg(label));
    // The size check runs only on non-empty text, against the column bound to the box.
    if (!text.isEmpty() && !Columns::fits(boundType(box), text))
        throw InputError(QStringLiteral("Слишком большое число: «%1» в поле «%2»").arg(text, label));
    return SqlNumber(text);
}

QString positiveField(const QLineEdit *box, const QString &label, const QString &refusal, double *value)
{
    // Zero and negative numbers get the window's own refusal; "-0" is one of them.
    const double read = readField(box, label).value_or(0);
    if (!(read > 0) || box->text().trimmed().startsWith(QLatin1Char('-')))
        throw InputError(refusal);
    // numberField runs after the refusal, so the sign and column checks still apply, and *value is
    // written only once every check has passed.
    const QString sql = numberField(box, label);
    if (value)
        *value = read;
    return sql;
}

void commaForPoint(QLineEdit *box)
{
    // textEdited fires only for edits made by the user, so the setText below does not trigger this
    // slot again; the cursor is put back because setText moves it to the end.
    QObject::connect(box, &QLineEdit::textEdited, box, [box] {
        const QString text = box->text();
        if (!text.contains(QLatin1Char('.')))
            return;
        const int pos = box->cursorPosition();
        box->setText(QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
        box->setCursorPosition(pos);
    });
}

} // namespace Catalog
