/*
 * Binds a read-only QTableView to a Dataset through a DatasetModel and keeps the grid's current
 * row and the dataset's record number in step in both directions. applyColumns reapplies hidden
 * columns, cell-button delegates, column order and widths whenever the columns, the user widths or
 * the dataset change. The footer is a second QHeaderView fed by FooterModel: refreshFooter works
 * out its texts, syncFooter copies the titles' sizes, hidden sections, order and scroll offset
 * onto it, and placeFooter reserves a strip under the viewport for it. The flags m_syncing,
 * m_applyingWidths, m_restoringOrder and m_placingFooter stop the signal chains between these
 * steps from feeding back into themselves.
 */
#include "ui/DBGrid.h"

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "ui/Platform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <map>
#include <set>

// The footer's texts as a second row of titles: a model without rows whose column titles are the
// totals.
class FooterModel final : public QAbstractTableModel
{
public:
    explicit FooterModel(QObject *parent) : QAbstractTableModel(parent) {}

    void setTexts(const QVector<QString> &texts, const QVector<Qt::Alignment> &alignments)
    {
        // A model reset makes the footer header rebuild its sections, losing their sizes and
        // order, so only a change in column count takes this path; refreshFooter calls syncFooter
        // afterwards to restore them.
        if (texts.size() != m_texts.size()) {
            beginResetModel();
            m_texts = texts;
            m_alignments = alignments;
            endResetModel();
            return;
        }
        m_texts = texts;
        m_alignments = alignments;
        // With no columns there is no valid last section, so no signal is sent.
        if (!m_texts.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_texts.size()) - 1);
    }
    QString text(int column) const { return m_texts.value(column); }

    // The model only feeds a header view, so it never has rows; only section titles and alignments
    // matter.
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return m_texts.value(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant(m_alignments.value(section, Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

private:
    QVector<QString> m_texts;
    QVector<Qt::Alignment> m_alignments;
};

namespace {

// Paints a small "..." button at the right of the cell and reports clicks on it.
class CellButtonDelegate final : public QStyledItemDelegate
{
public:
    CellButtonDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The button takes the cell's right 22 pixels, or the whole cell if it is narrower, inset by
    // one pixel at the top and bottom. Example: a cell at x 0..99, top 10, height 24 gives x 78, y
    // 11, width 21, height 22.
    static QRect buttonRect(const QRect &cell)
    {
        const int w = std::min(22, cell.width());
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell's own text is drawn first and the button is drawn over its right end, in the
        // grid's style.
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
        // Only a left-button release inside the button counts. The row is selected first, so it is
        // current before the grid signals the click.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(me->position().toPoint())) {
                m_grid->selectRow(index.row());
                m_grid->clickCellButton(index.column());
                // Returning true consumes the release, so the base delegate does not handle it as
                // well.
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    DBGrid *m_grid;
};

// A function-local static: one exporter is shared by every grid, and it stays empty until
// setExporter is called.
std::function<void(DBGrid *)> &registeredExporter()
{
    static std::function<void(DBGrid *)> exporter;
    return exporter;
}

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_buttonDelegate(new CellButtonDelegate(this)),
      m_footerModel(new FooterModel(this)), m_footer(new QHeaderView(Qt::Horizontal, this)),
      m_exportAction(new QAction(QStringLiteral("Экспорт в Excel"), this)),
      m_copyAction(new QAction(QStringLiteral("Копировать"), this))
{
    setModel(m_model);
    // Read-only with whole-row single selection by default; setMultiSelect switches to extended
    // selection.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    // Rows are the font's height plus 8 pixels tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(14);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::clickTitle);
    // Widths are keyed by field name, so a user's width follows its field when the columns are set
    // again or the dataset reopens.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Only a drag of the title's border is the user's choice; the grid's own fitting is not.
        if (!m_applyingWidths && column < m_columns.size() && width > 0)
            m_userWidths.insert(m_columns[column].field, width);
    });

    // The footer is a child widget outside the table's own layout. placeFooter positions it, and
    // Fixed resize mode keeps the user from dragging its borders, because its sizes come only from
    // syncFooter.
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setModel(m_footerModel);
    m_footer->setSectionsClickable(false);
    m_footer->setHighlightSections(false);
    m_footer->setStretchLastSection(false);
    m_footer->setSectionResizeMode(QHeaderView::Fixed);
    m_footer->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_footer->font();
    bold.setBold(true);
    m_footer->setFont(bold);
    // It stays hidden until refreshFooter finds a total or a text to show.
    m_footer->hide();
    watchTitles();

    m_exportAction->setObjectName(QStringLiteral("actExportExcel"));
    m_copyAction->setObjectName(QStringLiteral("actCopy"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits Ctrl+C to when the grid has focus, so the shortcut is not taken from
    // the window's other widgets.
    m_copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_exportAction, &QAction::triggered, this,
            [this] { Platform::guard([this] { exportToExcel(); }); });
    connect(m_copyAction, &QAction::triggered, this, [this] { copySelection(); });
    addAction(m_exportAction);
    addAction(m_copyAction);
    // The actions added above become the grid's right-click menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void DBGrid::setDataset(Dataset *dataset)
{
    // Every connection from the old dataset to this grid is dropped, so after a switch the grid
    // follows only the new one.
    if (Dataset *old = m_model->dataset())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataset(dataset);
    if (dataset) {
        connect(dataset, &Dataset::currentChanged, this, &DBGrid::followDataset);
        // Reopening the dataset rebuilds the title sections, so hidden columns, delegates, order
        // and widths must be set again.
        connect(dataset, &Dataset::reset, this, &DBGrid::applyColumns);
        // The grid picks up the dataset's current record at once instead of waiting for the next
        // move.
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
    const auto fields = [](const QVector<Column> &list) {
        QStringList out;
        for (const Column &c : list)
            out << c.field;
        return out;
    };
    // Other columns: the order shown starts afresh.
    if (fields(columns) != fields(m_columns))
        m_order.clear();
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
    // The rollback puts the flag back when the method returns, so the sectionResized handler
    // ignores every width this method sets.
    const QScopedValueRollback<bool> applying(m_applyingWidths, true);
    watchTitles();
    restoreOrder();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        setColumnHidden(int(i), !m_columns[i].visible);
        // Only the cell buttons' delegate is the grid's own: a window's delegate on another
        // column (coloured cells) stays when the dataset reopens.
        if (m_columns[i].cellButton)
            setItemDelegateForColumn(int(i), m_buttonDelegate);
        else if (itemDelegateForColumn(int(i)) == m_buttonDelegate)
            setItemDelegateForColumn(int(i), nullptr);
    }
    // The totals first: a column is made wide enough for its total too.
    refreshFooter();
    // The widths come last because fitWidth measures the footer texts that refreshFooter has just
    // set.
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        const int designed = c.width > 0 ? c.width : horizontalHeader()->defaultSectionSize();
        // Cell buttons and check boxes keep their designed width; text columns widen to fit.
        const bool fits = c.visible && !c.cellButton && !c.checkBox;
        // A user's width applies only to a visible column; a hidden one keeps its designed width.
        const int chosen = m_userWidths.value(c.field);
        if (chosen > 0 && c.visible)
            setColumnWidth(int(i), chosen);
        else
            setColumnWidth(int(i),
                           fits ? std::max(designed, std::min(fitWidth(int(i)), MaxFitWidth)) : designed);
    }
}

void DBGrid::watchTitles()
{
    // A window may put titles of its own on the grid (the timesheets do): the footer follows
    // whichever titles are shown.
    QHeaderView *titles = horizontalHeader();
    // updateGeometries calls this often, so an unchanged header returns early and no connection is
    // made twice.
    if (titles == m_watchedTitles)
        return;
    // QPointer reads null if the old header was deleted, and then there is nothing to disconnect.
    if (m_watchedTitles)
        disconnect(m_watchedTitles, nullptr, this, nullptr);
    m_watchedTitles = titles;
    connect(titles, &QHeaderView::sectionResized, this, &DBGrid::syncFooter);
    connect(titles, &QHeaderView::sectionMoved, this, &DBGrid::rememberOrder);
    connect(titles, &QHeaderView::sectionCountChanged, this, &DBGrid::syncFooter);
    syncFooter();
}

void DBGrid::moveColumn(int column, int position)
{
    QHeaderView *titles = horizontalHeader();
    // moveSection works on visual positions, so the logical column is first turned into its
    // current visual index. The sectionMoved signal that follows reaches rememberOrder, which
    // stores the new order.
    titles->moveSection(titles->visualIndex(column), position);
}

void DBGrid::rememberOrder()
{
    // A move that restoreOrder did not make is kept: m_order records the logical column at each
    // visual position.
    if (!m_restoringOrder) {
        const QHeaderView *titles = horizontalHeader();
        m_order.clear();
        for (int visual = 0; visual < titles->count(); ++visual)
            m_order << titles->logicalIndex(visual);
        // The caption goes with the first column shown.
        refreshFooter();
        return;
    }
    // During a restore m_order stays as it is, and only the footer follows the moves.
    syncFooter();
}

void DBGrid::restoreOrder()
{
    // Reopening the dataset resets the titles: columns moved by the user or the window come back
    // to where they were put.
    QHeaderView *titles = horizontalHeader();
    // A stored order whose length differs from the section count belongs to other columns, so it
    // is not replayed.
    if (m_order.size() != titles->count())
        return;
    // The flag makes rememberOrder skip the sectionMoved signals from these moves, so m_order is
    // not overwritten halfway through the loop.
    m_restoringOrder = true;
    // Positions are fixed left to right, and each move leaves the earlier ones in place. Example:
    // with m_order [2,0,1] from the order 0,1,2, logical 2 moves from visual 2 to 0, and then 0
    // and 1 are already in place.
    for (int visual = 0; visual < m_order.size(); ++visual) {
        const int from = titles->visualIndex(m_order[visual]);
        if (from != visual)
            titles->moveSection(from, visual);
    }
    m_restoringOrder = false;
}

void DBGrid::setFooterText(const QString &field, const QString &text)
{
    // Keys are lower-cased, so the field name matches regardless of case. An empty text removes
    // the entry, and the column's total shows again.
    if (text.isEmpty())
        m_footerTexts.remove(field.toLower());
    else
        m_footerTexts.insert(field.toLower(), text);
    refreshFooter();
}

QString DBGrid::footerText(int column) const
{
    // While the footer is hidden this returns empty, so fitWidth adds no room for it.
    return footerVisible() ? m_footerModel->text(column) : QString();
}

bool DBGrid::footerVisible() const
{
    if (!m_footerTexts.isEmpty())
        return true;
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const Column &c) { return c.total != Total::None; });
}

void DBGrid::refreshFooter()
{
    const bool shown = footerVisible();
    // Texts are sized to the model's columns and the loop is bounded by both lists. When the
    // footer is hidden, every text stays empty.
    QVector<QString> texts(m_model->columnCount());
    QVector<Qt::Alignment> alignments(texts.size(), Qt::AlignLeft | Qt::AlignVCenter);
    Dataset *ds = dataset();
    const bool open = ds && ds->active();
    for (qsizetype i = 0; shown && i < m_columns.size() && i < texts.size(); ++i) {
        const Column &c = m_columns[i];
        // A centred column stays centred even when it is money or has a total.
        if (c.centred)
            alignments[i] = Qt::AlignCenter;
        else if (c.money || c.total != Total::None)
            alignments[i] = Qt::AlignRight | Qt::AlignVCenter;
        if (const auto own = m_footerTexts.constFind(c.field.toLower());
            own != m_footerTexts.cend() && !c.field.isEmpty()) {
            texts[i] = *own;
        } else if (c.total == Total::Count) {
            // A closed dataset counts 0 records.
            texts[i] = QString::number(open ? ds->recordCount() : 0);
        } else if (c.total == Total::Sum) {
            Numbers::Decimal sum;
            // A closed dataset or an unknown field gives -1, so the loop does not run and the sum
            // keeps its default value.
            const int field = open ? ds->fieldIndex(c.field) : -1;
            for (int r = 0; field >= 0 && r < ds->recordCount(); ++r) {
                if (!ds->isNull(r, field)) {
                    // The raw bytes are read as Latin-1 text and parsed as an exact decimal; null
                    // cells add nothing.
                    const QByteArrayView raw = ds->raw(r, field);
                    const auto value =
                        Numbers::Decimal::fromText(QString::fromLatin1(raw.data(), raw.size()));
                    // Money adds up as shown, to the kopeck, as a person adds the column by eye.
                    sum += c.money ? value.rounded(2) : value;
                }
            }
            // Non-money sums are printed in general form rather than with fixed decimals.
            texts[i] = c.money ? sum.toFixed(2) : sum.toGeneral();
        }
    }
    if (shown) {
        // The caption opens the row in the first shown column, before its figure if it has one;
        // a window's own text there stands alone.
        const QVector<int> order = shownColumns();
        // The first shown column is checked against both lists, because the titles can have more
        // sections than m_columns.
        if (!order.isEmpty() && order[0] < m_columns.size() && order[0] < texts.size()) {
            const int first = order[0];
            if (!m_footerTexts.contains(m_columns[first].field.toLower())) {
                // A first column with no figure shows the bare caption. The caption row is
                // left-aligned even where the column's figures are right-aligned.
                texts[first] = texts[first].isEmpty() ? footerCaption()
                                                      : footerCaption() + QStringLiteral(": ") + texts[first];
                alignments[first] = Qt::AlignLeft | Qt::AlignVCenter;
            }
        }
    }
    m_footerModel->setTexts(texts, alignments);
    // Visibility changes only when it differs. updateGeometries then runs placeFooter, which
    // reserves or frees the bottom margin.
    if (m_footer->isHidden() == shown) {
        m_footer->setVisible(shown);
        updateGeometries();
    }
    // setTexts may have reset the footer's sections, so sizes, hidden columns and order are copied
    // again.
    syncFooter();
}

void DBGrid::syncFooter()
{
    const QHeaderView *titles = horizontalHeader();
    // While a reset leaves the two headers with different counts, nothing is copied;
    // sectionCountChanged calls this again once the titles settle.
    if (m_footer->count() != titles->count())
        return;
    for (int logical = 0; logical < titles->count(); ++logical) {
        m_footer->setSectionHidden(logical, titles->isSectionHidden(logical));
        // Hidden titles lend no size; their footer section is hidden as well.
        if (!titles->isSectionHidden(logical))
            m_footer->resizeSection(logical, titles->sectionSize(logical));
    }
    for (int visual = 0; visual < titles->count(); ++visual) {
        // The same left-to-right fixing as restoreOrder, so each footer cell sits under its title.
        const int from = m_footer->visualIndex(titles->logicalIndex(visual));
        if (from != visual)
            m_footer->moveSection(from, visual);
    }
    m_footer->setOffset(titles->offset());
}

void DBGrid::placeFooter()
{
    // setViewportMargins can lead back here through updateGeometries; the flag stops the nested
    // call.
    if (m_placingFooter)
        return;
    m_placingFooter = true;
    QMargins margins = viewportMargins();
    // A hidden footer takes no height, so the margin is released.
    const int height = m_footer->isHidden() ? 0 : m_footer->sizeHint().height();
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    if (height > 0) {
        const QRect vp = viewport()->geometry();
        // The footer fills the reserved strip just below the viewport's last pixel row, with the
        // viewport's left edge and width, so its sections line up with the cells.
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), height);
        m_footer->setOffset(horizontalHeader()->offset());
    }
    m_placingFooter = false;
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The titles are watched again because a window may have put its own header on the grid.
    watchTitles();
    placeFooter();
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the footer.
    if (dx != 0)
        m_footer->setOffset(horizontalHeader()->offset());
}

