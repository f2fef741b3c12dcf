// The data-aware grid: money columns, columns that widen to fit, sorting by a title click, the
// totals footer, the export to a spreadsheet and copying cells.
#include "data/Dataset.h"
#include "print/GridExport.h"
#include "print/Xlsx.h"
#include "tests/fixture/Fixture.h"
#include "ui/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>

namespace {

// The first sheet's cells, a line per row: "s:" text, "n:" number, "d:" date, empty for none;
// then whether each cell of the last row is bold and the number format of each cell of row 2.
QStringList sheetCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, datetime, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "def cell(v):\n"
                            "    if v is None: return ''\n"
                            "    if isinstance(v, datetime.datetime): return 'd:' + v.strftime('%Y-%m-%d')\n"
                            "    if isinstance(v, (int, float)): return 'n:%g' % v\n"
                            "    return 's:' + str(v)\n"
                            "rows = list(ws.iter_rows())\n"
                            "for row in rows:\n"
                            "    print('|'.join(cell(c.value) for c in row))\n"
                            "print('bold:' + '|'.join(str(bool(c.font.b)) for c in rows[-1]))\n"
                            "print('formats:' + '|'.join(c.number_format for c in rows[1]))\n"),
             path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestDBGrid final : public DbTestCase
{
    Q_OBJECT

    QTemporaryDir m_exports;

private:
    std::unique_ptr<Dataset> goods()
    {
        Fixture::exec(QStringLiteral(
            "create temp table g(id serial primary key, name text, d date, qty numeric(28,6), price t_money, "
            "note text);"
            "insert into g(name, d, qty, price, note) values "
            "('Кронштейн ''Г''', '2026-03-05', 12.5, 1234.5, 'x'), ('Болт', '2026-01-31', 3, 0.125, 'y')"));
        auto ds = std::make_unique<Dataset>(DataModule6->ADO_DB, QStringLiteral("g"),
                                            QStringLiteral("select * from g order by id"));
        ds->open();
        return ds;
    }

    static QVector<DBGrid::Column> goodsColumns()
    {
        DBGrid::Column note{QStringLiteral("note"), QStringLiteral("Примечание")};
        note.visible = false;
        return {{QStringLiteral("name"), QStringLiteral("Изделие")},
                {QStringLiteral("d"), QStringLiteral("Дата")},
                DBGrid::withTotal({QStringLiteral("qty"), QStringLiteral("Кол-во")}),
                DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена")),
                note};
    }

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
    void initTestCase()
    {
        DbTestCase::initTestCase();
        QVERIFY(m_exports.isValid());
        Reports::setExportDirectory(m_exports.path());
        Reports::installGridExport();
    }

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

        // A width the user dragged wins over the fit and outlives a reopen; a window's own cell
        // delegate (coloured cells) stays too.
        grid.horizontalHeader()->resizeSection(2, 77);
        QStyledItemDelegate coloured;
        grid.setItemDelegateForColumn(1, &coloured);
        ds->close();
        ds->open();
        QCOMPARE(grid.columnWidth(2), 77);
        QCOMPARE(grid.userWidths().value(QStringLiteral("price")), 77);
        QCOMPARE(grid.itemDelegateForColumn(1), &coloured);
        grid.setItemDelegateForColumn(1, nullptr);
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

    void footerSumsShownRecords()
    {
        auto ds = prices();
        DBGrid grid;
        grid.setDataset(ds.get());
        grid.setColumns(
            {DBGrid::withTotal({QStringLiteral("name"), QStringLiteral("Изделие")}, DBGrid::Total::Count),
             DBGrid::withTotal(DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"))),
             DBGrid::withTotal({QStringLiteral("qty"), QStringLiteral("Количество")}),
             {QStringLiteral("id"), QStringLiteral("Код")}});
        QVERIFY(grid.footerVisible());
        // Money adds up the kopecks shown (0,12 + 0,14 + 0,00), other numbers exactly; NULL is no
        // figure; the caption opens the row.
        QCOMPARE(grid.footerText(0), QStringLiteral("Итого: 6"));
        QCOMPARE(grid.footerText(1), QStringLiteral("210,76"));
        QCOMPARE(grid.footerText(2), QStringLiteral("210,759"));
        QCOMPARE(grid.footerText(3), QString());
        // The filter's records only, and again all of them.
        ds->setFilter(QStringLiteral("qty>1"));
        ds->setFiltered(true);
        QCOMPARE(grid.footerText(0), QStringLiteral("Итого: 2"));
        QCOMPARE(grid.footerText(1), QStringLiteral("210,50"));
        QCOMPARE(grid.footerText(2), QStringLiteral("210,5"));
        ds->setFiltered(false);
        QCOMPARE(grid.footerText(1), QStringLiteral("210,76"));
        // A reopen counts what the server holds now.
        Fixture::exec(QStringLiteral("update p set price = price + 1 where id = 1"));
        ds->close();
        ds->open();
        QCOMPARE(grid.footerText(1), QStringLiteral("211,76"));
        // A window's own text replaces a total.
        grid.setFooterText(QStringLiteral("qty"), QStringLiteral("см. склад"));
        QCOMPARE(grid.footerText(2), QStringLiteral("см. склад"));
        grid.setFooterText(QStringLiteral("qty"), QString());
        QCOMPARE(grid.footerText(2), QStringLiteral("210,759"));

        // Without totals there is no footer.
        DBGrid plain;
        plain.setDataset(ds.get());
        plain.setColumns({{QStringLiteral("name"), QStringLiteral("Изделие")}});
        QVERIFY(!plain.footerVisible());
        QVERIFY(plain.footer()->isHidden());
    }

    void footerFollowsColumns()
    {
        auto ds = prices();
        DBGrid grid;
        grid.setDataset(ds.get());
        grid.setColumns(
            {{QStringLiteral("name"), QStringLiteral("Изделие"), 200},
             DBGrid::withTotal(DBGrid::moneyColumn(QStringLiteral("price"), QStringLiteral("Цена"), 300)),
             DBGrid::withTotal({QStringLiteral("qty"), QStringLiteral("Количество"), 300}),
             {QStringLiteral("id"), QStringLiteral("Код"), 300}});
        grid.resize(400, 300);
        grid.show();
        QHeaderView *titles = grid.horizontalHeader();
        QHeaderView *footer = grid.footer();
        QVERIFY(footer->isVisible());
        // Under the records, as wide as the rows' area.
        QCOMPARE(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
        QCOMPARE(footer->width(), grid.viewport()->width());
        const auto same = [&] {
            for (int c = 0; c < titles->count(); ++c) {
                if (footer->isSectionHidden(c) != titles->isSectionHidden(c) ||
                    footer->sectionViewportPosition(c) != titles->sectionViewportPosition(c) ||
                    footer->sectionSize(c) != titles->sectionSize(c))
                    return false;
            }
            return true;
        };
        QVERIFY(same());
        titles->resizeSection(0, 260);
        QVERIFY(same());
        grid.moveColumn(2, 0);
        QCOMPARE(grid.shownColumns(), QVector<int>({2, 0, 1, 3}));
        QVERIFY(same());
        QCOMPARE(grid.footerText(2), QStringLiteral("Итого: 210,759"));
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QVERIFY(grid.horizontalScrollBar()->value() > 0);
        QVERIFY(same());
        QVector<DBGrid::Column> columns = grid.columns();
        columns[1].visible = false;
        grid.setColumns(columns);
        QVERIFY(footer->isSectionHidden(1));
        QVERIFY(same());
        // The move outlives a reopen.
        ds->close();
        ds->open();
        QCOMPARE(grid.shownColumns(), QVector<int>({2, 0, 3}));
        QVERIFY(same());
        // Not a row: the records are what a click or the keyboard can reach.
        QCOMPARE(grid.datasetModel()->rowCount(), 6);
        QVERIFY(!footer->sectionsClickable());
    }

    void exportWritesTheGridAsShown()
    {
        auto ds = goods();
        DBGrid grid;
        grid.setWindowTitle(QStringLiteral("Остатки"));
        grid.setDataset(ds.get());
        grid.setColumns(goodsColumns());
        grid.moveColumn(3, 0);
        grid.clickTitle(0); // by name
        QCOMPARE(grid.exportAction()->text(), QStringLiteral("Экспорт в Excel"));
        QVERIFY(grid.actions().contains(grid.exportAction()));
        QCOMPARE(grid.contextMenuPolicy(), Qt::ActionsContextMenu);
        grid.exportAction()->trigger();
        QVERIFY(Platform::Testing::shownBoxes().isEmpty());
        QCOMPARE(Platform::Testing::openedFiles().size(), 1);
        const QString path = Platform::Testing::openedFiles()[0];
        QVERIFY(path.startsWith(m_exports.path() + QStringLiteral("/Остатки ")));
        QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
        // Titles in row 1 in the order shown, the hidden column left out, money with two decimals,
        // a date as a date, then the footer in bold.
        QCOMPARE(sheetCells(path),
                 QStringList({"s:Цена|s:Изделие|s:Дата|s:Кол-во", "n:0.12|s:Болт|d:2026-01-31|n:3",
                              "n:1234.5|s:Кронштейн 'Г'|d:2026-03-05|n:12.5", "s:Итого|||n:15.5",
                              "bold:True|False|False|True", "formats:0.00|@|dd.mm.yyyy|General"}));
    }

    void copyGivesSelectedCells()
    {
        auto ds = goods();
        DBGrid grid;
        grid.setDataset(ds.get());
        grid.setColumns(goodsColumns());
        DatasetModel *m = grid.datasetModel();
        // Two rows by two columns, the date between them not selected.
        QItemSelection cells;
        cells.select(m->index(0, 0), m->index(1, 0));
        cells.select(m->index(0, 2), m->index(1, 2));
        grid.selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
        const QString expected = QStringLiteral("Кронштейн 'Г'\t12,5\nБолт\t3");
        QCOMPARE(grid.selectionText(), expected);
        QApplication::clipboard()->clear();
        QCOMPARE(grid.copyAction()->text(), QStringLiteral("Копировать"));
        grid.copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // Ctrl+C does the same; a whole row gives its shown cells in the shown order.
        grid.moveColumn(3, 0);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.selectRow(1);
        QApplication::clipboard()->clear();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0,12\tБолт\t31.01.2026\t3"));
    }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
