// Saving an order into the store database: the save's posting (WriteProd's and WritePO's
// batches in one transaction, under the order date's lock) against two floors of the same rows
// in one transaction: inserted with one prepared statement per table, and (PostgreSQL) loaded
// with one COPY per table, the database's own bulk load. For 6 batches of 400 lines and 3
// batches of 5,000 lines (every product of the catalogue ordered in every batch).
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset), SQLite on a file.
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderGrid.h"
#include "order/Posting.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <memory>

namespace {

using demostore::Dialect;

// Number of product types seeded into each catalogue; each change of type number in the order's
// lines gets its own heading row in the grid.
constexpr int ProductTypes = 20;

// The order's shape: its batches and the lines of each batch.
struct OrderSize {
    // Batch columns in the grid, and the PRODH and PO_H rows written per save.
    int batches;
    // Products per batch, which is also the catalogue's size, so each batch holds every product.
    int lines;
};

// Passed to the save and used to build each batch's production ID and order number.
const QString OrderDate = QStringLiteral("2024/03/05");
const QString StoreCode = QStringLiteral("A01");
const QString PosID = QStringLiteral("WS01");

// Seeds one product per order line and no sales days, so the order covers the whole catalogue.
demostore::SeedOptions catalogueOptions(const OrderSize& size)
{
    demostore::SeedOptions options;
    options.productCount = size.lines;
    options.typeCount = ProductTypes;
    options.salesDays = 0;
    return options;
}

// A store database of the dialect with a catalogue of one product per order line, open as gConn.
class BenchStore {
public:
    // False, with the reason, when the store cannot be had.
    bool open(Dialect dialect, const OrderSize& size, QString& reason)
    {
        QString connectionString;
        // This path builds the store through db::gConn, so it needs connectFreshDatabase to have
        // left gConn open on the new database; when no database can be had, reason comes from that
        // call.
        if (dialect == Dialect::PostgreSQL) {
            m_pg = demostore::connectFreshDatabase(reason);
            if (!m_pg)
                return false;
            connectionString = m_pg->connectionString();
            demostore::createStore(*db::gConn, dialect, catalogueOptions(size));
        } else {
            // The SQLite file is made inside the temporary folder first and only then opened as
            // gConn.
            connectionString = demostore::createSqliteStore(m_dir.filePath(QStringLiteral("store.db")),
                                                            catalogueOptions(size));
            if (!db::basADODB::ConnectADO(connectionString, db::gConn)) {
                reason = QStringLiteral("cannot open the SQLite store");
                return false;
            }
        }
        // Both engines end alike: the database type is set and the PO_H and PO_I checks run on
        // gConn.
        db::basADODB::SetDBType();
        db::CheckPO_H(*db::gConn);
        db::CheckPO_I(*db::gConn);
        return true;
    }
    // Resetting gConn in the body closes the connection before m_pg and m_dir are destroyed, and
    // leaves the next benchmark without one.
    ~BenchStore() { db::gConn.reset(); }

private:
    // Removed with its SQLite file when the store is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
};

// One product row of the order: what the grid shows and what the catalogue adds.
struct Line {
    demostore::MenuItemRow item;
    QString typeName;
    QString priceCap;
    // Quantity 1 to 9 for non-negative item numbers, varying by batch: item 7 in batch 3 gives (7
    // + 3) % 9 + 1 = 2.
    int qty(int batch) const { return (item.itemNo + batch) % 9 + 1; }
};

QList<Line> orderLines(const OrderSize& size)
{
    // Builds the content from the same seed options the store was created with.
    const demostore::StoreContent content = demostore::storeContent(catalogueOptions(size));
    QList<Line> lines;
    for (const demostore::MenuItemRow& item : content.items) {
        // Pairs each item with every type of its number: an item with no matching type gets no
        // line, and a type number listed twice gives two.
        for (const demostore::MenuTypeRow& type : content.types)
            if (type.typeNo == item.typeNo)
                lines << Line{item, type.typeName, type.price1Cap};
    }
    return lines;
}

// The order grid with every product ordered in every batch, type rows between the types.
struct OrderPageFixture {
    platform::FlexGrid fgOrder;
    // input holds the address of this fixture's own fgOrder, so a copy of the fixture would still
    // post the original's grid.
    order::PostingInput input{OrderDate, StoreCode, StoreCode, PosID, &fgOrder};

