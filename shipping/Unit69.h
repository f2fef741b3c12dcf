#pragma once

#include "ui/Forms.h"

#include <QString>
#include <memory>

class Connection;
class Dataset;

namespace Ui {
class TForm69;
}

// "Спецификация (69)": the lines of one shipping request. Tag 32 (office): lines are added and
// deleted; Tag 50 (storekeeper): lines are shipped. A shipped request is read only.
class TForm69 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm69(QWidget *parent = nullptr);
    ~TForm69() override;

    // The shipping request shown; the register sets them.
    int OrderId = 0;
    int PersonId = 0;
    int JurPersonId = 0;
    int DepartmentId = 0;

    // The request's lines (parameter id_stock_out).
    Dataset *app_spec;

    void Button1Click(); // add lines from finished production
    void Button3Click(); // delete a line
    void Button5Click(); // ship the current line
    void DBGridEh1DblClick();
    void FormActivate() override;

    Ui::TForm69 *ui() const { return m_ui.get(); }

private:
    void reopen(int recNo);

    std::unique_ptr<Ui::TForm69> m_ui;
};

extern TForm69 *Form69;

// Ships one shipment line inside the caller's Action: claims the line (only one not yet shipped
// goes), takes its quantity out of the warehouse's count and reserve (only out of the reserve for
// customer 7777), moves the production request's lines of that item and colour to "Отгружено"
// when nothing of them is left to put into shipping requests (and the request header when all
// its lines are shipped), and closes the shipping request when all its lines are shipped.
// Returns false, with nothing written, when the line is gone or shipped already.
bool ShipLine(Connection *db, int line);

// Deletes a shipment line not yet shipped inside the caller's Action, with the shipping counter
// and the reserve it raised; its pieces are to ship again, so the production request's lines of
// that item and colour closed as shipped go back to "Отгрузка" (to "Готово" when nothing of them
// is left in shipping requests) and a shipped request reopens. Returns false, with nothing
// written, when the line is shipped (or its request is) or gone.
bool DeleteShipmentLine(Connection *db, int line);
