/*
 * Keeps one open stocktake sheet per warehouse. Choosing a warehouse finds its open sheet and
 * lists its stock rows beside what was counted. Enter or Button1Click saves the current row's
 * count, creating the sheet on the first save. Button2Click posts the sheet once: it marks it
 * posted, locks the counted rows, refuses if any count is below reserve, keeps the book figures
 * and sets each counted row's count. SheetId holds the open sheet (0 when none), and openSheet
 * rereads it and the lines after every write; Button3Click previews the list as a printed sheet.
 */
#include "warehouse/Unit80.h"

#include "data/Action.h"
#include "data/Journal.h"
#include "data/ResultSet.h"
#include "data/Unit6.h"
#include "print/Report.h"
#include "print/ReportRender.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit80.h"
#include "warehouse/Stock.h"

TForm80 *Form80 = nullptr;

namespace {

// Lists the warehouse's rows that hold quantity or reserve, plus any row already counted on this
// sheet. counted and diff are null for rows not yet counted; count 10 with counted 8 gives diff
// -2.
const QString LinesSql = QStringLiteral(
    R"SQL(select s.id, ii.marka as ii_caption, coalesce(ral.marka, '') as ral_caption, s.count, s.reserve,
  l.counted, l.counted - s.count as diff
from stk_stocks.stock s
  join cmn_inventory_items.inventory_items ii on ii.id = s.id_ii
  left join cmn_inventory_items.inventory_items ral on ral.id = s.id_ral and s.id_ral <> 0
  left join stk_stocks.stocktake_line l on l.id_stock_row = s.id and l.id_stocktake = :id_stocktake
where s.id_stock = :id_stock and (s.count <> 0 or s.reserve <> 0 or l.id is not null)
order by ii.marka, ral_caption, s.id)SQL");

// Two storekeepers counting one warehouse share its open sheet.
const char *const OpenSheet = R"SQL(
insert into stk_stocks.stocktake(id_stock) values (%1) on conflict (id_stock) where state = 0 do nothing
)SQL";
// Reads the warehouse's open sheet (state 0) with its date; openSheet treats no row as no sheet
// yet.
const char *const FindSheet = R"SQL(
select id, to_char(d_date, 'DD.MM.YYYY') from stk_stocks.stocktake where id_stock = %1 and state = 0
)SQL";
// Locks the sheet while it is still open, so a ClaimForPosting from another workplace waits for
// this save's action to end; no row means the sheet was already posted.
const char *const ClaimOpenSheet = R"SQL(
select id from stk_stocks.stocktake where id = %1 and state = 0 for update
)SQL";
// Never below what is promised: the row's reserve stays covered by what lies there.
const char *const SaveCounted = R"SQL(
insert into stk_stocks.stocktake_line(id_stocktake, id_stock_row, id_ii, id_ral, counted)
select %1, s.id, s.id_ii, s.id_ral, %3 from stk_stocks.stock s where s.id = %2 and %3 >= s.reserve
on conflict (id_stocktake, id_stock_row) do update set counted = excluded.counted
)SQL";

// Moves state from 0 to 1 only once: a second workplace posting the same sheet updates no row and
// gets PostedElsewhere.
const char *const ClaimForPosting = R"SQL(
update stk_stocks.stocktake set state = 1, d_posted = now() where id = %1 and state = 0
)SQL";
// Locks every counted stock row, always in id order, so reserves cannot change between the check
// below and the write.
const char *const LockCountedRows = R"SQL(
select s.id from stk_stocks.stock s join stk_stocks.stocktake_line l on l.id_stock_row = s.id
 where l.id_stocktake = %1 order by s.id for update of s
)SQL";
// Checks again at posting because a reserve may have grown after the count was saved; it returns
// the first such item by name, with its colour when it has one.
const char *const BelowReserve = R"SQL(
select ii.marka || coalesce(' ' || ral.marka, '') from stk_stocks.stocktake_line l
  join stk_stocks.stock s on s.id = l.id_stock_row
  join cmn_inventory_items.inventory_items ii on ii.id = s.id_ii
  left join cmn_inventory_items.inventory_items ral on ral.id = s.id_ral and s.id_ral <> 0
 where l.id_stocktake = %1 and l.counted < s.reserve
 order by ii.marka limit 1
)SQL";
// What the books said when posted stays with the sheet.
const char *const KeepBook = R"SQL(
update stk_stocks.stocktake_line l set book_count = s.count, reserve = s.reserve
  from stk_stocks.stock s where s.id = l.id_stock_row and l.id_stocktake = %1
)SQL";
// Only rows whose count differs are written: count 10 with counted 8 sets count 8.
const char *const CountAsCounted = R"SQL(
update stk_stocks.stock s set count = l.counted from stk_stocks.stocktake_line l
 where l.id_stocktake = %1 and s.id = l.id_stock_row and s.count <> l.counted
)SQL";

