/*
 * Seeds a demo store folder with two earlier purchase orders, as the workstation would have left
 * them. For each of the two dates from earlierOrderDates, it lays out the order grid from the
 * catalogue in the store database and fills it with the demo production of a chosen day. It then
 * saves the grid as the order file and posts it through order::PostOrder on db::gConn. Only the
 * earlier date also gets a send-status record for each batch. Any failure throws
 * platform::RuntimeError, and db::gConn must be open before seedEarlierOrders runs.
 */
#include "demostore/EarlierOrders.h"

#include "db/TableChecks.h"
#include "db/basADOFG.h"
#include "db/globals.h"
#include "order/CatalogueQuery.h"
#include "order/OrderGrid.h"
#include "order/Posting.h"
#include "order/SendStatus.h"
#include "platform/FlexGrid.h"
#include "platform/RuntimeError.h"
#include "platform/SharedFiles.h"

#include <QDir>
#include <QHash>
#include <optional>
#include <tuple>

namespace demostore {

namespace {

using ProductionOfDay = QHash<std::pair<int, QString>, QList<int>>; // product: quantity per batch

// Quantities are keyed by type number and item name and indexed by the position of the batch time
// in batchTimes. Batches of other days or with unlisted times are skipped, and several lines for
// the same product and batch add up.
ProductionOfDay productionOf(const StoreContent& content, const QDate& day)
{
    const QStringList times = batchTimes();
    ProductionOfDay production;
    for (const ProdBatchRow& batch : content.production) {
        const qsizetype batchIndex = times.indexOf(batch.prodTime);
        if (batch.opDate != day || batchIndex < 0)
            continue;
        for (const ProdLineRow& line : batch.lines) {
            QList<int>& quantities = production[{line.typeNo, line.itemName}];
            // resize keeps sums already made and zero-fills a new list, so batchIndex is always in
            // range.
            quantities.resize(times.size());
            quantities[batchIndex] += line.qty;
        }
    }
    return production;
}

// The order grid as the workstation lays it out in the store: the catalogue of the store
// database under its type rows, each batch headed with its production time.
void layOutWithCatalogue(platform::FlexGrid& grid)
{
    const QStringList times = batchTimes();
    order::layOutOrderGrid(grid, int(times.size()), [&](int n) { return times[n - 1]; });
    std::optional<QString> previousType;
    // Rows must arrive grouped by type. A heading row marked with TypeRowMark is added each time
    // the type name differs from the previous row's, and the empty optional ensures the first row
    // always gets one.
    const bool loaded =
        db::basADOFG::LoadRecords(order::catalogueSql(false), order::col::TypeNo, [&](QStringList&& cells) {
            const QString typeName = cells[order::col::TypeName];
            if (typeName != previousType) {
                grid.addItem(typeName);
                grid.setRowData(grid.rows() - 1, order::TypeRowMark);
            }
            previousType = typeName;
            grid.addItem(std::move(cells));
        });
    if (!loaded)
        throw platform::RuntimeError(platform::errnum::PathNotFound,
                                     QStringLiteral("the demo store has no orderable products"));
}

void fillQuantities(platform::FlexGrid& grid, const ProductionOfDay& production)
{
    // Rows whose type number and item name are not in the production keep their empty cells.
    for (int row = 1; row < grid.rows(); ++row) {
        const auto found = production.constFind(
            {grid.textMatrix(row, order::col::TypeNo).toInt(), grid.textMatrix(row, order::col::ItemName)});
        if (found == production.cend())
            continue;
        // Batch n reads index n - 1. Zero quantities leave their cells blank, and the total is
        // recomputed from the grid once the batches are filled.
        for (int n = 1; n <= found->size(); ++n)
            if (found->at(n - 1) > 0)
                grid.setTextMatrix(row, order::batchColumn(n), order::decimalText(found->at(n - 1)));
        grid.setTextMatrix(row, order::col::Total, order::decimalText(order::rowTotal(grid, row)));
    }
}

QString orderFileName(const QDate& date, const QString& storeID)
{
    // The name is the date as yyMMdd, then 'S', the store ID and ".txt".
    return date.toString(QStringLiteral("yyMMdd")) + u'S' + storeID + u".txt";
}

// The order file and the posting, as "確認寫入" leaves them.
void saveOrder(const platform::FlexGrid& grid, const QString& path, const QDate& date,
               const SeedOptions& options)
{
    // The file is written before posting, so a refused posting still leaves the order file on
    // disk.
    if (const platform::FileWrite written = grid.saveGrid(path); !written.ok())
        throw platform::RuntimeError(platform::errnum::PathNotFound,
                                     QStringLiteral("Cannot write %1: %2").arg(path, written.failure));
    const QString storeID = options.storeID;
    order::PostingInput input;
    input.orderDate = date.toString(QStringLiteral("yyyy/MM/dd"));
    input.storeCode = storeID;
    input.storeParameterID = storeID;
    input.posID = QString::fromUtf16(ProductionPOSID);
    input.grid = &grid;
    const order::PostingResult result = order::PostOrder(input, *db::gConn);
    if (!result.posted)
        throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                     u"the order of " + input.orderDate + u" was not posted: " +
                                         result.reason);
}

// Head office took every batch over FTP the evening before the order date.
void recordSent(const platform::FlexGrid& grid, const QString& orderFile, const QDate& date)
{
    // A batch for which sentRecord yields an empty sent field gets no record.
    for (int n = 1; n <= order::batchCount(grid); ++n) {
        order::BatchSendRecord record =
            order::sentRecord(order::BatchSendRecord::Outcome::Uploaded, QString(), grid, n);
        if (record.sent.isEmpty())
            continue;
        // Batch 1 is stamped 20:31 on the day before the order date, batch 2 20:32, and so on.
        record.at = QDateTime(date.addDays(-1), QTime(20, 30 + n));
        if (!order::recordBatchSend(order::sendStatusPath(orderFile), n, record))
            throw platform::RuntimeError(
                platform::errnum::PathNotFound,
                QStringLiteral("Cannot write %1").arg(order::sendStatusPath(orderFile)));
    }
}

} // namespace

EarlierOrders earlierOrderDates(const QDate& businessDate)
{
    // The sent order falls on the day before the business date, and the unsent one two days after
    // it.
    return {businessDate.addDays(-1), businessDate.addDays(2)};
}

EarlierOrders seedEarlierOrders(const QString& folder, const SeedOptions& options)
{
    // The workstation makes the purchase-order tables at its first start in the store.
    db::CheckPO_H(*db::gConn);
    db::CheckPO_I(*db::gConn);
    const EarlierOrders dates = earlierOrderDates(options.businessDate);
    const StoreContent content = storeContent(options);
    const QDir dir(folder);
    // The sent order uses its own day's production. The unsent one copies the production from
    // seven days before its date, the same weekday, and each date gets a freshly laid-out grid.
    for (const auto& [date, sameAs, sent] : {std::tuple{dates.sent, dates.sent, true},
                                             std::tuple{dates.unsent, dates.unsent.addDays(-7), false}}) {
        platform::FlexGrid grid;
        layOutWithCatalogue(grid);
        fillQuantities(grid, productionOf(content, sameAs));
        const QString path = dir.filePath(orderFileName(date, options.storeID));
        saveOrder(grid, path, date, options);
        if (sent)
            recordSent(grid, path, date);
    }
    return dates;
}

} // namespace demostore
