/*
 * Builds the stock value column and a per-warehouse value line from a dataset's "amount" and
 * "d_caption" fields. addLabel places that line under a grid and recomputes it from the grid's
 * dataset each time the dataset signals reset.
 */
#include "warehouse/StockValue.h"

#include "data/Dataset.h"
#include "data/Decimal.h"

#include <QBoxLayout>
#include <QLabel>
#include <map>

namespace StockValue {

DBGrid::Column column()
{
    return DBGrid::withTotal(DBGrid::moneyColumn(QStringLiteral("amount"), QStringLiteral("Стоимость"), 110));
}

QString byWarehouse(const Dataset *stock)
{
    // A missing or closed dataset, or one without either field, gives an empty string.
    if (!stock || !stock->active())
        return {};
    const int amount = stock->fieldIndex(QStringLiteral("amount"));
    const int warehouse = stock->fieldIndex(QStringLiteral("d_caption"));
    if (amount < 0 || warehouse < 0)
        return {};
    // std::map keeps the warehouses ordered by name.
    std::map<QString, Numbers::Decimal> sums;
    for (int r = 0; r < stock->recordCount(); ++r) {
        // Every row creates its warehouse's entry, so a warehouse whose amounts are all null still
        // appears, with zero.
        Numbers::Decimal &sum = sums[stock->displayText(r, warehouse)];
        if (!stock->isNull(r, amount)) {
            const QByteArrayView raw = stock->raw(r, amount);
            // As the grid shows and sums the column: each row to the kopeck.
            sum += Numbers::Decimal::fromText(QString::fromLatin1(raw.data(), raw.size())).rounded(2);
        }
    }
    QStringList parts;
    for (const auto &[name, sum] : sums)
        parts << name + QStringLiteral(" — ") + sum.toFixed(2);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Стоимость по складам: ") + parts.join(QStringLiteral("; "));
}

QLabel *addLabel(DBGrid *grid, QBoxLayout *layout)
{
    auto *label = new QLabel(grid->parentWidget());
    label->setObjectName(QStringLiteral("LabelStockValue"));
    label->setAccessibleName(QStringLiteral("Стоимость по складам"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->insertWidget(layout->indexOf(grid) + 1, label);
    // The label recomputes on every reset of the grid's dataset and once now, so it starts filled.
    const auto update = [grid, label] { label->setText(byWarehouse(grid->dataset())); };
    QObject::connect(grid->dataset(), &Dataset::reset, label, update);
    update();
    return label;
}

} // namespace StockValue
