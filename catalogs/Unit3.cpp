/*
 * Lists the inventory items of the shared inventory_items table in thirteen columns, serving both
 * for keeping them (Tag 0) and for choosing one for an opener (other Tags). Adding and changing
 * fill the item dialog Form7 and reopen its three look-up tables around the modal showing.
 * Choosing runs the ChooseTargets entry for the Tag, after checking for Tag 44 that the item has a
 * process. Each showing sorts by name once, and closing drops the search, its filter and the
 * preset kind. In keeping mode the last column's cell button opens the process list Form4.
 */
#include "catalogs/Unit3.h"
#include "technology/Unit4.h"

#include "catalogs/ItemList.h"
#include "catalogs/Unit7.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit3.h"
#include "ui_Unit7.h"

#include <QSignalBlocker>

TForm3 *Form3 = nullptr;

namespace {

// Zero-based index of the cell-button column, which follows the twelve field columns.
const int CellButtonColumn = 12;

} // namespace

TForm3::TForm3(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm3>())
{
    m_ui->setupUi(this);
    // Counts the processes of one item, bound through :id_ii; only choose uses it, and only for
    // Tag 44.
    pt_cnt = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("pt_cnt"),
        QStringLiteral(
            "select count(*) as cnt from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :id_ii"),
        this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(DataModule6->inventory_items);
    DBGrid::Column button;
    button.width = 24;
    button.cellButton = true;
    grid->setColumns({{QStringLiteral("marka"), QStringLiteral("Наименование"), 220},
                      {QStringLiteral("s_nom"), QStringLiteral("Вид номенклатуры"), 130},
                      DBGrid::moneyColumn(QStringLiteral("cost_price"), QStringLiteral("Себес."), 70),
                      {QStringLiteral("s_identification"), QStringLiteral("Ед. изм."), 60, true},
                      {QStringLiteral("width"), QStringLiteral("Длина"), 60},
                      {QStringLiteral("thick"), QStringLiteral("Толщина"), 60},
                      {QStringLiteral("massa_kg"), QStringLiteral("Масса"), 60},
                      {QStringLiteral("massa"), QStringLiteral("Расх. МТР"), 70},
                      {QStringLiteral("s_ral"), QStringLiteral("Краска"), 55, true},
                      {QStringLiteral("ral_cons"), QStringLiteral("Расх. кр."), 65},
                      {QStringLiteral("s_type"), QStringLiteral("Тип ТМЦ"), 120},
                      {QStringLiteral("tp_cnt"), QStringLiteral("ТП"), 40, true},
                      button});
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->inventory_items, false);
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm3::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm3::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm3::Button3Click));
    connect(m_ui->Button8, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm3::Button2Click));
    grid->setSortByTitle(false); // its own sort texts
    connect(grid, &DBGrid::titleClick, this, Platform::handler(this, &TForm3::DBGridEh1TitleClick));
    connect(grid, &DBGrid::cellButtonClick, this, [this](int column) {
        if (column == CellButtonColumn)
            Platform::guard([this] { DBGridEh1Columns9CellButtons0Click(); });
    });
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm3::Edit1Change));
}

TForm3::~TForm3() = default;

// The cell button is shown again here because ChooseLayout hides it.
void TForm3::KeepingLayout()
{
    Tag = 0;
    Catalog::keepingLayout({m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->Edit1, nullptr});
    showProcessesButton(true);
}

void TForm3::ChooseLayout(int tag)
{
    Tag = tag;
    Catalog::chooseLayout({m_ui->Button1, m_ui->Button2, m_ui->Button3, m_ui->Edit1, nullptr});
    // A chooser's opener stands beneath, often the processes list itself (through the process
    // card): the item's processes are no business of a choice.
    showProcessesButton(false);
}

void TForm3::showProcessesButton(bool on)
{
    QVector<DBGrid::Column> columns = m_ui->DBGridEh1->columns();
    // The columns are replaced only when the grid has the button column and its flag differs from
    // the wanted one.
    if (columns.size() > CellButtonColumn && columns[CellButtonColumn].cellButton != on) {
        columns[CellButtonColumn].cellButton = on;
        m_ui->DBGridEh1->setColumns(columns);
    }
}

