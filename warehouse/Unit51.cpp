#include "warehouse/Unit51.h"

#include "data/Action.h"
#include "data/Unit6.h"
#include "ui/Catalog.h"
#include "ui/Platform.h"
#include "ui_Unit51.h"
#include "ui_Unit54.h"
#include "warehouse/Unit53.h"
#include "warehouse/Unit54.h"

TForm51 *Form51 = nullptr;

namespace {

const int CellButtonColumn = 4;

const QString RefusalAccepted =
    QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");

} // namespace

TForm51::TForm51(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm51>())
{
    m_ui->setupUi(this);
    stock_in =
        new Dataset(DataModule6->ADO_DB, QStringLiteral("stock_in"),
                    QStringLiteral(R"SQL(select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption
from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1
where si.id_department = d.id and si.id_jur_pers = d1.id and (d."type" =0 or d."type" =1)
order by si.id DESC)SQL"),
                    this);
    cnt_order_in = new Dataset(DataModule6->ADO_DB, QStringLiteral("cnt_order_in"),
                               QStringLiteral(R"SQL(select count(si.id) as cnt
from stk_stocks.spec_in si
where si.id_stock_in = :id_stock_in and si.accept=true)SQL"),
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
    Form54->Tag = 1;
    Form54->dep_from->open();
    Form54->dep_in->open();
    Form54->ui()->lcb_dep_from->clearKey();
    Form54->ui()->lcb_stock->clearKey();
    Platform::showModal(Form54);
    Form54->dep_from->close();
    Form54->dep_in->close();
    stock_in->close();
    stock_in->open();
}

void TForm51::Button3Click()
{
    const int id = Catalog::currentId(stock_in);
    if (id == 0)
        return;
    cnt_order_in->close();
    cnt_order_in->setParam(QStringLiteral("id_stock_in"), id);
    cnt_order_in->open();
    const qint64 accepted = cnt_order_in->field(QStringLiteral("cnt")).asInteger();
    cnt_order_in->close();
    if (accepted != 0) {
        Platform::showError(RefusalAccepted);
        return;
    }
    const int recNo = stock_in->recNo();
    if (!Platform::askDelete(QStringLiteral("Удалить заявку?")))
        return;
    bool refused = false;
    {
        Action action(DataModule6->ADO_DB);
        // Only an order still without lines goes: one received meanwhile on another workstation stays.
        refused =
            DataModule6->cmd_all->execute(
                QStringLiteral(
                    R"SQL(delete from stk_stocks.stock_in where id=%1 and not exists (select 1 from stk_stocks.spec_in si where si.id_stock_in = %1))SQL")
                    .arg(id)) == 0 &&
            DataModule6->ADO_DB
                    ->query(QStringLiteral("select id from stk_stocks.stock_in where id=%1").arg(id))
                    ->rowCount() > 0;
        action.commit();
    }
    if (refused)
        Platform::showError(RefusalAccepted);
    Catalog::reopenAt(stock_in, recNo);
}

void TForm51::DBGridEh1DblClick()
{
    if (!stock_in->active() || stock_in->isEmpty())
        return;
    openContent();
}

void TForm51::openContent()
{
    if (Catalog::currentId(stock_in) == 0)
        return;
    Form53->Tag = 1;
    Platform::showModal(Form53);
}
