#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class FlexGrid;
}

namespace order {

// The next product row after `afterRow` whose name or item code holds `text` (any case), going
// round to the top after the last row; -1 when no product row holds it.
int findProductRow(const platform::FlexGrid& grid, const QString& text, int afterRow);

// Makes a product row the current one at the batch column `col`: its type unfolded, the row in
// view.
void showProductRow(platform::FlexGrid& grid, int row, int col);

// The sums of the total column and of each batch column over the product rows, as number texts,
// the total column first.
QStringList orderTotals(const platform::FlexGrid& grid);

} // namespace order
