#include "order/Posting.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "order/OrderGrid.h"
#include "order/PreparedInsert.h"
#include "order/fdPO_H.h"
#include "order/fdPO_I.h"
#include "order/fdPRODH.h"
#include "order/fdPRODI.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace order {

namespace {

using db::basADODB::QuotDate;
using db::basADODB::QuotStr;
using platform::FlexGrid;

constexpr int HeadingRow = 0;
constexpr int FirstRow = 1;
// How often a long batch lets the caller show that the run goes on.
constexpr qint64 ProgressIntervalMs = 50;

QString yyMMdd(const QString& orderDate)
{
    const QDateTime date = db::basADODB::readAsDate(orderDate);
    if (!date.isValid())
        throw platform::RuntimeError(platform::errnum::TypeMismatch, QStringLiteral("Type mismatch"));
    return date.date().toString(QStringLiteral("yyMMdd"));
}

void tellBatchNotOrdered(int batch)
{
    common::clerk().sureShowMsg(u"本批次未訂貨:" + batchTag(batch), QString(), QStringLiteral("N"), nullptr,
                                QStringLiteral("確定"), QStringLiteral("取消"), false);
}

// The cells of a product row that the posting writes, blanks removed, and the place of its
// product among the products of the run.
struct ProductLine {
    double typeNo = 0;
    QString typeName;
    QString itemName;
    QString priceCap;
    QString kpType;
    int product = 0;
};

ProductLine readLine(const FlexGrid& grid, int row)
{
    ProductLine line;
    line.typeNo = leadingNumber(grid.textMatrix(row, col::TypeNo));
    line.typeName = grid.textMatrix(row, col::TypeName).trimmed();
    line.itemName = grid.textMatrix(row, col::ItemName).trimmed();
    line.priceCap = grid.textMatrix(row, col::Price1Cap).trimmed();
    line.kpType = grid.textMatrix(row, col::KPType).trimmed();
    return line;
}

// A product as a posted line and a grid row both name it: the type number as the whole number
// a type number is in the store's tables (a fraction the grid holds went in rounded, as the
// column took it), the name without the blanks a fixed-width column pads it with.
using LineProduct = std::pair<qint64, QString>;

LineProduct lineProduct(const QString& typeNo, const QString& itemName)
{
    return {std::llround(leadingNumber(typeNo)), itemName.trimmed()};
}

// What a run posts, read from the grid once: each batch's sum and lines, the product rows
// that the posted batches write, and the products those rows name.
class OrderToPost {
public:
    struct Line {
        int row;
        double qty;
    };
    struct Batch {
        double sum = 0;          // every row counts, type rows included, as the order sheet adds up
        std::vector<Line> lines; // the product rows with a quantity other than 0, in grid order
    };

    explicit OrderToPost(const FlexGrid& grid)
        : m_batches(batchCount(grid))
    {
        for (int row = FirstRow; row < grid.rows(); ++row) {
            const bool typeRow = isTypeRow(grid, row);
            if (!typeRow)
                m_shown.insert(
                    lineProduct(grid.textMatrix(row, col::TypeNo), grid.textMatrix(row, col::ItemName)));
            for (size_t n = 0; n < m_batches.size(); ++n) {
                const double qty = leadingNumber(grid.textMatrix(row, batchColumn(int(n) + 1)));
                m_batches[n].sum += qty;
                if (!typeRow && qty != 0)
                    m_batches[n].lines.push_back({row, qty});
            }
        }
        for (const Batch& batch : m_batches)
            if (isPosted(batch))
                for (const Line& line : batch.lines)
                    readProductRow(grid, line.row);
    }

    int batches() const { return int(m_batches.size()); }
    const Batch& batch(int n) const { return m_batches[size_t(n) - 1]; }
    static bool isPosted(const Batch& batch) { return batch.sum > 0; }
    const ProductLine& productRow(int row) const { return *m_rows.constFind(row); }
    const std::vector<ProductKey>& products() const { return m_products; }
    // Whether the page shows the product, with or without quantities.
    bool shows(const LineProduct& product) const { return m_shown.contains(product); }

private:
    void readProductRow(const FlexGrid& grid, int row)
    {
        if (m_rows.contains(row))
            return;
        ProductLine line = readLine(grid, row);
        ProductKey key{line.typeNo, line.itemName};
        auto known = m_productIndex.constFind(key);
        if (known == m_productIndex.cend()) {
            known = m_productIndex.insert(key, int(m_products.size()));
            m_products.push_back(std::move(key));
        }
        line.product = *known;
        m_rows.insert(row, line);
    }

