/*
 * Shows a FlexGrid in a table view and keeps the two in step both ways. The grid's signals call
 * the apply functions, which copy its twips sizes, outline, cursor, top row and list-box marks
 * into the view; the view's overrides write the clerk's cursor moves, scrolling and marks back
 * into the grid. m_syncing is set around each transfer and through a model reset, so that a change
 * the view makes while taking up the grid's state is not written back as the clerk's. Keys reach
 * keyDown and keyPress as numeric codes, which handlers may swallow or replace. An edit runs
 * beforeEdit before its editor opens, validateEdit when the text is committed, then afterEdit and
 * the ending key's keyDown when the editor closes.
 */
#include "platform/FlexGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <optional>
#include <utility>

namespace platform {

namespace {

// One row of the key tables: a Qt key and the code keyDown reports for it.
struct KeyCodePair {
    int qtKey;
    int code;
};

// Keys that no range rule in windowsKeyCode covers; a key found in no table gets code 0.
constexpr KeyCodePair NamedKeys[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};

// Consulted before NamedKeys only for keypad keys, so keypad minus gives 109 and the main row's
// minus gives 189.
constexpr KeyCodePair KeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Slash, 111},
};

// Returns the first match, or 0, which the callers take as "no code".
int lookUpKey(const auto& table, int qtKey)
{
    for (const KeyCodePair& pair : table) {
        if (pair.qtKey == qtKey)
            return pair.code;
    }
    return 0;
}

// Reads the editor's text through its user property, the property the default delegate editors
// mark as their value; an editor without one reads as empty.
QString editorText(QWidget* editor)
{
    const QMetaProperty property = editor->metaObject()->userProperty();
    return property.isValid() ? property.read(editor).toString() : QString();
}

// Writes only when the text differs, so setting the text the editor already shows leaves the
// editor untouched.
void setEditorText(QWidget* editor, const QString& text)
{
    const QMetaProperty property = editor->metaObject()->userProperty();
    if (property.isValid() && property.read(editor).toString() != text)
        property.write(editor, text);
}

} // namespace

// Digits and letters keep their Qt value, which is their upper-case character code (Key_A is 65).
// Keypad digits start at 96, so keypad 5 gives 101. F1 to F24 start at 112, so F3 gives 114.
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Keypad Enter is not in KeypadKeys and falls through to NamedKeys, giving 13 like Return.
    if (keypad) {
        if (const int code = lookUpKey(KeypadKeys, qtKey))
            return code;
    }
    return lookUpKey(NamedKeys, qtKey);
}

// Shift adds 1, Control 2 and Alt 4, so Control+Shift gives 3; other modifiers are left out.
int windowsShiftMask(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

namespace {
// The key that ended an edit, as key code and shift mask: Enter, Tab or Shift+Tab.
std::optional<std::pair<int, int>> keyOfEditEnd(QAbstractItemDelegate::EndEditHint hint)
{
    // Only these three hints give a key; any other hint ends an edit without one.
    switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:
        return std::pair{windowsKeyCode(Qt::Key_Return), 0};
    case QAbstractItemDelegate::EditNextItem:
        return std::pair{windowsKeyCode(Qt::Key_Tab), 0};
    case QAbstractItemDelegate::EditPreviousItem:
        return std::pair{windowsKeyCode(Qt::Key_Backtab), windowsShiftMask(Qt::ShiftModifier)};
    default:
        return std::nullopt;
    }
}
} // namespace

// The view's delegate: an editor opens only when beforeEdit consents.
class FlexGridEditGate : public QStyledItemDelegate {
public:
    // Parented to the view, which therefore deletes it.
    explicit FlexGridEditGate(FlexGridView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Returning no editor makes the view open none, so a cancelled beforeEdit leaves the cell
        // as it was.
        if (!m_view->openEditGate(index))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Tells the view which editor to track; editText, commitData and closeEditor compare
        // against it.
        m_view->editorOpened(editor);
        return editor;
    }

private:
    FlexGridView* m_view;
};

