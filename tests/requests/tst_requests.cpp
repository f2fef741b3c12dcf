// Production requests: the register, the header card, the line list and the line card, on the
// demo plant (customers, staff, items with processes, RAL paints and two requests).
#include "app/Unit1.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "requests/Unit41.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "requests/Unit44.h"
#include "requests/Unit46.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/DBGrid.h"
#include "ui_Unit3.h"
#include "ui_Unit34.h"
#include "ui_Unit41.h"
#include "ui_Unit42.h"
#include "ui_Unit43.h"
#include "ui_Unit44.h"
#include "ui_Unit5.h"

#include <QAction>

using namespace Windows;

namespace {

// Demo rows.
const int Post = 12, Shelf = 13;

// Groups of one item come in no particular order.
QStringList sorted(QStringList list)
{
    // The list is taken by value, so sorting changes only this copy; callers compare the result
    // with a list already written in ascending order, which makes the check independent of the
    // order the groups came in.
    list.sort();
    return list;
}

// The request's lines as item/colour/count/price/cost/source/state, in the order they were made.
QString linesOf(int request)
{
    // The float8 casts print numbers without trailing zeros, so a count of 120 reads "120" and a
    // price of 400.5 reads "400.5". The coalesce turns a request with no lines into an empty
    // string rather than a null. Ordering by id keeps creation order, for example
    // "11/5/120/400.5/310/9/0 9/0/12.5/130/105/1/0".
    return Fixture::scalar(
               QStringLiteral(
                   "select coalesce(string_agg(id_ii::int || '/' || id_ral::int || '/' || cnt::float8 || "
                   "'/' || price::float8 || '/' || cost_price::float8 || '/' || id_gds::int || '/' || "
                   "state, ' ' order by id), '') from mnf_app.app_spec where id_app_doc=%1")
                   .arg(request))
        .toString();
}

// The request's shipping counters as item/colour/count.
QString shipsOf(int request)
{
    // Ordered by item and then colour rather than by id, so the string is the same whatever order
    // the counters were written in, for example "9/0/12.5 11/5/120 11/6/30". An empty request
    // gives an empty string.
    return Fixture::scalar(
               QStringLiteral("select coalesce(string_agg(id_ii::int || '/' || id_ral::int || '/' || "
                              "cnt::float8, ' ' order by id_ii, id_ral), '') from "
                              "mnf_app.app_spec_ship where id_app_doc=%1")
                   .arg(request))
        .toString();
}

// Only registers a handler for the next TForm34 dialog, so the caller must call this before the
// click that opens the chooser. The handler checks that the list is in choosing mode (Tag 43,
// Button2 captioned "Выбрать", the other two buttons hidden), stands on the contractor and
// confirms.
void chooseContractor(const QString &fullCaption)
{
    // The lambda captures by value because it runs after this function has returned; capturing
    // fullCaption by reference would leave it pointing at a destroyed string.
    Platform::Testing::onModal(QStringLiteral("TForm34"), [=](QDialog *) {
        Ui::TForm34 *list = Form34->ui();
        QCOMPARE(Form34->Tag, 43);
        QCOMPARE(list->Button2->text(), QStringLiteral("Выбрать"));
        QVERIFY(!list->Button1->isVisible() && !list->Button3->isVisible());
        // If the contractor is not found, QVERIFY returns from the handler before the click, so no
        // choice is made and the calling test sees an empty field.
        QVERIFY(DataModule6->jur_person->locate(QStringLiteral("s_full_caption"), fullCaption));
        list->Button2->click();
    });
}

// Same pattern as chooseContractor for the staff list: it must be registered before the click that
// opens TForm5, and it expects the same Tag of 43.
void chooseWorker(const QString &name)
{
    Platform::Testing::onModal(QStringLiteral("TForm5"), [=](QDialog *) {
        QCOMPARE(Form5->Tag, 43);
        QCOMPARE(Form5->ui()->Button2->text(), QStringLiteral("Выбрать"));
        QVERIFY(DataModule6->workers->locate(QStringLiteral("s_caption"), name));
        Form5->ui()->Button2->click();
    });
}

// The item list reports Tag 44 here, unlike the contractor and staff lists. QVERIFY2 prints the
// searched marka, so a failure names the missing item.
void chooseItem(const QString &marka)
{
    Platform::Testing::onModal(QStringLiteral("TForm3"), [=](QDialog *) {
        QCOMPARE(Form3->Tag, 44);
        QVERIFY2(DataModule6->inventory_items->locate(QStringLiteral("marka"), marka), qPrintable(marka));
        Form3->ui()->Button2->click();
    });
}

// One line card's input, given as the text the card receives. Count and price stay strings so that
// tests can pass blanks, commas and unreadable numbers through unchanged.
struct Line
{
    QString item; // chosen through the item list; empty: keep what the card shows
    QString ral;  // shown in LCB_ral; empty: no colour
    // Written with setText, so anything is accepted here, including "  ", "-3" or "1,2,3".
    QString count;
    QString price;
};

// Fills the line card when it is shown and presses "Записать"; `closed` tells whether it closed.
void expectLineCard(const Line &line, bool *closed = nullptr)
{
    // The whole Line and the closed pointer are copied into the handler, so the pointed-to bool
    // must outlive the modal. Each caller passes a local that lives for the whole of its
    // withRequest… call. The order of steps matters: the item chooser handler is registered before
    // Button5 opens the item list.
    Platform::Testing::onModal(QStringLiteral("TForm44"), [=](QDialog *d) {
        Ui::TForm44 *card = Form44->ui();
        if (!line.item.isEmpty()) {
            chooseItem(line.item);
            card->Button5->click();
        }
        // Index -1 clears the combo. findText also returns -1 for a colour the combo does not
        // offer, so an unknown name leaves the line without a colour instead of failing here.
        card->LCB_ral->setCurrentIndex(line.ral.isEmpty() ? -1 : card->LCB_ral->findText(line.ral));
        card->Edit3->setText(line.count);
        card->Edit1->setText(line.price);
        // A refused save leaves the dialog shown. Visibility is read straight after the click, so
        // *closed is true only when the card accepted the line and closed.
        card->Button1->click();
        if (closed)
            *closed = !d->isVisible();
    });
}

} // namespace

