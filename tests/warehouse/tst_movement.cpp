// Stock movement: the transfer window TForm73 and the movement journal TForm74.
#include "app/Unit1.h"
#include "data/Numbers.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit73.h"
#include "ui_Unit74.h"
#include "warehouse/Unit73.h"
#include "warehouse/Unit74.h"

#include <QAction>

namespace {

const QString RawFamily = QStringLiteral("type =1 OR type =2");

QString stockText(int warehouse, int item, int colour = 0)
{
    return Fixture::scalar(QStringLiteral("select coalesce(string_agg(count::numeric(15,4) || '/' || "
                                          "reserve::numeric(15,4) || '/' || price::numeric(15,2), ';' order "
                                          "by id), '-') from stk_stocks.stock where id_stock=%1 and id_ii=%2 "
                                          "and id_ral=%3")
                               .arg(warehouse)
                               .arg(item)
                               .arg(colour))
        .toString();
}

int moves()
{
    return Fixture::scalar(QStringLiteral("select count(*) from stk_stocks.stk_move")).toInt();
}

// Opens the transfer window for the stock row, as the raw-material warehouse does, and runs `inWindow`.
void transfer(int row, const std::function<void(Ui::TForm73 *)> &inWindow)
{
    Dataset *ds = DataModule6->stock;
    ds->open();
    QVERIFY(ds->locate(QStringLiteral("id"), row));
    Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *) { inWindow(Form73->ui()); });
    Form73->showFor(36, ds, RawFamily);
    QVERIFY(!Form73->Stock->active()); // the opener's part closes what it opened
    QVERIFY(!Form73->Stock->filtered());
    ds->close();
}

void chooseTarget(Ui::TForm73 *w, const QString &warehouse)
{
    const int index = w->cb_stock->findText(warehouse);
    w->cb_stock->setCurrentIndex(index);
    Q_EMIT w->cb_stock->activated(index);
}

} // namespace

class TestMovement final : public WindowsTestCase
{
    Q_OBJECT
    int m_raw = 0, m_blanks = 0, m_other = 0, m_finished = 0, m_sheet = 0;

private Q_SLOTS:
    void init()
    {
        DbTestCase::init();
        m_raw = Fixture::department(QStringLiteral("Склад сырья"), 2);
        m_blanks = Fixture::department(QStringLiteral("Склад заготовок"), 1);
        m_other = Fixture::department(QStringLiteral("Склад сырья №2"), 2);
        m_finished = Fixture::department(QStringLiteral("Склад ГП"), 0);
        m_sheet = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
    }