// The grid is a child of the view and lives as long as the view does.
FlexGridView::FlexGridView(QWidget* parent)
    : QTableView(parent)
    , m_grid(new FlexGrid(this))
{
    setModel(m_grid);
    setItemDelegate(new FlexGridEditGate(this));
    // The grid measures its default row height from this font.
    m_grid->setFont(font());
    // Row heights and column widths come from the grid's twips, so both headers are fixed and the
    // clerk cannot resize them. The small minimum sizes let very low heights and zero widths
    // through.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // applyTopRow relies on the scroll bar counting rows, which per-item scrolling gives.
    setVerticalScrollMode(ScrollPerItem);
    // Tab leaves the grid for the next control, as on the store's other windows.
    setTabKeyNavigation(false);
    setWordWrap(false);
    connectGrid();
    applyAll();
}

void FlexGridView::connectGrid()
{
    // While the model is reset Qt empties the view's scroll position, current cell and
    // selection; none of that is the clerk's doing, so the grid keeps its own.
    connect(m_grid, &FlexGrid::modelAboutToBeReset, this, [this] { m_syncing = true; });
    // Ends the guard, drops any edit whose cell may no longer exist, and takes up the whole state.
    // m_appliedOnReset tells redrawSwitched that this reset has already applied everything.
    connect(m_grid, &FlexGrid::modelReset, this, [this] {
        m_syncing = false;
        forgetEdit();
        applyAll();
        m_appliedOnReset = m_grid->redraw();
    });
    // New columns take the grid's width and hidden flag at once instead of the view's default
    // section size.
    connect(m_grid, &FlexGrid::columnsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int c = first; c <= last; ++c)
            applyColumn(c);
    });
    connect(m_grid, &FlexGrid::outlineChanged, this, &FlexGridView::applyOutline);
    connect(m_grid, &FlexGrid::columnFormatChanged, this, &FlexGridView::applyColumn);
    connect(m_grid, &FlexGrid::rowHeightChanged, this, &FlexGridView::applyRowHeight);
    connect(m_grid, &FlexGrid::currentCellChanged, this, &FlexGridView::applyCurrentCell);
    connect(m_grid, &FlexGrid::topRowChanged, this, &FlexGridView::applyTopRow);
    connect(m_grid, &FlexGrid::rowSelectionChanged, this, &FlexGridView::applyRowSelection);
    connect(m_grid, &FlexGrid::behaviorChanged, this, &FlexGridView::applyBehavior);
    connect(m_grid, &FlexGrid::redrawChanged, this, &FlexGridView::redrawSwitched);
    // Scrolling by the clerk moves the grid's top row.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FlexGridView::takeTopRow);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FlexGridView::headingClicked);
    // A heading double click reports the last fixed row, as headingClicked does for a single
    // click.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
        m_mouseRow = m_grid->fixedRows() - 1;
        m_mouseCol = col;
        Q_EMIT dblClick();
    });
}

// --- Twips -------------------------------------------------------------------------------

int FlexGridView::twipsToPixelsX(int twips) const
{
    // At 96 dots per inch, 1440 twips are 96 pixels, so DefaultColWidth 960 gives 64 pixels.
    return qRound(twips * logicalDpiX() / double(FlexGrid::TwipsPerInch));
}

int FlexGridView::twipsToPixelsY(int twips) const
{
    return qRound(twips * logicalDpiY() / double(FlexGrid::TwipsPerInch));
}

// The result is rounded: 1000 twips give 67 pixels at 96 dots per inch, and 67 pixels come back as
// 1005 twips.
int FlexGridView::pixelsToTwipsX(int pixels) const
{
    return qRound(pixels * double(FlexGrid::TwipsPerInch) / logicalDpiX());
}

int FlexGridView::pixelsToTwipsY(int pixels) const
{
    return qRound(pixels * double(FlexGrid::TwipsPerInch) / logicalDpiY());
}

// --- Taking up the grid's state ----------------------------------------------------------

// Switching redraw on after a bulk change closes the model reset first, which has applied the
// grid's state already; it is applied here only when the changes made no reset.
void FlexGridView::redrawSwitched(bool on)
{
    // Painting stays off as long as redraw is off, so a bulk fill is painted once. The flag is
    // consumed on every switch, so a stale flag left by an earlier reset cannot suppress a later
    // apply.
    setUpdatesEnabled(on);
    const bool applied = std::exchange(m_appliedOnReset, false);
    if (on && !applied)
        applyAll();
}

void FlexGridView::applyAll()
{
    // While redraw is off the view takes up nothing; switching redraw on applies it all.
    if (!m_grid->redraw())
        return;
    // Behaviour comes first so that the selection mode is set before applySelection marks rows.
    // The outline comes before applyTopRow, which counts only shown rows.
    applyBehavior();
    for (int c = 0; c < m_grid->cols(); ++c)
        applyColumn(c);
    applyHeaderHeight();
    applyRowHeights();
    applyOutline();
    applyCurrentCell();
    applySelection();
    applyTopRow();
}

