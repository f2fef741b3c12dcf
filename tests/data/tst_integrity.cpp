// References the server checks itself hold when two clients act at once.
#include "tests/fixture/Fixture.h"

class TestIntegrity final : public DbTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // A position written for a department while another client deletes that department: the
    // delete waits for the position's transaction and then finds the department in use.
    void aParentCannotGoWhileAChildIsWritten()
    {
        const int shop = Fixture::department(QStringLiteral("Цех 1"));
        Connection other(QStringLiteral("other_workstation"));
        other.setConnectionString(DataModule6->ADO_DB->connectionString());
        other.open();
        other.begin();
        other.execute(QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, id_department) values "
                                     "('Сварщик', %1)")
                          .arg(shop));
        QString refusal;
        DataModule6->ADO_DB->begin();
        try {
            DataModule6->ADO_DB->execute(QStringLiteral("set local lock_timeout = '300ms'"));
            DataModule6->ADO_DB->execute(
                QStringLiteral("delete from cmn_department.department where id=%1").arg(shop));
        } catch (const DbError &e) {
            refusal = e.text();
        }
        DataModule6->ADO_DB->rollback();
        other.commit();
        QVERIFY2(!refusal.isEmpty(), "the department went while a position was written for it");
        // After the position's commit the delete is refused as a reference in use.
        try {
            Fixture::exec(QStringLiteral("delete from cmn_department.department where id=%1").arg(shop));
            QFAIL("a department in use was deleted");
        } catch (const DbError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Запись используется")), qPrintable(e.text()));
        }
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from hrms_staffpos.staffpos s join "
                                                "cmn_department.department d on d.id = s.id_department"))
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestIntegrity)
#include "tst_integrity.moc"
