/*
 * Finds item rows whose name or code contains a text, ignoring case, brings a found row into view
 * by expanding its type group, and sums each column from the total onward. Type rows are skipped
 * by the search and the sums.
 */
#include "order/OrderFind.h"

#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

#include <vector>

namespace order {

namespace {

bool holds(const platform::FlexGrid& grid, int row, const QString& text)
{
    return grid.textMatrix(row, col::ItemName).contains(text, Qt::CaseInsensitive) ||
           grid.textMatrix(row, col::ItemCode).contains(text, Qt::CaseInsensitive);
}

// The nearest type row above `row`, or -1 when none lies below the fixed rows.
int typeRowAbove(const platform::FlexGrid& grid, int row)
{
    for (int r = row - 1; r >= grid.fixedRows(); --r)
        if (isTypeRow(grid, r))
            return r;
    return -1;
}

} // namespace

int findProductRow(const platform::FlexGrid& grid, const QString& text, int afterRow)
{
    const QString wanted = text.trimmed();
    const int first = grid.fixedRows();
    const int count = grid.rows() - first;
    if (wanted.isEmpty() || count <= 0)
        return -1;
    // The search starts just after `afterRow` and wraps, so `afterRow` is checked last: with first
    // 1, six rows and afterRow 4, start is 4 and rows 5, 1, 2, 3, 4 are tried.
    const int start = afterRow < first ? 0 : afterRow - first + 1;
    for (int i = 0; i < count; ++i) {
        const int row = first + (start + i) % count;
        if (!isTypeRow(grid, row) && holds(grid, row, wanted))
            return row;
    }
    return -1;
}

void showProductRow(platform::FlexGrid& grid, int row, int col)
{
    const int typeRow = typeRowAbove(grid, row);
    if (typeRow >= 0 && grid.isCollapsed(typeRow))
        grid.setCollapsed(typeRow, false);
    grid.setRow(row);
    grid.setCol(col);
}

QStringList orderTotals(const platform::FlexGrid& grid)
{
    // One sum per column from the total column to the last; none when the grid has fewer columns.
    std::vector<double> sums(static_cast<size_t>(std::max(0, grid.cols() - col::Total)), 0.0);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += leadingNumber(grid.textMatrix(row, col::Total + static_cast<int>(i)));
    }
    QStringList texts;
    for (const double sum : sums)
        texts << decimalText(sum);
    return texts;
}

} // namespace order
