#pragma once

#include "ui/DBGrid.h"

#include <QString>

class Dataset;
class QBoxLayout;
class QLabel;

// What the stock a window shows is worth: each row's count times its price (field "amount"),
// summed per warehouse (field "d_caption") over the shown rows, as the grid's footer sums the
// whole.
namespace StockValue {

// The "Стоимость" column: the row's value, summed in the footer.
DBGrid::Column column();

// "Стоимость по складам: Склад ГП — 1500,00; Склад заготовок — 120,50"; "" with no rows.
QString byWarehouse(const Dataset *stock);

// Puts a label with byWarehouse() of the grid's stock under the grid in `layout`, kept current
// whenever the stock reopens or filters.
QLabel *addLabel(DBGrid *grid, QBoxLayout *layout);

} // namespace StockValue
