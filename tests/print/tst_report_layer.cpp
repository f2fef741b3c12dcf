// The banded report layer without a database or pixels: sums per group and in total, masks with
// halves to even, pagination with repeated captions and page numbers.
#include "data/Decimal.h"
#include "print/Report.h"

#include <QTest>

using namespace Reports;

class TestReportLayer : public QObject
{
    Q_OBJECT

    static Layout layout()
    {
        // The layout has a title, a page header, one group keyed on "who", detail rows, a summary
        // summing "sum", and a page-number footer.
        Layout l;
        l.title.height = 8;
        l.title.elements << Element::label(0, 100, QStringLiteral("Заголовок"));
        l.pageHeader.height = 6;
        l.pageHeader.elements << Element::label(0, 50, QStringLiteral("Имя"))
                              << Element::label(50, 30, QStringLiteral("Сумма"));
        Group g;
        g.key = [](const Record &r) { return r.text(QStringLiteral("who")); };
        g.header.height = 6;
        g.header.elements << Element::field(0, 100, QStringLiteral("who"));
        g.footer.height = 6;
        g.footer.elements << Element::label(0, 50, QStringLiteral("Итого по группе:"))
                          << Element::sum(50, 30, QStringLiteral("sum"), QStringLiteral("#0.00"));
        l.groups << g;
        l.detail.height = 5;
        l.detail.elements << Element::field(0, 50, QStringLiteral("what"))
                          << Element::field(50, 30, QStringLiteral("sum"), Qt::AlignLeft,
                                            QStringLiteral("#0.000"));
        // Naming "sum" here is what lets the group footers and the summary accumulate it.
        l.sumFields << QStringLiteral("sum");
        l.summary.height = 6;
        l.summary.elements << Element::label(0, 50, QStringLiteral("Итого:"))
                           << Element::sum(50, 30, QStringLiteral("sum"), QStringLiteral("#0.00"));
        l.pageFooter.height = 6;
        l.pageFooter.elements << Element::pageNumber(150, 40);
        return l;
    }

    static Rows rows(const QList<QStringList> &cells)
    {
        Rows r;
        r.columns = QStringList{QStringLiteral("who"), QStringLiteral("what"), QStringLiteral("sum")};
        // Only the third column, "sum", is numeric.
        r.numeric = {false, false, true};
        for (const QStringList &c : cells)
            r.cells << c;
        return r;
    }

private Q_SLOTS:
    void masks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // Output uses a decimal comma and rounds half to even. 12.345 gives 12,34 because 4 is
        // even, 12.355 gives 12,36, and 11.5 and 12.5 both give 12.
        QTest::newRow("two") << "12.345"
                             << "#0.00"
                             << "12,34";
        QTest::newRow("half even up") << "12.355"
                                      << "#0.00"
                                      << "12,36";
        QTest::newRow("three") << "0.9999"
                               << "#0.000"
                               << "1,000";
        QTest::newRow("whole half even") << "11.5"
                                         << "#0"
                                         << "12";
        QTest::newRow("whole half even down") << "12.5"
                                              << "#0"
                                              << "12";
        // -0.125 rounds to the even -0,12 and keeps its sign.
        QTest::newRow("negative") << "-0.125"
                                  << "#0.00"
                                  << "-0,12";
        // An empty mask drops trailing zeros, and an empty value reads as zero.
        QTest::newRow("general") << "12.500000"
                                 << ""
                                 << "12,5";
        QTest::newRow("empty") << ""
                               << "#0.00"
                               << "0,00";
    }

    void masks()
    {
        QFETCH(QString, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(formatMask(Decimal::fromText(value), mask), text);
    }

    // A tenth of a kopeck a thousand times is a rouble, not 0.99999...
    void exactSums()
    {
        // Decimal addition reaches exactly 1 at ten places, whereas repeated binary floating point
        // would not.
        Decimal d;
        for (int i = 0; i < 1000; ++i)
            d += Decimal::fromText(QStringLiteral("0.001"));
        QCOMPARE(d.toFixed(10), QStringLiteral("1,0000000000"));
    }

    void groups()
    {
        // Groups stay in data order, Б before А, rather than sorted. The Б sum is 0.10+0.20 =
        // 0,30; 1.005 rounds half-even to 1,00; the total 1.305 prints as 1,30.
        const Prepared p =
            prepare(layout(), rows({{"Б", "x", "0.10"}, {"Б", "y", "0.20"}, {"А", "z", "1.005"}}));
        // Each line joins one band's texts with a space; detail rows use #0.000, so 0.10 prints as
        // 0,100.
        QCOMPARE(p.lines(),
                 (QStringList{"Заголовок", "Имя Сумма", "Б", "x 0,100", "y 0,200", "Итого по группе: 0,30",
                              "А", "z 1,005", "Итого по группе: 1,00", "Итого: 1,30", "Стр. 1 из 1"}));
    }

    void empty()
    {
        // With no rows no group bands appear, but the summary still prints 0,00.
        const Prepared p = prepare(layout(), rows({}));
        QCOMPARE(p.lines(), (QStringList{"Заголовок", "Имя Сумма", "Итого: 0,00", "Стр. 1 из 1"}));
    }

    // Pages break before a band that does not fit; every page has the captions and its number,
    // the title only the first.
    void pages()
    {
        QList<QStringList> cells;
        // With i/40, the 120 rows form three groups of 40 ones each: 40,00 per group and 120,00 in
        // total.
        for (int i = 0; i < 120; ++i)
            cells << QStringList{QStringLiteral("Группа %1").arg(i / 40), QStringLiteral("r%1").arg(i),
                                 QStringLiteral("1")};
        const Prepared p = prepare(layout(), rows(cells));
        QVERIFY(p.pages.size() >= 3);
        const QString last = QStringLiteral("Стр. %1 из %1").arg(p.pages.size());
        const QStringList lines = p.lines();
        // The page header repeats once per page, while the title appears only on the first.
        QCOMPARE(lines.count(QStringLiteral("Имя Сумма")), int(p.pages.size()));
        QCOMPARE(lines.count(QStringLiteral("Заголовок")), 1);
        QCOMPARE(lines.last(), last);
        QCOMPARE(lines.count(QStringLiteral("Итого по группе: 40,00")), 3);
        // The summary is second to last because the page footer's number closes the last page.
        QCOMPARE(lines[lines.size() - 2], QStringLiteral("Итого: 120,00"));
        for (const Page &page : p.pages)
            for (const PlacedText &t : page.texts)
                QVERIFY(t.rect.bottom() <= 297 - 10 + 0.001);
    }
};

QTEST_MAIN(TestReportLayer)
#include "tst_report_layer.moc"