    OrderPageFixture(const QList<Line>& lines, int batches)
    {
        platform::FlexGrid& grid = fgOrder;
        // Batch headings are hours two apart starting after six: batch 1 gets 08:00 and batch 3
        // gets 12:00.
        order::layOutOrderGrid(grid, batches, [](int n) {
            return QStringLiteral("%1:00").arg(6 + 2 * n, 2, 10, QLatin1Char('0'));
        });
        int typeNo = -1;
        for (const Line& line : lines) {
            // A heading row goes in whenever the type number differs from the line before, so a
            // type split across the list gets one heading per run.
            if (line.item.typeNo != typeNo) {
                typeNo = line.item.typeNo;
                grid.addItem(line.typeName);
                grid.setRowData(grid.rows() - 1, order::TypeRowMark);
            }
            // Appends a blank product row; its cells are then written one by one.
            grid.addItem(QString());
            const int row = grid.rows() - 1;
            grid.setTextMatrix(row, order::col::TypeNo, QString::number(line.item.typeNo));
            grid.setTextMatrix(row, order::col::TypeName, line.typeName);
            grid.setTextMatrix(row, order::col::ItemName, line.item.itemName);
            grid.setTextMatrix(row, order::col::Price1Cap, line.priceCap);
            grid.setTextMatrix(row, order::col::KPType, line.item.kpType);
            // Every batch column gets a quantity, so every product is ordered in every batch.
            for (int n = 1; n <= batches; ++n)
                grid.setTextMatrix(row, order::batchColumn(n), QString::number(line.qty(n)));
        }
    }
};

qint64 countRows(const QString& table)
{
    // Reads the count from the first column of the result.
    return db::gConn->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toLongLong();
}

bool holdsTheWholeOrder(const OrderSize& size)
{
    // The save must leave one header per batch and one line per product per batch: 3x5000 expects
    // 3 PRODH and PO_H rows and 15,000 PRODI and PO_I rows.
    return countRows(QStringLiteral("PRODH")) == size.batches &&
           countRows(QStringLiteral("PO_H")) == size.batches &&
           countRows(QStringLiteral("PRODI")) == size.batches * size.lines &&
           countRows(QStringLiteral("PO_I")) == size.batches * size.lines;
}

void setRowCounters(benchmark::State& state, const OrderSize& size)
{
    // Each batch writes a PRODH and a PO_H header plus one row per line to each of PRODI and PO_I:
    // 6x400 gives 2 × 6 × 401 = 4,812 rows per save, reported as a rate over the measured time.
    const double rows = 2.0 * size.batches * (1 + size.lines);
    state.counters["rows/s"] =
        benchmark::Counter(rows * double(state.iterations()), benchmark::Counter::kIsRate);
}

void emptyPostingTables()
{
    // Clears all four tables the posting writes, each with one DELETE.
    for (const char* table : {"PRODH", "PRODI", "PO_H", "PO_I"})
        db::gConn->execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
}

// The day's first save finds the tables as the floor does; a save again replaces the rows of
// the save before it.
enum class Earlier { None, SameOrder };

// Each call opens a fresh store, builds the grid once and posts it every iteration; a failing open
// skips with its reason.
void BM_SaveOrder(benchmark::State& state, Dialect dialect, OrderSize size, Earlier earlier)
{
    BenchStore store;
    QString reason;
    if (!store.open(dialect, size, reason)) {
        state.SkipWithError(qPrintable(reason));
        return;
    }
    OrderPageFixture order(orderLines(size), size.batches);
    for (auto _ : state) {
        // For the first save of the day the tables are emptied outside the timed part;
        // Earlier::SameOrder keeps them, so every save after the first finds its own earlier rows.
        if (earlier == Earlier::None) {
            state.PauseTiming();
            emptyPostingTables();
            state.ResumeTiming();
        }
        if (!order::PostOrder(order.input, *db::gConn).posted) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    // Run once after the loop: after repeated saves of the same order this shows the earlier rows
    // were replaced, not added to.
    if (!holdsTheWholeOrder(size))
        state.SkipWithError("the tables do not hold the order");
    setRowCounters(state, size);
}

// The four inserts as prepared statements, bound per row.
struct PreparedInserts {
    QSqlQuery prodH;
    QSqlQuery prodI;
    QSqlQuery poH;
    QSqlQuery poI;

    // Prepared once on the given connection and reused by every row of every iteration.
    explicit PreparedInserts(const QSqlDatabase& database)
        : prodH(database)
        , prodI(database)
        , poH(database)
        , poI(database)
    {
        // FileDate takes db::gNowFunc as text written into each statement rather than as a bound
        // value, so every statement has one placeholder fewer than its columns.
        const QString now = db::gNowFunc;
        prodH.prepare(
            u"INSERT INTO PRODH (OPDate, ProdID, ProdTime, Remark, UserID, POSID, StoreID, FileDate) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?, " +
            now + u')');
        prodI.prepare(
            u"INSERT INTO PRODI (OPDate, ProdID, ProdTime, ListNo, ItemName, TypeNo, ItemCode, ItemType, "
            u"Price, Qty, Amt, PriceType, PriceCap, Remark, POSID, StoreID, FileDate) VALUES (?, ?, ?, ?, "
            u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, " +
            now + u')');
        poH.prepare(
            u"INSERT INTO PO_H (SourceID, OrderType, OrderNo, OrderDate, AreaCode, CustName, VIPNo, Addr, "
            u"TEL1, TEL2, UBNo, INVCustName, INVType, PayType, ShipDate, ShipTime, ShipCustName, ShipAddr, "
            u"ShipTerm, ShipTEL1, ShipTEL2, Discount, MiscAmt, Amt, Remark, INVMark, PayedAmt, ClearMark, "
            u"Status, POSID, UserID, UpdUserID, StoreID, FileDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, " +
            now + u')');
        poI.prepare(
            u"INSERT INTO PO_I (SourceID, OrderType, OrderNo, OrderDate, AreaCode, ShipDate, ShipTime, "
            u"PayType, ListNo, TypeNo, TypeName, ItemName, Price, PriceType, PriceCap, Qty, Amt, KPType, "
            u"ItemType, ItemCode, DelMark, Remark, POSID, UserID, UpdUserID, StoreID, FileDate) VALUES (?, "
            u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, " +
            now + u')');
    }

    // Binds by position, so the values must follow the placeholders in count and order; returns
    // whether the statement ran.
    static bool run(QSqlQuery& query, const QVariantList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        return query.exec();
    }
};

// The rows of one batch as the save writes them, the production tables and the purchase orders.
struct FloorBatch {
    // Held by reference, so the lines must outlive the batch.
    const QList<Line>& lines;
    QString heading;
    int batch;
    // Both are in the slash form bound into the inserts; today is read from the clock when the
    // batch is made.
    QString day = QStringLiteral("2024/03/05 00:00:00");
    QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd 00:00:00"));
};

bool insertProductionRows(PreparedInserts& inserts, const FloorBatch& b)
{
    // One production ID for the batch's header and all its lines.
    const QString prodID = order::productionBatchID(OrderDate, b.batch);
    const QString e;
    // e, the empty text, fills every column the save leaves blank.
    bool ok = PreparedInserts::run(inserts.prodH, {b.day, prodID, b.heading, e, e, PosID, StoreCode});
    int listNo = 0;
    for (const Line& line : b.lines) {
        ++listNo;
        const int qty = line.qty(b.batch);
        // ok && skips every insert after the first failure; Amt is price times quantity, so price
        // 35 at qty 2 binds 70.
        ok = ok && PreparedInserts::run(inserts.prodI,
                                        {b.day, prodID, b.heading, listNo, line.item.itemName,
                                         line.item.typeNo, e, line.item.itemType, line.item.price1, qty,
                                         line.item.price1 * qty, u"1"_qs, e, e, PosID, StoreCode});
    }
    return ok;
}

bool insertPurchaseOrderRows(PreparedInserts& inserts, const FloorBatch& b)
{
    // One order number per batch, shared by the PO_H header and its PO_I lines.
    const QString orderNo = order::orderNumber(OrderDate, StoreCode, b.batch);
    const QString e;
    bool ok = PreparedInserts::run(inserts.poH,
                                   {StoreCode, u"1"_qs, orderNo,   b.today, e, e, e,        e, e, e, e, e, e,
                                    u"SO"_qs,  b.day,   b.heading, e,       e, e, e,        e, e, 0, 0, e, e,
                                    0,         e,       e,         PosID,   e, e, StoreCode});
    int listNo = 0;
    for (const Line& line : b.lines) {
        ++listNo;
        const int qty = line.qty(b.batch);
        ok = ok && PreparedInserts::run(inserts.poI, {StoreCode,
                                                      u"1"_qs,
                                                      orderNo,
                                                      b.today,
                                                      e,
                                                      b.day,
                                                      b.heading,
                                                      u"SO"_qs,
                                                      listNo,
                                                      line.item.typeNo,
                                                      line.typeName,
                                                      line.item.itemName,
                                                      line.item.price1,
                                                      e,
                                                      line.priceCap,
                                                      qty,
                                                      line.item.price1 * qty,
                                                      line.item.kpType,
                                                      line.item.itemType,
                                                      line.item.itemCode,
                                                      e,
                                                      e,
                                                      PosID,
                                                      e,
                                                      e,
                                                      StoreCode});
    }
    return ok;
}

// The whole order in one transaction, as the save posts it.
bool insertFloorRows(PreparedInserts& inserts, const QList<Line>& lines, const OrderPageFixture& order,
                     int batches)
{
    // All batches go in one transaction; the loop stops at the first batch that fails.
    QSqlDatabase database = db::gConn->database();
    bool ok = database.transaction();
    for (int n = 1; n <= batches && ok; ++n) {
        // The batch's heading is read from header row 0 of its column.
        const FloorBatch batch{lines, order.fgOrder.textMatrix(0, order::batchColumn(n)), n};
        ok = insertProductionRows(inserts, batch) && insertPurchaseOrderRows(inserts, batch);
    }
    // Commits only when every insert succeeded.
    return ok && database.commit();
}

void BM_PreparedFloor(benchmark::State& state, Dialect dialect, OrderSize size)
{
    BenchStore store;
    QString reason;
    if (!store.open(dialect, size, reason)) {
        state.SkipWithError(qPrintable(reason));
        return;
    }
    const QList<Line> lines = orderLines(size);
    const OrderPageFixture order(lines, size.batches);
    // Prepared once; every iteration rebinds the same statements.
    PreparedInserts inserts(db::gConn->database());
    for (auto _ : state) {
        // The tables are emptied untimed before each iteration, so every measured insert starts
        // from empty tables.
        state.PauseTiming();
        emptyPostingTables();
        state.ResumeTiming();
        if (!insertFloorRows(inserts, lines, order, size.batches)) {
            state.SkipWithError("a prepared insert failed");
            return;
        }
    }
    if (!holdsTheWholeOrder(size))
        state.SkipWithError("the tables do not hold the order");
    setRowCounters(state, size);
}

// The rows of the four tables in COPY's text format, as the save writes them.
class CopyRows {
public:
    // Values are written as they come; a text is escaped for the format.
    CopyRows& operator<<(const QVariant& value)
    {
        // A tab goes before each value but the first of a row.
        if (!m_row.isEmpty())
            m_row += '\t';
        // Only QString values are escaped; numbers go through QVariant::toString. An empty text
        // leaves an empty field, which COPY's text format reads as an empty string, not NULL.
        if (value.typeId() == QMetaType::QString)
            appendEscaped(value.toString().toUtf8());
        else
            m_row += value.toString().toUtf8();
        return *this;
    }
    void endRow(const QString& table)
    {
        m_tables[table] += m_row + '\n';
        m_row.clear();
    }
    // A table with no rows yields an empty array; m_tables is mutable so this const lookup may
    // insert it.
    const QByteArray& rows(const QString& table) const { return m_tables[table]; }

private:
    void appendEscaped(const QByteArray& text)
    {
        // Works on UTF-8 bytes: a backslash becomes two, and a tab, newline or carriage return
        // becomes a backslash followed by t, n or r.
        for (const char c : text) {
            if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
                m_row += '\\';
            m_row += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
        }
    }

    QByteArray m_row;
    mutable QHash<QString, QByteArray> m_tables;
};

// Each list names the columns in the order copyRows writes the values.
const char* const ProdHColumns = "OPDate, ProdID, ProdTime, Remark, UserID, POSID, StoreID, FileDate";
const char* const ProdIColumns =
    "OPDate, ProdID, ProdTime, ListNo, ItemName, TypeNo, ItemCode, ItemType, Price, "
    "Qty, Amt, PriceType, PriceCap, Remark, POSID, StoreID, FileDate";
const char* const PoHColumns =
    "SourceID, OrderType, OrderNo, OrderDate, AreaCode, CustName, VIPNo, Addr, TEL1, TEL2, UBNo, "
    "INVCustName, "
    "INVType, PayType, ShipDate, ShipTime, ShipCustName, ShipAddr, ShipTerm, ShipTEL1, ShipTEL2, Discount, "
    "MiscAmt, Amt, Remark, INVMark, PayedAmt, ClearMark, Status, POSID, UserID, UpdUserID, StoreID, FileDate";
const char* const PoIColumns =
    "SourceID, OrderType, OrderNo, OrderDate, AreaCode, ShipDate, ShipTime, PayType, ListNo, TypeNo, "
    "TypeName, "
    "ItemName, Price, PriceType, PriceCap, Qty, Amt, KPType, ItemType, ItemCode, DelMark, Remark, POSID, "
    "UserID, UpdUserID, StoreID, FileDate";

// The whole order's rows, batch after batch, each table's lines in list order.
CopyRows copyRows(const QList<Line>& lines, const OrderPageFixture& order, int batches)
{
    // Dates here use dashes, and FileDate is the client's clock as text, since COPY takes only
    // data.
    const QString day = QStringLiteral("2024-03-05 00:00:00");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString e;
    CopyRows rows;
    for (int n = 1; n <= batches; ++n) {
        const QString heading = order.fgOrder.textMatrix(0, order::batchColumn(n));
        const QString prodID = order::productionBatchID(OrderDate, n);
        const QString orderNo = order::orderNumber(OrderDate, StoreCode, n);
        rows << day << prodID << heading << e << e << PosID << StoreCode << now;
        rows.endRow(u"PRODH"_qs);
        rows << StoreCode << u"1"_qs << orderNo << today;
        // Nine empty texts fill AreaCode through INVType; PayType then gets SO.
        for (int i = 0; i < 9; ++i)
            rows << e;
        rows << u"SO"_qs << day << heading << e << e << e << e << e << e << 0 << 0 << e << e << 0 << e << e
             << PosID << e << e << StoreCode << now;
        rows.endRow(u"PO_H"_qs);
        int listNo = 0;
        for (const Line& line : lines) {
            ++listNo;
            const int qty = line.qty(n);
            const double amount = line.item.price1 * qty;
            // One PRODI row and one PO_I row per line, in the order of ProdIColumns and
            // PoIColumns.
            rows << day << prodID << heading << listNo << line.item.itemName << line.item.typeNo << e
                 << line.item.itemType << line.item.price1 << qty << amount << u"1"_qs << e << e << PosID
                 << StoreCode << now;
            rows.endRow(u"PRODI"_qs);
            rows << StoreCode << u"1"_qs << orderNo << today << e << day << heading << u"SO"_qs << listNo
                 << line.item.typeNo << line.typeName << line.item.itemName << line.item.price1 << e
                 << line.priceCap << qty << amount << line.item.kpType << line.item.itemType
                 << line.item.itemCode << e << e << PosID << e << e << StoreCode << now;
            rows.endRow(u"PO_I"_qs);
        }
    }
    return rows;
}

bool copyInto(PGconn* connection, const char* table, const char* columns, const QByteArray& rows)
{
    // Starts COPY FROM STDIN and stops unless the server answers that it is waiting for data.
    const QByteArray statement = QByteArray("COPY ") + table + " (" + columns + ") FROM STDIN";
    PGresult* started = PQexec(connection, statement.constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        return false;
    // The whole table's text goes in one PQputCopyData call; each call returns 1 on success.
    bool ok = PQputCopyData(connection, rows.constData(), int(rows.size())) == 1 &&
              PQputCopyEnd(connection, nullptr) == 1;
    // Results are read until PQgetResult returns null, which ends the COPY command; every result
    // must be PGRES_COMMAND_OK.
    while (PGresult* result = PQgetResult(connection)) {
        ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    return ok;
}

PGconn* libpqConnection(const QSqlDatabase& database)
{
    // Returns the driver's libpq connection when the handle's type name is pg_conn*, and nullptr
    // for any other driver.
    const QVariant handle = database.driver()->handle();
    return qstrcmp(handle.typeName(), "pg_conn*") == 0 ? *static_cast<PGconn* const*>(handle.constData())
                                                       : nullptr;
}

// The same rows loaded with one COPY per table in one transaction, the rows' text made in the
// timed part as the save makes its statements.
void BM_CopyFloor(benchmark::State& state, OrderSize size)
{
    BenchStore store;
    QString reason;
    if (!store.open(Dialect::PostgreSQL, size, reason)) {
        state.SkipWithError(qPrintable(reason));
        return;
    }
    const QList<Line> lines = orderLines(size);
    const OrderPageFixture order(lines, size.batches);
    QSqlDatabase database = db::gConn->database();
    PGconn* connection = libpqConnection(database);
    for (auto _ : state) {
        state.PauseTiming();
        emptyPostingTables();
        state.ResumeTiming();
        // The rows' text is built inside the timed part, as the save builds its statements.
        const CopyRows rows = copyRows(lines, order, size.batches);
        // COPY runs on the same connection as the Qt transaction, so the four loads commit
        // together; the chain stops at the first failure.
        const bool ok = database.transaction() &&
                        copyInto(connection, "PRODH", ProdHColumns, rows.rows(u"PRODH"_qs)) &&
                        copyInto(connection, "PRODI", ProdIColumns, rows.rows(u"PRODI"_qs)) &&
                        copyInto(connection, "PO_H", PoHColumns, rows.rows(u"PO_H"_qs)) &&
                        copyInto(connection, "PO_I", PoIColumns, rows.rows(u"PO_I"_qs)) && database.commit();
        if (!ok) {
            // The skip reports libpq's last error text for the connection.
            state.SkipWithError(PQerrorMessage(connection));
            return;
        }
    }
    if (!holdsTheWholeOrder(size))
        state.SkipWithError("the tables do not hold the order");
    setRowCounters(state, size);
}

void registerOn(const char* engine, Dialect dialect)
{
    // Two shapes, 6 batches of 400 lines and 3 batches of 5,000; names read like
    // BM_SaveOrder/SQLite/6x400.
    for (const OrderSize size : {OrderSize{6, 400}, OrderSize{3, 5000}}) {
        const std::string suffix =
            '/' + std::string(engine) + '/' + std::to_string(size.batches) + 'x' + std::to_string(size.lines);
        // UseRealTime makes wall-clock time the measure, which counts the time spent waiting on
        // the database.
        benchmark::RegisterBenchmark(("BM_SaveOrder" + suffix).c_str(), BM_SaveOrder, dialect, size,
                                     Earlier::None)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_SaveOrderAgain" + suffix).c_str(), BM_SaveOrder, dialect, size,
                                     Earlier::SameOrder)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_PreparedFloor" + suffix).c_str(), BM_PreparedFloor, dialect, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The COPY floor runs only on PostgreSQL.
        if (dialect == Dialect::PostgreSQL)
            benchmark::RegisterBenchmark(("BM_CopyFloor" + suffix).c_str(), BM_CopyFloor, size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set unconditionally here, overriding any platform from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Error records go to a throw-away program folder, and no window waits for a clerk.
    testsupport::ProgramSandbox sandbox;
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    benchmark::Initialize(&argc, argv);
    // PostgreSQL benchmarks are registered first; without a server each one skips with the reason
    // from its store open.
    registerOn("PostgreSQL", Dialect::PostgreSQL);
    registerOn("SQLite", Dialect::SQLite);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
