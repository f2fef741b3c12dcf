// What a user reads when the server refuses a statement, over both drivers, and the limits that
// keep a typed value from reaching the server at all.
#include "data/Action.h"
#include "tests/fixture/Fixture.h"
#include "ui/Catalog.h"

#include <QLineEdit>

namespace {

// Connects the data module as the user, directly or through an ODBC data source.
void connectVia(bool odbc, const QString &user, const QString &password)
{
    // The direct driver needs no data source, so the ODBC set-up below is skipped entirely.
    if (!odbc) {
        Fixture::connectAs(user, password);
        return;
    }
    // The connection string below names this data source, so it has to be registered before the
    // connection is opened.
    Fixture::registerOdbcDataSource(QStringLiteral("errors_dsn"));
    Connection *c = DataModule6->ADO_DB;
    // The data module's shared connection may already be open; it is closed so that the next open
    // uses the new string and the given login.
    c->close();
    // MSDASQL is the OLE DB provider that routes through ODBC. The user and password are placed
    // into the string exactly as passed.
    c->setConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=") + password +
                           QStringLiteral(";User ID=") + user + QStringLiteral(";Data Source=errors_dsn"));
    // A failed open becomes a test failure that carries the server's text, instead of an exception
    // leaving the test function.
    try {
        c->open();
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    // A connection that is not native confirms that the ODBC route was actually taken.
    QVERIFY(!c->native());
}

} // namespace

class TestErrors final : public DbTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Builds one row for each driver and case. The set-up text, when given, runs inside the case
    // before the refused statement.
    void serverRefusalsReadInRussian_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("sentence");
        // Adds unit 900 and an item that uses it. Deleting the unit is then refused because the
        // row is in use, and the item gives the over-large update a row to hit.
        const QString unit = QStringLiteral(
            "insert into cmn_msm.msm(id, s_caption, s_identification) values (900, 'штука', 'шт');"
            "insert into cmn_inventory_items.inventory_items(marka, id_type, id_msm) values ('Болт', 0, "
            "900)");
        // The setup flag chooses whether the unit set-up above runs before the statement.
        struct Case
        {
            const char *name, *user, *statement, *sentence;
            bool setup;
        };
        // The "number too large" case works like this: massa_kg is numeric(15,4), which leaves 15
        // - 4 = 11 digits before the point, so 123456789012 with 12 digits overflows. The "text
        // too long" case repeats one letter 300 times.
        const Case cases[] = {
            {"row in use", "sys", "delete from cmn_msm.msm where id=900",
             "Запись используется в других данных", true},
            {"text too long", "sys",
             "insert into cmn_msm.msm(s_caption, s_identification) values (repeat('я', 300), 'x')",
             "Текст длиннее, чем допускает поле", false},
            {"number too large", "sys",
             "update cmn_inventory_items.inventory_items set massa_kg = 123456789012 where marka = 'Болт'",
             "Число слишком велико для поля", true},
            {"rule broken", "sys", "insert into cmn_department.department(s_caption, type) values ('Цех', 7)",
             "Действие нарушает правила учёта", false},
            {"no right", "planner1", "truncate table cmn_msm.msm", "Недостаточно прав", false},
            // A refusal of one of the server's own functions is its sentence alone.
            {"own rule", "sys",
             "insert into cmn_department.department(id, s_caption, type) values (901, 'Цех', -1);"
             "update cmn_department.department set id_parent = 901 where id = 901",
             "Подразделение не может входить само в себя", false},
        };
        // Two drivers times six cases gives twelve rows, named like "direct row in use" and "odbc
        // row in use".
        for (bool odbc : {false, true})
            for (const Case &c : cases)
                QTest::addRow("%s %s", odbc ? "odbc" : "direct", c.name)
                    << odbc << QString::fromLatin1(c.user) << (c.setup ? unit : QString())
                    << QString::fromUtf8(c.statement) << QString::fromUtf8(c.sentence);
    }
    void serverRefusalsReadInRussian()
    {
        QFETCH(bool, odbc);
        QFETCH(QString, user);
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(QString, sentence);
        // The user column picks the login. The "no right" case runs as a login that lacks the
        // right, so its refusal is about rights.
        connectVia(odbc, user, user == QLatin1String("sys") ? QStringLiteral("vexmolb") : user);
        // The ODBC database is shared by the whole run: the set-up never outlives its case.
        Action action(DataModule6->ADO_DB);
        // Cases without set-up get an empty string and skip it.
        if (!setup.isEmpty())
            SQL_EXEC(setup);
        // guard catches the refusal and shows it as a box, so the test reads the box instead of
        // catching an exception.
        Platform::guard([&] { DataModule6->ADO_DB->execute(statement); });
        // takeShownBoxes empties the record, and exactly one box must come from the refusal.
        const QList<Platform::Testing::ShownBox> boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The sentence alone is the message of an error box; the server's own words stay folded
        // in its details for whoever has to look into it.
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(boxes[0].icon == Platform::Icon::Error);
        // The message may go on after the sentence, but it must begin with it and stay on one
        // line.
        QVERIFY2(boxes[0].text.startsWith(sentence), qPrintable(boxes[0].text));
        QVERIFY2(!boxes[0].text.contains(QLatin1Char('\n')), qPrintable(boxes[0].text));
        // The details must hold something, and something other than the message itself.
        QVERIFY2(!boxes[0].detail.isEmpty() && boxes[0].detail != boxes[0].text, qPrintable(boxes[0].detail));
    }

    // bindColumn ties each editor to a column. applyColumnLimits then sets the lengths on the
    // window's bound children and leaves unbound ones alone.
    void boxesTakeTheirColumnsLimits()
    {
        QWidget window;
        auto *name = new QLineEdit(&window);
        auto *weight = new QLineEdit(&window);
        auto *loose = new QLineEdit(&window);
        Catalog::bindColumn(name, "cmn_inventory_items.inventory_items.marka");
        Catalog::bindColumn(weight, "cmn_inventory_items.inventory_items.massa_kg"); // numeric(15,4)
        // The length is read before the limits are applied, so the check does not depend on Qt's
        // default value.
        const int unbound = loose->maxLength();
        Catalog::applyColumnLimits(&window);
        QCOMPARE(name->maxLength(), 254);
        QCOMPARE(loose->maxLength(), unbound);

        struct Typed
        {
            const char *text;
            bool fits;
        };
        // Worked cases for numeric(15,4): 11 whole digits fit, with or without 4 decimals after
        // the comma. Leading zeros do not count, so 00012345678901 fits. 12 whole digits fail,
        // with or without a fraction.
        for (const Typed &t :
             {Typed{"12345678901", true}, Typed{"12345678901,9999", true}, Typed{"00012345678901", true},
              Typed{"123456789012", false}, Typed{"123456789012,5", false}}) {
            weight->setText(QString::fromLatin1(t.text));
            QString message;
            // numberField throws InputError for a value that is too large; when the value fits,
            // message stays empty.
            try {
                Catalog::numberField(weight, QStringLiteral("Масса"));
            } catch (const InputError &e) {
                message = e.text();
            }
            QVERIFY2(message.isEmpty() == t.fits, t.text);
            // The refusal quotes the text exactly as typed, along with the caption passed for the
            // field.
            if (!t.fits)
                QCOMPARE(message, QStringLiteral("Слишком большое число: «%1» в поле «Масса»")
                                      .arg(QString::fromLatin1(t.text)));
        }
    }
};

QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
