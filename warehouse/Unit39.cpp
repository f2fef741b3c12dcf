/*
 * Edits a receipt order's header. With Tag 1, Button1Click inserts a new stock_in row; otherwise
 * it calls ChangeReceiptOrder for EditId, which refuses to move an order with accepted lines to
 * another supplier or warehouse. The supplier is picked in Form34, whose contractor list is
 * swapped for one limited to contractors with purchases and restored afterwards. Warehouses come
 * from departments of type 2. After a successful write, the register is reopened on the order's
 * id.
 */
#include "warehouse/Unit39.h"

#include "catalogs/Unit34.h"
#include "data/Action.h"
#include "data/Sql.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit34.h"
#include "ui_Unit39.h"

#include <QRegularExpressionValidator>

TForm39 *Form39 = nullptr;

TForm39::TForm39(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm39>())
{
    m_ui->setupUi(this);
    department = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("department"),
        QStringLiteral(
            R"SQL(SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2)SQL"),
        this);
    m_ui->cb_department->setListSource(department, QStringLiteral("id"), QStringLiteral("s_caption"));
    // Numbers of documents: digits only.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Both number fields accept digits only. Edit2 is also bound to the stock_in id_accomp_doc
    // column.
    m_ui->Edit1->setValidator(digits);
    m_ui->Edit2->setValidator(digits);
    Catalog::bindColumn(m_ui->Edit2, "stk_stocks.stock_in.id_accomp_doc");
    Catalog::chooseOnClick(m_ui->Edit3, [this] { Button3Click(); });
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm39::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm39::Button3Click));
}

TForm39::~TForm39() = default;

void TForm39::Button3Click()
{
    // The picker callback keeps the chosen id and shows the contractor's full caption only when
    // that id is nonzero.
    Form34->ChooseTargets.set(39, [](Dataset *row) {
        const int id = row->field(QStringLiteral("id")).asInt();
        if (id != Form39->JurPersonId)
            Form39->JurPersonId = id;
        if (Form39->JurPersonId != 0)
            Form39->ui()->Edit3->setText(row->field(QStringLiteral("s_full_caption")).asString().trimmed());
    });
    Dataset *contractors = DataModule6->jur_person;
    Form34->ChooseLayout(39);
    Form34->ui()->CheckBox1->setChecked(true);
    // Suppliers: the contractors that have purchase requests.
    contractors->close();
    contractors->setSql(TForm34::WithPurchasesSql());
    contractors->open();
    Platform::showModal(Form34);
    contractors->close();
    // Every other opener lists all contractors again.
    contractors->setSql(TForm34::AllSql());
    Form34->ui()->CheckBox1->setChecked(false);
    Form34->KeepingLayout();
    Form34->Tag = 0;
}

void TForm39::Button1Click()
{
    // With no warehouse chosen, keyText returns the default "-1". That fails the
    // warehouse.toLongLong() < 0 check and gives the "fill every field" error.
    const QString warehouse = m_ui->cb_department->keyText(QStringLiteral("-1"));
    if (m_ui->Edit3->text().trimmed().isEmpty() || JurPersonId == 0 || warehouse.toLongLong() < 0) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const QString typed = m_ui->Edit2->text().trimmed();
    // A text column: "0012" stays "0012".
    const QString document = SqlText(typed.isEmpty() ? QStringLiteral("0") : typed);
    // The server reads dates day first.
    const QString date = m_ui->DateTimePicker1->date().toString(QStringLiteral("dd.MM.yyyy"));
    int id = EditId;
    bool refused = false;
    {
        Action action(DataModule6->ADO_DB);
        if (Tag == 1) {
            const std::unique_ptr<ResultSet> rows = DataModule6->ADO_DB->query(
                QStringLiteral(
                    R"SQL(INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES('%1', %2, %3, %4) RETURNING id)SQL")
                    .arg(date, document, QString::number(JurPersonId), warehouse));
            // A new order's id comes from INSERT … RETURNING, so the register can be reopened on
            // it.
            id = rows->raw(0, 0).toByteArray().toInt();
        } else {
            // A change that is refused writes nothing and is not committed. The user is told why,
            // and the dialog stays open.
            refused = !ChangeReceiptOrder(DataModule6->ADO_DB, EditId, JurPersonId, warehouse.toInt(),
                                          typed.isEmpty() ? QStringLiteral("0") : typed,
                                          m_ui->DateTimePicker1->date());
        }
        if (!refused)
            action.commit();
    }
    if (refused) {
        Platform::showError(QStringLiteral(
            "У ордера есть принятые строки спецификации!\nИзменить склад и контрагента невозможно."));
        return;
    }
    if (DataModule6->stock_in->active())
        Catalog::reopenOnId(DataModule6->stock_in, id);
    accept();
}

bool ChangeReceiptOrder(Connection *db, int order, int supplier, int warehouse, const QString &document,
                        const QDate &date)
{
    // An acceptance locks the order too (for share): one accepted meanwhile is counted below, one
    // that comes later waits and takes its line into the warehouse written here.
    const std::unique_ptr<ResultSet> moved = db->query(
        QStringLiteral(
            R"SQL(select id_jur_pers <> %2 or id_department <> %3 from stk_stocks.stock_in where id=%1 for update)SQL")
            .arg(order)
            .arg(supplier)
            .arg(warehouse));
    // The accepted-lines check runs only when the supplier or warehouse really changes. Example:
    // changing only the date or document of an order with accepted lines goes through. If the
    // order is gone there are no rows, and the UPDATE below matches nothing but still returns
    // true.
    if (moved->rowCount() == 1 && moved->boolean(0, 0)) {
        const std::unique_ptr<ResultSet> accepted = db->query(
            QStringLiteral(
                R"SQL(select exists (select 1 from stk_stocks.spec_in where id_stock_in=%1 and accept))SQL")
                .arg(order));
        if (accepted->boolean(0, 0))
            return false;
    }
    db->execute(
        QStringLiteral(
            R"SQL(UPDATE stk_stocks.stock_in SET id_jur_pers=%1, id_accomp_doc=%2, date_in='%3', id_department=%4 where id=%5)SQL")
            .arg(QString::number(supplier), SqlText(document), date.toString(QStringLiteral("dd.MM.yyyy")),
                 QString::number(warehouse), QString::number(order)));
    return true;
}
