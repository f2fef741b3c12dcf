#pragma once

#include "ui/Forms.h"

#include <memory>

class Dataset;

namespace Ui {
class TForm80;
}

namespace Reports {
struct Layout;
}

// "Инвентаризация (80)": the stock-take of one warehouse. The storekeeper types what was counted
// row by row into the warehouse's count sheet (kept on the server, so counting may take days
// and several workstations); "Провести" makes every counted row's count what was counted, each
// difference journaled as "Инвентаризация"; the sheet prints through the report layer.
class TForm80 final : public TFormBase
{
    Q_OBJECT
public:
    explicit TForm80(QWidget *parent = nullptr);
    ~TForm80() override;

    // Warehouses (departments of the warehouse kinds).
    Dataset *Stock;
    // The chosen warehouse's stock rows with what its open sheet counted (id_stock, id_stocktake).
    Dataset *lines;

    // The open count sheet of the chosen warehouse; 0 until the first row is counted.
    int SheetId = 0;

    // The count sheet as printed: the rows of `lines` under the sheet's title.
    Reports::Layout SheetLayout() const;

    void cb_stockCloseUp();
    void Button1Click(); // save the counted quantity of the current row
    void Button2Click(); // post
    void Button3Click(); // print
    void FormActivate() override;
    void FormClose() override;

    Ui::TForm80 *ui() const { return m_ui.get(); }

private:
    void openSheet(int warehouse);
    std::unique_ptr<Ui::TForm80> m_ui;
};

extern TForm80 *Form80;
