// Operation types: the list and edit window, search, delete and the type chooser.
#include "app/Unit1.h"
#include "catalogs/Unit8.h"
#include "catalogs/Unit9.h"
#include "technology/Choosers.h"
#include "technology/Unit10.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit10.h"
#include "ui_Unit8.h"
#include "ui_Unit9.h"

#include <QAction>

namespace {

// Inserts an operation type directly and returns its id. Both texts go through SqlText because the
// template has no quotes of its own.
int operationType(const QString &caption, const QString &description = QString())
{
    return Fixture::scalar(
               QStringLiteral("insert into mnf_operation.operation_type(s_caption, s_description) "
                              "values (%1, %2) returning id")
                   .arg(SqlText(caption), SqlText(description)))
        .toInt();
}

// Runs `inList` with the operation types shown from the main menu.
void withTypes(const std::function<void(Ui::TForm8 *)> &inList)
{
    // The handler is registered first because the menu trigger shows the list modally and returns
    // only after it closes.
    Platform::Testing::onModal(QStringLiteral("TForm8"), [&](QDialog *) { inList(Form8->ui()); });
    Form1->item(QStringLiteral("N6"))->trigger();
    // The menu closes the dataset it opened.
    QVERIFY(!DataModule6->operation_type->active());
}

// Shows the list through the operation card's own chooser (Tag 1 and its layout).
void choose(const std::function<void(Ui::TForm8 *)> &inList)
{
    // chooseOperationType shows the list itself, so the handler runs inside that call.
    Platform::Testing::onModal(QStringLiteral("TForm8"), [&](QDialog *) { inList(Form8->ui()); });
    Choosers::chooseOperationType();
}

// A NULL description comes back as "<null>", so a NULL and an empty description can be told apart.
QString typeRow(int id)
{
    return Fixture::scalar(QStringLiteral("select s_caption || '|' || coalesce(s_description, '<null>') from "
                                          "mnf_operation.operation_type where id=%1")
                               .arg(id))
        .toString();
}

} // namespace