    std::vector<Batch> m_batches;
    QHash<int, ProductLine> m_rows;
    std::vector<ProductKey> m_products;
    QHash<ProductKey, int> m_productIndex;
    QSet<LineProduct> m_shown;
};

// What the catalogue adds to a line; a product missing from MENUITEM keeps these defaults.
struct MenuItemFacts {
    QString itemType;
    QString itemCode;
    double price = 0;
};

// The most products one lookup names: every engine takes this many bound values in one
// statement (SQL Server takes about 2,100).
constexpr size_t ProductsPerLookup = 1000;

// Products [first, last) as a table of the statement: their place and type number written as
// numbers, their names bound as values, so that a name is never read as SQL. The embedded
// database names the columns of VALUES itself, as PostgreSQL does; SQL Server wants them named.
QString productTable(const std::vector<ProductKey>& products, size_t first, size_t last, QVariantList& names)
{
    QString rows;
    rows.reserve(qsizetype(last - first) * 24);
    for (size_t i = first; i < last; ++i) {
        rows += (i == first ? u" (" : u", (") + QString::number(i) + u", " +
                db::basADODB::decimalText(products[i].first) + u", ?)";
        names << products[i].second;
    }
    return u"( VALUES" + rows + u" ) AS v" +
           QStringView(db::gDBType == u"SQLITE" ? u" " : u" ( column1 , column2 , column3 ) ");
}

// The catalogue facts of the products [first, last) into `facts`: the database matches each
// product to MENUITEM by its type number and name with its own comparison rules, as a lookup of
// each product would, and the first row of a product wins.
void readFacts(platform::Db& connection, const std::vector<ProductKey>& products, size_t first, size_t last,
               std::vector<MenuItemFacts>& facts)
{
    QVariantList names;
    const QString table = productTable(products, first, last, names);
    platform::Recordset found =
        connection.execute(u"Select v.column1 , m.ItemType , m.ItemCode , m.Price1 From " + table +
                               u"Inner Join MenuItem m On m.TypeNo = v.column2 And m.ItemName = v.column3 ",
                           names);
    std::vector<bool> seen(last - first);
    for (; !found.eof(); found.moveNext()) {
        const qsizetype product = found.value(0).toLongLong();
        if (product < qsizetype(first) || size_t(product) >= last || seen[size_t(product) - first])
            continue;
        seen[size_t(product) - first] = true;
        MenuItemFacts& fact = facts[size_t(product)];
        const QVariant price = found.value(3);
        fact.price = price.isNull() ? 0 : price.toDouble();
        fact.itemType = db::basADODB::fieldText(found.value(1));
        fact.itemCode = db::basADODB::fieldText(found.value(2));
    }
}

// The catalogue facts of every product a run posts, read a thousand products a statement.
std::vector<MenuItemFacts> readFacts(platform::Db& connection, const std::vector<ProductKey>& products)
{
    std::vector<MenuItemFacts> facts(products.size());
    for (size_t first = 0; first < products.size(); first += ProductsPerLookup)
        readFacts(connection, products, first, std::min(products.size(), first + ProductsPerLookup), facts);
    return facts;
}

// The key under which PostgreSQL workstations queue for an order date: posting deletes the
// production rows of a date and batch whatever the store, so one date is posted by one
// workstation at a time. The first half of the key keeps it apart from other programs' locks.
constexpr int OrderDateLockSpace = 0x5A4F5A45; // "ZOZE"

const QString WaitingMessage = QStringLiteral("另一台電腦正在存同一天的訂單,等它存完…");

// The order date's lock was not had: another workstation held it past the bound, or the clerk
// stopped waiting. Its text is the clerk's.
class DateLockNotTaken : public platform::RuntimeError {
public:
    DateLockNotTaken(const QString& text, bool cancelled)
        : platform::RuntimeError(platform::errnum::ProviderFailure, text)
        , m_cancelled(cancelled)
    {}
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled;
};

// A whole posting, every batch of both tables, commits or rolls back as one, so that neither a
// crash nor a failure leaves a mix of two saves; the write lock is taken as it begins, so that
// a second save of the same order date waits for the first and then replaces it whole. The wait
// is bounded and the clerk may stop it, so that a workstation stopped in the middle of its save
// holds no other for long. Rolled back unless committed.
class OrderTransaction {
public:
    OrderTransaction(platform::Db& connection, const QString& orderDate, const PostingWait& waiting)
        : m_connection(connection)
        , m_lockKey(QString::number(OrderDateLockSpace) + u", " + yyMMdd(orderDate))
    {
        try {
            if (!takeWriteLock())
                waitForWriteLock(waiting);
        } catch (...) {
            if (m_open)
                m_connection.rollback();
            throw;
        }
    }
    ~OrderTransaction()
    {
        if (m_open)
            m_connection.rollback();
    }
    OrderTransaction(const OrderTransaction&) = delete;
    OrderTransaction& operator=(const OrderTransaction&) = delete;

