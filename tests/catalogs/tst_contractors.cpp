// Contractors: the list and edit window, search in the short name, "Заявки" and the chooser.
#include "app/Unit1.h"
#include "catalogs/Unit14.h"
#include "catalogs/Unit34.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit14.h"
#include "ui_Unit34.h"

#include <QAction>

namespace {

// Inserts a legal person with both captions passed through SqlText and returns the id the insert
// hands back. INN and OGRN are not set here.
int contractor(const QString &shortName, const QString &fullName)
{
    return Fixture::scalar(
               QStringLiteral("insert into cmn_contractor.jur_person(s_caption, s_full_caption) values "
                              "(%1, %2) returning id")
                   .arg(SqlText(shortName), SqlText(fullName)))
        .toInt();
}

// Links the contractor to a purchase document; this is what makes it show under the requests box
// and what makes its deletion refused. The buyer is the person with the highest id. On an empty
// person table coalesce gives 0, and only then one buyer is inserted, so later calls reuse it:
// three calls on an empty table insert one person and three documents.
void purchaseDoc(int contractorId)
{
    int buyer =
        Fixture::scalar(QStringLiteral("select coalesce(max(id), 0) from cmn_contractor.person")).toInt();
    if (buyer == 0)
        buyer = Fixture::scalar(
                    QStringLiteral("insert into cmn_contractor.person(s_caption) values ('Снабженец') "
                                   "returning id"))
                    .toInt();
    SQL_EXEC(QStringLiteral("insert into stk_purchase.purchase_doc(id_jur_person, id_person) values (%1, %2)")
                 .arg(contractorId)
                 .arg(buyer));
}

// Runs `inList` with the contractor list shown from the main menu.
void withContractors(const std::function<void(Ui::TForm34 *)> &inList)
{
    // The handler is registered before the menu action fires because the action shows the list
    // modally. `inList` runs while the list is up.
    Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *) { inList(Form34->ui()); });
    Form1->item(QStringLiteral("N24"))->trigger();
    // Once the modal returns, the dataset must be closed again: the menu opens jur_person only for
    // as long as the list is shown.
    QVERIFY(!DataModule6->jur_person->active());
    QVERIFY(!Form34->ui()->CheckBox1->isHidden()); // visible again for the choosers
}

// Shows the list as a chooser with the given Tag.
int choose(int tag, const std::function<void(Ui::TForm34 *)> &inList)
{
    // Unlike the menu path, this opens jur_person before showing the list and closes it
    // afterwards. ChooseLayout sets the chooser buttons for the given tag.
    Form34->ChooseLayout(tag);
    DataModule6->jur_person->open();
    Platform::Testing::onModal(QStringLiteral("TForm34"), [&](QDialog *) { inList(Form34->ui()); });
    // The dialog result comes back to the caller, for example QDialog::Accepted when a row was
    // chosen.
    const int result = Platform::showModal(Form34);
    DataModule6->jur_person->close();
    return result;
}

// Fills the edit window (short name, full name, INN, OGRN) and presses "Записать".
void expectEdit(const QStringList &texts)
{
    // The texts are captured by value because the handler runs later, when the edit window is
    // shown after this function has returned. value() gives an empty string past the end of the
    // list, so {"", full} leaves the short name, INN and OGRN empty.
    Platform::Testing::onModal(QStringLiteral("TForm14"), [=](QDialog *) {
        Ui::TForm14 *e = Form14->ui();
        e->Edit2->setText(texts.value(0));
        e->Edit1->setText(texts.value(1));
        e->Edit3->setText(texts.value(2));
        e->Edit4->setText(texts.value(3));
        e->Button5->click();
    });
}

// Joins the four columns with '|'. In PostgreSQL, || gives NULL if any part is NULL, so a
// non-empty result also shows that none of the four columns is NULL.
QString row(int id)
{
    return Fixture::scalar(
               QStringLiteral("select s_caption || '|' || s_full_caption || '|' || s_inn || '|' || "
                              "s_ogrn from cmn_contractor.jur_person where id=%1")
                   .arg(id))
        .toString();
}

} // namespace

