#pragma once

#include "db/basADODB.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace platform {
class FlexGrid;
}

namespace order {

// The order grid's columns. Batch n has its quantity at column ColTotal + n.
namespace col {
constexpr int TypeTitle = 0; // the type name on a type row
constexpr int TypeNo = 1;
constexpr int TypeName = 2;
constexpr int ItemNo = 3;
constexpr int ItemName = 4;
constexpr int Price1Cap = 5;
constexpr int Price1 = 6;
constexpr int KPType = 7;
constexpr int ItemType = 8;
constexpr int ItemCode = 9;
constexpr int Total = 10;
constexpr int FirstBatch = 11;
} // namespace col

// The most delivery batches a day can have: a count from a mistyped entry or a damaged setting
// must not lay out more columns than memory holds.
constexpr int MaxBatchCount = 999;

// The row data that marks a type row.
inline const QString TypeRowMark = QStringLiteral("T");

// The leading number of a text, as every reader of a quantity, price or count reads it:
// blanks, tabs and line feeds are skipped, then an optional sign, digits, one decimal point
// and an exponent are read; the first other character ends the number; no number gives 0.
double leadingNumber(QStringView text);

bool isTypeRow(const platform::FlexGrid& grid, int row);

// A product as the catalogue knows it: its type number and its name together, since one name
// may stand under two types (a whole cake and its slice).
using ProductKey = std::pair<double, QString>;
// The product of an item row; the name without its blanks, as the posting writes it.
ProductKey productKey(const platform::FlexGrid& grid, int row);
int batchColumn(int batch);
// The number of batch columns the grid is laid out with.
int batchCount(const platform::FlexGrid& grid);
// The batch of a purchase-order number: the number after its last "-" (the store code before
// it may hold one too); a number without one reads as a whole. One beyond MaxBatchCount raises
// run-time error 9.
int batchOfOrderNumber(const QString& orderNo);

// The system's one number-to-text rule (grid cells, SQL, exported files).
using db::basADODB::decimalText;

// The batch count a text gives by the leading-number rule (none below 0, fractions dropped);
// nullopt for a count above MaxBatchCount.
std::optional<int> readBatchCount(QStringView text);
// Why a count was refused, for the status line.
QString tooManyBatchesMessage();

// Lays the grid out for `batches` delivery batches: 11 + N columns, headings, widths, hidden
// columns and each batch column's number as its column data. `batchHeading(n)` gives the
// heading of batch n.
void layOutOrderGrid(platform::FlexGrid& grid, int batches, const std::function<QString(int)>& batchHeading);

// A batch heading that is a time "HH:MM"; a bare batch number is none.
bool isBatchTime(const QString& heading);

// The row total: the sum of the quantities of the visible batch columns.
double rowTotal(const platform::FlexGrid& grid, int row);

} // namespace order
