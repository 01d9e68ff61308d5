/*
 * Adds keyboard and display aids to the order page on top of the grid's own events: a find box
 * with page-scoped shortcuts, an undo stack of grid snapshots, suggestion marks drawn by a
 * transparent overlay, a date box that steps by day, and a product-name column stretched to the
 * window. An edit is taken as a snapshot at beforeEdit and recorded at afterEdit. A fill or an
 * undo step raises m_filling, so the model reset it causes keeps the undo steps and marks that any
 * other reset clears. The overlay resizes and repaints whenever scrolling, resizing, new data or a
 * fold moves the cells.
 */
#include "order/OrderPageAids.h"

#include "common/basVS.h"
#include "db/basADODB.h"
#include "order/OrderFiles.h"
#include "order/OrderFind.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"

#include <QDate>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace order {

// Paints the marks of the suggested cells over the grid's viewport, so that the grid's own cell
// colours, which the order sheets print, stay as they are.
class SuggestionOverlay : public QWidget {
public:
    // The overlay is a child of the viewport, so it clips with the cells. It holds the marks by
    // reference, so a take or a clear shows at the next paint without being copied in.
    SuggestionOverlay(platform::FlexGridView* view, const SuggestionMarks& marks)
        : QWidget(view->viewport())
        , m_view(view)
        , m_marks(marks)
    {
        // Mouse input passes through to the grid and no background is filled, so the cells show
        // everywhere except where a mark is drawn.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // Each signal that can move a cell within the viewport (scrolling, a column resize, new
        // data, a reset, a fold) resizes, raises and repaints the overlay.
        const auto follow = [this] { followViewport(); };
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
        platform::FlexGrid* grid = &view->grid();
        connect(grid, &QAbstractItemModel::dataChanged, this, follow);
        connect(grid, &QAbstractItemModel::modelReset, this, follow);
        connect(grid, &platform::FlexGrid::outlineChanged, this, follow);
        // Resize events of the viewport arrive in eventFilter, which keeps the overlay the
        // viewport's size.
        view->viewport()->installEventFilter(this);
        followViewport();
    }

    void followViewport()
    {
        setGeometry(m_view->viewport()->rect());
        // It is raised so that it stays above any children the viewport gains after it.
        raise();
        update();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            followViewport();
        // Returns false, so the viewport still handles its own resize.
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        const platform::FlexGrid& grid = m_view->grid();
        // While the grid's redraw is off, nothing is painted, so no marks are drawn over rows that
        // are only half built.
        if (!grid.redraw())
            return;
        QPainter painter(this);
        // A frame and a light wash, so that the number itself stays as sharp as a typed one.
        QColor wash = SuggestionMarks::markColor();
        wash.setAlpha(60);
        painter.setPen(QPen(SuggestionMarks::markColor().darker(130), 2));
        // rowAt gives view rows, which count from the first data row. With one fixed row, view row
        // 0 is grid row 1. rowAt gives -1 for `last` when the rows end above the viewport's
        // bottom, and the model's last row is then used instead.
        const int first = m_view->rowAt(0);
        const int last = m_view->rowAt(height() - 1);
        if (first < 0)
            return;
        const int lastQtRow = last < 0 ? grid.rowCount() - 1 : last;
        for (int qtRow = first; qtRow <= lastQtRow; ++qtRow) {
            const int row = qtRow + grid.fixedRows();
            for (int col = col::FirstBatch; col < grid.cols(); ++col)
                if (m_marks.isMarked(row, col)) {
                    const QRect cell = m_view->visualRect(grid.cellIndex(row, col));
                    painter.fillRect(cell, wash);
                    painter.drawRect(cell.adjusted(1, 1, -2, -2));
                }
        }
    }

private:
    platform::FlexGridView* m_view;
    const SuggestionMarks& m_marks;
};

