#pragma once

#include <QString>
#include <functional>

namespace platform {
class Db;
class FlexGrid;
} // namespace platform

namespace order {

// The identifiers of batch n of an order date (the text of the order-date box) and store code.
// A date that does not read as a date throws RuntimeError 13.
QString batchTag(int batch);                                                        // "-2"
QString orderNumber(const QString& orderDate, const QString& storeCode, int batch); // "240305SA01-2"
QString productionBatchID(const QString& orderDate, int batch);                     // "P240305S02"

// What a posting run writes: the order grid's quantities for the order date, with the values
// the tables carry besides.
struct PostingInput {
    QString orderDate;                        // the order-date box without blanks; reads as a date
    QString storeCode;                        // the store-code box without blanks; not empty (PO_H, PO_I)
    QString storeParameterID;                 // the store parameter StoreID loaded at start-up (PRODH, PRODI)
    QString posID;                            // the workstation identifier POSID loaded at start-up
    const platform::FlexGrid* grid = nullptr; // the order grid
};

// What a posting run did. A run stops at the first batch that fails.
struct PostingResult {
    bool posted = true;  // every batch posted or passed over as empty
    int failedBatch = 0; // the batch the run stopped at
    QString statusLine;  // the status-line message of a failed insert; empty for other failures
    QString reason;      // the error that stopped it
};

// Told which batch a run writes, batch n of the grid's batches: at the start of each batch and
// every so often within a long one, so that the window can show it and repaint.
using BatchProgress = std::function<void(int batch, int batches)>;

// Replace the order date's production records (PRODH, PRODI) and purchase orders (PO_H,
// PO_I), batch by batch, from the order grid. A batch whose quantities add up to 0 or less
// is told to the clerk and left as it is in the database. Each batch is replaced in one
// transaction: a failure stops the run and leaves the failing batch as the previous save
// wrote it, the batches before it replaced and those after it untouched. The failure is in
// the error log (and its box) before the run returns; the status line is the caller's.
// The inserts are prepared once per run and the catalogue facts of the posted products read
// with one statement.
PostingResult WriteProd(const PostingInput& input, platform::Db& connection,
                        const BatchProgress& progress = {});
PostingResult WritePO(const PostingInput& input, platform::Db& connection,
                      const BatchProgress& progress = {});

} // namespace order