void FlexGridView::applyBehavior()
{
    // Keyboard mode opens an editor on any typed key or the platform's edit key; KeyboardMouse
    // adds double click.
    switch (m_grid->editable()) {
    case FlexGrid::EditMode::None:
        setEditTriggers(NoEditTriggers);
        break;
    case FlexGrid::EditMode::Keyboard:
        setEditTriggers(AnyKeyPressed | EditKeyPressed);
        break;
    case FlexGrid::EditMode::KeyboardMouse:
        setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked);
        break;
    }
    switch (m_grid->selectionMode()) {
    case FlexGrid::SelectionMode::Free:
        setSelectionBehavior(SelectItems);
        setSelectionMode(SingleSelection);
        break;
    case FlexGrid::SelectionMode::ByRow:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case FlexGrid::SelectionMode::ByColumn:
        setSelectionBehavior(SelectColumns);
        setSelectionMode(SingleSelection);
        break;
    case FlexGrid::SelectionMode::ListBox:
        // A touch on a row marks or unmarks it, so the clerk needs no keyboard to pick several.
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
        break;
    }
}

void FlexGridView::applyColumn(int col)
{
    // Ignores indexes outside the grid's columns, so a signal for a column that is gone does
    // nothing.
    if (col < 0 || col >= m_grid->cols())
        return;
    setColumnHidden(col, m_grid->colHidden(col));
    setColumnWidth(col, twipsToPixelsX(m_grid->colWidth(col)));
}

// The fixed rows are drawn as the horizontal header, so its height is the sum of theirs. Two fixed
// rows of 300 twips at 96 dots per inch give 40 pixels. With no fixed rows the header is hidden.
void FlexGridView::applyHeaderHeight()
{
    const int fixedRows = m_grid->fixedRows();
    horizontalHeader()->setVisible(fixedRows > 0);
    int height = 0;
    for (int r = 0; r < fixedRows; ++r)
        height += twipsToPixelsY(m_grid->rowHeight(r));
    if (fixedRows > 0)
        horizontalHeader()->setFixedHeight(height);
}

// Rows at the default height are covered by the default section size. Only rows that differ, or
// whose section lost the default, are set one by one.
void FlexGridView::applyRowHeights()
{
    const int defaultTwips = m_grid->defaultRowHeight();
    const int defaultHeight = twipsToPixelsY(defaultTwips);
    verticalHeader()->setDefaultSectionSize(defaultHeight);
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        const int twips = m_grid->rowHeight(r);
        const int height = twips == defaultTwips ? defaultHeight : twipsToPixelsY(twips);
        const int section = r - m_grid->fixedRows();
        if (height != defaultHeight || rowHeight(section) != height)
            setRowHeight(section, height);
    }
}

// A fixed row changes the header height; a row past the grid's end is ignored.
void FlexGridView::applyRowHeight(int row)
{
    if (row < m_grid->fixedRows())
        applyHeaderHeight();
    else if (row < m_grid->rows())
        setRowHeight(row - m_grid->fixedRows(), twipsToPixelsY(m_grid->rowHeight(row)));
}

// Touches only the rows whose hidden state differs from the outline's, so expanding one subtotal
// does not reset every row.
void FlexGridView::applyOutline()
{
    for (int r = m_grid->fixedRows(); r < m_grid->rows(); ++r) {
        const int section = r - m_grid->fixedRows();
        const bool hidden = m_grid->isRowOutlineHidden(r);
        if (isRowHidden(section) != hidden)
            setRowHidden(section, hidden);
    }
}

