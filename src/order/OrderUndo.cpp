/*
 * Keeps undo and redo stacks of cell-level changes on the order grid. The caller takes a
 * `snapshot` before an edit or fill and passes it to `record` afterwards. `record` diffs the
 * quantity columns row by row into one step, pushes it onto the undo stack and empties redo.
 * `undo` and `redo` move one step between the stacks and write its before or after values back
 * through `apply`. The grid is held by reference, so it must outlive this object.
 */
#include "order/OrderUndo.h"

#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

#include <optional>

namespace order {

OrderUndo::OrderUndo(platform::FlexGrid& grid)
    : m_grid(grid)
{}

OrderUndo::Snapshot OrderUndo::snapshot() const
{
    Snapshot shot;
    for (int row = 0; row < m_grid.rows(); ++row) {
        // Fixed rows and type rows get an empty product and an empty quantity list, so they never
        // yield changes.
        const bool product = row >= m_grid.fixedRows() && !isTypeRow(m_grid, row);
        // Type number and item name joined by a tab. Comparing these lists tells whether the rows
        // still hold the same products.
        shot.products << (product ? m_grid.textMatrix(row, col::TypeNo) + u'\t' +
                                        m_grid.textMatrix(row, col::ItemName)
                                  : QString());
        QStringList quantities;
        if (product)
            for (int c = col::Total; c < m_grid.cols(); ++c)
                quantities << m_grid.textMatrix(row, c);
        shot.quantities << quantities;
    }
    return shot;
}

void OrderUndo::record(const Snapshot& before)
{
    const Snapshot after = snapshot();
    // Equal product lists also mean equal row counts, which is why the loop below can index
    // `before.quantities[row]` for every row of `after`.
    if (after.products != before.products) {
        clear();
        return;
    }
    Step step;
    for (int row = 0; row < after.quantities.size(); ++row) {
        const QStringList& was = before.quantities[row];
        const QStringList& is = after.quantities[row];
        // Index `i` maps to column `col::Total + i`. Bounding by both sizes skips columns that
        // exist in only one snapshot.
        for (int i = 0; i < is.size() && i < was.size(); ++i)
            if (was[i] != is[i])
                step.append({row, col::Total + i, was[i], is[i]});
    }
    // With no change, no step is pushed and the redo stack is kept.
    if (step.isEmpty())
        return;
    m_undo.push_back(std::move(step));
    // A new step makes the old redo history meaningless.
    m_redo.clear();
}

void OrderUndo::apply(const Step& step, bool forward)
{
    // A fill of thousands of cells is painted once; an edit's two cells are painted as they change,
    // so that the view keeps its place.
    constexpr qsizetype PaintOnceFrom = 64;
    std::optional<platform::RedrawOff> redrawOff;
    if (step.size() >= PaintOnceFrom)
        redrawOff.emplace(m_grid);
    for (const CellChange& change : step)
        m_grid.setTextMatrix(change.row, change.col, forward ? change.after : change.before);
}

bool OrderUndo::undo()
{
    if (m_undo.empty())
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    apply(step, false);
    m_redo.push_back(std::move(step));
    return true;
}

bool OrderUndo::redo()
{
    if (m_redo.empty())
        return false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    apply(step, true);
    m_undo.push_back(std::move(step));
    return true;
}

void OrderUndo::clear()
{
    m_undo.clear();
    m_redo.clear();
}

} // namespace order
