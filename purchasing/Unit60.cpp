/*
 * Drives the register of purchase requests: a list of request headers for a date period, with
 * supplier, executor, state and the summed value of each request's lines. The grid, the search box
 * and the date pickers all work on the one purchase_doc dataset. Adding and changing open the
 * header card Form61, and a double click opens the request's lines in Form62. The contractor cell
 * button writes a supplier straight into a request that is still being drawn up. After each modal
 * window returns, the list is reread and the cursor is put back on the same request, so changes
 * made there or on another workstation show in place.
 */
#include "purchasing/Unit60.h"

#include "catalogs/Unit34.h"
#include "data/Unit6.h"
#include "purchasing/Unit61.h"
#include "purchasing/Unit62.h"
#include "ui/Catalog.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit60.h"
#include "ui_Unit61.h"
#include "ui_Unit62.h"

#include <QSignalBlocker>

TForm60 *Form60 = nullptr;

namespace {

// Index of the s_jp_caption column in the list the constructor sets: id is 0, executor 1,
// contractor 2. Moving columns there means changing this number.
const int ContractorColumn = 2;

// all_price sums price times count over the request's lines and is null for a request with no
// lines. The upper bound adds one day to d2, so requests made at any time on the last day of the
// period are included. State 0, 1 and 2 are shown as text and any other state as an empty string.
const QString PurchaseDocSql = QStringLiteral(
    R"SQL(SELECT distinct pd.*, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption, 
case 
when pd.state=0 then 'Оформление' 
when pd.state=1 then 'Закупка' 
when pd.state=2 then 'Готово' 
else '' end as s_state,
(select sum(ps.gds_price*ps.cnt) from stk_purchase.purchase_spec ps  where ps.id_purchase_doc = pd.id) as all_price
FROM stk_purchase.purchase_doc pd
left join cmn_contractor.jur_person jp on pd.id_jur_person = jp.id 
left join cmn_contractor.person p on pd.id_person = p.id
where pd.d_date >= :d1::date and pd.d_date < :d2::date + 1
order by d_date desc)SQL");

// Counts lines already taken in (state 2 or accepted) for the request id put into %1. It is handed
// to the delete routine together with the refusal text that names taken lines.
const QString TakenLinesSql = QStringLiteral(
    R"SQL(select count(*) from stk_purchase.purchase_spec ps where ps.id_purchase_doc = %1 and (ps.state = 2 or ps.accept))SQL");

} // namespace

TForm60::TForm60(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm60>())
{
    m_ui->setupUi(this);
    // Every handler below works on this one dataset. The grid, the search, the period reread and
    // the cursor return all read or reposition it.
    purchase_doc = new Dataset(DataModule6->ADO_DB, QStringLiteral("purchase_doc"), PurchaseDocSql, this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(purchase_doc);
    // Only this column gets a cell button. Its clicks arrive as cellButtonClick with the column
    // index, which is checked against ContractorColumn below.
    DBGrid::Column contractor{QStringLiteral("s_jp_caption"), QStringLiteral("Контрагент"), 220};
    contractor.cellButton = true;
    grid->setColumns({{QStringLiteral("id"), QStringLiteral("№ заявки"), 70, true},
                      {QStringLiteral("s_person_caption"), QStringLiteral("Исполнитель"), 190},
                      contractor,
                      {QStringLiteral("s_state"), QStringLiteral("Состояние"), 95},
                      {QStringLiteral("d_in"), QStringLiteral("Дата поставки"), 90, true},
                      {QStringLiteral("d_date"), QStringLiteral("Дата заведения"), 130, true},
                      DBGrid::moneyColumn(QStringLiteral("all_price"), QStringLiteral("Сумма"), 100),
                      {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 70, true}});
    grid->setTitlesBold(true);
    applyConventions();
    // The button and a change of either date both reread the list for the period, so a new date
    // needs no extra click.
    connect(m_ui->Button_show, &QPushButton::clicked, this, Platform::handler(this, &TForm60::showPeriod));
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm60::showPeriod));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm60::Edit1Change));
    Catalog::installSearchKeys(m_ui->Edit1, purchase_doc, false);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm60::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm60::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm60::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm60::DBGridEh1DblClick));
    // Only clicks on the contractor column reach the supplier handler; any other index is ignored.
    connect(grid, &DBGrid::cellButtonClick, this, [this](int column) {
        if (column == ContractorColumn)
            Platform::guard([this] { DBGridEh1Columns2CellButtonClick(); });
    });
}

TForm60::~TForm60() = default;

void TForm60::Button1Click()
{
    // Tag 1 makes the card insert a new request, and EditId 0 marks that no existing request is
    // targeted.
    Form61->Tag = 1;
    Form61->EditId = 0;
    // The executor and supplier chosen last stay filled in.
    Form61->ui()->DateTimePicker1->setDate(QDate::currentDate().addDays(1));
    Platform::showModal(Form61);
}

