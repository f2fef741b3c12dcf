// The platform layer: message boxes, modal windows, the handler wrapper, the program's end.
#include "data/DbError.h"
#include "ui/Forms.h"
#include "ui/Platform.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A small form with one edit and one button. It records the typed text and counts its activations,
// so the platform tests can watch what happened.
class TFormTest final : public TFormBase
{
    Q_OBJECT
public:
    TFormTest()
    {
        resize(200, 100);
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Button1 = new QPushButton(QStringLiteral("OK"), this);
        Button1->setObjectName(QStringLiteral("Button1"));
        // The click goes through Platform::handler, so an exception from Button1Click becomes a
        // box instead of escaping the event loop.
        connect(Button1, &QPushButton::clicked, this, Platform::handler(this, &TFormTest::Button1Click));
        // The conventions are applied once the children exist. modalWindowRunsItsScript checks the
        // resulting flags, size limits and icon.
        applyConventions();
    }
    // nestedModalReactivatesTheOpener counts on this counter: the opener is activated again when a
    // nested window returns.
    void FormActivate() override { ++activations; }
    // "bad" throws before done(), so the form stays open. "ask" puts a delete question. Any other
    // text, and "ask" answered No, still closes the form as Accepted.
    void Button1Click()
    {
        typed = Edit1->text();
        if (typed == QLatin1String("bad"))
            throw DbError(QStringLiteral("server said no"));
        if (typed == QLatin1String("ask") && Platform::askDelete(QStringLiteral("Удалить?")))
            typed = QStringLiteral("deleted");
        done(QDialog::Accepted);
    }
    QLineEdit *Edit1;
    QPushButton *Button1;
    QString typed;
    int activations = 0;
};

} // namespace

