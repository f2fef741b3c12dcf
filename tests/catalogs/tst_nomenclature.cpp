// Nomenclature kinds: the list TForm28 and the edit window TForm29.
#include "app/Unit1.h"
#include "catalogs/Unit28.h"
#include "catalogs/Unit29.h"
#include "catalogs/Unit3.h"
#include "shopfloor/Unit77.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit28.h"
#include "ui_Unit29.h"
#include "ui_Unit77.h"

#include <QAction>

namespace {

// Inserts a kind straight into the table, without any window, and returns the new id. The caption
// goes through SqlText because the template puts no quotes around %1; the department id goes in as
// a plain number.
int kind(const QString &caption, int department)
{
    return Fixture::scalar(
               QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department) "
                              "values (%1, %2) returning id")
                   .arg(SqlText(caption))
                   .arg(department))
        .toInt();
}

// Runs `inList` with the kinds list shown from the main menu "Вид номенклатуры".
void withKinds(const std::function<void(Ui::TForm28 *)> &inList)
{
    // The handler is registered before the menu action fires because the trigger shows the list
    // modally, so inList runs inside the trigger call while the list is up.
    Platform::Testing::onModal(QStringLiteral("TForm28"), [&](QDialog *) { inList(Form28->ui()); });
    Form1->item(QStringLiteral("N9"))->trigger();
    QVERIFY(!DataModule6->nomenclature->active()); // the menu closes what it opened
}

// Fills the kind edit window when it is shown and presses "Записать".
void expectKindEdit(const QString &name, const QString &warehouse)
{
    // The handler captures by value because it runs later, when a click in the list shows the edit
    // window, after expectKindEdit has returned.
    Platform::Testing::onModal(QStringLiteral("TForm29"), [=](QDialog *d) {
        Ui::TForm29 *e = Form29->ui();
        e->Edit1->clear();
        Fixture::type(e->Edit1, name);
        // An empty warehouse leaves no department selected (index -1). Otherwise the entry is
        // picked by its shown text, so the text must match a department caption exactly, or
        // findText also yields -1.
        e->p_department->setCurrentIndex(warehouse.isEmpty() ? -1 : e->p_department->findText(warehouse));
        e->Button1->click();
        // Without a warehouse the kind would drop out of the list for good: refused.
        QVERIFY2(d->isVisible() == warehouse.isEmpty(), "the edit window closed or stayed open");
    });
}

} // namespace

