#pragma once

#include "demostore/StoreContent.h"

#include <QDate>
#include <QString>

namespace demostore {

// The store's history of orders before the demo starts: yesterday's order, which head office
// has, and the order for the day after tomorrow, saved but not sent yet (the evening head
// office could not be reached). Tomorrow, the order page's first date, is left to the clerk.
struct EarlierOrders {
    QDate sent;
    QDate unsent;
};
EarlierOrders earlierOrderDates(const QDate& businessDate);

// Saves both orders of the store of `options` as a workstation does: each order file in
// `folder`, each posting in the store database db::gConn is connected to, and the send record
// of the sent one. Their quantities are the store's own production of that day, or for the
// unsent day of the same weekday a week before. Throws platform::RuntimeError.
EarlierOrders seedEarlierOrders(const QString& folder, const SeedOptions& options);

} // namespace demostore