    void commit()
    {
        m_connection.commit();
        m_open = false;
    }

private:
    // The embedded database's write lock, and on PostgreSQL the order date's lock, held until the
    // transaction ends; tried without waiting.
    bool takeWriteLock()
    {
        if (!m_open)
            m_open = m_connection.tryBeginWriteTransaction();
        if (!m_open)
            return false;
        return db::gDBType != u"PG_SQL" || m_connection
                                                   .execute(u"SELECT CASE WHEN pg_try_advisory_xact_lock(" +
                                                            m_lockKey + u") THEN 1 ELSE 0 END")
                                                   .value(0)
                                                   .toInt() == 1;
    }

    // Tried again and again while the clerk sees the wait and may cancel it, up to the bound.
    void waitForWriteLock(const PostingWait& waiting)
    {
        if (waiting)
            waiting();
        const int bound = db::basADODB::lockWaitSeconds();
        const QDeadlineTimer deadline(std::chrono::seconds{bound});
        bool locked = false;
        const bool waited = common::clerk().waitCancellable(WaitingMessage, [&] {
            locked = takeWriteLock();
            return !locked && !deadline.hasExpired();
        });
        if (locked)
            return;
        if (!waited)
            throw DateLockNotTaken(QStringLiteral("已取消等候,訂單未存檔"), true);
        throw DateLockNotTaken(
            QStringLiteral("另一台電腦正在存同一天的訂單,等了 %1 秒仍未存完,訂單未存檔").arg(bound), false);
    }

    platform::Db& m_connection;
    QString m_lockKey;
    bool m_open = false;
};

// Tells the caller which step of the posting runs (a batch of one table pair), at the start of
// each step and every so often within a long one.
class ProgressTicker {
public:
    ProgressTicker(const BatchProgress& progress, int steps)
        : m_progress(progress)
        , m_steps(steps)
    {}

    void startStep(int step)
    {
        m_step = step;
        report();
    }
    void tick()
    {
        if (m_progress && m_clock.elapsed() >= ProgressIntervalMs)
            report();
    }

private:
    void report()
    {
        if (!m_progress)
            return;
        m_progress(m_step, m_steps);
        m_clock.start();
    }

    const BatchProgress& m_progress;
    int m_steps;
    int m_step = 0;
    QElapsedTimer m_clock;
};

// How a procedure writes its lines: each with its own insert, or all of a table's lines of the
// run with one statement once every batch has been gone through.
enum class Lines { EachRow, Together };

// The insert of a line table, for rows one by one or kept to be written together.
class LineInsert {
public:
    LineInsert(platform::Db& connection, QStringView table, Lines lines)
    {
        if (lines == Lines::Together)
            m_together.emplace(connection, table);
        else
            m_eachRow.emplace(connection, table);
    }