void TForm3::FormShow()
{
    // Only marks the next activation; the sort itself is done in FormActivate once the table is
    // open.
    m_sortOnActivate = true;
}

void TForm3::FormActivate()
{
    Dataset *ds = DataModule6->inventory_items;
    ds->open();
    // The first activation of a showing sorts by name; returning from the edit window keeps the
    // sort the user chose by the titles (the edit window keeps it across its refresh too).
    if (m_sortOnActivate) {
        ds->setSort(ItemList::DefaultSort);
        m_sortOnActivate = false;
    }
    if (m_ui->Edit1->isVisible())
        m_ui->Edit1->setFocus();
}

void TForm3::FormClose()
{
    Dataset *ds = DataModule6->inventory_items;
    ds->close();
    // -1 means no preset, so the next add clears the kind key.
    PresetNomenclature = -1;
    // A search lives as long as one showing: the next opening, from the menu or a chooser, starts
    // with every item (an opener that wants a filter sets it before showing).
    const QSignalBlocker quiet(m_ui->Edit1);
    // The blocker keeps Edit1Change from running on this clear; for Tag 0 or 44 an empty text
    // would set the tp_cnt>0 filter again.
    m_ui->Edit1->clear();
    ds->setFiltered(false);
    ds->setFilter(QString());
}

void TForm3::Button1Click()
{
    Dataset *ds = DataModule6->inventory_items;
    // Remembered before the dialog and restored after it only when positive and the table is still
    // open.
    const int recNo = ds->recNo();
    Ui::TForm7 *edit = Form7->ui();
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{edit->Edit1, edit->Edit2, edit->Edit3, edit->Edit4,
                                                           edit->Edit5, edit->Edit6})
        e->clear();
    for (Dataset *table : {Form7->msm, Form7->operation_state, Form7->nomenclature}) {
        table->close();
        table->open();
    }
    // The nomenclature list's cell button sets this to the kind it filtered on; a value of 0 or
    // more presets the new item's kind.
    if (PresetNomenclature >= 0)
        edit->combo_nomenclature->setKeyValue(PresetNomenclature);
    else
        edit->combo_nomenclature->clearKey();
    // Tag 1 with EditId 0 means a new item.
    Form7->Tag = 1;
    Form7->EditId = 0;
    Platform::showModal(Form7);
    for (Dataset *table : {Form7->msm, Form7->operation_state, Form7->nomenclature})
        table->close();
    if (ds->active() && recNo > 0)
        ds->setRecNo(recNo);
}

void TForm3::Button2Click()
{
    // In choosing mode, change means choose.
    if (Tag != 0) {
        choose();
        return;
    }
    Dataset *ds = DataModule6->inventory_items;
    const int id = Catalog::currentId(ds);
    if (id == 0)
        return;
    const int recNo = ds->recNo();
    for (Dataset *table : {Form7->msm, Form7->operation_state, Form7->nomenclature}) {
        table->close();
        table->open();
    }
    Ui::TForm7 *edit = Form7->ui();
    // Tag 2 with the item's id means change.
    Form7->Tag = 2;
    Form7->EditId = id;
    const auto text = [ds](const char *field) {
        return ds->field(QLatin1String(field)).asString().trimmed();
    };
    edit->Edit1->setText(text("marka"));
    edit->Edit2->setText(text("massa"));
    edit->Edit3->setText(text("width"));
    edit->Edit4->setText(text("thick"));
    edit->Edit5->setText(text("ral_cons"));
    edit->Edit6->setText(text("massa_kg"));
    // The three keys select the kind, type and unit in the look-up tables reopened just above.
    edit->combo_nomenclature->setKeyValue(ds->field(QStringLiteral("id_nom")).value());
    edit->cb_operation_state->setKeyValue(ds->field(QStringLiteral("id_type")).value());
    edit->cb_msm->setKeyValue(ds->field(QStringLiteral("id_msm")).value());
    Platform::showModal(Form7);
    for (Dataset *table : {Form7->msm, Form7->operation_state, Form7->nomenclature})
        table->close();
    // Returns to the edited item, by its id and the remembered row number.
    Catalog::returnTo(ds, id, recNo);
}

