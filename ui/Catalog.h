#pragma once

#include <QHash>
#include <QString>
#include <functional>

class Dataset;
class DBLookupComboBox;
class QLineEdit;
class QDialog;
class QObject;
class QPushButton;
class QWidget;

// The mechanics every catalog list and edit window shares.
namespace Catalog {

// The id of the dataset's current row; 0 when the list is closed or empty.
int currentId(Dataset *dataset);

// A text typed by the user as it may stand inside a quoted filter literal.
QString filterText(const QString &text);

// A text typed by the user as it may stand inside a quoted "like" pattern of a filter: it matches
// itself only ("%", "_" and "\" escaped, apostrophes doubled), so that a search for "100%" or
// "a_b" finds just those.
QString likeText(const QString &text);

// Search as you type: empty text switches the filter off; otherwise the filter becomes
// "<field> like '<text>%'" (the text taken literally, see likeText) and is switched on.
// A list that shows a part of its dataset (`within`, a filter such as "id_inventory_items=5")
// searches inside that part: empty text leaves `within` as the filter, and a search is joined to
// it with "and".
void prefixSearch(Dataset *dataset, const QString &text, const QString &field = QStringLiteral("s_caption"),
                  const QString &within = QString());

// Up and Down in the search box move the dataset to the previous or next row. With consumeAll,
// every other key that is not text (Left, Right, Home, Delete, ...) is swallowed as well, so only
// typed characters and Backspace edit the box.
void installSearchKeys(QLineEdit *box, Dataset *dataset, bool consumeAll);

// "Удалить строку?": on Yes deletes the current row ("delete from <table> where id=<id>") in one
// action, reopens the dataset and returns to the same record number (the last row when it is
// past the end). An empty list does nothing. Returns true when a row was deleted.
bool deleteCurrent(Dataset *dataset, const QString &table);

// A register's document that goes with its lines, unless some of them were taken further
// (accepted, received, taken into another document). Every statement gets the id as %1.
struct DocumentDeletion
{
    QString question; // asked before anything is written
    QString refusal;  // shown when a line keeps the document
    QString keptSql;  // counts the lines that keep it
    QString lockSql;  // optional: takes the document's row first
    QString linesSql; // optional: deletes the lines that go before the document
    QString deleteSql;
};

// Deletes the register's current document: refuses when a line keeps it, asks, then in one
// action takes the row, deletes the free lines, counts again (another workstation may have
// taken a line after the question) and deletes the document, or rolls back and refuses.
// Reopens the register at the same record number.
void deleteDocument(Dataset *dataset, const DocumentDeletion &deletion);

// Closes and reopens the dataset, then returns to the record number (clamped).
void reopenAt(Dataset *dataset, int recNo);

// Reopens the dataset and stands on the row with that id (else on the same record number).
void reopenOnId(Dataset *dataset, int id);

// Choose mode: what a list writes back into the window that opened it, by the opener's Tag
// number. The opener's unit registers its target once (in its constructor):
//   Form3->ChooseTargets.set(44, [](Dataset *row) { ...write row's id and name into Form44... });
// The list calls run(Tag, dataset) on "Выбрать"; an unknown Tag does nothing.
class ChooseTargets
{
public:
    using Target = std::function<void(Dataset *row)>;
    void set(int tag, Target target) { m_targets.insert(tag, std::move(target)); }
    bool has(int tag) const { return m_targets.contains(tag); }
    // Writes the current row into the opener registered for tag; false when there is none.
    bool run(int tag, Dataset *row) const
    {
        const auto it = m_targets.constFind(tag);
        if (it == m_targets.constEnd())
            return false;
        (*it)(row);
        return true;
    }
    // "Выбрать" of a list: for a registered tag, writes the current row into the opener and closes
    // the list (an empty list just closes); an unknown tag does nothing.
    void choose(QDialog *list, int tag, Dataset *row) const;

private:
    QHash<int, Target> m_targets;
};

// The controls of a list that also serves choose mode.
struct ListButtons
{
    QPushButton *add;
    QPushButton *change;
    QPushButton *remove;
    QLineEdit *search;
    QWidget *searchLabel; // may be null
};
// Keeping: "Добавить", "Удалить" and the search box shown, `change` captioned "Изменить", the
// window's own default button back (see chooseDefault).
void keepingLayout(const ListButtons &b);
// Choosing: `change` captioned "Выбрать", shown and default (see chooseDefault); "Добавить" and
// "Удалить" hidden; the search box shown and cleared.
void chooseLayout(const ListButtons &b);

// A window opened to choose makes `button` ("Выбрать") its default button, so that Enter in its
// search box chooses. The default button the window had before comes back by itself when the
// window closes (or at once through restoreDefault), so that the same window kept from the menu
// afterwards answers Enter as it was designed to.
void chooseDefault(QPushButton *button);
// Puts back at once the default button a chooser took from the window; nothing when none was.
void restoreDefault(QWidget *window);

// The departments table of an edit window's look-up, sorted by name.
Dataset *departmentTable(QObject *owner);

// A read-only box that chooses on a left click, as its "..." button does: `choose` runs (through
// the handler wrapper) when the enabled box is clicked.
void chooseOnClick(QLineEdit *box, std::function<void()> choose);

// "Все поля должны быть заполнены!" when the trimmed text is empty; returns false then.
bool requireFilled(const QString &text);

// The same message when nothing is chosen in the look-up; returns false then.
bool requireChosen(const DBLookupComboBox *lookup);

// Back to the row an edit started from: the record number when that row still has the id, else
// the row with the id, else the record number (clamped).
void returnTo(Dataset *dataset, int id, int recNo);

// Ties an edit box to the table column it is written into ("schema.table.column"): when its
// window is shown the box takes the column's length as its maximum, and numberField() refuses a
// number with more digits before the point than the column holds.
void bindColumn(QLineEdit *box, const char *column);
// Applies the bound columns' lengths to the window's edit boxes (TFormBase runs it on show).
void applyColumnLimits(QWidget *window);

// The number in a number box in its SQL form (SqlNumber; empty text gives "0"). A text that does
// not read as one number ("1,2,3", "," alone, "1e308", "NaN") raises InputError "Неверное число:
// ..." naming the field by its label, so the handler stops before anything is written; so does a
// number with a minus sign, "-0" among them ("Поле «...»: число не может быть меньше нуля!"), and a
// number too large for the box's bound column ("Слишком большое число: ...").
QString numberField(const QLineEdit *box, const QString &label);

// A quantity or price box that must hold a number above zero: numberField, then `refusal` as an
// InputError for zero or a negative number. The number read is stored in *value when given.
QString positiveField(const QLineEdit *box, const QString &label, const QString &refusal,
                      double *value = nullptr);

// A "." typed into the box becomes ",", the workstation's decimal separator.
void commaForPoint(QLineEdit *box);

} // namespace Catalog
