/*
 * Deletes the current receipt order through Catalog::deleteDocument, passing the question, the
 * refusal text, a count of accepted lines, the lock on the order row and the delete statement.
 */
#include "warehouse/ReceiptOrders.h"

#include "ui/Catalog.h"

namespace ReceiptOrders {

void deleteCurrent(Dataset *orders, const QString &question)
{
    Catalog::deleteDocument(
        orders,
        {question, QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."),
         QStringLiteral(
             R"SQL(select count(si.id) from stk_stocks.spec_in si where si.id_stock_in = %1 and si.accept)SQL"),
         QStringLiteral("select id from stk_stocks.stock_in where id=%1 for update"), QString(),
         QStringLiteral("delete from stk_stocks.stock_in where id=%1")});
}

} // namespace ReceiptOrders
