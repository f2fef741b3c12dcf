// Staff: the employees list and edit window, search, delete and the worker chooser.
#include "app/Unit1.h"
#include "catalogs/Unit2.h"
#include "catalogs/Unit5.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit2.h"
#include "ui_Unit5.h"

#include <QAction>
#include <QWheelEvent>

namespace {

// Inserts an active or inactive role with the given caption, passed through SqlText, and returns
// the new id. The inactive form is used for the guest role.
int role(const QString &caption, bool active = true)
{
    return Fixture::scalar(
               QStringLiteral("insert into adm_role.roles(s_name, s_caption, d_begin, b_active) "
                              "values ('r', %1, current_date, %2) returning id::int")
                   .arg(SqlText(caption), active ? QStringLiteral("true") : QStringLiteral("false")))
        .toInt();
}

// Inserts a staff position tied to the given department and returns its id.
int position(const QString &caption, int department)
{
    return Fixture::scalar(
               QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, id_department) values "
                              "(%1, %2) returning id")
                   .arg(SqlText(caption))
                   .arg(department))
        .toInt();
}

// Seeds a person directly in SQL, without going through the windows. s_caption is the three parts
// joined by single spaces, so ("Абрамов", "Ян", "Ильич") is stored as "Абрамов Ян Ильич". The ids
// are written as plain numbers.
int person(const QString &surname, const QString &first, const QString &third, int pos, int dep, int roleId)
{
    return Fixture::scalar(
               QStringLiteral(
                   "insert into cmn_contractor.person(s_caption, s_second_name, s_first_name, "
                   "s_third_name, id_staffpos, id_department, id_role) values (%1, %2, %3, %4, %5, "
                   "%6, %7) returning id")
                   .arg(SqlText(surname + ' ' + first + ' ' + third), SqlText(surname), SqlText(first),
                        SqlText(third))
                   .arg(pos)
                   .arg(dep)
                   .arg(roleId))
        .toInt();
}

// A plant with one department, two positions and two roles (one inactive).
struct Plant
{
    // Ids of the seeded rows. shop is the only department, painter and welder are positions in it,
    // worker is the active role and guest the inactive one.
    int shop, painter, welder, worker, guest;
    Plant()
    {
        shop = Fixture::department(QStringLiteral("Цех покраски"));
        painter = position(QStringLiteral("Маляр"), shop);
        welder = position(QStringLiteral("Сварщик"), shop);
        worker = role(QStringLiteral("Рабочий"));
        guest = role(QStringLiteral("Гость"), false);
    }
};

// Runs `inList` with the staff list shown from the main menu.
void withStaff(const std::function<void(Ui::TForm5 *)> &inList)
{
    // The handler is registered before the menu item opens the modal list, so it runs while TForm5
    // is shown.
    Platform::Testing::onModal(QStringLiteral("TForm5"), [&](QDialog *) { inList(Form5->ui()); });
    Form1->item(QStringLiteral("N1"))->trigger();
    // Once the list window is gone, its workers dataset must be closed too.
    QVERIFY(!DataModule6->workers->active());
}

// Fills the edit window when it is shown and presses "Записать"; empty combo texts choose nothing.
void expectEdit(const QStringList &names, const QString &pos, const QString &dep, const QString &roleName,
                const std::function<void()> &after = {})
{
    // Captures by value because the handler runs later, while the edit window is modal, after this
    // function has returned. The after callback runs once Записать has been clicked, so a test can
    // check whether the window stayed open.
    Platform::Testing::onModal(QStringLiteral("TForm2"), [=](QDialog *) {
        Ui::TForm2 *e = Form2->ui();
        e->Edit1->setText(names.value(0));
        e->Edit2->setText(names.value(1));
        e->Edit3->setText(names.value(2));
        // findText returns -1 for a text that no item has, and index -1 leaves the combo with
        // nothing chosen.
        e->LCB_staffpos->setCurrentIndex(e->LCB_staffpos->findText(pos));
        e->LCB_department->setCurrentIndex(e->LCB_department->findText(dep));
        e->LCB_roles->setCurrentIndex(e->LCB_roles->findText(roleName));
        e->Button1->click();
        if (after)
            after();
    });
}

