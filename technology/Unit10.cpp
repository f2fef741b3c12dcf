/*
 * Edits one operation of the process open in Form33. Form33 fills the fields, TypeId and EditId,
 * and sets Tag before showing this dialog modally. Button4 lets the operation types list set
 * TypeId and the type text, and the write button runs Button1Click. Button1Click inserts or
 * updates the row in one transaction, but only when its number is free in the process, then
 * reloads DataModule6->operation for Form33's grid.
 */
#include "technology/Unit10.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "technology/Choosers.h"
#include "technology/Unit33.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit10.h"

#include <QRegularExpressionValidator>

TForm10 *Form10 = nullptr;

TForm10::TForm10(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm10>())
{
    m_ui->setupUi(this);
    operation_state =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("operation_state"),
                    QStringLiteral("select * from mnf_operation.operation_state order by id"), this);
    // Only states with an id below 2 are offered in the combo.
    operation_state->setFilter(QStringLiteral("id<2"));
    operation_state->setFiltered(true);
    // Yields 1 for a process with no operations, otherwise the highest number plus 1; Form33 binds
    // :id_pt before opening it.
    max_num = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("max_num"),
        QStringLiteral("select (case when max(o.orderby) is null then 0 else max(o.orderby) end) +1 "
                       "as orderby from mnf_operation.operation o  where o.id_proc_tech=:id_pt"),
        this);
    m_ui->cb_operation_state->setListSource(operation_state);
    // At most nine digits keeps toInt in range: 999999999 fits a 32-bit int.
    m_ui->Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this));
    installWheelStepping(this, m_ui->cb_operation_state);
    Catalog::bindColumn(m_ui->Edit3, "mnf_operation.operation.price");
    applyConventions();
    // The write button is Button3, wired to Button1Click.
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm10::Button1Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, Platform::handler(this, &TForm10::Button4Click));
    connect(m_ui->Button5, &QPushButton::clicked, this, &QDialog::reject);
}

TForm10::~TForm10() = default;

void TForm10::FormActivate()
{
    // Puts focus on the write button.
    m_ui->Button3->setFocus();
}

void TForm10::Button4Click()
{
    Choosers::chooseOperationType();
}

void TForm10::Button1Click()
{
    const QString number = m_ui->Edit1->text().trimmed();
    if (!Catalog::requireFilled(number))
        return;
    // An operation needs its type and its result kind: the shift records and the reports read both.
    const QVariant kind = m_ui->cb_operation_state->keyValue();
    if (TypeId == 0 || !kind.isValid()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const QString price = Catalog::numberField(m_ui->Edit3, QStringLiteral("Цена"));
    const QString state = m_ui->cb_operation_state->keyText();
    const QString item = QString::number(Form33->ItemId), process = QString::number(Form33->ProcId);
    // Leading zeros are dropped, so "007" becomes "7" and the duplicate check compares the number
    // as it is stored.
    const QString orderby = QString::number(number.toInt());
    // Tag 1 inserts a row for the card's item and process; any other Tag updates EditId and leaves
    // its process unchanged.
    const QString write =
        Tag == 1 ? QStringLiteral("INSERT INTO mnf_operation.operation(id_type, id_state, price, "
                                  "id_inventory_items, id_proc_tech, orderby)VALUES(") +
                       QString::number(TypeId) + QStringLiteral(",") + state + QStringLiteral(" ,") + price +
                       QStringLiteral(", ") + item + QStringLiteral(", ") + process + QStringLiteral(", ") +
                       orderby + QStringLiteral(")")
                 : QStringLiteral("UPDATE mnf_operation.operation SET id_type=") + QString::number(TypeId) +
                       QStringLiteral(", id_state=") + state + QStringLiteral(", price=") + price +
                       QStringLiteral(", id_inventory_items=") + item + QStringLiteral(", orderby=") +
                       orderby + QStringLiteral(" WHERE id=") + QString::number(EditId);

    // The number tells the process's operations apart (the first one consumes the material): one
    // the process already has is refused. The process is locked, so that of two workstations
    // giving the same number the second one sees the first one's.
    bool taken = false;
    {
        // Everything up to the commit runs in one transaction; when the number is taken, nothing
        // is written or committed.
        Action action(DataModule6->ADO_DB);
        Connection *db = DataModule6->ADO_DB;
        // The row lock lasts until the transaction ends, so a second workstation's check waits
        // here until the first one's insert is committed, and then counts it.
        db->execute(QStringLiteral("select id from mnf_proc_tech.proc_tech where id=") + process +
                    QStringLiteral(" for update"));
        // id<>EditId leaves out the operation being changed, so keeping its own number is not
        // refused; a new operation compares with 0. For example, changing operation 15 to number 3
        // counts the process's other rows that have number 3.
        taken = db->query(QStringLiteral("select count(*) from mnf_operation.operation where id_proc_tech=") +
                          process + QStringLiteral(" and orderby=") + orderby + QStringLiteral(" and id<>") +
                          QString::number(Tag == 1 ? 0 : EditId))
                    ->text(0, 0)
                    .toInt() > 0;
        if (!taken) {
            DataModule6->cmd_all->execute(write);
            action.commit();
        }
    }
    // The error is shown after the block, once the transaction's scope has closed.
    if (taken) {
        Platform::showError(QStringLiteral("В техпроцессе уже есть операция с номером %1!").arg(orderby));
        return;
    }
    // Form33's grid reads this shared dataset, so it is reopened to show the row just written.
    DataModule6->operation->close();
    DataModule6->operation->open();
    accept();
}
