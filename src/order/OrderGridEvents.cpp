#include "order/OrderGridEvents.h"

#include "common/basBase.h"
#include "common/basVS.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRegularExpression>
#include <cmath>

namespace order {

namespace {
constexpr int KeyTab = 9;
constexpr int KeyEnter = 13;
constexpr int ShiftMask = 1;
constexpr int KeyF1 = 112;
constexpr int RowsAboveCurrent = 10;

bool isWholeNumber(double value)
{
    return value == std::floor(value);
}
} // namespace

bool isQuantityEntry(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    const QString entry = text.trimmed();
    return entry.isEmpty() || number.match(entry).hasMatch();
}

OrderGridEvents::OrderGridEvents(OrderPage& page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
    platform::FlexGridView* view = page.fgOrder;
    connect(view, &platform::FlexGridView::beforeEdit, this, &OrderGridEvents::BeforeEdit);
    connect(view, &platform::FlexGridView::validateEdit, this, &OrderGridEvents::ValidateEdit);
    connect(view, &platform::FlexGridView::afterEdit, this, &OrderGridEvents::AfterEdit);
    connect(view, &platform::FlexGridView::keyDown, this, &OrderGridEvents::KeyDown);
    connect(view, &platform::FlexGridView::keyPress, this, &OrderGridEvents::KeyPress);
    connect(view, &platform::FlexGridView::dblClick, this, &OrderGridEvents::DblClick);
    connect(page.chkCollapsed, &QCheckBox::clicked, this, &OrderGridEvents::chkCollapsed_Click);
    // Tab walks the batch columns of the row instead of leaving the grid.
    view->setTabKeyNavigation(true);
}

void OrderGridEvents::clearStatusLine()
{
    m_page.elaMsg->setCaption(QString());
}

void OrderGridEvents::BeforeEdit(int row, int col, bool& cancel)
{
    common::Trap(QStringLiteral("fmZOZE_fgOrder_BeforeEdit"), [&] {
        clearStatusLine();
        const platform::FlexGrid& grid = m_page.fgOrder->grid();
        if (isTypeRow(grid, row)) {
            cancel = true;
            return;
        }
        if (col <= col::Total) {
            common::gMsgText = QStringLiteral("不可輸入");
            common::DispElaMsg(m_page.elaMsg, common::gMsgText);
            cancel = true;
        }
    });
}

// Batch entries are tested too, so that a mistyped quantity is caught while the clerk is
// still in the cell instead of silently counting 0; an empty entry clears the quantity.
// Fractions are refused: the order tables keep whole quantities, and a fraction would be
// rounded there while its amount is not.
void OrderGridEvents::ValidateEdit(int, int col, bool& cancel)
{
    common::Trap(QStringLiteral("fmZOZE_fgOrder_ValidateEdit"), [&] {
        clearStatusLine();
        if (col < col::Total)
            return;
        const QString entry = m_page.fgOrder->editText().trimmed().toUpper();
        if (!isQuantityEntry(entry))
            common::gMsgText = QStringLiteral("必需為數字");
        else if (!isWholeNumber(leadingNumber(entry)))
            common::gMsgText = QStringLiteral("數量必需為整數");
        else
            return;
        common::DispElaMsg(m_page.elaMsg, common::gMsgText);
        cancel = true;
    });
}

void OrderGridEvents::AfterEdit(int row, int col)
{
    common::Trap(QStringLiteral("fmZOZE_fgOrder_AfterEdit"), [&] {
        platform::FlexGrid& grid = m_page.fgOrder->grid();
        m_page.unsaved = true;
        if (col > col::Total && col < grid.cols())
            grid.setTextMatrix(row, col::Total, decimalText(rowTotal(grid, row)));
    });
}

void OrderGridEvents::KeyPress(int& keyAscii)
{
    if (keyAscii == KeyEnter)
        keyAscii = 0;
}

void OrderGridEvents::KeyDown(int& keyCode, int shift)
{
    // Keys the open editor lets through end the edit only: moving on here would commit the
    // entry a second time while the editor's own Enter is still on its way.
    if (m_page.fgOrder->isEditing())
        return;
    if (keyCode == KeyF1) {
        // Alt+Down opens the cell's editor as the grid's own key would.
        QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
        QApplication::sendEvent(m_page.fgOrder, &altDown);
    } else if (keyCode == KeyEnter) {
        moveLikeADataSheet();
    } else if (keyCode == KeyTab) {
        moveAcrossBatches((shift & ShiftMask) ? -1 : 1);
        keyCode = 0;
    }
}

void OrderGridEvents::moveAcrossBatches(int step)
{
    platform::FlexGrid& grid = m_page.fgOrder->grid();
    const int firstBatch = col::FirstBatch;
    // From the name and total columns Tab goes to the first batch; at either end it stays.
    int col = grid.col() < firstBatch ? firstBatch - 1 : grid.col();
    do
        col += step;
    while (col >= firstBatch && col < grid.cols() && grid.colHidden(col));
    if (col >= firstBatch && col < grid.cols())
        grid.setCol(col);
}

void OrderGridEvents::moveLikeADataSheet()
{
    platform::FlexGrid& grid = m_page.fgOrder->grid();
    const int lastRow = grid.rows() - 1;
    int row = grid.row();
    if (row < lastRow) {
        ++row;
        if (isTypeRow(grid, row) && row < lastRow)
            ++row;
        grid.setRow(row);
        if (row > RowsAboveCurrent)
            grid.setTopRow(row - RowsAboveCurrent);
    } else if (grid.col() < grid.cols() - 1) {
        grid.setCol(grid.col() + 1);
        grid.setRow(qMin(2, lastRow));
        grid.setTopRow(1);
    }
}

void OrderGridEvents::DblClick()
{
    common::Trap(QStringLiteral("fmZOZE_fgOrder_DblClick"), [&] {
        clearStatusLine();
        platform::FlexGrid& grid = m_page.fgOrder->grid();
        const int row = grid.row();
        if (grid.rows() > 1 && row >= 1 && row < grid.rows() && isTypeRow(grid, row))
            grid.setCollapsed(row, !grid.isCollapsed(row));
    });
}

void OrderGridEvents::chkCollapsed_Click()
{
    platform::FlexGrid& grid = m_page.fgOrder->grid();
    if (!m_page.chkCollapsed->isChecked()) {
        grid.outline(-1);
        return;
    }
    const platform::RedrawOff redrawOff(grid);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        if (isTypeRow(grid, row))
            grid.setCollapsed(row, true);
}

} // namespace order
