/*
 * Writes one-sheet spreadsheets through libxlsxwriter. `XlsxBook` creates the workbook, the sheet
 * and every cell format in its constructor. Each write converts 1-based rows and columns to the
 * library's 0-based ones and may record the cell's text length for its column. `close` applies the
 * recorded widths and then writes the file; the destructor calls it when the caller has not. Free
 * functions choose the export folder, make a unique time-stamped file name there, and hand the
 * finished file to the desktop.
 */
#include "print/Xlsx.h"

#include "ui/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <xlsxwriter.h>

namespace Reports {
namespace {

// A function-local static; an empty string means that no folder has been set.
QString &exportDirOverride()
{
    static QString dir;
    return dir;
}

} // namespace

XlsxBook::XlsxBook(const QString &path) : m_path(path)
{
    lxw_workbook_options options{};
    // Constant-memory mode is off, so cells may be written in any row order rather than strictly
    // top to bottom.
    options.constant_memory = LXW_FALSE;
    const QByteArray name = QFile::encodeName(path);
    m_book = workbook_new_opt(name.constData(), &options);
    // If creation fails, every handle stays null: the write methods then do nothing, and `close`
    // returns the failure message.
    if (!m_book)
        return;
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_text = workbook_add_format(m_book);
    // The "@" text format keeps strings from being read as numbers or dates.
    format_set_num_format(m_text, "@");
    m_money = workbook_add_format(m_book);
    format_set_num_format(m_money, "0.00");
    m_boldMoney = workbook_add_format(m_book);
    format_set_num_format(m_boldMoney, "0.00");
    format_set_bold(m_boldMoney);
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "dd.mm.yyyy");
    m_dateTime = workbook_add_format(m_book);
    format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm");
}

XlsxBook::~XlsxBook()
{
    // The message from `close` is discarded here; callers that need it call `close` themselves.
    if (!m_closed)
        close();
}

void XlsxBook::fit(int column, int chars)
{
    // On a column's first call, `operator[]` inserts 0, so the stored value becomes the widest
    // text seen in that column.
    int &w = m_widths[column];
    w = std::max(w, chars);
}

void XlsxBook::text(int row, int column, const QString &value, bool bold, bool fitColumn)
{
    if (!m_sheet || value.isEmpty())
        return;
    const QByteArray utf8 = value.toUtf8();
    worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.constData(),
                           bold ? m_bold : m_text);
    if (fitColumn)
        fit(column, int(value.size()));
}

void XlsxBook::number(int row, int column, double value, bool bold, bool fitColumn)
{
    if (!m_sheet)
        return;
    worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value,
                           bold ? m_bold : nullptr);
    if (fitColumn)
        fit(column, int(QString::number(value).size()));
}

void XlsxBook::money(int row, int column, double value, bool bold)
{
    if (!m_sheet)
        return;
    worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value,
                           bold ? m_boldMoney : m_money);
    // Money always marks its column for fitting, measured with two decimals: 1234.5 counts as
    // "1234.50", 7 characters.
    fit(column, int(QString::number(value, 'f', 2).size()));
}

void XlsxBook::date(int row, int column, const QDate &value)
{
    if (!m_sheet || !value.isValid())
        return;
    // A date is written as a date-time at midnight.
    lxw_datetime d{value.year(), value.month(), value.day(), 0, 0, 0};
    worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), &d, m_date);
    fit(column, 10);
}

void XlsxBook::dateTime(int row, int column, const QDateTime &value)
{
    if (!m_sheet || !value.isValid())
        return;
    const QTime t = value.time();
    lxw_datetime d{value.date().year(), value.date().month(), value.date().day(), t.hour(),
                   t.minute(),          double(t.second())};
    worksheet_write_datetime(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), &d, m_dateTime);
    fit(column, 16);
}

QString XlsxBook::close()
{
    // The flag is set first, so the destructor does not close the book again, even after a
    // failure.
    m_closed = true;
    const QString failure =
        QStringLiteral("Невозможно сохранить файл %1").arg(QDir::toNativeSeparators(m_path));
    if (!m_book)
        return failure;
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        worksheet_set_column(m_sheet, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1),
                             std::min(80.0, it.value() * 1.1 + 2), nullptr);
    const lxw_error e = workbook_close(m_book);
    // `workbook_close` frees the workbook, so the pointer is cleared and `ok()` turns false.
    m_book = nullptr;
    return e == LXW_NO_ERROR ? QString() : failure;
}

QString exportDirectory()
{
    // A folder that has been set comes first, then the documents folder if it exists as a
    // directory, then the home folder.
    if (!exportDirOverride().isEmpty())
        return exportDirOverride();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QFileInfo(docs).isDir())
        return docs;
    return QDir::homePath();
}

void setExportDirectory(const QString &dir)
{
    exportDirOverride() = dir;
}

QString exportPath(const QString &baseName)
{
    const QDir dir(exportDirectory());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString path = dir.filePath(QStringLiteral("%1 %2.xlsx").arg(baseName, stamp));
    // On a name clash, " (2)", then " (3)" and so on is added after the stamp until the name is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2 (%3).xlsx").arg(baseName, stamp).arg(n));
    return path;
}

void openExported(const QString &path)
{
    // When the desktop cannot open the file, the user is shown its path instead.
    if (!Platform::openFile(path))
        Platform::showNotice(QStringLiteral("Файл сохранен: %1\nОткройте его в программе электронных таблиц.")
                                 .arg(QDir::toNativeSeparators(path)));
}

} // namespace Reports
