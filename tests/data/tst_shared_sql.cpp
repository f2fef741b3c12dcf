// Every shared dataset's text runs against the schema, on an empty database and on the demo plant.
#include "tests/fixture/Fixture.h"

#include <QDate>
#include <QFile>

class TestSharedSql final : public DbTestCase
{
    Q_OBJECT
private:
    static void setSampleParameters(Dataset *ds)
    {
        // Names are matched case-insensitively; d1 and d2 span 2000 to 2100, and any unrecognised
        // parameter gets 1.
        for (const QString &p : ds->parameterNames()) {
            const QString n = p.toLower();
            if (n == QLatin1String("data"))
                ds->setParam(p, QDate(2026, 4, 3));
            else if (n == QLatin1String("d1")) // a period that holds every document
                ds->setParam(p, QDate(2000, 1, 1));
            else if (n == QLatin1String("d2"))
                ds->setParam(p, QDate(2100, 1, 1));
            else if (n == QLatin1String("ok"))
                ds->setParam(p, QStringLiteral("ta"));
            else if (n == QLatin1String("mnth"))
                ds->setParam(p, 4);
            else if (n == QLatin1String("yea"))
                ds->setParam(p, 2026);
            else
                ds->setParam(p, 1);
        }
    }

    void openAll()
    {
        for (Dataset *ds : DataModule6->datasets()) {
            // Control is the one dataset left unopened.
            if (ds == DataModule6->Control)
                continue;
            setSampleParameters(ds);
            try {
                ds->open();
            } catch (const DbError &e) {
                // The failure message carries the dataset's name, so a broken query can be traced
                // to its dataset.
                QFAIL(qPrintable(ds->name() + QStringLiteral(": ") + e.text()));
            }
            // Each dataset is closed once opened, so datasets are opened one at a time.
            ds->close();
        }
    }

private Q_SLOTS:
    void emptyDatabase() { openAll(); }

    void demoPlant()
    {
        // Every dataset is opened again after the demo data is loaded, and six list datasets must
        // then return rows.
        Fixture::loadDemo();
        openAll();
        // The demo plant shows up in the lists the first run opens.
        for (Dataset *ds : {DataModule6->department, DataModule6->workers, DataModule6->inventory_items,
                            DataModule6->proc_tech, DataModule6->app_doc, DataModule6->jur_person}) {
            ds->open();
            QVERIFY2(!ds->isEmpty(), qPrintable(ds->name()));
            ds->close();
        }
    }
};

QTEST_MAIN(TestSharedSql)
#include "tst_shared_sql.moc"
