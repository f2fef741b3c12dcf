/*
 * Adds or changes one row of cmn_contractor.jur_person from four texts: short name, full name, INN
 * and OGRN. The save button requires the full name and quotes each text through SqlText. With Tag
 * 1 it inserts a new row; with any other Tag it updates the row numbered EditId. The statement
 * runs inside an Action that is committed before the shared jur_person list is reopened on EditId
 * and the dialog is accepted. The other button only rejects.
 */
#include "catalogs/Unit14.h"

#include "data/Action.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit14.h"

TForm14 *Form14 = nullptr;

TForm14::TForm14(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm14>())
{
    m_ui->setupUi(this);
    Catalog::bindColumn(m_ui->Edit1, "cmn_contractor.jur_person.s_full_caption");
    Catalog::bindColumn(m_ui->Edit2, "cmn_contractor.jur_person.s_caption");
    Catalog::bindColumn(m_ui->Edit3, "cmn_contractor.jur_person.s_inn");
    Catalog::bindColumn(m_ui->Edit4, "cmn_contractor.jur_person.s_ogrn");
    applyConventions();
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm14::Button5Click));
    connect(m_ui->Button6, &QPushButton::clicked, this, &QDialog::reject);
}

TForm14::~TForm14() = default;

void TForm14::Button5Click()
{
    // Only the full name is required; an empty short name, INN or OGRN is still written through
    // SqlText.
    if (!Catalog::requireFilled(m_ui->Edit1->text()))
        return;
    // Edit2 feeds s_caption and Edit1 feeds s_full_caption, while Edit3 is the INN and Edit4 the
    // OGRN.
    const QString shortName = SqlText(m_ui->Edit2->text());
    const QString fullName = SqlText(m_ui->Edit1->text());
    const QString ogrn = SqlText(m_ui->Edit4->text());
    const QString inn = SqlText(m_ui->Edit3->text());

    Action action(DataModule6->ADO_DB);
    if (Tag == 1)
        DataModule6->cmd_all->execute(
            QStringLiteral(
                "INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)VALUES(") +
            shortName + QStringLiteral(",") + fullName + QStringLiteral(" ,") + ogrn + QStringLiteral(", ") +
            inn + QStringLiteral(")"));
    else
        DataModule6->cmd_all->execute(QStringLiteral("UPDATE cmn_contractor.jur_person  SET s_caption=") +
                                      shortName + QStringLiteral(", s_full_caption=") + fullName +
                                      QStringLiteral(", s_ogrn=") + ogrn + QStringLiteral(", s_inn=") + inn +
                                      QStringLiteral(" WHERE id=") + QString::number(EditId));
    action.commit();
    // On an insert EditId is left as the opener set it, so the list is reopened on that value.
    Catalog::reopenOnId(DataModule6->jur_person, EditId);
    accept();
}
