#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Reports {

// A spreadsheet file written with libxlsxwriter: one sheet, cells by row and column counted from 1
// as the spreadsheet shows them, numbers stored as numbers. Columns marked for fitting get the
// width of their widest text when the file is closed.
class XlsxBook
{
public:
    explicit XlsxBook(const QString &path);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    QString path() const { return m_path; }
    // False when the file could not be started; close() then reports it.
    bool ok() const { return m_book != nullptr; }

    // An empty text writes nothing.
    void text(int row, int column, const QString &value, bool bold = false, bool fit = false);
    void number(int row, int column, double value, bool bold = false, bool fit = false);
    // A number shown with two decimals.
    void money(int row, int column, double value, bool bold = false);
    // A date (and time) the spreadsheet reads as one, shown "DD.MM.YYYY" ("DD.MM.YYYY HH:MM").
    void date(int row, int column, const QDate &value);
    void dateTime(int row, int column, const QDateTime &value);

    // Writes the file; returns the message for the user when it could not be saved, else "".
    QString close();

private:
    void fit(int column, int chars);

    QString m_path;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_text = nullptr;
    lxw_format *m_money = nullptr;
    lxw_format *m_boldMoney = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    QHash<int, int> m_widths; // column -> characters
    bool m_closed = false;
};

// Where exports go: the user's documents folder (else home), or what tests set.
QString exportDirectory();
void setExportDirectory(const QString &dir);
// A new file name in the export directory: base name, date and time, ".xlsx".
QString exportPath(const QString &baseName);

// Hands a written file to the desktop's program for it; where none opens it the user is told where
// the file is.
void openExported(const QString &path);

} // namespace Reports
