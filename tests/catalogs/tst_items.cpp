// Inventory items: the item list TForm3, the edit window TForm7 and the chooser TForm303.
#include "app/Unit1.h"
#include "catalogs/Unit28.h"
#include "catalogs/Unit3.h"
#include "catalogs/Unit303.h"
#include "catalogs/Unit7.h"
#include "technology/Unit33.h"
#include "technology/Unit4.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui/Catalog.h"
#include "ui/DBGrid.h"
#include "ui_Unit28.h"
#include "ui_Unit3.h"
#include "ui_Unit303.h"
#include "ui_Unit33.h"
#include "ui_Unit4.h"
#include "ui_Unit7.h"

#include <QAction>
#include <QHeaderView>

using Fixture::text;

namespace {

// Returns a sorted copy, for comparing rows whose order the check does not depend on.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Runs a scalar query and reads the result as int; used for counts and for single ids.
int count(const QString &sql)
{
    return Fixture::scalar(sql).toInt();
}

// Leaves out id 0, the placeholder item, so an untouched catalog counts 0.
int itemCount()
{
    return count(QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where id<>0"));
}

// Inserts an item kind (nomenclature) under the given department, 0 by default, and returns its
// id.
int kind(const QString &caption, int department = 0)
{
    return Fixture::scalar(
               QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department) "
                              "values (%1, %2) returning id")
                   .arg(SqlText(caption))
                   .arg(department))
        .toInt();
}

// An item of type 2 ("Готовая продукция") in pieces (unit 4), of a kind when given.
int item(const QString &marka, int nom = 0, int type = 2)
{
    // id_msm 4 is the unit the edit window and s_identification show as 'шт'.
    return Fixture::scalar(
               QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, id_type, "
                              "id_msm) values (%1, %2, %3, 4) returning id")
                   .arg(SqlText(marka))
                   .arg(nom)
                   .arg(type))
        .toInt();
}

// Adds a technological process that makes `made` from `source` (id_gds). The item list counts
// these in tp_cnt and shows an item once per process.
void process(int made, int source, const QString &caption = QStringLiteral("ТП"))
{
    SQL_EXEC(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
                            "values (%1, %2, %3)")
                 .arg(SqlText(caption))
                 .arg(made)
                 .arg(source));
}

// Runs `inList` with the item list shown from the main menu "ТМЦ".
void withItems(const std::function<void(Ui::TForm3 *)> &inList)
{
    // Registered first, because the menu action shows the list modally.
    Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) { inList(Form3->ui()); });
    Form1->item(QStringLiteral("N3"))->trigger();
    QVERIFY(!DataModule6->inventory_items->active()); // the list closes what it opened
}

// One row to type into the edit window. The defaults give a finished good in pieces with every
// number box empty.
struct Entry
{
    QString name;
    QString type = QStringLiteral("Готовая продукция");
    QString unit = QStringLiteral("шт");
    QString kind;    // empty: leave the look-up as the list set it
    QString massa;   // Edit2
    QString width;   // Edit3
    QString thick;   // Edit4
    QString ralCons; // Edit5
    QString massaKg; // Edit6
};

// Types the entry into the item edit window, key by key into the number boxes.
void fill(const Entry &entry)
{
    Ui::TForm7 *e = Form7->ui();
    // Cleared before typing, so a name already in the box from a change is replaced, not extended.
    e->Edit1->clear();
    // Typed key by key, so the box's key filtering applies as it would for a user.
    Fixture::type(e->Edit1, entry.name);
    // findText gives -1 for a text the combo does not list, which leaves the combo with no
    // selection.
    e->cb_operation_state->setCurrentIndex(e->cb_operation_state->findText(entry.type));
    e->cb_msm->setCurrentIndex(e->cb_msm->findText(entry.unit));
    if (!entry.kind.isEmpty())
        e->combo_nomenclature->setCurrentIndex(e->combo_nomenclature->findText(entry.kind));
    const QList<QPair<QLineEdit *, QString>> numbers = {{e->Edit2, entry.massa},
                                                        {e->Edit3, entry.width},
                                                        {e->Edit4, entry.thick},
                                                        {e->Edit5, entry.ralCons},
                                                        {e->Edit6, entry.massaKg}};
    // Each number box is cleared and retyped, so an empty value leaves it empty and the filter
    // sees every key.
    for (const auto &[box, value] : numbers) {
        box->clear();
        Fixture::type(box, value);
    }
}

// Fills the edit window when it is shown and presses "Записать"; it must close.
void expectEdit(const Entry &entry)
{
    // Captured by value, because the handler runs after this function returns, when the window is
    // shown. The window must close after 'Записать'.
    Platform::Testing::onModal(QStringLiteral("TForm7"), [=](QDialog *d) {
        fill(entry);
        Form7->ui()->Button1->click();
        QVERIFY2(!d->isVisible(), "the edit window stays open");
    });
}

// Fills the edit window, presses "Записать" and expects it to refuse with one error box.
void expectRefused(const Entry &entry, const std::function<void(Ui::TForm7 *)> &adjust = {})
{
    // `adjust` runs after fill and before the save, so it can type into a box that fill has just
    // cleared.
    Platform::Testing::onModal(QStringLiteral("TForm7"), [=](QDialog *d) {
        fill(entry);
        if (adjust)
            adjust(Form7->ui());
        Form7->ui()->Button1->click();
        // A refused save keeps the window up.
        QVERIFY2(d->isVisible(), "the edit window closed");
    });
}

} // namespace

