/*
 * Edits the header of a production request. The customer and employee are picked through the
 * catalog forms Form34 and Form5, whose callbacks write the chosen key and caption back into the
 * global Form43. Button1Click writes both keys with the production and shipping dates: with Tag 1
 * it inserts a new app_doc row and reads its key through new_id inside the same transaction;
 * otherwise it updates EditId, but only while that request is still in state 0. On success the
 * register DataModule6->app_doc, if open, is reopened on the written request and the dialog is
 * accepted; on refusal the register is reopened on EditId and the dialog stays open.
 */
#include "requests/Unit43.h"

#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit43.h"

TForm43 *Form43 = nullptr;

TForm43::TForm43(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm43>())
{
    m_ui->setupUi(this);
    // currval: the key this session's insert got, never another workstation's.
    new_id = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("new_id"),
        QStringLiteral("select currval(pg_get_serial_sequence('mnf_app.app_doc', 'id')) as id"), this);
    applyConventions();
    // The read-only boxes choose on a click, as their "..." buttons do.
    Catalog::chooseOnClick(m_ui->Edit1, [this] { Button3Click(); });
    Catalog::chooseOnClick(m_ui->Edit2, [this] { Button5Click(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm43::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm43::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm43::Button5Click));
}

TForm43::~TForm43() = default;

void TForm43::Button3Click()
{
    // The callback writes through the global Form43, not this. A row with id 0 sets JurPersonId to
    // 0 but leaves the old text in Edit1, so Button1Click then refuses with "Все поля должны быть
    // заполнены!".
    Form34->Choose(43, [](Dataset *row) {
        const int id = row->field(QStringLiteral("id")).asInt();
        if (id != Form43->JurPersonId)
            Form43->JurPersonId = id;
        if (Form43->JurPersonId != 0)
            Form43->ui()->Edit1->setText(row->field(QStringLiteral("s_full_caption")).asString().trimmed());
    });
}

void TForm43::Button5Click()
{
    // Same pattern as the customer choice, for the employee: PersonId and Edit2 get s_caption, and
    // an id of 0 leaves the old text in place.
    Form5->Choose(43, [](Dataset *row) {
        const int id = row->field(QStringLiteral("id")).asInt();
        if (id != Form43->PersonId)
            Form43->PersonId = id;
        if (Form43->PersonId != 0)
            Form43->ui()->Edit2->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
    });
}

void TForm43::Button1Click()
{
    // The keys decide, not the texts, because the boxes only show what a choice put there.
    if (JurPersonId == 0 || PersonId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // Equal dates pass; only a shipping date strictly before the production date is refused.
    if (m_ui->DateTimePicker2->date() < m_ui->DateTimePicker1->date()) {
        Platform::showError(QStringLiteral("Дата отгрузки не может быть раньше даты производства!"));
        return;
    }
    // The server reads dates day first.
    const QString mnf = m_ui->DateTimePicker1->date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString out = m_ui->DateTimePicker2->date().toString(QStringLiteral("dd.MM.yyyy"));
    // id starts as EditId so the change path reopens the register on the same request; the insert
    // path overwrites it with the new key.
    int id = EditId;
    bool refused = false;
    {
        // The writes are kept only through action.commit(); a refused change leaves this block
        // without it.
        Action action(DataModule6->ADO_DB);
        if (Tag == 1) {
            DataModule6->cmd_all->execute(
                QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(") +
                QString::number(JurPersonId) + QStringLiteral(", ") + QString::number(PersonId) +
                QStringLiteral(", '") + mnf + QStringLiteral("', '") + out + QStringLiteral("')"));
            // Read right after the insert on the same connection and transaction, so currval gives
            // this insert's key.
            new_id->open();
            id = new_id->field(QStringLiteral("id")).asInt();
            new_id->close();
        } else {
            // Only a request still being drawn up: another workstation may have shipped or deleted
            // it while the card was open.
            refused = DataModule6->cmd_all->execute(
                          QStringLiteral("UPDATE mnf_app.app_doc SET id_jur_person=") +
                          QString::number(JurPersonId) + QStringLiteral(", id_person=") +
                          QString::number(PersonId) + QStringLiteral(", d_mnf='") + mnf +
                          QStringLiteral("', d_out='") + out + QStringLiteral("' where id=") +
                          QString::number(EditId) + QStringLiteral(" and state=0")) != 1;
        }
        if (!refused)
            action.commit();
    }
    // refused is true when the UPDATE touched a number of rows other than one, for example 0 when
    // the request is no longer in state 0.
    if (refused) {
        // The register shows what became of the request.
        if (DataModule6->app_doc->active())
            Catalog::reopenOnId(DataModule6->app_doc, EditId);
        Platform::showError(QStringLiteral("Заявка уже отгружена или удалена! Изменение невозможно."));
        return;
    }
    // id is the new key after an insert or EditId after a change, so the register lands on the
    // written request.
    if (DataModule6->app_doc->active())
        Catalog::reopenOnId(DataModule6->app_doc, id);
    accept();
}
