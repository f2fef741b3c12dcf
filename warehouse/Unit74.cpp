/*
 * Shows the stock movement journal for a period, for all warehouses or one, filtered by prefixes
 * of item, colour and user. Every control ends in refresh, which fills the journal query's
 * parameters from the window and reopens it. The period covers the whole of its last day, because
 * dates are compared as earlier than the following day. showFromMenu resets the filters, reads
 * once and shows the window modally, then closes both datasets. The grid colours each row by the
 * sign of its quantity.
 */
#include "warehouse/Unit74.h"

#include "data/DbError.h"
#include "data/Numbers.h"
#include "data/Unit6.h"
#include "ui/Period.h"
#include "ui/Platform.h"
#include "ui_Unit74.h"

#include <QDate>
#include <QSignalBlocker>

TForm74 *Form74 = nullptr;

namespace {

// Newest first; moves made in one action share their time, the journal's own order keeps them apart.
// Every filter is a parameter: an empty text (a prefix of length 0) or warehouse 0 filters nothing,
// both days of the period count.
const char *const JournalSql = R"SQL(select sm.id, sm.id_stock, sm.id_ii, sm.id_ral,
 to_char(sm.d_date, 'DD.MM.YYYY HH24:MI') as d_text, d.s_caption, ii.marka, coalesce(r.marka, '') as ral,
 sm.cnt, sm.all_cnt, sm.s_user, sm.s_reason, sm.s_doc,
 case when sm.cnt>0 then 'Приход' else 'Расход' end as yesno
from stk_stocks.stk_move sm
join cmn_inventory_items.inventory_items ii on ii.id = sm.id_ii
join cmn_department.department d on d.id = sm.id_stock
left join cmn_inventory_items.inventory_items r on r.id = sm.id_ral and sm.id_ral <> 0
where sm.d_date >= :d1::date and sm.d_date < :d2::date + 1
  and (:stock::int = 0 or sm.id_stock = :stock::int)
  and left(lower(ii.marka), length(:item)) = lower(:item)
  and left(lower(coalesce(r.marka, '')), length(:ral)) = lower(:ral)
  and left(lower(sm.s_user), length(:usr)) = lower(:usr)
order by sm.d_date desc, sm.id desc)SQL";

} // namespace

TForm74::TForm74(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm74>())
{
    m_ui->setupUi(this);
    // The journal query is left closed here because refresh sets all its parameters before each
    // opening.
    stock = new Dataset(DataModule6->ADO_DB, QStringLiteral("stock"), QString::fromUtf8(JournalSql), this);
    // Warehouses of type 0 or above, for the filter box.
    stocks = new Dataset(DataModule6->ADO_DB, QStringLiteral("stocks"),
                         QStringLiteral("select * from cmn_department.department d where d.type>=0"), this);
    m_ui->cb_stock->setListSource(stocks);
    installWheelStepping(this, m_ui->cb_stock);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(stock);
    // Only the readable fields are given columns; the ids the query also returns stay hidden.
    grid->setColumns({{QStringLiteral("d_text"), QStringLiteral("Дата и время"), 120},
                      {QStringLiteral("s_caption"), QStringLiteral("Склад"), 160},
                      {QStringLiteral("marka"), QStringLiteral("ТМЦ"), 220},
                      {QStringLiteral("ral"), QStringLiteral("Цвет"), 90},
                      {QStringLiteral("cnt"), QStringLiteral("Количество"), 90},
                      {QStringLiteral("all_cnt"), QStringLiteral("Остаток"), 90},
                      {QStringLiteral("s_user"), QStringLiteral("Пользователь"), 110},
                      {QStringLiteral("s_reason"), QStringLiteral("Основание"), 140},
                      {QStringLiteral("s_doc"), QStringLiteral("Документ"), 260}});
    // Outgoing (a whole number of 0 or less) pink, incoming green.
    grid->setRowColor([](const Dataset *ds, int record) {
        const int cnt = ds->fieldIndex(QStringLiteral("cnt"));
        // The displayed cnt text is read as a number, and text that does not read counts as 0. It
        // is then rounded to a whole number: -3, -0.4 and 0.5 round to 0 or below and are pink,
        // while 0.6 rounds to 1 and is green.
        const double value = Numbers::readNumber(ds->displayText(record, cnt)).value_or(0);
        return Numbers::roundHalfEven(value, 0) <= 0 ? QColor(255, 238, 238) : QColor(238, 255, 238);
    });
    applyConventions();
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, Platform::handler(this, &TForm74::CheckBox1Click));
    connect(m_ui->cb_stock, &QComboBox::activated, this, Platform::handler(this, &TForm74::cb_stockCloseUp));
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm74::refresh));
    // Typed searches apply on Enter, not on every key.
    for (QLineEdit *box : {m_ui->ed_item, m_ui->ed_ral, m_ui->ed_user})
        connect(box, &QLineEdit::returnPressed, this, Platform::handler(this, &TForm74::refresh));
    // A change of either date rereads at once.
    for (QDateEdit *box : {m_ui->DTPicker1, m_ui->DTPicker2})
        connect(box, &QDateEdit::dateChanged, this, Platform::handler(this, &TForm74::refresh));
}

TForm74::~TForm74() = default;

void TForm74::showFromMenu()
{
    stocks->open();
    m_ui->cb_stock->clearKey();
    // setChecked does not emit clicked, so CheckBox1Click is called explicitly below to disable
    // the box and read the journal.
    m_ui->CheckBox1->setChecked(true);
    m_ui->ed_item->clear();
    m_ui->ed_ral->clear();
    m_ui->ed_user->clear();
    // One reading at the end.
    Period::setDefault(m_ui->DTPicker1, m_ui->DTPicker2);
    CheckBox1Click();
    Platform::showModal(this);
    stock->close();
    stocks->close();
}

void TForm74::refresh()
{
    // The warehouse the box shows, unless "Все": an empty box (a new opening) filters nothing.
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    // A ticked "Все" or no key gives 0, which the query treats as every warehouse.
    const int chosen = !m_ui->CheckBox1->isChecked() && warehouse.isValid() ? warehouse.toInt() : 0;
    Period::bind(stock, m_ui->DTPicker1, m_ui->DTPicker2);
    stock->close();
    stock->setParam(QStringLiteral("stock"), chosen);
    // Search texts are trimmed so stray spaces do not become part of the case-insensitive prefix:
    // "ab " still keeps "ABC-1".
    stock->setParam(QStringLiteral("item"), m_ui->ed_item->text().trimmed());
    stock->setParam(QStringLiteral("ral"), m_ui->ed_ral->text().trimmed());
    stock->setParam(QStringLiteral("usr"), m_ui->ed_user->text().trimmed());
    stock->open();
}

void TForm74::CheckBox1Click()
{
    // Ticking "Все" disables the warehouse box; unticking enables it, and refresh then filters by
    // whatever warehouse the box shows.
    m_ui->cb_stock->setEnabled(!m_ui->CheckBox1->isChecked());
    refresh();
}

void TForm74::cb_stockCloseUp()
{
    // An empty selection changes no filter, so the journal is not read again.
    if (m_ui->cb_stock->keyValue().isValid())
        refresh();
}