    TableInsert& rows() { return m_together ? static_cast<TableInsert&>(*m_together) : *m_eachRow; }
    void writeKeptRows()
    {
        if (m_together)
            m_together->write();
    }

private:
    std::optional<PreparedInsert> m_eachRow;
    std::optional<BulkInsert> m_together;
};

// The table pair one procedure writes: its header and line records, kept for the whole run
// and set again for every batch, and their inserts, prepared once for the run.
class BatchWriter {
public:
    virtual ~BatchWriter() = default;
    virtual void startBatch(int batch, const QString& batchHeading) = 0;
    // The batch's tables and the condition that picks its rows from either.
    virtual QString headerTable() const = 0;
    virtual QString lineTable() const = 0;
    virtual QString batchRows() const = 0;
    // The inserts throw; the batch writes their failure once it is rolled back.
    virtual void addHeader() = 0;
    virtual void addLine(int listNo, const ProductLine& line, double qty, const MenuItemFacts& facts) = 0;
    // Writes the lines kept to be written together. Throws.
    virtual void writeKeptLines() = 0;
    // The insert procedures' names, under which their failures are written.
    virtual QString headerProcedure() const = 0;
    virtual QString lineProcedure() const = 0;
    // The status-line messages of a failed insert.
    virtual QString headerFailure() const = 0;
    virtual QString lineFailure() const = 0;
};

// The production tables carry the store parameter StoreID, not the store-code box.
class ProductionWriter final : public BatchWriter {
public:
    ProductionWriter(const PostingInput& input, platform::Db& connection, Lines lines)
        : m_input(input)
        , m_headInsert(connection, u"PRODH")
        , m_lineInsert(connection, u"PRODI", lines)
    {}

    void startBatch(int batch, const QString& batchHeading) override
    {
        m_head.OPDate = m_input.orderDate;
        m_head.ProdID = productionBatchID(m_input.orderDate, batch);
        m_head.ProdTime = batchHeading;
        m_head.Remark.clear();
        m_head.StoreID = m_input.storeParameterID;
        m_head.UserID.clear();
        m_head.POSID = m_input.posID;
    }

    QString headerTable() const override { return QStringLiteral("ProdH"); }
    QString lineTable() const override { return QStringLiteral("ProdI"); }
    QString batchRows() const override
    {
        return u" Where OPDate = " + QuotDate(m_head.OPDate) + u"   And ProdID = " + QuotStr(m_head.ProdID);
    }

    void addHeader() override { fdPRODH::ADD_PRODH(m_head, m_headInsert); }

    void addLine(int listNo, const ProductLine& line, double qty, const MenuItemFacts& facts) override
    {
        m_line.OPDate = m_head.OPDate;
        m_line.ProdID = m_head.ProdID;
        m_line.ProdTime = m_head.ProdTime;
        m_line.ListNo = listNo;
        m_line.ItemName = line.itemName;
        m_line.TypeNo = line.typeNo;
        m_line.ItemCode.clear();
        m_line.ItemType = facts.itemType;
        m_line.Price = facts.price;
        m_line.Qty = qty;
        m_line.Amt = facts.price * qty;
        m_line.PriceType = QStringLiteral("1");
        m_line.PriceCap.clear();
        m_line.Remark.clear();
        m_line.POSID = m_head.POSID;
        m_line.StoreID = m_head.StoreID;
        fdPRODI::ADD_PRODI(m_line, m_lineInsert.rows());
    }
    void writeKeptLines() override { m_lineInsert.writeKeptRows(); }

    QString headerProcedure() const override { return QStringLiteral("ADD_PRODH"); }
    QString lineProcedure() const override { return QStringLiteral("ADD_PRODI"); }
    QString headerFailure() const override { return u"轉入生產記錄失敗,批次號:" + m_head.ProdID; }
    QString lineFailure() const override { return QStringLiteral("轉入生產記錄失敗..."); }

private:
    const PostingInput& m_input;
    fdPRODH::PRODH_REC m_head;
    fdPRODI::PRODI_REC m_line;
    PreparedInsert m_headInsert;
    LineInsert m_lineInsert;
};

// The purchase orders carry the store code of the store-code box.
class PurchaseOrderWriter final : public BatchWriter {
public:
    PurchaseOrderWriter(const PostingInput& input, platform::Db& connection, Lines lines)
        : m_input(input)
        , m_headInsert(connection, u"PO_H")
        , m_lineInsert(connection, u"PO_I", lines)
    {}