// The undo stack and the marks are built on the grid model before the overlay that takes the marks
// by reference. The member order in the header keeps that order of construction.
OrderPageAids::OrderPageAids(OrderPage& page, OrderDateBox& dateBox, QWidget* pageWidget, QLineEdit* txtFind,
                             QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_dateBox(dateBox)
    , m_find(txtFind)
    , m_undo(page.fgOrder->grid())
    , m_marks(page.fgOrder->grid())
    , m_overlay(new SuggestionOverlay(page.fgOrder, m_marks))
{
    setObjectName(QStringLiteral("orderPageAids"));
    page.txtOrderDate->setToolTip(QStringLiteral(
        "Ctrl+D: 到訂貨日\nEnter: 到第一格\nPageUp/PageDown: 前一天/後一天\nF4 或 Alt+↓: 月曆"));
    // The names stand far from their quantities in a wide window: the eye follows the row by its shade.
    page.fgOrder->setAlternatingRowColors(true);
    m_find->setPlaceholderText(QStringLiteral("找產品 (Ctrl+F): 名稱或代碼, Enter/F3 下一個"));
    connect(m_find, &QLineEdit::returnPressed, this, &OrderPageAids::findNext);
    // Through eventFilter, the find box gets Escape, the date box its keys, and the viewport its
    // tool tips and resizes.
    m_find->installEventFilter(this);
    page.txtOrderDate->installEventFilter(this);
    page.fgOrder->viewport()->installEventFilter(this);
    wireShortcuts(pageWidget);
    wireGrid();
}

// The overlay lives on the grid's viewport, which the window deletes after this helper.
OrderPageAids::~OrderPageAids() = default;

void OrderPageAids::wireShortcuts(QWidget* pageWidget)
{
    const auto shortcut = [pageWidget](const QKeySequence& keys) {
        auto* s = new QShortcut(keys, pageWidget);
        // WidgetWithChildrenShortcut limits these keys to the page widget and its children, so
        // other pages of the window keep them for their own use.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        return s;
    };
    connect(shortcut(QKeySequence::Find), &QShortcut::activated, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        // Selecting all lets a new search replace the old text as soon as the clerk types.
        m_find->selectAll();
    });
    connect(shortcut(QKeySequence(Qt::Key_F3)), &QShortcut::activated, this, &OrderPageAids::findNext);
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_D)), &QShortcut::activated, this,
            [this] { m_page.txtOrderDate->setFocus(Qt::ShortcutFocusReason); });
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z)), &QShortcut::activated, this, &OrderPageAids::undo);
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y)), &QShortcut::activated, this, &OrderPageAids::redo);
}

void OrderPageAids::wireGrid()
{
    platform::FlexGridView* view = m_page.fgOrder;
    // Connected after the grid's own events: the row total is in the cell when the edit is taken.
    connect(view, &platform::FlexGridView::beforeEdit, this, [this](int, int, bool& cancel) {
        // A cancelled edit leaves m_beforeEdit as it was; only an edit that opens takes the fresh
        // snapshot that afterEdit then records.
        if (!cancel)
            m_beforeEdit = m_undo.snapshot();
    });
    connect(view, &platform::FlexGridView::afterEdit, this, [this](int row, int col) {
        m_undo.record(m_beforeEdit);
        m_marks.clerkChanged(row, col);
        m_overlay->update();
    });
    connect(&view->grid(), &QAbstractItemModel::modelReset, this, &OrderPageAids::gridReset);
}

// A new catalogue, a recall or another date: the steps and marks were of another page.
void OrderPageAids::gridReset()
{
    // Example: loading another date resets the grid with m_filling false and empties the undo
    // stack, while the reset made by Ctrl+Z keeps it.
    if (!m_filling) {
        m_undo.clear();
        m_marks.clear();
    }
    // After the view has taken up the new rows and widths.
    QTimer::singleShot(0, this, &OrderPageAids::fitColumns);
}

// The type names are read in full, and the product names take the width the window has.
void OrderPageAids::fitColumns()
{
    platform::FlexGridView* view = m_page.fgOrder;
    platform::FlexGrid& grid = view->grid();
    // There is nothing to fit before the grid is laid out, or while redraw is off in the middle of
    // a fill.
    if (grid.cols() <= col::Total || !grid.redraw())
        return;
    constexpr int NameTwips = 4000;
    grid.autoSize(col::TypeTitle);
    int othersTwips = 0;
    for (int c = 0; c < grid.cols(); ++c)
        if (c != col::ItemName && !grid.colHidden(c))
            othersTwips += grid.colWidth(c);
    // A pixel short, so that rounding the twips never brings a scroll bar.
    const int room = view->pixelsToTwipsX(view->viewport()->width() - 2) - othersTwips;
    // Example: if the viewport, less two pixels, is 20000 twips and the other visible columns take
    // 2600, the names get 17400 twips; a result below 4000 gives 4000.
    grid.setColWidth(col::ItemName, std::max(NameTwips, room));
}

void OrderPageAids::fill(const std::function<void()>& action)
{
    // The snapshot is taken before the marks are cleared and the action runs, so one undo puts
    // back the whole fill.
    const OrderUndo::Snapshot before = m_undo.snapshot();
    m_marks.clear();
    {
        m_filling = true;
        // The guard lowers the flag even when the action throws; in that case the exception leaves
        // before record is reached.
        const auto filled = qScopeGuard([this] { m_filling = false; });
        action();
    }
    m_undo.record(before);
    m_overlay->update();
}

void OrderPageAids::showSuggestions(const SuggestionResult& result)
{
    m_marks.take(result);
    // The overlay is resized as well as repainted, since the fill may have changed rows and widths
    // since it last sized itself.
    m_overlay->followViewport();
}

bool OrderPageAids::undo()
{
    return step(&OrderUndo::undo, QStringLiteral("已復原"), QStringLiteral("沒有可復原的動作"));
}

bool OrderPageAids::redo()
{
    return step(&OrderUndo::redo, QStringLiteral("已重做"), QStringLiteral("沒有可重做的動作"));
}

