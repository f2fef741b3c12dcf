// Write-off (TForm79) and stock-take (TForm80): stock taken out or set to what was counted, each
// movement journaled with its reason and document, and the claims a second workstation can race.
#include "app/Unit1.h"
#include "print/Report.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit79.h"
#include "ui_Unit80.h"
#include "warehouse/Unit79.h"
#include "warehouse/Unit80.h"

#include <QAction>

using Fixture::text;

namespace {

// The confirmation that posting shows first; the tests expect it as the first box, followed by the
// box with the outcome.
const QString PostQuestion =
    QStringLiteral("Провести инвентаризацию? Остатки посчитанных строк станут равны фактическим.");

// Reads a stock row as "count/reserve", each cast to numeric(15,4) so the text always has four
// decimals: 10 and 2 read "10.0000/2.0000", which is the form the tests compare against.
QString stockText(int row)
{
    return text(QStringLiteral("select count::numeric(15,4) || '/' || reserve::numeric(15,4) from "
                               "stk_stocks.stock where id=%1")
                    .arg(row));
}

// The journal of an item: signed quantity, reason and document per movement, oldest first.
QString journal(int item)
{
    // Entries are "cnt|reason|doc" joined by " / ". The coalesce turns an item with no movements
    // into an empty string, so a before/after comparison still works on a fresh item.
    return text(
        QStringLiteral("select coalesce(string_agg(cnt::numeric(15,4) || '|' || s_reason || '|' || s_doc, "
                       "' / ' order by id), '') from stk_stocks.stk_move where id_ii=%1")
            .arg(item));
}

// The tests rely on each call returning only the boxes shown since the previous call: after one
// refusal is read, a second refusal makes a list of exactly one.
QStringList boxTexts()
{
    QStringList out;
    for (const auto &b : Platform::Testing::takeShownBoxes())
        out << b.text;
    return out;
}

// The write-off window for a row of the raw-material warehouse, as its stock window opens it.
void inWriteOff(int row, const std::function<void(Ui::TForm79 *)> &inWindow)
{
    // The dataset is positioned on the row before the window is shown, because the window opens
    // for the current row. If the row is missing, QVERIFY fails the test and returns from this
    // helper without showing anything.
    Dataset *ds = DataModule6->stock;
    ds->open();
    QVERIFY(ds->locate(QStringLiteral("id"), row));
    // The callback is registered before showFor so it is in place when the modal window opens; the
    // checks inside run while the window is on screen.
    Platform::Testing::onModal(QStringLiteral("TForm79"), [&](QDialog *) { inWindow(Form79->ui()); });
    Form79->showFor(36, ds);
    // Closing afterwards means the next test opens the dataset afresh rather than reusing a stale
    // position.
    ds->close();
}

// findText returns -1 for a reason that is not in the list, and setCurrentIndex(-1) clears the
// selection; that is how the "no reason" row leaves no reason chosen.
void fill(Ui::TForm79 *w, const QString &quantity, const QString &reason, const QString &comment)
{
    w->Edit1->setText(quantity);
    w->cb_reason->setCurrentIndex(w->cb_reason->findText(reason));
    w->Edit2->setText(comment);
}

// The stock-take window from the main menu, with the warehouse chosen.
void withStockTake(const QString &warehouse, const std::function<void(Ui::TForm80 *)> &inWindow)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction, so
    // the signal is emitted by hand to run what a user's pick of the warehouse runs.
    Platform::Testing::onModal(QStringLiteral("TForm80"), [&](QDialog *) {
        Ui::TForm80 *w = Form80->ui();
        const int index = w->cb_stock->findText(warehouse);
        QVERIFY(index >= 0);
        w->cb_stock->setCurrentIndex(index);
        Q_EMIT w->cb_stock->activated(index);
        inWindow(w);
    });
    // The window is opened the way a user opens it, through the main-menu action; the callback
    // above runs once it is modal.
    Form1->item(QStringLiteral("N35"))->trigger();
    // Once the window has closed, its lines dataset must no longer be open.
    QVERIFY(!Form80->lines->active());
}

// Locates the line by stock-row id, types the counted value and presses Button1 to record it. A
// failed locate stops the helper before anything is typed.
void count(Ui::TForm80 *w, int row, const QString &counted)
{
    QVERIFY(Form80->lines->locate(QStringLiteral("id"), row));
    w->Edit1->setText(counted);
    w->Button1->click();
}

} // namespace

