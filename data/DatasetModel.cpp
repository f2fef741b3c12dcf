/*
 * Presents a Dataset as a Qt table model. Each reset signal from the dataset triggers a full model
 * reset, which maps model columns to dataset columns: all fields, or a configured list of fields
 * matched by name. data() reads cells by view position through the dataset. Row colours come from
 * optional callbacks. A title click sets the dataset's sort, which emits reset, so the model
 * rebuilds itself.
 */
#include "data/DatasetModel.h"

#include "data/Dataset.h"
#include "data/Numbers.h"

#include <cmath>

namespace {

// A number with a fixed count of decimals and the workstation's decimal comma ("92,50").
QString fixedDecimals(QByteArrayView raw, int decimals)
{
    bool ok = false;
    const double value = QByteArray(raw.data(), raw.size()).toDouble(&ok);
    // Text that is not a number, or is infinite or NaN, is shown as it stands.
    if (!ok || !std::isfinite(value))
        return QString::fromUtf8(raw.data(), raw.size());
    // Halves go to the even neighbour: "0.125" with 2 decimals gives "0,12", and "92.5" gives
    // "92,50".
    double rounded = Numbers::roundHalfEven(value, decimals);
    if (rounded == 0)
        rounded = 0; // a tiny negative shows as "0,00", not "-0,00"
    // The period from QString::number is swapped for a comma regardless of the locale.
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset *dataset)
{
    // Only the connections to the old dataset are dropped. m_ds is a QPointer, so a deleted
    // dataset reads as null.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    if (m_ds)
        connect(m_ds, &Dataset::reset, this, &DatasetModel::datasetReset);
    datasetReset();
}

void DatasetModel::setColumns(const QVector<Column> &columns)
{
    m_columns = columns;
    datasetReset();
}

void DatasetModel::datasetReset()
{
    // Every dataset reset rebuilds the whole model, since sorting or filtering can reorder all the
    // rows.
    beginResetModel();
    m_fieldOf.clear();
    if (m_ds && m_ds->active()) {
        if (m_columns.isEmpty()) {
            for (int c = 0; c < m_ds->fieldCount(); ++c)
                m_fieldOf.push_back(c);
        } else {
            // A configured column whose field the dataset lacks maps to -1 and shows no data.
            for (const Column &c : m_columns)
                m_fieldOf.push_back(m_ds->fieldIndex(c.field));
        }
    }
    endResetModel();
}

int DatasetModel::fieldColumn(int column) const
{
    return m_fieldOf.value(column, -1);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->active())
        return 0;
    return m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Configured columns are counted even while the dataset is closed, so their titles stay
    // visible. Without them, the count follows the mapping, which is empty when the dataset is
    // closed.
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return int(m_fieldOf.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || !m_ds->active() || index.row() >= m_ds->recordCount())
        return {};
    if (role == Qt::BackgroundRole) {
        if (m_rowColor) {
            const QColor c = m_rowColor(m_ds, index.row());
            if (c.isValid())
                return c;
        }
        return {};
    }
    // The text colour callback wins. Failing that, a row with a background colour gets black text;
    // the background callback is run a second time to tell.
    if (role == Qt::ForegroundRole) {
        if (m_rowFontColor) {
            const QColor c = m_rowFontColor(m_ds, index.row());
            if (c.isValid())
                return c;
        }
        // The two row colours are light: keep their text dark in every style.
        if (m_rowColor && m_rowColor(m_ds, index.row()).isValid())
            return QColor(Qt::black);
        return {};
    }
    const Column *column = m_columns.isEmpty() ? nullptr : &m_columns[index.column()];
    // Alignment is answered before the field lookup, so columns without a field are still aligned.
    if (role == Qt::TextAlignmentRole) {
        if (column && column->centred)
            return QVariant(Qt::AlignCenter);
        if (column && column->decimals >= 0)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    const int col = fieldColumn(index.column());
    if (col < 0)
        return {};
    // A check-box column answers only the check state; it has no text.
    if (column && column->checkBox) {
        if (role == Qt::CheckStateRole) {
            const bool on = !m_ds->isNull(index.row(), col) && ResultSet::isTrue(m_ds->raw(index.row(), col));
            return on ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        const FieldKind kind = m_ds->fieldKind(col);
        // Fixed decimals apply only to non-NULL numeric fields. NULL cells and other kinds use the
        // dataset's own text.
        if (column && column->decimals >= 0 && !m_ds->isNull(index.row(), col) &&
            (kind == FieldKind::Decimal || kind == FieldKind::Float || kind == FieldKind::Integer))
            return fixedDecimals(m_ds->raw(index.row(), col), column->decimals);
        return m_ds->displayText(index.row(), col);
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Configured columns take their titles from the list; other columns show the dataset's field
    // name.
    if (!m_columns.isEmpty())
        return m_columns.value(section).title;
    if (m_ds)
        return m_ds->fieldName(fieldColumn(section));
    return {};
}

void DatasetModel::setRowColor(RowColor color)
{
    m_rowColor = std::move(color);
    // The whole table is marked changed, so views repaint every row with the new colour.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DatasetModel::setRowFontColor(RowColor color)
{
    m_rowFontColor = std::move(color);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString DatasetModel::fieldOf(int column) const
{
    if (!m_columns.isEmpty())
        return m_columns.value(column).field;
    return m_ds ? m_ds->fieldName(fieldColumn(column)) : QString();
}

void DatasetModel::toggleSort(int column)
{
    if (!m_ds)
        return;
    const QString f = fieldOf(column);
    if (f.isEmpty() || !m_ds->active() || !m_ds->hasField(f))
        return;
    const QString asc = f + QStringLiteral(" ASC");
    // Only an exact "field ASC", ignoring case, turns into DESC. Any other current sort, whether
    // on another column, already descending or using several keys, becomes ascending on this
    // field: "qty ASC" goes to "qty DESC" and then back to "qty ASC".
    m_ds->setSort(m_ds->sort().compare(asc, Qt::CaseInsensitive) == 0 ? f + QStringLiteral(" DESC") : asc);
}
