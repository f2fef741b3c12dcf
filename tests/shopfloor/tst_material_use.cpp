// Material use of a shift record: TForm24 against the norm and the batches.
#include "shopfloor/Unit24.h"
#include "tests/fixture/Fixture.h"
#include "tests/fixture/Windows.h"
#include "ui_Unit24.h"

namespace {

using Windows::MaterialRecord;
using Windows::materialRecord;

// Opens the window for the record, chooses the material, checks the proposal, types and saves.
void useMaterial(const MaterialRecord &r, int material, const QString &proposed, const QString &typed)
{
    // Handler for the material window: chooses the material by caption, the paint by RAL 3020 and
    // anything else by Лист 2 мм, and checks Edit7 holds the proposed quantity before typing.
    Platform::Testing::onModal(QStringLiteral("TForm24"), [=](QDialog *) {
        Ui::TForm24 *w = Form24->ui();
        const int index = w->LCB_id_gds_use->findText(material == r.paint ? QStringLiteral("RAL 3020")
                                                                          : QStringLiteral("Лист 2 мм"));
        QVERIFY(index >= 0);
        w->LCB_id_gds_use->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice,
        // so it is emitted by hand to have the window fill its proposal.
        Q_EMIT w->LCB_id_gds_use->activated(index);
        QCOMPARE(w->Edit7->text(), proposed);
        // A null typed keeps the proposal as the saved quantity.
        if (!typed.isNull())
            w->Edit7->setText(typed);
        w->Button1->click();
    });
    // Opens the window for the record's id and product with "10"; the handler runs while it is
    // shown.
    Form24->showForRecord(r.id, r.product, QStringLiteral("10"));
}

// Lists each smena_gds_use row of the record as material id and quantity to three decimals, in id
// order; '-' when the record has none.
QString used(const MaterialRecord &r)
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
        // materialRecord takes the released and the on-hand quantity as text.
        const MaterialRecord r = materialRecord(QStringLiteral("20"), QStringLiteral("100"));
        // The norm proposal is 5; 3 is saved.
        useMaterial(r, r.material, QStringLiteral("5"), QStringLiteral("3"));
        // The next proposal is the norm less what is saved: 5 − 3 = 2, saved as proposed.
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

    // The norm rows type 6 over a proposal of 5 and get the norm question; the batch rows release
    // 4 with 4 on hand and type 5. Yes saves the capped amount, 5 or 4, and No saves nothing.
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
        const MaterialRecord r = materialRecord(released, onHand);
        Platform::Testing::answerNext(QMessageBox::StandardButton(answer));
        // Typed 5 against a batch of 4, or 6 against a norm of 5.
        useMaterial(r, r.material, QStringLiteral("5"),
                    onHand == QLatin1String("4") ? QStringLiteral("5") : QStringLiteral("6"));
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, question);
        // Both questions carry the same caption.
        QCOMPARE(boxes[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(used(r),
                 saved.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1:%2").arg(r.material).arg(saved));
    }

    void refusals()
    {
        const MaterialRecord r = materialRecord(QStringLiteral("20"), QStringLiteral("100"));
        // Typing 0 is refused; the window is then opened a second time and saved with no material
        // chosen.
        useMaterial(r, r.material, QStringLiteral("5"), QStringLiteral("0"));
        Platform::Testing::onModal(QStringLiteral("TForm24"),
                                   [](QDialog *) { Form24->ui()->Button1->click(); });
        Form24->showForRecord(r.id, r.product, QStringLiteral("10"));
        const auto boxes = Platform::Testing::shownBoxes();
        // One box per refused save, and neither saved a row.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QStringLiteral("Расход ТМЦ не может быть 0!"));
        QCOMPARE(boxes[1].text, QStringLiteral("Все поля должны быть заполнены!"));
        QCOMPARE(used(r), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestMaterialUse)
#include "tst_material_use.moc"
