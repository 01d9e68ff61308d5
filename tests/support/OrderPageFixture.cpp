/*
 * Builds an order page out of real widgets stacked in one window of its own. It points the page's
 * members at those widgets and at the fixture's two spare grids, and lays out the order grid for
 * the requested number of batches. Tests then add type rows and product rows straight into that
 * grid and read the status panel's caption. addProduct depends on this layout, since it places
 * quantities through batchColumn.
 */
#include "support/OrderPageFixture.h"

#include "order/OrderGrid.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace testsupport {

OrderPageFixture::OrderPageFixture(int batches, bool dbConnected)
{
    auto* layout = new QVBoxLayout(&window);
    // Each edit carries the object name it is given, so code that finds controls by name finds
    // these. The name "txtIP(0)" is kept exactly as written.
    const auto lineEdit = [&](const char* name) {
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(QLatin1String(name));
        layout->addWidget(edit);
        return edit;
    };
    page.txtOrderDate = lineEdit("txtOrderDate");
    page.txtStoreID = lineEdit("txtStoreID");
    page.txtSavePath = lineEdit("txtSavePath");
    page.txtBatchCount = lineEdit("txtBatchCount");
    page.txtHostIP = lineEdit("txtIP(0)");
    page.chkNoKPTypeB = new QCheckBox(&window);
    page.chkCollapsed = new QCheckBox(&window);
    page.fgOrder = new platform::FlexGridView(&window);
    page.fgOrder->setObjectName(QStringLiteral("fgOrder"));
    layout->addWidget(page.fgOrder);
    page.elaMsg = new platform::ElasticPanel(&window);
    layout->addWidget(page.elaMsg);
    page.fgTemp = &fgTemp;
    page.fg0 = &fg0;
    page.dbConnected = dbConnected;
    // The store and workstation identifiers are fixed, so any output that names them is
    // predictable.
    page.storeParameterID = [] { return QStringLiteral("A01"); };
    page.posID = [] { return QStringLiteral("WS01"); };
    page.txtBatchCount->setText(QString::number(batches));
    page.batches = batches;
    // The callback turns batch number n into its header text, here just the number itself; e.g. 3
    // gives "3".
    order::layOutOrderGrid(grid(), batches, [](int n) { return QString::number(n); });
}

platform::FlexGrid& OrderPageFixture::grid()
{
    return page.fgOrder->grid();
}

QString OrderPageFixture::statusLine() const
{
    return page.elaMsg->caption();
}

// A type row is marked by TypeRowMark in its row data, flagged as a subtotal and put at outline
// level 1, one level above the products.
void OrderPageFixture::addType(const QString& typeName)
{
    grid().addItem(typeName);
    const int row = grid().rows() - 1;
    grid().setRowData(row, order::TypeRowMark);
    grid().setIsSubtotal(row, true);
    grid().setRowOutlineLevel(row, 1);
}

int OrderPageFixture::addProduct(const QString& typeNo, const QString& typeName, const QString& itemName,
                                 const QStringList& quantities)
{
    // The item text is tab-separated and starts with an empty field. typeNo, typeName and itemName
    // fill fixed positions, and every other field holds a constant value.
    grid().addItem(u'\t' + typeNo + u'\t' + typeName + u"\t1\t" + itemName + u"\t售價\t50\tA1\t01\t001");
    const int row = grid().rows() - 1;
    grid().setRowOutlineLevel(row, 2);
    // Quantities go to the batch columns in order, so quantities[0] goes to batch 1. Batches past
    // the end of the list keep whatever the cell held.
    for (int n = 1; n <= quantities.size(); ++n)
        grid().setTextMatrix(row, order::batchColumn(n), quantities[n - 1]);
    return row;
}

} // namespace testsupport
