/*
 * Adds or changes one nomenclature kind: a required name and a required department from its own
 * department table. Saving inserts with Tag 1 or updates EditId inside a committed Action. It then
 * reopens the shared nomenclature list on EditId only when that list is open, and accepts. Closing
 * the window closes the department table.
 */
#include "catalogs/Unit29.h"

#include "data/Action.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit29.h"

TForm29 *Form29 = nullptr;

TForm29::TForm29(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm29>())
{
    m_ui->setupUi(this);
    cb_department = Catalog::departmentTable(this);
    m_ui->p_department->setListSource(cb_department);
    installWheelStepping(this, m_ui->p_department);
    Catalog::bindColumn(m_ui->Edit1, "cmn_inventory_items.nomenclature.s_caption");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm29::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm29::~TForm29() = default;

void TForm29::Button1Click()
{
    // The list shows rows through their department: one saved without it could never be found
    // again to change or delete.
    if (!Catalog::requireFilled(m_ui->Edit1->text()) || !Catalog::requireChosen(m_ui->p_department))
        return;
    const QString name = SqlText(m_ui->Edit1->text());
    // The department's key goes into id_department.
    const QString warehouse = m_ui->p_department->keyText();

    Action action(DataModule6->ADO_DB);
    // Tag 1 inserts; any other Tag updates the kind numbered EditId.
    if (Tag == 1)
        DataModule6->cmd_all->execute(
            QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES(") +
            name + QStringLiteral(" ,") + warehouse + QStringLiteral(")"));
    else
        DataModule6->cmd_all->execute(
            QStringLiteral("UPDATE cmn_inventory_items.nomenclature SET s_caption=") + name +
            QStringLiteral(", id_department=") + warehouse + QStringLiteral(" where id=") +
            QString::number(EditId));
    action.commit();
    // When the shared list is closed it stays closed.
    if (DataModule6->nomenclature->active())
        Catalog::reopenOnId(DataModule6->nomenclature, EditId);
    accept();
}

void TForm29::FormClose()
{
    cb_department->close();
}
