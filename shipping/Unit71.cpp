/*
 * Asks how many pieces of the chosen line to ship and from which finished-goods warehouse. TForm70
 * sets the stock parameters and Needed, opens stock and shows this dialog. On save the quantity is
 * checked against Needed and against the chosen warehouse's free amount, then written into
 * TForm70's Quantity and WarehouseId before the dialog accepts. A cancel leaves those fields as
 * TForm70 cleared them.
 */
#include "shipping/Unit71.h"

#include "data/Numbers.h"
#include "data/Unit6.h"
#include "shipping/Unit70.h"
#include "ui/Catalog.h"
#include "ui/Controls.h"
#include "ui/Platform.h"
#include "ui_Unit71.h"

TForm71 *Form71 = nullptr;

TForm71::TForm71(QWidget *parent) : TFormBase(parent), m_ui(std::make_unique<Ui::TForm71>())
{
    m_ui->setupUi(this);
    // Only warehouses with something free are listed. Each caption names the warehouse, the item
    // and the free amount rounded to 2 places.
    stock = new Dataset(
        DataModule6->ADO_DB, QStringLiteral("stock"),
        QStringLiteral(
            R"SQL(SELECT d.id as id_stock, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s - свободно %s %s'::text,d.s_caption, ii.marka, round(s.count-s.reserve, 2), m.s_identification) AS s_full_caption FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, stk_stocks.stock s  where s.id_ii = ii.id and m.id = ii.id_msm and d.id = s.id_stock and ii.id=:id_ii and s.count-s.reserve>0 and s.id_ral=:id_ral)SQL"),
        this);
    m_ui->cb_stock->setListSource(stock, QStringLiteral("id_stock"), QStringLiteral("s_full_caption"));
    installWheelStepping(this, m_ui->cb_stock);
    Catalog::bindColumn(m_ui->Edit1, "stk_stocks.spec_out.cnt_gds");
    applyConventions();
    connect(m_ui->Button1, &QPushButton::clicked, this, Platform::handler(this, &TForm71::Button1Click));
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TForm71::~TForm71() = default;

void TForm71::Button1Click()
{
    const QVariant warehouse = m_ui->cb_stock->keyValue();
    if (m_ui->Edit1->text().trimmed().isEmpty() || !warehouse.isValid()) {
        Platform::showError(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // Raises "Неверное число" for a text that is not one number.
    Catalog::numberField(m_ui->Edit1, QStringLiteral("Количество"));
    // The dereference relies on numberField having raised for unreadable text. Rounding half-even
    // to 4 places turns 1.23456 into 1.2346.
    const double q = Numbers::roundHalfEven(*Numbers::readNumber(m_ui->Edit1->text()), 4);
    if (q <= 0) {
        Platform::showError(QStringLiteral("Количество должно быть больше нуля!"));
        return;
    }
    // An unreadable Needed refuses just like an excess. With Needed 4, a quantity of 4 passes and
    // 4.0001 is refused.
    const auto needed = Numbers::readNumber(Needed);
    if (!needed || q > *needed) {
        Platform::showError(QStringLiteral("Количество не может быть больше потребности"));
        return;
    }
    // The free figure is the one read when the list was opened; AddShipmentLine checks it again
    // under lock.
    if (!stock->locate(QStringLiteral("id_stock"), warehouse) ||
        stock->field(QStringLiteral("cnt")).asFloat() < q) {
        Platform::showError(QStringLiteral("Недостаточно ресурсов!"));
        return;
    }
    // Decimal point text for SqlNumber.
    Form70->Quantity = Numbers::floatToStr(q).replace(QLatin1Char(','), QLatin1Char('.'));
    // Both values are set only after every check passes, so TForm70 sees either both of them or
    // the cleared ones.
    Form70->WarehouseId = warehouse.toInt();
    accept();
}