const QString PostedElsewhere =
    QStringLiteral("Ведомость уже проведена на другом рабочем месте!\nСписок обновлён.");

// A quantity as the sheet prints it: without trailing zeros, empty when not counted.
std::function<QString(const Reports::Record &)> quantity(const QString &field)
{
    return [field](const Reports::Record &r) {
        const QString t = r.text(field);
        return t.isEmpty() ? QString() : Reports::formatMask(r.number(field), QString());
    };
}

} // namespace

TForm80::TForm80(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm80>())
{
    m_ui->setupUi(this);
    // Warehouses of type 0, 1 or 2, sorted by name.
    Stock = new Dataset(DataModule6->ADO_DB, QStringLiteral("Stock"),
                        QStringLiteral(R"SQL(select d.id, d.s_caption from cmn_department.department d
where d."type" in (0, 1, 2) order by d.s_caption)SQL"),
                        this);
    // Its id_stock and id_stocktake parameters are set by openSheet.
    lines = new Dataset(DataModule6->ADO_DB, QStringLiteral("lines"), LinesSql, this);
    m_ui->cb_stock->setListSource(Stock);
    installWheelStepping(this, m_ui->cb_stock);
    DBGrid *grid = m_ui->DBGridEh1;
    grid->setDataset(lines);
    grid->setColumns({{QStringLiteral("ii_caption"), QStringLiteral("ТМЦ"), 280},
                      {QStringLiteral("ral_caption"), QStringLiteral("Цвет"), 90},
                      {QStringLiteral("count"), QStringLiteral("По учёту"), 95},
                      {QStringLiteral("reserve"), QStringLiteral("Резерв"), 95},
                      {QStringLiteral("counted"), QStringLiteral("Фактически"), 95},
                      {QStringLiteral("diff"), QStringLiteral("Разница"), 95}});
    Catalog::commaForPoint(m_ui->Edit1);
    applyConventions();
    connect(m_ui->cb_stock, &QComboBox::activated, this, Platform::handler(this, &TForm80::cb_stockCloseUp));
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm80::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, Platform::handler(this, &TForm80::Button2Click));
    connect(m_ui->Button3, &QPushButton::clicked, this, Platform::handler(this, &TForm80::Button3Click));
    connect(m_ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the box saves the row and goes on to the next one.
    connect(m_ui->Edit1, &QLineEdit::returnPressed, this, Platform::handler(this, &TForm80::Button1Click));
}

TForm80::~TForm80() = default;

void TForm80::FormActivate()
{
    // Opened on activation and closed in FormClose, so each opening reads the current warehouse
    // list.
    Stock->open();
}

void TForm80::FormClose()
{
    // Clears the warehouse and the sheet so the next opening starts with nothing chosen.
    lines->close();
    Stock->close();
    m_ui->cb_stock->clearKey();
    SheetId = 0;
    m_ui->DBText1->clear();
}

