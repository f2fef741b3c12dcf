/*
 * Builds the monthly timesheet. A query sums each day's hours per person for the month and year
 * parameters. A landscape layout shows a name column, 31 day columns and a row total.
 */
#include "reports/Unit15.h"

using namespace Reports;

TForm15 *Form15 = nullptr;

QString HTabelSql()
{
    // Timesheet rows carry person.id (what the writers store), never the personnel number.
    QString days;
    // Day 5, for instance, adds ", sum(h_tabel.d5) as sd5". The grouping by person.id keeps
    // namesakes on separate rows.
    for (int d = 1; d <= 31; ++d)
        days += QStringLiteral(", sum(h_tabel.d%1) as sd%1").arg(d);
    return QStringLiteral(R"SQL(select person.id as w_id, person.s_caption fio%1
from accounts_dep.h_tabel join cmn_contractor.person person on h_tabel.w_id = person.id
where month=:mnth and year=:yea
group by person.id, fio order by fio, person.id)SQL")
        .arg(days);
}

TForm15::TForm15(QObject *parent)
    : ReportForm(QStringLiteral("Form15"), QStringLiteral("H_Tabel"), HTabelSql(), parent)
{
    H_Tabel = query();
    QRLabel1 = QStringLiteral("Данные за:");
    m_zoom = Zoom::WholePage;
}

Layout TForm15::layout() const
{
    // Widths: 52 mm of names plus 31 days of 6.6 mm ends at 256.6 mm. The 18 mm total column then
    // reaches 274.6, inside the 277 mm footer width.
    constexpr double NameWidth = 52;
    constexpr double Day = 6.6;
    const auto C = Qt::AlignHCenter;
    Layout l;
    l.name = objectName();
    l.orientation = QPageLayout::Landscape;
    l.fontPoints = 7.5;
    l.pageHeader.height = 7;
    l.pageHeader.lineBelow = true;
    l.pageHeader.elements << Element::label(0, NameWidth, QRLabel1, Qt::AlignLeft, true);
    for (int d = 1; d <= 31; ++d)
        l.pageHeader.elements << Element::label(NameWidth + (d - 1) * Day, Day, QString::number(d), C, true);
    l.pageHeader.elements << Element::label(NameWidth + 31 * Day, 18, QStringLiteral("Итого"), C, true);
    l.detail.height = 5;
    l.detail.lineBelow = true;
    l.detail.elements << Element::field(0, NameWidth, QStringLiteral("fio"));
    for (int d = 1; d <= 31; ++d) {
        const QString f = QStringLiteral("sd%1").arg(d);
        // A day without hours stays blank, as on a paper timesheet.
        l.detail.elements << Element::expr(
            NameWidth + (d - 1) * Day, Day,
            [f](const Record &r) {
                const qint64 v = r.integer(f);
                return v == 0 ? QString() : QString::number(v);
            },
            C);
    }
    l.detail.elements << Element::expr(
        NameWidth + 31 * Day, 18,
        [](const Record &r) {
            // The total adds all 31 days and, unlike a day cell, prints 0 when there are no hours.
            qint64 total = 0;
            for (int d = 1; d <= 31; ++d)
                total += r.integer(QStringLiteral("sd%1").arg(d));
            return QString::number(total);
        },
        C, true);
    l.pageFooter = ReportBands::pageFooter(277);
    return l;
}