// Picks the current item for the opener numbered by Tag. An unknown Tag keeps the window open on
// the same row, and having no current row rejects the window. For Tag 44, an item without a
// process shows an error and keeps the window open. Otherwise the target runs, the row is restored
// and the window is accepted.
void TForm3::choose()
{
    Dataset *ds = DataModule6->inventory_items;
    const int recNo = ds->recNo();
    if (!ChooseTargets.has(Tag)) {
        // An opener this list does not know (yet): nothing is chosen.
        if (ds->active() && recNo > 0)
            ds->setRecNo(recNo);
        return;
    }
    const int id = Catalog::currentId(ds);
    if (id == 0) {
        reject();
        return;
    }
    if (Tag == 44) {
        // A production request line needs an item that has a technological process.
        pt_cnt->close();
        pt_cnt->setParam(QStringLiteral("id_ii"), id);
        pt_cnt->open();
        // A count of 0 means no process row refers to the item.
        const qint64 count = pt_cnt->field(QStringLiteral("cnt")).asInteger();
        pt_cnt->close();
        if (count <= 0) {
            Platform::showError(QStringLiteral("Техпроцесс не найден!"));
            ds->setRecNo(recNo);
            return;
        }
    }
    ChooseTargets.run(Tag, ds);
    ds->setRecNo(recNo);
    accept();
}

void TForm3::Button3Click()
{
    Catalog::deleteCurrent(DataModule6->inventory_items,
                           QStringLiteral("cmn_inventory_items.inventory_items"));
}

void TForm3::Edit1Change(const QString &text)
{
    Dataset *ds = DataModule6->inventory_items;
    // Every Tag other than 0 and 44 uses the anywhere search over name and kind.
    if (Tag != 0 && Tag != 44) {
        // A chooser that offers bought materials and paints finds every item its opener listed,
        // made or not, and shows them all again when the search is cleared.
        Search::narrow(ds, {Search::anywhere(text, {QStringLiteral("marka"), QStringLiteral("s_nom")})});
        return;
    }
    if (text.isEmpty()) {
        // As the catalog was designed: clearing the search leaves only the items that have a
        // technological process, if the search had switched the filter on.
        ds->setFilter(QStringLiteral("tp_cnt>0"));
        return;
    }
    const QString t = Catalog::likeText(text);
    // Filtering is switched off while the filter text is replaced and switched on again after it.
    ds->setFiltered(false);
    ds->setFilter(QStringLiteral("tp_cnt>0 and marka like '%") + t + QStringLiteral("%' or s_nom like '%") +
                  t + QStringLiteral("%'"));
    ds->setFiltered(true);
}

// The grid's model turns the column into its field name; the grid's own title sort is off, so this
// is the only sort a title click triggers.
void TForm3::DBGridEh1TitleClick(int column)
{
    ItemList::sortByTitle(DataModule6->inventory_items, m_ui->DBGridEh1->datasetModel()->fieldOf(column));
}

void TForm3::DBGridEh1Columns9CellButtons0Click()
{
    // The process list opens only in keeping mode; ChooseLayout also hides the button in choosing
    // mode.
    if (Tag != 0)
        return;
    Dataset *items = DataModule6->inventory_items;
    const int id = Catalog::currentId(items);
    if (id == 0)
        return;
    Dataset *processes = DataModule6->proc_tech;
    processes->close();
    // The filter is set before the table is opened.
    processes->setFilter(QStringLiteral("id_inventory_items=") + QString::number(id));
    processes->setFiltered(true);
    processes->open();
    Form4->ItemId = id;
    Form4->ItemName = items->field(QStringLiteral("marka")).asString();
    // Form4 is shown with Tag 2 and set back to 0 once it closes.
    Form4->Tag = 2;
    Platform::showModal(Form4);
    Form4->Tag = 0;
    processes->close();
    processes->setFiltered(false);
}