void TForm80::openSheet(int warehouse)
{
    // Reset first, so a warehouse without an open sheet leaves SheetId at 0 and the next save
    // creates one.
    SheetId = 0;
    const std::unique_ptr<ResultSet> sheet =
        DataModule6->ADO_DB->query(QString::fromUtf8(FindSheet).arg(warehouse));
    if (sheet->rowCount() == 1) {
        SheetId = sheet->text(0, 0).toInt();
        m_ui->DBText1->setText(
            QStringLiteral("Ведомость № %1 от %2").arg(sheet->text(0, 0), sheet->text(0, 1)));
    } else {
        m_ui->DBText1->setText(QStringLiteral("Новая ведомость"));
    }
    // The record number is kept across the reopen, so after a save the cursor is still on the row
    // just counted; a closed dataset starts at 1.
    const int recNo = lines->active() ? lines->recNo() : 1;
    lines->close();
    lines->setParam(QStringLiteral("id_stock"), warehouse);
    lines->setParam(QStringLiteral("id_stocktake"), SheetId);
    lines->open();
    lines->setRecNo(recNo);
}

void TForm80::cb_stockCloseUp()
{
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    if (!warehouse.isValid())
        return;
    // Closed before openSheet so the kept record number is 1, not the previous warehouse's
    // position.
    lines->close();
    openSheet(warehouse.toInt());
    m_ui->Edit1->clear();
    m_ui->Edit1->setFocus();
}

void TForm80::Button1Click()
{
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    if (!warehouse.isValid()) {
        Platform::showError(QStringLiteral("Выберите склад!"));
        return;
    }
    const int row = Catalog::currentId(lines);
    // 0 means no current line, so there is nothing to save.
    if (row == 0)
        return;
    const QString counted =
        SqlNumber(Stock::typedNumber(m_ui->Edit1->text(), QStringLiteral("Фактически"), 6, 22, false));
    // The grid's reserve is used only in the refusal text; the save itself compares with the row's
    // reserve on the server.
    const QString reserve = lines->field(QStringLiteral("reserve")).asString();
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        int sheet = SheetId;
        // First save for this warehouse: OpenSheet creates the sheet, or does nothing when another
        // workplace already has one open, and FindSheet then reads whichever sheet is open.
        if (sheet == 0) {
            DataModule6->cmd_all->execute(QString::fromUtf8(OpenSheet).arg(warehouse.toInt()));
            const std::unique_ptr<ResultSet> open =
                DataModule6->ADO_DB->query(QString::fromUtf8(FindSheet).arg(warehouse.toInt()));
            sheet = open->text(0, 0).toInt();
        } else if (DataModule6->ADO_DB->query(QString::fromUtf8(ClaimOpenSheet).arg(sheet))->rowCount() !=
                   1) {
            refusal = PostedElsewhere;
        }
        // SaveCounted inserts the line or updates its count, but writes no row when the count is
        // below the row's reserve (e.g. reserve 5, counted 3), which becomes the refusal.
        if (refusal.isEmpty() &&
            DataModule6->cmd_all->execute(
                QString::fromUtf8(SaveCounted).arg(QString::number(sheet), QString::number(row), counted)) !=
                1)
            refusal =
                QStringLiteral("Фактическое количество не может быть меньше резерва (%1)!").arg(reserve);
        if (refusal.isEmpty())
            action.commit();
    }
    // Reread in every case, so a new sheet's number, a sheet posted elsewhere, or the saved count
    // shows.
    openSheet(warehouse.toInt());
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    // On to the next row to count.
    if (lines->recNo() < lines->recordCount())
        lines->setRecNo(lines->recNo() + 1);
    m_ui->Edit1->clear();
    m_ui->Edit1->setFocus();
}

