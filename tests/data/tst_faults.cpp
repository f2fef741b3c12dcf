// Every multi-statement user action reaches the database whole or not at all: a server error
// raised at each of the action's write statements in turn (a statement trigger on every table)
// must leave every table as it was, show the error once the transaction is over, and leave the
// window ready to do the action again.
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "purchasing/Unit60.h"
#include "purchasing/Unit62.h"
#include "purchasing/Unit63.h"
#include "purchasing/Unit65.h"
#include "purchasing/Unit66.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "requests/Unit44.h"
#include "requests/Unit47.h"
#include "requests/Unit48.h"
#include "shipping/Unit67.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "shipping/Unit70.h"
#include "shipping/Unit71.h"
#include "shopfloor/Unit11.h"
#include "shopfloor/Unit19.h"
#include "shopfloor/Unit24.h"
#include "shopfloor/Unit45.h"
#include "shopfloor/Unit76.h"
#include "shopfloor/Unit77.h"
#include "technology/Unit33.h"
#include "technology/Unit4.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit11.h"
#include "ui_Unit19.h"
#include "ui_Unit24.h"
#include "ui_Unit3.h"
#include "ui_Unit33.h"
#include "ui_Unit34.h"
#include "ui_Unit36.h"
#include "ui_Unit37.h"
#include "ui_Unit38.h"
#include "ui_Unit4.h"
#include "ui_Unit40.h"
#include "ui_Unit41.h"
#include "ui_Unit42.h"
#include "ui_Unit43.h"
#include "ui_Unit44.h"
#include "ui_Unit45.h"
#include "ui_Unit47.h"
#include "ui_Unit48.h"
#include "ui_Unit5.h"
#include "ui_Unit50.h"
#include "ui_Unit51.h"
#include "ui_Unit53.h"
#include "ui_Unit54.h"
#include "ui_Unit60.h"
#include "ui_Unit62.h"
#include "ui_Unit63.h"
#include "ui_Unit65.h"
#include "ui_Unit66.h"
#include "ui_Unit67.h"
#include "ui_Unit68.h"
#include "ui_Unit69.h"
#include "ui_Unit70.h"
#include "ui_Unit71.h"
#include "ui_Unit72.h"
#include "ui_Unit73.h"
#include "ui_Unit76.h"
#include "ui_Unit77.h"
#include "warehouse/Unit36.h"
#include "warehouse/Unit37.h"
#include "warehouse/Unit38.h"
#include "warehouse/Unit40.h"
#include "warehouse/Unit50.h"
#include "warehouse/Unit51.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"
#include "warehouse/Unit72.h"
#include "warehouse/Unit73.h"

#include <QAction>
#include <QApplication>
#include <functional>

using Fixture::text;
using namespace Windows;

namespace {

// Runs the action under test again and again in its open window: with a fault at its first write
// statement, its second, ... until it gets through.
class FaultLoop
{
public:
    // Runs the action with the trigger armed at write statement 1, then 2, and so on, until a run
    // shows no error box. A run that shows an error must leave every table digest unchanged and
    // its window still visible. The run that gets through must stay below its fault point and
    // change at least one table. Because a rolled-back count is undone, a faulty run's counter may
    // read lower than `at`; only the run that gets through is measured.
    void operator()(const std::function<void()> &action);

