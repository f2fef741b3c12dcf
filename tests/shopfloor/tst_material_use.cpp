// Material use of a shift record: TForm24 against the norm and the batches.
#include "shopfloor/Unit24.h"
#include "tests/fixture/Fixture.h"
#include "ui_Unit24.h"

namespace {

struct Record
{
    int id = 0, product = 0, material = 0, paint = 0;
};

// A record of 10 pieces on a painted line of a product using 0.5 of sheet and 0.2 of paint a piece;
// `released` of the sheet released for the line from a warehouse holding `onHand`.
Record makeRecord(const QString &released, const QString &onHand)
{
    Record r;
    const int store = Fixture::department(QStringLiteral("Склад сырья"), 2);
    r.material = Fixture::item(QStringLiteral("Лист 2 мм"), 0);
    r.paint = Fixture::item(QStringLiteral("RAL 3020"), 3);
    r.product =
        Fixture::scalar(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_type, "
                                       "id_msm, massa, ral, ral_cons) values ('Полка', 2, 4, 0.5, true, "
                                       "0.2) returning id"))
            .toInt();
    const int pt =
        Fixture::scalar(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, "
                                       "id_inventory_items, id_gds) values ('ТП', %1, %2) returning id")
                            .arg(r.product)
                            .arg(r.material))
            .toInt();
    const int type =
        Fixture::scalar(QStringLiteral("insert into mnf_operation.operation_type(s_caption) values "
                                       "('Рубка') returning id"))
            .toInt();
    const int op =
        Fixture::scalar(QStringLiteral("insert into mnf_operation.operation(id_proc_tech, id_type, "
                                       "id_state, price, orderby) values (%1, %2, 1, 10, 1) returning id")
                            .arg(pt)
                            .arg(type))
            .toInt();
    const int worker = Fixture::scalar(QStringLiteral("insert into cmn_contractor.person(s_caption) values "
                                                      "('Иванов И. И.') returning id"))
                           .toInt();
    const int doc =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_doc(id_jur_person, id_person) values "
                                       "(7777, %1) returning id")
                            .arg(worker))
            .toInt();
    const int line =
        Fixture::scalar(QStringLiteral("insert into mnf_app.app_spec(id_app_doc, id_ii, cnt, id_ral, "
                                       "id_gds, state) values (%1, %2, 10, %3, %4, 2) returning id")
                            .arg(doc)
                            .arg(r.product)
                            .arg(r.paint)
                            .arg(r.material))
            .toInt();
    Fixture::stockRow(store, r.material, onHand, released);
    Fixture::exec(
        QStringLiteral("insert into stk_stocks.spec_out(id_gds, id_stock, cnt_gds, id_app_spec) values "
                       "(%1, %2, %3, %4)")
            .arg(r.material)
            .arg(store)
            .arg(released)
            .arg(line));
    r.id = Fixture::scalar(
               QStringLiteral("insert into accounts_dep.smena(data, i_id, o_id, w_id, kol_vo, time, "
                              "id_doc_item) values (current_date, %1, %2, %3, 10, 8, %4) returning id")
                   .arg(r.product)
                   .arg(op)
                   .arg(worker)
                   .arg(line))
               .toInt();
    return r;
}

// Opens the window for the record, chooses the material, checks the proposal, types and saves.
void useMaterial(const Record &r, int material, const QString &proposed, const QString &typed)
{
    Platform::Testing::onModal(QStringLiteral("TForm24"), [=](QDialog *) {
        Ui::TForm24 *w = Form24->ui();
        const int index = w->LCB_id_gds_use->findText(material == r.paint ? QStringLiteral("RAL 3020")
                                                                          : QStringLiteral("Лист 2 мм"));
        QVERIFY(index >= 0);
        w->LCB_id_gds_use->setCurrentIndex(index);
        Q_EMIT w->LCB_id_gds_use->activated(index);
        QCOMPARE(w->Edit7->text(), proposed);
        if (!typed.isNull())
            w->Edit7->setText(typed);
        w->Button1->click();
    });
    Form24->showForRecord(r.id, r.product, QStringLiteral("10"));
}

QString used(const Record &r)
{
    return Fixture::scalar(QStringLiteral("select coalesce(string_agg(id_gds_use::int || ':' || "
                                          "f_qty_use::numeric(10,3), ' ' order by id), '-') from "
                                          "accounts_dep.smena_gds_use where id_smena=%1")
                               .arg(r.id))
        .toString();
}

} // namespace

class TestMaterialUse final : public WindowsTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void theNormLessWhatIsEntered()
    {
        const Record r = makeRecord(QStringLiteral("20"), QStringLiteral("100"));
        useMaterial(r, r.material, QStringLiteral("5"), QStringLiteral("3"));
        useMaterial(r, r.material, QStringLiteral("2"), QString());
        QCOMPARE(used(r), QStringLiteral("%1:3.000 %1:2.000").arg(r.material));
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        // The paint's norm is the product's paint use per piece (none is in stock: nothing saved).
        Platform::Testing::answerNext(QMessageBox::No);
        useMaterial(r, r.paint, QStringLiteral("2"), QString());
        QCOMPARE(
            Platform::Testing::shownBoxes().value(0).text,
            QStringLiteral("Расход ТМЦ не может быть больше партии! Расходовать весь остаток по партии?"));
        QCOMPARE(used(r), QStringLiteral("%1:3.000 %1:2.000").arg(r.material));
    }

    void overTheNormOrTheBatch_data()
    {
        QTest::addColumn<QString>("released");
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("saved");
        const QString norm = QStringLiteral(
            "Расход ТМЦ не может быть больше остатка по партии! Расходовать весь остаток по партии?");
        const QString batch =
            QStringLiteral("Расход ТМЦ не может быть больше партии! Расходовать весь остаток по партии?");
        QTest::newRow("6 over a norm of 5, Yes") << "20"
                                                 << "100" << int(QMessageBox::Yes) << norm << "5.000";
        QTest::newRow("6 over a norm of 5, No") << "20"
                                                << "100" << int(QMessageBox::No) << norm << "";
        // 4 released and nothing else free at that warehouse.
        QTest::newRow("a batch of 4, Yes") << "4"
                                           << "4" << int(QMessageBox::Yes) << batch << "4.000";
        QTest::newRow("a batch of 4, No") << "4"
                                          << "4" << int(QMessageBox::No) << batch << "";
    }
    void overTheNormOrTheBatch()
    {
        QFETCH(QString, released);
        QFETCH(QString, onHand);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, saved);
        const Record r = makeRecord(released, onHand);
        Platform::Testing::answerNext(QMessageBox::StandardButton(answer));
        useMaterial(r, r.material, QStringLiteral("5"),
                    onHand == QLatin1String("4") ? QStringLiteral("5") : QStringLiteral("6"));
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, question);
        QCOMPARE(boxes[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(used(r),
                 saved.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1:%2").arg(r.material).arg(saved));
    }

    void refusals()
    {
        const Record r = makeRecord(QStringLiteral("20"), QStringLiteral("100"));
        useMaterial(r, r.material, QStringLiteral("5"), QStringLiteral("0"));
        Platform::Testing::onModal(QStringLiteral("TForm24"),
                                   [](QDialog *) { Form24->ui()->Button1->click(); });
        Form24->showForRecord(r.id, r.product, QStringLiteral("10"));
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QStringLiteral("Расход ТМЦ не может быть 0!"));
        QCOMPARE(boxes[1].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(used(r), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestMaterialUse)
#include "tst_material_use.moc"