void TForm80::Button2Click()
{
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    // SheetId 0 means no sheet exists, so nothing has been counted.
    if (!warehouse.isValid() || SheetId == 0) {
        Platform::showError(QStringLiteral("В ведомости нет посчитанных строк!"));
        return;
    }
    if (!Platform::askWarning(
            QStringLiteral("Провести инвентаризацию? Остатки посчитанных строк станут равны фактическим.")))
        return;
    const int sheet = SheetId;
    QString refusal;
    {
        Action action(DataModule6->ADO_DB);
        if (DataModule6->cmd_all->execute(QString::fromUtf8(ClaimForPosting).arg(sheet)) != 1) {
            refusal = PostedElsewhere;
        } else {
            Journal::note(DataModule6->ADO_DB, QStringLiteral("Инвентаризация"),
                          QStringLiteral("Инвентаризационная ведомость № %1").arg(sheet));
            // Run only for its locks; the rows it returns are not read.
            DataModule6->ADO_DB->query(QString::fromUtf8(LockCountedRows).arg(sheet));
            const std::unique_ptr<ResultSet> below =
                DataModule6->ADO_DB->query(QString::fromUtf8(BelowReserve).arg(sheet));
            if (below->rowCount() > 0) {
                refusal = QStringLiteral("Фактическое количество «%1» меньше резерва. Проведение невозможно.")
                              .arg(below->text(0, 0));
            } else {
                // KeepBook must run before CountAsCounted, which overwrites the count KeepBook
                // records.
                DataModule6->cmd_all->execute(QString::fromUtf8(KeepBook).arg(sheet));
                DataModule6->cmd_all->execute(QString::fromUtf8(CountAsCounted).arg(sheet));
                action.commit();
            }
        }
    }
    // After posting no open sheet remains, so the window shows a new sheet for the next count.
    openSheet(warehouse.toInt());
    if (!refusal.isEmpty()) {
        Platform::showError(refusal);
        return;
    }
    Platform::showNotice(QStringLiteral("Инвентаризация проведена."));
}

Reports::Layout TForm80::SheetLayout() const
{
    using Reports::Element;
    const auto R = Qt::AlignRight;
    Reports::Layout l;
    l.name = objectName();
    l.title.height = 9;
    // The title joins the chosen warehouse and the sheet caption that openSheet set.
    l.title.elements << Element::label(0, 190,
                                       QStringLiteral("Инвентаризационная ведомость: %1, %2")
                                           .arg(m_ui->cb_stock->currentText(), m_ui->DBText1->text()),
                                       Qt::AlignLeft, true);
    l.pageHeader.lineBelow = true;
    // Header labels use the same x and width as the detail fields below, 190 wide in all.
    for (const Element &e : {Element::label(0, 70, QStringLiteral("ТМЦ"), Qt::AlignLeft, true),
                             Element::label(70, 30, QStringLiteral("Цвет"), Qt::AlignLeft, true),
                             Element::label(100, 22, QStringLiteral("По учёту"), R, true),
                             Element::label(122, 22, QStringLiteral("Резерв"), R, true),
                             Element::label(144, 24, QStringLiteral("Фактически"), R, true),
                             Element::label(168, 22, QStringLiteral("Разница"), R, true)})
        l.pageHeader.elements << e;
    l.detail.height = 6;
    l.detail.lineBelow = true;
    // Quantities go through quantity(), so uncounted rows print blank instead of 0.
    l.detail.elements << Element::field(0, 70, QStringLiteral("ii_caption"))
                      << Element::field(70, 30, QStringLiteral("ral_caption"))
                      << Element::expr(100, 22, quantity(QStringLiteral("count")), R)
                      << Element::expr(122, 22, quantity(QStringLiteral("reserve")), R)
                      << Element::expr(144, 24, quantity(QStringLiteral("counted")), R)
                      << Element::expr(168, 22, quantity(QStringLiteral("diff")), R);
    l.pageFooter.height = 14;
    l.pageFooter.elements << Element::label(
                                 0, 120,
                                 QStringLiteral("Материально ответственное лицо: ____________________"))
                          << Element::pageNumber(150, 40);
    return l;
}

void TForm80::Button3Click()
{
    if (!lines->active() || lines->isEmpty()) {
        Platform::showError(QStringLiteral("Выберите склад!"));
        return;
    }
    // Prints the lines exactly as last read for the chosen warehouse and sheet.
    const Reports::Prepared sheet = Reports::prepare(SheetLayout(), Reports::Rows::fromDataset(lines));
    Reports::preview(sheet, windowTitle());
}
