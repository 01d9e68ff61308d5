#pragma once

#include "order/Suggestion.h"

#include <QColor>
#include <QHash>
#include <QString>

namespace platform {
class FlexGrid;
}

namespace order {

// What the order grid shows of the last suggestions: the cells they filled are marked until the
// clerk changes them, and every product cell they read has a tool tip with the compared days'
// sales in its batch window and the suggestion. Only the view shows them: the order file, the
// posting, the send and the sheets read the cell texts and colours of the grid, which the marks
// leave alone.
class SuggestionMarks {
public:
    static QColor markColor() { return QColor(255, 224, 150); }

    explicit SuggestionMarks(platform::FlexGrid& grid);

    // The suggestions of a fill, replacing the last ones.
    void take(const SuggestionResult& result);
    void clear();
    // The clerk changed the cell: it is the clerk's number from now on.
    void clerkChanged(int row, int col);

    // The cell holds a suggestion as the fill wrote it.
    bool isMarked(int row, int col) const;
    // "" when no suggestion read the cell.
    QString toolTip(int row, int col) const;

private:
    struct Mark {
        CellSuggestion suggestion;
        QString product; // the row's product then, so that a mark never lands on another
    };

    const Mark* markOf(int row, int col) const;
    QString productOf(int row) const;

    platform::FlexGrid& m_grid;
    QHash<std::pair<int, int>, Mark> m_marks; // by grid row and column
};

// The tool tip of a suggested cell: each compared day's sales in the batch window, then the
// suggestion.
QString suggestionToolTip(const CellSuggestion& cell);

} // namespace order
