// Technological processes: the list, the process card and the operation card.
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit8.h"
#include "data/Connection.h"
#include "technology/Unit10.h"
#include "technology/Unit33.h"
#include "technology/Unit4.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui_Unit10.h"
#include "ui_Unit3.h"
#include "ui_Unit33.h"
#include "ui_Unit4.h"
#include "ui_Unit8.h"

#include <QAction>
#include <future>

namespace {

// Holds the ids of four items and three operation types created by plant for one test.
struct Plant
{
    int product, blank, paint, other;
    int cut, bend, coat;
};

Plant plant()
{
    Plant p;
    // All four items share one unit of measure; the numbers passed to Fixture::item are passed
    // through as they stand.
    const int unit = Fixture::msm();
    p.product = Fixture::item(QStringLiteral("Балка Б-1"), 2, unit);
    p.blank = Fixture::item(QStringLiteral("Заготовка З-1"), 1, unit);
    p.paint = Fixture::item(QStringLiteral("RAL 9016"), 3, unit);
    p.other = Fixture::item(QStringLiteral("Кронштейн К-2"), 2, unit);
    // Inserts an operation type and returns its id, with the caption quoted as SQL text by
    // SqlText.
    const auto type = [](const char *name) {
        return Fixture::scalar(
                   QStringLiteral("insert into mnf_operation.operation_type(s_caption) values (%1) "
                                  "returning id")
                       .arg(SqlText(QString::fromUtf8(name))))
            .toInt();
    };
    p.cut = type("Резка");
    p.bend = type("Гибка");
    p.coat = type("Покраска");
    return p;
}

// The item list as a chooser: stands on the item and presses "Выбрать".
void chooseInItemList(const QString &marka)
{
    // The handler is registered before the click that opens the list and runs when the form opens;
    // Button2 captioned "Выбрать" with Button1 hidden shows the list is in chooser mode.
    Platform::Testing::onModal(QStringLiteral("TForm3"), [marka](QDialog *) {
        QCOMPARE(Form3->ui()->Button2->text(), QStringLiteral("Выбрать"));
        QVERIFY(!Form3->ui()->Button1->isVisible());
        QVERIFY2(DataModule6->inventory_items->locate(QStringLiteral("marka"), marka), qPrintable(marka));
        Form3->ui()->Button2->click();
    });
}

void chooseOperationType(const QString &caption)
{
    // Like chooseInItemList, this must be registered before the click that opens the type list.
    Platform::Testing::onModal(QStringLiteral("TForm8"), [caption](QDialog *) {
        QVERIFY(DataModule6->operation_type->locate(QStringLiteral("s_caption"), caption));
        Form8->ui()->Button2->click();
    });
}

// Fills the operation card that "Добавить" or "Изменить" opens and writes it.
void expectOperation(const QString &number, const QString &type, int state, const QString &price,
                     QString *proposed = nullptr)
{
    // Edit1 is read before anything is typed, so *proposed receives the number the card offered.
    // An empty number keeps that offer, an empty type skips choosing one, and a negative state
    // leaves the combo as it is. The price is always written, even when empty, and the test
    // expects an empty price to be stored as 0. Button3 writes the card.
    Platform::Testing::onModal(QStringLiteral("TForm10"), [=](QDialog *) {
        Ui::TForm10 *o = Form10->ui();
        if (proposed)
            *proposed = o->Edit1->text();
        if (!number.isEmpty())
            o->Edit1->setText(number);
        if (!type.isEmpty()) {
            chooseOperationType(type);
            o->Button4->click();
            QCOMPARE(o->Edit2->text(), type);
        }
        if (state >= 0)
            o->cb_operation_state->setKeyValue(state);
        o->Edit3->setText(price);
        o->Button3->click();
    });
}

// Builds a new process for the product from the blank through the list's "Добавить".
void newProcess(const QString &name, const std::function<void(Ui::TForm33 *)> &thenInCard = {})
{
    // A new card has no number in its title, and Button1 and Button4 stay disabled until the
    // header is saved. Choosing the product through Button5 fills both Edit2 and the caption
    // Edit3; choosing the blank through Button7 fills Edit4. The next question is answered Yes
    // before Button6 saves, and thenInCard then runs while the card is still open.
    Platform::Testing::onModal(QStringLiteral("TForm33"), [=](QDialog *) {
        Ui::TForm33 *c = Form33->ui();
        QCOMPARE(c->GroupBox1->title(), QStringLiteral("Техпроцесс № "));
        QVERIFY(!c->Button1->isEnabled() && !c->Button4->isEnabled());
        chooseInItemList(QStringLiteral("Балка Б-1"));
        c->Button5->click();
        QCOMPARE(c->Edit2->text(), QStringLiteral("Балка Б-1"));
        QCOMPARE(c->Edit3->text(), QStringLiteral("Балка Б-1"));
        chooseInItemList(QStringLiteral("Заготовка З-1"));
        c->Button7->click();
        QCOMPARE(c->Edit4->text(), QStringLiteral("Заготовка З-1"));
        c->Edit3->setText(name);
        Platform::Testing::answerNext(QMessageBox::Yes);
        c->Button6->click();
        if (thenInCard)
            thenInCard(c);
    });
    // "Добавить" on the process list opens the card, which triggers the handler registered above.
    Form4->ui()->Button1->click();
}

// Walks the operation dataset from first to end as "orderby type price" strings, leaving the
// cursor past the last row. A price of 12.5 reads back as "12,5".
QStringList operations()
{
    QStringList out;
    Dataset *ops = DataModule6->operation;
    for (ops->first(); !ops->eof(); ops->next())
        out << ops->field(QStringLiteral("orderby")).asString() + QLatin1Char(' ') +
                   ops->field(QStringLiteral("s_type")).asString() + QLatin1Char(' ') +
                   ops->field(QStringLiteral("price")).asString();
    return out;
}

} // namespace

