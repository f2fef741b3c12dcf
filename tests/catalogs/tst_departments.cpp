// Departments and positions: the catalog list and edit pattern on its two smallest catalogs.
#include "app/Unit1.h"
#include "catalogs/Unit26.h"
#include "catalogs/Unit27.h"
#include "catalogs/Unit30.h"
#include "catalogs/Unit31.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit26.h"
#include "ui_Unit27.h"
#include "ui_Unit30.h"
#include "ui_Unit31.h"

#include <QAction>
#include <QWheelEvent>

namespace {

void click(QAbstractButton *b)
{
    b->click();
}

// Runs `inList` with the departments list shown from the main menu.
void withDepartments(const std::function<void(Ui::TForm30 *)> &inList)
{
    // Registered before the menu action fires, because the action shows the list modally.
    Platform::Testing::onModal(QStringLiteral("TForm30"), [&](QDialog *) { inList(Form30->ui()); });
    Form1->item(QStringLiteral("N19"))->trigger();
    QVERIFY(!DataModule6->department->active()); // the menu closes what it opened
}

// Fills the department edit window when it is shown and presses "Записать".
void expectDepartmentEdit(const QString &name, const QString &description, const QString &parent, int kind)
{
    // Captured by value: the handler runs when the edit window is shown, after this function has
    // returned.
    Platform::Testing::onModal(QStringLiteral("TForm31"), [=](QDialog *) {
        Ui::TForm31 *e = Form31->ui();
        e->Edit1->setText(name);
        e->Edit2->setText(description);
        // An empty parent sets index -1, meaning no parent, which is stored as id_parent 0.
        e->p_department->setCurrentIndex(parent.isEmpty() ? -1 : e->p_department->findText(parent));
        // A kind of 0 or more means a warehouse. The box is clicked only if it is unticked, since
        // a click on a ticked box would untick it, and ticking must preselect a type before the
        // kind is set. A negative kind unticks the box, which is stored as type -1.
        if (kind >= 0) {
            if (!e->CheckBox1->isChecked())
                click(e->CheckBox1);
            QCOMPARE(e->type_combo->currentIndex() >= 0, true);
            e->type_combo->setCurrentIndex(kind);
        } else if (e->CheckBox1->isChecked()) {
            click(e->CheckBox1);
        }
        click(e->Button1);
    });
}

} // namespace

