/*
 * Holds a grid of text cells with per-row and per-column settings and serves it to Qt views as a
 * table model, whose rows are the grid's rows past the fixed ones; fixed rows become the
 * horizontal header. m_cells, m_rowInfo and m_colInfo always hold rows() and cols() entries, while
 * a row's cell list may be shorter than cols(). Every change either signals itself or, while
 * redraw is off, joins one model reset that setRedraw(true) closes. Comma-separated files are read
 * by readGridFile and swapped in whole by setRecords, and written by saveGrid.
 */
#include "platform/FlexGrid.h"

#include "platform/SharedFiles.h"

#include "platform/AnsiCodec.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace platform {

namespace {

// Run-time error numbers for a bad property value and a bad property index.
constexpr long InvalidPropertyValue = 380;
constexpr long InvalidPropertyIndex = 381;

// Room around the text of a cell, in pixels, for autoSize and the default row height.
constexpr int CellPaddingX = 8;
constexpr int CellPaddingY = 6;

// Setters that refuse a count, level, size or separator list call this; it never returns, so a
// caller needs no path after it.
[[noreturn]] void raiseInvalidValue()
{
    throw RuntimeError(InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// Falls back to 96 dots per inch when there is no GUI application or no primary screen, so twip
// sizes still come out as numbers.
double screenDpi()
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Pixels times TwipsPerInch over the screen's dots per inch, rounded: at 96 dpi, 24 pixels are a
// quarter inch, so a quarter of TwipsPerInch.
int pixelsToTwips(double pixels)
{
    return qRound(pixels * FlexGrid::TwipsPerInch / screenDpi());
}

// The background data() gives a cell in a fixed column that has no colour of its own.
QColor fixedCellColor()
{
    return QColor(224, 224, 224);
}

// Only these characters would be read back as structure, so only a field holding one of them is
// quoted.
bool needsQuotes(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch == u',' || ch == u'"' || ch == u'\r' || ch == u'\n'; });
}

// Quotes inside are doubled: the text a"b,c is written as "a""b,c", and readQuoted turns it back
// into a"b,c.
void appendCommaField(QString& out, const QString& text)
{
    if (!needsQuotes(text)) {
        out += text;
        return;
    }
    out += u'"';
    for (const QChar ch : text) {
        if (ch == u'"')
            out += u'"';
        out += ch;
    }
    out += u'"';
}

// Most fields are one run: it becomes the field's text in one allocation of its own size.
void appendRun(QString& field, QStringView run)
{
    if (field.isEmpty())
        field = run.toString();
    else
        field += run;
}

// The end of a quoted text that opens at `from`, just past its closing quote (or the end of
// the text when none closes it); its characters, doubled quotes standing for one, go to `field`.
qsizetype readQuoted(QStringView text, qsizetype from, QString& field)
{
    // Traced on "a""b",x from 0: the run a is taken, the doubled quote adds one quote and moves
    // past both, the run b is taken, and the lone quote ends the field a"b, returning the index of
    // the comma.
    qsizetype i = from + 1;
    while (i < text.size()) {
        const qsizetype quote = text.indexOf(u'"', i);
        // No closing quote: the rest of the text, line breaks too, belongs to the field.
        if (quote < 0)
            break;
        appendRun(field, text.sliced(i, quote - i));
        if (quote + 1 < text.size() && text[quote + 1] == u'"') {
            field += u'"';
            i = quote + 2;
        } else {
            return quote + 1;
        }
    }
    appendRun(field, text.sliced(i));
    return text.size();
}

// The end of the unquoted run of field text that starts at `from`: the next comma or line break.
qsizetype plainRunEnd(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    return i;
}

// Comma-separated records, at most one past the bound of a grid file: a field opening with a
// double quote runs to the closing quote,
// doubled quotes standing for one, so commas and line breaks inside it are text. A record
// ends at CR LF, LF or CR outside quotes, or at the end of the text. Text is taken run by
// run, not character by character: a product file holds thousands of records.
std::vector<QStringList> parseCommaText(QStringView text)
{
    // Each record is a list of fields; rows of different widths are kept as they are.
    std::vector<QStringList> records;
    QStringList fields;
    QString field;
    bool fieldOpen = false; // something (even an empty quoted text) belongs to the record
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar ch = text[i];
        // A quote opens a quoted part only while the field is still empty; once the field holds
        // text, the last branch takes a quote as text.
        if (ch == u'"' && field.isEmpty()) {
            fieldOpen = true;
            i = readQuoted(text, i, field);
        } else if (ch == u',') {
            // The finished field goes into the record and an empty one takes its place.
            fields << std::exchange(field, QString());
            fieldOpen = true;
            ++i;
        } else if (ch == u'\r' || ch == u'\n') {
            // The line break closes the last field even when it is empty, so the line a, gives two
            // fields.
            fields << std::exchange(field, QString());
            const qsizetype width = fields.size();
            records.push_back(std::exchange(fields, QStringList()));
            // One record past the bound is enough to refuse the file; the rest is not kept.
            if (qsizetype(records.size()) > gridfile::MaxRows)
                return records;
            // The next record starts sized for this record's width.
            fields.reserve(width);
            fieldOpen = false;
            // CR LF counts as one break, so a CR LF file gives no empty records between lines; a
            // lone CR or LF is one break too.
            i += ch == u'\r' && i + 1 < length && text[i + 1] == u'\n' ? 2 : 1;
        } else {
            // The field holds text from here on, so a quote in the run is text too.
            const qsizetype end = plainRunEnd(text, i + 1);
            appendRun(field, text.sliced(i, end - i));
            fieldOpen = true;
            i = end;
        }
    }
    // Text without a final break still closes its last record. After a final break fieldOpen is
    // false and field empty, so no empty record is added; a closing empty quoted text "" still
    // gives a record of one empty field.
    if (fieldOpen || !field.isEmpty()) {
        fields << field;
        records.push_back(std::move(fields));
    }
    return records;
}