    // Set on the first call. actionIsWholeOrNothing checks it, so a case whose window never
    // reached the loop fails instead of passing with no runs.
    bool ran = false;
    // Is the trigger count of the run that went through, which is one per table per write
    // statement. For example, the two single-row inserts in halfWrittenActionIsCaught give 2.
    int writes = 0;     // of the run that got through
    // Counts every run that showed an error box, whether or not it left rows behind. In
    // halfWrittenActionIsCaught, the faults at statements 1 and 2 give 2.
    int faultRuns = 0;  // runs that met their fault
    // Holds one entry per faulty run whose snapshot differed, plus one if the window closed. An
    // empty list after the loop is what the test requires.
    QStringList faults; // what each faulty run left behind
};

// Opens the action's window on the prepared rows and hands the action to the loop.
using Run = std::function<void(FaultLoop &)>;
// Prepares the case's rows and returns its run.
using Prepare = std::function<Run()>;

// The statement trigger on every table: counts write statements (TRUNCATE too) in the session
// setting zemra.fault_seen (the test zeroes it before each run) and fails every one from number
// zemra.fault_at on (empty or 0: never). A count is undone with its transaction, as any write is.
const char *const FaultSql = R"SQL(
create function public.fault_injection() returns trigger language plpgsql as $$
declare
    seen int := coalesce(nullif(current_setting('zemra.fault_seen', true), ''), '0')::int + 1;
    fail_at int := coalesce(nullif(current_setting('zemra.fault_at', true), ''), '0')::int;
begin
    perform set_config('zemra.fault_seen', seen::text, false);
    if fail_at > 0 and seen >= fail_at then
        raise exception 'injected fault at write statement % (%.%)', seen, tg_table_schema, tg_table_name;
    end if;
    return null;
end $$;

-- Every table's rows as one digest per table, in one query.
create function public.fault_snapshot() returns text language plpgsql security definer as $$
declare
    t record;
    digest text;
    result text := '';
begin
    for t in select c.oid::regclass::text as name from pg_class c join pg_namespace n on n.oid = c.relnamespace
             where c.relkind in ('r', 'p') and n.nspname not in ('pg_catalog', 'information_schema')
               and n.nspname not like 'pg\_%' order by 1 loop
        execute format('select md5(coalesce(string_agg(x::text, E''\n'' order by x::text), '''')) from %s x',
                       t.name) into digest;
        result := result || t.name || ' ' || digest || E'\n';
    end loop;
    return result;
end $$;

do $$
declare
    t record;
begin
    for t in select c.oid::regclass::text as name from pg_class c join pg_namespace n on n.oid = c.relnamespace
             where c.relkind in ('r', 'p') and n.nspname not in ('pg_catalog', 'information_schema')
               and n.nspname not like 'pg\_%' loop
        execute format('create trigger zz_fault_injection before insert or update or delete or truncate on %s '
                       'for each statement execute function public.fault_injection()', t.name);
    end loop;
end $$;
)SQL";

// Returns one line per table, "schema.table md5", where each digest covers all of that table's
// rows sorted by their text form. Equal strings mean no row changed anywhere. The function only
// reads, so the statement trigger never fires for it and the fault counter is left alone.
QString snapshot()
{
    return text(QStringLiteral("select public.fault_snapshot()"));
}

// The tables whose digests differ between two snapshots.
QStringList changedTables(const QString &before, const QString &after)
{
    // Any line of `after` that is missing from `before` is a table whose digest changed or that is
    // new; its name is the text before the first space. For example, before "a X\nb Y" and after
    // "a X\nb Z" gives "b". The trailing empty line from the final newline is in both, so it is
    // never reported.
    const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &line : b)
        if (!a.contains(line))
            out << line.section(QLatin1Char(' '), 0, 0);
    return out;
}

// Resets the counter to 0 and sets the statement number to fail from; 0 disarms, because the
// trigger fails only when fail_at > 0. Both settings are session-wide (is_local false), so they
// outlast the single statement that sets them and are seen by the action's later transactions.
void armFault(int at)
{
    text(QStringLiteral("select set_config('zemra.fault_seen', '0', false), set_config('zemra.fault_at', "
                        "'%1', false)")
             .arg(at));
}

// Must be read before armFault(0), which resets the counter. The missing_ok flag makes an unset
// setting read as null instead of raising.
int writesSeen()
{
    return text(QStringLiteral("select current_setting('zemra.fault_seen', true)")).toInt();
}

void FaultLoop::operator()(const std::function<void()> &action)
{
    ran = true;
    // Each pass moves the fault one statement later, so every write statement of the action is
    // failed once before the fault-free run.
    for (int at = 1;; ++at) {
        // Caps the attempts at 100. An action that keeps failing then reports the half-written
        // runs gathered so far.
        QVERIFY2(at <= 100, qPrintable(QStringLiteral("the action never got through\n") +
                                       faults.join(QLatin1Char('\n'))));
        // Records the modal window that is open before the action, so the check after the run can
        // tell whether the failure closed it. With no modal window open this is null and that
        // check is skipped.
        QWidget *window = QApplication::activeModalWidget();
        // Is taken before arming. The snapshot does not write, so its place does not affect the
        // counter, but it must show the tables as they were before this attempt.
        const QString before = snapshot();
        // Drains the message boxes recorded so far, so that only the boxes raised by this run are
        // examined below.
        Platform::Testing::takeShownBoxes();
        armFault(at);
        action();
        // The counter is committed only by transactions that succeeded, so after a faulty run it
        // holds the writes that were kept, not the failed one.
        const int seen = writesSeen();
        // Disarms before the checks, so the snapshots and anything the next iteration does are
        // neither counted nor failed.
        armFault(0);
        // Stops early if a QVERIFY inside the action or its window handlers failed, so the checks
        // below do not stack misleading failures on top of it.
        if (QTest::currentTestFailed())
            return;
        // Whether it committed or rolled back, the action must have closed its transaction before
        // control returns. This matches the rule that the error is shown only once the transaction
        // is over.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
        QStringList errors;
        // Only error boxes count as failures. Boxes offering Yes are confirmation questions and
        // are skipped, so an action that asks before writing is not mistaken for a failed one.
        for (const auto &b : Platform::Testing::takeShownBoxes())
            if (b.icon == Platform::Icon::Error && !(b.buttons & QMessageBox::Yes)) // not a question
                errors << b.text;
        const QString after = snapshot();
        // With no error shown, the run is taken as the one that got through.
        if (errors.isEmpty()) {
            // The fault was never reached: the action went through.
            QVERIFY2(seen < at, qPrintable(QStringLiteral("fault at %1 passed unnoticed").arg(at)));
            // A run that gets through without changing any table would prove nothing about the
            // faulty runs before it.
            QVERIFY2(before != after, "the action changed nothing");
            writes = seen;
            return;
        }
        // From here on, the run met its fault. It is counted whether or not it left anything
        // behind.
        ++faultRuns;
        // Setting ZEMRA_FAULT_TRACE prints each fault's error text, to see which table and
        // statement each run stopped at.
        if (qEnvironmentVariableIsSet("ZEMRA_FAULT_TRACE"))
            qInfo("fault at %d: %s", at, qPrintable(errors.join(QStringLiteral(" | "))));
        // A differing snapshot after an error means some earlier statement committed on its own.
        // The entry names the changed tables and the error text.
        if (before != after)
            faults << QStringLiteral("fault at %1: %2 half-written (%3)")
                          .arg(at)
                          .arg(changedTables(before, after).join(QStringLiteral(", ")),
                               errors.join(QStringLiteral(" | ")));
        // A closed window ends the loop, because later statements can no longer be reached through
        // it. The closing is recorded as a fault in its own right.
        if (window && !window->isVisible()) {
            faults << QStringLiteral("fault at %1: the window closed").arg(at);
            return;
        }
    }
}

// ---- Raw-material warehouse: receipt orders -----------------------------------------------------

const int RawStore = 8, FinishedStore = 6, WeldingShop = 4;

// Inserts a receipt order header with fixed header fields into the given warehouse and returns its
// id from the RETURNING clause.
int newReceiptOrder(int warehouse)
{
    return text(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department, "
                               "id_accomp_doc) values ('2025-04-01', 4, %1, '0') returning id")
                    .arg(warehouse))
        .toInt();
}

// `count` and `price` go into the SQL unquoted, so they must be numeric literals with a dot, such
// as "12.5". The measure id is fixed at 1.
int newReceiptLine(int order, int item, const QString &count, const QString &price)
{
    return text(QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, id_msm, cnt_gds, "
                               "price) values (%1, %2, 1, %3, %4) returning id")
                    .arg(order)
                    .arg(item)
                    .arg(count, price))
        .toInt();
}

// Each Prepare runs before the fault triggers are installed, so its demo load and lookups are
// neither counted nor failed. Only the Run it returns is tested.
Run receiptAcceptance()
{
    Fixture::loadDemo();
    // Demo order 3: its paint line comes from a purchase request (the request's line and header
    // change with it).
    const int line = text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8").toInt();
    return [line](FaultLoop &loop) {
        // The loop runs inside the order's window, so every attempt repeats the acceptance on the
        // same open window.
        withReceiptOrder(3, [&](Ui::TForm38 *) { loop([&] { acceptReceiptLine(line); }); });
    };
}

Run receiptOfNewItem()
{
    Fixture::loadDemo();
    // An item never stocked: a new stock row and the item's cost.
    const int order = newReceiptOrder(RawStore);
    // Uses item 10 at 12.5 for 33.3333. The commented case is an item with no stock row yet, so
    // acceptance must insert one instead of updating one.
    const int line = newReceiptLine(order, 10, "12.5", "33.3333");
    return [order, line](FaultLoop &loop) {
        withReceiptOrder(order, [&](Ui::TForm38 *) { loop([&] { acceptReceiptLine(line); }); });
    };
}

// A line typed into the order through its card.
Run receiptLineNew()
{
    // Starts from an empty order in the raw-material warehouse, so the typed line is the order's
    // only line.
    Fixture::loadDemo();
    const int order = newReceiptOrder(RawStore);
    return [=](FaultLoop &loop) {
        withReceiptOrder(order, [&](Ui::TForm38 *orderLines) {
            // The card handler is registered before the click that opens the card, at the end of
            // this lambda. Each nested picker handler is likewise set up before the click that
            // opens it.
            Platform::Testing::onModal(QStringLiteral("TForm40"), [&](QDialog *) {
                Ui::TForm40 *card = Form40->ui();
                // Picks item 3 in the item picker when it opens from the card.
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                    QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), 3));
                    Form3->ui()->Button2->click();
                });
                QTest::mouseClick(card->Edit2, Qt::LeftButton);
                // Count and price are typed with a comma decimal, as a user types them into the
                // card, rather than as SQL literals.
                card->Edit3->setText(QStringLiteral("12,5"));
                card->Edit4->setText(QStringLiteral("140,5"));
                // Every attempt presses the same card's save button. If a failure closes the card,
                // the loop records it and stops.
                loop([&] { card->Button1->click(); });
            });
            // Opens the line card, which starts the handler above.
            orderLines->Button1->click();
        });
    };
}

Run receiptLineDelete()
{
    Fixture::loadDemo();
    // Uses the same demo line as receiptAcceptance, item 8 of order 3.
    const int line = text("select id from stk_stocks.spec_in where id_stock_in=3 and id_gds=8").toInt();
    return [line](FaultLoop &loop) {
        withReceiptOrder(3, [&](Ui::TForm38 *orderLines) {
            loop([&] {
                // The line is located again on each attempt, because a failed delete may leave the
                // dataset on another row.
                QVERIFY(Form38->spec_in->locate(QStringLiteral("id"), line));
                // The delete asks for confirmation on every attempt, so the Yes answer is queued
                // inside the loop and not once before it.
                Platform::Testing::answerNext(QMessageBox::Yes);
                orderLines->Button3->click();
            });
        });
    };
}

// Deletes demo receipt order 4 from the register. Its lines are included in the whole-or-nothing
// check through the table snapshots.
Run receiptOrderDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withReceiptRegister([&](Ui::TForm37 *reg) {
            loop([&] {
                QVERIFY(DataModule6->stock_in->locate(QStringLiteral("id"), 4));
                Platform::Testing::answerNext(QMessageBox::Yes);
                reg->Button3->click();
            });
        });
    };
}

// ---- Finished-goods warehouse -------------------------------------------------------------------

int newGoodsOrder()
{
    // Inserts a finished-goods order dated today, from WeldingShop into FinishedStore, and returns
    // its id.
    return text(QStringLiteral("insert into stk_stocks.stock_in(date_in, id_jur_pers, id_department) values "
                               "(current_date, %1, %2) returning id")
                    .arg(WeldingShop)
                    .arg(FinishedStore))
        .toInt();
}

// A finished line of shelves (marked for the receipt, or not) with its paint issue line and a
// shift record.
int finishedLine(int colour, int done, bool marked = true)
{
    // Builds a request header, a line whose count and done both equal `done`, a paint issue line
    // tied to it, and a shift record for `done` pieces. The line's accept_stock is 1 when `marked`
    // is true and 0 when it is false.
    const int request =
        text(QStringLiteral(
                 "insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 2) returning id"))
            .toInt();
    // %2 appears twice, so cnt and done always match. For example, finishedLine(7, 10) gives a
    // line of 10 with all 10 done in colour 7.
    const int line = text(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, "
                                         "id_gds, price, state, accept, gds_price, accept_stock) values (%1, "
                                         "13, %2, %2, %3, 10, 500, 3, true, 600, %4) returning id")
                              .arg(request)
                              .arg(done)
                              .arg(colour)
                              .arg(marked ? 1 : 0))
                         .toInt();
    // The issue line points back to the request and line through id_app_doc and id_app_spec. Its
    // goods id is the colour passed in.
    Fixture::exec(QStringLiteral("insert into stk_stocks.spec_out(id_stock_out, id_gds, id_stock, cnt_gds, "
                                 "price, id_app_doc, id_app_spec) values (0, %1, 8, 1, 120, %2, %3)")
                      .arg(colour)
                      .arg(request)
                      .arg(line));
    // The shift record's piece count is `done`, and it refers back to the same request and line.
    Fixture::exec(
        QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, id_doc, "
                       "id_doc_item) values (current_date, 13, 3, 6, 20, %1, %2, %3)")
            .arg(done)
            .arg(request)
            .arg(line));
    // Only the line id is returned. The header id stays internal to this helper.
    return line;
}

// Two finished lines, 10 pieces in colour 7 and 4 pieces in colour 8, both marked, are taken into
// one new order by a single button press.
Run goodsReceipt()
{
    Fixture::loadDemo();
    // Both lines are marked, because finishedLine defaults to marked = true.
    finishedLine(7, 10);
    finishedLine(8, 4);
    const int order = newGoodsOrder();
    return [order](FaultLoop &loop) {
        withFinishedOrder(order, [&](Ui::TForm53 *w) { loop([&] { w->Button3->click(); }); });
    };
}

// A line marked for the receipt: its labour comes from the rates paid for it.
Run goodsLineMark()
{
    // The line is created unmarked (marked = false), so the double click in the loop has something
    // to mark.
    Fixture::loadDemo();
    const int line = finishedLine(7, 10, false);
    const int order = newGoodsOrder();
    return [=](FaultLoop &loop) {
        withFinishedOrder(order, [&](Ui::TForm53 *w) {
            loop([&] {
                // The line is located again on every attempt, because the grid's current row
                // decides which line the double click acts on.
                QVERIFY(Form53->app_spec_in->locate(QStringLiteral("id"), line));
                // Emits the grid's dblClick signal directly instead of simulating mouse events, so
                // the handler runs on the current row just located.
                Q_EMIT w->DBGridEh1->dblClick();
            });
        });
    };
}

// The department and warehouse keys are set once, before the loop. The values stay in the card
// across failed saves, so each attempt saves the same header.
Run goodsOrderNew()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withFinishedRegister([&](Ui::TForm51 *reg) {
            Platform::Testing::onModal(QStringLiteral("TForm54"), [&](QDialog *) {
                Ui::TForm54 *card = Form54->ui();
                card->lcb_dep_from->setKeyValue(WeldingShop);
                card->lcb_stock->setKeyValue(FinishedStore);
                loop([&] { card->Button1->click(); });
            });
            // Opens the new-order card, which runs the handler above.
            reg->Button1->click();
        });
    };
}

Run goodsOrderDelete()
{
    Fixture::loadDemo();
    // Creates a fresh, empty order, so the delete removes only the header row it created.
    const int order = newGoodsOrder();
    return [order](FaultLoop &loop) {
        withFinishedRegister([&](Ui::TForm51 *reg) {
            loop([&] {
                QVERIFY(Form51->stock_in->locate(QStringLiteral("id"), order));
                Platform::Testing::answerNext(QMessageBox::Yes);
                reg->Button3->click();
            });
        });
    };
}

// ---- Production requests ------------------------------------------------------------------------

const int Blanks = 7, Raw = 8;
// Item ids used by the request, reserve and purchase cases. Ral9016 and Ral7024 are the paint
// items passed as colours.
const int Pipe = 3, Ral9016 = 5, Ral7024 = 7, BracketBlank = 9, Bracket = 11, Post = 12;

// Registers a one-shot picker handler that selects the item by its marka text and confirms. It
// must be called before the click that opens the picker.
void chooseItem(const QString &marka)
{
    Platform::Testing::onModal(QStringLiteral("TForm3"), [=](QDialog *) {
        QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("marka"), marka));
        Form3->ui()->Button2->click();
    });
}

// Deletes demo request 1 from the register, with its confirmation answered Yes on every attempt.
Run requestDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withRequestRegister([&](Ui::TForm41 *reg) {
            loop([&] {
                QVERIFY(DataModule6->app_doc->locate(QStringLiteral("id"), 1));
                Platform::Testing::answerNext(QMessageBox::Yes);
                reg->Button3->click();
            });
        });
    };
}

// Creates a request header with the legal person of id 3 and the worker of id 12, each chosen
// through its picker.
Run requestHeaderNew()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withRequestRegister([&](Ui::TForm41 *reg) {
            Platform::Testing::onModal(QStringLiteral("TForm43"), [&](QDialog *) {
                Ui::TForm43 *card = Form43->ui();
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), 3));
                    Form34->ui()->Button2->click();
                });
                // Opens the legal-person picker, which the handler registered just above answers.
                card->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), 12));
                    Form5->ui()->Button2->click();
                });
                // Opens the worker picker. Both choices are made once, before the loop, and stay
                // in the card.
                card->Button5->click();
                loop([&] { card->Button1->click(); });
            });
            reg->Button1->click();
        });
    };
}

// The line card of the request's current line (change) or a new one; count and price typed.
Run requestLine(int request, bool change)
{
    Fixture::loadDemo();
    return [=](FaultLoop &loop) {
        withRequestLines(request, [&](Ui::TForm42 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm44"), [&](QDialog *) {
                Ui::TForm44 *card = Form44->ui();
                if (!change) {
                    // The item picker handler is queued before Button5, the click that follows it.
                    chooseItem(QStringLiteral("Кронштейн КР-1"));
                    card->Button5->click();
                    card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 7024")));
                }
                // Count 150 and price 400 are typed in both modes, so both the new-line and the
                // change paths write these values.
                card->Edit3->setText(QStringLiteral("150"));
                card->Edit1->setText(QStringLiteral("400"));
                loop([&] { card->Button1->click(); });
            });
            if (change) {
                // Moves to the first line, so Button2 opens the card on a known line.
                Form42->app_spec->setRecNo(1);
                lines->Button2->click();
            } else {
                lines->Button1->click();
            }
        });
    };
}

// Deletes the first line of demo request 1. The line is selected by position again on each
// attempt.
Run requestLineDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withRequestLines(1, [&](Ui::TForm42 *lines) {
            loop([&] {
                Form42->app_spec->setRecNo(1);
                Platform::Testing::answerNext(QMessageBox::Yes);
                lines->Button3->click();
            });
        });
    };
}

// ---- Reserve, release, material issue -----------------------------------------------------------

void setStock(int warehouse, int item, const QString &count, const QString &price = QStringLiteral("100"))
{
    Fixture::exec(QStringLiteral("delete from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                      .arg(warehouse)
                      .arg(item));
    Fixture::stockRow(warehouse, item, count, QStringLiteral("0"), price);
}

// A customer request with one line; returns the line.
int newRequestLine(int item, const QString &count, int colour)
{
    const int doc = text(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out) "
                                        "values (1, 2, '17.04.2025', '28.04.2025') returning id"))
                        .toInt();
    // Price 400 and cost price 300 are fixed. Only the item, count and colour vary.
    return text(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, "
                               "cost_price) select %1, ii.id, %2, %3, pt.id_gds, 400, 300 from "
                               "cmn_inventory_items.inventory_items ii join mnf_proc_tech.proc_tech pt on "
                               "pt.id_inventory_items = ii.id where ii.id = %4 returning id")
                    .arg(doc)
                    .arg(count)
                    .arg(colour)
                    .arg(item))
        .toInt();
}

// Turns off app_spec's filter and closes it after the reserve windows, so the dataset is not left
// filtered once the case ends.
void closeReserveList()
{
    DataModule6->app_spec->setFiltered(false);
    DataModule6->app_spec->close();
}

// Nothing of the line's source on hand: the reserve makes a sub-request (made blanks) or a
// purchase line (bought material) instead.
Run shortageRequest(bool made)
{
    Fixture::loadDemo();
    // Emptying all stock makes the shortage certain, whatever stock the demo holds.
    Fixture::exec(QStringLiteral("delete from stk_stocks.stock"));
    // No open automatic purchase request: the shortage makes one.
    Fixture::exec(QStringLiteral("delete from stk_purchase.purchase_doc where is_ai=1"));
    setStock(Raw, Ral7024, QStringLiteral("100"));
    const int line = made ? newRequestLine(Bracket, QStringLiteral("10"), Ral7024)
                          : newRequestLine(Post, QStringLiteral("10"), Ral7024);
    return [line](FaultLoop &loop) {
        loop([&] {
            // standOnLine runs inside the loop, so every attempt starts from the line's own row,
            // whatever the last failure left current.
            standOnLine(line);
            Form48->ui()->Button1->click();
        });
        // Runs after the loop, once the reserve list is no longer needed.
        closeReserveList();
    };
}

// Enough on hand: the release window reserves material and paint for the line.
Run releaseFromReserve()
{
    // Ten brackets need the blanks and paint stocked at 100 each, so the release goes through
    // without a shortage.
    Fixture::loadDemo();
    Fixture::exec(QStringLiteral("delete from stk_stocks.stock"));
    setStock(Blanks, BracketBlank, QStringLiteral("100"));
    setStock(Raw, Ral7024, QStringLiteral("100"));
    const int line = newRequestLine(Bracket, QStringLiteral("10"), Ral7024);
    return [line](FaultLoop &loop) {
        standOnLine(line);
        // The release window's handler is registered before the Form48 button that opens it.
        Platform::Testing::onModal(QStringLiteral("TForm72"), [&](QDialog *) {
            Ui::TForm72 *w = Form72->ui();
            // The blanks and paint warehouses are chosen once. Each attempt presses the same
            // release button with them.
            w->cb_stock->setKeyValue(Blanks);
            w->cb_ral_stock->setKeyValue(Raw);
            loop([&] { w->Button1->click(); });
        });
        Form48->ui()->Button1->click();
        closeReserveList();
    };
}

// A released line's material issued to production.
Run materialIssue()
{
    // The line is released during preparation, before the triggers exist, so only the issue itself
    // runs under faults.
    Fixture::loadDemo();
    // Clears every issue line, so the line the release creates is the first row at setRecNo(1).
    Fixture::exec(QStringLiteral("delete from stk_stocks.spec_out"));
    Fixture::exec(QStringLiteral("delete from stk_stocks.stock"));
    setStock(Raw, Pipe, QStringLiteral("100"), QStringLiteral("135"));
    // Only 10 of the paint are stocked, at 480 each, next to 100 of the pipe at 135 each.
    setStock(Raw, Ral9016, QStringLiteral("10"), QStringLiteral("480"));
    const int line = newRequestLine(Post, QStringLiteral("10"), Ral9016);
    standOnLine(line);
    // The release happens here, outside the loop and before the triggers are installed.
    Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
        Form72->ui()->cb_stock->setKeyValue(Raw);
        Form72->ui()->cb_ral_stock->setKeyValue(Raw);
        Form72->ui()->Button1->click();
    });
    Form48->ui()->Button1->click();
    closeReserveList();
    return [](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm47"), [&](QDialog *) {
            loop([&] {
                // Selects the first, and only, issue line on each attempt before pressing issue.
                DataModule6->spec_out->setRecNo(1);
                Form47->ui()->Button1->click();
            });
        });
        // The issue list's dataset is opened before its window is shown.
        DataModule6->spec_out->open();
        Platform::showModal(Form47);
    };
}

// ---- Purchase requests --------------------------------------------------------------------------

const int SentPurchase = 3, Sheet = 1, Bolt = 4;

// A request of the paint supplier still being drawn up, with 20 kg of RAL 5005 at 515.
int drawnUpPurchase()
{
    // Creates the header with the paint supplier, the worker of id 12, and a date a week ahead.
    // One line of item 8 is added, with count and need both 20, at 515.
    const int request = text(QStringLiteral("insert into stk_purchase.purchase_doc(id_jur_person, id_person, "
                                            "d_in) values (5, 12, current_date + 7) returning id"))
                            .toInt();
    Fixture::exec(QStringLiteral("insert into stk_purchase.purchase_spec(id_purchase_doc, id_gds, cnt, "
                                 "cnt_need, gds_price) values (%1, 8, 20, 20, 515)")
                      .arg(request));
    return request;
}

// Deletes demo purchase request 3 (SentPurchase) from the register.
Run purchaseDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withPurchaseRegister([&](Ui::TForm60 *reg) {
            loop([&] {
                QVERIFY(Form60->purchase_doc->locate(QStringLiteral("id"), SentPurchase));
                Platform::Testing::answerNext(QMessageBox::Yes);
                reg->Button3->click();
            });
        });
    };
}

// A line of a drawn-up request: sent to purchase by a double click, or deleted.
Run purchaseLine(bool remove)
{
    Fixture::loadDemo();
    const int request = drawnUpPurchase();
    return [=](FaultLoop &loop) {
        withPurchaseLines(request, [&](Ui::TForm62 *lines) {
            loop([&] {
                Form62->purchase_spec->setRecNo(1);
                if (remove) {
                    Platform::Testing::answerNext(QMessageBox::Yes);
                    lines->Button3->click();
                } else {
                    // dblClickCurrent acts on the grid's current row, which setRecNo(1) has just
                    // set.
                    dblClickCurrent(lines->DBGridEh1);
                }
            });
        });
    };
}

// Adds a pipe line to the drawn-up request, with count 12,5 and price 140 typed in the card.
Run purchaseLineNew()
{
    Fixture::loadDemo();
    const int request = drawnUpPurchase();
    return [=](FaultLoop &loop) {
        withPurchaseLines(request, [&](Ui::TForm62 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm63"), [&](QDialog *) {
                Ui::TForm63 *card = Form63->ui();
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                    QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), Pipe));
                    Form3->ui()->Button2->click();
                });
                card->Button5->click();
                card->Edit3->setText(QStringLiteral("12,5"));
                card->Edit1->setText(QStringLiteral("140"));
                loop([&] { card->Button1->click(); });
            });
            lines->Button1->click();
        });
    };
}

// The line's quantity typed in its cell window.
Run purchaseLineCount()
{
    Fixture::loadDemo();
    const int request = drawnUpPurchase();
    return [=](FaultLoop &loop) {
        withPurchaseLines(request, [&](Ui::TForm62 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm66"), [&](QDialog *) {
                Form66->ui()->Edit1->setText(QStringLiteral("25,5"));
                loop([&] { Form66->ui()->Button1->click(); });
            });
            // Opens the cell window that the handler above fills in.
            lines->DBGridEh1->clickCellButton(1);
        });
    };
}

// Two purchase lines taken into a receipt order through its picker.
Run purchaseLinesTaken()
{
    Fixture::loadDemo();
    const int order = newReceiptOrder(RawStore);
    // Joins the request's line ids into a comma-separated list, so its size is the comma count
    // plus one. For example, "5,6" means 2 lines.
    const QString lines =
        text(QStringLiteral("select string_agg(id::text, ',') from stk_purchase.purchase_spec where "
                            "id_purchase_doc=%1")
                 .arg(SentPurchase));
    return [=](FaultLoop &loop) {
        // Prepares the order window for the new order: its Tag and OrderId are set, and spec_in is
        // reopened with that order's parameter, all before the window is shown modally.
        Form38->Tag = 1;
        Form38->OrderId = order;
        Form38->spec_in->close();
        Form38->spec_in->setParam(QStringLiteral("id_stock_in"), order);
        Form38->spec_in->open();
        Platform::Testing::onModal(QStringLiteral("TForm38"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm65"), [&](QDialog *) {
                loop([&] {
                    // Each attempt checks that the picker still lists every line of the request. A
                    // failed take must not have removed any of them from the list.
                    QCOMPARE(Form65->purchase_spec->recordCount(), lines.count(QLatin1Char(',')) + 1);
                    Form65->ui()->DBGridEh1->selectAll();
                    Form65->ui()->Button2->click();
                });
            });
            // Opens the picker from inside the order window, so both handlers are in place first.
            Form38->ui()->Button6->click();
        });
        Platform::showModal(Form38);
        // Closes spec_in after the window, because it was opened outside it for this order.
        Form38->spec_in->close();
    };
}

// ---- Shipping -----------------------------------------------------------------------------------

const int Shelf = 13, Planner = 2, Customer = 1;

// Shelves in grey ordered, made and received into the finished-goods warehouse; returns the
// production request.
int finishedShelves()
{
    // Creates a request for 10 grey shelves, all done and accepted, with a shipping row for 10. It
    // also puts 10 of them in FinishedStore at 100 each, so both the request and the warehouse can
    // supply the shipment.
    const int request = text(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values "
                                            "(%1, %2) returning id")
                                 .arg(Customer)
                                 .arg(Planner))
                            .toInt();
    Fixture::exec(
        QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, done, id_ral, id_gds, "
                       "price, state, accept, accept_stock) values (%1, %2, 10, 10, %3, 10, 500, 3, "
                       "true, 2)")
            .arg(request)
            .arg(Shelf)
            .arg(Ral7024));
    Fixture::exec(QStringLiteral("insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values "
                                 "(%1, %2, %3, 10)")
                      .arg(request)
                      .arg(Shelf)
                      .arg(Ral7024));
    Fixture::exec(
        QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve, price) "
                       "values (%1, %2, %3, 10, 0, 100)")
            .arg(FinishedStore)
            .arg(Shelf)
            .arg(Ral7024));
    return request;
}

// Inserts an empty shipping request dated today, for the customer and planner, and returns its id.
int shippingRequest()
{
    return text(QStringLiteral("insert into stk_stocks.stock_out(id_person, id_jur_pers, date_out) values "
                               "(%1, %2, current_date) returning id")
                    .arg(Planner)
                    .arg(Customer))
        .toInt();
}

// A shipping request holding 4 of the grey shelves.
int shippingWithLine(int request)
{
    // Adds a line for 4 of the 10 shelves through AddShipmentLine during preparation, so the
    // delete and ship cases start with one line.
    const int order = shippingRequest();
    ShipmentLine l;
    l.order = order;
    l.item = Shelf;
    l.colour = Ral7024;
    l.request = request;
    l.price = QStringLiteral("500");
    l.quantity = QStringLiteral("4");
    l.warehouse = FinishedStore;
    // The line is added inside an Action on the same connection, and commit() is reached only
    // after the check below.
    Action action(DataModule6->ADO_DB);
    // A non-empty result is taken as the refusal text. It fails the test, which the case then sees
    // through currentTestFailed.
    if (!AddShipmentLine(DataModule6->ADO_DB, l).isEmpty())
        QTest::qFail("the shipment line was refused", __FILE__, __LINE__);
    action.commit();
    return order;
}

// Creates a shipping request header from its card, with the legal person of id 3 and the planner,
// each chosen through its picker.
Run shippingNew()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm67"), [&](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TForm68"), [&](QDialog *) {
                Ui::TForm68 *card = Form68->ui();
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *) {
                    QVERIFY(DataModule6->jur_person->locate(QStringLiteral("id"), 3));
                    Form34->ui()->Button2->click();
                });
                card->Button3->click();
                Platform::Testing::onModal(QStringLiteral("TForm5"), [](QDialog *) {
                    QVERIFY(DataModule6->workers->locate(QStringLiteral("id"), Planner));
                    Form5->ui()->Button2->click();
                });
                card->Button5->click();
                loop([&] { card->Button1->click(); });
            });
            Form67->ui()->Button1->click();
        });
        // Opens the shipping register from the main window's N32 item. The handlers above are
        // already registered for the windows that follow.
        Form1->item(QStringLiteral("N32"))->trigger();
    };
}

// "Добавить": the finished row chosen, 6 pieces from the finished-goods warehouse.
Run shippingLineAdd()
{
    Fixture::loadDemo();
    const int request = finishedShelves();
    const int order = shippingRequest();
    return [=](FaultLoop &loop) {
        withShipmentLines(32, order, [&](Ui::TForm69 *lines) {
            Platform::Testing::onModal(QStringLiteral("TForm70"), [&](QDialog *) {
                Dataset *ds = Form70->app_spec;
                // Puts the chooser on the prepared request's finished row once, before the loop.
                QVERIFY(ds->locate(QStringLiteral("id_app_doc"), request));
                loop([&] {
                    Platform::Testing::onModal(QStringLiteral("TForm71"), [](QDialog *) {
                        Form71->ui()->Edit1->setText(QStringLiteral("6"));
                        Form71->ui()->cb_stock->setKeyValue(FinishedStore);
                        Form71->ui()->Button1->click();
                    });
                    Form70->ui()->Button1->click();
                });
            });
            lines->Button1->click();
        });
    };
}

Run shippingLineDelete()
{
    Fixture::loadDemo();
    // The shipping request starts with its 4-piece line, made during preparation.
    const int order = shippingWithLine(finishedShelves());
    return [=](FaultLoop &loop) {
        withShipmentLines(32, order, [&](Ui::TForm69 *lines) {
            loop([&] {
                // Selects the only line by position on each attempt.
                Form69->app_spec->setRecNo(1);
                Platform::Testing::answerNext(QMessageBox::Yes);
                lines->Button3->click();
            });
        });
    };
}

// The storekeeper ships the line with "Отгрузить" or a double click (which marks it too).
Run shippingLineShip(bool byDoubleClick)
{
    Fixture::loadDemo();
    const int order = shippingWithLine(finishedShelves());
    return [=](FaultLoop &loop) {
        withShipmentLines(50, order, [&](Ui::TForm69 *lines) {
            loop([&] {
                Form69->app_spec->setRecNo(1);
                if (byDoubleClick)
                    Q_EMIT lines->DBGridEh1->dblClick();
                else
                    lines->Button5->click();
            });
        });
    };
}

// ---- Stock movement -----------------------------------------------------------------------------

Run stockTransfer()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        Dataset *ds = DataModule6->stock;
        ds->open();
        // Finds the stock row of the sheet item in RawStore and locates it in the stock dataset
        // that the transfer window receives.
        const int row = text(QStringLiteral("select id from stk_stocks.stock where id_stock=%1 and id_ii=%2")
                                 .arg(RawStore)
                                 .arg(Sheet))
                            .toInt();
        QVERIFY(ds->locate(QStringLiteral("id"), row));
        Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *) {
            Ui::TForm73 *w = Form73->ui();
            const int index = w->cb_stock->findText(QStringLiteral("Склад металлопроката"));
            w->cb_stock->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so
            // the signal is sent by hand to run the window's reaction to the choice.
            Q_EMIT w->cb_stock->activated(index);
            w->Edit1->setText(QStringLiteral("10"));
            loop([&] { w->Button1->click(); });
        });
        Form73->showFor(36, ds, QStringLiteral("type =1 OR type =2"));
        // The stock dataset was opened by this Run, so it is closed again here.
        ds->close();
    };
}

// ---- Shift work records -------------------------------------------------------------------------

using namespace Windows::Shop;

// Ivanov's 4 pieces of the line at its first operation in 8 hours; then `inWindow`.
void withShiftRecord(const std::function<void(Ui::TForm11 *)> &inWindow)
{
    ShiftEntry e;
    e.pieces = QStringLiteral("4");
    Windows::withShiftRecord(e, inWindow);
}

// Saves a new shift record, with each attempt pressing the same window's save button.
Run shiftRecordSave()
{
    Shop::load();
    return [](FaultLoop &loop) {
        withShiftRecord([&](Ui::TForm11 *ui) { loop([&] { ui->Button1->click(); }); });
    };
}

// Selects which crew step shiftRecordCrew runs under the loop.
enum CrewStep
{
    CrewAdd,
    CrewRemove,
    CrewShare
};

// The saved record's crew: a member added or removed, or the record shared among the crew.
Run shiftRecordCrew(CrewStep mode)
{
    Shop::load();
    return [=](FaultLoop &loop) {
        withShiftRecord([&](Ui::TForm11 *ui) {
            ui->Button1->click();
            // RecordId must be set by the save, or the crew steps would have no record to act on.
            QVERIFY(Form11->RecordId > 0);
            if (mode == CrewAdd) {
                loop([&] {
                    // Adding the worker includes choosing them again in the list, because a failed
                    // add may have moved the list's selection.
                    chooseWorkerInList(Petrov);
                    ui->Button7->click();
                });
                return;
            }
            if (mode == CrewRemove) {
                // In the remove case, the member is added outside the loop, so only the removal is
                // tested.
                chooseWorkerInList(Petrov);
                ui->Button7->click();
                loop([&] {
                    Form11->fio_smena_gds->setRecNo(1);
                    ui->Button8->click();
                });
                return;
            }
            // Two more workers are added before sharing, so the record is split among a crew of
            // three.
            for (int p : {Petrov, Sidorov}) {
                chooseWorkerInList(p);
                ui->Button7->click();
            }
            loop([&] { ui->Button9->click(); });
        });
    };
}

// 12 pieces where 10 were left: the 2 extra pieces get a line of their own with released
// material, and the record is saved.
Run shiftRecordSurplus()
{
    Shop::load();
    return [](FaultLoop &loop) {
        withShiftRecord([&](Ui::TForm11 *ui) {
            ui->Edit3->setText(QStringLiteral("12"));
            loop([&] {
                Platform::Testing::answerNext(QMessageBox::Yes);
                Platform::Testing::onModal(QStringLiteral("TForm72"), [](QDialog *) {
                    // Both release warehouses are set to key 1.
                    Form72->ui()->cb_stock->setKeyValue(1);
                    Form72->ui()->cb_ral_stock->setKeyValue(1);
                    Form72->ui()->Button1->click();
                });
                ui->Button1->click();
            });
        });
    };
}

// A planner accepts a record with its material use by a double click in the log.
Run plannerAcceptance()
{
    Shop::load();
    Fixture::exec(QStringLiteral(
        "insert into accounts_dep.smena(id, data, smena, i_id, o_id, w_id, cena, kol_vo, ok, id_doc, "
        "id_doc_item) values (501, current_date, 1, 3, 1, 1, 10, 4, 'no', 101, 101); insert into "
        "accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use) values (501, 1, 8)"));
    return [](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm45"), [&](QDialog *) {
            // Sets the log's LoginName to a planner before the loop and resets it to "sys"
            // afterwards, so the acceptance runs under a planner's name and the window is left as
            // it was.
            Form45->LoginName = QStringLiteral("planner2");
            loop([&] {
                QVERIFY(DataModule6->Smena1->locate(QStringLiteral("id"), 501));
                Q_EMIT Form45->ui()->DBGrid2->dblClick();
            });
            Form45->LoginName = QStringLiteral("sys");
            // Closes the log once the loop ends, so that showModal below returns.
            Form45->reject();
        });
        Platform::showModal(Form45);
    };
}

// Material use entered for a saved record.
Run materialUse()
{
    Shop::load();
    // The record is inserted during preparation, and its id is passed to showForRecord.
    const int record =
        text(QStringLiteral("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, "
                            "kol_vo, ok, id_doc, id_doc_item) values (current_date, 1, 3, 1, 1, "
                            "10, 4, 'no', 101, 101) returning id"))
            .toInt();
    return [=](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm24"), [&](QDialog *) {
            Ui::TForm24 *w = Form24->ui();
            const int index = w->LCB_id_gds_use->findText(QStringLiteral("Лист"));
            // The test stops if the item is not in the list, instead of saving with no item.
            QVERIFY(index >= 0);
            w->LCB_id_gds_use->setCurrentIndex(index);
            Q_EMIT w->LCB_id_gds_use->activated(index);
            w->Edit7->setText(QStringLiteral("3"));
            loop([&] { w->Button1->click(); });
        });
        Form24->showForRecord(record, 3, QStringLiteral("4"));
    };
}

// ---- Hours of auxiliary work --------------------------------------------------------------------

const QDate HoursDay(2025, 1, 15);

// Inserts a 5-unit record at 180 on 15 January 2025, the same day as HoursDay, so it appears in
// that day's list.
int hoursRecord()
{
    return text(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                               "i_smena, cnt, price) values (4, 7777, 6, '2025-01-15', 1, 2025, 1, 5, 180) "
                               "returning id"))
        .toInt();
}

// A record added or changed through the card, or deleted from the day's list.
Run hoursRecordCard(int mode)
{
    Fixture::loadDemo();
    const int record = mode == 0 ? 0 : hoursRecord();
    return [=](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm76"), [&](QDialog *) {
            // The delete runs from the day's list and needs no card, so this mode returns before
            // the card handler is registered.
            if (mode == 2) {
                loop([&] {
                    QVERIFY(Form76->fatigue->locate(QStringLiteral("id"), record));
                    Platform::Testing::answerNext(QMessageBox::Yes);
                    Form76->ui()->Button7->click();
                });
                return;
            }
            Platform::Testing::onModal(QStringLiteral("TForm77"), [&](QDialog *) {
                Ui::TForm77 *card = Form77->ui();
                if (mode == 0) {
                    // A new record needs its worker, group and work type set in the card, which
                    // the change mode already has from its stored record.
                    Form77->WorkerId = 6;
                    Form77->GroupId = 4;
                    card->cb_type_work->setKeyValue(7777);
                }
                // Both the add and change modes type 3 as the amount.
                card->Edit6->setText(QStringLiteral("3"));
                loop([&] { card->Button1->click(); });
            });
            // With mode 0, Button5 opens an empty card. Otherwise, the prepared record is located
            // and Button6 opens it.
            if (mode == 0) {
                Form76->ui()->Button5->click();
            } else {
                QVERIFY(Form76->fatigue->locate(QStringLiteral("id"), record));
                Form76->ui()->Button6->click();
            }
        });
        Form76->showForDate(HoursDay);
    };
}

// The month's average piecework rate written into its records.
Run hoursMonthRate()
{
    Fixture::loadDemo();
    Fixture::exec(
        QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, "
                       "i_smena, cnt, price) values (4, 7778, 6, '2025-01-15', 1, 2025, 1, 2, 200)"));
    Fixture::exec(QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, cena, kol_vo, brak, "
                                 "time) values ('2025-01-10', 11, 3, 6, 30, 12, 2, 5)"));
    return [](FaultLoop &loop) {
        Platform::Testing::onModal(QStringLiteral("TForm76"),
                                   [&](QDialog *) { loop([&] { Form76->ui()->Button1->click(); }); });
        Form76->showForDate(HoursDay);
    };
}

// The timesheet of the current month rebuilt from the demo's shift records.
Run timesheetRebuild()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        const QDate today = QDate::currentDate();
        Form19->selectMonth(today.month(), today.year());
        Form19->ComboBox1Change();
        loop([&] { Form19->ui()->Button1->click(); });
    };
}

// ---- Technological processes --------------------------------------------------------------------

// The post's process moved to the shelf: the header and its operations change together.
Run processHeader()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withProcesses([&] {
            QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), 3));
            Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *) {
                Ui::TForm33 *c = Form33->ui();
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *) {
                    QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), Shelf));
                    Form3->ui()->Button2->click();
                });
                c->Button5->click();
                c->Edit3->setText(QStringLiteral("Полка стеллажная П-600"));
                loop([&] {
                    Platform::Testing::answerNext(QMessageBox::Yes);
                    c->Button6->click();
                });
                // Closes the process card once the loop ends.
                c->Button8->click();
            });
            // Closes the process list after the card, so withProcesses can return.
            Form4->ui()->Button2->click();
        });
    };
}

// The blank's last operation (no line uses the process) deleted in its process card.
Run processOperationDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withProcesses([&] {
            QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), 1));
            Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *) {
                loop([&] {
                    DataModule6->operation->last();
                    Platform::Testing::answerNext(QMessageBox::Yes);
                    Form33->ui()->Button3->click();
                });
                Form33->ui()->Button8->click();
            });
            Form4->ui()->Button2->click();
        });
    };
}

// The blank's process, which no line uses, deleted with its operations.
Run processDelete()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        withProcesses([&] {
            loop([&] {
                QVERIFY(DataModule6->proc_tech->locate(QStringLiteral("id"), 1));
                Platform::Testing::answerNext(QMessageBox::Yes);
                Form4->ui()->Button3->click();
            });
        });
    };
}

// ---- The plant's records emptied ("Очистить базу") ----------------------------------------------

Run clearDatabase()
{
    Fixture::loadDemo();
    return [](FaultLoop &loop) {
        Form1->setItemEnabled(QStringLiteral("N28"), true);
        loop([] {
            Platform::Testing::answerNext(QMessageBox::Yes);
            Form1->item(QStringLiteral("N28"))->trigger();
        });
        QCOMPARE(Platform::Testing::terminateCount(), 1);
    };
}

// Pairs a data-row name with the function that prepares the case and returns its Run.
struct Case
{
    const char *name;
    Prepare prepare;
};

// Built once on first use. The list order fixes the index that each data row stores, so the data
// function and the test read the same case.
const QList<Case> &cases()
{
    static const QList<Case> all = {
        {"receipt: line accepted into stock", receiptAcceptance},
        {"receipt: new item accepted", receiptOfNewItem},
        {"receipt: line typed in", receiptLineNew},
        {"receipt: line deleted", receiptLineDelete},
        {"receipt: order deleted", receiptOrderDelete},
        {"finished goods: order saved into stock", goodsReceipt},
        {"finished goods: line marked", goodsLineMark},
        {"finished goods: new order", goodsOrderNew},
        {"finished goods: order deleted", goodsOrderDelete},
        {"request: deleted", requestDelete},
        {"request: new header", requestHeaderNew},
        {"request: line added", [] { return requestLine(2, false); }},
        {"request: line changed", [] { return requestLine(1, true); }},
        {"request: line deleted", requestLineDelete},
        {"reserve: sub-request for blanks", [] { return shortageRequest(true); }},
        {"reserve: purchase line for material", [] { return shortageRequest(false); }},
        {"release: request line", releaseFromReserve},
        {"material issue", materialIssue},
        {"purchase: request deleted", purchaseDelete},
        {"purchase: line sent to purchase", [] { return purchaseLine(false); }},
        {"purchase: line deleted", [] { return purchaseLine(true); }},
        {"purchase: new line", purchaseLineNew},
        {"purchase: line quantity", purchaseLineCount},
        {"purchase: lines taken into a receipt order", purchaseLinesTaken},
        {"shipping: new request", shippingNew},
        {"shipping: line added", shippingLineAdd},
        {"shipping: line deleted", shippingLineDelete},
        {"shipping: line shipped", [] { return shippingLineShip(false); }},
        {"shipping: line shipped by double click", [] { return shippingLineShip(true); }},
        {"stock movement", stockTransfer},
        {"shift record: saved", shiftRecordSave},
        {"shift record: surplus pieces", shiftRecordSurplus},
        {"shift record: crew member added", [] { return shiftRecordCrew(CrewAdd); }},
        {"shift record: crew member removed", [] { return shiftRecordCrew(CrewRemove); }},
        {"shift record: shared among the crew", [] { return shiftRecordCrew(CrewShare); }},
        {"shift record: accepted by a planner", plannerAcceptance},
        {"shift record: material use", materialUse},
        {"hours: record added", [] { return hoursRecordCard(0); }},
        {"hours: record changed", [] { return hoursRecordCard(1); }},
        {"hours: record deleted", [] { return hoursRecordCard(2); }},
        {"hours: month's average rate", hoursMonthRate},
        {"timesheet: month rebuilt", timesheetRebuild},
        {"process: header changed", processHeader},
        {"process: operation deleted", processOperationDelete},
        {"process: deleted", processDelete},
        {"the plant's records emptied", clearDatabase},
    };
    return all;
}

} // namespace

class TestFaults final : public CheckedWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Adds one row per case, tagged with its name and carrying its index into cases().
    void actionIsWholeOrNothing_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }

    // Faults at statement 1, 2, ... until the action gets through: each must leave every table as
    // it was; the run that gets through proves the window still works and gives the action's
    // number of write statements.
    void actionIsWholeOrNothing()
    {
        // Prepares the case first, so its setup writes run without triggers and without any
        // counting.
        QFETCH(int, index);
        const Run run = cases()[index].prepare();
        if (QTest::currentTestFailed())
            return;
        // Installs the trigger functions and one statement trigger on every table that exists at
        // this point. Tables created later get no trigger.
        Fixture::adminExec(QString::fromUtf8(FaultSql));
        FaultLoop loop;
        // The Run opens the windows and calls the loop with the action.
        run(loop);
        if (QTest::currentTestFailed())
            return;
        // Fails the test when the case's windows ran but never reached the loop.
        QVERIFY2(loop.ran, "the action was not reached");
        qInfo("%s: %d write statements, %d faulty runs, %d left something behind", cases()[index].name,
              loop.writes, loop.faultRuns, int(loop.faults.size()));
        // Fails the test if any faulty run left some table changed or closed its window, listing
        // every such run.
        QVERIFY2(loop.faults.isEmpty(), qPrintable(loop.faults.join(QLatin1Char('\n'))));
        // A zero count means no write statement passed a trigger, so the run showed nothing about
        // atomicity.
        QVERIFY2(loop.writes > 0, "no write statement was counted");
    }

    // The loop itself: an action that writes in two transactions is caught.
    void halfWrittenActionIsCaught()
    {
        // Checks the loop on an action whose two inserts each commit separately. The fault at 1
        // leaves nothing, and the fault at 2 leaves the first row, which must be reported. The
        // third run gets through with 2 writes.
        Fixture::adminExec(QString::fromUtf8(FaultSql));
        FaultLoop loop;
        int run = 0;
        loop([&] {
            ++run;
            // Wraps both inserts in Platform::guard. The loop needs the injected error to end up
            // as an Error box, because that box is the only way it recognises a faulty run.
            Platform::guard([run] {
                for (const char *unit : {"a", "b"})
                    Fixture::exec(QStringLiteral("insert into cmn_msm.msm(s_caption, s_identification, "
                                                 "n_round) values ('%1%2', '%1%2', 3)")
                                      .arg(QLatin1String(unit))
                                      .arg(run));
            });
        });
        // Both inserts are single statements on one table, so the run that gets through counts
        // exactly 2.
        QCOMPARE(loop.writes, 2);
        QCOMPARE(loop.faultRuns, 2);
        QCOMPARE(loop.faults.size(), 1);
        // Only the fault at 2 leaves a row behind: the first insert has committed by then, and the
        // error text follows in parentheses.
        QVERIFY(loop.faults.first().startsWith(QStringLiteral("fault at 2: cmn_msm.msm half-written")));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