    void openingShowsTheRowAndTheFamily()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"),
                                          QStringLiteral("92.5"));
        Fixture::stockRow(m_blanks, m_sheet, QStringLiteral("4"), QStringLiteral("1"));
        transfer(row, [&](Ui::TForm73 *w) {
            QCOMPARE(w->GroupBox1->title(), QStringLiteral("Лист 2 мм"));
            QCOMPARE(w->DBText1->text(), QStringLiteral("Склад сырья"));
            QCOMPARE(w->DBText2->text(), QStringLiteral("7"));
            QCOMPARE(w->Edit1->text(), QStringLiteral("7"));
            QCOMPARE(w->cb_stock->currentIndex(), -1);
            QStringList targets;
            for (int i = 0; i < w->cb_stock->count(); ++i)
                targets << w->cb_stock->itemText(i);
            targets.sort();
            // The finished-goods warehouse is of another family.
            QCOMPARE(targets, QStringList({"Склад заготовок", "Склад сырья", "Склад сырья №2"}));
            chooseTarget(w, QStringLiteral("Склад заготовок"));
            QCOMPARE(w->DBText3->text(), QStringLiteral("3"));
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            QCOMPARE(w->DBText3->text(), QStringLiteral("0"));
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void transfersThereAndBack()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"),
                                          QStringLiteral("92.5"));
        // The whole free quantity (the preset) into a warehouse that never held the item.
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            w->Button1->click();
            QVERIFY(!Form73->isVisible());
        });
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("3.0000/3.0000/92.50"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("7.0000/0.0000/92.50"));
        // Part of it back into the row it came from: quantity only, the price stays.
        Fixture::exec(QStringLiteral("update stk_stocks.stock set price=100 where id_stock=%1").arg(m_other));
        const int back =
            Fixture::scalar(QStringLiteral("select id from stk_stocks.stock where id_stock=%1").arg(m_other))
                .toInt();
        transfer(back, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья"));
            w->Edit1->setText(QStringLiteral("2,5"));
            w->Button1->click();
        });
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("5.5000/3.0000/92.50"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("4.5000/0.0000/100.00"));
        QCOMPARE(moves(), 1 + 2 + 2); // the first row, then two moves a transfer
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }

    void wholeFreeQuantityMoves_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("free");
        // The stock keeps 6 places: the preset is moved as it stands, not rounded to 4 up (more than
        // is free) or down (a remainder left behind).
        QTest::newRow("six places") << "10.123456"
                                    << "7.123456";
        QTest::newRow("five places") << "10.12344"
                                     << "7.12344";
        QTest::newRow("whole") << "10"
                               << "7";
    }

    void wholeFreeQuantityMoves()
    {
        QFETCH(QString, count);
        QFETCH(QString, free);
        const int row = Fixture::stockRow(m_raw, m_sheet, count, QStringLiteral("3"));
        transfer(row, [&](Ui::TForm73 *w) {
            QCOMPARE(Numbers::readNumber(w->Edit1->text()), Numbers::readNumber(free));
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            w->Button1->click();
            QVERIFY(!Form73->isVisible());
        });
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        const auto freeIn = [&](int warehouse) {
            return Fixture::scalar(QStringLiteral("select (count - reserve)::float8 from stk_stocks.stock "
                                                  "where id_stock=%1 and id_ii=%2")
                                       .arg(warehouse)
                                       .arg(m_sheet))
                .toDouble();
        };
        QCOMPARE(freeIn(m_raw), 0.0);
        QCOMPARE(freeIn(m_other), free.toDouble());
    }

    void finishedGoodsKeepTheirColour()
    {
        const int paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
        const int painted =
            Fixture::scalar(QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count, price, "
                                           "gds_price, job_price, ral_price, id_ral) values (%1, %2, 6, "
                                           "310, 225, 61, 24, %3) returning id")
                                .arg(m_finished)
                                .arg(m_sheet)
                                .arg(paint))
                .toInt();
        const int target = Fixture::department(QStringLiteral("Склад ГП №2"), 0);
        Fixture::stockRow(target, m_sheet, QStringLiteral("1")); // unpainted, another row
        Dataset *ds = DataModule6->stock;
        const QString kept = ds->sql();
        ds->setSql(QString(kept).replace(QStringLiteral("(d.\"type\" =2 or d.\"type\" =1)"),
                                         QStringLiteral("d.\"type\" =0")));
        ds->open();
        QVERIFY(ds->locate(QStringLiteral("id"), painted));
        Platform::Testing::onModal(QStringLiteral("TForm73"), [&](QDialog *) {
            chooseTarget(Form73->ui(), QStringLiteral("Склад ГП №2"));
            // The target holds none in this colour: its unpainted row is another product.
            QCOMPARE(Form73->ui()->DBText3->text(), QStringLiteral("0"));
            Form73->ui()->Edit1->setText(QStringLiteral("4"));
            Form73->ui()->Button1->click();
        });
        Form73->showFor(50, ds, QStringLiteral("type =1 OR type =0"));
        ds->close();
        ds->setSql(kept);
        QCOMPARE(stockText(target, m_sheet, paint), QStringLiteral("4.0000/0.0000/310.00"));
        QCOMPARE(stockText(target, m_sheet), QStringLiteral("1.0000/0.0000/0.00"));
        QCOMPARE(
            Fixture::scalar(QStringLiteral("select gds_price || '/' || job_price || '/' || ral_price from "
                                           "stk_stocks.stock where id_stock=%1 and id_ral=%2")
                                .arg(target)
                                .arg(paint))
                .toString(),
            QStringLiteral("225.0000/61.0000/24.0000"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        const QString more = QStringLiteral("Недостаточно ресурсов для передачи!");
        const QString none = QStringLiteral("Укажите количество для перемещения больше нуля!");
        QTest::newRow("reserved pieces") << "Склад сырья №2"
                                         << "8" << more;
        QTest::newRow("zero") << "Склад сырья №2"
                              << "0" << none;
        QTest::newRow("negative") << "Склад сырья №2"
                                  << "-1" << none;
        QTest::newRow("unreadable") << "Склад сырья №2"
                                    << "1,2,3" << none;
        QTest::newRow("empty") << "Склад сырья №2"
                               << "" << none;
        QTest::newRow("same warehouse") << "Склад сырья"
                                        << "1"
                                        << "Склад прихода совпадает со складом списания!";
        QTest::newRow("no target") << ""
                                   << "1"
                                   << "Выберите склад прихода!";
    }
    void refusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"));
        const int before = moves();
        transfer(row, [&](Ui::TForm73 *w) {
            if (!target.isEmpty())
                chooseTarget(w, target);
            w->Edit1->setText(quantity);
            w->Button1->click();
            QVERIFY(Form73->isVisible());
        });
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, message);
        QCOMPARE(boxes[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("10.0000/3.0000/0.00"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("-"));
        QCOMPARE(moves(), before);
        QVERIFY(!DataModule6->ADO_DB->inTransaction());
    }

    // Another storekeeper moves the free pieces while the window is open.
    void freeStockTakenMeanwhile()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"), QStringLiteral("3"));
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            Fixture::adminExec(QStringLiteral("update stk_stocks.stock set reserve=8 where id=%1").arg(row));
            w->Button1->click(); // 7 are no longer free
        });
        QCOMPARE(Platform::Testing::shownBoxes().value(0).text,
                 QStringLiteral("Недостаточно ресурсов для передачи!"));
        QCOMPARE(stockText(m_raw, m_sheet), QStringLiteral("10.0000/8.0000/0.00"));
        QCOMPARE(stockText(m_other, m_sheet), QStringLiteral("-"));
    }

    void journalOfAllAndOfOneWarehouse()
    {
        const int row = Fixture::stockRow(m_raw, m_sheet, QStringLiteral("10"));
        transfer(row, [&](Ui::TForm73 *w) {
            chooseTarget(w, QStringLiteral("Склад сырья №2"));
            w->Edit1->setText(QStringLiteral("4"));
            w->Button1->click();
        });
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            Dataset *ds = Form74->stock;
            QVERIFY(j->CheckBox1->isChecked());
            QVERIFY(!j->cb_stock->isEnabled());
            QCOMPARE(Fixture::column(ds, "yesno"), QStringList({"Приход", "Расход", "Приход"}));
            QCOMPARE(Fixture::column(ds, "s_caption"),
                     QStringList({"Склад сырья", "Склад сырья", "Склад сырья №2"}));
            QCOMPARE(Fixture::column(ds, "all_cnt"), QStringList({"10", "6", "4"}));
            DatasetModel *model = j->DBGridEh1->datasetModel();
            QCOMPARE(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(255, 238, 238));
            QCOMPARE(model->data(model->index(2, 0), Qt::BackgroundRole).value<QColor>(),
                     QColor(238, 255, 238));
            j->CheckBox1->click();
            QVERIFY(j->cb_stock->isEnabled());
            const int index = j->cb_stock->findText(QStringLiteral("Склад сырья №2"));
            j->cb_stock->setCurrentIndex(index);
            Q_EMIT j->cb_stock->activated(index);
            QCOMPARE(Fixture::column(ds, "cnt"), QStringList({"4"}));
            j->CheckBox1->click(); // "Все" restores the full list
            QCOMPARE(ds->recordCount(), 3);
        });
        Form1->item(QStringLiteral("N33"))->trigger();
        QVERIFY(!Form74->stock->active());
        // The next opening forgets the warehouse: unticking "Все" with the box empty filters nothing
        // until a warehouse is chosen.
        Platform::Testing::onModal(QStringLiteral("TForm74"), [&](QDialog *) {
            Ui::TForm74 *j = Form74->ui();
            QCOMPARE(j->cb_stock->currentIndex(), -1);
            j->CheckBox1->click();
            QVERIFY(j->cb_stock->isEnabled());
            QCOMPARE(Form74->stock->recordCount(), 3);
            const int index = j->cb_stock->findText(QStringLiteral("Склад сырья"));
            j->cb_stock->setCurrentIndex(index);
            Q_EMIT j->cb_stock->activated(index);
            QCOMPARE(Fixture::column(Form74->stock, "cnt"), QStringList({"10", "-4"}));
        });
        Form1->item(QStringLiteral("N33"))->trigger();
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TForm73", "TForm74", "TForm74"}));
    }
};

QTEST_MAIN(TestMovement)
#include "tst_movement.moc"
