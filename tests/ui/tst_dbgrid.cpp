// The data-aware grid: money columns, columns that widen to fit, sorting by a title click.
#include "data/Dataset.h"
#include "tests/fixture/Fixture.h"
#include "ui/DBGrid.h"

#include <QHeaderView>
#include <QSignalSpy>

class TestDBGrid final : public DbTestCase
{
    Q_OBJECT
private:
    std::unique_ptr<Dataset> prices()
    {
        Fixture::exec(QStringLiteral(
            "create temp table p(id serial primary key, name text, price t_money, qty numeric(28,6));"
            "insert into p(name, price, qty) values "
            "('Стойка', 92.5, 92.5), ('Кронштейн', 118, 118), ('Болт', 0.125, 0.125), "
            "('Шайба', 0.135, 0.135), ('Гайка', -0.001, -0.001), ('Винт', null, null)"));
        auto ds = std::make_unique<Dataset>(DataModule6->ADO_DB, QStringLiteral("p"),
                                            QStringLiteral("select * from p order by id"));
        ds->open();
        return ds;
    }

    static QStringList texts(DBGrid &grid, int column)
    {
        QStringList out;
        DatasetModel *model = grid.datasetModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->data(model->index(r, column)).toString();
        return out;
    }

private Q_SLOTS:
    void moneyShowsTwoDecimals()
    {
        auto ds = prices();
        DBGrid grid;
        grid.setDataset(ds.get());
        grid.setColumns({{QStringLiteral("name"), QStringLiteral("Изделие")},
                         DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена")),
                         {QStringLiteral("qty"), QStringLiteral("Количество")}});
        // Halves to the even neighbour; no "-0,00"; NULL stays empty.
        QCOMPARE(texts(grid, 1), QStringList({"92,50", "118,00", "0,12", "0,14", "0,00", ""}));
        QCOMPARE(texts(grid, 2), QStringList({"92,5", "118", "0,125", "0,135", "-0,001", ""}));
        DatasetModel *model = grid.datasetModel();
        QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        // The dataset's own text is untouched: edit boxes filled from it show the number as it is.
        QCOMPARE(ds->field(QStringLiteral("price")).asString(), QStringLiteral("92,5"));
    }

    void columnsWidenToFit()
    {
        auto ds = prices();
        const QString longName = QStringLiteral("Кронштейн настенный усиленный оцинкованный");
        Fixture::exec(QStringLiteral("update p set name='%1' where id=2").arg(longName));
        Fixture::exec(QStringLiteral("update p set qty=1 where id=2"));
        ds->close();
        ds->open();
        DBGrid grid;
        grid.setDataset(ds.get());
        const QString longTitle = QStringLiteral("Количество к отгрузке по заявке");
        DBGrid::Column button;
        button.width = 24;
        button.cellButton = true;
        grid.setColumns({{QStringLiteral("name"), QStringLiteral("Изделие"), 40},
                         {QStringLiteral("qty"), longTitle, 30},
                         {QStringLiteral("price"), QStringLiteral("Цена"), 150},
                         button});
        const QFontMetrics cells = grid.fontMetrics();
        QVERIFY(grid.columnWidth(0) > cells.horizontalAdvance(longName));
        QVERIFY(grid.columnWidth(0) <= DBGrid::MaxFitWidth);
        QVERIFY(grid.columnWidth(1) > grid.horizontalHeader()->fontMetrics().horizontalAdvance(longTitle));
        // Wide enough already: the designed width stays; so does the cell button's.
        QCOMPARE(grid.columnWidth(2), 150);
        QCOMPARE(grid.columnWidth(3), std::max(24, grid.horizontalHeader()->minimumSectionSize()));

        // A value wider than the cap: the column stops at the cap.
        Fixture::exec(QStringLiteral("update p set name=repeat('Ш', 300) where id=1"));
        ds->close();
        ds->open();
        QCOMPARE(grid.columnWidth(0), DBGrid::MaxFitWidth);
    }

    void titleClickSorts()
    {
        auto ds = prices();
        DBGrid grid;
        grid.setDataset(ds.get());
        DBGrid::Column button;
        button.cellButton = true;
        grid.setColumns({{QStringLiteral("name"), QStringLiteral("Изделие")},
                         DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена")),
                         {QStringLiteral("missing"), QStringLiteral("Нет поля")},
                         button});
        grid.resize(600, 300);
        grid.show();
        QSignalSpy clicks(&grid, &DBGrid::titleClick);
        // A real click on the title "Цена", then a second one.
        QHeaderView *header = grid.horizontalHeader();
        const QPoint onPrice(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
        QCOMPARE(ds->sort(), QStringLiteral("price ASC"));
        QCOMPARE(texts(grid, 1), QStringList({"", "0,00", "0,12", "0,14", "92,50", "118,00"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
        QCOMPARE(ds->sort(), QStringLiteral("price DESC"));
        QCOMPARE(texts(grid, 1).first(), QStringLiteral("118,00"));
        grid.clickTitle(0);
        QCOMPARE(ds->sort(), QStringLiteral("name ASC"));
        QCOMPARE(texts(grid, 0).first(), QStringLiteral("Болт"));
        // Columns without a field of the dataset leave the order as it is.
        grid.clickTitle(2);
        grid.clickTitle(3);
        QCOMPARE(ds->sort(), QStringLiteral("name ASC"));
        QCOMPARE(clicks.count(), 5);

        // A window with its own sort texts gets the click and nothing else.
        grid.setSortByTitle(false);
        grid.clickTitle(0);
        QCOMPARE(ds->sort(), QStringLiteral("name ASC"));
        QCOMPARE(clicks.count(), 6);
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
