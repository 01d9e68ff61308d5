#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {
class FlexGrid;
}

namespace order {

// The clerk's way back on the order grid: an edit of a cell, or a fill of many (the suggestions,
// a copied order), is one step that Ctrl+Z takes back and Ctrl+Y puts again. A step holds the
// quantity cells and row totals it changed, so taking it back restores them exactly.
class OrderUndo {
public:
    // The quantities and totals of every product row, to tell what a fill changed.
    struct Snapshot {
        QStringList products;          // per grid row: the product, "" for a type row
        QList<QStringList> quantities; // per grid row: the total column and each batch column
    };

    explicit OrderUndo(platform::FlexGrid& grid);

    Snapshot snapshot() const;
    // The changes since `before` become one step. A grid whose rows are no longer those of
    // `before` (another catalogue) cannot be taken back cell by cell: the steps are dropped.
    void record(const Snapshot& before);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // False when there was no step.
    bool undo();
    bool redo();
    void clear();

private:
    struct CellChange {
        int row;
        int col;
        QString before;
        QString after;
    };
    using Step = QList<CellChange>;

    void apply(const Step& step, bool forward);

    platform::FlexGrid& m_grid;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};

} // namespace order
