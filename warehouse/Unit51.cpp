/*
 * Lists the finished-goods receipt orders into warehouses of kind 0 and 1 for a date period,
 * newest first, and hands off to the new-order form (Form54) and to the order-content form
 * (Form53). The stock_in dataset is shared state: Form53 reads the order and its warehouse from
 * its current row when shown, so the grid must stand on the order before Form53 opens. Adding an
 * order re-reads the list so the new row appears. Typing in the search box narrows the rows
 * already read.
 */
#include "warehouse/Unit51.h"

#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui/Search.h"
#include "ui_Unit51.h"
#include "ui_Unit54.h"
#include "warehouse/ReceiptOrders.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"

#include <QSignalBlocker>

TForm51 *Form51 = nullptr;

namespace {

// Index of the narrow button column, the fifth column counting from zero, which setColumns appends
// last; only that column's cell button opens the order content.
const int CellButtonColumn = 4;

} // namespace

TForm51::TForm51(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm51>())
{
    m_ui->setupUi(this);
    // The period filter uses the receipt date, or the record's timestamp when date_in is null. The
    // upper bound is d2 plus one day, exclusive, so d1 = 1st and d2 = 31st take rows from the 1st
    // through the whole of the 31st.
    stock_in =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("stock_in"),
                    QStringLiteral(R"SQL(select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption
from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1
where si.id_department = d.id and si.id_jur_pers = d1.id and (d."type" =0 or d."type" =1)
  and coalesce(si.date_in, si.d_datetime) >= :d1::date and coalesce(si.date_in, si.d_datetime) < :d2::date + 1
order by si.id DESC)SQL"),
                    this);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(stock_in);
    DBGrid::Column button;
    button.width = 24;
    button.cellButton = true;
    grid->setColumns({{QStringLiteral("date_in"), QStringLiteral("Дата"), 85, true},
                      {QStringLiteral("id"), QStringLiteral("№ ордера"), 80, true},
                      {QStringLiteral("jp_caption"), QStringLiteral("Подразделение"), 260},
                      {QStringLiteral("dep_caption"), QStringLiteral("Склад"), 220},
                      button});
    applyConventions();
    connect(m_ui->Button_show, &QPushButton::clicked, this, Platform::handler(this, &TForm51::showPeriod));
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm51::showPeriod));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, Platform::handler(this, &TForm51::Edit1Change));
    Catalog::installSearchKeys(m_ui->Edit1, stock_in, false);
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm51::Button1Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm51::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &DBGrid::dblClick, this, Platform::handler(this, &TForm51::DBGridEh1DblClick));
    connect(grid, &DBGrid::cellButtonClick, this, [this](int column) {
        if (column == CellButtonColumn)
            Platform::guard([this] { openContent(); });
    });
}

TForm51::~TForm51() = default;

void TForm51::Button1Click()
{
    // The lookup lists are opened before the dialog and closed after it, so each new order reads
    // the departments afresh; the keys are cleared so no choice from an earlier order remains.
    Form54->Tag = 1;
    Form54->dep_from->open();
    Form54->dep_in->open();
    Form54->ui()->lcb_dep_from->clearKey();
    Form54->ui()->lcb_stock->clearKey();
    Platform::showModal(Form54);
    Form54->dep_from->close();
    Form54->dep_in->close();
    // Closing and opening re-reads the orders, so one saved in Form54 appears; this runs whether
    // the dialog was saved or cancelled.
    stock_in->close();
    stock_in->open();
}

void TForm51::Button3Click()
{
    ReceiptOrders::deleteCurrent(stock_in, QStringLiteral("Удалить заявку?"));
}

void TForm51::DBGridEh1DblClick()
{
    // A closed or empty list ignores the double click; the cell-button path calls openContent
    // directly and relies on its id check instead.
    if (!stock_in->active() || stock_in->isEmpty())
        return;
    openContent();
}

void TForm51::openContent()
{
    // An id of 0 means there is no current order to show.
    if (Catalog::currentId(stock_in) == 0)
        return;
    Form53->Tag = 1;
    Platform::showModal(Form53);
}

void TForm51::openList()
{
    Period::openRegister(stock_in, m_ui->DTPicker1, m_ui->DTPicker2, m_ui->Edit1);
}

void TForm51::showPeriod()
{
    Period::reread(stock_in, m_ui->DTPicker1, m_ui->DTPicker2);
}

void TForm51::Edit1Change()
{
    // One search box serves both kinds of match: the text is tried as an order number against id
    // and as a fragment of either caption.
    Search::narrow(stock_in,
                   {Search::document(m_ui->Edit1->text(), QStringLiteral("id"),
                                     {QStringLiteral("jp_caption"), QStringLiteral("dep_caption")})});
}
