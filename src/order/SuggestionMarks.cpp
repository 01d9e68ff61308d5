/*
 * Keeps the marks and tool tips of the last suggestion fill, keyed by grid row and column. take
 * replaces them all, and clerkChanged turns a cell's filled flag off but keeps its tool tip.
 * markOf drops a mark whose row is past the grid's end or now holds another product. isMarked also
 * asks that the cell still hold the suggested number.
 */
#include "order/SuggestionMarks.h"

#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

namespace order {

SuggestionMarks::SuggestionMarks(platform::FlexGrid& grid)
    : m_grid(grid)
{}

void SuggestionMarks::take(const SuggestionResult& result)
{
    // Cleared first, so a cell the new fill did not read has neither mark nor tool tip.
    m_marks.clear();
    // The row's product text is stored with the mark, so markOf can tell when the row has changed
    // products.
    for (const CellSuggestion& cell : result.cells)
        m_marks.insert({cell.row, batchColumn(cell.batch)}, {cell, productOf(cell.row)});
}

void SuggestionMarks::clear()
{
    m_marks.clear();
}

void SuggestionMarks::clerkChanged(int row, int col)
{
    const auto found = m_marks.find({row, col});
    // A cell with no mark is passed over; a marked one keeps its tool tip, which needs no filled
    // flag.
    if (found != m_marks.end())
        found->suggestion.filled = false;
}

QString SuggestionMarks::productOf(int row) const
{
    // The tab keeps a type number and name pair from reading the same as another pair.
    return m_grid.textMatrix(row, col::TypeNo) + u'\t' + m_grid.textMatrix(row, col::ItemName);
}

const SuggestionMarks::Mark* SuggestionMarks::markOf(int row, int col) const
{
    const auto found = m_marks.constFind({row, col});
    // The row bound is checked before productOf reads the row; a row that now holds another
    // product gets nothing.
    if (found == m_marks.constEnd() || row >= m_grid.rows() || productOf(row) != found->product)
        return nullptr;
    return &*found;
}

bool SuggestionMarks::isMarked(int row, int col) const
{
    const Mark* mark = markOf(row, col);
    // Undone, the fill leaves the cell as it was: the mark goes with its number.
    return mark && mark->suggestion.filled &&
           m_grid.textMatrix(row, col) == QString::number(mark->suggestion.quantity);
}

QString SuggestionMarks::toolTip(int row, int col) const
{
    const Mark* mark = markOf(row, col);
    return mark ? suggestionToolTip(mark->suggestion) : QString();
}

QString suggestionToolTip(const CellSuggestion& cell)
{
    // An empty window end runs to closing time.
    const QString end = cell.window.end.isEmpty() ? QStringLiteral("打烊") : cell.window.end;
    QStringList lines{u"前四週同星期 " + cell.window.start + u"-" + end + u" 的銷售:"};
    for (const WindowDay& day : cell.days) {
        const QString date = day.date.toString(QStringLiteral("MM/dd"));
        // A closed day is listed but not counted.
        if (!day.open)
            lines << date + u"  未營業 (不計)";
        else
            lines << date + u"  " + decimalText(day.sold) + (day.soldOut ? u"  售完 (+1)"_qs : QString());
    }
    // A quantity of 0 means no suggestion.
    lines << (cell.quantity > 0 ? u"建議量: " + QString::number(cell.quantity)
                                : u"建議量: 無 (少於兩天或為 0)"_qs);
    return lines.join(u'\n');
}

} // namespace order
