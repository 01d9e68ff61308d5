#pragma once

#include "platform/SharedFiles.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform {

// The outline grid the windows work on: rows (the fixed heading rows first), columns, cell
// texts and the per-row and per-column properties the procedures keep on a grid. It is the
// whole state of the grid control, current cell and list-box selection included, so that the
// procedures can be run and tested without a window; FlexGridView shows it.
//
// Indexes are grid indexes: row 0 is the first fixed row. As a Qt table model it exposes the
// data rows only (Qt row i = grid row fixedRows() + i); the fixed rows are its horizontal
// header. A new grid has one fixed row and no columns. Reading or writing a row or column
// that does not exist throws RuntimeError 381 and an invalid count or level 380, the
// run-time errors the procedures' traps expect of a grid.
//
// Redraw switch: while redraw is off the grid sends no per-change signals; the first change
// opens one model reset that switching redraw on closes, so a bulk fill is laid out and
// painted once.
class FlexGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class SelectionMode { Free, ByRow, ByColumn, ListBox };
    enum class EditMode { None, Keyboard, KeyboardMouse };
    // General puts numbers right and other text left.
    enum class Alignment { General, Left, Center, Right };

    static constexpr int TwipsPerInch = 1440;
    static constexpr int DefaultColWidth = 960;

    explicit FlexGrid(QObject* parent = nullptr);

    // --- Shape ---------------------------------------------------------------------------
    int rows() const { return static_cast<int>(m_rowInfo.size()); }
    // Keeps the content of the rows that remain. Fewer rows than fixed rows lowers the
    // fixed row count with it.
    void setRows(int count);
    int cols() const { return static_cast<int>(m_colInfo.size()); }
    void setCols(int count);
    int fixedRows() const { return m_fixedRows; }
    // Adds rows when the grid has fewer.
    void setFixedRows(int count);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int count);

    // --- Cells ---------------------------------------------------------------------------
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Adds one row at `row` (-1: at the end). The text is split at the column separator
    // into the cells from column 0 on; missing cells stay empty, surplus fields are dropped.
    void addItem(const QString& item, int row = -1);
    // The same with the cells given one by one, so that a cell may hold the separator.
    void addItem(QStringList cells, int row = -1);
    // Empties every cell and its back colour; the shape and the row and column data stay.
    void clear();
    // Two characters: the column separator of addItem and a row separator; "" means tab and
    // carriage return.
    QString clipSeparators() const { return m_clipSeparators; }
    void setClipSeparators(const QString& separators);
    // Column headings as "<text|^text|>text": sets the column count, the texts of row 0
    // and, from a leading "<", "^" or ">", the column's alignment.
    void setFormatString(const QString& format);

    QColor cellBackColor(int row, int col) const; // invalid: the default colour
    void setCellBackColor(int row1, int col1, int row2, int col2, const QColor& color);

    // --- Rows ----------------------------------------------------------------------------
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& value);
    bool isSubtotal(int row) const;
    void setIsSubtotal(int row, bool subtotal);
    int rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    // Shows the outline down to `level`: subtotal rows of a lower level are expanded, the
    // others collapsed. A negative level expands everything.
    void outline(int level);
    // True when a collapsed subtotal row above hides this row: a collapsed subtotal row of
    // level L hides the rows after it up to the next subtotal row of level L or lower.
    bool isRowOutlineHidden(int row) const;
    int rowHeight(int row) const; // twips
    int defaultRowHeight() const; // twips, from the font
    void setRowHeight(int row, int twips);

    // --- Columns -------------------------------------------------------------------------
    QVariant colData(int col) const;
    void setColData(int col, const QVariant& value);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int colWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    Alignment colAlignment(int col) const;
    void setColAlignment(int col, Alignment alignment);
    // Sizes the columns col1 to col2 (-1: col1 only) to their widest text, fixed rows included.
    void autoSize(int col1, int col2 = -1);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);

    // --- Files ---------------------------------------------------------------------------
    // Comma-separated text in the store code page, one CR LF ended line per row, every
    // row and column. Cells holding a comma, a double quote or a line break are quoted. The
    // file is replaced whole or not at all: a failure, and the earlier file kept, when the text
    // could not all be written.
    FileWrite saveGrid(const QString& path) const;
    // What saveGrid writes.
    QByteArray commaText() const;
    // Reads such a file back: rows and columns become those of the file, every cell text
    // as it was saved; row properties start afresh. False (grid unchanged, and why in
    // `refusal`) when readGridFile refuses the file or it is too big for the memory.
    bool loadGrid(const QString& path, QString* refusal = nullptr);

    // --- Selection and cursor ------------------------------------------------------------
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode);
    // The rows marked in list-box selection, in row order.
    QList<int> selectedRows() const;
    bool isSelected(int row) const;
    void setIsSelected(int row, bool selected);
    int row() const { return m_row; } // -1: none
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    int topRow() const { return m_topRow; }
    void setTopRow(int row);
    EditMode editable() const { return m_editable; }
    void setEditable(EditMode mode);
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // --- Qt model ------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int gridRow(const QModelIndex& index) const { return index.row() + m_fixedRows; }
    QModelIndex cellIndex(int row, int col) const;