// A cell with line breaks is as wide as its widest line; autoSize sizes columns by this.
int widestLine(const QFontMetrics& metrics, const QString& text)
{
    if (!text.contains(u'\n'))
        return metrics.horizontalAdvance(text);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// General alignment goes by the text: " 12.5" parses as a number after trimming and is
// right-aligned, while "12a" and an empty text are left-aligned.
Qt::Alignment alignmentFlags(FlexGrid::Alignment alignment, const QString& text)
{
    switch (alignment) {
    case FlexGrid::Alignment::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::Alignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case FlexGrid::Alignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::Alignment::General:
        break;
    }
    bool number = false;
    text.trimmed().toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

// Starts with one row, made fixed, and no columns. The fixed count is set after resizeRows, which
// clamps it to the row count, and the top row is the first one past the fixed row.
FlexGrid::FlexGrid(QObject* parent)
    : QAbstractTableModel(parent)
{
    resizeRows(1);
    m_fixedRows = 1;
    m_topRow = 1;
}

// --- Change notification -----------------------------------------------------------------

// While redraw is off every change goes into one model reset, opened before the first
// change and closed by setRedraw(true). True when the caller must not signal the change.
bool FlexGrid::quietChange()
{
    if (m_redraw)
        return false;
    // Only the first quiet change opens the reset; later ones join it, so beginResetModel and the
    // endResetModel in setRedraw stay paired.
    if (!m_resetOpen) {
        beginResetModel();
        m_resetOpen = true;
    }
    return true;
}

// With redraw on the change gets a reset of its own; with redraw off it joins the open reset and
// nothing is signalled here.
void FlexGrid::resetAround(auto&& change)
{
    const bool quiet = quietChange();
    if (!quiet)
        beginResetModel();
    change();
    if (!quiet)
        endResetModel();
}

// Grid rows are turned into model rows by taking off the fixed rows. With one fixed row, a change
// over grid rows 0 to 3 signals the header for row 0 and dataChanged for model rows 0 to 2.
void FlexGrid::notifyCells(int row1, int col1, int row2, int col2)
{
    if (row1 < m_fixedRows)
        Q_EMIT headerDataChanged(Qt::Horizontal, col1, col2);
    const int first = std::max(row1, m_fixedRows);
    if (first <= row2)
        Q_EMIT dataChanged(index(first - m_fixedRows, col1), index(row2 - m_fixedRows, col2));
}

// Visibility under the outline changes only where some row is collapsed.
void FlexGrid::markOutlineChanged(bool visibilityMayChange)
{
    // The hidden-row cache is rebuilt at the next query whatever is signalled.
    m_outlineDirty = true;
    if (visibilityMayChange && m_redraw && m_collapsedRows > 0)
        Q_EMIT outlineChanged();
}

// Counts from scratch after bulk changes; setCollapsed keeps the count in step one at a time
// instead.
void FlexGrid::recountCollapsed()
{
    m_collapsedRows = static_cast<int>(std::count_if(m_rowInfo.cbegin(), m_rowInfo.cend(),
                                                     [](const RowInfo& info) { return info.collapsed; }));
}

void FlexGrid::checkRow(int row) const
{
    if (row < 0 || row >= rows())
        throw RuntimeError(InvalidPropertyIndex, QStringLiteral("Invalid Row value %1").arg(row));
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= cols())
        throw RuntimeError(InvalidPropertyIndex, QStringLiteral("Invalid Col value %1").arg(col));
}

// --- Shape -------------------------------------------------------------------------------

QString& FlexGrid::cell(int row, int col)
{
    // Rows are stored ragged: a row's list grows only when a column past its end is written, so
    // short rows cost nothing for their empty tail.
    QStringList& cells = m_cells[row];
    if (cells.size() <= col)
        cells.resize(col + 1);
    return cells[col];
}

const QString& FlexGrid::cell(int row, int col) const
{
    // Reading past a short row's end gives one shared empty string instead of growing the row.
    static const QString empty;
    const QStringList& cells = m_cells[row];
    return col < cells.size() ? cells[col] : empty;
}

// Fixed rows are clamped first so they never outnumber the rows; new rows get default settings and
// empty cell lists. Removed rows may have been collapsed, so the count is redone.
void FlexGrid::resizeRows(int count)
{
    m_fixedRows = std::min(m_fixedRows, count);
    m_rowInfo.resize(count);
    m_cells.resize(count);
    recountCollapsed();
    m_outlineDirty = true;
}

// Only cells and colours past the new count are cut; shorter rows stay short, as cell() grows them
// when written.
void FlexGrid::resizeCols(int count)
{
    for (int r = 0; r < rows(); ++r) {
        if (m_cells[r].size() > count)
            m_cells[r].resize(count);
        QList<QColor>& colors = m_rowInfo[r].backColors;
        if (colors.size() > count)
            colors.resize(count);
    }
    m_colInfo.resize(count);
    m_fixedCols = std::min(m_fixedCols, count);
}

void FlexGrid::setRows(int count)
{
    if (count < 0)
        raiseInvalidValue();
    const int oldCount = rows();
    if (count == oldCount)
        return;
    // Model rows leave out fixed rows, so an insert or remove is signalled only while the new
    // count keeps every fixed row. With one fixed row, going from 5 to 8 rows inserts model rows 4
    // to 6. Shrinking below the fixed count also cuts the fixed rows, which shifts the header, so
    // it takes a reset.
    if (!quietChange() && count >= m_fixedRows) {
        if (count > oldCount)
            beginInsertRows({}, oldCount - m_fixedRows, count - m_fixedRows - 1);
        else
            beginRemoveRows({}, count - m_fixedRows, oldCount - m_fixedRows - 1);
        resizeRows(count);
        if (count > oldCount)
            endInsertRows();
        else
            endRemoveRows();
    } else {
        resetAround([&] { resizeRows(count); });
    }
    // New rows may fall under a collapsed subtotal and be hidden, so growth asks for an outline
    // signal.
    markOutlineChanged(count > oldCount);
    // The current cell and top row are pulled back inside the new shape.
    clampCursor();
}

void FlexGrid::setCols(int count)
{
    if (count < 0)
        raiseInvalidValue();
    const int oldCount = cols();
    if (count == oldCount)
        return;
    // Columns map one to one to model columns; only shrinking below the fixed count, which changes
    // the fixed columns too, takes a reset.
    if (!quietChange() && count >= m_fixedCols) {
        if (count > oldCount)
            beginInsertColumns({}, oldCount, count - 1);
        else
            beginRemoveColumns({}, count, oldCount - 1);
        resizeCols(count);
        if (count > oldCount)
            endInsertColumns();
        else
            endRemoveColumns();
    } else {
        resetAround([&] { resizeCols(count); });
    }
    clampCursor();
}

void FlexGrid::setFixedRows(int count)
{
    if (count < 0)
        raiseInvalidValue();
    // More fixed rows than rows grows the grid first. Changing the fixed count moves every model
    // row index and the header, so it is always a reset.
    if (count > rows())
        setRows(count);
    if (count == m_fixedRows)
        return;
    resetAround([&] {
        m_fixedRows = count;
        m_outlineDirty = true;
    });
    clampCursor();
}

void FlexGrid::setFixedCols(int count)
{
    if (count < 0)
        raiseInvalidValue();
    // Fixed columns change the background and flags of model cells, so this is a reset too.
    if (count > cols())
        setCols(count);
    if (count == m_fixedCols)
        return;
    resetAround([&] { m_fixedCols = count; });
}

// --- Cells -------------------------------------------------------------------------------

QString FlexGrid::textMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return cell(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkRow(row);
    checkCol(col);
    const bool quiet = quietChange();
    // A cell in a fixed row is signalled as a header change by notifyCells.
    cell(row, col) = text;
    if (!quiet)
        notifyCells(row, col, row, col);
}

QChar FlexGrid::columnSeparator() const
{
    return m_clipSeparators.isEmpty() ? QChar(u'\t') : m_clipSeparators.front();
}

// Either empty, for the default tab, or exactly two characters, of which columnSeparator takes the
// first.
void FlexGrid::setClipSeparators(const QString& separators)
{
    if (!separators.isEmpty() && separators.size() != 2)
        raiseInvalidValue();
    m_clipSeparators = separators;
}

// No bounds check here: insertFilledRow has checked the place.
void FlexGrid::insertRowAt(int row)
{
    m_rowInfo.insert(m_rowInfo.begin() + row, RowInfo{});
    m_cells.insert(m_cells.begin() + row, QStringList());
    m_outlineDirty = true;
}

// Fields past the column count are dropped and a row with fewer fields stays short: with three
// columns and the tab separator, a\tb\tc\td fills a, b and c, and a\t\tb fills a, an empty cell
// and b.
void FlexGrid::fillRow(int row, const QString& item)
{
    QStringList cells;
    cells.reserve(cols());
    for (const auto field : QStringTokenizer(item, columnSeparator())) {
        if (cells.size() >= cols())
            break;
        cells << field.toString();
    }
    fillRow(row, std::move(cells));
}

// The row is a new one: it takes the list itself, as a bulk fill adds thousands of rows.
void FlexGrid::fillRow(int row, QStringList&& cells)
{
    if (cells.size() > cols())
        cells.resize(cols());
    m_cells[row] = std::move(cells);
}

// A negative row or rows() appends; a place past rows() raises the index error. A row put among
// the fixed rows is no model row, so it takes a reset, as does a change while redraw is off.
template <class Fill> void FlexGrid::insertFilledRow(int row, Fill&& fill)
{
    const int at = row < 0 ? rows() : row;
    if (at > rows())
        checkRow(at); // raises: a row can go at most right after the last
    if (!quietChange() && at >= m_fixedRows) {
        beginInsertRows({}, at - m_fixedRows, at - m_fixedRows);
        insertRowAt(at);
        fill(at);
        endInsertRows();
    } else {
        resetAround([&] {
            insertRowAt(at);
            fill(at);
        });
    }
    markOutlineChanged(true);
}

void FlexGrid::addItem(QStringList cells, int row)
{
    insertFilledRow(row, [&](int at) { fillRow(at, std::move(cells)); });
}

void FlexGrid::addItem(const QString& item, int row)
{
    insertFilledRow(row, [&](int at) { fillRow(at, item); });
}

void FlexGrid::clear()
{
    // Empties the texts and cell colours of every row, fixed ones too, and keeps the shape, row
    // data, heights, outline and column settings.
    if (rows() == 0 || cols() == 0)
        return;
    const bool quiet = quietChange();
    for (QStringList& cells : m_cells)
        cells.clear();
    for (RowInfo& info : m_rowInfo)
        info.backColors.clear();
    if (!quiet)
        notifyCells(0, 0, rows() - 1, cols() - 1);
}

void FlexGrid::setFormatString(const QString& format)
{
    // "<Name|^Qty|>Price" gives three columns aligned left, centre and right, with Name, Qty and
    // Price in row 0. An empty format still splits into one empty heading, so it gives one column.
    const QStringList headings = format.split(u'|');
    setCols(static_cast<int>(headings.size()));
    for (int c = 0; c < cols(); ++c) {
        QString heading = headings[c];
        const QChar mark = heading.isEmpty() ? QChar() : heading.front();
        if (mark == u'<' || mark == u'^' || mark == u'>') {
            setColAlignment(c, mark == u'<'   ? Alignment::Left
                               : mark == u'^' ? Alignment::Center
                                              : Alignment::Right);
            heading.remove(0, 1);
        }
        if (rows() > 0)
            setTextMatrix(0, c, heading);
    }
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const QList<QColor>& colors = m_rowInfo[row].backColors;
    // An invalid colour means none was set, so views use the default background.
    return col < colors.size() ? colors[col] : QColor();
}

void FlexGrid::setCellBackColor(int row1, int col1, int row2, int col2, const QColor& color)
{
    // Corners may come in any order; each row in the range gets a colour list as wide as the grid
    // before the span is filled.
    checkRow(row1);
    checkRow(row2);
    checkCol(col1);
    checkCol(col2);
    const auto [top, bottom] = std::minmax(row1, row2);
    const auto [left, right] = std::minmax(col1, col2);
    const bool quiet = quietChange();
    for (int r = top; r <= bottom; ++r) {
        QList<QColor>& colors = m_rowInfo[r].backColors;
        if (colors.size() < cols())
            colors.resize(cols());
        std::fill(colors.begin() + left, colors.begin() + right + 1, color);
    }
    if (!quiet)
        notifyCells(top, left, bottom, right);
}

// --- Rows --------------------------------------------------------------------------------

QVariant FlexGrid::rowData(int row) const
{
    checkRow(row);
    return m_rowInfo[row].data;
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    checkRow(row);
    m_rowInfo[row].data = value;
}

bool FlexGrid::isSubtotal(int row) const
{
    checkRow(row);
    return m_rowInfo[row].subtotal;
}

void FlexGrid::setIsSubtotal(int row, bool subtotal)
{
    checkRow(row);
    if (m_rowInfo[row].subtotal == subtotal)
        return;
    m_rowInfo[row].subtotal = subtotal;
    markOutlineChanged(true);
}

int FlexGrid::rowOutlineLevel(int row) const
{
    checkRow(row);
    return m_rowInfo[row].outlineLevel;
}

void FlexGrid::setRowOutlineLevel(int row, int level)
{
    checkRow(row);
    if (level < 0)
        raiseInvalidValue();
    if (m_rowInfo[row].outlineLevel == level)
        return;
    m_rowInfo[row].outlineLevel = level;
    markOutlineChanged(true);
}

bool FlexGrid::isCollapsed(int row) const
{
    checkRow(row);
    return m_rowInfo[row].collapsed;
}

void FlexGrid::setCollapsed(int row, bool collapsed)
{
    checkRow(row);
    if (m_rowInfo[row].collapsed == collapsed)
        return;
    m_rowInfo[row].collapsed = collapsed;
    m_collapsedRows += collapsed ? 1 : -1;
    m_outlineDirty = true;
    if (m_redraw)
        Q_EMIT outlineChanged();
}

void FlexGrid::outline(int level)
{
    // Collapses subtotal rows at the given level or deeper and expands shallower ones; a negative
    // level expands them all. With level 1, subtotals at level 0 open and those at 1 and 2 close.
    // Rows that are no subtotals keep their flag.
    for (RowInfo& info : m_rowInfo) {
        if (info.subtotal)
            info.collapsed = level >= 0 && info.outlineLevel >= level;
    }
    recountCollapsed();
    m_outlineDirty = true;
    if (m_redraw)
        Q_EMIT outlineChanged();
}

void FlexGrid::updateOutlineHidden() const
{
    // Rebuilt lazily from const queries, only after a change marked it stale.
    if (!m_outlineDirty)
        return;
    m_outlineHidden.assign(m_rowInfo.size(), false);
    int hidingLevel = -1; // the level of the collapsed subtotal row hiding the rows, -1: none
    // A collapsed subtotal hides the rows after it until a subtotal at its level or shallower,
    // which is shown and ends the hiding. Collapsed subtotal at level 0, two rows, subtotal at
    // level 1, subtotal at level 0: the middle three are hidden. Fixed rows are never hidden.
    for (int r = m_fixedRows; r < rows(); ++r) {
        const RowInfo& info = m_rowInfo[r];
        if (hidingLevel >= 0 && info.subtotal && info.outlineLevel <= hidingLevel)
            hidingLevel = -1;
        m_outlineHidden[r] = hidingLevel >= 0;
        if (hidingLevel < 0 && info.subtotal && info.collapsed)
            hidingLevel = info.outlineLevel;
    }
    m_outlineDirty = false;
}

bool FlexGrid::isRowOutlineHidden(int row) const
{
    checkRow(row);
    updateOutlineHidden();
    return m_outlineHidden[row];
}

int FlexGrid::defaultRowHeight() const
{
    // Cached from the font; setFont clears it with -1.
    if (m_defaultRowHeight < 0)
        m_defaultRowHeight = pixelsToTwips(QFontMetrics(m_font).height() + CellPaddingY);
    return m_defaultRowHeight;
}

int FlexGrid::rowHeight(int row) const
{
    checkRow(row);
    const int height = m_rowInfo[row].height;
    // A height of -1 means the default height, which follows the font.
    return height >= 0 ? height : defaultRowHeight();
}

void FlexGrid::setRowHeight(int row, int twips)
{
    checkRow(row);
    // -1 is allowed: it puts the row back on the default height.
    if (twips < -1)
        raiseInvalidValue();
    m_rowInfo[row].height = twips;
    if (m_redraw)
        Q_EMIT rowHeightChanged(row);
}

// --- Columns -----------------------------------------------------------------------------

QVariant FlexGrid::colData(int col) const
{
    checkCol(col);
    return m_colInfo[col].data;
}

void FlexGrid::setColData(int col, const QVariant& value)
{
    checkCol(col);
    m_colInfo[col].data = value;
}

bool FlexGrid::colHidden(int col) const
{
    checkCol(col);
    return m_colInfo[col].hidden;
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    checkCol(col);
    m_colInfo[col].hidden = hidden;
    if (m_redraw)
        Q_EMIT columnFormatChanged(col);
}

int FlexGrid::colWidth(int col) const
{
    checkCol(col);
    return m_colInfo[col].width;
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    if (twips < -1)
        raiseInvalidValue();
    // Unlike a row, a column stores a concrete width: -1 turns into DefaultColWidth at once.
    m_colInfo[col].width = twips < 0 ? DefaultColWidth : twips;
    if (m_redraw)
        Q_EMIT columnFormatChanged(col);
}

FlexGrid::Alignment FlexGrid::colAlignment(int col) const
{
    checkCol(col);
    return m_colInfo[col].alignment;
}

void FlexGrid::setColAlignment(int col, Alignment alignment)
{
    checkCol(col);
    const bool quiet = quietChange();
    m_colInfo[col].alignment = alignment;
    // Alignment touches every row's display, fixed ones too, which notifyCells signals as a header
    // change.
    if (!quiet && rows() > 0)
        notifyCells(0, col, rows() - 1, col);
}

void FlexGrid::autoSize(int col1, int col2)
{
    // A negative second column sizes only the first. Fixed rows count, so headings are never cut
    // off.
    if (col2 < 0)
        col2 = col1;
    checkCol(col1);
    checkCol(col2);
    const auto [left, right] = std::minmax(col1, col2);
    const QFontMetrics metrics(m_font);
    for (int c = left; c <= right; ++c) {
        int widest = 0;
        for (int r = 0; r < rows(); ++r)
            widest = std::max(widest, widestLine(metrics, std::as_const(*this).cell(r, c)));
        // The widest text in pixels plus padding, turned into twips as colWidth stores them.
        setColWidth(c, pixelsToTwips(widest + CellPaddingX));
    }
}

void FlexGrid::setFont(const QFont& font)
{
    // Nothing is signalled; only the cached default row height is cleared.
    m_font = font;
    m_defaultRowHeight = -1;
}

// --- Files -------------------------------------------------------------------------------

QByteArray FlexGrid::commaText() const
{
    // Sized once: appending a product file's text would otherwise copy it over and over.
    qsizetype length = 0;
    for (const QStringList& cells : m_cells) {
        for (const QString& cell : cells)
            length += cell.size();
    }
    QString text;
    // Each row needs at most cols() - 1 commas and the two characters of CR LF, so quotes are the
    // only growth left.
    text.reserve(length + qsizetype(rows()) * (cols() + 2));
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < cols(); ++c) {
            if (c > 0)
                text += u',';
            appendCommaField(text, cell(r, c));
        }
        text += u"\r\n";
    }
    return toAnsi(text);
}

