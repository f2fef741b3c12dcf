#include "ui/DBGrid.h"

#include "data/Dataset.h"
#include "ui/Platform.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// Paints a small "..." button at the right of the cell and reports clicks on it.
class CellButtonDelegate final : public QStyledItemDelegate
{
public:
    CellButtonDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    static QRect buttonRect(const QRect &cell)
    {
        const int w = std::min(22, cell.width());
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QWidget *w = m_grid;
        w->style()->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(me->position().toPoint())) {
                m_grid->selectRow(index.row());
                m_grid->clickCellButton(index.column());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    DBGrid *m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_buttonDelegate(new CellButtonDelegate(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(14);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::clickTitle);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Only a drag of the title's border is the user's choice; the grid's own fitting is not.
        if (!m_applyingWidths && column < m_columns.size() && width > 0)
            m_userWidths.insert(m_columns[column].field, width);
    });
}

void DBGrid::setDataset(Dataset *dataset)
{
    if (Dataset *old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset) {
        connect(dataset, &Dataset::currentChanged, this, &DBGrid::followDataset);
        connect(dataset, &Dataset::reset, this, &DBGrid::applyColumns);
        followDataset(dataset->recNo());
    }
    applyColumns();
}

Dataset *DBGrid::dataset() const
{
    return m_model->dataset();
}

void DBGrid::setColumns(const QVector<Column> &columns)
{
    m_columns = columns;
    QVector<DatasetModel::Column> modelColumns;
    for (const Column &c : columns)
        modelColumns.push_back({c.field, c.title, c.centred, c.checkBox, c.money ? 2 : -1});
    m_model->setColumns(modelColumns);
    applyColumns();
}

void DBGrid::setUserWidths(const QHash<QString, int> &widths)
{
    m_userWidths = widths;
    applyColumns();
}

void DBGrid::applyColumns()
{
    const QScopedValueRollback<bool> applying(m_applyingWidths, true);
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        setColumnHidden(int(i), !c.visible);
        const int designed = c.width > 0 ? c.width : horizontalHeader()->defaultSectionSize();
        // Cell buttons and check boxes keep their designed width; text columns widen to fit.
        const bool fits = c.visible && !c.cellButton && !c.checkBox;
        const int chosen = m_userWidths.value(c.field);
        if (chosen > 0 && c.visible)
            setColumnWidth(int(i), chosen);
        else
            setColumnWidth(int(i),
                           fits ? std::max(designed, std::min(fitWidth(int(i)), MaxFitWidth)) : designed);
        setItemDelegateForColumn(int(i), c.cellButton ? m_buttonDelegate : nullptr);
    }
}

int DBGrid::fitWidth(int column) const
{
    // Room for the cell's margins and the grid line; a title also for its sort indicator.
    const int cellPadding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    int width = horizontalHeader()->fontMetrics().horizontalAdvance(title) + cellPadding + 8;
    const QFontMetrics cells = fontMetrics();
    const int rows = std::min(m_model->rowCount(), FitRecords);
    for (int r = 0; r < rows; ++r) {
        const QString text = m_model->data(m_model->index(r, column)).toString();
        if (!text.isEmpty())
            width = std::max(width, cells.horizontalAdvance(text) + cellPadding);
    }
    return width;
}

void DBGrid::setRowColor(DatasetModel::RowColor color)
{
    m_model->setRowColor(std::move(color));
}

void DBGrid::setRowFontColor(DatasetModel::RowColor color)
{
    m_model->setRowFontColor(std::move(color));
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DBGrid::selectedRecords() const
{
    QList<int> out;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        out << i.row() + 1;
    std::sort(out.begin(), out.end());
    return out;
}

void DBGrid::setTitlesBold(bool on)
{
    QFont f = horizontalHeader()->font();
    f.setBold(on);
    horizontalHeader()->setFont(f);
    horizontalHeader()->setDefaultAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void DBGrid::clickTitle(int column)
{
    if (m_sortByTitle)
        Platform::guard([&] { m_model->toggleSort(column); });
    Q_EMIT titleClick(column);
}

void DBGrid::clickCellButton(int column)
{
    // Only where a button is drawn.
    const Column c = m_columns.value(column);
    if (c.cellButton && c.visible)
        Q_EMIT cellButtonClick(column);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && event->button() == Qt::LeftButton) {
        if (m_columns.value(at.column()).cellButton &&
            CellButtonDelegate::buttonRect(visualRect(at)).contains(event->position().toPoint()))
            return;
        Q_EMIT dblClick();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row does what a double click on it does, where the window gives it a meaning;
    // elsewhere it goes on to the window's default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && openCurrent()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::opensRows() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&DBGrid::dblClick));
}

bool DBGrid::openCurrent()
{
    if (!currentIndex().isValid() || !opensRows())
        return false;
    Q_EMIT dblClick();
    return true;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Dataset *ds = dataset();
    if (m_syncing || !ds || !current.isValid() || !ds->active())
        return;
    m_syncing = true;
    ds->setRecNo(current.row() + 1);
    m_syncing = false;
}

void DBGrid::followDataset(int recNo)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (recNo > 0 && recNo <= m_model->rowCount()) {
        int col = 0;
        while (col < m_model->columnCount() && isColumnHidden(col))
            ++col;
        const QModelIndex i =
            m_model->index(recNo - 1, std::min(col, std::max(0, m_model->columnCount() - 1)));
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
