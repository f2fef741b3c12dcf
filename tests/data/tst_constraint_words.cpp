// Refused CHECK constraints read as sentences, whichever driver and server language brought them.
#include "data/ConstraintWords.h"

#include <QTest>

class TestConstraintWords final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The same constraint comes from libpq, with a "Failing row" line, and from ODBC, with an
    // "ERROR:" prefix and a trailing note. Both must map to the same sentence.
    void sentence_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        const QString below =
            QStringLiteral("Недостаточно ТМЦ на складе: остаток не может стать меньше нуля.");
        QTest::newRow("libpq") << "new row for relation \"stock\" violates check constraint "
                                  "\"stock_count_nonnegative\"\nFailing row contains (1, 8, 1, -5.000000)."
                               << below;
        QTest::newRow("odbc") << "ERROR: new row for relation \"stock\" violates check constraint "
                                 "\"stock_count_nonnegative\";\nError while executing the query"
                              << below;
        // A Russian-language server message is recognised through the quoted constraint name.
        QTest::newRow("russian server") << "новая строка в отношении \"stock\" нарушает ограничение-проверку "
                                           "\"stock_reserve_within_count\""
                                        << "Недостаточно свободного остатка ТМЦ на складе: резерв не может "
                                           "превышать количество на складе.";
        // A name that only begins with a known one gives an empty result, so the whole quoted name
        // must match.
        QTest::newRow("a longer name") << "violates check constraint \"stock_count_nonnegative_x\""
                                       << "";
        // Errors other than check violations give an empty result.
        QTest::newRow("other error") << "duplicate key value violates unique constraint \"stock_pkey\""
                                     << "";
    }

    void sentence()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(ConstraintWords::sentence(server), expected);
    }
};

QTEST_GUILESS_MAIN(TestConstraintWords)
#include "tst_constraint_words.moc"