// Each slot seeds its own rows through Fixture, drives the windows through modal handlers
// registered before the click that shows them, and then checks the tables directly.
class TestNomenclature final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void addWithAndWithoutWarehouse()
    {
        // The warehouse caption contains an apostrophe, so both the save and the join checked
        // below must cope with SQL quoting.
        Fixture::department(QStringLiteral("Склад О'Нила"), 2);
        withKinds([](Ui::TForm28 *list) {
            // The menu item stays enabled while the list it opened is showing.
            QVERIFY(Form1->item(QStringLiteral("N9"))->isEnabled());
            // The first add has a warehouse and is saved. The second has none and is refused, so
            // only one row reaches the list and only one message box is counted later.
            expectKindEdit(QStringLiteral("Крепёж \"М\" д'Арк"), QStringLiteral("Склад О'Нила"));
            list->Button5->click();
            expectKindEdit(QStringLiteral("Прочее"), QString());
            list->Button5->click();
            // Both the caption, with its double quotes and apostrophe, and the warehouse shown
            // through s_department are read back while the list is still open.
            QCOMPARE(Fixture::column(DataModule6->nomenclature, "s_caption"),
                     QStringList({"Крепёж \"М\" д'Арк"}));
            QCOMPARE(Fixture::column(DataModule6->nomenclature, "s_department"),
                     QStringList({"Склад О'Нила"}));
        });
        // Once the list has closed, the join confirms that id_department points to the chosen
        // warehouse. The doubled '' in the literal is SQL quoting for the apostrophe.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select d.s_caption from cmn_inventory_items.nomenclature n join "
                                           "cmn_department.department d on d.id = n.id_department where "
                                           "n.s_caption = 'Крепёж \"М\" д''Арк'"))
                .toString(),
            QStringLiteral("Склад О'Нила"));
        // The refused kind must not have been written at all.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_inventory_items.nomenclature "
                                                "where s_caption='Прочее'"))
                     .toInt(),
                 0);
        // Over the whole test exactly one box was shown, the one from the save without a
        // warehouse.
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QVERIFY(!Form29->cb_department->active()); // closing the window closes its table
    }

    // Seeds two warehouses and the kind "Трубы" in the first, then renames it and moves it to the
    // second through the edit window.
    void changeFillsTheFormAndWritesTheRememberedRow()
    {
        const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
        const int other = Fixture::department(QStringLiteral("Склад заготовок"), 1);
        const int pipes = kind(QStringLiteral("Трубы"), store);
        withKinds([&](Ui::TForm28 *list) {
            Dataset *ds = DataModule6->nomenclature;
            // Puts the cursor on the seeded kind, so the double click below opens that row for a
            // change.
            QVERIFY(ds->locate(QStringLiteral("id"), pipes));
            Platform::Testing::onModal(QStringLiteral("TForm29"), [&](QDialog *) {
                Ui::TForm29 *e = Form29->ui();
                // Opened on an existing row, the window has Tag 0 and its fields are filled from
                // that row.
                QCOMPARE(Form29->Tag, 0);
                QCOMPARE(e->Edit1->text(), QStringLiteral("Трубы"));
                QCOMPARE(e->p_department->currentText(), QStringLiteral("Склад сырья"));
                // Someone adds a kind that sorts first while the window is open.
                kind(QStringLiteral("Арматура"), store);
                // Reopening the list after the insert means the current row may no longer be the
                // edited one, so the save has to write the row remembered when the window opened.
                ds->close();
                ds->open();
                e->Edit1->setText(QStringLiteral("Трубы стальные"));
                e->p_department->setCurrentIndex(
                    e->p_department->findText(QStringLiteral("Склад заготовок")));
                e->Button1->click();
            });
            // The double click opens the edit window for the current row. The handler above runs
            // inside this call.
            Windows::dblClickCurrent(list->DBGridEh1);
            // After the save the list is positioned back on the edited kind, found by its id.
            QCOMPARE(Catalog::currentId(ds), pipes);
            // Both rows are listed in caption order: the one added while the window was open, and
            // the renamed kind.
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Арматура", "Трубы стальные"}));
        });
        // The row with the id of "Трубы" now carries the new caption and the second warehouse's
        // id.
        QCOMPARE(Fixture::scalar(QStringLiteral("select s_caption || '|' || id_department::int from "
                                                "cmn_inventory_items.nomenclature where id=%1")
                                     .arg(pipes))
                     .toString(),
                 QStringLiteral("Трубы стальные|%1").arg(other));
        // The kind added while editing was not overwritten: exactly one row with its caption
        // remains.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_inventory_items.nomenclature where "
                                                "s_caption='Арматура'"))
                     .toInt(),
                 1);
    }

    // A name made only of spaces counts as empty.
    void emptyNameIsRefused()
    {
        withKinds([](Ui::TForm28 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm29"), [](QDialog *d) {
                Form29->ui()->Edit1->setText(QStringLiteral("  "));
                Form29->ui()->Button1->click();
                // After the refused save the edit window is still open.
                QVERIFY(d->isVisible());
            });
            // Button5 is the add button, as in the first test.
            list->Button5->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        // The refusal is an error box with the caption "Ошибка".
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_inventory_items.nomenclature")).toInt(),
            0);
    }

    // With no kinds at all, change (Button2), delete (Button3) and the cell button of column 2
    // must show no box and open no window besides the list.
    void emptyListChangeDeleteAndCellButtonDoNothing()
    {
        withKinds([](Ui::TForm28 *list) {
            list->Button2->click();
            list->Button3->click();
            list->DBGridEh1->clickCellButton(2);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // The list is the only modal window that was shown.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm28"}));
    }

    void deleteAndAKindItemsUseIsRefused()
    {
        const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
        const int used = kind(QStringLiteral("Крепёж"), store);
        kind(QStringLiteral("Лишний"), store);
        // Links an item to "Крепёж", so deleting that kind is refused because the kind is in use.
        Fixture::scalar(
            QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, id_type, "
                           "id_msm) values ('Болт', %1, 0, 4) returning id")
                .arg(used));
        withKinds([&](Ui::TForm28 *list) {
            Dataset *ds = DataModule6->nomenclature;
            // The unused kind is deleted first.
            QVERIFY(ds->locate(QStringLiteral("s_caption"), QStringLiteral("Лишний")));
            // Answers the delete's confirmation with Yes, so the delete goes ahead.
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Крепёж"}));
            Platform::Testing::answerNext(QMessageBox::Yes);
            // The second delete hits "Крепёж", now the only row, and is refused, so the list is
            // unchanged.
            list->Button3->click();
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Крепёж"}));
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Three boxes are shown: two confirmations, then the error for the refused delete, which
        // is therefore the third.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[2].icon, Platform::Icon::Error);
        QVERIFY2(boxes[2].text.startsWith(QStringLiteral("Запись используется в других данных")),
                 qPrintable(boxes[2].text));
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_inventory_items.nomenclature")).toInt(),
            1);
        // The refused delete leaves no transaction open on the connection.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void searchAsYouType()
    {
        const int store = Fixture::department(QStringLiteral("Склад"), 2);
        for (const char *n : {"Трубы", "Трубки", "Листы", "О'Нил"})
            kind(QString::fromUtf8(n), store);
        withKinds([](Ui::TForm28 *list) {
            Dataset *ds = DataModule6->nomenclature;
            // Typing filters the list to the matching captions, in caption order.
            Fixture::type(list->Edit1, QStringLiteral("Тру"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Трубки", "Трубы"}));
            // Down in the search box moves the list's cursor from row 1 to row 2.
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QCOMPARE(ds->recNo(), 2);
            QTest::keyClick(list->Edit1, Qt::Key_Left); // consumed
            // The typed text is appended to "Тру", and "Трубы" is the only match left.
            Fixture::type(list->Edit1, QStringLiteral("бы"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Трубы"}));
            list->Edit1->clear();
            // Clearing the search brings back all four kinds.
            QCOMPARE(ds->recordCount(), 4);
            // A search text with an apostrophe still filters and shows no error box.
            Fixture::type(list->Edit1, QStringLiteral("О'"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"О'Нил"}));
            list->Edit1->clear();
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void cellButtonShowsTheKindsItems()
    {
        const int store = Fixture::department(QStringLiteral("Склад"), 2);
        const int pipes = kind(QStringLiteral("Трубы"), store);
        const int sheets = kind(QStringLiteral("Листы"), store);
        // Three items are seeded: two of "Трубы" and one of "Листы".
        for (const auto &[name, nom] :
             {std::pair{"Труба 20", pipes}, {"Труба 25", pipes}, {"Лист 2", sheets}})
            Fixture::scalar(
                QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, id_type, "
                               "id_msm) values ('%1', %2, 0, 4) returning id")
                    .arg(QString::fromUtf8(name))
                    .arg(nom));
        QStringList shown;
        withKinds([&](Ui::TForm28 *list) {
            QVERIFY(DataModule6->nomenclature->locate(QStringLiteral("id"), pipes));
            // While the items window is shown, its dataset holds only the items of the current
            // kind, and PresetNomenclature carries that kind's id.
            Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) {
                shown = Fixture::column(DataModule6->inventory_items, "marka");
                QCOMPARE(Form3->PresetNomenclature, pipes);
            });
            // The cell button of column 2 opens the items window for the kind under the cursor.
            list->DBGridEh1->clickCellButton(2);
            // The list is still on the same kind afterwards.
            QCOMPARE(Catalog::currentId(DataModule6->nomenclature), pipes);
        });
        QCOMPARE(shown, QStringList({"Труба 20", "Труба 25"}));
        // Once the items window has closed, its dataset has no filter left and PresetNomenclature
        // is back to -1.
        QVERIFY(!DataModule6->inventory_items->filtered());
        QVERIFY(DataModule6->inventory_items->filter().isEmpty());
        QCOMPARE(Form3->PresetNomenclature, -1);
    }

    void chooserGivesTheDefaultButtonBack()
    {
        const int store = Fixture::department(QStringLiteral("Склад"), 1);
        kind(QStringLiteral("Заготовки"), store);
        const int paints = kind(QStringLiteral("Краски"), store);
        // Chosen as a product group of an hour record: Enter in the search chooses.
        Platform::Testing::onModal(QStringLiteral("TForm28"), [](QDialog *d) {
            Ui::TForm28 *list = Form28->ui();
            // Shown as a chooser, the list makes Button2 the default, so Enter in the search picks
            // the found row and closes the list.
            QVERIFY(list->Button2->isDefault());
            QVERIFY(!list->Button5->isDefault());
            Fixture::type(list->Edit1, QStringLiteral("Кр"));
            QTest::keyClick(list->Edit1, Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        // Button3 of Form77 shows the kinds list as a chooser. The handler above runs inside this
        // click.
        Form77->ui()->Button3->click();
        // "Кр" matches only "Краски", so its id ends up in GroupId.
        QCOMPARE(Form77->GroupId, paints);
        // Kept from the menu afterwards, "Добавить" is the default button again, but Enter in the
        // search opens the row found for a change, as Enter on the list does.
        withKinds([](Ui::TForm28 *list) {
            // Shown from the menu, Button2 reads "Изменить".
            QCOMPARE(list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(list->Button5->isDefault());
            QVERIFY(!list->Button2->isDefault());
            list->Edit1->clear();
            Platform::Testing::onModal(QStringLiteral("TForm29"), [](QDialog *d) {
                QCOMPARE(Form29->Tag, 0);
                d->reject();
            });
            // Enter in the cleared search opens the current row for a change. The handler rejects
            // the window, so nothing is saved.
            QTest::keyClick(list->Edit1, Qt::Key_Return);
        });
        // Windows shown in order: the chooser, the menu list, and the edit window.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm28", "TForm28", "TForm29"}));
    }
};

QTEST_MAIN(TestNomenclature)
#include "tst_nomenclature.moc"