    void startBatch(int batch, const QString& batchHeading) override
    {
        m_orderNo = orderNumber(m_input.orderDate, m_input.storeCode, batch);
        m_batchHeading = batchHeading;
    }

    QString headerTable() const override { return QStringLiteral("po_h"); }
    QString lineTable() const override { return QStringLiteral("po_i"); }
    QString batchRows() const override { return u" Where OrderNo = " + QuotStr(m_orderNo); }

    void addHeader() override
    {
        m_head.SourceID = m_input.storeCode;
        m_head.OrderType = QStringLiteral("1");
        m_head.OrderNo = m_orderNo;
        m_head.OrderDate = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        m_head.PayType = QStringLiteral("SO");
        m_head.ShipDate = m_input.orderDate;
        m_head.ShipTime = m_batchHeading;
        m_head.MiscAmt = 0;
        m_head.Amt = 0;
        m_head.PayedAmt = 0;
        m_head.POSID = m_input.posID;
        m_head.StoreID = m_input.storeCode;
        fdPO_H::ADD_PO_H(m_head, m_headInsert);
        copyHeaderIntoLine();
    }

    void addLine(int listNo, const ProductLine& line, double qty, const MenuItemFacts& facts) override
    {
        m_line.ListNo = listNo;
        m_line.TypeNo = line.typeNo;
        m_line.TypeName = line.typeName;
        m_line.ItemName = line.itemName;
        m_line.Price = facts.price;
        m_line.PriceType.clear();
        m_line.PriceCap = line.priceCap;
        m_line.Qty = qty;
        m_line.Amt = facts.price * qty;
        m_line.KPType = line.kpType;
        m_line.ItemType = facts.itemType;
        m_line.ItemCode = facts.itemCode;
        fdPO_I::ADD_PO_I(m_line, m_lineInsert.rows());
    }
    void writeKeptLines() override { m_lineInsert.writeKeptRows(); }

    QString headerProcedure() const override { return QStringLiteral("ADD_PO_H"); }
    QString lineProcedure() const override { return QStringLiteral("ADD_PO_I"); }
    QString headerFailure() const override { return u"轉入訂單記錄失敗,訂單號:" + m_orderNo; }
    QString lineFailure() const override { return headerFailure(); }

private:
    void copyHeaderIntoLine()
    {
        m_line.SourceID = m_head.SourceID;
        m_line.OrderType = m_head.OrderType;
        m_line.OrderNo = m_head.OrderNo;
        m_line.OrderDate = m_head.OrderDate;
        m_line.AreaCode = m_head.AreaCode;
        m_line.ShipDate = m_head.ShipDate;
        m_line.ShipTime = m_head.ShipTime;
        m_line.PayType = m_head.PayType;
        m_line.POSID = m_head.POSID;
        m_line.StoreID = m_head.StoreID;
    }

    const PostingInput& m_input;
    QString m_orderNo;
    QString m_batchHeading;
    fdPO_H::PO_H_REC m_head;
    fdPO_I::PO_I_REC m_line;
    PreparedInsert m_headInsert;
    LineInsert m_lineInsert;
};

// A posting procedure: its error-log name and the table pair it writes.
struct Procedure {
    const char16_t* name;
    std::unique_ptr<BatchWriter> (*writer)(const PostingInput&, platform::Db&, Lines);
};

template <class Writer>
std::unique_ptr<BatchWriter> makeWriter(const PostingInput& input, platform::Db& connection, Lines lines)
{
    return std::make_unique<Writer>(input, connection, lines);
}

const Procedure Production{u"fmZOZE_WriteProd", &makeWriter<ProductionWriter>};
const Procedure PurchaseOrders{u"fmZOZE_WritePO", &makeWriter<PurchaseOrderWriter>};

// Where a posting stopped: the batch, the name the failure is written under, the status-line
// message of a refused insert or a lock not had, and the error; the clerk who stopped the wait
// gets no error box.
struct Failure {
    int batch = 0;
    QString procedure;
    QString statusLine;
    std::exception_ptr error;
    bool quiet = false;
    bool changedSinceRecall = false;
};

// The procedures' runs over the batches in one transaction: the order as read from the grid,
// the catalogue facts of its products (read with the first batch that posts) and the progress.
class PostingRun {
public:
    PostingRun(const PostingInput& input, platform::Db& connection, const BatchProgress& progress,
               int procedures)
        : m_input(input)
        , m_order(*input.grid)
        , m_connection(connection)
        , m_progress(progress, procedures * m_order.batches())
        , m_linesTogether(input.linesTogether && db::gDBType == u"PG_SQL")
    {}

