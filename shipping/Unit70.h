#pragma once

#include "ui/Forms.h"

#include <QString>
#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm70;
}

// "Спецификация (70)": finished production received into the finished-goods warehouses, per
// production request, item, colour and price. Tag 1 chooses a line for the shipping request of
// TForm69; Tag 0 only shows (main menu "Отгрузки").
class TForm70 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm70(QWidget *parent = nullptr);
    ~TForm70() override;

    Dataset *app_spec;

    // What the quantity dialog returns: the quantity (decimal text, 4 places) and warehouse.
    QString Quantity;
    int WarehouseId = 0;

    void Button1Click(); // choose
    void CheckBox1Click();

    Ui::TForm70 *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm70> m_ui;
};

extern TForm70 *Form70;

// A shipment line as the office adds it.
struct ShipmentLine
{
    int order = 0; // the shipping request
    int item = 0;
    int colour = 0;
    int request = 0; // the production request
    QString price;   // per piece, decimal text
    QString quantity;
    int warehouse = 0;
};

// Adds a shipment line inside the caller's Action: checks, under row locks, that the shipping
// request is still open, that the quantity is no more than what was made and is not yet in
// shipping requests, and no more than the warehouse row holds free; then writes the line, moves
// the production request's finished lines of the item and colour to "Отгрузка", raises the
// shipping counter and the warehouse's reserve. Returns the refusal text (nothing written), or
// an empty text.
QString AddShipmentLine(Connection *db, const ShipmentLine &line);
