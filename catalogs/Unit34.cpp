/*
 * Keeps the contractors on the shared DataModule6->jur_person and also serves as a chooser. Choose
 * registers a fill-in target for the opener's Tag, switches to the choose layout and shows the
 * window modally. While Tag is not 0, "Изменить" or a double click passes the current row to that
 * target instead of opening the TForm14 editor. After the modal call the dataset is closed, the
 * keeping layout is restored and Tag goes back to 0. CheckBox1 switches the query between all
 * contractors and only those with purchase documents, and FormClose puts the full query back.
 */
#include "catalogs/Unit34.h"

#include "catalogs/Unit14.h"
#include "data/Unit6.h"
#include "ui/Platform.h"
#include "ui_Unit14.h"
#include "ui_Unit34.h"

TForm34 *Form34 = nullptr;

TForm34::TForm34(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm34>())
{
    m_ui->setupUi(this);
    m_ui->DBGrid1->setDataset(DataModule6->jur_person);
    m_ui->DBGrid1->setColumns({{QStringLiteral("s_full_caption"), QStringLiteral("Наименование"), 380},
                               {QStringLiteral("s_ogrn"), QStringLiteral("ОГРН"), 150},
                               {QStringLiteral("s_inn"), QStringLiteral("ИНН"), 130}});
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->jur_person, true);
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm34::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm34::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm34::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, Platform::handler(this, &TForm34::CheckBox1Click));
    connect(m_ui->DBGrid1, &DBGrid::dblClick, this, Platform::handler(this, &TForm34::Button2Click));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm34::Edit1Change));
}

TForm34::~TForm34() = default;

QString TForm34::AllSql()
{
    return QStringLiteral("select jp.* from cmn_contractor.jur_person jp order by jp.s_caption");
}

QString TForm34::WithPurchasesSql()
{
    // distinct keeps a contractor with several purchase documents to one row. The rows come in id
    // order, not by name.
    return QStringLiteral(
        "SELECT distinct  jp.* FROM cmn_contractor.jur_person jp, stk_purchase.purchase_doc pd "
        "where pd.id_jur_person = jp.id  order by jp.id");
}

void TForm34::KeepingLayout()
{
    Catalog::keepingLayout({m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->Edit1, m_ui->Label_Edit1});
}

void TForm34::ChooseLayout(int tag)
{
    Tag = tag;
    Catalog::chooseLayout({m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->Edit1, m_ui->Label_Edit1});
}

// Tag is reset to 0 only after the modal call, because Button2Click reads it while the window is
// shown.
void TForm34::Choose(int tag, Catalog::ChooseTargets::Target target)
{
    ChooseTargets.set(tag, std::move(target));
    DataModule6->jur_person->open();
    ChooseLayout(tag);
    // This call blocks until the window closes, and the target writes the chosen row during it.
    Platform::showModal(this);
    DataModule6->jur_person->close();
    KeepingLayout();
    Tag = 0;
}

void TForm34::ShowRequestsBox(bool visible)
{
    m_ui->CheckBox1->setVisible(visible);
}

void TForm34::Button1Click()
{
    Ui::TForm14 *edit = Form14->ui();
    // Tag 1 makes TForm14 insert a new contractor, starting from empty fields.
    Form14->Tag = 1;
    Form14->EditId = 0;
    edit->Edit1->clear();
    edit->Edit2->clear();
    edit->Edit3->clear();
    edit->Edit4->clear();
    Platform::showModal(Form14);
}

void TForm34::Button2Click()
{
    Dataset *ds = DataModule6->jur_person;
    // In choose mode the current row goes to the target registered for this Tag, and the editor is
    // not opened.
    if (Tag != 0) {
        ChooseTargets.choose(this, Tag, ds);
        return;
    }
    if (Catalog::currentId(ds) == 0)
        return;
    const int recNo = ds->recNo();
    Ui::TForm14 *edit = Form14->ui();
    Form14->Tag = 0;
    Form14->EditId = Catalog::currentId(ds);
    // Edit2 takes the short name and Edit1 takes the full name.
    edit->Edit2->setText(ds->field(QStringLiteral("s_caption")).asString().trimmed());
    edit->Edit1->setText(ds->field(QStringLiteral("s_full_caption")).asString().trimmed());
    edit->Edit3->setText(ds->field(QStringLiteral("s_inn")).asString().trimmed());
    edit->Edit4->setText(ds->field(QStringLiteral("s_ogrn")).asString().trimmed());
    Platform::showModal(Form14);
    if (ds->active())
        ds->setRecNo(recNo);
}

void TForm34::Button3Click()
{
    Catalog::deleteCurrent(DataModule6->jur_person, QStringLiteral("cmn_contractor.jur_person"));
}

void TForm34::CheckBox1Click(bool checked)
{
    Dataset *ds = DataModule6->jur_person;
    // The dataset is closed before the query changes, so reopening it runs the new selection.
    ds->close();
    ds->setSql(checked ? WithPurchasesSql() : AllSql());
    ds->open();
}

void TForm34::Edit1Change(const QString &text)
{
    Dataset *ds = DataModule6->jur_person;
    // Filtering is turned off first, so an empty search leaves every row shown. Otherwise the
    // match can be anywhere in s_caption: for example, "ком" gives s_caption like '%ком%'.
    ds->setFiltered(false);
    if (text.isEmpty())
        return;
    ds->setFilter(QStringLiteral("s_caption like '%") + Catalog::likeText(text) + QStringLiteral("%'"));
    ds->setFiltered(true);
}

void TForm34::FormClose()
{
    // Only the query text is reset here; the dataset is not reopened.
    DataModule6->jur_person->setSql(AllSql());
    // The box shows the selection the next opening gets.
    m_ui->CheckBox1->setChecked(false);
}
