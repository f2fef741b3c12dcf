/*
 * Adds or changes one staff position: a required name, a description and a required department
 * chosen from a department table of its own. Saving quotes both texts and takes the department's
 * key. It inserts with Tag 1 or otherwise updates the row EditId inside a committed Action, then
 * reopens the shared staffpos list on EditId and accepts. Closing the window closes the department
 * table.
 */
#include "catalogs/Unit27.h"

#include "data/Action.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit27.h"

TForm27 *Form27 = nullptr;

TForm27::TForm27(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm27>())
{
    m_ui->setupUi(this);
    // Form26 closes and reopens this table before each showing.
    cb_department = Catalog::departmentTable(this);
    m_ui->p_department->setListSource(cb_department);
    installWheelStepping(this, m_ui->p_department);
    Catalog::bindColumn(m_ui->Edit1, "hrms_staffpos.staffpos.s_caption");
    Catalog::bindColumn(m_ui->Edit2, "hrms_staffpos.staffpos.s_description");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm27::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm27::~TForm27() = default;

void TForm27::Button1Click()
{
    // The list shows rows through their department: one saved without it could never be found
    // again to change or delete.
    if (!Catalog::requireFilled(m_ui->Edit1->text()) || !Catalog::requireChosen(m_ui->p_department))
        return;
    const QString name = SqlText(m_ui->Edit1->text());
    const QString description = SqlText(m_ui->Edit2->text());
    // The chosen department's key is written as id_department.
    const QString department = m_ui->p_department->keyText();

    Action action(DataModule6->ADO_DB);
    // Tag 1 inserts; any other Tag, including the 0 that Form26 sets for a change, updates the row
    // EditId.
    if (Tag == 1)
        DataModule6->cmd_all->execute(
            QStringLiteral(
                "insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES(") +
            name + QStringLiteral(" ,") + description + QStringLiteral(", ") + department +
            QStringLiteral(")"));
    else
        DataModule6->cmd_all->execute(QStringLiteral("UPDATE hrms_staffpos.staffpos SET s_caption=") + name +
                                      QStringLiteral(", s_description=") + description +
                                      QStringLiteral(", id_department=") + department +
                                      QStringLiteral(" where id=") + QString::number(EditId));
    action.commit();
    // On an insert EditId is still the 0 that Form26 set.
    Catalog::reopenOnId(DataModule6->staffpos, EditId);
    accept();
}

// Only the department table is closed; the shared staffpos list stays as it is.
void TForm27::FormClose()
{
    cb_department->close();
}