class TestPlatform final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function. It turns on testing mode and clears the recorded boxes,
    // modals and counters, so each test counts from zero.
    void init()
    {
        Platform::Testing::setEnabled(true);
        Platform::Testing::reset();
    }

    // kind selects the branch of the switch in messageKinds. yesNo marks the kinds that ask a
    // question and return the answer.
    void messageKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("yesNo");
        QTest::newRow("error") << 0 << "Ошибка" << int(Platform::Icon::Error) << false;
        QTest::newRow("delete") << 1 << "Удаление" << int(Platform::Icon::Question) << true;
        QTest::newRow("shortage") << 2 << "Запрос" << int(Platform::Icon::Question) << true;
        QTest::newRow("notice") << 3 << "Сообщение" << int(Platform::Icon::Information) << false;
        QTest::newRow("warning") << 4 << "Внимание" << int(Platform::Icon::Warning) << true;
    }
    void messageKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(bool, yesNo);
        const QString text = QStringLiteral("текст");
        // Each kind is shown twice, once with a scripted Yes and once with a scripted No. Kinds
        // without a question leave result false, and it is not compared.
        for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
            Platform::Testing::answerNext(answer);
            bool result = false;
            switch (kind) {
            case 0:
                Platform::showError(text);
                break;
            case 1:
                result = Platform::askDelete(text);
                break;
            case 2:
                result = Platform::askShortage(text);
                break;
            case 3:
                Platform::showNotice(text);
                break;
            case 4:
                result = Platform::askWarning(text);
                break;
            }
            if (yesNo)
                QCOMPARE(result, answer == QMessageBox::Yes);
        }
        // One box is recorded for each answer. The first one is checked for text, caption, icon
        // and buttons.
        const auto boxes = Platform::Testing::takeShownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, text);
        QCOMPARE(boxes[0].caption, caption);
        QCOMPARE(int(boxes[0].icon), icon);
        // A No button in the mask marks a yes/no box.
        QCOMPARE(bool(boxes[0].buttons & QMessageBox::No), yesNo);
        QVERIFY(boxes[0].scripted);
    }

    // With no scripted answer, the box is recorded as not scripted and its default answer is
    // returned: Yes for the shortage question.
    void unscriptedBoxIsRecorded()
    {
        QVERIFY(Platform::askShortage(QStringLiteral("?"))); // default Yes
        QVERIFY(!Platform::Testing::shownBoxes().first().scripted);
        // Risky questions default to No.
        QVERIFY(!Platform::askDelete(QStringLiteral("?")));
        QVERIFY(!Platform::askWarning(QStringLiteral("?")));
        // The last recorded box is the warning question, and it was answered No by default.
        QCOMPARE(Platform::Testing::shownBoxes().last().answer, QMessageBox::No);
    }

    // The script is keyed by the class name and runs while the dialog is shown. The click closes
    // the dialog through done(Accepted).
    void modalWindowRunsItsScript()
    {
        TFormTest form;
        Platform::Testing::onModal(QStringLiteral("TFormTest"), [](QDialog *d) {
            QVERIFY(d->isVisible());
            d->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("5"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        QCOMPARE(Platform::showModal(&form), int(QDialog::Accepted));
        QCOMPARE(form.typed, QStringLiteral("5"));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.activations, 1);
        // Every modal shown is recorded by class name, in order.
        QCOMPARE(Platform::Testing::shownModals(), QStringList({"TFormTest"}));
        QVERIFY(Platform::Testing::unscriptedModals().isEmpty());
        // Conventions: resizable with minimise/maximise, the icon.
        QVERIFY((form.windowFlags() & Qt::WindowMinMaxButtonsHint) == Qt::WindowMinMaxButtonsHint);
        QVERIFY(form.minimumSize() != form.maximumSize());
        QVERIFY(!form.windowIcon().isNull());
    }

    // The outer script registers a new script under the same class name before opening the inner
    // form. So the inner form is closed with 7, and the outer one is left open by its own script.
    void nestedModalReactivatesTheOpener()
    {
        TFormTest outer, inner;
        Platform::Testing::onModal(QStringLiteral("TFormTest"), [&inner](QDialog *) {
            Platform::Testing::onModal(QStringLiteral("TFormTest"), [](QDialog *d) { d->done(7); });
            QCOMPARE(Platform::showModal(&inner), 7);
        });
        QCOMPARE(Platform::showModal(&outer), 0); // left open by its script: closed with 0
        QCOMPARE(outer.activations, 2);           // shown, then again when the inner one returned
        QCOMPARE(inner.activations, 1);
    }

    // With no script registered, showModal returns 0 at once and records the class name as
    // unscripted.
    void unscriptedModalReturnsAtOnce()
    {
        TFormTest form;
        QCOMPARE(Platform::showModal(&form), 0);
        QCOMPARE(Platform::Testing::unscriptedModals(), QStringList({"TFormTest"}));
    }

    // The click throws DbError inside the handler. The wrapper shows its text as an error box, and
    // done() is never reached.
    void handlerErrorsAreShownNotThrown()
    {
        TFormTest form;
        form.show();
        form.Edit1->setText(QStringLiteral("bad"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const auto boxes = Platform::Testing::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("server said no"));
        QCOMPARE(boxes[0].icon, Platform::Icon::Error);
        QVERIFY(form.isVisible()); // the action stopped
        // guard shows InputError under the same error caption.
        Platform::guard([] { throw InputError(QStringLiteral("Неверное число")); });
        QCOMPARE(Platform::Testing::shownBoxes().last().caption, QStringLiteral("Ошибка"));
        // Even a thrown int produces a box: the click, the InputError and the int make three.
        Platform::guard([] { throw 42; });
        QCOMPARE(Platform::Testing::shownBoxes().size(), 3);
    }

    // The answer scripted before the click reaches askDelete inside the handler, so typed becomes
    // "deleted".
    void answersReachTheHandler()
    {
        TFormTest form;
        form.show();
        form.Edit1->setText(QStringLiteral("ask"));
        Platform::Testing::answerNext(QMessageBox::Yes);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.typed, QStringLiteral("deleted"));
    }

    // In testing mode terminate is only counted, and the program goes on running.
    void terminateIsObserved()
    {
        Platform::terminate();
        QCOMPARE(Platform::Testing::terminateCount(), 1);
        QVERIFY(!Platform::terminated());
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