class TestProcesses final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void buildAProcessWithOperations()
    {
        const Plant p = plant();
        int id = 0;
        Windows::withProcesses([&] {
            // The apostrophe in the name checks that the caption is stored and read back
            // unchanged.
            newProcess(QStringLiteral("ТП балки О'Нил"), [&](Ui::TForm33 *c) {
                id = Form33->ProcId;
                QVERIFY(id > 0);
                QCOMPARE(c->GroupBox1->title(), QStringLiteral("Техпроцесс № ") + QString::number(id));
                QVERIFY(c->Button1->isEnabled() && c->Button4->isEnabled());
                QString proposed;
                // The price is typed once with a comma and once with a point; both are stored as
                // 12.5.
                expectOperation(QString(), QStringLiteral("Резка"), 1, QStringLiteral("12,5"), &proposed);
                c->Button1->click();
                QCOMPARE(proposed, QStringLiteral("1"));
                expectOperation(QString(), QStringLiteral("Гибка"), 1, QStringLiteral("12.5"), &proposed);
                c->Button1->click();
                QCOMPARE(proposed, QStringLiteral("2"));
                // Painting is numbered 5 by hand with an empty price. The total is 12.5 + 12.5 + 0
                // = 25, and the next offered number is 6, one past the highest.
                expectOperation(QStringLiteral("5"), QStringLiteral("Покраска"), 0, QString(), &proposed);
                c->Button1->click();
                QCOMPARE(operations(), QStringList({"1 Резка 12,5", "2 Гибка 12,5", "5 Покраска 0"}));
                QCOMPARE(c->price->text(), QStringLiteral("25"));
                expectOperation(QString(), QStringLiteral("Резка"), 1, QStringLiteral("1"), &proposed);
                c->Button1->click();
                QCOMPARE(proposed, QStringLiteral("6"));
                // Reorder: the painting becomes the first operation.
                DataModule6->operation->locate(QStringLiteral("s_type"), QStringLiteral("Покраска"));
                // Only the number and the price change, from 0 to 3; the total becomes 12.5 + 12.5
                // + 3 + 1 = 29.
                expectOperation(QStringLiteral("0"), QString(), -1, QStringLiteral("3"));
                c->Button2->click();
                QCOMPARE(operations().first(), QStringLiteral("0 Покраска 3"));
                QCOMPARE(c->price->text(), QStringLiteral("29"));
                // Delete one.
                DataModule6->operation->last();
                Platform::Testing::answerNext(QMessageBox::Yes);
                c->Button3->click();
                QCOMPARE(operations().size(), 3);
                QCOMPARE(c->price->text(), QStringLiteral("28"));
                c->Button8->click();
            });
            // The list shows the process with its price.
            QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), id));
            QCOMPARE(DataModule6->proc_tech->field(QStringLiteral("full_price")).asString(),
                     QStringLiteral("28"));
            QCOMPARE(DataModule6->proc_tech->field(QStringLiteral("s_gds")).asString(),
                     QStringLiteral("Заготовка З-1"));
        });
        // The saved row keeps the apostrophe, and it points to the product as item and the blank
        // as id_gds.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select s_caption || '|' || id_inventory_items::int || '|' || "
                                           "id_gds::int from mnf_proc_tech.proc_tech where id=%1")
                                .arg(id))
                .toString(),
            QStringLiteral("ТП балки О'Нил|%1|%2").arg(p.product).arg(p.blank));
        // Each operation takes the process's item as its own.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select count(*) from mnf_operation.operation where id_proc_tech=%1 "
                                    "and id_inventory_items=%2")
                         .arg(id)
                         .arg(p.product))
                     .toInt(),
                 3);
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select price from mnf_operation.operation where id_type=%1").arg(p.bend))
                     .toDouble(),
                 12.5);
    }

    void headerChecks()
    {
        plant();
        // A caption of only spaces counts as empty: a message is shown and no process row is
        // written.
        Windows::withProcesses([] {
            // Blank name: refused, nothing inserted.
            newProcess(QStringLiteral("   "));
            QCOMPARE(Platform::Testing::shownBoxes().last().text,
                     QStringLiteral("Все поля должны быть заполнены."));
        });
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_proc_tech.proc_tech")).toInt(), 0);
        // Clears the recorded boxes and windows so the second run's checks start empty.
        Platform::Testing::reset();
        Windows::withProcesses([] {
            newProcess(QStringLiteral("ТП"), [](Ui::TForm33 *c) {
                // Takes the save question so that any box from the unchanged save below would show
                // up.
                Platform::Testing::takeShownBoxes();
                // Nothing changed: nothing asked, nothing written.
                c->Button6->click();
                QVERIFY(Platform::Testing::shownBoxes().isEmpty());
                c->Button8->click();
            });
        });
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_proc_tech.proc_tech")).toInt(), 1);
    }

    void changingTheItemMovesItsOperations()
    {
        // Cut is added first, then the product is switched to the other item and the header saved
        // again.
        const Plant p = plant();
        Windows::withProcesses([&] {
            newProcess(QStringLiteral("ТП"), [&](Ui::TForm33 *c) {
                expectOperation(QString(), QStringLiteral("Резка"), 1, QStringLiteral("1"));
                c->Button1->click();
                // Another item with the same name shape: the ids decide that the header changed.
                chooseInItemList(QStringLiteral("Кронштейн К-2"));
                c->Button5->click();
                c->Edit3->setText(QStringLiteral("ТП"));
                Platform::Testing::answerNext(QMessageBox::Yes);
                c->Button6->click();
                c->Button8->click();
            });
        });
        // string_agg of the distinct values becomes a single id only when every operation holds
        // the same item; two ids would read as "a,b", and toInt gives 0.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select string_agg(distinct id_inventory_items::text, ',') from "
                                           "mnf_operation.operation"))
                .toInt(),
            p.other);
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select id_inventory_items::int from mnf_proc_tech.proc_tech"))
                .toInt(),
            p.other);
    }

    void operationCardChecks()
    {
        plant();
        Windows::withProcesses([] {
            newProcess(QStringLiteral("ТП"), [](Ui::TForm33 *c) {
                // Drops the header's save question so that only the card's four refusals are
                // counted below.
                Platform::Testing::takeShownBoxes();
                expectOperation(QString(), QStringLiteral("Резка"), 1, QStringLiteral("1"));
                c->Button1->click();
                // The next new operation does not inherit the type: without one it is refused.
                Platform::Testing::onModal(QStringLiteral("TForm10"), [](QDialog *d) {
                    Ui::TForm10 *o = Form10->ui();
                    QCOMPARE(o->Edit2->text(), QString());
                    QCOMPARE(Form10->TypeId, 0);
                    o->cb_operation_state->setKeyValue(1);
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    chooseOperationType(QStringLiteral("Гибка"));
                    o->Button4->click();
                    o->cb_operation_state->setKeyValue(-1); // no result kind
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    o->cb_operation_state->setKeyValue(0);
                    o->Edit3->setText(QStringLiteral("1,2,3"));
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    o->Edit1->clear();
                    o->Edit3->setText(QStringLiteral("2"));
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    d->reject();
                });
                c->Button1->click();
                QCOMPARE(operations().size(), 1);
                c->Button8->click();
            });
        });
        QStringList texts;
        for (const auto &b : Platform::Testing::shownBoxes())
            texts << b.text;
        // The order follows the card's attempts: no type, no result kind, a price of "1,2,3", and
        // an empty number.
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[0], QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(texts[1], QStringLiteral("Все поля должны быть заполнены!"));
        QVERIFY(texts[2].startsWith(QStringLiteral("Неверное число")));
        QCOMPARE(texts[3], QStringLiteral("Все поля должны быть заполнены!"));
    }

    // A number the process already has is refused with nothing written: typed in the card, or
    // given meanwhile at another workstation (before the click, or while the card waits for it).
    // The server refuses a repeated number too.
    void aNumberTheProcessHasIsRefused()
    {
        const Plant p = plant();
        int process = 0;
        Windows::withProcesses([&] {
            newProcess(QStringLiteral("ТП"), [&](Ui::TForm33 *c) {
                // The process id is kept for the other workstation's inserts and for the final
                // queries.
                process = Form33->ProcId;
                Platform::Testing::takeShownBoxes();
                expectOperation(QString(), QStringLiteral("Резка"), 1, QStringLiteral("1"));
                c->Button1->click();
                expectOperation(QString(), QStringLiteral("Гибка"), 1, QStringLiteral("2"));
                c->Button1->click();
                // A new operation numbered 2.
                Platform::Testing::onModal(QStringLiteral("TForm10"), [](QDialog *d) {
                    Ui::TForm10 *o = Form10->ui();
                    QCOMPARE(o->Edit1->text(), QStringLiteral("3"));
                    o->Edit1->setText(QStringLiteral("2"));
                    chooseOperationType(QStringLiteral("Покраска"));
                    o->Button4->click();
                    o->cb_operation_state->setKeyValue(0);
                    o->Edit3->setText(QStringLiteral("3"));
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    d->reject();
                });
                c->Button1->click();
                // "Гибка" renumbered 1; kept at 2 with another price it is written.
                QVERIFY(DataModule6->operation->locate(QStringLiteral("s_type"), QStringLiteral("Гибка")));
                // Renumbering bending to 1, which cutting holds, is refused; keeping its own
                // number 2 with a new price is written and closes the card.
                Platform::Testing::onModal(QStringLiteral("TForm10"), [](QDialog *d) {
                    Ui::TForm10 *o = Form10->ui();
                    o->Edit1->setText(QStringLiteral("1"));
                    o->Button3->click();
                    QVERIFY(d->isVisible());
                    o->Edit1->setText(QStringLiteral("2"));
                    o->Edit3->setText(QStringLiteral("4"));
                    o->Button3->click();
                    QVERIFY(!d->isVisible());
                });
                c->Button2->click();
                QCOMPARE(operations(), QStringList({"1 Резка 1", "2 Гибка 4"}));

                // Another workstation numbers an operation 3 and then 4 while the card, opened
                // before, proposes them.
                for (const bool holding : {false, true}) {
                    const QString number = holding ? QStringLiteral("4") : QStringLiteral("3");
                    Platform::Testing::onModal(QStringLiteral("TForm10"), [&](QDialog *d) {
                        Ui::TForm10 *o = Form10->ui();
                        QCOMPARE(o->Edit1->text(), number);
                        chooseOperationType(QStringLiteral("Покраска"));
                        o->Button4->click();
                        o->cb_operation_state->setKeyValue(0);
                        o->Edit3->setText(QStringLiteral("3"));
                        std::promise<void> added;
                        std::future<void> hasAdded = added.get_future();
                        // The lambda reports whether the card was seen waiting: the non-holding
                        // round counts as done, and the holding round is true only when
                        // someoneWaitsForALock sees a waiter. An exception still sets the promise,
                        // so hasAdded.wait cannot hang, and then returns false.
                        auto other = Fixture::onSecondWorkstation([&](Connection *w) {
                            bool waited = !holding;
                            try {
                                w->begin();
                                // FOR UPDATE locks the process row until commit; the card's check
                                // is expected to queue behind this lock.
                                w->execute(
                                    QStringLiteral("select id from mnf_proc_tech.proc_tech where id=%1 "
                                                   "for update")
                                        .arg(process));
                                w->execute(
                                    QStringLiteral("insert into mnf_operation.operation(id_type, id_state, "
                                                   "price, id_inventory_items, id_proc_tech, orderby) "
                                                   "values (%1, 1, 1, %2, %3, %4)")
                                        .arg(p.cut)
                                        .arg(p.product)
                                        .arg(process)
                                        .arg(number));
                                added.set_value();
                                if (holding)
                                    waited = Fixture::someoneWaitsForALock(w);
                                w->commit();
                            } catch (...) {
                                added.set_value();
                                return false;
                            }
                            return waited;
                        });
                        // Clicking only after the insert exists makes the card's offered number
                        // stale in both rounds.
                        hasAdded.wait();
                        if (!holding)
                            QVERIFY(other.get());
                        // In the holding round this click waits for the other transaction, which
                        // commits once it sees the card waiting.
                        o->Button3->click();
                        if (holding)
                            QVERIFY2(other.get(), "the card must wait for the other workstation");
                        QVERIFY(d->isVisible());
                        d->reject();
                    });
                    c->Button1->click();
                }
                c->Button8->click();
            });
        });
        QStringList texts;
        for (const auto &b : Platform::Testing::shownBoxes())
            texts << b.text;
        // The boxes come in the order of the refusals: typed 2, typed 1, then 3 and 4 from the
        // other workstation.
        QCOMPARE(texts, QStringList({"В техпроцессе уже есть операция с номером 2!",
                                     "В техпроцессе уже есть операция с номером 1!",
                                     "В техпроцессе уже есть операция с номером 3!",
                                     "В техпроцессе уже есть операция с номером 4!"}));
        // Only the other workstation's operations were added.
        QCOMPARE(
            Fixture::text(QStringLiteral("select string_agg(orderby || ':' || id_type, ' ' order by orderby) "
                                         "from mnf_operation.operation where id_proc_tech=%1")
                              .arg(process)),
            QStringLiteral("1:%1 2:%2 3:%1 4:%1").arg(p.cut).arg(p.bend));
        // Another client's repeated number is refused by the server, in words.
        try {
            // A direct insert reusing number 1 is rejected by the database with this message.
            Fixture::exec(
                QStringLiteral("insert into mnf_operation.operation(id_type, id_state, id_proc_tech, "
                               "orderby) values (%1, 1, %2, 1)")
                    .arg(p.coat)
                    .arg(process));
            QFAIL("a repeated number was written");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("В техпроцессе уже есть операция с таким номером по порядку."));
        }
    }

    void operationsNeedItemAndSource()
    {
        plant();
        Windows::withProcesses([] {
            Platform::Testing::onModal(QStringLiteral("TForm33"), [](QDialog *) {
                // Forcing the operation buttons on in a card with no item or material checks that
                // "Добавить" still refuses instead of opening the operation card.
                Form33->setOperationsEnabled(true);
                Form33->ui()->Button1->click();
                Form33->ui()->Button8->click();
            });
            Form4->ui()->Button1->click();
        });
        QCOMPARE(Platform::Testing::shownBoxes().value(0).text,
                 QStringLiteral("Необходимо выбрать издение и материал."));
        QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm10")));
    }

    void deletingAProcessInUseIsRefused()
    {
        Fixture::loadDemo();
        const Plant p = plant();
        // A demo request line in production keeps its progress rows on a demo process.
        const int pt =
            Fixture::scalar(QStringLiteral("select min(id_proc_tech)::int from mnf_operation.operation"))
                .toInt();
        const int op =
            Fixture::scalar(
                QStringLiteral("select min(id) from mnf_operation.operation where id_proc_tech=%1").arg(pt))
                .toInt();
        Fixture::exec(
            QStringLiteral("insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, cnt) "
                           "select min(id), %1, %2, 10 from mnf_app.app_spec")
                .arg(pt)
                .arg(op));
        // A second process with no operations and nothing referring to it, which can be deleted.
        const int unused =
            Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                           "id_inventory_items, id_gds) values ('Второй', %1, %2) "
                                           "returning id")
                                .arg(p.other)
                                .arg(p.blank))
                .toInt();
        const int operationsBefore =
            Fixture::scalar(QStringLiteral("select count(*) from mnf_operation.operation")).toInt();
        int processes = 0;
        Windows::withProcesses([&] {
            processes = DataModule6->proc_tech->recordCount();
            QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), pt));
            Platform::Testing::answerNext(QMessageBox::Yes);
            // Both deletions are confirmed with Yes. The process in use is refused and the count
            // is unchanged; the unused one is removed and the count drops by one.
            Form4->ui()->Button3->click();
            QCOMPARE(DataModule6->proc_tech->recordCount(), processes);
            QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), unused));
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form4->ui()->Button3->click();
            QCOMPARE(DataModule6->proc_tech->recordCount(), processes - 1);
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // The first box is the confirmation and the second the refusal; the operation count shows
        // that nothing of the process in use was deleted.
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"));
        QVERIFY2(boxes[1].text.startsWith(QStringLiteral("Запись используется")), qPrintable(boxes[1].text));
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_operation.operation")).toInt(),
                 operationsBefore);
    }

    void searchAndSort()
    {
        const Plant p = plant();
        // Two processes with the same caption and blank, one for each product.
        for (int item : {p.product, p.other})
            Fixture::exec(
                QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
                               "values ('ТП', %1, %2)")
                    .arg(item)
                    .arg(p.blank));
        Windows::withProcesses([] {
            Dataset *ds = DataModule6->proc_tech;
            // Typing "Бал" leaves only the beam's process; clearing the field brings both back.
            Fixture::type(Form4->ui()->Edit1, QStringLiteral("Бал"));
            QCOMPARE(ds->recordCount(), 1);
            QCOMPARE(ds->field(QStringLiteral("s_ii")).asString(), QStringLiteral("Балка Б-1"));
            Form4->ui()->Edit1->clear();
            QCOMPARE(ds->recordCount(), 2);
            // The first click on the product title sorts descending with id as tie-breaker, the
            // second sorts ascending, and a click on the material title keeps the current sort.
            Form4->ui()->DBGrid1->clickTitle(1); // "Изделие"
            QCOMPARE(ds->sort(), QStringLiteral("s_ii DESC, id ASC"));
            ds->first();
            QCOMPARE(ds->field(QStringLiteral("s_ii")).asString(), QStringLiteral("Кронштейн К-2"));
            Form4->ui()->DBGrid1->clickTitle(1);
            QCOMPARE(ds->sort(), QStringLiteral("s_ii ASC"));
            Form4->ui()->DBGrid1->clickTitle(2); // "Материал" does not sort
            QCOMPARE(ds->sort(), QStringLiteral("s_ii ASC"));
        });
    }
};

QTEST_MAIN(TestProcesses)
#include "tst_processes.moc"