// Each test starts from init's fresh warehouses and items; the four fields hold their ids for
// building stock rows and queries.
class TestStockTake final : public CheckedWindowsTestCase
{
    Q_OBJECT
    int m_raw = 0, m_other = 0, m_sheet = 0, m_paint = 0;

private Q_SLOTS:
    void init()
    {
        DbTestCase::init();
        // The two raw-material warehouses have nearly the same name, so the stock-take test can
        // show that only the chosen warehouse's rows are listed.
        m_raw = Fixture::department(QStringLiteral("Склад сырья"), 2);
        m_other = Fixture::department(QStringLiteral("Склад сырья №2"), 2);
        m_sheet = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
        m_paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
    }

    // An empty box means the write-off goes through; "after" is the expected stockText. Worked
    // example: 10 on hand with 2 reserved leaves 8 free, so writing off 3 gives "7.0000/2.0000",
    // while 9 exceeds the free 8 and is refused with the row unchanged. "0,5" checks that a
    // decimal comma is accepted.
    void writeOff_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("after");
        // 10 on hand, 2 of them promised: 8 free.
        QTest::newRow("part of the free") << "3"
                                          << "Брак"
                                          << ""
                                          << "7.0000/2.0000";
        QTest::newRow("all that is free") << "8"
                                          << "Недостача"
                                          << ""
                                          << "2.0000/2.0000";
        QTest::newRow("a fraction") << "0,5"
                                    << "Порча"
                                    << ""
                                    << "9.5000/2.0000";
        QTest::newRow("more than is free") << "9"
                                           << "Брак"
                                           << "Недостаточно свободного остатка для списания!"
                                           << "10.0000/2.0000";
        QTest::newRow("nothing") << "0"
                                 << "Брак"
                                 << "Укажите количество для списания больше нуля!"
                                 << "10.0000/2.0000";
        QTest::newRow("no reason") << "1"
                                   << ""
                                   << "Выберите причину списания!"
                                   << "10.0000/2.0000";
    }

    void writeOff()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, reason);
        QFETCH(QString, box);
        QFETCH(QString, after);
        // 10 on hand, 2 reserved, at price 92.5; the window must show 8 free, that is 10 minus 2.
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("2"),
                                          QStringLiteral("92.5"));
        // Taken before the window opens, so a refusal can be shown to add nothing and an accepted
        // write-off to add exactly one entry.
        const QString before = journal(m_sheet);
        inWriteOff(row, [&](Ui::TForm79 *w) {
            QCOMPARE(w->GroupBox1->title(), QStringLiteral("Лист 2 мм"));
            QCOMPARE(w->DBText1->text(), QStringLiteral("Склад сырья"));
            QCOMPARE(w->DBText2->text(), QStringLiteral("8"));
            // The comment holds a comma and single quotes; the act comparison below shows it is
            // stored verbatim.
            fill(w, quantity, reason, QStringLiteral("Упал с поддона, 'Иванов'"));
            w->Button1->click();
            // The window stays open only when the write-off is refused; Button2 then closes it so
            // the modal call returns.
            QCOMPARE(Form79->isVisible(), !box.isEmpty());
            if (Form79->isVisible())
                w->Button2->click();
        });
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList({box}));
        QCOMPARE(stockText(row), after);
        if (!box.isEmpty()) {
            // A refused write-off leaves no act and no journal entry.
            QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.write_off")), QStringLiteral("0"));
            QCOMPARE(journal(m_sheet), before);
            return;
        }
        // The act keeps what, how much, at which price, why, and who.
        const QString act = text(QStringLiteral("select id from stk_stocks.write_off"));
        // The typed quantity is normalised through the database: the comma becomes a dot and the
        // value is cast to numeric(15,4), so "0,5" compares as "0.5000". The price 92.5 reads
        // "92.50".
        QCOMPARE(
            text(
                QStringLiteral("select id_stock || '|' || id_ii || '|' || cnt::numeric(15,4) || '|' || "
                               "price::numeric(15,2) || '|' || s_reason || '|' || s_comment || '|' || s_user "
                               "from stk_stocks.write_off")),
            QStringLiteral("%1|%2|%3|92.50|%4|Упал с поддона, 'Иванов'|sys")
                .arg(m_raw)
                .arg(m_sheet)
                .arg(
                    text(QStringLiteral("select %1::numeric(15,4)").arg(QString(quantity).replace(',', '.'))),
                    reason));
        // One entry is appended with the quantity negated, e.g. "-3.0000|Списание|Акт списания №
        // <act>: Брак".
        QCOMPARE(journal(m_sheet), before + QStringLiteral(" / -%1|Списание|Акт списания № %2: %3")
                                                .arg(text(QStringLiteral("select %1::numeric(15,4)")
                                                              .arg(QString(quantity).replace(',', '.'))),
                                                     act, reason));
    }

    // Another storekeeper took most of the free quantity meanwhile: nothing is written off.
    void writeOffLosesToAnotherWorkstation()
    {
        // The window opens showing 8 free. The other connection then lowers the count by 7 to 3,
        // leaving 1 free, so writing off 3 must be refused even though the window showed 8.
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("2"));
        inWriteOff(row, [&](Ui::TForm79 *w) {
            auto other = Fixture::onSecondWorkstation([row](Connection *c) {
                c->execute(
                    QStringLiteral("update stk_stocks.stock set count = count - 7 where id=%1").arg(row));
                return true;
            });
            QVERIFY(other.get());
            fill(w, QStringLiteral("3"), QStringLiteral("Порча"), QString());
            w->Button1->click();
            QVERIFY(Form79->isVisible());
            w->Button2->click();
        });
        QCOMPARE(boxTexts(), QStringList({"Недостаточно свободного остатка для списания!"}));
        // "3.0000/2.0000" is the other workstation's change alone; nothing was written off on top
        // of it.
        QCOMPARE(stockText(row), QStringLiteral("3.0000/2.0000"));
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.write_off")), QStringLiteral("0"));
    }

    void stockTakeSetsWhatWasCounted()
    {
        const int sheet = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("2"),
                                            QStringLiteral("92.5"));
        // The paint row has 3 reserved, which sets the floor for its count below; "elsewhere" lies
        // in the other warehouse and must stay out of the list and stay untouched.
        const int paint = Fixture::stockRow(m_raw, m_paint, QStringLiteral("5"), QStringLiteral("3"));
        const int elsewhere = Fixture::stockRow(m_other, m_sheet, QStringLiteral("4"));
        const QString journalBefore = journal(m_sheet);
        withStockTake(QStringLiteral("Склад сырья"), [&](Ui::TForm80 *w) {
            // Only this warehouse's rows; nothing counted yet.
            QCOMPARE(Form80->lines->recordCount(), 2);
            // No sheet exists until the first count; recording one creates it, and the label
            // changes to a sheet number.
            QCOMPARE(w->DBText1->text(), QStringLiteral("Новая ведомость"));
            count(w, sheet, QStringLiteral("8,5"));
            QCOMPARE(boxTexts(), QStringList());
            QVERIFY(w->DBText1->text().startsWith(QStringLiteral("Ведомость № ")));
            // Below what is promised: refused, the earlier count stays.
            count(w, paint, QStringLiteral("2"));
            QCOMPARE(boxTexts(), QStringList({"Фактическое количество не может быть меньше резерва (3)!"}));
            count(w, paint, QStringLiteral("abc"));
            QCOMPARE(boxTexts().size(), 1);
            count(w, paint, QStringLiteral("5"));
            QVERIFY(Form80->lines->locate(QStringLiteral("id"), sheet));
            // The difference is counted minus book: 8.5 − 10 = −1.5, shown with a decimal comma.
            QCOMPARE(Form80->lines->field(QStringLiteral("diff")).asString(), QStringLiteral("-1,5"));
            // Counting is not posting: the books stand until "Провести".
            QCOMPARE(stockText(sheet), QStringLiteral("10.0000/2.0000"));
            // The sheet prints what was counted.
            const QStringList printed =
                Reports::prepare(Form80->SheetLayout(), Reports::Rows::fromDataset(Form80->lines)).lines();
            QVERIFY2(printed.join('\n').contains(QStringLiteral("Лист 2 мм 10 2 8,5 -1,5")) ||
                         printed.join('\n').contains(QStringLiteral("Лист 2 мм 10 2 8.5 -1.5")),
                     qPrintable(printed.join('\n')));
            // The Yes answer is queued before the click because the confirmation is modal and is
            // shown during the click. After posting, the label returns to a new sheet.
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button2->click();
            QCOMPARE(boxTexts(), QStringList({PostQuestion, "Инвентаризация проведена."}));
            QCOMPARE(w->DBText1->text(), QStringLiteral("Новая ведомость"));
        });
        // Only counted lines change: the sheet row becomes 8.5, the paint row keeps 5 because its
        // count equalled the books, and the other warehouse's row keeps 4.
        QCOMPARE(stockText(sheet), QStringLiteral("8.5000/2.0000"));
        QCOMPARE(stockText(paint), QStringLiteral("5.0000/3.0000"));
        QCOMPARE(stockText(elsewhere), QStringLiteral("4.0000/0.0000"));
        const QString number = text(QStringLiteral("select id from stk_stocks.stocktake"));
        QCOMPARE(
            journal(m_sheet),
            journalBefore +
                QStringLiteral(" / -1.5000|Инвентаризация|Инвентаризационная ведомость № %1").arg(number));
        // A difference of zero adds no movement with a reason for the paint item.
        QCOMPARE(
            text(QStringLiteral("select count(*) from stk_stocks.stk_move where id_ii=%1 and s_reason <> ''")
                     .arg(m_paint)),
            QStringLiteral("0"));
        // The sheet keeps what the books said when it was posted.
        QCOMPARE(text(QStringLiteral("select state || '|' || string_agg(book_count::numeric(15,4) || '/' || "
                                     "counted::numeric(15,4), ';' order by l.id_stock_row) from "
                                     "stk_stocks.stocktake t join stk_stocks.stocktake_line l on "
                                     "l.id_stocktake = t.id group by t.state")),
                 QStringLiteral("1|10.0000/8.5000;5.0000/5.0000"));
    }

    // Posting claims the sheet and re-reads the reserves under lock: a sheet posted elsewhere is
    // posted once; a reserve raised above what was counted stops the posting whole.
    void stockTakeRaces_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("sheetState");
        QTest::newRow("posted elsewhere")
            << "update stk_stocks.stocktake set state = 1"
            << "Ведомость уже проведена на другом рабочем месте!\nСписок обновлён."
            << "1";
        QTest::newRow("reserve raised")
            << "update stk_stocks.stock set reserve = 9 where id_ii = %1"
            << "Фактическое количество «Лист 2 мм» меньше резерва. Проведение невозможно."
            << "0";
    }

    // The counted 8 leaves 10 − 8 = 2 to take off. Then, before posting, the other connection
    // either posts the sheet itself or raises the reserve to 9, above the counted 8. In both cases
    // the stock stays at 10 and no movement with a reason is written; the sheet state is 1 only
    // when the other workstation posted it.
    void stockTakeRaces()
    {
        QFETCH(QString, other);
        QFETCH(QString, box);
        QFETCH(QString, sheetState);
        const int sheet = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("2"));
        withStockTake(QStringLiteral("Склад сырья"), [&](Ui::TForm80 *w) {
            count(w, sheet, QStringLiteral("8"));
            QCOMPARE(boxTexts(), QStringList());
            // Only the reserve row carries %1, which is filled with the sheet item's id; calling
            // arg on a string with no placeholder would make Qt print a warning.
            const QString sql = other.contains(QLatin1String("%1")) ? other.arg(m_sheet) : other;
            auto second = Fixture::onSecondWorkstation([sql](Connection *c) {
                c->execute(sql);
                return true;
            });
            QVERIFY(second.get());
            Platform::Testing::answerNext(QMessageBox::Yes);
            w->Button2->click();
            QCOMPARE(boxTexts(), QStringList({PostQuestion, box}));
        });
        QCOMPARE(
            text(QStringLiteral("select count::numeric(15,4) from stk_stocks.stock where id=%1").arg(sheet)),
            QStringLiteral("10.0000"));
        QCOMPARE(text(QStringLiteral("select state from stk_stocks.stocktake")), sheetState);
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stk_move where s_reason <> ''")),
                 QStringLiteral("0"));
    }

    // Two storekeepers counting one warehouse write into the same sheet.
    void oneOpenSheetPerWarehouse()
    {
        const int sheet = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"));
        const int paint = Fixture::stockRow(m_raw, m_paint, QStringLiteral("5"));
        withStockTake(QStringLiteral("Склад сырья"), [&](Ui::TForm80 *w) {
            // A sheet for the same warehouse is created on another connection before anything is
            // counted here.
            auto second = Fixture::onSecondWorkstation([this](Connection *c) {
                c->execute(
                    QStringLiteral("insert into stk_stocks.stocktake(id_stock) values (%1)").arg(m_raw));
                return true;
            });
            QVERIFY(second.get());
            count(w, sheet, QStringLiteral("9"));
            count(w, paint, QStringLiteral("5"));
            QCOMPARE(boxTexts(), QStringList());
        });
        // Both counts land in a single sheet and no second sheet is created, so counting here
        // joined the sheet opened on the other workstation.
        QCOMPARE(text(QStringLiteral("select count(distinct id_stocktake) || '/' || count(*) from "
                                     "stk_stocks.stocktake_line")),
                 QStringLiteral("1/2"));
        QCOMPARE(text(QStringLiteral("select count(*) from stk_stocks.stocktake")), QStringLiteral("1"));
    }
};

// QTEST_MAIN runs every private slot as a test, with init before each one; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestStockTake)
#include "tst_stocktake.moc"
