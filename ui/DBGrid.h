#pragma once

#include "data/DatasetModel.h"

#include <QHash>
#include <QTableView>

class Dataset;

// The data-aware grid of the windows: read-only, whole-row selection, bound to a dataset whose
// current record it shows and moves. Columns are bound to fields by name; a column can be
// hidden, centred, a check box, a money column, or carry an ellipsis cell button.
// A column is at least as wide as its title and its widest value (within a cap), and a title
// click sorts by its field, ascending then descending, unless the window sorts by titles itself.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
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
    };

    // A column of money: two decimals, right-aligned.
    static Column moneyColumn(const QString &field, const QString &title, int width = -1)
    {
        Column c{field, title, width};
        c.money = true;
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

private:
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
};
