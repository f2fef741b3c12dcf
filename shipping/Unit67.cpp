/*
 * Lists the shipping requests (stock_out) of a date period, each with its customer, its executor
 * and a state shown as text, and sends the work on them to two dialogs: Form68 writes a request's
 * header, and Form69 shows and ships its lines. Each dialog is prepared by setting its public
 * fields and widgets, then shown modally. Afterwards the list is reopened on the request's id, so
 * the cursor stays on the row just worked on. The Tag of this window decides whether the office
 * buttons show, and it is passed on to Form69.
 */
#include "shipping/Unit67.h"

#include "data/Unit6.h"
#include "shipping/Unit68.h"
#include "shipping/Unit69.h"
#include "ui/Catalog.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit67.h"
#include "ui_Unit68.h"
#include "ui_Unit69.h"

#include <QDate>
#include <QSignalBlocker>

TForm67 *Form67 = nullptr;

TForm67::TForm67(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm67>())
{
    m_ui->setupUi(this);
    // d1 and d2 are whole days: the bound d2 + 1 is exclusive, so a request timed at 14:00 on the
    // d2 day is still listed. The newest requests come first, by id.
    stock_out = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("stock_out"),
        QStringLiteral(
            R"SQL(select so.*, jp.s_full_caption as jp_caption, p.s_caption as p_caption, case  when so.state=0 then 'Отгрузка'  when so.state=1 then 'Отгружено'  else '' end as s_state from stk_stocks.stock_out so left join cmn_contractor.jur_person jp on so.id_jur_pers = jp.id left join cmn_contractor.person p on so.id_person = p.id where so.d_datetime >= :d1::date and so.d_datetime < :d2::date + 1 order by so.id DESC)SQL"),
        this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(stock_out);
    grid->setColumns({{QStringLiteral("date_out"), QStringLiteral("Дата отгрузки"), 100, true},
                      {QStringLiteral("id"), QStringLiteral("№ ордера"), 80, true},
                      {QStringLiteral("p_caption"), QStringLiteral("Исполнитель"), 220},
                      {QStringLiteral("jp_caption"), QStringLiteral("Контрагент"), 260},
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 100, true}});
    // Requests still to ship stand out.
    grid->setRowColor([](const Dataset *ds, int record) {
        // The state is compared as display text, and a missing column (index -1) leaves every row
        // uncoloured.
        const int col = ds->fieldIndex(QStringLiteral("state"));
        if (col >= 0 && ds->displayText(record, col) == QLatin1String("0"))
            return QColor(255, 238, 238);
        return QColor();
    });
    applyConventions();
    connect(m_ui->Button_show, &QPushButton::clicked, this, Platform::handler(this, &TForm67::showPeriod));
    // A changed date re-reads the list at once, the same as the show button.
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm67::showPeriod));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm67::Edit1Change));
    Catalog::installSearchKeys(m_ui->Edit1, stock_out, false);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm67::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm67::Button2Click));
    // "Удалить" has no action: shipping requests are kept.
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm67::DBGridEh1DblClick));
}

TForm67::~TForm67() = default;

void TForm67::FormActivate()
{
    if (!stock_out->active())
        stock_out->open();
    // Only the office (Tag 32) may add or change requests. For any other Tag these buttons are
    // hidden, and the double click on a request stays.
    const bool office = Tag == 32;
    m_ui->Button1->setVisible(office);
    m_ui->Button2->setVisible(office);
    m_ui->Button3->setVisible(office);
}

void TForm67::FormClose()
{
    stock_out->close();
}

void TForm67::Button1Click()
{
    // Tag 1 makes Form68 insert. EditId is cleared first: after a cancel, the reopen below gets 0
    // rather than an older request's id, and after a save it gets the new request's id.
    Form68->Tag = 1;
    Form68->PersonId = 0;
    Form68->JurPersonId = 0;
    Form68->EditId = 0;
    Form68->ui()->Edit1->clear();
    Form68->ui()->Edit2->clear();
    Form68->ui()->DateT->setDate(QDate::currentDate());
    Platform::showModal(Form68);
    Catalog::reopenOnId(stock_out, Form68->EditId);
}

void TForm67::Button2Click()
{
    // An id of 0 means there is no current request, as in an empty list, and nothing is opened.
    const int id = Catalog::currentId(stock_out);
    if (id == 0)
        return;
    Form68->Tag = 0;
    Form68->EditId = id;
    Form68->JurPersonId = stock_out->field(QStringLiteral("id_jur_pers")).asInt();
    Form68->PersonId = stock_out->field(QStringLiteral("id_person")).asInt();
    Form68->ui()->Edit2->setText(stock_out->field(QStringLiteral("p_caption")).asString().trimmed());
    Form68->ui()->Edit1->setText(stock_out->field(QStringLiteral("jp_caption")).asString().trimmed());
    // A request without a valid date_out gets today's date in the editor.
    const QDate date = stock_out->field(QStringLiteral("date_out")).asDate();
    Form68->ui()->DateT->setDate(date.isValid() ? date : QDate::currentDate());
    Platform::showModal(Form68);
    Catalog::reopenOnId(stock_out, id);
}

void TForm67::DBGridEh1DblClick()
{
    const int id = Catalog::currentId(stock_out);
    if (id == 0)
        return;
    // The Tag passes on, so Form69 can tell the office (32) from the storekeeper (50). The lines
    // dataset is reopened with this request's id before the dialog shows and is closed after it.
    Form69->Tag = Tag;
    Form69->OrderId = id;
    Form69->PersonId = stock_out->field(QStringLiteral("id_person")).asInt();
    Form69->JurPersonId = stock_out->field(QStringLiteral("id_jur_pers")).asInt();
    Form69->DepartmentId = stock_out->field(QStringLiteral("id_department")).asInt();
    Form69->app_spec->close();
    Form69->app_spec->setParam(QStringLiteral("id_stock_out"), id);
    Form69->app_spec->open();
    Platform::showModal(Form69);
    Form69->app_spec->close();
    // Form69's FormActivate disables these three buttons for a shipped or missing request but
    // never enables Button5 again, so all three are enabled here for the next request opened.
    Form69->ui()->Button1->setEnabled(true);
    Form69->ui()->Button3->setEnabled(true);
    Form69->ui()->Button5->setEnabled(true);
    Catalog::reopenOnId(stock_out, id);
}

void TForm67::openList()
{
    Period::openRegister(stock_out, m_ui->DTPicker1, m_ui->DTPicker2, m_ui->Edit1);
}

void TForm67::showPeriod()
{
    Period::reread(stock_out, m_ui->DTPicker1, m_ui->DTPicker2);
}

void TForm67::Edit1Change()
{
    Search::narrow(stock_out,
                   {Search::document(m_ui->Edit1->text(), QStringLiteral("id"),
                                     {QStringLiteral("jp_caption"), QStringLiteral("p_caption")})});
}