class TestContractors final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Adds two contractors, searches the short name, then changes one of them while the list
    // underneath is refreshed, and checks what reached the table.
    void addChangeAndSearchInTheShortName()
    {
        int dartagnan = 0;
        withContractors([&](Ui::TForm34 *list) {
            // Opened from the menu, the requests box is hidden; only the choosers show it.
            QVERIFY(list->CheckBox1->isHidden());
            // A contractor with only the full name: the short name, INN and OGRN boxes stay empty.
            expectEdit({QString(), QStringLiteral("ООО «Рога и копыта»")});
            list->Button1->click();
            expectEdit({QStringLiteral("Д'Артаньян и Ко"), QStringLiteral("ООО \"Д'Артаньян и Компания\""),
                        QStringLiteral("7701234567"), QStringLiteral("1027700132195")});
            list->Button1->click();
            Dataset *ds = DataModule6->jur_person;
            QCOMPARE(ds->recordCount(), 3); // with the plant itself

            QVERIFY(ds->locate(QStringLiteral("s_caption"), QStringLiteral("Д'Артаньян и Ко")));
            // The id is kept so the final check reads this exact row and not whatever row is
            // current.
            dartagnan = Catalog::currentId(ds);

            // The text anywhere in the short name; the row with only a full name is never found.
            Fixture::type(list->Edit1, QStringLiteral("артань"));
            // The typed text is lower case yet matches 'Артаньян', so case is ignored. The check
            // reads the full name to tell the two rows apart.
            QCOMPARE(Fixture::column(ds, "s_full_caption"), QStringList({"ООО \"Д'Артаньян и Компания\""}));
            list->Edit1->clear();
            Fixture::type(list->Edit1, QStringLiteral("Рога"));
            // 'Рога' occurs only in the first contractor's full name, so nothing is left.
            QVERIFY(ds->isEmpty());
            list->Edit1->clear();
            // An apostrophe in the search text narrows the list to one row instead of breaking the
            // filter.
            Fixture::type(list->Edit1, QStringLiteral("Д'А"));
            QCOMPARE(ds->recordCount(), 1);

            // The window opened by double-click must show the stored values of the current row.
            Platform::Testing::onModal(QStringLiteral("TForm14"), [](QDialog *) {
                Ui::TForm14 *e = Form14->ui();
                QCOMPARE(e->Edit2->text(), QStringLiteral("Д'Артаньян и Ко"));
                QCOMPARE(e->Edit1->text(), QStringLiteral("ООО \"Д'Артаньян и Компания\""));
                QCOMPARE(e->Edit3->text(), QStringLiteral("7701234567"));
                QCOMPARE(e->Edit4->text(), QStringLiteral("1027700132195"));
                // Someone else adds a contractor that sorts first while the window is open.
                contractor(QStringLiteral("Альфа"), QStringLiteral("АО «Альфа»"));
                // Reopening moves the cursor to the first row, now 'Альфа'. The save must still
                // write the row the window was opened for.
                DataModule6->jur_person->close();
                DataModule6->jur_person->open();
                e->Edit3->setText(QStringLiteral("7701234568"));
                e->Button5->click();
            });
            // Double-clicking the current grid row opens the edit window that the handler above
            // fills.
            Windows::dblClickCurrent(list->DBGrid1);
            list->Edit1->clear();
        });
        // Only the INN changed, and on the remembered id.
        QCOMPARE(row(dartagnan),
                 QStringLiteral("Д'Артаньян и Ко|ООО \"Д'Артаньян и Компания\"|7701234568|1027700132195"));
        // The first contractor's empty boxes are stored as empty strings, not NULL. With a NULL
        // the whole concatenation would be NULL, and the result would not be '||'.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select s_caption || '|' || s_inn || '|' || s_ogrn from "
                                    "cmn_contractor.jur_person where s_full_caption like 'ООО «Рога%'"))
                     .toString(),
                 QStringLiteral("||"));
        // 'Альфа' was the current row when the window saved, yet its INN is still empty.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select s_inn from cmn_contractor.jur_person where s_caption='Альфа'"))
                     .toString(),
                 QString());
        // No error or confirmation box came up anywhere in the case.
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void emptyFullNameIsRefused()
    {
        // A full name made only of spaces counts as empty.
        withContractors([](Ui::TForm34 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm14"), [](QDialog *d) {
                Form14->ui()->Edit2->setText(QStringLiteral("Короткое"));
                Form14->ui()->Edit1->setText(QStringLiteral("  "));
                Form14->ui()->Button5->click();
                // The refused window stays up for another try.
                QVERIFY(d->isVisible());
            });
            list->Button1->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        // Only row 7777 remains: the plant's own row, which is present before any case adds
        // contractors.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.jur_person where id<>7777"))
                .toInt(),
            0);
    }

    void deleteAndDeleteOfAContractorWithDocuments()
    {
        // 'Б' is created first but sorts between 'А' and 'В'. Only 'Б' gets a purchase document.
        const int used = contractor(QStringLiteral("Б"), QStringLiteral("Бета"));
        contractor(QStringLiteral("А"), QStringLiteral("Альфа"));
        contractor(QStringLiteral("В"), QStringLiteral("Вега"));
        purchaseDoc(used);
        withContractors([&](Ui::TForm34 *list) {
            Dataset *ds = DataModule6->jur_person;
            QVERIFY(ds->locate(QStringLiteral("s_caption"), QStringLiteral("В")));
            // answerNext supplies the answer to the coming confirmation box, so the delete goes
            // ahead without user input.
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            // The plant's row 'Собственные нужды' sorts last.
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"А", "Б", "Собственные нужды"}));
            // 'В' was third of four rows. After its removal the cursor stays on the third row,
            // which is now the plant's.
            QCOMPARE(ds->recNo(), 3);
            QVERIFY(ds->locate(QStringLiteral("s_caption"), QStringLiteral("Б")));
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click(); // "Б" has a purchase document
            // The server refuses because of the document, and the row count is unchanged.
            QCOMPARE(ds->recordCount(), 3);
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Two confirmations, then one error, in that order.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(boxes[2].icon, Platform::Icon::Error);
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select count(*) from cmn_contractor.jur_person where id=%1").arg(used))
                     .toInt(),
                 1);
        // The refused delete left no transaction open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void thePlantItselfCannotBeDeleted()
    {
        withContractors([&](Ui::TForm34 *list) {
            // 7777 is the plant's own row.
            QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), 7777));
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // The confirmation comes first, then the refusal.
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Это системная запись")), qPrintable(boxes[1].text));
        // The row survives the refusal.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.jur_person where id=7777"))
                .toInt(),
            1);
    }

    void requestsBoxListsContractorsWithPurchases()
    {
        // 'Б' gets the lower id, so it comes first in id order even though 'А' sorts first by
        // name. 'А' has two documents, 'Б' one and 'В' none.
        const int b = contractor(QStringLiteral("Б"), QStringLiteral("Бета"));
        const int a = contractor(QStringLiteral("А"), QStringLiteral("Альфа"));
        contractor(QStringLiteral("В"), QStringLiteral("Вега"));
        purchaseDoc(a);
        purchaseDoc(a);
        purchaseDoc(b);
        // Registers a target for tag 99 that ignores the row; this case only looks at what the
        // list shows.
        Form34->ChooseTargets.set(99, [](Dataset *) {});
        choose(99, [&](Ui::TForm34 *list) {
            QVERIFY(list->CheckBox1->isVisible());
            // Ticking the box switches the list to contractors with purchases.
            list->CheckBox1->click();
            Dataset *ds = DataModule6->jur_person;
            // Each once, in order of id.
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Б", "А"}));
            // Unticking brings back every contractor by name, with the plant's row last.
            list->CheckBox1->click();
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"А", "Б", "В", "Собственные нужды"}));
            list->CheckBox1->click();
            // Ticked again, the list holds the same two rows.
            QCOMPARE(ds->recordCount(), 2);
        });
        // Closed with the box ticked: the next opening lists everyone by name again.
        choose(99, [](Ui::TForm34 *list) {
            QVERIFY(!list->CheckBox1->isChecked());
            QCOMPARE(Fixture::column(DataModule6->jur_person, "s_caption"),
                     QStringList({"А", "Б", "В", "Собственные нужды"}));
        });
    }

    void chooseWritesIntoTheOpenerAndTheMenuRestoresKeeping()
    {
        contractor(QStringLiteral("Альфа"), QStringLiteral("АО «Альфа»"));
        // The full name has spaces at both ends, which the target trims.
        const int id = contractor(QStringLiteral("О'Брайен"), QStringLiteral(" ООО «О'Брайен» "));
        QList<QPair<int, QString>> chosen;
        // The target for tag 99 receives the chosen row's dataset and records its id and full
        // name.
        Form34->ChooseTargets.set(99, [&](Dataset *r) {
            chosen << qMakePair(r->field(QStringLiteral("id")).asInt(),
                                r->field(QStringLiteral("s_full_caption")).asString().trimmed());
        });
        const int result = choose(99, [](Ui::TForm34 *list) {
            // As a chooser, the add and delete buttons are hidden and the change button becomes
            // the default 'Выбрать'.
            QVERIFY(!list->Button1->isVisible() && !list->Button3->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(list->Button2->isDefault());
            // 'Брай' leaves only 'О'Брайен', so Button2 chooses it.
            Fixture::type(list->Edit1, QStringLiteral("Брай"));
            list->Button2->click();
            // Choosing closes the list.
            QVERIFY(!Form34->isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(chosen, (QList<QPair<int, QString>>{{id, QStringLiteral("ООО «О'Брайен»")}}));

        // The search left from the previous choice is cleared on reopening.
        choose(99, [](Ui::TForm34 *list) {
            QVERIFY(list->Edit1->text().isEmpty());
            // 'Щ' matches nothing. Button2 still closes the list but writes nothing, as the count
            // of 1 below shows.
            Fixture::type(list->Edit1, QStringLiteral("Щ"));
            list->Button2->click();
            QVERIFY(!Form34->isVisible());
        });
        // No target is registered for 98, so Button2 leaves the list open and writes nothing.
        choose(98, [](Ui::TForm34 *list) {
            list->Button2->click();
            QVERIFY(Form34->isVisible());
        });
        QCOMPARE(chosen.size(), 1);

        // The menu resets Tag to 0 and restores the buttons, and Button2 reads 'Изменить' again.
        withContractors([](Ui::TForm34 *list) {
            QCOMPARE(Form34->Tag, 0);
            QVERIFY(list->Button1->isVisible() && list->Button3->isVisible() && list->Edit1->isVisible());
            QVERIFY(!list->CheckBox1->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(list->Button1->isDefault() && !list->Button2->isDefault());
            // Button2 now opens the edit window TForm14 instead of choosing.
            list->Button2->click();
        });
        QCOMPARE(chosen.size(), 1);
        QVERIFY(Platform::Testing::shownModals().contains(QStringLiteral("TForm14")));
    }
};

QTEST_MAIN(TestContractors)
#include "tst_contractors.moc"