    // The empty batches are told before the posting begins, so that no lock is held while the
    // clerk reads their notices; the progress names the step each notice stands for.
    void tellEmptyBatches(int procedures)
    {
        for (int procedure = 0; procedure < procedures; ++procedure)
            for (int batch = 1; batch <= m_order.batches(); ++batch)
                if (!OrderToPost::isPosted(m_order.batch(batch))) {
                    m_progress.startStep(procedure * m_order.batches() + batch);
                    tellBatchNotOrdered(batch);
                }
    }

    // Posts the procedures' batches in one transaction. Nothing is written when it fails, and
    // the transaction has ended before the failure is returned.
    std::optional<Failure> post(std::initializer_list<Procedure> procedures, const QString& entry,
                                const PostingWait& waiting, QByteArray& postedNow)
    {
        Failure failure{0, entry, {}, {}, false};
        try {
            OrderTransaction transaction(m_connection, m_input.orderDate, waiting);
            if (m_input.watch && m_input.watch->recalled &&
                readPostedOrder(m_connection, m_input.orderDate).fingerprint() != *m_input.watch->recalled) {
                Failure changed{0, entry, {}, {}};
                changed.changedSinceRecall = true;
                return changed;
            }
            int step = 0;
            for (const Procedure& procedure : procedures) {
                failure.procedure = QString::fromUtf16(procedure.name);
                if (std::optional<Failure> refused = postProcedure(procedure, step, failure.batch))
                    return refused;
            }
            failure = {0, entry, {}, {}, false};
            if (m_input.watch)
                postedNow = readPostedOrder(m_connection, m_input.orderDate).fingerprint();
            transaction.commit();
            return std::nullopt;
        } catch (const DateLockNotTaken& notTaken) {
            return Failure{0, entry, notTaken.description(), std::current_exception(), notTaken.cancelled()};
        } catch (...) {
            failure.error = std::current_exception();
            return failure;
        }
    }

private:
    // One procedure's batches. Where the lines go together, a failure anywhere sends the
    // procedure back to where it began and through again line by line, which finds the batch
    // and the insert that fail and tells them as a line-by-line posting always has.
    std::optional<Failure> postProcedure(const Procedure& procedure, int& step, int& batch)
    {
        if (m_linesTogether) {
            const int firstStep = step;
            const std::unique_ptr<BatchWriter> writer =
                procedure.writer(m_input, m_connection, Lines::Together);
            m_connection.execute(QStringLiteral("SAVEPOINT order_lines"));
            const std::optional<std::exception_ptr> failed = postTogether(*writer, step, batch);
            if (!failed) {
                m_connection.execute(QStringLiteral("RELEASE SAVEPOINT order_lines"));
                return std::nullopt;
            }
            goBackTo(QStringLiteral("order_lines"), *failed);
            step = firstStep;
        }
        const std::unique_ptr<BatchWriter> writer = procedure.writer(m_input, m_connection, Lines::EachRow);
        return postBatches(*writer, step, batch);
    }

    // The lines are written once every batch has its header. What failed, if anything: the
    // error, or none for a refused insert.
    std::optional<std::exception_ptr> postTogether(BatchWriter& writer, int& step, int& batch)
    {
        try {
            if (postBatches(writer, step, batch))
                return std::exception_ptr();
            writer.writeKeptLines();
            return std::nullopt;
        } catch (...) {
            return std::current_exception();
        }
    }

