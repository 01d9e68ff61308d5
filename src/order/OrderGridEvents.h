#pragma once

#include <QObject>

namespace order {

struct OrderPage;

// The clerk's editing of the order grid: only batch quantities are typed, each edit keeps the
// row total up to date, Enter walks down a batch column and on to the next, Tab and Shift+Tab
// walk across the batch columns, a double click
// folds or unfolds a product type. Lives as long as the page's grid.
class OrderGridEvents : public QObject {
    Q_OBJECT
public:
    OrderGridEvents(OrderPage& page, QObject* parent = nullptr);

    void BeforeEdit(int row, int col, bool& cancel);
    void ValidateEdit(int row, int col, bool& cancel);
    void AfterEdit(int row, int col);
    void KeyDown(int& keyCode, int shift);
    void KeyPress(int& keyAscii);
    void DblClick();
    // "全部摺疊": ticked folds every type row, cleared unfolds everything.
    void chkCollapsed_Click();

private:
    void moveLikeADataSheet();
    // To the next shown batch column of the row (step 1) or the one before (step -1).
    void moveAcrossBatches(int step);
    void clearStatusLine();

    OrderPage& m_page;
};

// Whether a batch entry is accepted: empty (no quantity) or a number and nothing else.
bool isQuantityEntry(const QString& text);

} // namespace order