Q_SIGNALS:
    // What a view needs beyond the model signals. None is sent while redraw is off;
    // redrawChanged(true) asks the view to take up the whole state again.
    void outlineChanged();
    void columnFormatChanged(int col);
    void rowHeightChanged(int row);
    void currentCellChanged(int row, int col);
    void topRowChanged(int row);
    void rowSelectionChanged(int row);
    void behaviorChanged();
    void redrawChanged(bool on);

private:
    struct RowInfo {
        QVariant data;
        QList<QColor> backColors; // empty until a colour is set, then one per column
        int outlineLevel = 0;
        int height = -1; // twips; -1: the default
        bool subtotal = false;
        bool collapsed = false;
        bool selected = false;
    };
    struct ColInfo {
        QVariant data;
        int width = DefaultColWidth;
        Alignment alignment = Alignment::General;
        bool hidden = false;
    };

    bool quietChange();
    void resetAround(auto&& change);
    void checkRow(int row) const;
    void checkCol(int col) const;
    void resizeRows(int count);
    void resizeCols(int count);
    void insertRowAt(int row);
    void fillRow(int row, const QString& item);
    void fillRow(int row, QStringList&& cells);
    template <class Fill> void insertFilledRow(int row, Fill&& fill);
    void clampCursor();
    void markOutlineChanged(bool visibilityMayChange);
    void recountCollapsed();
    void updateOutlineHidden() const;
    void notifyCells(int row1, int col1, int row2, int col2);
    QString& cell(int row, int col);
    const QString& cell(int row, int col) const;
    QChar columnSeparator() const;
    void setRecords(std::vector<QStringList>&& records);

    // One list per row, holding the cells up to the last one that was ever given a text; the
    // cells beyond it are empty. So a grid costs what its texts hold, not rows() x cols().
    std::vector<QStringList> m_cells;
    std::vector<RowInfo> m_rowInfo;
    std::vector<ColInfo> m_colInfo;
    mutable std::vector<bool> m_outlineHidden;
    mutable bool m_outlineDirty = true;
    int m_collapsedRows = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = -1;
    int m_col = -1;
    int m_topRow = 0;
    SelectionMode m_selectionMode = SelectionMode::Free;
    EditMode m_editable = EditMode::None;
    bool m_redraw = true;
    bool m_resetOpen = false;
    QString m_clipSeparators;
    QString m_tag;
    QFont m_font;
    mutable int m_defaultRowHeight = -1; // measured on first use, again after a font change
};

// Bounds of a grid file, far above any real store's order or product file: a file past one is
// refused whole instead of taking the memory and the screen.
namespace gridfile {
constexpr qint64 MaxBytes = 64 * 1024 * 1024;
constexpr qsizetype MaxRows = 200000;
constexpr qsizetype MaxFieldLength = 4000;
} // namespace gridfile

// The rows of a file saveGrid wrote, each row's cell texts, or why the file was refused, in the
// clerk's words: not a regular file (a device, a pipe), unreadable, past a bound, or holding
// bytes that are no characters of the code page.
struct GridFileRecords {
    std::vector<QStringList> records;
    QString refusal; // empty when the file was read
};

// The rows of a file as loadGrid reads them: for a reader that takes the rows elsewhere
// instead of into a grid.
GridFileRecords readGridFile(const QString& path);
// The cell count of the longest row: the columns loadGrid gives the grid.
qsizetype widestRecord(const std::vector<QStringList>& records);

// Switches a grid's redraw off for as long as it lives and back on at the end, on every way
// out, so that a fill paints once and a failed fill still shows what it filled.
class RedrawOff {
public:
    explicit RedrawOff(FlexGrid& grid)
        : m_grid(grid)
    {
        m_grid.setRedraw(false);
    }
    ~RedrawOff() { m_grid.setRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    FlexGrid& m_grid;
};

} // namespace platform