// Whether the page then equals what was saved is not known: it counts as unsaved, so that no
// entry is dropped unasked.
bool OrderPageAids::step(bool (OrderUndo::*move)(), const QString& done, const QString& none)
{
    // No step is taken while a cell is being edited: the status line stays as it is and false is
    // returned.
    if (m_page.fgOrder->isEditing())
        return false;
    m_filling = true;
    // The lambda runs at once, and its guard lowers m_filling before `moved` is used, even if the
    // step throws.
    const auto moved = [&] {
        const auto stopped = qScopeGuard([this] { m_filling = false; });
        return (m_undo.*move)();
    }();
    if (moved)
        m_page.unsaved = true;
    m_overlay->update();
    tell(moved ? done : none);
    return moved;
}

void OrderPageAids::tell(const QString& message)
{
    common::DispElaMsg(m_page.elaMsg, message);
}

void OrderPageAids::focusFirstCell()
{
    platform::FlexGridView* view = m_page.fgOrder;
    platform::FlexGrid& grid = view->grid();
    view->setFocus(Qt::OtherFocusReason);
    // With no batch column there is no cell to move to, but the grid still takes the focus.
    if (grid.cols() <= col::FirstBatch)
        return;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        if (!isTypeRow(grid, row) && !grid.isRowOutlineHidden(row)) {
            grid.setRow(row);
            grid.setCol(col::FirstBatch);
            return;
        }
}

void OrderPageAids::findNext()
{
    platform::FlexGrid& grid = m_page.fgOrder->grid();
    const QString text = m_find->text().trimmed();
    if (text.isEmpty())
        return;
    // The search starts after the current row and wraps round, so repeated Enter or F3 walks
    // through every match.
    const int row = findProductRow(grid, text, grid.row());
    if (row < 0) {
        tell(u"找不到產品: " + text);
        return;
    }
    // The batch column the clerk is in is kept; from a name or total column the first batch is
    // taken. With no batch columns, min gives the last column: 11 columns give column 10, the
    // total.
    const int col = grid.col() >= col::FirstBatch ? grid.col() : std::min(col::FirstBatch, grid.cols() - 1);
    showProductRow(grid, row, col);
    m_page.fgOrder->scrollTo(grid.cellIndex(row, col), QAbstractItemView::PositionAtCenter);
    tell(grid.textMatrix(row, col::ItemName).trimmed());
}

bool OrderPageAids::dateBoxKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Leaving the box checks the date and recalls its order, as Tab does; a refused date keeps
        // the focus in the box.
        m_page.fgOrder->setFocus(Qt::TabFocusReason);
        // Comparing the box with lastRecalled tells whether the recall on leaving went through;
        // only then does the first batch cell become current.
        if (m_page.txtOrderDate->text() == m_dateBox.lastRecalled())
            focusFirstCell();
        return true;
    case Qt::Key_F4:
        m_dateBox.txtOrderDate_DblClick();
        return true;
    case Qt::Key_Down:
        // Plain Down and other combinations with Down are left to the line edit.
        if (modifiers != Qt::AltModifier)
            return false;
        m_dateBox.txtOrderDate_DblClick();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const QDate shown =
            db::basADODB::readAsDate(db::basADODB::typedDate(m_page.txtOrderDate->text())).date();
        // An unreadable date is still swallowed, so PageUp or PageDown never reaches the box.
        if (!shown.isValid())
            return true;
        m_page.txtOrderDate->setText(
            shown.addDays(key == Qt::Key_PageUp ? -1 : 1).toString(QStringLiteral("yyyy/MM/dd")));
        // The new date is validated at once, as leaving the box would do, and then selected so
        // that a further PageUp or typing follows on.
        m_dateBox.txtOrderDate_Validate();
        m_page.txtOrderDate->selectAll();
        return true;
    }
    default:
        return false;
    }
}

bool OrderPageAids::showToolTip(QEvent* event)
{
    auto* help = static_cast<QHelpEvent*>(event);
    platform::FlexGridView* view = m_page.fgOrder;
    const QModelIndex index = view->indexAt(help->pos());
    // gridRow turns the view index into the grid row the marks are kept by. An unmarked cell gives
    // an empty tip, which hides any tip still showing.
    const QString tip =
        index.isValid() ? m_marks.toolTip(view->grid().gridRow(index), index.column()) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, view->viewport(), view->visualRect(index));
    // Always handled here, so the viewport never shows a tip of its own.
    return true;
}

bool OrderPageAids::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page.fgOrder->viewport() && event->type() == QEvent::ToolTip)
        return showToolTip(event);
    if (watched == m_page.fgOrder->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &OrderPageAids::fitColumns);
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    // Every key in the date box goes through dateBoxKey; the keys it returns false for still reach
    // the box.
    if (watched == m_page.txtOrderDate)
        return dateBoxKey(key, keyEvent->modifiers());
    // Escape hands the focus back to the grid and is not passed to the find box.
    if (watched == m_find && key == Qt::Key_Escape) {
        m_page.fgOrder->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return false;
}

} // namespace order
