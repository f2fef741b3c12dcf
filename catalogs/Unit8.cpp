/*
 * Keeps the operation types of DataModule6->operation_type and also serves as a chooser for
 * another window. The grid and the search box work on that shared dataset. When Tag is 0,
 * Button1Click and Button2Click open Form9 to add or change a type and Button3Click deletes the
 * current one. When Tag is not 0, Button2Click (also a double click on the grid) hands the current
 * row to ChooseTargets and closes. KeepingLayout puts back the buttons and the search box that a
 * chooser layout hides.
 */
#include "catalogs/Unit8.h"

#include "catalogs/Unit9.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit8.h"
#include "ui_Unit9.h"

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm8>())
{
    m_ui->setupUi(this);
    m_ui->DBGrid1->setDataset(DataModule6->operation_type);
    // The grid shows two columns, 260 and 300 wide.
    m_ui->DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Операции"), 260},
                               {QStringLiteral("s_description"), QStringLiteral("Описание"), 300}});
    // The search box gets the search keys on the same dataset the grid shows.
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->operation_type, true);
    applyConventions();
    // No system menu in the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm8::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm8::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm8::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // A double click does the same as "Изменить": it edits in the keeping layout and chooses when
    // Tag is not 0.
    connect(m_ui->DBGrid1, &DBGrid::dblClick, this, Platform::handler(this, &TForm8::Button2Click));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm8::Edit1Change));
}

TForm8::~TForm8() = default;

void TForm8::KeepingLayout()
{
    m_ui->Button1->setVisible(true);
    m_ui->Button3->setVisible(true);
    // The chooser leaves the search box hidden; its filter must not hide rows from the keeper.
    m_ui->Edit1->setVisible(true);
    m_ui->Label_Edit1->setVisible(true);
    // Catalog::restoreDefault runs after the widgets are shown again.
    Catalog::restoreDefault(this);
}

void TForm8::FormActivate()
{
    // The focus only goes to the search box when it is visible, since a chooser layout may hide
    // it.
    if (m_ui->Edit1->isVisible())
        m_ui->Edit1->setFocus();
}

void TForm8::Button1Click()
{
    // The description keeps what it last showed.
    Form9->ui()->Edit1->clear();
    // Tag 1 makes Form9 insert; EditId 0 is what Form9 then passes to reopenOnId.
    Form9->Tag = 1;
    Form9->EditId = 0;
    Platform::showModal(Form9);
}

void TForm8::Button2Click()
{
    Dataset *ds = DataModule6->operation_type;
    // The row number is saved before anything else, so the list can return to it after the choice
    // or the edit.
    const int recNo = ds->recNo();
    if (Tag != 0) {
        // With no current row (id 0) nothing is written into the opener, but the chooser still
        // closes.
        if (Catalog::currentId(ds) != 0)
            ChooseTargets.run(Tag, ds);
        // The row is only restored while the dataset is open and a row had been saved (recNo above
        // 0).
        if (ds->active() && recNo > 0)
            ds->setRecNo(recNo);
        accept();
        return;
    }
    // In the keeping layout, an empty list or a row without an id opens nothing.
    if (Catalog::currentId(ds) == 0)
        return;
    Ui::TForm9 *edit = Form9->ui();
    // Tag 2 makes Form9 update the row EditId; both texts are trimmed before they are shown.
    Form9->Tag = 2;
    Form9->EditId = Catalog::currentId(ds);
    edit->Edit1->setText(ds->field(QStringLiteral("s_caption")).asString().trimmed());
    edit->Edit2->setText(ds->field(QStringLiteral("s_description")).asString().trimmed());
    Platform::showModal(Form9);
    // Form9 reopens the dataset when it saves, so the saved row number is set again here if the
    // dataset is still open.
    if (ds->active())
        ds->setRecNo(recNo);
}

void TForm8::Button3Click()
{
    // Catalog::deleteCurrent gets the dataset together with the table name
    // mnf_operation.operation_type.
    Catalog::deleteCurrent(DataModule6->operation_type, QStringLiteral("mnf_operation.operation_type"));
}

void TForm8::Edit1Change(const QString &text)
{
    // Every change of the search text searches the dataset again by prefix.
    Catalog::prefixSearch(DataModule6->operation_type, text);
}