void TForm60::Button2Click()
{
    Dataset *ds = purchase_doc;
    // An id of 0 is treated as no request selected, so the card does not open.
    const int id = Catalog::currentId(ds);
    // A received request keeps the supplier and executor it was received from.
    if (id == 0 || ds->field(QStringLiteral("state")).asInt() >= 2)
        return;
    // The row position is kept before the modal card opens, so the cursor can go back to the same
    // request afterwards, whether or not it was changed.
    const int recNo = ds->recNo();
    Ui::TForm61 *card = Form61->ui();
    Form61->Tag = 0;
    Form61->EditId = id;
    const QDate d = ds->field(QStringLiteral("d_in")).asDate();
    // A request without a delivery date opens with today instead of an invalid date.
    card->DateTimePicker1->setDate(d.isValid() ? d : QDate::currentDate());
    card->Edit2->setText(ds->field(QStringLiteral("s_person_caption")).asString().trimmed());
    card->Edit1->setText(ds->field(QStringLiteral("s_jp_caption")).asString().trimmed());
    // The ids are copied along with the shown names, so writing without choosing again keeps the
    // current supplier and executor.
    Form61->PersonId = ds->field(QStringLiteral("id_person")).asInt();
    Form61->JurPersonId = ds->field(QStringLiteral("id_jur_person")).asInt();
    Platform::showModal(Form61);
    Catalog::returnTo(ds, id, recNo);
}

void TForm60::Button3Click()
{
    // The lines not taken go first; a line a receipt order took in the meantime keeps the request.
    Catalog::deleteDocument(
        purchase_doc,
        {QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"),
         QStringLiteral(
             "Строки заявки уже взяты в приходный ордер или приняты на склад!\nУдаление невозможно."),
         TakenLinesSql, QString(),
         QStringLiteral(
             "delete from stk_purchase.purchase_spec where id_purchase_doc=%1 and state<2 and not accept"),
         QStringLiteral("delete from stk_purchase.purchase_doc where id=%1")});
}

void TForm60::DBGridEh1Columns2CellButtonClick()
{
    Dataset *ds = purchase_doc;
    // The supplier can be changed here only while the request is in state 0. For a request in
    // purchase or done, the button does nothing.
    if (Catalog::currentId(ds) == 0 || ds->field(QStringLiteral("state")).asInt() != 0)
        return;
    // The contractor list writes the chosen supplier straight into the current request, as long
    // as it is still being drawn up.
    Form34->Choose(60, [](Dataset *row) {
        // The callback runs later, when a contractor is picked, so it reads the current request
        // again from the register instead of using values from the click.
        Dataset *ds = Form60->purchase_doc;
        const int request = Catalog::currentId(ds);
        if (request == 0)
            return;
        const int recNo = ds->recNo();
        // The state=0 condition makes the write depend on the request still being drawn up at the
        // moment of writing. The affected count is 1 on success and 0 when the request was sent or
        // deleted in between.
        const qint64 changed = DataModule6->cmd_all->execute(
            QStringLiteral("UPDATE stk_purchase.purchase_doc SET id_jur_person=") +
            QString::number(row->field(QStringLiteral("id")).asInt()) + QStringLiteral(" where id=") +
            QString::number(request) + QStringLiteral(" and state=0"));
        // The list is reread and the cursor returned before any error is shown, so the user sees
        // the request's current state behind the message.
        Catalog::reopenAt(ds, recNo);
        Catalog::returnTo(ds, request, recNo);
        if (changed != 1)
            Platform::showError(
                QStringLiteral("Заявка уже отправлена в закупку или удалена! Изменение невозможно."));
    });
}

void TForm60::DBGridEh1DblClick()
{
    Dataset *ds = purchase_doc;
    const int id = Catalog::currentId(ds);
    if (id == 0)
        return;
    const int recNo = ds->recNo();
    Ui::TForm62 *lines = Form62->ui();
    // The three editing buttons of the lines window are enabled only for a request in state 0.
    // They are enabled again after the window closes, so it is left in its default state for other
    // openers.
    const std::initializer_list<QPushButton *> editing{lines->Button1, lines->Button2, lines->Button3};
    const bool drawnUp = ds->field(QStringLiteral("state")).asInt() == 0;
    Form62->Tag = drawnUp ? 1 : 0;
    for (QPushButton *b : editing)
        b->setEnabled(drawnUp);
    Form62->RequestId = id;
    // The lines dataset is closed before the parameter changes, so open reads this request's lines
    // and not the ones shown last.
    Form62->purchase_spec->close();
    Form62->purchase_spec->setParam(QStringLiteral("id_purchase_doc"), id);
    Form62->purchase_spec->open();
    Platform::showModal(Form62);
    for (QPushButton *b : editing)
        b->setEnabled(true);
    // Closed once the window returns, so no request's lines stay open between openings.
    Form62->purchase_spec->close();
    // The lines window may have sent the request to purchase or changed its sum.
    Catalog::reopenAt(ds, recNo);
    Catalog::returnTo(ds, id, recNo);
}

void TForm60::openList()
{
    Period::openRegister(purchase_doc, m_ui->DTPicker1, m_ui->DTPicker2, m_ui->Edit1);
}

void TForm60::showPeriod()
{
    Period::reread(purchase_doc, m_ui->DTPicker1, m_ui->DTPicker2);
}

void TForm60::Edit1Change()
{
    Search::narrow(purchase_doc,
                   {Search::document(m_ui->Edit1->text(), QStringLiteral("id"),
                                     {QStringLiteral("s_jp_caption"), QStringLiteral("s_person_caption")})});
}