QVector<int> DBGrid::shownColumns() const
{
    QVector<int> out;
    const QHeaderView *titles = horizontalHeader();
    // Example: with logical 2 moved first and logical 1 hidden, the result is [2, 0].
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DBGrid::selectionText() const
{
    // Rows by their number, columns in the shown order; a cell not selected in a selected row
    // stays an empty field so that the lines keep their columns.
    std::map<int, std::set<int>> cells;
    // std::map and std::set order rows and columns by number, not by selection order. Example:
    // cells (3,0), (3,2) and (5,2) give "a\tb" and then "\tc".
    std::set<int> columns;
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (isColumnHidden(i.column()))
            continue;
        cells[i.row()].insert(i.column());
        columns.insert(i.column());
    }
    QStringList lines;
    for (const auto &[row, selected] : cells) {
        QStringList fields;
        for (int column : shownColumns()) {
            if (!columns.count(column))
                continue;
            const QModelIndex at = m_model->index(row, column);
            QString text;
            if (selected.count(column)) {
                // A check box copies as "Да" when checked and as empty otherwise. An index past
                // m_columns gives a default Column, which is not a check box.
                text = m_columns.value(column).checkBox
                           ? (at.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("Да")
                                                                                 : QString())
                           : at.data().toString();
            }
            // Tabs and line breaks inside a value become spaces, so they cannot break the
            // line-and-column layout.
            fields << text.replace(QLatin1Char('\t'), QLatin1Char(' '))
                          .replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void DBGrid::copySelection()
{
    const QString text = selectionText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void DBGrid::exportToExcel()
{
    // With no exporter registered the action does nothing.
    if (registeredExporter())
        registeredExporter()(this);
}

void DBGrid::setExporter(std::function<void(DBGrid *)> exporter)
{
    registeredExporter() = std::move(exporter);
}

int DBGrid::fitWidth(int column) const
{
    // Room for the cell's margins and the grid line; a title also for its sort indicator.
    const int cellPadding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    int width = horizontalHeader()->fontMetrics().horizontalAdvance(title) + cellPadding + 8;
    const QString total = footerText(column);
    if (!total.isEmpty())
        width = std::max(width, m_footer->fontMetrics().horizontalAdvance(total) + cellPadding + 8);
    const QFontMetrics cells = fontMetrics();
    // Only the first FitRecords rows are measured, and empty cells are skipped.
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
    // The sort runs only when the grid sorts by titles, but titleClick is always emitted, after
    // any sort.
    if (m_sortByTitle)
        Platform::guard([&] { m_model->toggleSort(column); });
    Q_EMIT titleClick(column);
}

void DBGrid::clickCellButton(int column)
{
    // Only where a button is drawn.
    const Column c = m_columns.value(column);
    // value() returns a default Column past the end, which has no button, so an unknown column
    // emits nothing.
    if (c.cellButton && c.visible)
        Q_EMIT cellButtonClick(column);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && event->button() == Qt::LeftButton) {
        // A double click on a cell's button does nothing more, since its release already reported
        // the button. Any other left double click on a cell emits dblClick and skips the base
        // handling.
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
    // Only the keypad modifier is allowed, so keypad Enter counts but Shift+Enter does not. When
    // openCurrent declines, the key goes to the base view.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && openCurrent()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DBGrid::opensRows() const
{
    // The grid opens rows only when some receiver is connected to dblClick.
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
    // setRecNo makes the dataset emit currentChanged, and m_syncing stops followDataset from
    // moving the grid back in response.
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
    // A record number outside 1..rowCount, such as 0 for an empty dataset, clears the selection
    // instead.
    if (recNo > 0 && recNo <= m_model->rowCount()) {
        int col = 0;
        while (col < m_model->columnCount() && isColumnHidden(col))
            ++col;
        // The current cell goes to the first visible column. If all columns are hidden, col ends
        // at the column count and is clamped to the last one: with 3 columns, min(3, 2) = 2.
        const QModelIndex i =
            m_model->index(recNo - 1, std::min(col, std::max(0, m_model->columnCount() - 1)));
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
