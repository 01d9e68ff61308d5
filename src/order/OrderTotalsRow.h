#pragma once

#include <QStringList>
#include <QWidget>

class QTimer;

namespace platform {
class FlexGridView;
}

namespace order {

// The order's "合計" under the order grid, column under column: the total column and each
// batch summed over the product rows. It is no row of the grid, so it stays in view while the
// grid scrolls and never reaches the order file, the posting or the send.
class OrderTotalsRow : public QWidget {
    Q_OBJECT
public:
    explicit OrderTotalsRow(platform::FlexGridView* grid, QWidget* parent = nullptr);

    // What the row shows under the grid column `col`; "" where it shows nothing.
    QString text(int col) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recount();

    platform::FlexGridView* m_grid;
    QStringList m_totals; // from the total column on
    QTimer* m_recount;
};

} // namespace order