class TestItems final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        DbTestCase::init();
        // Filter and sort live on the shared dataset for the whole run: start every case clean.
        Form3->ui()->Edit1->clear();
        Dataset *ds = DataModule6->inventory_items;
        ds->setFiltered(false);
        ds->setFilter(QString());
        ds->setSort(QString());
    }

    void menuItemsAreEnabled()
    {
        // N3 opens the item list and N9 the item kinds.
        QVERIFY(Form1->item(QStringLiteral("N3"))->isEnabled());
        QVERIFY(Form1->item(QStringLiteral("N9"))->isEnabled());
        withItems([](Ui::TForm3 *list) {
            // Opened from the menu, the list keeps the catalog: Tag 0, add and delete shown, and
            // Button2 reading 'Изменить'.
            QCOMPARE(Form3->Tag, 0);
            QVERIFY(list->Button1->isVisible() && list->Button3->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Изменить"));
            QVERIFY(DataModule6->inventory_items->active());
            // The default order is by name, then by kind name.
            QCOMPARE(DataModule6->inventory_items->sort(), QStringLiteral("marka, s_nom ASC"));
            // There are 13 columns. Column 11 is the process count 'ТП', and column 12 carries the
            // cell button used later.
            QCOMPARE(list->DBGridEh1->model()->columnCount(), 13);
            QCOMPARE(list->DBGridEh1->model()->headerData(11, Qt::Horizontal).toString(),
                     QStringLiteral("ТП"));
        });
        // No other window opened.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm3"}));
    }

    void addWritesEveryField()
    {
        // The kind the item will be filed under; its id is checked in the stored row.
        const int nom = kind(QStringLiteral("Крепёж"));
        withItems([](Ui::TForm3 *list) {
            Entry e;
            e.name = QStringLiteral("Кронштейн К-1");
            e.kind = QStringLiteral("Крепёж");
            // 'кг' is stored as id_msm 1.
            e.unit = QStringLiteral("кг");
            // Comma and dot decimals are both accepted: '12,5' here and '1.5' below.
            e.massa = QStringLiteral("12,5");
            e.width = QStringLiteral("200");
            e.thick = QStringLiteral("1.5");
            e.ralCons = QStringLiteral("0,125");
            e.massaKg = QStringLiteral("3,25");
            expectEdit(e);
            list->Button1->click();
            QCOMPARE(Fixture::column(DataModule6->inventory_items, "marka"), QStringList({"Кронштейн К-1"}));
            // A non-zero paint consumption sets the paint flag, shown as '+' in s_ral.
            QCOMPARE(Fixture::column(DataModule6->inventory_items, "s_ral"), QStringList({"+"}));
            QCOMPARE(Fixture::column(DataModule6->inventory_items, "s_nom"), QStringList({"Крепёж"}));
        });
        // concat_ws joins the columns with '|'. Type 2 is the default finished good; the numbers
        // come back with six decimals, massa_kg with four.
        QCOMPARE(
            text(QStringLiteral("select concat_ws('|', id_nom, id_type, id_msm, massa, width, thick, ral, "
                                "ral_cons, massa_kg) from cmn_inventory_items.inventory_items where id<>0")),
            QStringLiteral("%1|2|1|12.500000|200.000000|1.500000|t|0.125000|3.2500").arg(nom));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void paintFlagFromPaintConsumption_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Empty and zero consumption leave the flag off; 0.5 typed with either separator sets it.
        QTest::newRow("empty") << QString() << QStringLiteral("false|0.000000");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("false|0.000000");
        QTest::newRow("0,5") << QStringLiteral("0,5") << QStringLiteral("true|0.500000");
        QTest::newRow("0.5") << QStringLiteral("0.5") << QStringLiteral("true|0.500000");
    }

    void paintFlagFromPaintConsumption()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        withItems([&](Ui::TForm3 *list) {
            Entry e;
            e.name = QStringLiteral("Кронштейн");
            e.ralCons = typed;
            expectEdit(e);
            list->Button1->click();
        });
        // ral and ral_cons as text, joined: the flag follows the consumption.
        QCOMPARE(text(QStringLiteral("select ral::text || '|' || ral_cons::text from "
                                     "cmn_inventory_items.inventory_items where marka='Кронштейн'")),
                 stored);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void lettersAreRefusedInNumberFields()
    {
        withItems([](Ui::TForm3 *list) {
            Platform::Testing::onModal(QStringLiteral("TForm7"), [](QDialog *) {
                Ui::TForm7 *e = Form7->ui();
                // Each of the five number boxes gets the same keys.
                for (QLineEdit *box : {e->Edit2, e->Edit3, e->Edit4, e->Edit5, e->Edit6}) {
                    box->clear();
                    Fixture::type(box, QStringLiteral("1a2,б5 x"));
                    // Latin and Cyrillic letters and the space are dropped as they are typed;
                    // digits and the comma stay.
                    QCOMPARE(box->text(), QStringLiteral("12,5"));
                    QTest::keyClicks(box, QStringLiteral("q.7"));
                    // The filter works key by key, so a second separator still gets in. Text like
                    // this is refused at save, as malformedNumbersAreRefused checks.
                    QCOMPARE(box->text(), QStringLiteral("12,5.7"));
                }
                e->Button2->click(); // "Отмена"
            });
            list->Button1->click();
        });
        // Cancel wrote nothing.
        QCOMPARE(itemCount(), 0);
    }

    void malformedNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // Five boxes times three values give 15 rows, such as 'Edit2 1,2,3'. The label is the
        // caption the error must name.
        const QList<QPair<const char *, const char *>> boxes = {{"Edit2", "Расх. МТР"},
                                                                {"Edit3", "Длина (мм)"},
                                                                {"Edit4", "Толщина (мм)"},
                                                                {"Edit5", "Расх. краски"},
                                                                {"Edit6", "Масса"}};
        for (const auto &[box, label] : boxes)
            for (const char *value : {"1,2,3", ",", "1..2"})
                QTest::addRow("%s %s", box, value)
                    << QString::fromLatin1(box) << QString::fromUtf8(label) << QString::fromLatin1(value);
    }

    void malformedNumbersAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, label);
        QFETCH(QString, value);
        withItems([&](Ui::TForm3 *list) {
            Entry e;
            e.name = QStringLiteral("Кронштейн");
            expectRefused(e, [&](Ui::TForm7 *) {
                // The box is found by its object name, the same name as in the data row.
                auto *edit = Form7->findChild<QLineEdit *>(box);
                Fixture::type(edit, value);
                // The key filter lets the malformed text through whole, so the refusal must come
                // from the check at save.
                QCOMPARE(edit->text(), value);
            });
            list->Button1->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Неверное число")), qPrintable(boxes[0].text));
        // The error names the box's caption and repeats the typed text.
        QVERIFY2(boxes[0].text.contains(label) && boxes[0].text.contains(value), qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QCOMPARE(itemCount(), 0);
        // The refused save left no transaction open.
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void missingNameTypeOrUnitIsRefused_data()
    {
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("type");
        QTest::addColumn<bool>("unit");
        // Each row leaves out one or two of the required fields.
        QTest::newRow("no name") << false << true << true;
        QTest::newRow("no type") << true << false << true;
        QTest::newRow("no unit") << true << true << false;
        QTest::newRow("neither type nor unit") << true << false << false;
    }

    void missingNameTypeOrUnitIsRefused()
    {
        QFETCH(bool, name);
        QFETCH(bool, type);
        QFETCH(bool, unit);
        withItems([&](Ui::TForm3 *list) {
            Entry e;
            // Spaces alone count as no name.
            e.name = name ? QStringLiteral("Кронштейн") : QStringLiteral("  ");
            e.type = type ? e.type : QString();
            e.unit = unit ? e.unit : QString();
            // A valid number, so the refusal can only be for the missing field.
            e.massa = QStringLiteral("1,5");
            expectRefused(e);
            list->Button1->click();
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // One box for any combination, not one per missing field.
        QCOMPARE(boxes[0].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QCOMPARE(itemCount(), 0);
    }

    void apostrophesAndQuotesRoundTrip()
    {
        // Names with apostrophes and with both kinds of quote.
        const QString oconnor = QStringLiteral("Кронштейн О'Коннора");
        const QString romashka = QStringLiteral("Панель ООО \"Ромашка\" 'люкс'");
        withItems([&](Ui::TForm3 *list) {
            for (const QString &name : {oconnor, romashka}) {
                Entry e;
                e.name = name;
                expectEdit(e);
                list->Button1->click();
            }
            Dataset *ds = DataModule6->inventory_items;
            // Listed by name, exactly as stored.
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({oconnor, romashka}));
            // Shown back unchanged in the edit window, and saved again unchanged.
            QVERIFY(ds->locate(QStringLiteral("marka"), romashka));
            Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *) {
                QCOMPARE(Form7->ui()->Edit1->text(), romashka);
                Form7->ui()->Button1->click();
            });
            // Button2 changes the current row; saving it unchanged must not add a row.
            list->Button2->click();
            QVERIFY(ds->locate(QStringLiteral("marka"), oconnor));
            Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *) {
                QCOMPARE(Form7->ui()->Edit1->text(), oconnor);
                // Renamed, with one more apostrophe.
                Form7->ui()->Edit1->setText(oconnor + QStringLiteral(" д'Артаньяна"));
                Form7->ui()->Button1->click();
            });
            list->Button2->click();
            QCOMPARE(Fixture::column(ds, "marka"),
                     QStringList({oconnor + QStringLiteral(" д'Артаньяна"), romashka}));
        });
        // Each name is in the table exactly once, so the changes updated rows in place.
        QCOMPARE(
            count(QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where marka = %1")
                      .arg(SqlText(romashka))),
            1);
        QCOMPARE(
            count(QStringLiteral("select count(*) from cmn_inventory_items.inventory_items where marka = %1")
                      .arg(SqlText(oconnor + QStringLiteral(" д'Артаньяна")))),
            1);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void changeFillsTheFormAndWritesTheRememberedRow()
    {
        const int nom = kind(QStringLiteral("Кронштейны"));
        const int bracket = item(QStringLiteral("Кронштейн"), nom);
        // Every number set, paint flag on, unit id 1 ('кг').
        SQL_EXEC(
            QStringLiteral("update cmn_inventory_items.inventory_items set massa=1.5, width=200, thick=2, "
                           "ral_cons=0.25, ral=true, massa_kg=0.75, id_msm=1 where id=%1")
                .arg(bracket));
        withItems([&](Ui::TForm3 *list) {
            Dataset *ds = DataModule6->inventory_items;
            QVERIFY(ds->locate(QStringLiteral("id"), bracket));
            Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *) {
                Ui::TForm7 *e = Form7->ui();
                // A change opens the edit window with Tag 2.
                QCOMPARE(Form7->Tag, 2);
                QCOMPARE(e->Edit1->text(), QStringLiteral("Кронштейн"));
                // Numbers come back with a comma and without trailing zeros: 1.5 shows as '1,5'
                // and 200 as '200'.
                QCOMPARE(e->Edit2->text(), QStringLiteral("1,5"));
                QCOMPARE(e->Edit3->text(), QStringLiteral("200"));
                QCOMPARE(e->Edit4->text(), QStringLiteral("2"));
                QCOMPARE(e->Edit5->text(), QStringLiteral("0,25"));
                QCOMPARE(e->Edit6->text(), QStringLiteral("0,75"));
                QCOMPARE(e->combo_nomenclature->currentText(), QStringLiteral("Кронштейны"));
                QCOMPARE(e->cb_operation_state->currentText(), QStringLiteral("Готовая продукция"));
                QCOMPARE(e->cb_msm->currentText(), QStringLiteral("кг"));
                // Someone adds an item that sorts first, and the list is refreshed meanwhile.
                item(QStringLiteral("Анкер"));
                ds->close();
                ds->open();
                // The refresh moved the cursor to 'Анкер'.
                QVERIFY(Catalog::currentId(ds) != bracket);
                e->Edit5->clear(); // no paint any more
                e->Edit2->setText(QStringLiteral("2,5"));
                e->Button1->click();
            });
            // Double-click opens a change of the current row.
            Windows::dblClickCurrent(list->DBGridEh1);
            QCOMPARE(Catalog::currentId(ds), bracket); // back on the changed row
        });
        // The save went to the remembered row: massa is 2.5, and the emptied consumption turned
        // the flag off and stored 0.
        QCOMPARE(text(QStringLiteral("select concat_ws('|', marka, massa, ral, ral_cons) from "
                                     "cmn_inventory_items.inventory_items where id=%1")
                          .arg(bracket)),
                 QStringLiteral("Кронштейн|2.500000|f|0.000000"));
        // 'Анкер', current when the window saved, kept its defaults.
        QCOMPARE(
            text(QStringLiteral("select concat_ws('|', massa, ral) from cmn_inventory_items.inventory_items "
                                "where marka='Анкер'")),
            QStringLiteral("0.000000|f"));
    }

    void itemWithTwoProcessesIsListedTwice()
    {
        // 'Рама' is made in two ways, from two different tubes.
        const int frame = item(QStringLiteral("Рама"));
        const int tube20 = item(QStringLiteral("Труба 20"), 0, 0);
        const int tube25 = item(QStringLiteral("Труба 25"), 0, 0);
        process(frame, tube20, QStringLiteral("Рама из трубы 20"));
        process(frame, tube25, QStringLiteral("Рама из трубы 25"));
        withItems([](Ui::TForm3 *list) {
            Dataset *ds = DataModule6->inventory_items;
            // One row per process: 'Рама' appears twice, each time with tp_cnt 2, and items
            // without a process appear once with 0.
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Рама", "Рама", "Труба 20", "Труба 25"}));
            QCOMPARE(Fixture::column(ds, "tp_cnt"), QStringList({"2", "2", "0", "0"}));
            // The order of the two 'Рама' rows is not fixed, so their sources are sorted before
            // comparing.
            QStringList sources = Fixture::column(ds, "s_caption_gds").mid(0, 2);
            sources.sort();
            QCOMPARE(sources, QStringList({"Труба 20", "Труба 25"}));
            QCOMPARE(list->DBGridEh1->model()->rowCount(), 4);
            // Column 11 of the grid shows tp_cnt.
            QCOMPARE(list->DBGridEh1->model()->index(0, 11).data().toString(), QStringLiteral("2"));
        });
    }

    void searchFilterAndProcessesAfterClearing()
    {
        // Six items. 'Шайба' is of the kind 'Крепёж' and has no process; 'Болт М8', 'Гайка' and
        // 'Болт О'Нила' are made from the bar.
        const int fasteners = kind(QStringLiteral("Крепёж"));
        const int bar = item(QStringLiteral("Пруток"), 0, 0);
        const int bolt8 = item(QStringLiteral("Болт М8"));
        item(QStringLiteral("Болт М10"));
        item(QStringLiteral("Шайба"), fasteners);
        const int nut = item(QStringLiteral("Гайка"));
        const int oneil = item(QStringLiteral("Болт О'Нила"));
        for (int made : {bolt8, nut, oneil})
            process(made, bar);
        withItems([](Ui::TForm3 *list) {
            Dataset *ds = DataModule6->inventory_items;
            QCOMPARE(ds->recordCount(), 6);
            Fixture::type(list->Edit1, QStringLiteral("Болт"));
            // The results show the filter is read with 'and' before 'or': (tp_cnt>0 and marka like
            // ...) or s_nom like .... A name match needs a process and a kind match does not, so
            // 'Болт М10', which has no process, drops out.
            QCOMPARE(ds->filter(), QStringLiteral("tp_cnt>0 and marka like '%Болт%' or s_nom like '%Болт%'"));
            QVERIFY(ds->filtered());
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Болт М8", "Болт О'Нила"}));
            // Down and Up step the cursor and leave the text alone.
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QCOMPARE(ds->recNo(), 2);
            QTest::keyClick(list->Edit1, Qt::Key_Up);
            QCOMPARE(ds->recNo(), 1);
            QCOMPARE(list->Edit1->text(), QStringLiteral("Болт"));
            // The kind matches without a process.
            list->Edit1->clear();
            Fixture::type(list->Edit1, QStringLiteral("креп"));
            // 'креп' matches the kind 'Крепёж' regardless of case and even though the item has no
            // process.
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Шайба"}));
            // An apostrophe filters, never errors.
            list->Edit1->clear();
            Fixture::type(list->Edit1, QStringLiteral("О'Н"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Болт О'Нила"}));
            // Cleared: only the items that have a technological process.
            list->Edit1->clear();
            QCOMPARE(ds->filter(), QStringLiteral("tp_cnt>0"));
            QVERIFY(ds->filtered());
            // The three items that have a process, by name.
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Болт М8", "Болт О'Нила", "Гайка"}));
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void everyOpeningStartsWithEveryItem()
    {
        // Only 'Болт' has a process.
        const int bar = item(QStringLiteral("Пруток"), 0, 0);
        process(item(QStringLiteral("Болт")), bar);
        withItems([](Ui::TForm3 *list) {
            Fixture::type(list->Edit1, QStringLiteral("Бол"));
            list->Edit1->clear(); // the catalog's own rule: only items with a process now
            QCOMPARE(Fixture::column(DataModule6->inventory_items, "marka"), QStringList({"Болт"}));
        });
        withItems([](Ui::TForm3 *list) {
            // Reopened, the search is empty and the process filter is off, so both items show.
            QCOMPARE(list->Edit1->text(), QString());
            QCOMPARE(Fixture::column(DataModule6->inventory_items, "marka"), QStringList({"Болт", "Пруток"}));
        });
    }

    void clearingAnUntouchedSearchKeepsEveryItem()
    {
        item(QStringLiteral("Лист"));
        withItems([](Ui::TForm3 *list) {
            // The filter was never switched on: its text changes, the list does not.
            list->Edit1->setText(QStringLiteral("x"));
            DataModule6->inventory_items->setFiltered(false);
            list->Edit1->clear();
            // 'Лист' has no process, so a filter switched on by the clearing would have shown 0
            // rows.
            QCOMPARE(DataModule6->inventory_items->recordCount(), 1);
        });
    }

    void addingFromAKindPresetsTheKindAndFromTheMenuNone()
    {
        // A department of type 2 holding two kinds, each with one item.
        const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
        const int fasteners = kind(QStringLiteral("Крепёж"), store);
        const int tubes = kind(QStringLiteral("Трубы"), store);
        item(QStringLiteral("Болт"), fasteners);
        item(QStringLiteral("Труба"), tubes);
        // The kinds list TForm28 comes from menu N9, which is triggered below.
        Platform::Testing::onModal(QStringLiteral("TForm28"), [&](QDialog *) {
            Ui::TForm28 *kinds = Form28->ui();
            // The current kind decides which items the nested list shows.
            QVERIFY(DataModule6->nomenclature->locate(QStringLiteral("id"), fasteners));
            Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) {
                // Opened from a kind, the list carries that kind's id and still keeps the catalog
                // (Tag 0).
                QCOMPARE(Form3->PresetNomenclature, fasteners);
                QCOMPARE(Form3->Tag, 0);
                Dataset *ds = DataModule6->inventory_items;
                // Only the items of that kind.
                QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Болт"}));
                Platform::Testing::onModal(QStringLiteral("TForm7"), [&](QDialog *) {
                    // The new item's kind is preset; fill leaves it alone because Entry.kind is
                    // empty.
                    QCOMPARE(Form7->ui()->combo_nomenclature->currentText(), QStringLiteral("Крепёж"));
                    Entry e;
                    e.name = QStringLiteral("Винт");
                    fill(e);
                    Form7->ui()->Button1->click();
                });
                Form3->ui()->Button1->click();
                QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Болт", "Винт"}));
            });
            // The cell button of column 2 in the kinds grid opens the item list for the current
            // kind.
            kinds->DBGridEh1->clickCellButton(2);
            Dataset *ds = DataModule6->inventory_items;
            // After it closes, the item list leaves nothing behind: the dataset is closed, there
            // is no filter, and the preset is back to -1.
            QVERIFY(!ds->active());
            QVERIFY(!ds->filtered());
            QVERIFY(ds->filter().isEmpty());
            QCOMPARE(Form3->PresetNomenclature, -1);
        });
        Form1->item(QStringLiteral("N9"))->trigger();
        // 'Винт' was filed under the preset kind.
        QCOMPARE(count(QStringLiteral(
                     "select id_nom from cmn_inventory_items.inventory_items where marka='Винт'")),
                 fasteners);

        withItems([](Ui::TForm3 *list) {
            // From the menu, every item of every kind.
            QCOMPARE(DataModule6->inventory_items->recordCount(), 3);
            Platform::Testing::onModal(QStringLiteral("TForm7"), [](QDialog *) {
                // No preset, so no kind is selected and the item is stored with id_nom 0.
                QCOMPARE(Form7->ui()->combo_nomenclature->currentIndex(), -1);
                Entry e;
                e.name = QStringLiteral("Гвоздь");
                fill(e);
                Form7->ui()->Button1->click();
            });
            list->Button1->click();
        });
        QCOMPARE(count(QStringLiteral("select id_nom from cmn_inventory_items.inventory_items where "
                                      "marka='Гвоздь'")),
                 0);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void titleClicksToggleTheSort()
    {
        // The kinds make name order and kind order differ: Альфа is of Вид В, Бета of Вид А, and
        // Гамма of Вид Б.
        const int kindA = kind(QStringLiteral("Вид А")), kindB = kind(QStringLiteral("Вид Б")),
                  kindC = kind(QStringLiteral("Вид В"));
        item(QStringLiteral("Альфа"), kindC);
        const int beta = item(QStringLiteral("Бета"), kindA);
        item(QStringLiteral("Гамма"), kindB);
        withItems([&](Ui::TForm3 *list) {
            Dataset *ds = DataModule6->inventory_items;
            DBGrid *grid = list->DBGridEh1;
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Альфа", "Бета", "Гамма"}));
            // A real click on the title "Наименование".
            QHeaderView *header = grid->horizontalHeader();
            // A point 5 pixels inside section 0, halfway down the header.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            // A title click gives descending order when the current sort text lacks 'DESC' and
            // ascending when it holds it. The other column follows in ascending order as the
            // tie-break.
            QCOMPARE(ds->sort(), QStringLiteral("marka DESC, s_nom ASC"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Гамма", "Бета", "Альфа"}));
            grid->clickTitle(0);
            QCOMPARE(ds->sort(), QStringLiteral("marka, s_nom ASC"));
            grid->clickTitle(1);
            // By kind descending, Вид В, Вид Б, Вид А, which is Альфа, Гамма, Бета.
            QCOMPARE(ds->sort(), QStringLiteral("s_nom DESC, marka ASC"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Альфа", "Гамма", "Бета"}));
            grid->clickTitle(2); // "Себес.": nothing
            QCOMPARE(ds->sort(), QStringLiteral("s_nom DESC, marka ASC"));
            grid->clickTitle(0); // the sort text holds DESC
            QCOMPARE(ds->sort(), QStringLiteral("marka, s_nom ASC"));
            grid->clickTitle(1);
            // The first click gives 's_nom DESC'; the second sees DESC and goes ascending: Вид А,
            // Вид Б, Вид В.
            grid->clickTitle(1);
            QCOMPARE(ds->sort(), QStringLiteral("s_nom, marka ASC"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Бета", "Гамма", "Альфа"}));
            // Changing an item keeps the sort the user chose.
            QVERIFY(ds->locate(QStringLiteral("id"), beta));
            Platform::Testing::onModal(QStringLiteral("TForm7"),
                                       [](QDialog *) { Form7->ui()->Button1->click(); });
            list->Button2->click();
            // The save does not reset the order, and the cursor stays on 'Бета'.
            QCOMPARE(ds->sort(), QStringLiteral("s_nom, marka ASC"));
            QCOMPARE(Catalog::currentId(ds), beta);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void emptyListChangeAndDeleteDoNothing()
    {
        withItems([](Ui::TForm3 *list) {
            // With nothing listed, change, delete and the processes button open no window and show
            // no box.
            QVERIFY(DataModule6->inventory_items->isEmpty());
            list->Button2->click();
            list->Button3->click();
            list->DBGridEh1->clickCellButton(12);
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm3"}));
    }

    void deleteAndReferencedItemRefused()
    {
        // 'Труба' is the source of the process that makes 'Рама'; 'Уголок' is used nowhere.
        const int frame = item(QStringLiteral("Рама"));
        const int tube = item(QStringLiteral("Труба"), 0, 0);
        item(QStringLiteral("Уголок"), 0, 0);
        process(frame, tube);
        withItems([&](Ui::TForm3 *list) {
            Dataset *ds = DataModule6->inventory_items;
            QVERIFY(ds->locate(QStringLiteral("marka"), QStringLiteral("Уголок")));
            // No keeps the row.
            Platform::Testing::answerNext(QMessageBox::No);
            list->Button3->click();
            QCOMPARE(ds->recordCount(), 3);
            Platform::Testing::answerNext(QMessageBox::Yes);
            // Yes removes 'Уголок'.
            list->Button3->click();
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Рама", "Труба"}));
            // The source of a process: the server refuses, nothing is lost.
            QVERIFY(ds->locate(QStringLiteral("id"), tube));
            Platform::Testing::answerNext(QMessageBox::Yes);
            list->Button3->click();
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Рама", "Труба"}));
        });
        const auto boxes = Platform::Testing::shownBoxes();
        // Three confirmations, then the final error.
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes[0].text, QStringLiteral("Удалить строку?"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Удаление"));
        QCOMPARE(boxes[3].icon, Platform::Icon::Error);
        QVERIFY2(boxes[3].text.startsWith(QStringLiteral("Запись используется в других данных")),
                 qPrintable(boxes[3].text));
        // Only 'Уголок' went, and the process is intact.
        QCOMPARE(itemCount(), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from mnf_proc_tech.proc_tech")), 1);
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    void cellButtonShowsTheItemsProcesses()
    {
        // 'Рама' has two processes, 'Труба' one made from itself, and 'Стойка' none.
        const int frame = item(QStringLiteral("Рама"));
        const int tube = item(QStringLiteral("Труба"), 0, 0);
        const int stand = item(QStringLiteral("Стойка"));
        process(frame, tube);
        process(frame, tube);
        process(tube, tube);
        withItems([&](Ui::TForm3 *list) {
            QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), frame));
            Platform::Testing::onModal(QStringLiteral("TForm4"), [&](QDialog *) {
                // Opened for an item, the processes list has Tag 2 and that item's id.
                QCOMPARE(Form4->Tag, 2);
                QCOMPARE(Form4->ItemId, frame);
                QCOMPARE(DataModule6->proc_tech->recordCount(), 2); // only this item's
                // A new process from here is for the item already.
                Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *d) {
                    // A process added from here opens its card with Tag 11 and the item already
                    // filled in.
                    QCOMPARE(Form33->Tag, 11);
                    QCOMPARE(Form33->ui()->Edit2->text(), QStringLiteral("Рама"));
                    // "..." of the item made: the item list is open beneath, so the plain chooser
                    // chooses, and the list keeps its rows.
                    Platform::Testing::onModal(QStringLiteral("TForm303"), [&](QDialog *) {
                        // The chooser has its own dataset, Form303->inventory_items, so choosing
                        // does not move the list beneath, as the check after the cell button
                        // confirms.
                        QVERIFY(Form303->inventory_items->locate(QStringLiteral("id"), stand));
                        Form303->ui()->Button2->click();
                    });
                    // Button5 opens the chooser; the chosen item replaces the preset one.
                    Form33->ui()->Button5->click();
                    QCOMPARE(Form33->ItemId, stand);
                    QCOMPARE(Form33->ui()->Edit2->text(), QStringLiteral("Стойка"));
                    // Rejected, so nothing is saved.
                    d->reject();
                });
                // Button1 in the processes list adds a process.
                Form4->ui()->Button1->click();
            });
            // The cell button of column 12 opens the current item's processes.
            list->DBGridEh1->clickCellButton(12);
            // After the nested windows the item list is still open and still on 'Рама'.
            QVERIFY(DataModule6->inventory_items->active());
            QCOMPARE(Catalog::currentId(DataModule6->inventory_items), frame);
        });
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm3", "TForm4", "TForm33", "TForm303"}));
        // On closing, the processes list drops the item: Tag 0, filter off, table closed.
        QCOMPARE(Form4->Tag, 0);
        QVERIFY(!DataModule6->proc_tech->filtered());
        QVERIFY(!DataModule6->proc_tech->active());
    }

    void processesOfAnItemSearchOnlyAmongThem()
    {
        const int frame = item(QStringLiteral("Рама"));
        const int wideFrame = item(QStringLiteral("Рама широкая"));
        const int tube = item(QStringLiteral("Труба"), 0, 0);
        process(frame, tube, QStringLiteral("Сварная"));
        process(frame, tube, QStringLiteral("Гнутая"));
        process(wideFrame, tube);
        process(tube, tube);
        // A search left in the processes list from the menu.
        Windows::withProcesses([] { Fixture::type(Form4->ui()->Edit1, QStringLiteral("Рам")); });
        // The search text outlives the window, so the item's process list opens with 'Рам' already
        // typed.
        QCOMPARE(Form4->ui()->Edit1->text(), QStringLiteral("Рам"));
        withItems([&](Ui::TForm3 *list) {
            QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), frame));
            Platform::Testing::onModal(QStringLiteral("TForm4"), [&](QDialog *) {
                Dataset *ds = DataModule6->proc_tech;
                Ui::TForm4 *processes = Form4->ui();
                // The search narrows the item's processes; it never brings in another item's.
                QCOMPARE(sorted(Fixture::column(ds, "s_caption")), QStringList({"Гнутая", "Сварная"}));
                processes->Edit1->clear();
                QCOMPARE(sorted(Fixture::column(ds, "s_caption")), QStringList({"Гнутая", "Сварная"}));
                Fixture::type(processes->Edit1, QStringLiteral("Тр"));
                // No process of 'Рама' matches 'Тр', and the tube's own process is not brought in.
                QCOMPARE(ds->recordCount(), 0);
                processes->Edit1->clear();
                Fixture::type(processes->Edit1, QStringLiteral("Рама"));
                // 'Рама' matches both of its processes but not the one of 'Рама широкая'.
                QCOMPARE(ds->recordCount(), 2);
                processes->Edit1->clear();
            });
            list->DBGridEh1->clickCellButton(12);
        });
        // From the menu the list searches every process again.
        Windows::withProcesses([] {
            Fixture::type(Form4->ui()->Edit1, QStringLiteral("Рам"));
            // From the menu, 'Рам' matches the three processes whose item name holds it; only the
            // tube's is left out.
            QCOMPARE(DataModule6->proc_tech->recordCount(), 3);
            Form4->ui()->Edit1->clear();
            // All four with the search cleared.
            QCOMPARE(DataModule6->proc_tech->recordCount(), 4);
        });
    }

    void itemChooserOfTheProcessCardShowsNoProcessesButton()
    {
        const int frame = item(QStringLiteral("Рама"));
        const int stand = item(QStringLiteral("Стойка"));
        const int tube = item(QStringLiteral("Труба"), 0, 0);
        process(frame, tube);
        process(tube, tube);
        Windows::withProcesses([&] {
            Dataset *ds = DataModule6->proc_tech;
            // Puts the processes list on the process of 'Рама'.
            QVERIFY(ds->locate(QStringLiteral("id_inventory_items"), frame));
            Platform::Testing::onModal(QStringLiteral("TForm33"), [&](QDialog *d) {
                Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *) {
                    Ui::TForm3 *list = Form3->ui();
                    // Opened from the process card, the item list is a chooser with Tag 33 and no
                    // cell button in column 12.
                    QCOMPARE(Form3->Tag, 33);
                    QVERIFY(!list->DBGridEh1->columns().at(12).cellButton);
                    // A click where the button would be opens nothing and leaves the processes
                    // list beneath as it was.
                    list->DBGridEh1->clickCellButton(12);
                    QVERIFY(ds->active());
                    // Both processes are still listed; the list beneath was not refiltered.
                    QCOMPARE(ds->recordCount(), 2);
                    QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), stand));
                    list->Button2->click();
                });
                // Button5 opens the item chooser, and the chosen 'Стойка' lands in the card.
                Form33->ui()->Button5->click();
                QCOMPARE(Form33->ItemId, stand);
                d->reject();
            });
            // Button2 changes the current process by opening its card.
            Form4->ui()->Button2->click();
            QVERIFY(ds->active());
            QCOMPARE(ds->recordCount(), 2);
        });
        // Here the full item list TForm3 is the chooser, not TForm303.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm4", "TForm33", "TForm3"}));
        // Kept from the menu, the list shows the button again.
        withItems([](Ui::TForm3 *list) { QVERIFY(list->DBGridEh1->columns().at(12).cellButton); });
    }

    void chooseModeWritesThroughTheOpenersTarget()
    {
        const int frame = item(QStringLiteral("Рама"));
        const int tube = item(QStringLiteral("Труба"), 0, 0);
        process(frame, tube);
        SQL_EXEC(QStringLiteral(
                     "update cmn_inventory_items.inventory_items set ral=true, ral_cons=0.2 where id=%1")
                     .arg(frame));
        QStringList written;
        // Target 44 records the chosen row's id, trimmed name, s_identification, paint flag and
        // id_gds.
        Form3->ChooseTargets.set(44, [&](Dataset *row) {
            written << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(row->field(QStringLiteral("id")).asInt())
                           .arg(row->field(QStringLiteral("marka")).asString().trimmed(),
                                row->field(QStringLiteral("s_identification")).asString())
                           .arg(row->field(QStringLiteral("ral")).asBoolean() ? 1 : 0)
                           .arg(row->field(QStringLiteral("id_gds")).asInt());
        });
        // Chooser layout for tag 44, whose target is registered above.
        Form3->ChooseLayout(44);
        Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *d) {
            Ui::TForm3 *list = Form3->ui();
            QVERIFY(!list->Button1->isVisible() && !list->Button3->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Выбрать"));
            QVERIFY(list->Button2->isDefault());
            Dataset *ds = DataModule6->inventory_items;
            // 'Труба' is not made by any process.
            QVERIFY(ds->locate(QStringLiteral("id"), tube));
            list->Button2->click();
            // Choosing an item without a process is refused: the list stays open, nothing is
            // written, and the cursor does not move.
            QVERIFY(d->isVisible());
            QVERIFY(written.isEmpty());
            QCOMPARE(Catalog::currentId(ds), tube);
            QVERIFY(ds->locate(QStringLiteral("id"), frame));
            // Double-click also chooses. 'Рама' has a process, so the list closes.
            Windows::dblClickCurrent(list->DBGridEh1);
            QVERIFY(!d->isVisible());
        });
        Platform::showModal(Form3);
        // s_identification shows the unit 'шт', and id_gds is the source tube of the process.
        QCOMPARE(written, QStringList({QStringLiteral("%1|Рама|шт|1|%2").arg(frame).arg(tube)}));
        // takeShownBoxes empties the record, so the later isEmpty check counts only boxes shown
        // after this point.
        auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The refusal for 'Труба'.
        QCOMPARE(boxes[0].text, QStringLiteral("Техпроцесс не найден!"));
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        // pt_cnt is closed again once the chooser is done.
        QVERIFY(!Form3->pt_cnt->active());

        // Another opener's number takes any item; an unknown number chooses nothing.
        written.clear();
        // Tag 63 has no process check, so 'Труба' is taken.
        Form3->ChooseTargets.set(
            63, [&](Dataset *row) { written << row->field(QStringLiteral("marka")).asString(); });
        Form3->ChooseLayout(63);
        Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *d) {
            QVERIFY(DataModule6->inventory_items->locate(QStringLiteral("id"), tube));
            Form3->ui()->Button2->click();
            QVERIFY(!d->isVisible());
        });
        Platform::showModal(Form3);
        QCOMPARE(written, QStringList({"Труба"}));
        // No target for 99: Button2 does nothing and the list stays open.
        Form3->ChooseLayout(99);
        Platform::Testing::onModal(QStringLiteral("TForm3"), [&](QDialog *d) {
            Form3->ui()->Button2->click();
            QVERIFY(d->isVisible());
        });
        Platform::showModal(Form3);
        QCOMPARE(written, QStringList({"Труба"}));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());

        // The menu puts the list back into keeping the catalog.
        withItems([](Ui::TForm3 *list) {
            QCOMPARE(Form3->Tag, 0);
            QVERIFY(list->Button1->isVisible() && list->Button3->isVisible());
            QCOMPARE(list->Button2->text(), QStringLiteral("Изменить"));
        });
    }

    void theChooserListsItemsSearchesAndChooses()
    {
        const int frame = item(QStringLiteral("Рама сварная"));
        item(QStringLiteral("Рама О'Нила"));
        item(QStringLiteral("Лист"), 0, 0);
        int chosen = 0;
        QString chosenName;
        // The chooser's target 3, selected by setting Tag directly rather than through a layout
        // call.
        Form303->ChooseTargets.set(3, [&](Dataset *row) {
            chosen = row->field(QStringLiteral("id")).asInt();
            chosenName = row->field(QStringLiteral("marka")).asString().trimmed();
        });
        Form303->Tag = 3;
        Platform::Testing::onModal(QStringLiteral("TForm303"), [&](QDialog *d) {
            Ui::TForm303 *list = Form303->ui();
            Dataset *ds = Form303->inventory_items;
            // Showing the chooser opens its own dataset.
            QVERIFY(ds->active());
            QCOMPARE(ds->sort(), QStringLiteral("marka, s_nom ASC"));
            // The placeholder item 0 is not offered.
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Лист", "Рама О'Нила", "Рама сварная"}));
            Fixture::type(list->Edit1, QStringLiteral("ама"));
            // Unlike the item list, the chooser's filter has no tp_cnt condition.
            QCOMPARE(ds->filter(), QStringLiteral("marka like '%ама%'"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Рама О'Нила", "Рама сварная"}));
            list->Edit1->clear();
            Fixture::type(list->Edit1, QStringLiteral("О'"));
            QCOMPARE(Fixture::column(ds, "marka"), QStringList({"Рама О'Нила"}));
            list->Edit1->clear();
            // Clearing switches the filter off altogether.
            QVERIFY(!ds->filtered());
            QCOMPARE(ds->recordCount(), 3);
            list->DBGridEh1->clickTitle(0);
            // Descending by name, so 'Рама сварная' comes first.
            QCOMPARE(ds->sort(), QStringLiteral("marka DESC, s_nom ASC"));
            QVERIFY(ds->locate(QStringLiteral("id"), frame));
            // From the first row, Down moves to the second and Up back to 'Рама сварная'.
            QTest::keyClick(list->Edit1, Qt::Key_Down);
            QTest::keyClick(list->Edit1, Qt::Key_Up);
            list->Button2->click();
            QVERIFY(!d->isVisible());
        });
        Platform::showModal(Form303);
        QCOMPARE(chosen, frame);
        QCOMPARE(chosenName, QStringLiteral("Рама сварная"));
        // The chooser's dataset is closed after the window closes.
        QVERIFY(!Form303->inventory_items->active());
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }
};

QTEST_MAIN(TestItems)
#include "tst_items.moc"
