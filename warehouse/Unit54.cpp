/*
 * Creates a new finished-goods receipt order. The producing department (kind -1) and the receiving
 * warehouse (kind 0 or 1) come from two lookup boxes, and the date from the date box. The caller
 * opens the two lookup datasets before the modal and closes them after it. This form only inserts
 * the order row; the register re-reads itself to show it.
 */
#include "warehouse/Unit54.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit54.h"

#include <QDate>

TForm54 *Form54 = nullptr;

TForm54::TForm54(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm54>())
{
    m_ui->setupUi(this);
    dep_from = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("dep_from"),
        QStringLiteral(
            R"SQL(SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1)SQL"),
        this);
    dep_in = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("dep_in"),
        QStringLiteral(
            R"SQL(SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or d.type=1)SQL"),
        this);
    m_ui->lcb_dep_from->setListSource(dep_from, QStringLiteral("id"), QStringLiteral("s_caption"));
    m_ui->lcb_stock->setListSource(dep_in, QStringLiteral("id"), QStringLiteral("s_caption"));
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm54::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm54::~TForm54() = default;

void TForm54::FormActivate()
{
    // Each activation resets the date to today, so a date picked for an earlier order does not
    // carry over.
    m_ui->DateT->setDate(QDate::currentDate());
}

void TForm54::Button1Click()
{
    const QVariant from = m_ui->lcb_dep_from->keyValue();
    const QVariant to = m_ui->lcb_stock->keyValue();
    // A box counts as filled only when it has a key and its shown text is not blank.
    if (!from.isValid() || !to.isValid() || m_ui->lcb_dep_from->currentText().trimmed().isEmpty() ||
        m_ui->lcb_stock->currentText().trimmed().isEmpty()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The server reads dates day first.
    const QString date = m_ui->DateT->date().toString(QStringLiteral("dd.MM.yyyy"));
    {
        Action action(DataModule6->ADO_DB);
        // The order starts with no accompanying document (0); its lines are added later in Form53.
        DataModule6->cmd_all->execute(
            QStringLiteral(
                R"SQL(INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES('%1', 0, %2, %3))SQL")
                .arg(date)
                .arg(from.toLongLong())
                .arg(to.toLongLong()));
        action.commit();
    }
    // The dialog is accepted only after the commit; a failed insert leaves it open.
    accept();
}