// Everything is built aside first and swapped in at the end: records too big for memory leave
// the grid as it was instead of half loaded.
void FlexGrid::setRecords(std::vector<QStringList>&& records)
{
    // A count past int cannot be a grid size; it is thrown as bad_alloc so that loadGrid's one
    // handler refuses it.
    if (records.size() > size_t(std::numeric_limits<int>::max()))
        throw std::bad_alloc();
    const int rowCount = static_cast<int>(records.size());
    const qsizetype widest = widestRecord(records);
    if (widest > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    const int colCount = static_cast<int>(widest);
    std::vector<RowInfo> rowInfo(rowCount);
    // Settings of columns that stay are kept; rows all start with default settings, so heights,
    // data, selection and outline are cleared.
    std::vector<ColInfo> colInfo = m_colInfo;
    colInfo.resize(colCount);
    // Only swaps and assignments happen inside, after every allocation is done, so the grid
    // changes all at once or not at all.
    resetAround([&] {
        m_rowInfo.swap(rowInfo);
        m_colInfo.swap(colInfo);
        m_cells.swap(records);
        m_fixedRows = std::min(m_fixedRows, rowCount);
        m_fixedCols = std::min(m_fixedCols, colCount);
        m_collapsedRows = 0;
        m_outlineDirty = true;
    });
    clampCursor();
}

FileWrite FlexGrid::saveGrid(const QString& path) const
{
    // The file is replaced only once the whole text is on the disk: a full disk must not leave a
    // cut-short file where the last good one was.
    return replaceWhole(path, commaText());
}

// The refusal text is empty when the file was read whole. A null refusal pointer is allowed; the
// reason is then only dropped.
bool FlexGrid::loadGrid(const QString& path, QString* refusal)
{
    GridFileRecords file = readGridFile(path);
    if (file.refusal.isEmpty()) {
        try {
            setRecords(std::move(file.records));
            return true;
        } catch (const std::bad_alloc&) {
            file.refusal = QStringLiteral("記憶體不足");
        }
    }
    if (refusal)
        *refusal = file.refusal;
    return false;
}

namespace {

// Why the records break a bound; empty when they do not.
QString pastABound(const std::vector<QStringList>& records)
{
    // The row bound is checked first, then field by field; the first long field found is reported.
    if (qsizetype(records.size()) > gridfile::MaxRows)
        return QStringLiteral("超過 %1 列").arg(gridfile::MaxRows);
    for (const QStringList& fields : records)
        for (const QString& field : fields)
            if (field.size() > gridfile::MaxFieldLength)
                return QStringLiteral("有欄位超過 %1 字").arg(gridfile::MaxFieldLength);
    return QString();
}

GridFileRecords refused(const QString& why)
{
    return {{}, why};
}

} // namespace

GridFileRecords readGridFile(const QString& path)
{
    // A pipe or a device would block or never end: only a regular file is read, and never past
    // the bound, however it grows meanwhile.
    const QFileInfo info(path);
    if (!info.isFile())
        return refused(info.exists() ? QStringLiteral("不是一般檔案") : QStringLiteral("找不到檔案"));
    // The size is checked before reading, so a file too big costs no memory.
    if (info.size() > gridfile::MaxBytes)
        return refused(QStringLiteral("檔案超過 %1 MB").arg(gridfile::MaxBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("無法讀取"));
    try {
        // What the file held when it was looked at, within the bound: asking for the bound itself
        // would reserve 64 MB for every small file.
        const QByteArray bytes = file.read(info.size());
        if (file.error() != QFileDevice::NoError)
            return refused(QStringLiteral("無法讀取"));
        // Bytes that do not convert refuse the whole file instead of loading text with holes in
        // it.
        const std::optional<QString> text = fromAnsiExact(bytes);
        if (!text)
            return refused(QStringLiteral("含有不是 Big5 字元的位元組"));
        // parseCommaText may stop one record past the row bound, which pastABound then reports.
        GridFileRecords read{parseCommaText(*text), QString()};
        read.refusal = pastABound(read.records);
        return read;
    } catch (const std::bad_alloc&) {
        return refused(QStringLiteral("記憶體不足"));
    }
}

qsizetype widestRecord(const std::vector<QStringList>& records)
{
    // Zero for no records, so an empty file gives a grid with no columns.
    qsizetype widest = 0;
    for (const QStringList& fields : records)
        widest = std::max(widest, fields.size());
    return widest;
}

// --- Selection and cursor ----------------------------------------------------------------

void FlexGrid::setSelectionMode(SelectionMode mode)
{
    m_selectionMode = mode;
    if (m_redraw)
        Q_EMIT behaviorChanged();
}

QList<int> FlexGrid::selectedRows() const
{
    QList<int> selected;
    // Fixed rows are never reported, even when flagged.
    for (int r = m_fixedRows; r < rows(); ++r) {
        if (m_rowInfo[r].selected)
            selected << r;
    }
    return selected;
}

bool FlexGrid::isSelected(int row) const
{
    checkRow(row);
    return m_rowInfo[row].selected;
}

void FlexGrid::setIsSelected(int row, bool selected)
{
    checkRow(row);
    if (m_rowInfo[row].selected == selected)
        return;
    m_rowInfo[row].selected = selected;
    if (m_redraw)
        Q_EMIT rowSelectionChanged(row);
}

void FlexGrid::setRow(int row)
{
    // -1 means no current row and is always accepted.
    if (row != -1)
        checkRow(row);
    if (row == m_row)
        return;
    m_row = row;
    if (m_redraw)
        Q_EMIT currentCellChanged(m_row, m_col);
}

void FlexGrid::setCol(int col)
{
    if (col != -1)
        checkCol(col);
    if (col == m_col)
        return;
    m_col = col;
    if (m_redraw)
        Q_EMIT currentCellChanged(m_row, m_col);
}

void FlexGrid::setTopRow(int row)
{
    checkRow(row);
    // The top row cannot be a fixed row: with one fixed row, 0 becomes 1. When every row is fixed,
    // the last row is the lowest allowed.
    row = std::max(row, std::min(m_fixedRows, rows() - 1));
    if (row == m_topRow)
        return;
    m_topRow = row;
    if (m_redraw)
        Q_EMIT topRowChanged(m_topRow);
}

void FlexGrid::clampCursor()
{
    // Only lowers the cursor, so -1 stays -1, and with no rows it becomes -1. The upper bound for
    // the top row is never below the fixed count, so the clamp always has a valid range.
    const int row = std::min(m_row, rows() - 1);
    const int col = std::min(m_col, cols() - 1);
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, rows() - 1));
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    if (m_redraw)
        Q_EMIT currentCellChanged(m_row, m_col);
}