// The slots seed types through SQL, drive the list and edit windows through modal handlers, and
// check the rows written.
class TestOperationTypes final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void changeThenAddOffersTheLastDescription()
    {
        const int cut = operationType(QStringLiteral("Резка"), QStringLiteral("ленточная пила"));
        const int paint = operationType(QStringLiteral("Покраска"));
        withTypes([&](Ui::TForm8 *list) {
            // Puts the cursor on "Резка" so the double click opens it for a change.
            QVERIFY(DataModule6->operation_type->locate(QStringLiteral("id"), cut));
            Platform::Testing::onModal(QStringLiteral("TForm9"), [&](QDialog *d) {
                Ui::TForm9 *e = Form9->ui();
                // The edit window opens with the focus on the name field.
                QCOMPARE(Form9->focusWidget(), e->Edit1);
                QCOMPARE(e->Edit1->text(), QStringLiteral("Резка"));
                QCOMPARE(e->Edit2->text(), QStringLiteral("ленточная пила"));
                // Someone else adds a type that sorts first while the window is open.
                operationType(QStringLiteral("Гибка"));
                // After the insert, reopening the list means the current row may no longer be
                // "Резка" when it is saved.
                DataModule6->operation_type->close();
                DataModule6->operation_type->open();
                // The new caption has an apostrophe, and the description has quotes, a semicolon
                // and a degree sign, which checks quoting on the save.
                e->Edit1->setText(QStringLiteral("Резка д'Арк"));
                e->Edit2->setText(QStringLiteral("пила \"Bosch\"; 45°"));
                e->Button1->click();
                QVERIFY(!d->isVisible());
            });
            // The double click opens the change window. The handler above runs inside it.
            Windows::dblClickCurrent(list->DBGrid1);
            Platform::Testing::onModal(QStringLiteral("TForm9"), [](QDialog *) {
                Ui::TForm9 *e = Form9->ui();
                // The add window starts with an empty name but offers the description that was
                // saved last.
                QCOMPARE(e->Edit1->text(), QString());
                QCOMPARE(e->Edit2->text(), QStringLiteral("пила \"Bosch\"; 45°"));
                e->Edit1->setText(QStringLiteral("Сварка"));
                e->Button1->click();
            });
            // Button1 opens the add window handled above.
            list->Button1->click();
            // All four types are listed in caption order, including the one inserted during the
            // edit.
            QCOMPARE(Fixture::column(DataModule6->operation_type, "s_caption"),
                     QStringList({"Гибка", "Покраска", "Резка д'Арк", "Сварка"}));
        });
        QCOMPARE(typeRow(cut), QStringLiteral("Резка д'Арк|пила \"Bosch\"; 45°"));
        // "Покраска" was not touched by either save.
        QCOMPARE(typeRow(paint), QStringLiteral("Покраска|"));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void emptyNameIsRefused()
    {
        withTypes([](Ui::TForm8 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm9"), [](QDialog *d) {
                // A single space is refused as a name even when a description is given.
                Form9->ui()->Edit1->setText(QStringLiteral(" "));
                Form9->ui()->Edit2->setText(QStringLiteral("описание"));
                Form9->ui()->Button1->click();
                QVERIFY(d->isVisible());
            });
            list->Button1->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        // The refusal wrote nothing.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_operation.operation_type")).toInt(),
                 0);
    }

    void deleteAndDeleteOfATypeInUse()
    {
        operationType(QStringLiteral("Гибка"));
        const int used = operationType(QStringLiteral("Резка"));
        // An item, a process for it and an operation of type "Резка" put that type in use.
        const int item = Fixture::item(QStringLiteral("Кронштейн"), 2);
        const int pt =
            Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                           "id_inventory_items, id_gds) values ('ТП', %1, %1) returning "
                                           "id::int")
                                .arg(item))
                .toInt();
        SQL_EXEC(QStringLiteral(
                     "insert into mnf_operation.operation(id_proc_tech, id_type, id_state) values (%1, %2, "
                     "0)")
                     .arg(pt)
                     .arg(used));
        withTypes([&](Ui::TForm8 *list) {
            Dataset *ds = DataModule6->operation_type;
            // The last row is "Резка". Its delete is refused, so two rows remain.
            ds->last();
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(ds->recordCount(), 2);
            // The first row, "Гибка", is not in use and is deleted.
            ds->first();
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Резка"}));
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Boxes in order: the first confirmation, the error for "Резка", then the second
        // confirmation.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(boxes[1].icon, Platform::Icon::Error);
        // The refused delete leaves no transaction open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void searchAsYouType()
    {
        for (const char *n : {"Покраска", "Полировка", "Резка", "О'Мэлли"})
            operationType(QString::fromUtf8(n));
        withTypes([](Ui::TForm8 *list) {
            Dataset *ds = DataModule6->operation_type;
            // The search box has the focus when the list opens.
            QCOMPARE(Form8->focusWidget(), list->Edit1);
            Fixture::type(list->Edit1, QStringLiteral("По"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Покраска", "Полировка"}));
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QCOMPARE(ds->recNo(), 2);
            QTest::keyClick(list->Edit1, Qt::Key_Delete); // consumed
            // The Delete key was swallowed, so the search text is unchanged.
            QCOMPARE(list->Edit1->text(), QStringLiteral("По"));
            // "Пок" leaves only "Покраска".
            Fixture::type(list->Edit1, QStringLiteral("к"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Покраска"}));
            list->Edit1->clear();
            Fixture::type(list->Edit1, QStringLiteral("О'"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"О'Мэлли"}));
            list->Edit1->clear();
            // With the search cleared, all four types are back.
            QCOMPARE(ds->recordCount(), 4);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void chooseWritesIntoTheOperationCard()
    {
        operationType(QStringLiteral("Гибка"));
        const int cut = operationType(QStringLiteral("Резка"));
        // Clears the card's type first, so the write by the chooser can be seen.
        Form10->TypeId = 0;
        Form10->ui()->Edit2->clear();
        choose([](Ui::TForm8 *list) {
            // "Ре" matches only "Резка". Button2 chooses it and closes the list.
            Fixture::type(list->Edit1, QStringLiteral("Ре"));
            list->Button2->click();
            QVERIFY(!Form8->isVisible());
        });
        // The card receives both the id and the caption of the chosen type.
        QCOMPARE(Form10->TypeId, cut);
        QCOMPARE(Form10->ui()->Edit2->text(), QStringLiteral("Резка"));
        // A search that matches none: nothing is written, the list closes.
        choose([](Ui::TForm8 *list) {
            // "Щ" matches nothing, so Button2 closes the list without writing to the card.
            Fixture::type(list->Edit1, QStringLiteral("Щ"));
            list->Button2->click();
            QVERIFY(!Form8->isVisible());
        });
        QCOMPARE(Form10->TypeId, cut); // not written again
        QCOMPARE(Form10->ui()->Edit2->text(), QStringLiteral("Резка"));
        // No edit window was opened by the empty choice.
        QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm9")));

        // The menu brings "Добавить" and "Удалить" back and "Изменить" edits again.
        withTypes([](Ui::TForm8 *list) {
            // Shown from the menu, the list is back to Tag 0, with add and delete visible again.
            QCOMPARE(Form8->Tag, 0);
            QVERIFY(list->Button1->isVisible() && list->Button3->isVisible());
            QVERIFY(list->Edit1->isVisible()); // the chooser's search stays in sight, to be cleared
            QCOMPARE(list->Edit1->text(), QStringLiteral("Щ"));
            list->Edit1->clear();
            // With the search cleared, Button2 now edits instead of choosing.
            list->Button2->click();
        });
        QCOMPARE(Form10->TypeId, cut); // not written again
        QCOMPARE(Form10->ui()->Edit2->text(), QStringLiteral("Резка"));
        // Button2 showed the edit window and left the card unchanged.
        QVERIFY(Platform::Testing::shownModals().contains(QStringLiteral("TForm9")));
    }

    void chooserGivesTheDefaultButtonBack()
    {
        operationType(QStringLiteral("Гибка"));
        const int cut = operationType(QStringLiteral("Резка"));
        // Choosing for the operation card: Enter in the search chooses.
        choose([](Ui::TForm8 *list) {
            // As a chooser, Button2 is the default button, so Enter picks.
            QVERIFY(list->Button2->isDefault());
            QVERIFY(!list->Button1->isDefault());
            Fixture::type(list->Edit1, QStringLiteral("Ре"));
            // Enter in the search chooses "Резка" and closes the list.
            QTest::keyClick(list->Edit1, Qt::Key_Return);
            QVERIFY(!Form8->isVisible());
        });
        QCOMPARE(Form10->TypeId, cut);
        // Kept from the menu afterwards, "Добавить" is the default button again, but Enter in the
        // search opens the row found for a change, as Enter on the list does.
        withTypes([](Ui::TForm8 *list) {
            // From the menu, Button1 is the default button again.
            QVERIFY(list->Button1->isDefault());
            QVERIFY(!list->Button2->isDefault());
            list->Edit1->clear();
            // Enter in the cleared search opens the current row with Tag 2. Rejecting the window
            // saves nothing.
            Platform::Testing::onModal(QStringLiteral("TForm9"), [](QDialog *d) {
                QCOMPARE(Form9->Tag, 2);
                d->reject();
            });
            QTest::keyClick(list->Edit1, Qt::Key_Return);
        });
        // Windows shown in order: the chooser, the menu list and the edit window.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm8", "TForm8", "TForm9"}));
    }
};

QTEST_MAIN(TestOperationTypes)
#include "tst_operation_types.moc"