    // A connection that cannot go back to the savepoint is lost: the failure that lost it is
    // the one to tell, not the refused step back.
    void goBackTo(const QString& savepoint, const std::exception_ptr& failure)
    {
        try {
            m_connection.execute(u"ROLLBACK TO SAVEPOINT " + savepoint);
        } catch (...) {
            if (failure)
                std::rethrow_exception(failure);
            throw;
        }
    }

    // What earlier saves posted of the batch: the lines of the products the page shows, and the
    // header unless lines stay under it. A line whose product the page does not show (a
    // workstation whose catalogue leaves a department out, a product since taken off the list)
    // stays as it was, so that a save never removes what the clerk could not see.
    void removeEarlierRows(const BatchWriter& writer, bool posted)
    {
        const QString where = writer.batchRows();
        QStringList kept;
        for (platform::Recordset lines = m_connection.execute(u"Select RNo , TypeNo , ItemName From " +
                                                              writer.lineTable() + u' ' + where);
             !lines.eof(); lines.moveNext()) {
            if (!m_order.shows(lineProduct(db::basADODB::fieldText(lines.value(1)),
                                           db::basADODB::fieldText(lines.value(2)))))
                kept << db::basADODB::fieldText(lines.value(0));
        }
        if (posted || kept.isEmpty())
            m_connection.execute(u"Delete from " + writer.headerTable() + u' ' + where);
        m_connection.execute(
            u"Delete from " + writer.lineTable() + u' ' + where +
            (kept.isEmpty() ? QString() : u"   And RNo Not In (" + kept.join(u" , ") + u')'));
    }

    std::optional<Failure> postBatches(BatchWriter& writer, int& step, int& batch)
    {
        for (batch = 1; batch <= m_order.batches(); ++batch) {
            m_progress.startStep(++step);
            if (std::optional<Failure> refused = postBatch(writer, batch))
                return refused;
        }
        batch = m_order.batches();
        return std::nullopt;
    }

    static std::exception_ptr attempt(const std::function<void()>& insert)
    {
        try {
            insert();
            return {};
        } catch (...) {
            return std::current_exception();
        }
    }

    // Replaces one batch of the writer's tables; an empty batch only loses what an earlier save
    // posted, so that the database holds the page. A refused insert is returned with its name
    // and message; any other failure throws on.
    std::optional<Failure> postBatch(BatchWriter& writer, int batch)
    {
        writer.startBatch(batch, m_input.grid->textMatrix(HeadingRow, batchColumn(batch)));
        const bool posted = OrderToPost::isPosted(m_order.batch(batch));
        removeEarlierRows(writer, posted);
        if (!posted)
            return std::nullopt;
        if (std::exception_ptr error = attempt([&] { writer.addHeader(); }))
            return Failure{batch, writer.headerProcedure(), writer.headerFailure(), error, false};
        if (!m_facts)
            m_facts = readFacts(m_connection, m_order.products());
        int listNo = 0;
        for (const OrderToPost::Line& line : m_order.batch(batch).lines) {
            const ProductLine& product = m_order.productRow(line.row);
            const MenuItemFacts& facts = (*m_facts)[size_t(product.product)];
            ++listNo;
            if (std::exception_ptr error = attempt([&] { writer.addLine(listNo, product, line.qty, facts); }))
                return Failure{batch, writer.lineProcedure(), writer.lineFailure(), error, false};
            m_progress.tick();
        }
        return std::nullopt;
    }