void FlexGridView::applyCurrentCell()
{
    if (m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    // A grid column of -1 is shown as column 0, so a current row still gets a current cell.
    const QModelIndex current = m_grid->cellIndex(m_grid->row(), std::max(m_grid->col(), 0));
    if (!current.isValid()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    // In list-box mode the cursor moves without changing the marked rows. In the other modes
    // setCurrentIndex also selects according to the selection behaviour.
    if (m_grid->selectionMode() == FlexGrid::SelectionMode::ListBox)
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(current);
}

void FlexGridView::applySelection()
{
    if (m_grid->selectionMode() != FlexGrid::SelectionMode::ListBox || m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    QItemSelection selection;
    // Selecting column 0 with the Rows flag marks the whole row; ClearAndSelect drops the marks
    // the grid no longer holds.
    for (const int row : m_grid->selectedRows()) {
        const QModelIndex first = m_grid->cellIndex(row, 0);
        selection.select(first, first);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FlexGridView::applyRowSelection(int row)
{
    // A row for which cellIndex gives no valid index is ignored.
    const QModelIndex first = m_grid->cellIndex(row, 0);
    if (m_syncing || !first.isValid())
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    const auto command =
        m_grid->isSelected(row) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    selectionModel()->select(first, command | QItemSelectionModel::Rows);
}

// In per-item scrolling the scroll bar counts the shown rows above the top one.
void FlexGridView::applyTopRow()
{
    if (m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    // With one fixed row, top row 5 and data row 3 hidden, rows 1, 2 and 4 are counted and the
    // scroll value becomes 3.
    int shownAbove = 0;
    for (int r = m_grid->fixedRows(); r < m_grid->topRow() && r < m_grid->rows(); ++r) {
        if (!isRowHidden(r - m_grid->fixedRows()))
            ++shownAbove;
    }
    // Brings the scroll bar's range up to date first, so that setValue is not clamped to a range
    // left over from before the latest rows or outline.
    updateGeometries();
    verticalScrollBar()->setValue(shownAbove);
}

void FlexGridView::takeTopRow()
{
    // The data row at the top of the viewport. It is -1 when no row is shown, and then the grid's
    // top row stays.
    const int section = rowAt(0);
    if (m_syncing || section < 0)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    m_grid->setTopRow(section + m_grid->fixedRows());
}

// --- The clerk's actions -----------------------------------------------------------------

void FlexGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index, as after a reset or a cleared cursor, leaves the grid's cursor as it is.
    if (m_syncing || !current.isValid())
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    m_grid->setRow(m_grid->gridRow(current));
    m_grid->setCol(current.column());
}

void FlexGridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Marks go to the grid only in list-box mode; in the other modes the selection follows the
    // cursor.
    if (m_syncing || m_grid->selectionMode() != FlexGrid::SelectionMode::ListBox)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    for (const QItemSelectionRange& range : selected) {
        for (int section = range.top(); section <= range.bottom(); ++section)
            m_grid->setIsSelected(section + m_grid->fixedRows(), true);
    }
    for (const QItemSelectionRange& range : deselected) {
        for (int section = range.top(); section <= range.bottom(); ++section) {
            // A deselected range can leave its row still selected through another range, so the
            // mark is cleared only when the whole row is unselected.
            if (!selectionModel()->isRowSelected(section))
                m_grid->setIsSelected(section + m_grid->fixedRows(), false);
        }
    }
}

void FlexGridView::keyPressEvent(QKeyEvent* event)
{
    int keyCode = windowsKeyCode(event->key(), event->modifiers());
    if (keyCode != 0) {
        // Qt hands Shift+Tab over as Backtab, at times without the Shift it came with.
        const Qt::KeyboardModifiers shift =
            event->key() == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        Q_EMIT keyDown(keyCode, windowsShiftMask(event->modifiers() | shift));
        // A keyDown handler that sets the code to 0 consumes the key, so the view neither moves
        // nor edits.
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    // Alt+Down opens the current cell's editor, as the grid control's drop-down key did.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        if (currentIndex().isValid())
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
        event->accept();
        return;
    }
    if (event->text().isEmpty()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // keyPress sees the first character typed. A result of 0 consumes it, the same value lets the
    // key through unchanged, and any other value is typed in its place: 97 changed to 65 gives the
    // view a key event carrying "A".
    const int typed = event->text().front().unicode();
    int keyAscii = typed;
    Q_EMIT keyPress(keyAscii);
    if (keyAscii == 0) {
        event->accept();
        return;
    }
    if (keyAscii == typed) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The replacement keeps the key, modifiers and auto-repeat and changes only the text; its
    // acceptance is passed back to the original event.
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(QChar(keyAscii)),
                       event->isAutoRepeat());
    QTableView::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

// Stores the grid row and column under the pointer in m_mouseRow and m_mouseCol; both are -1
// outside any cell.
void FlexGridView::takeMousePosition(const QPoint& position)
{
    const QModelIndex index = indexAt(position);
    m_mouseRow = index.isValid() ? m_grid->gridRow(index) : -1;
    m_mouseCol = index.isValid() ? index.column() : -1;
}

void FlexGridView::mousePressEvent(QMouseEvent* event)
{
    // Taken at the press, before the base class moves the cursor. click, sent on release,
    // therefore reports the pressed cell.
    takeMousePosition(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void FlexGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // click follows the base release, so its handlers see the cursor and selection the click
    // produced.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT click();
}

void FlexGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    takeMousePosition(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT dblClick();
}

void FlexGridView::headingClicked(int col)
{
    // A heading counts as the last fixed row, which is -1 when there are no fixed rows.
    m_mouseRow = m_grid->fixedRows() - 1;
    m_mouseCol = col;
    Q_EMIT click();
}

void FlexGridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The grid re-measures its default row height from the new font, and applyAll resizes the rows
    // and the header to it.
    if (event->type() == QEvent::FontChange) {
        m_grid->setFont(font());
        applyAll();
    }
}

// --- Editing -----------------------------------------------------------------------------

bool FlexGridView::openEditGate(const QModelIndex& index)
{
    const int row = m_grid->gridRow(index);
    const int col = index.column();
    bool cancel = false;
    // A handler refuses the edit by setting cancel.
    Q_EMIT beforeEdit(row, col, cancel);
    if (cancel)
        return false;
    // The cell and its text are kept so that editText answers before the editor exists, and so
    // that commitData knows where the text goes.
    m_editRow = row;
    m_editCol = col;
    m_editText = m_grid->textMatrix(row, col);
    return true;
}

QString FlexGridView::editText() const
{
    // While an editor is open its live text is the answer; otherwise the remembered or handler-set
    // text.
    return m_editor ? editorText(m_editor) : m_editText;
}

void FlexGridView::setEditText(const QString& text)
{
    m_editText = text;
    if (m_editor)
        setEditorText(m_editor, text);
}

void FlexGridView::commitData(QWidget* editor)
{
    // An editor the view does not track, or one after forgetEdit, commits the ordinary way through
    // the model's setData.
    if (editor != m_editor || m_editRow < 0) {
        QTableView::commitData(editor);
        return;
    }
    m_editText = editorText(editor);
    bool cancel = false;
    // The handler reads and changes the typed text through editText() and setEditText().
    Q_EMIT validateEdit(m_editRow, m_editCol, cancel);
    // A refused text keeps the editor open; closeEditor reads this flag.
    if (cancel) {
        m_keepEditor = true;
        return;
    }
    // The text, possibly changed by the handler, goes in through setTextMatrix, and the base
    // commit is not run.
    m_grid->setTextMatrix(m_editRow, m_editCol, m_editText);
    m_editAccepted = true;
}

void FlexGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused entry stays in its editor when the clerk's key (Enter, Tab) ended the edit. An
    // edit ended without a hint lost the focus (a button pressed, another window): it ends as
    // Escape would end it, so that the cell does not show a text it does not hold.
    if (editor == m_editor && std::exchange(m_keepEditor, false) && hint != QAbstractItemDelegate::NoHint)
        return;
    // The flag is consumed so it cannot carry over into the next edit. Row and column are copied
    // before forgetEdit clears them.
    const bool accepted = std::exchange(m_editAccepted, false);
    const int row = m_editRow;
    const int col = m_editCol;
    if (editor == m_editor)
        forgetEdit();
    // Worked out before the hint is rewritten below, after which Tab and Shift+Tab would read as
    // NoHint.
    const std::optional<std::pair<int, int>> endingKey = keyOfEditEnd(hint);
    // An edit ends in its cell; Tab does not walk on into the next cell's editor.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    // A refused or abandoned edit sends neither afterEdit nor a key.
    if (!accepted)
        return;
    Q_EMIT afterEdit(row, col);
    // As on a data-entry sheet, the key that took the entry in also moves on: the grid's
    // key-down sees it as if the key had reached the grid itself.
    if (endingKey) {
        auto [keyCode, shift] = *endingKey;
        Q_EMIT keyDown(keyCode, shift);
    }
}

// Clears the edit state. It runs when the tracked editor closes and on a model reset, when the
// remembered cell may no longer exist.
void FlexGridView::forgetEdit()
{
    m_editor = nullptr;
    m_editRow = -1;
    m_editCol = -1;
    m_keepEditor = false;
    m_editAccepted = false;
}

} // namespace platform
