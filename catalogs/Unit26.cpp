/*
 * Lists the staff positions of the shared staffpos table with name, description and department
 * columns, and searches them through the text box. Adding and changing both fill the position
 * dialog Form27, set its Tag (1 for add, 0 for change) and EditId, reopen its department table and
 * show it modally. Deleting goes through the catalog helper on hrms_staffpos.staffpos.
 */
#include "catalogs/Unit26.h"

#include "catalogs/Unit27.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit26.h"
#include "ui_Unit27.h"

TForm26 *Form26 = nullptr;

TForm26::TForm26(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm26>())
{
    m_ui->setupUi(this);
    m_ui->DBGrid1->setDataset(DataModule6->staffpos);
    m_ui->DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 240},
                               {QStringLiteral("s_description"), QStringLiteral("Описание"), 220},
                               {QStringLiteral("s_dep"), QStringLiteral("Подразделение"), 200}});
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->staffpos, true);
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm26::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm26::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm26::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // A double click changes the current row, just as the change button does.
    connect(m_ui->DBGrid1, &DBGrid::dblClick, this, Platform::handler(this, &TForm26::Button2Click));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm26::Edit1Change));
}

TForm26::~TForm26() = default;

void TForm26::Button1Click()
{
    Ui::TForm27 *edit = Form27->ui();
    Form27->Tag = 1;
    Form27->EditId = 0;
    Form27->cb_department->close();
    Form27->cb_department->open();
    // A new position starts on the first department of the freshly opened table.
    Form27->cb_department->first();
    edit->Edit1->clear();
    edit->Edit2->clear();
    Platform::showModal(Form27);
}

void TForm26::Button2Click()
{
    Dataset *ds = DataModule6->staffpos;
    // With no current row (id 0) nothing opens.
    if (Catalog::currentId(ds) == 0)
        return;
    const int recNo = ds->recNo();
    Ui::TForm27 *edit = Form27->ui();
    Form27->Tag = 0;
    Form27->EditId = Catalog::currentId(ds);
    edit->Edit1->setText(ds->field(QStringLiteral("s_caption")).asString().trimmed());
    edit->Edit2->setText(ds->field(QStringLiteral("s_description")).asString().trimmed());
    Form27->cb_department->close();
    Form27->cb_department->open();
    // The department key is set only after the table is reopened.
    edit->p_department->setKeyValue(ds->field(QStringLiteral("id_department")).value());
    Platform::showModal(Form27);
    // The remembered row number is restored only while the list is still open after the dialog
    // closes.
    if (ds->active())
        ds->setRecNo(recNo);
}

void TForm26::Button3Click()
{
    Catalog::deleteCurrent(DataModule6->staffpos, QStringLiteral("hrms_staffpos.staffpos"));
}

void TForm26::Edit1Change(const QString &text)
{
    Catalog::prefixSearch(DataModule6->staffpos, text);
}