void FlexGrid::setEditable(EditMode mode)
{
    m_editable = mode;
    if (m_redraw)
        Q_EMIT behaviorChanged();
}

void FlexGrid::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    m_redraw = on;
    // Turning redraw back on closes the reset the first quiet change opened, so views reload once
    // for all changes made meanwhile.
    if (on && m_resetOpen) {
        m_resetOpen = false;
        endResetModel();
    }
    Q_EMIT redrawChanged(on);
}

// --- Qt model ----------------------------------------------------------------------------

int FlexGrid::rowCount(const QModelIndex& parent) const
{
    // Model rows are the rows past the fixed ones.
    return parent.isValid() ? 0 : rows() - m_fixedRows;
}

int FlexGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols();
}

QModelIndex FlexGrid::cellIndex(int row, int col) const
{
    // Fixed rows and places outside the grid have no model index.
    if (row < m_fixedRows || row >= rows() || col < 0 || col >= cols())
        return {};
    return index(row - m_fixedRows, col);
}

QVariant FlexGrid::data(const QModelIndex& index, int role) const
{
    const int row = gridRow(index);
    const int col = index.column();
    if (!index.isValid() || row >= rows() || col >= cols())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(row, col);
    // A cell's own colour comes first, then the grey of fixed columns, else no background.
    case Qt::BackgroundRole: {
        const QList<QColor>& colors = m_rowInfo[row].backColors;
        if (col < colors.size() && colors[col].isValid())
            return colors[col];
        return col < m_fixedCols ? QVariant(fixedCellColor()) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(alignmentFlags(m_colInfo[col].alignment, cell(row, col)));
    default:
        return {};
    }
}

bool FlexGrid::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setTextMatrix(gridRow(index), index.column(), value.toString());
    return true;
}

QVariant FlexGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= cols())
        return {};
    // Each fixed row gives one line: with two fixed rows holding Qty and kg, the header reads Qty,
    // a line break, then kg.
    if (role == Qt::DisplayRole) {
        QStringList lines;
        for (int r = 0; r < m_fixedRows; ++r)
            lines << cell(r, section);
        return lines.join(u'\n');
    }
    if (role == Qt::TextAlignmentRole) {
        const Alignment alignment = m_colInfo[section].alignment;
        // General alignment centres headers instead of going by their text.
        return int(alignment == Alignment::General ? Qt::AlignCenter : alignmentFlags(alignment, {}));
    }
    return {};
}

Qt::ItemFlags FlexGrid::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells in fixed columns are enabled only: they can be neither selected nor edited.
    if (index.column() < m_fixedCols)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable != EditMode::None)
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace platform