    const PostingInput& m_input;
    OrderToPost m_order;
    platform::Db& m_connection;
    ProgressTicker m_progress;
    const bool m_linesTogether;
    std::optional<std::vector<MenuItemFacts>> m_facts;
};

// The failure is written only now that the posting is rolled back, so that no lock is held
// while the clerk reads the box.
PostingResult failed(const Failure& failure)
{
    PostingResult result;
    result.posted = false;
    if (failure.changedSinceRecall) {
        result.changedSinceRecall = true;
        return result;
    }
    const platform::RuntimeError why = common::currentError(failure.error);
    if (failure.quiet)
        common::LogErrorQuiet(failure.procedure, why);
    else
        common::LogError(failure.procedure, why);
    result.failedBatch = failure.batch;
    result.statusLine = failure.statusLine;
    result.reason = why.description();
    result.procedure = failure.procedure;
    return result;
}

PostingResult postInOneTransaction(const PostingInput& input, platform::Db& connection,
                                   std::initializer_list<Procedure> procedures, const QString& entry,
                                   const BatchProgress& progress, const PostingWait& waiting)
{
    std::optional<Failure> failure;
    QByteArray postedNow;
    try {
        PostingRun run(input, connection, progress, int(procedures.size()));
        run.tellEmptyBatches(int(procedures.size()));
        failure = run.post(procedures, entry, waiting, postedNow);
    } catch (...) {
        failure = Failure{0, entry, {}, std::current_exception(), false};
    }
    if (failure)
        return failed(*failure);
    PostingResult result;
    result.postedNow = postedNow;
    return result;
}

} // namespace

QByteArray PostedOrder::fingerprint() const
{
    std::vector<const PostedLine*> sorted;
    sorted.reserve(lines.size());
    for (const PostedLine& line : lines)
        sorted.push_back(&line);
    std::sort(sorted.begin(), sorted.end(), [](const PostedLine* one, const PostedLine* other) {
        return std::tie(one->batch, one->product, one->qty) <
               std::tie(other->batch, other->product, other->qty);
    });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(found ? QByteArrayView("found\n") : QByteArrayView("none\n"));
    for (const PostedLine* line : sorted)
        hash.addData(QStringLiteral("%1\t%2\t%3\t%4\n")
                         .arg(line->batch)
                         .arg(decimalText(line->product.first), line->product.second, decimalText(line->qty))
                         .toUtf8());
    return hash.result();
}

PostedOrder readPostedOrder(platform::Db& connection, const QString& orderDate)
{
    using db::basADODB::fieldText;
    platform::Recordset records =
        connection.execute(u"Select h.OrderNo , i.TypeNo , i.ItemName , i.Qty from PO_H h "_qs +
                           u" Left Join PO_I i on i.OrderNo = h.OrderNo " + u" where h.ShipDate = " +
                           QuotDate(orderDate) + u"   And h.OrderType = '1' " + u"   And h.PayType = 'SO' ");
    PostedOrder order;
    for (; !records.eof(); records.moveNext()) {
        order.found = true;
        const int batch = batchOfOrderNumber(fieldText(records.value(0)));
        if (records.isNull(2))
            continue; // an order without lines
        order.lines.push_back(
            {batch,
             {leadingNumber(fieldText(records.value(1))), fieldText(records.value(2)).trimmed()},
             leadingNumber(fieldText(records.value(3)))});
    }
    return order;
}

QString batchTag(int batch)
{
    return u'-' + QString::number(batch);
}

QString orderNumber(const QString& orderDate, const QString& storeCode, int batch)
{
    return yyMMdd(orderDate) + u'S' + storeCode + batchTag(batch);
}

QString productionBatchID(const QString& orderDate, int batch)
{
    return u'P' + yyMMdd(orderDate) + u'S' + QStringLiteral("%1").arg(batch, 2, 10, QLatin1Char('0'));
}

PostingResult WriteProd(const PostingInput& input, platform::Db& connection, const BatchProgress& progress)
{
    return postInOneTransaction(input, connection, {Production}, QString::fromUtf16(Production.name),
                                progress, {});
}

PostingResult WritePO(const PostingInput& input, platform::Db& connection, const BatchProgress& progress)
{
    return postInOneTransaction(input, connection, {PurchaseOrders}, QString::fromUtf16(PurchaseOrders.name),
                                progress, {});
}

PostingResult PostOrder(const PostingInput& input, platform::Db& connection, const BatchProgress& progress,
                        const PostingWait& waiting)
{
    const QString entry = QStringLiteral("fmZOZE_PostOrder");
    try {
        connection.reopenIfLost();
    } catch (...) {
        return failed({0, entry, {}, std::current_exception(), false});
    }
    return postInOneTransaction(input, connection, {Production, PurchaseOrders}, entry, progress, waiting);
}

} // namespace order
