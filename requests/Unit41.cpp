/*
 * Lists the requests of the shared app_doc for a period, with a search box. The add and change
 * buttons fill the request card Form43 and show it modally. A double click or the row button opens
 * the lines window Form42 on the current request. Deleting goes through Catalog::deleteDocument
 * with the line check and the two delete statements. openList has to load the register before the
 * list shows anything.
 */
#include "requests/Unit41.h"

#include "data/Unit6.h"
#include "requests/Unit42.h"
#include "requests/Unit43.h"
#include "ui/Catalog.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit41.h"
#include "ui_Unit42.h"
#include "ui_Unit43.h"

#include <QSignalBlocker>

TForm41 *Form41 = nullptr;

namespace {

// Index of the last column, the button column, in the list below, counted from zero. Only its cell
// button opens the lines.
const int CellButtonColumn = 7;

} // namespace

// The grid shows the shared app_doc. A change in either date rereads the list at once, the same as
// pressing Показать.
TForm41::TForm41(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm41>())
{
    m_ui->setupUi(this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(DataModule6->app_doc);
    DBGrid::Column button;
    button.width = 24;
    button.cellButton = true;
    grid->setColumns({{QStringLiteral("id"), QStringLiteral("№ заявки"), 70, true},
                      {QStringLiteral("s_person_caption"), QStringLiteral("Исполнитель"), 190},
                      {QStringLiteral("s_jp_caption"), QStringLiteral("Контрагент"), 220},
                      {QStringLiteral("d_mnf"), QStringLiteral("Дата пр-ва"), 85, true},
                      {QStringLiteral("d_out"), QStringLiteral("Дата отгруз."), 85, true},
                      {QStringLiteral("d_date"), QStringLiteral("Дата заведения"), 120, true},
                      {QStringLiteral("s_state"), QStringLiteral("Статус"), 95},
                      button});
    applyConventions();
    connect(m_ui->Button_show, &QPushButton::clicked, this, Platform::handler(this, &TForm41::showPeriod));
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm41::showPeriod));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm41::Edit1Change));
    Catalog::installSearchKeys(m_ui->Edit1, DataModule6->app_doc, false);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm41::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm41::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm41::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm41::DBGridEh1DblClick));
    // Cell buttons in other columns are ignored. The call runs under Platform::guard, as the
    // handler-wrapped slots do.
    connect(grid, &DBGrid::cellButtonClick, this, [this](int column) {
        if (column == CellButtonColumn)
            Platform::guard([this] { DBGridEh1DblClick(); });
    });
}

TForm41::~TForm41() = default;

// Tag 1 with EditId 0 marks a new request for Form43. Both dates start at today, and the texts and
// both ids are cleared, so nothing from the last card carries over.
void TForm41::Button1Click()
{
    Ui::TForm43 *card = Form43->ui();
    Form43->Tag = 1;
    Form43->EditId = 0;
    card->DateTimePicker1->setDate(QDate::currentDate());
    card->DateTimePicker2->setDate(QDate::currentDate());
    card->Edit1->clear();
    card->Edit2->clear();
    Form43->JurPersonId = 0;
    Form43->PersonId = 0;
    Platform::showModal(Form43);
}

// Only a request in state 0 can be changed. Any other state, or no current request, returns
// without a message.
void TForm41::Button2Click()
{
    Dataset *ds = DataModule6->app_doc;
    const int id = Catalog::currentId(ds);
    if (id == 0 || ds->field(QStringLiteral("state")).asInt() != 0)
        return;
    // After the card closes, returnTo gets both the request id and this saved position.
    const int recNo = ds->recNo();
    Ui::TForm43 *card = Form43->ui();
    Form43->Tag = 0;
    Form43->EditId = id;
    // A missing date falls back to today, so the pickers always receive a valid date.
    const auto dateOf = [ds](const char *field) {
        const QDate d = ds->field(QLatin1String(field)).asDate();
        return d.isValid() ? d : QDate::currentDate();
    };
    card->DateTimePicker1->setDate(dateOf("d_mnf"));
    card->DateTimePicker2->setDate(dateOf("d_out"));
    card->Edit2->setText(ds->field(QStringLiteral("s_person_caption")).asString().trimmed());
    card->Edit1->setText(ds->field(QStringLiteral("s_jp_caption")).asString().trimmed());
    Form43->PersonId = ds->field(QStringLiteral("id_person")).asInt();
    Form43->JurPersonId = ds->field(QStringLiteral("id_jp")).asInt();
    Platform::showModal(Form43);
    Catalog::returnTo(ds, id, recNo);
}

void TForm41::Button3Click()
{
    // The lines still being drawn up go first; a line another workstation accepted after the
    // question keeps the request. The server removes the shipping counters with the request.
    Catalog::deleteDocument(
        DataModule6->app_doc,
        {QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"),
         QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."),
         QStringLiteral(
             R"SQL(select count(as2.id) from mnf_app.app_spec as2 where as2.id_app_doc = %1 and as2.state != 0)SQL"),
         QString(), QStringLiteral("delete from mnf_app.app_spec where id_app_doc=%1 and state=0"),
         QStringLiteral("delete from mnf_app.app_doc where id=%1")});
}

// Shows the current request's lines in Form42. The three editing buttons are disabled for a state
// above 0.
void TForm41::DBGridEh1DblClick()
{
    Dataset *ds = DataModule6->app_doc;
    const int id = Catalog::currentId(ds);
    if (id == 0)
        return;
    Ui::TForm42 *lines = Form42->ui();
    const std::initializer_list<QPushButton *> editing{lines->Button1, lines->Button2, lines->Button3};
    // A shipped request is shown read-only.
    if (ds->field(QStringLiteral("state")).asInt() > 0)
        for (QPushButton *b : editing)
            b->setEnabled(false);
    // Tag 1 makes Form42 hide its check column when it is shown.
    Form42->Tag = 1;
    Form42->RequestId = id;
    // The dataset is closed before the parameter changes, so the open reads this request's lines.
    Form42->app_spec->close();
    Form42->app_spec->setParam(QStringLiteral("id_app_doc"), id);
    Form42->app_spec->open();
    Platform::showModal(Form42);
    // The buttons are enabled again whatever the state, so the next request opens editable unless
    // it too has a state above 0.
    for (QPushButton *b : editing)
        b->setEnabled(true);
    Form42->app_spec->close();
}

// Hands the dates, the search box and app_doc to Period::openRegister.
void TForm41::openList()
{
    Period::openRegister(DataModule6->app_doc, m_ui->DTPicker1, m_ui->DTPicker2, m_ui->Edit1);
}

// Rereads app_doc for the dates as they now stand.
void TForm41::showPeriod()
{
    Period::reread(DataModule6->app_doc, m_ui->DTPicker1, m_ui->DTPicker2);
}

// Runs on every keystroke and narrows app_doc to requests matching by id or by the customer's or
// executor's caption.
void TForm41::Edit1Change()
{
    Search::narrow(DataModule6->app_doc,
                   {Search::document(m_ui->Edit1->text(), QStringLiteral("id"),
                                     {QStringLiteral("s_jp_caption"), QStringLiteral("s_person_caption")})});
}