// QtTest runs these private slots in declaration order. Each slot still expects the demo plant as
// first loaded: for example headerCardNeedsCustomerAndEmployee counts four requests even though
// newRequestWithThreeLines wrote a fifth.
class TestRequests final : public DemoWindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // The extra row points at request 1 through id_app_doc and uses contractor 7777. The expected
    // id list below has only the four demo requests, which proves the register leaves it out.
    void menuShowsCustomerRequestsNewestFirst()
    {
        // A sub-request (blanks for a line of request 1) is not a customer request.
        SQL_EXEC(
            QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, "
                           "id_app_spec) values (7777, 2, '20.03.2025', '21.03.2025', 1, 1)"));
        QAction *item = Form1->item(QStringLiteral("N17"));
        QVERIFY(item->isEnabled());
        // Hiding Button1 before the register opens means the visibility check inside proves that
        // opening the register shows the button again.
        Form41->ui()->Button1->setVisible(false);
        withRequestRegister([](Ui::TForm41 *reg) {
            QCOMPARE(Form41->Tag, 0);
            QVERIFY(reg->Button1->isVisible() && reg->Button3->isVisible());
            Dataset *ds = DataModule6->app_doc;
            QCOMPARE(ds->sort(), QStringLiteral("d_date DESC, s_person_caption ASC"));
            // Newest date first, ties broken by the person's caption. Request 2 leads, and the
            // sub-request inserted above is absent.
            QCOMPARE(Fixture::column(ds, "id"), QStringList({"2", "1", "3", "4"}));
            QCOMPARE(Fixture::column(ds, "s_jp_caption"),
                     QStringList({"ИП Петров Николай Степанович", "ООО «СтройМонтаж»", "АО «Технопарк-Урал»",
                                  "ООО «Д'Арт Металл»"}));
            QCOMPARE(Fixture::column(ds, "s_state"),
                     QStringList({"Оформление", "Оформление", "Оформление", "Оформление"}));
            DatasetModel *model = reg->DBGridEh1->datasetModel();
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("№ заявки"));
            // The demo's dates are counted from the day it was loaded.
            const QDate today = QDate::currentDate();
            // Model rows count from 0, so row 1 is the second request in the list, request 1. It
            // was made two days before today and ships nine days after today.
            QCOMPARE(model->data(model->index(1, 3)).toString(), today.addDays(-2).toString("dd.MM.yyyy"));
            QCOMPARE(model->data(model->index(1, 4)).toString(), today.addDays(9).toString("dd.MM.yyyy"));
            // The last column's cell button opens the lines, as a double click does.
            Platform::Testing::onModal(QStringLiteral("TForm42"), [](QDialog *) {
                QCOMPARE(Form42->RequestId, 1);
                QCOMPARE(Form42->ui()->DBEdit1->text(), QStringLiteral("1"));
            });
            // recNo counts from 1: record 2 is the same request 1 that model row 1 shows. That is
            // why the lines card must report RequestId 1.
            ds->setRecNo(2);
            reg->DBGridEh1->clickCellButton(7);
        });
        // Exactly the register and one lines list were shown, and no message boxes appeared. So
        // the cell button opened the lines directly, with no other dialog in between.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm41", "TForm42"}));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    // Runs the whole path: a new header through the register, then three lines through the lines
    // list. It then checks the rows written to app_doc, app_spec and app_spec_ship.
    void newRequestWithThreeLines()
    {
        // Captured by reference so the id read inside the register can be used for the database
        // checks after the register closes.
        int request = 0;
        withRequestRegister([&](Ui::TForm41 *reg) {
            Platform::Testing::onModal(QStringLiteral("TForm43"), [&](QDialog *) {
                Ui::TForm43 *card = Form43->ui();
                // Tag 1 on the header card when the register's Button1 opened it;
                // changeHeaderKeepsItsRow sees Tag 0 when Button2 opens it.
                QCOMPARE(Form43->Tag, 1);
                QCOMPARE(card->DateTimePicker1->date(), QDate::currentDate());
                QVERIFY(card->Edit1->text().isEmpty() && card->Edit2->text().isEmpty());
                // A click in the read-only box chooses, as "..." does.
                chooseContractor(QStringLiteral("ООО «Д'Арт Металл»"));
                // The chooser handler above is registered before this click, because the click
                // opens TForm34 at once.
                QTest::mouseClick(card->Edit1, Qt::LeftButton);
                chooseWorker(QStringLiteral("Орлов Максим Евгеньевич"));
                // Button5 opens the staff list. chooseWorker has already registered the handler
                // that picks the worker.
                card->Button5->click();
                QCOMPARE(card->Edit1->text(), QStringLiteral("ООО «Д'Арт Металл»"));
                QCOMPARE(card->Edit2->text(), QStringLiteral("Орлов Максим Евгеньевич"));
                // Days above 12 catch a month read for a day.
                card->DateTimePicker1->setDate(QDate(2025, 4, 13));
                card->DateTimePicker2->setDate(QDate(2025, 5, 2));
                card->Button1->click();
            });
            reg->Button1->click();
            Dataset *ds = DataModule6->app_doc;
            // Four demo requests plus the one just saved.
            QCOMPARE(ds->recordCount(), 5);
            QCOMPARE(ds->field(QStringLiteral("s_jp_caption")).asString(),
                     QStringLiteral("ООО «Д'Арт Металл»"));
            // Read here, while the new request is the current row; the same id is used later for
            // the SQL checks.
            request = Catalog::currentId(ds);
            QCOMPARE(ds->recNo(), 1);

            Platform::Testing::onModal(QStringLiteral("TForm42"), [&](QDialog *) {
                Ui::TForm42 *lines = Form42->ui();
                QCOMPARE(lines->DBEdit1->text(), QString::number(request));
                QCOMPARE(lines->DBEdit2->text(), QStringLiteral("13.04.2025"));
                QCOMPARE(lines->DBEdit3->text(), QStringLiteral("ООО «Д'Арт Металл»"));
                QCOMPARE(lines->DBEdit4->text(), QStringLiteral("02.05.2025"));
                QCOMPARE(lines->DBEdit5->text(), QStringLiteral("Орлов Максим Евгеньевич"));
                QVERIFY(lines->DBGridEh1->isColumnHidden(8)); // "!" only for other openers

                Platform::Testing::onModal(QStringLiteral("TForm44"), [&](QDialog *) {
                    Ui::TForm44 *card = Form44->ui();
                    QCOMPARE(card->GroupBox1->title(),
                             QStringLiteral("Заявка в производство № %1").arg(request));
                    // A new line starts with no colour chosen, out of the four colours the combo
                    // offers.
                    QCOMPARE(card->LCB_ral->currentIndex(), -1);
                    QCOMPARE(card->LCB_ral->count(), 4);
                    chooseItem(QStringLiteral("Кронштейн КР-1"));
                    card->Button5->click();
                    QCOMPARE(card->Label2->text(), QStringLiteral("шт"));
                    // Choosing the item fills its unit and cost at once. The card shows 372, while
                    // linesOf later shows 310 stored for the line.
                    QCOMPARE(card->DBText1->text(), QStringLiteral("372"));
                    card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 9016")));
                    // Fixture::type sends keystrokes rather than setText, so the edit's own input
                    // handling runs. The typed dot comes out as the comma checked next, yet the
                    // stored price is 400.5.
                    Fixture::type(card->Edit3, QStringLiteral("120"));
                    Fixture::type(card->Edit1, QStringLiteral("400.5"));
                    QCOMPARE(card->Edit1->text(), QStringLiteral("400,5"));
                    card->Button1->click();
                });
                // Each Button1 click opens a fresh line card, so a handler for TForm44 must be
                // registered before every click.
                lines->Button1->click();
                // Not painted: stored without colour whatever the combo shows.
                Platform::Testing::onModal(QStringLiteral("TForm44"), [](QDialog *) {
                    Ui::TForm44 *card = Form44->ui();
                    // The second card starts empty: item, unit and cost from the previous line are
                    // not carried over.
                    QVERIFY(card->Edit2->text().isEmpty() && card->Label2->text().isEmpty());
                    QVERIFY(card->DBText1->text().isEmpty());
                    chooseItem(QStringLiteral("Заготовка кронштейна КР-1"));
                    // The chooser handler is registered before the click on Edit2, which opens the
                    // item list just as Button5 does.
                    QTest::mouseClick(card->Edit2, Qt::LeftButton);
                    // The colour chosen here is not stored for this unpainted blank: linesOf shows
                    // it as "9/0/12.5/130/105/1/0", with colour 0.
                    card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 3020")));
                    Fixture::type(card->Edit3, QStringLiteral("12.5"));
                    Fixture::type(card->Edit1, QStringLiteral("130"));
                    card->Button1->click();
                });
                lines->Button1->click();
                // The same item in a second colour is another line.
                expectLineCard({QStringLiteral("Кронштейн КР-1"), QStringLiteral("RAL 3020"),
                                QStringLiteral("30"), QStringLiteral("410")});
                lines->Button1->click();

                Dataset *groups = Form42->app_spec;
                QCOMPARE(Fixture::column(groups, "ii_s_caption"),
                         QStringList({"Заготовка кронштейна КР-1", "Кронштейн КР-1", "Кронштейн КР-1"}));
                // Counts use the comma decimal separator. The list is sorted because groups of one
                // item have no fixed order.
                QCOMPARE(sorted(Fixture::column(groups, "cnt")), QStringList({"12,5", "120", "30"}));
                QCOMPARE(Fixture::column(groups, "s_state"),
                         QStringList({"Оформление", "Оформление", "Оформление"}));
                // Shown costs differ from stored ones by the same factor: 310 is shown as 372 and
                // the blank's 105 as 126, both 1.2 times the stored value.
                QCOMPARE(Fixture::column(groups, "cost_price"), QStringList({"126", "372", "372"}));
                DatasetModel *model = lines->DBGridEh1->datasetModel();
                // Column 3 holds the colour and column 4 the price. Row 0 is the uncoloured blank,
                // listed first.
                QCOMPARE(model->data(model->index(0, 3)).toString(), QString()); // no colour: the placeholder
                // Money with two decimals.
                QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("130,00"));
                QCOMPARE(model->data(model->index(0, 5)).toString(), QStringLiteral("1625,00")); // 12,5 × 130
                QCOMPARE(model->data(model->index(0, 6)).toString(), QStringLiteral("126,00"));
                // The drawn-up row gets a pink background; lineStatesAsText shows that only the
                // drawn-up state gets this colour.
                QCOMPARE(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(),
                         QColor(255, 238, 238));
            });
            // Double-clicking the current row, the new request, opens the lines list whose handler
            // was registered above.
            dblClickCurrent(reg->DBGridEh1);
        });
        // The header row holds the chosen contractor and worker ids, both dates, state 0 and
        // id_app_doc 0. So the new request is an ordinary customer request, not a sub-request like
        // the one in menuShowsCustomerRequestsNewestFirst.
        QCOMPARE(Fixture::scalar(
                     QStringLiteral("select id_jur_person::int || '|' || id_person::int || '|' || "
                                    "to_char(d_mnf, 'DD.MM.YYYY') || '|' || to_char(d_out, 'DD.MM.YYYY') "
                                    "|| '|' || state || '|' || id_app_doc::int from mnf_app.app_doc "
                                    "where id=%1")
                         .arg(request))
                     .toString(),
                 QStringLiteral("3|12|13.04.2025|02.05.2025|0|0"));
        // Lines appear in creation order with their colour ids, cost prices and sources. The two
        // brackets differ only in colour, 5 and 6.
        QCOMPARE(linesOf(request),
                 QStringLiteral("11/5/120/400.5/310/9/0 9/0/12.5/130/105/1/0 11/6/30/410/310/9/0"));
        // One counter for each item and colour, holding that line's count. The blank's counter has
        // colour 0, as the line does.
        QCOMPARE(shipsOf(request), QStringLiteral("9/0/12.5 11/5/120 11/6/30"));
        // No line anywhere in app_spec has a nonzero master_id after this run.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_app.app_spec where master_id<>0"))
                     .toInt(),
                 0);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // The choosers are back in their keeping layout.
        QCOMPARE(Form34->ui()->Button2->text(), QStringLiteral("Изменить"));
        QCOMPARE(Form5->ui()->Button2->text(), QStringLiteral("Изменить"));
        QCOMPARE(Form3->Tag, 0);
    }

    // Saving is refused twice, first with neither party chosen and then with only the contractor,
    // which gives two identical boxes. A chooser closed with reject must leave the chosen
    // contractor id and its caption as they were.
    void headerCardNeedsCustomerAndEmployee()
    {
        withRequestRegister([](Ui::TForm41 *reg) {
            Platform::Testing::onModal(QStringLiteral("TForm43"), [](QDialog *d) {
                Ui::TForm43 *card = Form43->ui();
                card->Button1->click();
                QVERIFY(d->isVisible());
                chooseContractor(QStringLiteral("ООО «СтройМонтаж»"));
                card->Button3->click();
                card->Button1->click();
                QVERIFY(d->isVisible());
                // Leaving the chooser without a choice keeps what was chosen.
                Platform::Testing::onModal(QStringLiteral("TForm34"), [](QDialog *list) { list->reject(); });
                card->Button3->click();
                QCOMPARE(Form43->JurPersonId, 1);
                QCOMPARE(card->Edit1->text(), QStringLiteral("ООО «СтройМонтаж»"));
            });
            reg->Button1->click();
        });
        QCOMPARE(boxTexts(),
                 QStringList({"Все поля должны быть заполнены!", "Все поля должны быть заполнены!"}));
        // Still the four demo requests: neither refused save wrote a row.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_app.app_doc")).toInt(), 4);
    }

    // Another request is added while the card is open, so row positions in the register shift.
    // After saving, the register must still stand on request 1 and show its new contractor.
    void changeHeaderKeepsItsRow()
    {
        withRequestRegister([](Ui::TForm41 *reg) {
            Dataset *ds = DataModule6->app_doc;
            QVERIFY(ds->locate(QStringLiteral("id"), 1));
            Platform::Testing::onModal(QStringLiteral("TForm43"), [](QDialog *) {
                Ui::TForm43 *card = Form43->ui();
                // Tag 0 marks the change path; the new-request card reports Tag 1.
                QCOMPARE(Form43->Tag, 0);
                QCOMPARE(card->Edit1->text(), QStringLiteral("ООО «СтройМонтаж»"));
                QCOMPARE(card->Edit2->text(), QStringLiteral("Морозова Елена Сергеевна"));
                QCOMPARE(card->DateTimePicker1->date(), QDate::currentDate().addDays(-2));
                QCOMPARE(card->DateTimePicker2->date(), QDate::currentDate().addDays(9));
                QCOMPARE(Form43->JurPersonId, 1);
                QCOMPARE(Form43->PersonId, 2);
                // Someone adds a request that sorts first while the card is open.
                Fixture::exec(
                    QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values (2, 3)"));
                chooseContractor(QStringLiteral("ООО «Д'Арт Металл»"));
                card->Button3->click();
                card->DateTimePicker2->setDate(QDate::currentDate().addDays(30));
                card->Button1->click();
            });
            reg->Button2->click();
            QCOMPARE(Catalog::currentId(ds), 1);
            QCOMPARE(ds->field(QStringLiteral("s_jp_caption")).asString(),
                     QStringLiteral("ООО «Д'Арт Металл»"));
        });
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select id_jur_person::int || '|' || id_person::int || '|' || "
                                           "to_char(d_out, 'DD.MM.YYYY') from mnf_app.app_doc where id=1"))
                .toString(),
            QStringLiteral("3|2|") + QDate::currentDate().addDays(30).toString("dd.MM.yyyy"));
        // Request 2 keeps its own contractor: only the row being edited is written.
        QCOMPARE(Fixture::scalar(QStringLiteral("select id_jur_person::int from mnf_app.app_doc where id=2"))
                     .toInt(),
                 6);
    }

    // The production date is fixed at 13.04.2025 in the test itself. Only the shipping date and
    // the path change between rows.
    void shippingDateNotBeforeProduction_data()
    {
        QTest::addColumn<int>("button"); // 1 new request, 2 change of request 1
        QTest::addColumn<QDate>("out");
        QTest::addColumn<bool>("written");
        QTest::newRow("new, a day before") << 1 << QDate(2025, 4, 12) << false;
        QTest::newRow("new, the same day") << 1 << QDate(2025, 4, 13) << true;
        QTest::newRow("change, a day before") << 2 << QDate(2025, 4, 12) << false;
    }

    // On the new path the card starts empty, so contractor and worker are chosen first; otherwise
    // the first refusal would be about empty fields. On the change path, request 1 is the current
    // row.
    void shippingDateNotBeforeProduction()
    {
        QFETCH(int, button);
        QFETCH(QDate, out);
        QFETCH(bool, written);
        withRequestRegister([&](Ui::TForm41 *reg) {
            QVERIFY(DataModule6->app_doc->locate(QStringLiteral("id"), 1));
            Platform::Testing::onModal(QStringLiteral("TForm43"), [&](QDialog *d) {
                Ui::TForm43 *card = Form43->ui();
                if (button == 1) {
                    chooseContractor(QStringLiteral("ООО «СтройМонтаж»"));
                    card->Button3->click();
                    chooseWorker(QStringLiteral("Орлов Максим Евгеньевич"));
                    card->Button5->click();
                }
                card->DateTimePicker1->setDate(QDate(2025, 4, 13));
                card->DateTimePicker2->setDate(out);
                card->Button1->click();
                // Refused: the card stays open for correction. Written: it closes.
                QCOMPARE(d->isVisible(), !written);
            });
            (button == 1 ? reg->Button1 : reg->Button2)->click();
        });
        QCOMPARE(boxTexts(), written ? QStringList()
                                     : QStringList{"Дата отгрузки не может быть раньше даты производства!"});
        // Only a written header carries the 13.04.2025 production date. On the refused change,
        // request 1 keeps its demo date.
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select count(*) from mnf_app.app_doc where d_mnf='2025-04-13'"))
                .toInt(),
            written ? 1 : 0);
    }

    // Each row is run against request 1 while its card is open: in one it is marked shipped, in
    // the other it is removed.
    void headerChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("kept"); // the request is still there
        QTest::newRow("shipped") << QStringLiteral("update mnf_app.app_doc set state=1 where id=1") << true;
        QTest::newRow("deleted") << QStringLiteral("delete from mnf_app.app_doc where id=1") << false;
    }

    // The card is opened normally and the outside change lands only afterwards, so the card's save
    // has to notice that the request changed.
    void headerChangedMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, kept);
        // The coalesce gives an empty string once request 1 is gone, so the deleted case can be
        // compared with QString().
        const auto header = [] {
            return Fixture::scalar(QStringLiteral("select coalesce((select id_jur_person::int || '|' || "
                                                  "to_char(d_out, 'DD.MM.YYYY') from mnf_app.app_doc "
                                                  "where id=1), '')"))
                .toString();
        };
        const QString before = header();
        withRequestRegister([&](Ui::TForm41 *reg) {
            QVERIFY(DataModule6->app_doc->locate(QStringLiteral("id"), 1));
            Platform::Testing::onModal(QStringLiteral("TForm43"), [&](QDialog *d) {
                Ui::TForm43 *card = Form43->ui();
                // Another workstation, between the register's check and this card's write.
                Fixture::adminExec(meanwhile);
                chooseContractor(QStringLiteral("ООО «Д'Арт Металл»"));
                card->Button3->click();
                card->DateTimePicker2->setDate(card->DateTimePicker2->date().addDays(30));
                card->Button1->click();
                // The save is refused and the card stays open; the contractor and date typed in it
                // are not written.
                QVERIFY(d->isVisible());
            });
            reg->Button2->click();
            // The register shows what became of the request.
            QCOMPARE(Catalog::currentId(DataModule6->app_doc) == 1, kept);
        });
        QCOMPARE(boxTexts(), QStringList({"Заявка уже отгружена или удалена! Изменение невозможно."}));
        // The shipped request keeps the contractor and shipping date it had before; the deleted
        // one has no row left.
        QCOMPARE(header(), kept ? before : QString());
    }

    // The header is marked shipped and its one line set to state 5, shown as "Отгружено".
    void shippedRequestIsReadOnly()
    {
        SQL_EXEC(QStringLiteral("update mnf_app.app_doc set state=1 where id=2"));
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set state=5 where id_app_doc=2"));
        withRequestRegister([](Ui::TForm41 *reg) {
            Dataset *ds = DataModule6->app_doc;
            QVERIFY(ds->locate(QStringLiteral("id"), 2));
            QCOMPARE(ds->field(QStringLiteral("s_state")).asString(), QStringLiteral("Отгружено"));
            // No header card must open for a shipped request. shownModals at the end, with only
            // the register and the lines list, proves that.
            reg->Button2->click(); // nothing to change
            Platform::Testing::onModal(QStringLiteral("TForm42"), [](QDialog *) {
                Ui::TForm42 *lines = Form42->ui();
                QCOMPARE(Fixture::column(Form42->app_spec, "s_state"), QStringList({"Отгружено"}));
                // All three line buttons are disabled while the shipped request is shown.
                QVERIFY(!lines->Button1->isEnabled() && !lines->Button2->isEnabled() &&
                        !lines->Button3->isEnabled());
            });
            dblClickCurrent(reg->DBGridEh1);
            // After the lines list has closed, its buttons are enabled again, so the read-only
            // setting does not carry over into the next request opened.
            Ui::TForm42 *lines = Form42->ui();
            QVERIFY(lines->Button1->isEnabled() && lines->Button2->isEnabled() &&
                    lines->Button3->isEnabled());
        });
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm41", "TForm42"}));
    }

    // A request of 0 means the test creates an empty request itself. boxes lists every box text
    // expected, in order.
    void deleteRequest_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("deleted");
        const QString question = QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?");
        const QString refused =
            QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");
        QTest::newRow("all lines drawn up")
            << 1 << QString() << QMessageBox::Yes << QStringList{question} << true;
        QTest::newRow("answered No") << 1 << QString() << QMessageBox::No << QStringList{question} << false;
        // One line already in stock makes the register refuse without asking, whatever answer is
        // queued.
        QTest::newRow("one line in stock")
            << 1 << QStringLiteral("update mnf_app.app_spec set state=1 where id=2") << QMessageBox::Yes
            << QStringList{refused} << false;
        QTest::newRow("empty request") << 0 << QString() << QMessageBox::Yes << QStringList{question} << true;
    }

    void deleteRequest()
    {
        QFETCH(int, request);
        QFETCH(QString, setup);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, boxes);
        QFETCH(bool, deleted);
        // The new request has no lines or counters, so deleting it checks the path where there is
        // nothing to remove below the header.
        if (request == 0)
            request = Fixture::scalar(
                          QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person, d_date) "
                                         "values (2, 3, '01.01.2025') returning id"))
                          .toInt();
        if (!setup.isEmpty())
            SQL_EXEC(setup);
        // Taken before the register opens, so a refused or declined deletion can be shown to leave
        // every line untouched.
        const QString before = linesOf(request);
        withRequestRegister([&](Ui::TForm41 *reg) {
            reg->DTPicker1->setDate(QDate(2025, 1, 1)); // the empty request's day and on
            Dataset *ds = DataModule6->app_doc;
            QVERIFY(ds->locate(QStringLiteral("id"), request));
            const int recNo = ds->recNo();
            const int rows = ds->recordCount();
            // The answer must be queued before the click, because the question box opens during
            // the click.
            Platform::Testing::answerNext(answer);
            reg->Button3->click();
            QCOMPARE(ds->recordCount(), deleted ? rows - 1 : rows);
            // The cursor keeps its position and is clamped to the end: deleting the last of 5 rows
            // from record 5 leaves record 4.
            QCOMPARE(ds->recNo(), std::min(recNo, ds->recordCount()));
        });
        QCOMPARE(boxTexts(), boxes);
        // Header, lines and shipping counters are counted together. After a deletion all three
        // must be gone, which gives 0.
        const int left =
            Fixture::scalar(QStringLiteral("select (select count(*) from mnf_app.app_doc where id=%1) + "
                                           "(select count(*) from mnf_app.app_spec where id_app_doc=%1) + "
                                           "(select count(*) from mnf_app.app_spec_ship where "
                                           "id_app_doc=%1)")
                                .arg(request))
                .toInt();
        if (deleted)
            QCOMPARE(left, 0);
        else
            QCOMPARE(linesOf(request), before);
        // Request 2 survives every row, so a deletion touches only the chosen request.
        QCOMPARE(Fixture::scalar(QStringLiteral("select count(*) from mnf_app.app_doc where id=2")).toInt(),
                 1);
    }

    // Every row must be refused with exactly the given message, and the line card must stay open.
    void lineCardRefusals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("ral");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString fill = QStringLiteral("Все поля должны быть заполнены!");
        const QString twice = QStringLiteral("Такая позиция есть в спецификации!");
        // With no item chosen the first refusal is about empty fields, even though count and price
        // are filled in.
        QTest::newRow("no item") << QString() << QString() << "5"
                                 << "400" << fill;
        // A count of two spaces counts as empty rather than as an unreadable number.
        QTest::newRow("no count") << "Стойка стеллажа С-2000"
                                  << "RAL 9016"
                                  << "  "
                                  << "400" << fill;
        QTest::newRow("no price") << "Стойка стеллажа С-2000"
                                  << "RAL 9016"
                                  << "5"
                                  << "" << fill;
        QTest::newRow("painted without colour") << "Стойка стеллажа С-2000"
                                                << ""
                                                << "5"
                                                << "400" << QStringLiteral("Необходимо указать RAL!");
        QTest::newRow("same item and colour") << "Кронштейн КР-1"
                                              << "RAL 9016"
                                              << "5"
                                              << "400" << twice;
        // The existing blank line has colour 0: another colour in the combo changes nothing.
        QTest::newRow("unpainted item again") << "Заготовка кронштейна КР-1"
                                              << "RAL 5005"
                                              << "5"
                                              << "400" << twice;
        QTest::newRow("zero count") << "Стойка стеллажа С-2000"
                                    << "RAL 9016"
                                    << "0"
                                    << "400" << QStringLiteral("Количество должно быть больше нуля!");
        QTest::newRow("negative count") << "Стойка стеллажа С-2000"
                                        << "RAL 9016"
                                        << "-3"
                                        << "400" << QStringLiteral("Количество должно быть больше нуля!");
        // "0,00" reads as a number and reaches the price check, unlike an empty price.
        QTest::newRow("zero price") << "Стойка стеллажа С-2000"
                                    << "RAL 9016"
                                    << "5"
                                    << "0,00" << QStringLiteral("Цена должна быть больше нуля!");
        // The count "1,2,3" has two separators, so it is not read as a number and the message
        // quotes the text as typed.
        QTest::newRow("count that does not read")
            << "Стойка стеллажа С-2000"
            << "RAL 9016"
            << "1,2,3"
            << "400" << QStringLiteral("Неверное число: «1,2,3» в поле «Количество»");
        QTest::newRow("price that does not read")
            << "Стойка стеллажа С-2000"
            << "RAL 9016"
            << "5"
            << "," << QStringLiteral("Неверное число: «,» в поле «Цена»");
        // Counts and prices past what the line's progress, its needs and its price are kept in
        // (11 digits before the point): saved, they stopped the current production list for all.
        const QString tooLarge = QStringLiteral("Поле «Количество»: слишком большое число!");
        QTest::newRow("count of twelve digits") << "Кронштейн КР-1"
                                                << "RAL 7024"
                                                << "500000000000"
                                                << "400" << tooLarge;
        QTest::newRow("count of 10^20") << "Кронштейн КР-1"
                                        << "RAL 7024"
                                        << "100000000000000000000"
                                        << "400" << tooLarge;
        // Kept to four places, 99 999 999 999,99995 rounds up to 100 000 000 000.0000, which has
        // twelve digits before the point and is refused like the rows above.
        QTest::newRow("count rounding up to twelve digits") << "Кронштейн КР-1"
                                                            << "RAL 7024"
                                                            << "99999999999,99995"
                                                            << "400" << tooLarge;
        QTest::newRow("price of twelve digits")
            << "Кронштейн КР-1"
            << "RAL 7024"
            << "5"
            << "123456789012" << QStringLiteral("Поле «Цена»: слишком большое число!");
        // The post takes 2 of pipe a piece: 60 000 000 000 posts need 120 000 000 000 of it.
        QTest::newRow("need past eleven digits")
            << "Стойка стеллажа С-2000"
            << "RAL 9016"
            << "60000000000"
            << "400"
            << QStringLiteral("Поле «Количество»: слишком большое число! Потребность ТМЦ или краски по "
                              "строке не может быть больше 99 999 999 999.");
        // Stored with 4 places it would be a price of 0.
        QTest::newRow("price below the fourth place")
            << "Кронштейн КР-1"
            << "RAL 7024"
            << "5"
            << "0,00004" << QStringLiteral("Цена должна быть больше нуля!");
    }

    // A blank line with colour 0, and its counter, are added to request 1 before each row, so the
    // "unpainted item again" row has something to collide with. Lines and counters are captured
    // before the card opens, and each refusal must leave both unchanged.
    void lineCardRefusals()
    {
        QFETCH(QString, item);
        QFETCH(QString, ral);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, message);
        SQL_EXEC(QStringLiteral(
            "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price) values "
            "(1, 9, 10, 0, 1, 120)"));
        SQL_EXEC(QStringLiteral(
            "insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values (1, 9, 0, 10)"));
        const QString lines = linesOf(1), ships = shipsOf(1);
        // Starts as true so that, if the card never appears, the check below fails instead of
        // passing by default.
        bool closed = true;
        withRequestLines(1, [&](Ui::TForm42 *list) {
            expectLineCard({item, ral, count, price}, &closed);
            list->Button1->click();
        });
        QVERIFY(!closed); // the card stays open with what was typed
        QCOMPARE(boxTexts(), QStringList{message});
        QCOMPARE(linesOf(1), lines);
        QCOMPARE(shipsOf(1), ships);
    }

    // The largest count the card takes: its needs, its progress and its captions are computed
    // wherever the line is listed.
    void largestCountIsListedEverywhere()
    {
        bool closed = false;
        withRequestLines(2, [&](Ui::TForm42 *list) {
            expectLineCard({QStringLiteral("Стойка стеллажа С-2000"), QStringLiteral("RAL 9016"),
                            QStringLiteral("49999999999,99994"), QStringLiteral("99999999999,9999")},
                           &closed);
            list->Button1->click();
        });
        QVERIFY(closed);
        QCOMPARE(boxTexts(), QStringList());
        const int line =
            Fixture::scalar(QStringLiteral("select id from mnf_app.app_spec where id_app_doc=2 and id_ii=12"))
                .toInt();
        // The check runs in SQL on the stored numeric values, so it shows the rounding to four
        // places exactly, unaffected by float printing.
        QCOMPARE(
            Fixture::text(QStringLiteral("select (cnt = 49999999999.9999 and price = 99999999999.9999)::int "
                                         "from mnf_app.app_spec where id=%1")
                              .arg(line)),
            QStringLiteral("1"));
        // The current production list: 2 of pipe a piece.
        bool listed = false;
        // The handler walks every row of the production list opened from the menu. It stops only
        // on the post in colour 5, the RAL 9016 id shown by linesOf.
        Platform::Testing::onModal(QStringLiteral("TForm46"), [&](QDialog *) {
            Dataset *ds = Form46->app_spec;
            for (ds->first(); !ds->eof(); ds->next())
                if (ds->field(QStringLiteral("id_ii")).asInt() == 12 &&
                    ds->field(QStringLiteral("id_ral")).asInt() == 5) {
                    listed = true;
                    QCOMPARE(ds->field(QStringLiteral("gds_need")).asFloat(), 99999999999.9998);
                }
        });
        // The menu action shows TForm46, whose handler was registered just above. listed is
        // checked afterwards so that a missing row fails the test.
        Form1->item(QStringLiteral("N25"))->trigger();
        QVERIFY(listed);
        // The reserve window's lines: 0.15 of paint a piece.
        standOnLine(line);
        // 49 999 999 999.9999 × 0.15 is 7 499 999 999.999985. QCOMPARE compares floating values
        // fuzzily, so this matches 7 500 000 000.
        QCOMPARE(DataModule6->app_spec->field(QStringLiteral("ral_need")).asFloat(), 7500000000.0);
        // The shared app_spec dataset is left unfiltered and closed, so later users of it do not
        // inherit this line's filter.
        DataModule6->app_spec->setFiltered(false);
        DataModule6->app_spec->close();
        // In production, the shift record entry offers the line.
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set state=2 where id=%1").arg(line));
        // The caption prints the count with two decimals, so 49 999 999 999.9999 is shown as
        // 50000000000.00.
        QCOMPARE(
            Fixture::text(QStringLiteral("select s_caption from accounts_dep.v_mnf_requisition_item where "
                                         "id=%1")
                              .arg(line)),
            QStringLiteral("Стойка стеллажа С-2000 - 50000000000.00 шт"));
    }

    // The item list's SQL is saved first so that it can be compared once the card is gone:
    // choosing mode must leave the query, filter, cell button and caption as they were.
    void itemListOffersOnlyItemsWithAProcess()
    {
        const QString kept = DataModule6->inventory_items->sql();
        withRequestLines(2, [](Ui::TForm42 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm44"), [](QDialog *) {
                Platform::Testing::onModal(QStringLiteral("TForm3"), [](QDialog *d) {
                    Ui::TForm3 *items = Form3->ui();
                    Dataset *ds = DataModule6->inventory_items;
                    QVERIFY(!items->Button1->isVisible() && !items->Button3->isVisible());
                    QCOMPARE(items->Button2->text(), QStringLiteral("Выбрать"));
                    // In choosing mode, column 12 has no cell button; after the card it has one
                    // again.
                    QVERIFY(!items->DBGridEh1->columns()[12].cellButton);
                    // Bought material and items without a process are not offered.
                    QCOMPARE(Fixture::column(ds, "marka"),
                             QStringList(
                                 {"Заготовка кронштейна КР-1", "Кронштейн КР-1", "Стойка стеллажа С-2000"}));
                    // The search shows a whole kind, the shelf without a process among it.
                    Fixture::type(items->Edit1, QStringLiteral("Стеллаж"));
                    QCOMPARE(Fixture::column(ds, "marka"),
                             QStringList({"Полка стеллажная П-600", "Стойка стеллажа С-2000"}));
                    // The shelf has no process: choosing it gives the "process not found" box,
                    // leaves the list open and leaves ItemId at 0.
                    QVERIFY(ds->locate(QStringLiteral("id"), Shelf));
                    items->Button2->click();
                    QVERIFY(d->isVisible());
                    QCOMPARE(Form44->ItemId, 0);
                    // The post has a process, so this choice closes the list.
                    QVERIFY(ds->locate(QStringLiteral("id"), Post));
                    items->Button2->click();
                    QVERIFY(!d->isVisible());
                });
                Form44->ui()->Button5->click();
                QCOMPARE(Form44->ItemId, Post);
                // Choosing the post also fills its source and its painted flag. The cost shown, 0,
                // matches the cost stored for the demo post line.
                QCOMPARE(Form44->SourceId, 3);
                QVERIFY(Form44->Painted);
                QCOMPARE(Form44->ui()->Edit2->text(), QStringLiteral("Стойка стеллажа С-2000"));
                QCOMPARE(Form44->ui()->DBText1->text(), QStringLiteral("0"));
            });
            list->Button1->click();
        });
        QCOMPARE(boxTexts(), QStringList({"Техпроцесс не найден!"}));
        Dataset *ds = DataModule6->inventory_items;
        QCOMPARE(ds->sql(), kept);
        QVERIFY(!ds->active() && !ds->filtered());
        QVERIFY(Form3->ui()->DBGridEh1->columns()[12].cellButton);
        QCOMPARE(Form3->ui()->Button2->text(), QStringLiteral("Изменить"));
        // The card's cost dataset is closed once the card is gone.
        QVERIFY(!Form44->cost_price->active());
        // The card was left without saving, so request 2 still has only its demo line.
        QCOMPARE(linesOf(2), QStringLiteral("11/6/20/365/310/9/0")); // cancelled: nothing written
    }

    void priceAgainstCostPrice_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Кронштейн КР-1 costs 310, 372 with VAT.
        QTest::newRow("equal to the cost") << "372" << QMessageBox::No << false << true;
        // A comma and a dot are both accepted as the decimal separator; the two rows use one each.
        QTest::newRow("a kopeck lower, refused") << "371,99" << QMessageBox::No << true << false;
        QTest::newRow("a kopeck lower, accepted") << "371.99" << QMessageBox::Yes << true << true;
    }

    void priceAgainstCostPrice()
    {
        QFETCH(QString, price);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        bool closed = false;
        withRequestLines(2, [&](Ui::TForm42 *list) {
            if (asked)
                Platform::Testing::answerNext(answer);
            expectLineCard(
                {QStringLiteral("Кронштейн КР-1"), QStringLiteral("RAL 7024"), QStringLiteral("4"), price},
                &closed);
            list->Button1->click();
        });
        // takeShownBoxes is used instead of boxTexts because the caption and icon are checked as
        // well as the text.
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes[0].text, QStringLiteral("Цена НИЖЕ себестоимости! Принять цену?"));
            QCOMPARE(boxes[0].caption, QStringLiteral("Внимание"));
            QCOMPARE(boxes[0].icon, Platform::Icon::Warning);
        }
        QCOMPARE(closed, written);
        // QString(price) makes a copy, since replace changes the string in place. "371,99" becomes
        // "371.99", the way the float8 cast prints it.
        const QString line = QStringLiteral(" 11/7/4/%1/310/9/0").arg(QString(price).replace(',', '.'));
        QCOMPARE(linesOf(2), QStringLiteral("11/6/20/365/310/9/0") + (written ? line : QString()));
        // A written line gets a counter of its own for the new colour 7.
        QCOMPARE(shipsOf(2), QStringLiteral("11/6/20") + (written ? QStringLiteral(" 11/7/4") : QString()));
    }

    // The first change, of count, price and colour, is written in place and the cursor stays on
    // record 1. The second change would turn the post into the bracket just changed, so it is
    // refused as a duplicate.
    void changeLine()
    {
        withRequestLines(1, [](Ui::TForm42 *list) {
            Dataset *groups = Form42->app_spec;
            QCOMPARE(Fixture::column(groups, "ii_s_caption"),
                     QStringList({"Кронштейн КР-1", "Стойка стеллажа С-2000"}));
            groups->setRecNo(1);
            Platform::Testing::onModal(QStringLiteral("TForm44"), [](QDialog *d) {
                Ui::TForm44 *card = Form44->ui();
                // Tag 0 marks a change: the card opens filled from the current group.
                QCOMPARE(Form44->Tag, 0);
                QCOMPARE(card->Edit2->text(), QStringLiteral("Кронштейн КР-1"));
                QCOMPARE(card->Label2->text(), QStringLiteral("шт"));
                QCOMPARE(card->Edit3->text(), QStringLiteral("120"));
                QCOMPARE(card->Edit1->text(), QStringLiteral("350"));
                QCOMPARE(card->LCB_ral->currentText(), QStringLiteral("RAL 9016"));
                QCOMPARE(card->DBText1->text(), QStringLiteral("372"));
                card->Edit3->setText(QStringLiteral("150"));
                card->Edit1->setText(QStringLiteral("380"));
                card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(QStringLiteral("RAL 5005")));
                card->Button1->click();
                QVERIFY(!d->isVisible());
            });
            list->Button2->click();
            // After the change, the lines list shows the new count and colour while keeping its
            // row order.
            QCOMPARE(Fixture::column(groups, "cnt"), QStringList({"150", "40"}));
            QCOMPARE(Fixture::column(groups, "ral_s_code"), QStringList({"RAL 5005", "RAL 7024"}));
            QCOMPARE(groups->recNo(), 1);

            // Changing the post into the bracket's colour would make a second identical line.
            groups->setRecNo(2);
            bool closed = true;
            expectLineCard({QStringLiteral("Кронштейн КР-1"), QStringLiteral("RAL 5005"),
                            QStringLiteral("40"), QStringLiteral("920")},
                           &closed);
            list->Button2->click();
            QVERIFY(!closed);
            QCOMPARE(boxTexts(), QStringList({"Такая позиция есть в спецификации!"}));
        });
        // The bracket keeps its cost 310 and takes colour 8, RAL 5005. The refused post line is
        // unchanged in item, colour, count and price.
        QCOMPARE(linesOf(1), QStringLiteral("11/8/150/380/310/9/0 12/7/40/920/0/3/0"));
        // The bracket's counter moved to colour 8 with the new count. No counter is left behind
        // for colour 5.
        QCOMPARE(shipsOf(1), QStringLiteral("11/8/150 12/7/40"));
    }

    void remainderOfAPartialReleaseIsChanged_data()
    {
        QTest::addColumn<QString>("ral");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("ships");
        // Line 1 (120 brackets in RAL 9016) split by a release of 20: line 1 keeps 100 drawn up,
        // the new line of 20 is in stock. The bracket in RAL 3020 is a position of its own. The
        // card changes line 1 to 90 at 380.
        const QString others = QStringLiteral(" 12/7/40/920/0/3/0 11/5/20/350/310/9/1 11/6/5/400/310/9/0");
        QTest::newRow("count and price: the counter keeps the released 20")
            << "RAL 9016" << QString() << QStringLiteral("11/5/90/380/310/9/0") + others
            << "11/5/110 11/6/5 12/7/40";
        QTest::newRow("another colour: its own counter, the released 20 keep theirs")
            << "RAL 7024" << QString() << QStringLiteral("11/7/90/380/310/9/0") + others
            << "11/5/20 11/6/5 11/7/90 12/7/40";
        QTest::newRow("into another position")
            << "RAL 3020" << QStringLiteral("Такая позиция есть в спецификации!")
            << QStringLiteral("11/5/100/350/310/9/0") + others << "11/5/120 11/6/5 12/7/40";
    }

    void remainderOfAPartialReleaseIsChanged()
    {
        QFETCH(QString, ral);
        QFETCH(QString, message);
        QFETCH(QString, lines);
        QFETCH(QString, ships);
        // The split as the release window makes it.
        const int part =
            Fixture::scalar(QStringLiteral("select mnf_app.ins_app_spec(11, 20, 1, 5, 9, 350, 310)")).toInt();
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set cnt=cnt-20 where id=1"));
        SQL_EXEC(QStringLiteral("update mnf_app.app_spec set accept=true, state=1 where id=%1").arg(part));
        SQL_EXEC(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, "
                                "cost_price) values (1, 11, 5, 6, 9, 400, 310);"
                                "insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values "
                                "(1, 11, 6, 5)"));
        bool closed = false;
        withRequestLines(1, [&](Ui::TForm42 *list) {
            Dataset *groups = Form42->app_spec;
            // Located by price, since two bracket groups exist. The group shows 120, the line's
            // 100 plus the released 20.
            QVERIFY(groups->locate(QStringLiteral("price"), 350));
            QCOMPARE(groups->field(QStringLiteral("cnt")).asString(), QStringLiteral("120"));
            Platform::Testing::onModal(QStringLiteral("TForm44"), [&](QDialog *d) {
                Ui::TForm44 *card = Form44->ui();
                QCOMPARE(Form44->EditId, 1);
                // The line's own count, not the row's with the released part.
                QCOMPARE(card->Edit3->text(), QStringLiteral("100"));
                QCOMPARE(card->Edit1->text(), QStringLiteral("350"));
                // In the same colour the counter becomes 90 + 20 = 110, because the released part
                // keeps its share. In a new colour the counter for 5 drops to 20 and a new one of
                // 90 appears.
                card->Edit3->setText(QStringLiteral("90"));
                card->Edit1->setText(QStringLiteral("380"));
                card->LCB_ral->setCurrentIndex(card->LCB_ral->findText(ral));
                card->Button1->click();
                closed = !d->isVisible();
            });
            list->Button2->click();
        });
        QCOMPARE(boxTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(closed, message.isEmpty());
        QCOMPARE(linesOf(1), lines);
        QCOMPARE(shipsOf(1), ships);
    }

    // Each row puts a line into a state past drawing up, then presses change (2) or delete (3) on
    // the group at 350.
    void acceptedLineIsNeitherChangedNorDeleted_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("message");
        const QString change = QStringLiteral("Невозможно изменить принятую в работу строку спецификации!");
        const QString remove = QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");
        const QString inStock = QStringLiteral("update mnf_app.app_spec set state=1 where id=1");
        // A split line: part of the item and colour, at another price, went into production while
        // the group at 350 is still drawn up.
        const QString split =
            QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, "
                           "price, cost_price, state) values (1, 11, 20, 5, 9, 360, 310, 2)");
        QTest::newRow("change, line in stock") << inStock << 2 << change;
        QTest::newRow("delete, line in stock") << inStock << 3 << remove;
        // The group at 350 is itself still drawn up, yet deleting it is refused because a line
        // with the same item and colour is in production.
        QTest::newRow("delete, part in production") << split << 3 << remove;
    }

    void acceptedLineIsNeitherChangedNorDeleted()
    {
        QFETCH(QString, setup);
        QFETCH(int, button);
        QFETCH(QString, message);
        // Lines and counters are captured after the setup, so the check compares them with the
        // state as it was right before the button was pressed.
        SQL_EXEC(setup);
        const QString lines = linesOf(1), ships = shipsOf(1);
        withRequestLines(1, [&](Ui::TForm42 *list) {
            Dataset *groups = Form42->app_spec;
            QVERIFY(groups->locate(QStringLiteral("price"), 350));
            (button == 2 ? list->Button2 : list->Button3)->click();
        });
        QCOMPARE(boxTexts(), QStringList{message});
        // The refusal comes before any card opens.
        QVERIFY(!Platform::Testing::shownModals().contains(QStringLiteral("TForm44")));
        QCOMPARE(linesOf(1), lines);
        QCOMPARE(shipsOf(1), ships);
    }

    // The line goes into stock while its card is open. The save must be refused and the card must
    // stay open, so count and state stay as the storekeeper left them.
    void acceptedMeanwhileIsNotRewritten()
    {
        withRequestLines(1, [](Ui::TForm42 *list) {
            Form42->app_spec->setRecNo(1);
            Platform::Testing::onModal(QStringLiteral("TForm44"), [](QDialog *d) {
                // The storekeeper releases the material while the card is open.
                Fixture::exec(QStringLiteral("update mnf_app.app_spec set state=1 where id=1"));
                Form44->ui()->Edit3->setText(QStringLiteral("200"));
                Form44->ui()->Button1->click();
                QVERIFY(d->isVisible());
            });
            list->Button2->click();
        });
        QCOMPARE(boxTexts(), QStringList({"Невозможно изменить принятую в работу строку спецификации!"}));
        // Count 120 with state 1: the typed 200 was not written.
        QCOMPARE(linesOf(1), QStringLiteral("11/5/120/350/310/9/1 12/7/40/920/0/3/0"));
        QCOMPARE(shipsOf(1), QStringLiteral("11/5/120 12/7/40"));
    }

    void lineAddedMeanwhile_data()
    {
        QTest::addColumn<int>("button"); // 1 a new line, 2 the request's one line changed
        QTest::newRow("new line") << 1;
        QTest::newRow("line changed into it") << 2;
    }

    // The row appears from another connection between the card's duplicate check and its write.
    // The card must still refuse and write nothing.
    void lineAddedMeanwhile()
    {
        QFETCH(int, button);
        bool closed = true;
        withRequestLines(2, [&](Ui::TForm42 *list) {
            // Another workstation adds the bracket in RAL 7024 once this card has made its check.
            bool added = false;
            // The hook fires on every reset of cnt_ii but acts only when the dataset is inactive,
            // after its check, and only once.
            const auto hook = connect(Form44->cnt_ii, &Dataset::reset, this, [&] {
                if (added || Form44->cnt_ii->active())
                    return;
                added = true;
                Fixture::adminExec(QStringLiteral(
                    "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price) "
                    "values (2, 11, 7, 7, 9, 500, 310);"
                    "insert into mnf_app.app_spec_ship(id_app_doc, id_ii, id_ral, cnt) values (2, 11, 7, "
                    "7)"));
            });
            if (button == 1) {
                expectLineCard({QStringLiteral("Кронштейн КР-1"), QStringLiteral("RAL 7024"),
                                QStringLiteral("4"), QStringLiteral("400")},
                               &closed);
            } else {
                // Record 1 is request 2's one line, the bracket in colour 6, which the card turns
                // into RAL 7024.
                Form42->app_spec->setRecNo(1);
                expectLineCard(
                    {QString(), QStringLiteral("RAL 7024"), QStringLiteral("20"), QStringLiteral("400")},
                    &closed);
            }
            (button == 1 ? list->Button1 : list->Button2)->click();
            // Disconnected inside this scope because the lambda holds a reference to the local
            // added, and later resets of cnt_ii must not reach it.
            disconnect(hook);
            QVERIFY(added);
        });
        QVERIFY(!closed);
        QCOMPARE(boxTexts(), QStringList({"Такая позиция есть в спецификации!"}));
        // Only the line added from outside is new. Neither the card's new line nor its change of
        // request 2's line was written.
        QCOMPARE(linesOf(2), QStringLiteral("11/6/20/365/310/9/0 11/7/7/500/310/9/0"));
        QCOMPARE(shipsOf(2), QStringLiteral("11/6/20 11/7/7"));
    }

    // Each row changes the bracket's line in one way, with the current costs raised for both
    // items.
    void changedLineKeepsItsCostPrice_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("ral");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("line");
        // The bracket's line was made at a cost of 310 (372 with VAT); the bracket now costs 400.
        // 380 is above the line's own cost: no question.
        QTest::newRow("count and price") << QString() << "RAL 9016"
                                         << "150"
                                         << "380"
                                         << "11/5/150/380/310/9/0";
        // Changing the colour takes the item's current cost, 400. A price of 1000 stays above the
        // raised costs, so no question is asked either.
        QTest::newRow("colour") << QString() << "RAL 5005"
                                << "120"
                                << "1000"
                                << "11/8/120/1000/400/9/0";
        // Changing the item takes the post's current cost, 700, and its source 3.
        QTest::newRow("item") << "Стойка стеллажа С-2000"
                              << "RAL 9016"
                              << "120"
                              << "1000"
                              << "12/5/120/1000/700/3/0";
    }

    void changedLineKeepsItsCostPrice()
    {
        QFETCH(QString, item);
        QFETCH(QString, ral);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, line);
        // The costs are raised before the lines open, so a line that keeps 310 shows that it did
        // not reread the item's cost.
        SQL_EXEC(QStringLiteral("update cmn_inventory_items.inventory_items set cost_price=400 where id=11"));
        SQL_EXEC(QStringLiteral("update cmn_inventory_items.inventory_items set cost_price=700 where id=12"));
        bool closed = false;
        withRequestLines(1, [&](Ui::TForm42 *list) {
            QVERIFY(Form42->app_spec->locate(QStringLiteral("id_ii"), 11));
            expectLineCard({item, ral, count, price}, &closed);
            list->Button2->click();
        });
        // No box at all was shown, not even the question about a price below cost.
        QVERIFY(closed);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(linesOf(1), line + QStringLiteral(" 12/7/40/920/0/3/0"));
    }

    // Declining the question keeps both rows; accepting removes the bracket together with its
    // counter. Adding the same item and colour again then gives one counter of 70 rather than 190
    // or two counters.
    void deleteLineTakesItsCounter()
    {
        withRequestLines(1, [](Ui::TForm42 *list) {
            Dataset *groups = Form42->app_spec;
            groups->setRecNo(1);
            Platform::Testing::answerNext(QMessageBox::No);
            list->Button3->click();
            QCOMPARE(groups->recordCount(), 2);
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(Fixture::column(groups, "ii_s_caption"), QStringList({"Стойка стеллажа С-2000"}));
            // The item and colour again: one counter with the new count.
            expectLineCard({QStringLiteral("Кронштейн КР-1"), QStringLiteral("RAL 9016"),
                            QStringLiteral("70"), QStringLiteral("390")});
            list->Button1->click();
            // The post is now the last row. Deleting it leaves the bracket as the only row.
            groups->last();
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(groups->recNo(), 1); // the new last row
        });
        // Three confirmation questions, one for each press of Button3, including the one answered
        // No.
        QCOMPARE(boxTexts(), QStringList({"Удалить строку?", "Удалить строку?", "Удалить строку?"}));
        QCOMPARE(linesOf(1), QStringLiteral("11/5/70/390/310/9/0"));
        QCOMPARE(shipsOf(1), QStringLiteral("11/5/70"));
    }

    // Six lines in states 0 to 5 are written directly into request 2. Each row's text must name
    // its item, colour and state, with the "!" mark on state 3 and pink only on state 0.
    void lineStatesAsText()
    {
        // One group per state, each with its own colour.
        SQL_EXEC(QStringLiteral("delete from mnf_app.app_spec where id_app_doc=2"));
        SQL_EXEC(QStringLiteral(
            "insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, id_gds, price, state) values "
            "(2, 11, 1, 5, 9, 400, 0), (2, 11, 1, 6, 9, 400, 1), (2, 11, 1, 7, 9, 400, 2), "
            "(2, 11, 1, 8, 9, 400, 3), (2, 12, 1, 5, 3, 900, 4), (2, 12, 1, 6, 3, 900, 5)"));
        // Here the lines are opened directly, not through the register, so Tag, RequestId and the
        // dataset parameter are set by hand before the form is shown.
        Form42->Tag = 2; // an opener that shows the "!" column
        Form42->RequestId = 2;
        Form42->app_spec->setParam(QStringLiteral("id_app_doc"), 2);
        Form42->app_spec->open();
        Platform::Testing::onModal(QStringLiteral("TForm42"), [](QDialog *) {
            Ui::TForm42 *list = Form42->ui();
            QVERIFY(!list->DBGridEh1->isColumnHidden(8));
            DatasetModel *model = list->DBGridEh1->datasetModel();
            QStringList rows;
            for (int r = 0; r < model->rowCount(); ++r)
                rows << model->data(model->index(r, 0)).toString() + QLatin1Char(' ') +
                            model->data(model->index(r, 3)).toString() + QLatin1Char('|') +
                            model->data(model->index(r, 7)).toString() + QLatin1Char('|') +
                            (model->data(model->index(r, 8), Qt::CheckStateRole).toInt() == Qt::Checked
                                 ? "!"
                                 : "") +
                            QLatin1Char('|') +
                            (model->data(model->index(r, 0), Qt::BackgroundRole).isValid() ? "pink" : "");
            // Sorted because groups of one item have no fixed order. Colours 5 to 8 carry states 0
            // to 3 for the bracket, and the post lines carry states 4 and 5.
            QCOMPARE(
                sorted(rows),
                QStringList({"Кронштейн КР-1 RAL 3020|Склад||", "Кронштейн КР-1 RAL 5005|Готово|!|",
                             "Кронштейн КР-1 RAL 7024|Пр-во||", "Кронштейн КР-1 RAL 9016|Оформление||pink",
                             "Стойка стеллажа С-2000 RAL 3020|Отгружено||",
                             "Стойка стеллажа С-2000 RAL 9016|Отгрузка||"}));
        });
        // The handler above was registered first because showModal runs it before returning.
        Platform::showModal(Form42);
        // The dataset is closed and Tag set back to 1, so this slot's direct setup is not left on
        // the shared form.
        Form42->app_spec->close();
        Form42->Tag = 1;
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
