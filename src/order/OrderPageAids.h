#pragma once

#include "order/OrderUndo.h"
#include "order/SuggestionMarks.h"

#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace order {

struct OrderPage;
class OrderDateBox;
class SuggestionOverlay;

// What helps the clerk's hand on the order page beyond the grid's own events: finding a product
// (Ctrl+F, the find box, Enter and F3 for the next), taking back the last edit or fill (Ctrl+Z,
// Ctrl+Y), the marks and tool tips of the suggestions, the keyboard path into the first batch
// cell, a day back or on from the date box (PageUp, PageDown), and a grid that gives the window's
// width to the product names.
class OrderPageAids : public QObject {
    Q_OBJECT
public:
    OrderPageAids(OrderPage& page, OrderDateBox& dateBox, QWidget* pageWidget, QLineEdit* txtFind,
                  QObject* parent = nullptr);
    ~OrderPageAids() override;

    // Runs a fill of the grid (the suggestions, a copied order) as one step to take back.
    void fill(const std::function<void()>& action);
    // The suggestions a fill wrote, to mark and explain on the grid.
    void showSuggestions(const SuggestionResult& result);

    // The first batch cell of the first product shown becomes current, with the focus.
    void focusFirstCell();
    // The next product whose name or code holds the find box's text.
    void findNext();
    bool undo();
    bool redo();

    const SuggestionMarks& marks() const { return m_marks; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireShortcuts(QWidget* pageWidget);
    void wireGrid();
    void gridReset();
    void fitColumns();
    bool dateBoxKey(int key, Qt::KeyboardModifiers modifiers);
    bool showToolTip(QEvent* event);
    void tell(const QString& message);
    bool step(bool (OrderUndo::*move)(), const QString& done, const QString& none);

    OrderPage& m_page;
    OrderDateBox& m_dateBox;
    QLineEdit* m_find;
    OrderUndo m_undo;
    SuggestionMarks m_marks;
    SuggestionOverlay* m_overlay;
    OrderUndo::Snapshot m_beforeEdit;
    bool m_filling = false; // a fill or an undo step resets the grid: the steps and marks stay
};

} // namespace order