// Joins the stored columns with '|' in a fixed order, so one string comparison checks the whole
// row. In PostgreSQL, || with a null gives null, so any null column makes the whole result null.
QString personRow(int id)
{
    return Fixture::scalar(
               QStringLiteral("select s_caption || '|' || s_second_name || '|' || s_first_name || '|' "
                              "|| s_third_name || '|' || id_staffpos || '|' || id_department || '|' "
                              "|| id_role::int from cmn_contractor.person where id=%1")
                   .arg(id))
        .toString();
}

} // namespace

class TestStaff final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Adds a worker whose names contain apostrophes, hyphens and surrounding spaces. It then
    // changes that worker while another person appears, and checks the stored row.
    void addAndChangeKeepApostrophesAndHyphens()
    {
        const Plant p;
        int id = 0;
        withStaff([&](Ui::TForm5 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm2"), [&](QDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Заведение данных нового работника"));
                QCOMPARE(Form2->ui()->Edit1->text(), QString());
                Ui::TForm2 *e = Form2->ui();
                Fixture::type(e->Edit1, QStringLiteral("О'Коннор"));
                Fixture::type(e->Edit2, QStringLiteral("Анна-Мария"));
                // The leading and trailing spaces are expected to be trimmed: the change window
                // later shows "Smith-Ивановна", and the caption holds no extra spaces.
                Fixture::type(e->Edit3, QStringLiteral(" Smith-Ивановна "));
                e->LCB_staffpos->setCurrentIndex(e->LCB_staffpos->findText(QStringLiteral("Маляр")));
                // Index 0 is the first department in the combo. The change window later expects it
                // to read "Цех покраски".
                e->LCB_department->setCurrentIndex(0);
                e->LCB_roles->setCurrentIndex(e->LCB_roles->findText(QStringLiteral("Рабочий")));
                e->Button1->click();
            });
            // Button1 opens the add window, which the handler above fills and saves.
            list->Button1->click();
            Dataset *ds = DataModule6->workers;
            QCOMPARE(Fixture::column(ds, "s_caption"), QStringList({"О'Коннор Анна-Мария Smith-Ивановна"}));
            QCOMPARE(Fixture::column(ds, "s_role"), QStringList({"Рабочий"}));
            // The id of the new row is kept so the stored row can be checked after the list has
            // closed.
            id = Catalog::currentId(ds);

            Platform::Testing::onModal(QStringLiteral("TForm2"), [&](QDialog *d) {
                Ui::TForm2 *e = Form2->ui();
                QCOMPARE(d->windowTitle(), QStringLiteral("Изменение данных работника"));
                QCOMPARE(e->Edit1->text(), QStringLiteral("О'Коннор"));
                QCOMPARE(e->Edit3->text(), QStringLiteral("Smith-Ивановна"));
                QCOMPARE(e->LCB_staffpos->currentText(), QStringLiteral("Маляр"));
                QCOMPARE(e->LCB_department->currentText(), QStringLiteral("Цех покраски"));
                QCOMPARE(e->LCB_roles->currentText(), QStringLiteral("Рабочий"));
                // Someone else adds a worker who sorts first while the window is open.
                person(QStringLiteral("Абрамов"), QStringLiteral("Ян"), QStringLiteral("Ильич"), p.welder,
                       p.shop, p.worker);
                // Reopening the dataset moves its cursor. The save must still update the edited
                // person, as the personRow check after the list proves.
                DataModule6->workers->close();
                DataModule6->workers->open();
                e->Edit2->setText(QStringLiteral("Д'Арси"));
                e->LCB_staffpos->setCurrentIndex(e->LCB_staffpos->findText(QStringLiteral("Сварщик")));
                e->Button1->click();
            });
            // Double-clicking the current grid row opens the change window for that worker.
            Windows::dblClickCurrent(list->DBGrid1);
        });
        // Expected: the caption is rebuilt from the new first name, the position is now welder,
        // and the department and role are unchanged.
        QCOMPARE(personRow(id),
                 QStringLiteral("О'Коннор Д'Арси Smith-Ивановна|О'Коннор|Д'Арси|Smith-Ивановна|%1|%2|%3")
                     .arg(p.welder)
                     .arg(p.shop)
                     .arg(p.worker));
        // The person added while the window was open keeps his own caption.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select s_caption from cmn_contractor.person where s_second_name = "
                                    "'Абрамов'"))
                     .toString(),
                 QStringLiteral("Абрамов Ян Ильич"));
        // No message box may appear during the whole add-and-change run.
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void newPersonIsOnTheTimesheet()
    {
        // The timesheets match their rows against the personnel number read as an integer.
        const Plant p;
        withStaff([&](Ui::TForm5 *list) {
            expectEdit({"Петров", "Пётр", "Петрович"}, QStringLiteral("Маляр"),
                       QStringLiteral("Цех покраски"), QStringLiteral("Рабочий"));
            list->Button1->click();
        });
        // The add window does not return the id, so it is read back by surname.
        const int id =
            Fixture::scalar(
                QStringLiteral("select id from cmn_contractor.person where s_second_name='Петров'"))
                .toInt();
        // s_code holds the id as text; for example, id 17 is stored as "17".
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select s_code from cmn_contractor.person where id=%1").arg(id))
                .toString(),
            QString::number(id));
        // A timesheet row for month 3 of 2026, shift 1, with d1 set to 8. The summ check below
        // expects the same 8 back.
        SQL_EXEC(QStringLiteral(
                     "insert into accounts_dep.h_tabel(w_id, month, year, smena, d1) values (%1, 3, 2026, "
                     "1, 8)")
                     .arg(id));
        Dataset *tabel = DataModule6->H_Tabel_1;
        // mnth and yea select the same month and year the row was inserted for.
        tabel->setParam(QStringLiteral("mnth"), 3);
        tabel->setParam(QStringLiteral("yea"), 2026);
        tabel->open();
        QCOMPARE(Fixture::column(tabel, "fio"), QStringList({"Петров Пётр Петрович"}));
        QCOMPARE(tabel->field(QStringLiteral("summ")).asInt(), 8);
        tabel->close();
    }

    // Each row names the one field left empty. Values 0 to 2 are the name edits; 3, 4 and 5 are
    // the position, department and role combos.
    void everyFieldIsRequired_data()
    {
        QTest::addColumn<int>("empty");
        QTest::newRow("surname") << 0;
        QTest::newRow("first name") << 1;
        QTest::newRow("patronymic") << 2;
        QTest::newRow("position") << 3;
        QTest::newRow("department") << 4;
        QTest::newRow("role") << 5;
    }

    void everyFieldIsRequired()
    {
        QFETCH(int, empty);
        const Plant p;
        QStringList names{"Иванов", "Иван", "Иванович"};
        // A name part is set to two spaces, so text that is blank after trimming must also count
        // as empty.
        if (empty < 3)
            names[empty] = QStringLiteral("  ");
        withStaff([&](Ui::TForm5 *list) {
            // An empty combo text matches no item, so nothing is chosen. The after callback
            // asserts that the window is still open after Записать.
            expectEdit(names, empty == 3 ? QString() : QStringLiteral("Маляр"),
                       empty == 4 ? QString() : QStringLiteral("Цех покраски"),
                       empty == 5 ? QString() : QStringLiteral("Рабочий"),
                       [] { QVERIFY(Form2->isVisible()); });
            list->Button1->click();
            // The refused add leaves the list empty.
            QVERIFY(DataModule6->workers->isEmpty());
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Exactly one box is shown: the required-fields error.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.person")).toInt(), 0);
    }

    void tooLongFullNameIsRefused()
    {
        const Plant p;
        // Joined with two spaces, the caption is 100 × 3 + 2 = 302 characters, beyond the 254 the
        // error message must quote.
        const QString part(100, QChar(0x0416)); // "Ж" x 100: each fits, the three together do not
        withStaff([&](Ui::TForm5 *list) {
            expectEdit({part, part, part}, QStringLiteral("Маляр"), QStringLiteral("Цех покраски"),
                       QStringLiteral("Рабочий"), [] { QVERIFY(Form2->isVisible()); });
            list->Button1->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        // The error text must mention the 254 limit.
        QVERIFY2(boxes[0].text.contains(QStringLiteral("254")), qPrintable(boxes[0].text));
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.person")).toInt(), 0);
    }

    void cancelledChangeLeavesRowAndPosition()
    {
        const Plant p;
        // Three people are seeded; the list is expected to show them by surname, so record 2 is
        // Борисов.
        for (const char *n : {"Андреев", "Борисов", "Васин"})
            person(QString::fromUtf8(n), QStringLiteral("А"), QStringLiteral("Б"), p.painter, p.shop,
                   p.worker);
        withStaff([&](Ui::TForm5 *list) {
            Dataset *ds = DataModule6->workers;
            ds->setRecNo(2);
            // The surname is changed and then Button2 is pressed without saving. The changed
            // surname must not reach the table.
            Platform::Testing::onModal(QStringLiteral("TForm2"), [](QDialog *) {
                Form2->ui()->Edit1->setText(QStringLiteral("Другой"));
                Form2->ui()->Button2->click();
            });
            list->Button2->click();
            // After the window is dismissed, the cursor stays on record 2 and the same person.
            QCOMPARE(ds->recNo(), 2);
            QCOMPARE(ds->field(QStringLiteral("s_second_name")).asString(), QStringLiteral("Борисов"));
        });
        // No row may carry the changed surname.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.person where s_second_name="
                                           "'Другой'"))
                .toInt(),
            0);
    }

    void inactiveRoleIsOffered()
    {
        const Plant p;
        withStaff([&](Ui::TForm5 *list) {
            // expectEdit finds "Гость" by its text, so the inactive role must be present in the
            // roles combo.
            expectEdit({"Гостев", "Г", "Г"}, QStringLiteral("Маляр"), QStringLiteral("Цех покраски"),
                       QStringLiteral("Гость"));
            list->Button1->click();
            QCOMPARE(Fixture::column(DataModule6->workers, "s_role"), QStringList({"Гость"}));
        });
        // The stored id_role is the inactive guest role's id.
        QCOMPARE(Fixture::scalar(QStringLiteral("select id_role::int from cmn_contractor.person")).toInt(),
                 p.guest);
    }

    void deleteAsksAndKeepsThePosition()
    {
        const Plant p;
        for (const char *n : {"Андреев", "Борисов", "Васин"})
            person(QString::fromUtf8(n), QStringLiteral("А"), QStringLiteral("Б"), p.painter, p.shop,
                   p.worker);
        withStaff([&](Ui::TForm5 *list) {
            Dataset *ds = DataModule6->workers;
            ds->setRecNo(2);
            // answerNext answers the next question box in advance. No must keep all three rows.
            Platform::Testing::answerNext(QMessageBox::No);
            list->Button3->click();
            QCOMPARE(ds->recordCount(), 3);
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            // Yes on record 2 deletes Борисов.
            QCOMPARE(Fixture::column(ds, "s_second_name"), QStringList({"Андреев", "Васин"}));
            // The cursor stays at record 2, which is now Васин.
            QCOMPARE(ds->recNo(), 2);
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(ds->recNo(), 1); // past the end: the new last row
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // One question box per press, including the one answered No.
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить работника?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Удаление"));
    }

    void deletingAWorkerOnTheTimesheetIsRefused()
    {
        const Plant p;
        const int id = person(QStringLiteral("Сидоров"), QStringLiteral("С"), QStringLiteral("С"), p.painter,
                              p.shop, p.worker);
        // This timesheet row refers to the person, so deleting that person is expected to be
        // refused.
        SQL_EXEC(QStringLiteral(
                     "insert into accounts_dep.h_tabel(w_id, month, year, smena) values (%1, 1, 2026, 1)")
                     .arg(id));
        withStaff([&](Ui::TForm5 *list) {
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            // The refused delete leaves the row in the list.
            QCOMPARE(DataModule6->workers->recordCount(), 1);
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Two boxes: the question, then the error.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].icon, Platform::Icon::Error);
        QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Запись используется")), qPrintable(boxes[1].text));
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from cmn_contractor.person")).toInt(), 1);
        // The refused delete must leave no transaction open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void searchByNameOrPosition()
    {
        const Plant p;
        person(QStringLiteral("Маслов"), QStringLiteral("А"), QStringLiteral("Б"), p.welder, p.shop,
               p.worker);
        person(QStringLiteral("Сергеев"), QStringLiteral("А"), QStringLiteral("Б"), p.painter, p.shop,
               p.worker);
        person(QStringLiteral("Д'Эон"), QStringLiteral("А"), QStringLiteral("Б"), p.welder, p.shop, p.worker);
        withStaff([&](Ui::TForm5 *list) {
            Dataset *ds = DataModule6->workers;
            // The search edit has focus as soon as the list opens.
            QCOMPARE(Form5->focusWidget(), list->Edit1);
            // "Ма": Маслов by name, Сергеев by his position "Маляр".
            Fixture::type(list->Edit1, QStringLiteral("Ма"));
            QCOMPARE(Fixture::column(ds, "s_second_name"), QStringList({"Маслов", "Сергеев"}));
            // Down and Up, typed into the search edit, move the grid cursor.
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QCOMPARE(ds->recNo(), 2);
            QTest::keyClick(list->Edit1, Qt::Key_Up);
            QCOMPARE(ds->recNo(), 1);
            QTest::keyClick(list->Edit1, Qt::Key_Home); // consumed
            // "Мал" still matches Сергеев through "Маляр", but not Маслов, whose third letter is
            // "с".
            Fixture::type(list->Edit1, QStringLiteral("л"));
            QCOMPARE(Fixture::column(ds, "s_second_name"), QStringList({"Сергеев"}));
            list->Edit1->clear();
            // An apostrophe in the search text must match literally.
            Fixture::type(list->Edit1, QStringLiteral("Д'"));
            QCOMPARE(Fixture::column(ds, "s_second_name"), QStringList({"Д'Эон"}));
            list->Edit1->clear();
            // Clearing the search shows all three people again.
            QCOMPARE(ds->recordCount(), 3);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void chooseWritesIntoTheOpenerAndTheMenuRestoresKeeping()
    {
        const Plant p;
        const int id = person(QStringLiteral("Зайцев"), QStringLiteral("Олег"), QStringLiteral("Ильич"),
                              p.welder, p.shop, p.worker);
        person(QStringLiteral("Антонов"), QStringLiteral("А"), QStringLiteral("Б"), p.welder, p.shop,
               p.worker);
        QList<QPair<int, QString>> chosen;
        // ChooseTargets ties Tag 99 to a callback that receives the chosen row. It records the id
        // and trimmed caption and sets ChosenFlag to 1.
        Form5->ChooseTargets.set(99, [&](Dataset *row) {
            chosen << qMakePair(row->field(QStringLiteral("id")).asInt(),
                                row->field(QStringLiteral("s_caption")).asString().trimmed());
            Form5->ChosenFlag = 1;
        });
        // Acts like an opener: set the layout for the tag, open the workers, show Form5 modally
        // with the handler, then close the dataset and return the dialog result.
        auto choose = [&](int tag, const std::function<void(Ui::TForm5 *)> &inList) {
            Form5->ChooseLayout(tag);
            DataModule6->workers->open();
            Platform::Testing::onModal(QStringLiteral("TForm5"), [&](QDialog *) { inList(Form5->ui()); });
            const int result = Platform::showModal(Form5);
            DataModule6->workers->close();
            return result;
        };

        const int result = choose(99, [&](Ui::TForm5 *list) {
            // In the choose layout, add and delete are hidden, and Button2 becomes the default
            // "Выбрать".
            QVERIFY(!list->Button1->isVisible() && !list->Button3->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(list->Button2->isDefault());
            QCOMPARE(Form5->ChosenFlag, 0);
            Fixture::type(list->Edit1, QStringLiteral("Зай"));
            // Double-clicking the only matching row chooses it and closes the list.
            Windows::dblClickCurrent(list->DBGrid1);
            QVERIFY(!Form5->isVisible());
        });
        // Choosing a row ends the dialog as accepted.
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(chosen, (QList<QPair<int, QString>>{{id, QStringLiteral("Зайцев Олег Ильич")}}));
        QCOMPARE(Form5->ChosenFlag, 1);

        // A search that matches nobody: nothing is written and the list closes.
        choose(99, [](Ui::TForm5 *list) {
            QVERIFY(list->Edit1->text().isEmpty()); // the opener cleared the search
            // "Щ" matches no one, so Выбрать closes the list without calling the callback.
            Fixture::type(list->Edit1, QStringLiteral("Щ"));
            list->Button2->click();
            QVERIFY(!Form5->isVisible());
        });
        QCOMPARE(chosen.size(), 1);

        // A Tag nobody registered: "Выбрать" does nothing.
        choose(98, [](Ui::TForm5 *list) {
            list->Button2->click();
            QVERIFY(Form5->isVisible());
        });
        QCOMPARE(chosen.size(), 1);

        // Opening the list from the main menu must reset Tag and ChosenFlag to 0 and restore the
        // ordinary layout.
        withStaff([](Ui::TForm5 *list) {
            QCOMPARE(Form5->Tag, 0);
            QCOMPARE(Form5->ChosenFlag, 0);
            QVERIFY(list->Button1->isVisible() && list->Button3->isVisible() && list->Edit1->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(list->Button1->isDefault() && !list->Button2->isDefault());
            // "Изменить" changes again instead of choosing.
            list->Button2->click();
        });
        QCOMPARE(chosen.size(), 1);
        // Button2 opened the change window as a modal, which shownModals records.
        QVERIFY(Platform::Testing::shownModals().contains(QStringLiteral("TForm2")));
    }

    void wheelStepsTheFocusedLookup()
    {
        const Plant p;
        // Form2 is shown directly rather than from the list, so its lookups are opened by hand.
        Form2->staffpos->open();
        Form2->roles->open();
        Form2->department->open();
        Form2->show();
        Ui::TForm2 *e = Form2->ui();
        e->LCB_staffpos->setCurrentIndex(0);
        e->LCB_roles->setCurrentIndex(0);
        QApplication::setActiveWindow(Form2);
        e->LCB_roles->setFocus();
        // A downward step of -120 is one wheel notch. It is sent to Edit1 while the roles combo
        // holds focus, so the focused combo is the one expected to step.
        QWheelEvent down(QPointF(5, 5), Form2->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(e->Edit1, &down);
        QCOMPARE(e->LCB_roles->currentText(), QStringLiteral("Рабочий")); // "Гость", then "Рабочий"
        // The position combo, not focused, keeps its choice.
        QCOMPARE(e->LCB_staffpos->currentText(), QStringLiteral("Маляр"));
        Form2->hide();
        // Hiding the window must close all three lookups.
        QVERIFY(!Form2->staffpos->active() && !Form2->roles->active() && !Form2->department->active());
    }
};

QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
