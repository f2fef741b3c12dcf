/*
 * Edits the header of one shipping request. The customer and the employee are picked from catalogs
 * into the id fields and text boxes, and the date comes from the date box. Saving writes one new
 * stock_out row (Tag 1) or updates row EditId (any other Tag) inside one action. After an insert,
 * EditId holds the new id, which the register reopens on.
 */
#include "shipping/Unit68.h"

#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit68.h"

TForm68 *Form68 = nullptr;

TForm68::TForm68(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm68>())
{
    m_ui->setupUi(this);
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm68::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm68::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm68::Button5Click));
}

TForm68::~TForm68() = default;

void TForm68::Button3Click()
{
    // The id used for saving and the text shown both come from the chosen row, so they stay in
    // step.
    Form34->Choose(68, [](Dataset *row) {
        Form68->JurPersonId = row->field(QStringLiteral("id")).asInt();
        Form68->ui()->Edit1->setText(row->field(QStringLiteral("s_full_caption")).asString().trimmed());
    });
}

void TForm68::Button5Click()
{
    Form5->Choose(68, [](Dataset *row) {
        Form68->PersonId = row->field(QStringLiteral("id")).asInt();
        Form68->ui()->Edit2->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
    });
}

void TForm68::Button1Click()
{
    // Both the shown names and the ids must be set, so an id of 0 is never written.
    if (m_ui->Edit1->text().trimmed().isEmpty() || m_ui->Edit2->text().trimmed().isEmpty() || PersonId == 0 ||
        JurPersonId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The server reads dates day first.
    const QString date = m_ui->DateT->date().toString(QStringLiteral("dd.MM.yyyy"));
    {
        // The write is committed before accept closes the dialog. If a query throws, the commit
        // and accept are both skipped and the dialog stays open.
        Action action(DataModule6->ADO_DB);
        if (Tag == 1) {
            const std::unique_ptr<ResultSet> rows = DataModule6->ADO_DB->query(
                QStringLiteral(
                    R"SQL(INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)VALUES(%1, %2, 0, '%3') RETURNING id)SQL")
                    .arg(PersonId)
                    .arg(JurPersonId)
                    .arg(date));
            // The returned id arrives as raw text and is parsed here; the register's reopen then
            // lands on it.
            EditId = rows->raw(0, 0).toByteArray().toInt();
        } else {
            DataModule6->cmd_all->execute(
                QStringLiteral(
                    R"SQL(UPDATE stk_stocks.stock_out SET id_person=%1, id_jur_pers=%2, id_accomp_doc=0, date_out='%3' WHERE id=%4)SQL")
                    .arg(PersonId)
                    .arg(JurPersonId)
                    .arg(date)
                    .arg(EditId));
        }
        action.commit();
    }
    accept();
}
