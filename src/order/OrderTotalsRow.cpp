/*
 * Paints a bold strip of totals that lines up under the order grid's columns. Any change to the
 * grid's model restarts a zero-interval single-shot timer, so `recount` runs once after the event
 * loop has handled the whole burst of signals. It then takes `orderTotals` of the grid and
 * repaints. Column resizes and horizontal scrolling only repaint, since the totals stay the same
 * and only their positions move.
 */
#include "order/OrderTotalsRow.h"

#include "order/OrderFind.h"
#include "order/OrderGrid.h"
#include "platform/FlexGridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace order {

namespace {
const QString Caption = QStringLiteral("合計");
}

OrderTotalsRow::OrderTotalsRow(platform::FlexGridView* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_recount(new QTimer(this))
{
    setObjectName(QStringLiteral("fgOrderTotals"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // A fill or a recall changes thousands of cells: the row counts once they are done.
    m_recount->setSingleShot(true);
    m_recount->setInterval(0);
    connect(m_recount, &QTimer::timeout, this, &OrderTotalsRow::recount);
    // `qOverload<>` picks the argument-free `start`, which drops each signal's arguments. Starting
    // a running single-shot timer only restarts it.
    const auto later = qOverload<>(&QTimer::start);
    platform::FlexGrid* model = &grid->grid();
    connect(model, &QAbstractItemModel::dataChanged, m_recount, later);
    connect(model, &QAbstractItemModel::modelReset, m_recount, later);
    connect(model, &QAbstractItemModel::rowsInserted, m_recount, later);
    connect(model, &QAbstractItemModel::rowsRemoved, m_recount, later);
    connect(model, &QAbstractItemModel::columnsInserted, m_recount, later);
    const auto repaint = [this] { update(); };
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Counts once now, so the row shows totals before the model first changes.
    recount();
}

void OrderTotalsRow::recount()
{
    m_totals = orderTotals(m_grid->grid());
    update();
}

QString OrderTotalsRow::text(int col) const
{
    if (col == col::ItemName)
        return Caption;
    // Entries are indexed from the total column: `col == col::Total + 2` reads `m_totals[2]`. A
    // column left of the total column (other than the item name) or past the list gets an empty
    // string.
    return col >= col::Total && col - col::Total < m_totals.size() ? m_totals[col - col::Total] : QString();
}

QSize OrderTotalsRow::sizeHint() const
{
    // A width of 0 leaves the width to the layout; the height is the bold font plus 8 pixels of
    // padding.
    return {0, fontMetrics().height() + 8};
}

void OrderTotalsRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(224, 224, 224));
    // The viewport's x relative to this widget, found by mapping both through the window. Cells
    // then line up even when the grid's viewport is shifted by its vertical header.
    const int left = m_grid->viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    const int cols = m_grid->grid().cols();
    for (int col = col::ItemName; col < cols; ++col) {
        if (m_grid->isColumnHidden(col))
            continue;
        // `columnViewportPosition` already includes the horizontal scroll, which is why the scroll
        // signal only needs a repaint.
        const QRect cell(left + m_grid->columnViewportPosition(col), 0, m_grid->columnWidth(col), height());
        painter.setPen(Qt::gray);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        const Qt::Alignment align =
            col == col::ItemName ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter;
        painter.drawText(cell.adjusted(4, 0, -4, 0), align, text(col));
    }
}

} // namespace order