class TestDepartments final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void addWithoutParentAndWarehouseKinds()
    {
        withDepartments([](Ui::TForm30 *list) {
            // No parent and no warehouse: stored as id_parent 0, type -1 and an empty s_type.
            expectDepartmentEdit(QStringLiteral("Цех О'Коннора"), QStringLiteral("сборка, \"покраска\""),
                                 QString(), -1);
            click(list->Button5);
            // The parent is chosen by its name in the combo. Kind 2 is stored as type 2, with
            // 'Склад сырья' in s_type.
            expectDepartmentEdit(QStringLiteral("Склад сырья №1"), QString(), QStringLiteral("Цех О'Коннора"),
                                 2);
            click(list->Button5);
            // The list is ordered by caption, so the warehouse comes first.
            QCOMPARE(Fixture::column(DataModule6->department, "s_caption"),
                     QStringList({"Склад сырья №1", "Цех О'Коннора"}));
        });
        // The doubled apostrophe is the SQL escape inside the literal. The empty field between the
        // bars shows that s_type is an empty string and not NULL; a NULL would make the whole
        // concatenation NULL.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select id_parent::int::text || '|' || type::int::text || '|' || "
                                           "s_type || '|' || s_description from cmn_department.department "
                                           "where s_caption = 'Цех О''Коннора'"))
                .toString(),
            QStringLiteral("0|-1||сборка, \"покраска\""));
        // Joining the row to its parent shows that id_parent points at 'Цех О'Коннора'.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select p.s_caption || '|' || d.type::int::text || '|' || d.s_type "
                                    "from cmn_department.department d join cmn_department.department p "
                                    "on p.id = d.id_parent where d.s_caption = 'Склад сырья №1'"))
                     .toString(),
                 QStringLiteral("Цех О'Коннора|2|Склад сырья"));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void checkingWarehousePreselectsFinishedGoods()
    {
        // The edit window is shown directly, not as a modal, so its controls can be driven one by
        // one.
        Ui::TForm31 *e = Form31->ui();
        Form31->show();
        // Start unticked so the click below ticks the box.
        e->CheckBox1->setChecked(false);
        click(e->CheckBox1);
        // Ticking preselects 'Склад ГП' and enables the type combo and its label.
        QCOMPARE(e->type_combo->currentText(), QStringLiteral("Склад ГП"));
        QVERIFY(e->type_combo->isEnabled() && e->Label3->isEnabled());
        click(e->CheckBox1);
        // Unticking clears the type and disables both again.
        QCOMPARE(e->type_combo->currentIndex(), -1);
        QVERIFY(!e->type_combo->isEnabled() && !e->Label3->isEnabled());
        Form31->hide();
    }

    void changeFillsTheFormAndWritesTheSameRow()
    {
        // As the calls in this file use it, Fixture::department takes the caption, then the type,
        // then the parent id: here 'Склад ГП' is of type 0 inside 'Цех 1'.
        const int shop = Fixture::department(QStringLiteral("Цех 1"));
        const int store = Fixture::department(QStringLiteral("Склад ГП"), 0, shop);
        withDepartments([&](Ui::TForm30 *list) {
            // The double-click below opens the edit window for this row.
            QVERIFY(DataModule6->department->locate(QStringLiteral("id"), store));
            Platform::Testing::onModal(QStringLiteral("TForm31"), [&](QDialog *) {
                Ui::TForm31 *e = Form31->ui();
                QCOMPARE(e->Edit1->text(), QStringLiteral("Склад ГП"));
                QVERIFY(e->CheckBox1->isChecked());
                // Type 0 shows as the first entry of the type combo, with the box ticked.
                QCOMPARE(e->type_combo->currentIndex(), 0);
                QCOMPARE(e->p_department->currentText(), QStringLiteral("Цех 1"));
                // Someone else adds a row that sorts first while the window is open.
                Fixture::exec(
                    QStringLiteral("insert into cmn_department.department(s_caption, id_parent, type) "
                                   "values ('Администрация', 0, -1)"));
                // Reopening puts the cursor on 'Администрация'. The save must still go to the row
                // the window was opened for.
                DataModule6->department->close();
                DataModule6->department->open();
                e->Edit1->setText(QStringLiteral("Склад готовой продукции"));
                click(e->Button1);
            });
            Windows::dblClickCurrent(list->DBGrid1);
        });
        // The store got the new name.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select s_caption from cmn_department.department where id=%1").arg(store))
                     .toString(),
                 QStringLiteral("Склад готовой продукции"));
        // Its parent shop is untouched.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select s_caption from cmn_department.department where id=%1").arg(shop))
                     .toString(),
                 QStringLiteral("Цех 1"));
    }

    void aDepartmentCannotContainItself()
    {
        // A chain Завод > Цех 1 > Участок, so 'Участок' is a grandchild of 'Завод'.
        const int plant = Fixture::department(QStringLiteral("Завод"));
        const int shop = Fixture::department(QStringLiteral("Цех 1"), -1, plant);
        Fixture::department(QStringLiteral("Участок"), -1, shop);
        // Both a descendant of 'Завод' and 'Завод' itself must be refused as its parent.
        for (const char *parent : {"Участок", "Завод"}) {
            withDepartments([&](Ui::TForm30 *list) {
                QVERIFY(
                    DataModule6->department->locate(QStringLiteral("s_caption"), QStringLiteral("Завод")));
                Platform::Testing::onModal(QStringLiteral("TForm31"), [&](QDialog *d) {
                    Ui::TForm31 *e = Form31->ui();
                    // The edited row is 'Завод', so either choice would make a cycle.
                    e->p_department->setCurrentIndex(e->p_department->findText(QString::fromUtf8(parent)));
                    click(e->Button1);
                    QVERIFY(d->isVisible());
                });
                // Button2 opens the edit window for the current row, 'Завод'.
                click(list->Button2);
            });
        }
        const auto boxes = Platform::Testing::shownBoxes();
        // One refusal per try, and no confirmation boxes.
        QCOMPARE(boxes.size(), 2);
        for (const auto &box : boxes)
            QVERIFY2(box.text.startsWith(QStringLiteral("Подразделение не может входить само в себя")),
                     qPrintable(box.text));
        // 'Завод' still has no parent.
        QCOMPARE(
            Fixture::scalar(
                QStringLiteral("select id_parent::int from cmn_department.department where id=%1").arg(plant))
                .toInt(),
            0);
    }

    void emptyNameIsRefused()
    {
        withDepartments([](Ui::TForm30 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm31"), [](QDialog *d) {
                // A name made only of spaces counts as empty.
                Form31->ui()->Edit1->setText(QStringLiteral("   "));
                click(Form31->ui()->Button1);
                QVERIFY(d->isVisible()); // stays open
            });
            click(list->Button5);
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        // Nothing was written.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_department.department")).toInt(),
                 0);
    }

    void emptyListChangeAndDeleteDoNothing()
    {
        withDepartments([](Ui::TForm30 *list) {
            // With no rows, change and delete open nothing and ask nothing.
            click(list->Button2);
            click(list->Button3);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm31")));
    }

    void deleteLastAndOnlyRows()
    {
        for (const char *n : {"А", "Б", "В"})
            Fixture::department(QString::fromUtf8(n));
        withDepartments([](Ui::TForm30 *list) {
            Dataset *ds = DataModule6->department;
            // Start on the last row, 'В'.
            ds->last();
            // Answering No keeps the row.
            Platform::Testing::answerNext(QMessageBox::No);
            click(list->Button3);
            QCOMPARE(ds->recordCount(), 3);
            Platform::Testing::answerNext(QMessageBox::Yes);
            click(list->Button3);
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"А", "Б"}));
            QCOMPARE(ds->recNo(), 2); // the new last row
            // The grid's current index follows: row 1, counting from zero.
            QCOMPARE(list->DBGrid1->currentIndex().row(), 1);
            // From the first row, delete 'А' and then 'Б' until the list is empty.
            ds->first();
            Platform::Testing::answerNext(QMessageBox::Yes);
            click(list->Button3);
            Platform::Testing::answerNext(QMessageBox::Yes);
            click(list->Button3);
            QVERIFY(ds->isEmpty());
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Four confirmations, one per press, and no error.
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Удаление"));
    }

    void deletingAReferencedRowIsRefused()
    {
        const int shop = Fixture::department(QStringLiteral("Цех 2"));
        // 'Участок' has 'Цех 2' as its parent, so deleting 'Цех 2' is refused.
        Fixture::department(QStringLiteral("Участок"), -1, shop);
        withDepartments([&](Ui::TForm30 *list) {
            QVERIFY(DataModule6->department->locate(QStringLiteral("id"), shop));
            Platform::Testing::answerNext(QMessageBox::Yes);
            click(list->Button3);
            QCOMPARE(DataModule6->department->recordCount(), 2);
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // The confirmation, then the refusal with an error icon.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].icon, Platform::Icon::Error);
        QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Запись используется в других данных")),
                 qPrintable(boxes[1].text));
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_department.department")).toInt(),
                 2);
        // The refused delete left no transaction open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void searchAsYouType()
    {
        for (const char *n : {"Склад сырья", "Склад ГП", "Цех покраски", "О'Нил"})
            Fixture::department(QString::fromUtf8(n));
        withDepartments([](Ui::TForm30 *list) {
            Dataset *ds = DataModule6->department;
            // 'Скл' matches the two warehouses, listed by caption.
            Fixture::type(list->Edit1, QStringLiteral("Скл"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Склад ГП", "Склад сырья"}));
            // Down and Up in the search box move the dataset cursor, not the caret.
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QCOMPARE(ds->recNo(), 2);
            QTest::keyClick(list->Edit1, Qt::Key_Up);
            QCOMPARE(ds->recNo(), 1);
            QTest::keyClick(list->Edit1, Qt::Key_Left); // consumed: the text stays as typed
            // The text is appended at the end, giving 'Склад С'. Had Left moved the caret, the
            // text would read 'Скад Сл' and match nothing. The upper-case 'С' still matches
            // 'сырья', so case is ignored.
            Fixture::type(list->Edit1, QStringLiteral("ад С"));
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"Склад сырья"}));
            list->Edit1->clear();
            // Clearing shows all four again.
            QCOMPARE(ds->recordCount(), 4);
            Fixture::type(list->Edit1, QStringLiteral("О'"));
            // The apostrophe filters without an error.
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"О'Нил"}));
            list->Edit1->clear();
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void positionNeedsADepartment()
    {
        Fixture::department(QStringLiteral("Цех 1"));
        // TForm26 is the positions list and TForm27 its edit window.
        Platform::Testing::onModal(QStringLiteral("TForm26"), [](QDialog *) {
            Ui::TForm26 *list = Form26->ui();
            // First a position with a department, then one with none.
            for (const QString &dep : {QStringLiteral("Цех 1"), QString()}) {
                Platform::Testing::onModal(QStringLiteral("TForm27"), [dep](QDialog *) {
                    Ui::TForm27 *e = Form27->ui();
                    // 'Маляр' gets 'Цех 1'; 'Сторож' gets the empty department text.
                    e->Edit1->setText(dep.isEmpty() ? QStringLiteral("Сторож") : QStringLiteral("Маляр"));
                    e->p_department->setCurrentIndex(e->p_department->findText(dep));
                    click(e->Button1);
                    // Saved without a department it would drop out of the list for good.
                    QCOMPARE(Form27->isVisible(), dep.isEmpty());
                });
                // Button1 in the positions list adds a position through TForm27.
                click(list->Button1);
            }
            // Only 'Маляр' was saved, with its department's name in s_dep.
            QCOMPARE(Fixture::column(DataModule6->staffpos, "s_caption"), QStringList({"Маляр"}));
            QCOMPARE(Fixture::column(DataModule6->staffpos, "s_dep"), QStringList({"Цех 1"}));
        });
        // The handler above runs once this menu entry shows the positions list.
        Form1->item(QStringLiteral("N8"))->trigger();
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from hrms_staffpos.staffpos where "
                                                "s_caption='Сторож'"))
                     .toInt(),
                 0);
        const auto boxes = Platform::Testing::shownBoxes();
        // One refusal, for 'Сторож'.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
    }

    void wheelStepsTheFocusedLookup()
    {
        Fixture::department(QStringLiteral("А"));
        Fixture::department(QStringLiteral("Б"));
        // The look-up's table is opened before showing so the combo has rows; hiding the window
        // closes it again, as checked at the end.
        Form27->cb_department->open();
        Form27->show();
        Ui::TForm27 *e = Form27->ui();
        // Start on the first department, 'А'.
        e->p_department->setCurrentIndex(0);
        // A widget holds focus only in the active window, so the window is made active before the
        // look-up is focused.
        QApplication::setActiveWindow(Form27);
        e->p_department->setFocus();
        QVERIFY(e->p_department->hasFocus());
        // The wheel over another control of the window steps the focused look-up.
        QWheelEvent down(QPointF(5, 5), Form27->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A delta of -120 is one notch down. It is sent to Edit2, not to the look-up, and still
        // moves the look-up to the next department, 'Б'.
        QApplication::sendEvent(e->Edit2, &down);
        QCOMPARE(e->p_department->currentText(), QStringLiteral("Б"));
        QWheelEvent up(QPointF(5, 5), Form27->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // +120 is one notch up. Sent to Edit1, it moves the look-up back to 'А'.
        QApplication::sendEvent(e->Edit1, &up);
        QCOMPARE(e->p_department->currentText(), QStringLiteral("А"));
        Form27->hide();
        QVERIFY(!Form27->cb_department->active()); // closing the window closes its table
    }
};

QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
