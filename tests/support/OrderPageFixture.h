#pragma once

#include "order/OrderPage.h"
#include "platform/FlexGrid.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QCheckBox;

namespace testsupport {

// An order page of real controls in a window of its own, its grid laid out for `batches`.
class OrderPageFixture {
public:
    explicit OrderPageFixture(int batches, bool dbConnected = false);

    order::OrderPage page;
    QWidget window;
    platform::FlexGrid fgTemp;
    platform::FlexGrid fg0;

    platform::FlexGrid& grid();
    QString statusLine() const;

    void addType(const QString& typeName);
    // A product of the type added last, with the quantity texts of batches 1, 2, ...
    int addProduct(const QString& typeNo, const QString& typeName, const QString& itemName,
                   const QStringList& quantities = {});

private:
    QString m_lastType;
};

} // namespace testsupport
