#pragma once

#include <QString>

namespace order {

struct OrderPage;

// The identifiers of batch n of an order date (the text of the order-date box) and store code.
// A date that does not read as a date throws RuntimeError 13.
QString batchTag(int batch);                                                        // "-2"
QString orderNumber(const QString& orderDate, const QString& storeCode, int batch); // "240305SA01-2"
QString productionBatchID(const QString& orderDate, int batch);                     // "P240305S02"

// Replace the order date's production records (PRODH, PRODI) and purchase orders (PO_H,
// PO_I), batch by batch, from the order grid. A batch whose quantities add up to 0 or less
// is told to the clerk and left as it is in the database. Each batch is replaced in one
// transaction: a failure stops the run and leaves the failing batch as the previous save
// wrote it, the batches before it replaced and those after it untouched.
// True when every batch was posted or passed over. `orderDate` and `storeCode` come from the
// order-date and store-code boxes without blanks.
bool WriteProd(OrderPage& page, const QString& orderDate, const QString& storeCode);
bool WritePO(OrderPage& page, const QString& orderDate, const QString& storeCode);

} // namespace order
