#pragma once

#include "order/OrderGrid.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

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

// A day's purchase-order lines as the store database holds them.
struct PostedLine {
    int batch;
    ProductKey product;
    double qty;
};
struct PostedOrder {
    bool found = false; // the day has purchase orders, with lines or without
    std::vector<PostedLine> lines;

    // Tells one posted order from another whatever order its rows were read in: a page that
    // recalled an order knows by it whether the day's order is still the one it showed.
    QByteArray fingerprint() const;
};

// The day's purchase orders with their lines in one statement, so that a save on another
// workstation meanwhile is seen whole or not at all.
PostedOrder readPostedOrder(platform::Db& connection, const QString& orderDate);

// What a posting run writes: the order grid's quantities for the order date, with the values
// the tables carry besides.
struct PostingInput {
    QString orderDate;                        // the order-date box without blanks; reads as a date
    QString storeCode;                        // the store-code box without blanks; not empty (PO_H, PO_I)
    QString storeParameterID;                 // the store parameter StoreID loaded at start-up (PRODH, PRODI)
    QString posID;                            // the workstation identifier POSID loaded at start-up
    const platform::FlexGrid* grid = nullptr; // the order grid
    // Each line table's lines written with one statement where the database takes that
    // (PostgreSQL); off, each line has its own insert, as on the other databases.
    bool linesTogether = true;
    // For a page that keeps track of the day's posted order: the run tells the fingerprint of
    // what it left posted (PostingResult::postedNow) and, where the page knows the fingerprint
    // of the order it recalled, writes only while the day's order is still that one (another
    // workstation may have saved since). Unset: the run replaces whatever is posted and reads
    // nothing of it.
    struct PostedOrderWatch {
        std::optional<QByteArray> recalled;
    };
    std::optional<PostedOrderWatch> watch = std::nullopt;
};

// What a posting run did. A run stops at the first failure and writes nothing.
struct PostingResult {
    bool posted = true;  // every batch posted or passed over as empty
    int failedBatch = 0; // the batch the run stopped at; 0 when it stopped before the first
    QString statusLine;  // the status-line message of a failed insert; empty for other failures
    QString reason;      // the error that stopped it
    QString procedure;   // the error-log name the failure is written under
    // Nothing was written because the day's posted order is no longer the one the page
    // recalled: a question for the clerk, not an error.
    bool changedSinceRecall = false;
    QByteArray postedNow = {}; // the fingerprint of the day's order the run left posted
};

// Told which step a run writes, step n of its steps (a batch of one table pair): at the start
// of each step and every so often within a long one, so that the window can show it and repaint.
using BatchProgress = std::function<void(int step, int steps)>;
// Told when another workstation posts the same order date and this run starts to wait for it,
// in a window the clerk can cancel, for at most the lock wait of the settings.
using PostingWait = std::function<void()>;

// Replace the order date's production records (PRODH, PRODI) and purchase orders (PO_H,
// PO_I), batch by batch, from the order grid. A batch whose quantities add up to 0 or less
// is told to the clerk before the posting starts, and what earlier saves posted of it is
// removed, so that the database holds no order the page does not show. Posted lines of products
// the grid does not show stay as they were, with their batch's header: a save never removes
// what the clerk could not see. A run is
// one transaction, taken with the order date's write lock: a failure leaves every batch as the
// previous save wrote it, and a second workstation posting the same date waits for the first,
// up to a bound; past it, or when the clerk cancels the wait, nothing is written and the
// status-line message says so.
// The failure is in the error log (and its box) before the run returns, written once the
// transaction has ended; the status line is the caller's. The inserts are prepared once per
// run and the catalogue facts of the posted products read with few statements.
PostingResult WriteProd(const PostingInput& input, platform::Db& connection,
                        const BatchProgress& progress = {});
PostingResult WritePO(const PostingInput& input, platform::Db& connection,
                      const BatchProgress& progress = {});

// The save's posting: the connection reopened if it was lost, then WriteProd's and WritePO's
// batches in one transaction, so that the production records and the purchase orders of a save
// are both written or both kept as they were. Failures of the connection, the lock or the
// commit are written under "fmZOZE_PostOrder".
PostingResult PostOrder(const PostingInput& input, platform::Db& connection,
                        const BatchProgress& progress = {}, const PostingWait& waiting = {});

} // namespace order
