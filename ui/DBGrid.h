#pragma once

#include "data/DatasetModel.h"

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <functional>

class Dataset;
class QAction;
class FooterModel;

// The data-aware grid of the windows: read-only, whole-row selection, bound to a dataset whose
// current record it shows and moves. Columns are bound to fields by name; a column can be
// hidden, centred, a check box, a money column, or carry an ellipsis cell button.
// A column is at least as wide as its title and its widest value (within a cap), and a title
// click sorts by its field, ascending then descending, unless the window sorts by titles itself.
//
// Totals: a column can carry a total (the sum of its field or the count of records) over the
// records the dataset shows (after its filter), added as exact decimals; a window can also put a
// figure of its own under a column (setFooterText). Either shows the footer: one bold, unselectable
// row under the records, drawn as a second title row that follows the titles' widths, moves,
// hidden columns and horizontal scrolling, opened by the caption "Итого" in the first shown column
// ("Итого: 12" when that column has a figure of its own). Totals are counted anew whenever the dataset
// reopens, sorts or filters.
//
// Every grid has a context menu: "Экспорт в Excel" (the rows and columns as shown, through the
// exporter the print layer registers, see setExporter) and "Копировать" (Ctrl+C: the selected
// cells as tab-separated lines).
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    enum class Total
    {
        None,
        Sum,  // the field's sum over the shown records (a money column: of its two-decimal values)
        Count // how many records are shown
    };

    struct Column
    {
        QString field;
        QString title;
        int width = -1; // -1: the default width
        bool centred = false;
        bool visible = true;
        bool checkBox = false;
        bool cellButton = false;
        bool money = false; // two decimals, right-aligned ("92,50")
        Total total = Total::None;
    };

    // A column of money: two decimals, right-aligned.
    static Column moneyColumn(const QString &field, const QString &title, int width = -1)
    {
        Column c{field, title, width};
        c.money = true;
        return c;
    }
    // The same with a total under it.
    static Column withTotal(Column c, Total total = Total::Sum)
    {
        c.total = total;
        return c;
    }

    explicit DBGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    void setColumns(const QVector<Column> &columns);
    QVector<Column> columns() const { return m_columns; }
    DatasetModel *datasetModel() const { return m_model; }

    void setRowColor(DatasetModel::RowColor color);
    void setRowFontColor(DatasetModel::RowColor color);
    // Several rows can be selected (Ctrl/Shift); selectedRecords() gives their record numbers.
    void setMultiSelect(bool on);
    QList<int> selectedRecords() const;
    // Bold, centred titles.
    void setTitlesBold(bool on);
    // Titles sort the dataset by their column's field, toggling ascending and descending (the
    // default). Off for a window whose own TitleClick handler keeps its own sort texts.
    void setSortByTitle(bool on) { m_sortByTitle = on; }
    bool sortByTitle() const { return m_sortByTitle; }

    // The widest a column grows to fit its title and values.
    static constexpr int MaxFitWidth = 400;
    // Only so many records are measured for the fit, so that a long list stays quick to sort
    // and filter.
    static constexpr int FitRecords = 500;

    // Does what Enter on the current row does (the window's double click); false, doing nothing,
    // when there is no current row or the window gives its rows no such meaning.
    bool openCurrent();
    // The window gives its rows a meaning on double click and Enter (the grid is its list).
    bool opensRows() const;

    // Widths the user gave columns by dragging a title's border, by field: they win over the
    // designed and fitted width, and the window keeps them between sessions (WindowState).
    QHash<QString, int> userWidths() const { return m_userWidths; }
    void setUserWidths(const QHash<QString, int> &widths);

    // The footer cell under a column bound to the field shows this text instead of its total; an
    // empty text takes it back.
    void setFooterText(const QString &field, const QString &text);
    // What the footer shows under a column ("" where nothing); the footer is shown when any
    // column has a total or a text.
    QString footerText(int column) const;
    bool footerVisible() const;
    QHeaderView *footer() const { return m_footer; }
    static QString footerCaption() { return QStringLiteral("Итого"); }

    // Shows a column at a position among the columns (0 = first), as a user's drag of its title
    // does; moves are kept when the dataset reopens.
    void moveColumn(int column, int position);
    // Columns as shown, in their shown order (after moves), hidden ones left out.
    QVector<int> shownColumns() const;
    // The selected cells as lines of tab-separated texts, rows and columns in the shown order.
    QString selectionText() const;
    // "Копировать": the selection's text to the clipboard.
    void copySelection();
    // "Экспорт в Excel": hands the grid to the registered exporter.
    void exportToExcel();
    // The export is written by the print layer, which sits above this one: the program and the
    // tests register it at start.
    static void setExporter(std::function<void(DBGrid *)> exporter);
    QAction *exportAction() const { return m_exportAction; }
    QAction *copyAction() const { return m_copyAction; }

    // Test and automation helpers: what a user's click on a title or a cell button does (nothing
    // on a column that shows no button).
    void clickTitle(int column);
    void clickCellButton(int column);

Q_SIGNALS:
    // A double click on a row, or Enter on it: the window's "change this row" (or "choose it").
    void dblClick();
    void titleClick(int column);
    void cellButtonClick(int column);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void refreshFooter();
    void syncFooter();
    void placeFooter();
    void watchTitles();
    void rememberOrder();
    void restoreOrder();
    void followDataset(int recNo);
    void applyColumns();
    int fitWidth(int column) const;

    DatasetModel *m_model;
    QAbstractItemDelegate *m_buttonDelegate;
    QVector<Column> m_columns;
    bool m_syncing = false;
    bool m_sortByTitle = true;
    QHash<QString, int> m_userWidths;
    bool m_applyingWidths = false;

    FooterModel *m_footerModel;
    QHeaderView *m_footer;
    QPointer<QHeaderView> m_watchedTitles;
    QHash<QString, QString> m_footerTexts; // by lower-case field
    bool m_placingFooter = false;
    QVector<int> m_order; // logical columns in the order shown, once one was moved
    bool m_restoringOrder = false;
    QAction *m_exportAction;
    QAction *m_copyAction;
};
