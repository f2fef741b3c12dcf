/*
 * Keeps the departments list on the shared DataModule6->department and passes adding and changing
 * to the TForm31 editor. Each opener prepares Form31 before showing it modally: it sets Tag (1
 * inserts, 0 updates) and EditId, reloads the parent look-up cb_department and fills the fields.
 * The editor then writes the row and reloads the list itself.
 */
#include "catalogs/Unit30.h"

#include "catalogs/Unit31.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit30.h"
#include "ui_Unit31.h"

TForm30 *Form30 = nullptr;

TForm30::TForm30(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm30>())
{
    m_ui->setupUi(this);
    m_ui->DBGrid1->setDataset(DataModule6->department);
    m_ui->DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                               {QStringLiteral("s_description"), QStringLiteral("Примечание"), 200},
                               {QStringLiteral("s_parent"), QStringLiteral("Род.  подразделение"), 170},
                               {QStringLiteral("s_type"), QStringLiteral("Тип склада"), 120}});
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->department, true);
    applyConventions();
    connect(m_ui->Button5, &QPushButton::clicked, this, Platform::handler(this, &TForm30::Button5Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm30::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm30::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->DBGrid1, &DBGrid::dblClick, this, Platform::handler(this, &TForm30::Button2Click));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm30::Edit1Change));
}

TForm30::~TForm30() = default;

// Tag 1 makes TForm31 insert. The kind box starts unticked with no kind selected, so a new
// department gets kind -1 unless the user ticks the box.
void TForm30::Button5Click()
{
    Ui::TForm31 *edit = Form31->ui();
    Form31->Tag = 1;
    Form31->EditId = 0;
    // The look-up is closed and reopened so that it lists the departments as they are now.
    Form31->cb_department->close();
    Form31->cb_department->open();
    Form31->cb_department->first();
    edit->Edit1->clear();
    edit->Edit2->clear();
    edit->CheckBox1->setChecked(false);
    edit->type_combo->setCurrentIndex(-1);
    edit->type_combo->setEnabled(false);
    edit->Label3->setEnabled(false);
    Platform::showModal(Form31);
}

void TForm30::Button2Click()
{
    Dataset *ds = DataModule6->department;
    // There is nothing to change when currentId gives 0.
    if (Catalog::currentId(ds) == 0)
        return;
    // The row number is saved so that the cursor can return to the same row after the editor
    // reloads the list.
    const int recNo = ds->recNo();
    Ui::TForm31 *edit = Form31->ui();
    Form31->Tag = 0;
    Form31->EditId = Catalog::currentId(ds);
    edit->Edit1->setText(ds->field(QStringLiteral("s_caption")).asString().trimmed());
    edit->Edit2->setText(ds->field(QStringLiteral("s_description")).asString().trimmed());
    const int kind = ds->field(QStringLiteral("type")).asInt();
    // A stored type outside the combo's range selects no kind but still ticks the box, because
    // kind is 0 or more. For example, type 7 with three entries gives index -1, a ticked box and
    // an enabled combo. Type -1 gives an unticked box and a disabled combo.
    edit->type_combo->setCurrentIndex(kind >= 0 && kind < edit->type_combo->count() ? kind : -1);
    edit->CheckBox1->setChecked(kind >= 0);
    edit->type_combo->setEnabled(kind >= 0);
    edit->Label3->setEnabled(kind >= 0);
    // The look-up is reloaded before its key is set, so the parent id is matched against the fresh
    // rows.
    Form31->cb_department->close();
    Form31->cb_department->open();
    edit->p_department->setKeyValue(ds->field(QStringLiteral("id_parent")).value());
    Platform::showModal(Form31);
    // Only an active dataset can be positioned, so the saved row is restored only then.
    if (ds->active())
        ds->setRecNo(recNo);
}

void TForm30::Button3Click()
{
    Catalog::deleteCurrent(DataModule6->department, QStringLiteral("cmn_department.department"));
}

void TForm30::Edit1Change(const QString &text)
{
    Catalog::prefixSearch(DataModule6->department, text);
}
