/*
 * Edits the header of one purchase request: the supplier, executor and delivery date. The two
 * lists put their choices into JurPersonId and PersonId. Writing either inserts a new request (Tag
 * 1) or updates the request in EditId as long as it has not been received. It then rereads the
 * register and places the cursor on the written request.
 */
#include "purchasing/Unit61.h"

#include "catalogs/Unit34.h"
#include "catalogs/Unit5.h"
#include "data/Unit6.h"
#include "purchasing/Unit60.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit61.h"

TForm61 *Form61 = nullptr;

TForm61::TForm61(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm61>())
{
    m_ui->setupUi(this);
    applyConventions();
    // The read-only boxes choose on a click, as their "..." buttons do.
    Catalog::chooseOnClick(m_ui->Edit1, [this] { Button3Click(); });
    Catalog::chooseOnClick(m_ui->Edit2, [this] { Button5Click(); });
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm61::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm61::Button3Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm61::Button5Click));
}

TForm61::~TForm61() = default;

void TForm61::Button3Click()
{
    // The id goes into JurPersonId and is what gets written; the box only shows the full name.
    Form34->Choose(61, [](Dataset *row) {
        Form61->JurPersonId = row->field(QStringLiteral("id")).asInt();
        Form61->ui()->Edit1->setText(row->field(QStringLiteral("s_full_caption")).asString().trimmed());
    });
}

void TForm61::Button5Click()
{
    Form5->Choose(61, [](Dataset *row) {
        Form61->PersonId = row->field(QStringLiteral("id")).asInt();
        Form61->ui()->Edit2->setText(row->field(QStringLiteral("s_caption")).asString().trimmed());
    });
}

void TForm61::Button1Click()
{
    // Both ids must be nonzero. The date always comes from the picker, so it is not checked.
    if (JurPersonId == 0 || PersonId == 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // The server reads dates day first.
    const QString date = m_ui->DateTimePicker1->date().toString(QStringLiteral("dd.MM.yyyy"));
    // Tag 1 inserts; any other Tag updates the request in EditId.
    if (Tag == 1) {
        DataModule6->cmd_all->execute(
            QStringLiteral("INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)VALUES(") +
            QString::number(JurPersonId) + QStringLiteral(", ") + QString::number(PersonId) +
            QStringLiteral(", '") + date + QStringLiteral("')"));
    } else {
        // Not a request received meanwhile on another workstation, nor one deleted.
        const qint64 changed = DataModule6->cmd_all->execute(
            QStringLiteral("UPDATE stk_purchase.purchase_doc SET id_jur_person=") +
            QString::number(JurPersonId) + QStringLiteral(", id_person=") + QString::number(PersonId) +
            QStringLiteral(", d_in='") + date + QStringLiteral("' where id=") + QString::number(EditId) +
            QStringLiteral(" and state<2"));
        // A count other than 1 means the request reached state 2 or was deleted meanwhile. The
        // register is reread onto that id, if it is open, and the card stays open with the error.
        if (changed != 1) {
            if (Form60->purchase_doc->active())
                Catalog::reopenOnId(Form60->purchase_doc, EditId);
            Platform::showError(QStringLiteral("Заявка уже выполнена или удалена! Изменение невозможно."));
            return;
        }
    }
    Dataset *doc = Form60->purchase_doc;
    if (doc->active()) {
        // A new request is the newest: it stands first.
        if (Tag == 1)
            Catalog::reopenAt(doc, 1);
        else
            Catalog::reopenOnId(doc, EditId);
    }
    // The card closes only after a successful write; every refusal above returns and leaves it
    // open.
    accept();
}
