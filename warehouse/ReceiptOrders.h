#pragma once

#include <QString>

class Dataset;

// What the raw-material (TForm37) and finished-goods (TForm51) receipt registers share.
namespace ReceiptOrders {

// Deletes the register's current receipt order with its lines (the server removes them) while
// none of them is accepted into stock. The order's row is taken before its lines are counted
// again: an acceptance takes the order before its line, so the two never wait for each other,
// and a line accepted on another workstation after the question keeps the order.
void deleteCurrent(Dataset *orders, const QString &question);

} // namespace ReceiptOrders
