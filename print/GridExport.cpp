/*
 * Writes what a grid shows to a spreadsheet file and then opens it. Row 1 holds the column titles,
 * each model row follows, and the footer totals come last when the footer is shown. When a column
 * maps to a field, the cell is written from the dataset's raw server text, so numbers and dates
 * land as typed values; otherwise the text shown is used. Model row r is read as dataset record r.
 */
#include "print/GridExport.h"

#include "data/Dataset.h"
#include "data/Decimal.h"
#include "data/Numbers.h"
#include "print/Xlsx.h"
#include "ui/DBGrid.h"
#include "ui/Platform.h"

#include <QRegularExpression>

namespace Reports {
namespace {

QDateTime rawDateTime(const QString &text)
{
    // Tries seconds, then minutes, then a bare date at midnight; anything after the first 19
    // characters, such as fractions, is ignored.
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

void writeCell(XlsxBook &book, int row, int column, const Dataset *ds, int record, int field,
               const DatasetModel::Column &shown, const QString &display)
{
    // Columns with no field, and check-box columns, are written as the text the grid shows.
    if (field < 0 || shown.checkBox) {
        book.text(row, column, display);
        return;
    }
    // A NULL cell is left empty.
    if (ds->isNull(record, field))
        return;
    const QByteArrayView raw = ds->raw(record, field);
    const QString text = QString::fromUtf8(raw.data(), raw.size());
    switch (ds->fieldKind(field)) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    case FieldKind::Float: {
        // Read exactly from the server's text; two-decimal columns are rounded half to even before
        // becoming a double.
        const Numbers::Decimal value = Numbers::Decimal::fromText(text);
        // Money as the grid shows it, to the kopeck, so that the sheet's sums agree with the footer.
        if (shown.decimals == 2)
            book.money(row, column, value.rounded(2).toDouble());
        else
            book.number(row, column, value.toDouble(), false, true);
        return;
    }
    case FieldKind::Date:
        book.date(row, column, QDate::fromString(text.left(10), Qt::ISODate));
        return;
    case FieldKind::DateTime:
        book.dateTime(row, column, rawDateTime(text));
        return;
    default:
        // Text, Boolean and Time columns go in as the text the grid shows.
        book.text(row, column, display, false, true);
    }
}

} // namespace

void exportGrid(DBGrid *grid)
{
    const Dataset *ds = grid->dataset();
    const DatasetModel *model = grid->datasetModel();
    const QVector<int> columns = grid->shownColumns();
    QString name = grid->window()->windowTitle().trimmed();
    // Characters not allowed in file names become spaces; an empty title falls back to "Таблица".
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral(" "));
    XlsxBook book(exportPath(name.isEmpty() ? QStringLiteral("Таблица") : name));
    const QVector<DatasetModel::Column> shown = model->columns();
    for (qsizetype c = 0; c < columns.size(); ++c)
        book.text(1, int(c) + 1, model->headerData(columns[c], Qt::Horizontal).toString(), true, true);
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const int column = columns[c];
            // With no dataset, every field is -1, so every cell is written as display text.
            const int field = ds ? ds->fieldIndex(model->fieldOf(column)) : -1;
            writeCell(book, r + 2, int(c) + 1, ds, r, field, shown.value(column),
                      model->data(model->index(r, column)).toString());
        }
    }
    if (grid->footerVisible()) {
        // The totals as the footer shows them, numbers as numbers.
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString text = grid->footerText(columns[c]);
            // Each footer text is read back as a number; text that does not read is written as
            // bold text.
            const std::optional<double> value = Numbers::readNumber(text);
            if (!value)
                book.text(rows + 2, int(c) + 1, text, true);
            else if (shown.value(columns[c]).decimals == 2)
                book.money(rows + 2, int(c) + 1, *value, true);
            else
                book.number(rows + 2, int(c) + 1, *value, true);
        }
    }
    // close returns an error message, which is empty on success; on failure the file is not
    // opened.
    const QString failure = book.close();
    if (!failure.isEmpty()) {
        Platform::showError(failure);
        return;
    }
    openExported(book.path());
}

void installGridExport()
{
    DBGrid::setExporter(&exportGrid);
}

} // namespace Reports
