/*
 * Edits either the quantity (Tag 1) or the price (any other Tag) of the current line in Form62's
 * purchase_spec and writes it back. The new value goes into one UPDATE, run inside an Action only
 * after Form62->lockRequest() returns 0. The UPDATE only touches a line whose state is below 2.
 * Either way the list is reopened at the record number it had, and a refused write shows an error
 * instead of accepting.
 */
#include "purchasing/Unit66.h"

#include "data/Action.h"
#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "purchasing/Unit62.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit66.h"

TForm66 *Form66 = nullptr;

TForm66::TForm66(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm66>())
{
    m_ui->setupUi(this);
    Catalog::commaForPoint(m_ui->Edit1);
    // The need a quantity may not fall below and the price are both numeric(15,4).
    Catalog::bindColumn(m_ui->Edit1, "stk_purchase.purchase_spec.gds_price");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm66::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm66::~TForm66() = default;

void TForm66::Button1Click()
{
    if (m_ui->Edit1->text().trimmed().isEmpty()) {
        Platform::showError(QStringLiteral("Цена не может быть 0"));
        return;
    }
    // The line comes from Form62's list, so that form must exist with its list positioned on the
    // line to change.
    Dataset *lines = Form62->purchase_spec;
    if (!lines->active() || lines->isEmpty())
        return;
    const int line = Catalog::currentId(lines);
    const int recNo = lines->recNo();
    QString statement;
    if (Tag == 1) {
        double count = 0;
        Catalog::positiveField(m_ui->Edit1, QStringLiteral("Кол-во"),
                               QStringLiteral("Количество должно быть больше нуля!"), &count);
        // Both sides are rounded half-even to 4 places, the column's scale, before the comparison;
        // for example, a need of 12 with an entry of 10 is refused.
        count = Numbers::roundHalfEven(count, 4);
        const double need = Numbers::roundHalfEven(lines->field(QStringLiteral("cnt_need")).asFloat(), 4);
        if (need > count) {
            Platform::showError(QStringLiteral("Количество не может быть меньше потребности"));
            return;
        }
        if (!(count > 0))
            throw InputError(QStringLiteral("Количество должно быть больше нуля!"));
        statement = QStringLiteral("UPDATE stk_purchase.purchase_spec SET cnt=") +
                    SqlNumber(Numbers::floatToStr(count));
    } else {
        statement = QStringLiteral("UPDATE stk_purchase.purchase_spec SET gds_price=") +
                    Catalog::positiveField(m_ui->Edit1, QStringLiteral("Цена"),
                                           QStringLiteral("Цена не может быть 0"));
    }
    bool refused = false;
    {
        Action action(DataModule6->ADO_DB);
        // A line taken into a receipt order keeps what it was taken with.
        refused = Form62->lockRequest() != 0 ||
                  DataModule6->cmd_all->execute(statement + QStringLiteral(" where id=") +
                                                QString::number(line) + QStringLiteral(" and state<2")) != 1;
        if (!refused)
            action.commit();
    }
    if (refused) {
        Catalog::reopenAt(lines, recNo);
        Platform::showError(
            QStringLiteral("Заявка уже отправлена в закупку или удалена! Изменение невозможно."));
        return;
    }
    Catalog::reopenAt(lines, recNo);
    accept();
}
