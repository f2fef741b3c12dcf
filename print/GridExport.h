#pragma once

class DBGrid;

namespace Reports {

// "Экспорт в Excel" of a grid: its rows and columns as shown (shown order, hidden columns left
// out), titles in row 1 in bold, numbers as numbers (money with two decimals), dates as dates, the
// footer's figures as a last bold row; written to the export folder and opened as the reports'
// exports are.
void exportGrid(DBGrid *grid);

// Registers exportGrid as every grid's exporter.
void installGridExport();

} // namespace Reports
