#include "order/Posting.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "order/InsertText.h"
#include "order/OrderGrid.h"
#include "order/fdPO_H.h"
#include "order/fdPO_I.h"
#include "order/fdPRODH.h"
#include "order/fdPRODI.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"

#include <QDate>
#include <QHash>
#include <exception>
#include <functional>

namespace order {

namespace {

using db::basADODB::QuotDate;
using db::basADODB::QuotStr;
using platform::FlexGrid;

constexpr int HeadingRow = 0;
constexpr int FirstRow = 1;

QString yyMMdd(const QString& orderDate)
{
    const QDateTime date = db::basADODB::readAsDate(orderDate);
    if (!date.isValid())
        throw platform::RuntimeError(platform::errnum::TypeMismatch, QStringLiteral("Type mismatch"));
    return date.date().toString(QStringLiteral("yyMMdd"));
}

// Every row counts towards the batch's sum, type rows included, as the order sheet adds up.
double batchSum(const FlexGrid& grid, int column)
{
    double sum = 0;
    for (int row = FirstRow; row < grid.rows(); ++row)
        sum += leadingNumber(grid.textMatrix(row, column));
    return sum;
}

void tellBatchNotOrdered(int batch)
{
    common::clerk().sureShowMsg(u"本批次未訂貨:" + batchTag(batch), QString(), QStringLiteral("N"), nullptr,
                                QStringLiteral("確定"), QStringLiteral("取消"), false);
}

// The cells of a product row that the posting writes, blanks removed.
struct ProductLine {
    double typeNo = 0;
    QString typeName;
    QString itemName;
    QString priceCap;
    QString kpType;
    double qty = 0;
};

ProductLine readLine(const FlexGrid& grid, int row, double qty)
{
    ProductLine line;
    line.typeNo = leadingNumber(grid.textMatrix(row, col::TypeNo));
    line.typeName = grid.textMatrix(row, col::TypeName).trimmed();
    line.itemName = grid.textMatrix(row, col::ItemName).trimmed();
    line.priceCap = grid.textMatrix(row, col::Price1Cap).trimmed();
    line.kpType = grid.textMatrix(row, col::KPType).trimmed();
    line.qty = qty;
    return line;
}

// What the catalogue adds to a line; a product missing from MENUITEM keeps these defaults.
struct MenuItemFacts {
    QString itemType;
    QString itemCode;
    double price = 0;
};

// The catalogue facts of the products a procedure run posts. A product ordered in several
// batches is looked up once per run: the catalogue does not change while an order is saved,
// and the lookups were most of the statements a save sent.
class ProductFacts {
public:
    const MenuItemFacts& of(platform::Db& connection, const ProductLine& line)
    {
        const Key key{line.typeNo, line.itemName};
        auto found = m_known.find(key);
        if (found == m_known.end())
            found = m_known.insert(key, lookUp(connection, line));
        return *found;
    }

private:
    using Key = std::pair<double, QString>;

    static MenuItemFacts lookUp(platform::Db& connection, const ProductLine& line)
    {
        // The type number goes in as the number read from the cell, never as the cell's text.
        const platform::Recordset found =
            connection.execute(u"Select ItemType , ItemCode , Price1 from MenuItem  Where TypeNo = " +
                               decimalText(line.typeNo) + u" And ItemName = " + QuotStr(line.itemName));
        MenuItemFacts facts;
        if (found.eof())
            return facts;
        const QVariant price = found.value(QStringLiteral("Price1"));
        facts.price = price.isNull() ? 0 : price.toDouble();
        facts.itemType = db::basADODB::fieldText(found.value(QStringLiteral("ItemType")));
        facts.itemCode = db::basADODB::fieldText(found.value(QStringLiteral("ItemCode")));
        return facts;
    }

    QHash<Key, MenuItemFacts> m_known;
};

// A batch's delete and inserts succeed or fail together, so that a failure leaves the batch as
// the previous save wrote it instead of half deleted. Rolled back unless committed.
class BatchTransaction {
public:
    explicit BatchTransaction(platform::Db& connection)
        : m_connection(connection)
    {
        m_connection.beginTransaction();
    }
    ~BatchTransaction()
    {
        if (m_open)
            m_connection.rollback();
    }
    BatchTransaction(const BatchTransaction&) = delete;
    BatchTransaction& operator=(const BatchTransaction&) = delete;

    void commit()
    {
        m_connection.commit();
        m_open = false;
    }

private:
    platform::Db& m_connection;
    bool m_open = true;
};

// The table pair one procedure writes: its header and line records, kept for the whole run
// and set again for every batch.
class BatchWriter {
public:
    virtual ~BatchWriter() = default;
    virtual void startBatch(int batch, const QString& batchHeading) = 0;
    virtual void deleteEarlierRows(platform::Db& connection) = 0;
    // The inserts throw; the batch writes their failure once it is rolled back.
    virtual void addHeader(platform::Db& connection) = 0;
    virtual void addLine(platform::Db& connection, int listNo, const ProductLine& line,
                         const MenuItemFacts& facts) = 0;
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
    explicit ProductionWriter(const PostingInput& input)
        : m_input(input)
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

    void deleteEarlierRows(platform::Db& connection) override
    {
        const QString where =
            u" Where OPDate = " + QuotDate(m_head.OPDate) + u"   And ProdID = " + QuotStr(m_head.ProdID);
        connection.execute(u"Delete from ProdH " + where);
        connection.execute(u"Delete from ProdI " + where);
    }

    void addHeader(platform::Db& connection) override { fdPRODH::ADD_PRODH(m_head, connection); }

    void addLine(platform::Db& connection, int listNo, const ProductLine& line,
                 const MenuItemFacts& facts) override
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
        m_line.Qty = line.qty;
        m_line.Amt = facts.price * line.qty;
        m_line.PriceType = QStringLiteral("1");
        m_line.PriceCap.clear();
        m_line.Remark.clear();
        m_line.POSID = m_head.POSID;
        m_line.StoreID = m_head.StoreID;
        fdPRODI::ADD_PRODI(m_line, connection);
    }

    QString headerProcedure() const override { return QStringLiteral("ADD_PRODH"); }
    QString lineProcedure() const override { return QStringLiteral("ADD_PRODI"); }
    QString headerFailure() const override { return u"轉入生產記錄失敗,批次號:" + m_head.ProdID; }
    QString lineFailure() const override { return QStringLiteral("轉入生產記錄失敗..."); }

private:
    const PostingInput& m_input;
    fdPRODH::PRODH_REC m_head;
    fdPRODI::PRODI_REC m_line;
};

// The purchase orders carry the store code of the store-code box.
class PurchaseOrderWriter final : public BatchWriter {
public:
    explicit PurchaseOrderWriter(const PostingInput& input)
        : m_input(input)
    {}

    void startBatch(int batch, const QString& batchHeading) override
    {
        m_orderNo = orderNumber(m_input.orderDate, m_input.storeCode, batch);
        m_batchHeading = batchHeading;
    }

    void deleteEarlierRows(platform::Db& connection) override
    {
        const QString where = u" Where OrderNo = " + QuotStr(m_orderNo);
        connection.execute(u"Delete from po_h " + where);
        connection.execute(u"Delete from po_i " + where);
    }

    void addHeader(platform::Db& connection) override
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
        fdPO_H::ADD_PO_H(m_head, connection);
        copyHeaderIntoLine();
    }

    void addLine(platform::Db& connection, int listNo, const ProductLine& line,
                 const MenuItemFacts& facts) override
    {
        m_line.ListNo = listNo;
        m_line.TypeNo = line.typeNo;
        m_line.TypeName = line.typeName;
        m_line.ItemName = line.itemName;
        m_line.Price = facts.price;
        m_line.PriceType.clear();
        m_line.PriceCap = line.priceCap;
        m_line.Qty = line.qty;
        m_line.Amt = facts.price * line.qty;
        m_line.KPType = line.kpType;
        m_line.ItemType = facts.itemType;
        m_line.ItemCode = facts.itemCode;
        fdPO_I::ADD_PO_I(m_line, connection);
    }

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
};

enum class FailedInsert { None, Header, Line };

std::exception_ptr attempt(const std::function<void()>& insert)
{
    try {
        insert();
        return {};
    } catch (...) {
        return std::current_exception();
    }
}

// Replaces one batch in its transaction. A failed insert ends the batch rolled back and is
// named in the result with its error; any other failure throws on, past the rollback.
FailedInsert replaceBatch(platform::Db& connection, const FlexGrid& grid, int column, BatchWriter& writer,
                          ProductFacts& products, std::exception_ptr& error)
{
    BatchTransaction transaction(connection);
    writer.deleteEarlierRows(connection);
    if ((error = attempt([&] { writer.addHeader(connection); })))
        return FailedInsert::Header;
    int listNo = 0;
    for (int row = FirstRow; row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        const double qty = leadingNumber(grid.textMatrix(row, column));
        if (qty == 0)
            continue;
        ++listNo;
        const ProductLine line = readLine(grid, row, qty);
        const MenuItemFacts& facts = products.of(connection, line);
        if ((error = attempt([&] { writer.addLine(connection, listNo, line, facts); })))
            return FailedInsert::Line;
    }
    transaction.commit();
    return FailedInsert::None;
}

// A failed insert is written once its batch is rolled back, so that no lock is held while the
// clerk reads the box.
PostingResult postBatch(platform::Db& connection, const FlexGrid& grid, int batch, BatchWriter& writer,
                        ProductFacts& products)
{
    std::exception_ptr error;
    const FailedInsert failed = replaceBatch(connection, grid, batchColumn(batch), writer, products, error);
    if (failed == FailedInsert::None)
        return {};
    const bool header = failed == FailedInsert::Header;
    const platform::RuntimeError why = common::currentError(error);
    common::LogError(header ? writer.headerProcedure() : writer.lineProcedure(), why);
    return {false, batch, header ? writer.headerFailure() : writer.lineFailure(), why.description()};
}

// Any failure but a refused insert is written under the procedure's own name, without a
// status-line message.
PostingResult postBatches(const PostingInput& input, platform::Db& connection, BatchWriter& writer,
                          const QString& procedure)
{
    const FlexGrid& grid = *input.grid;
    int batch = 0;
    try {
        ProductFacts products;
        for (batch = 1; batch <= batchCount(grid); ++batch) {
            const int column = batchColumn(batch);
            writer.startBatch(batch, grid.textMatrix(HeadingRow, column));
            if (batchSum(grid, column) <= 0) {
                tellBatchNotOrdered(batch);
                continue;
            }
            PostingResult result = postBatch(connection, grid, batch, writer, products);
            if (!result.posted)
                return result;
        }
        return {};
    } catch (...) {
        const platform::RuntimeError why = common::currentError(std::current_exception());
        common::LogError(procedure, why);
        return {false, batch, QString(), why.description()};
    }
}

} // namespace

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

PostingResult WriteProd(const PostingInput& input, platform::Db& connection)
{
    ProductionWriter writer(input);
    return postBatches(input, connection, writer, QStringLiteral("fmZOZE_WriteProd"));
}

PostingResult WritePO(const PostingInput& input, platform::Db& connection)
{
    PurchaseOrderWriter writer(input);
    return postBatches(input, connection, writer, QStringLiteral("fmZOZE_WritePO"));
}

} // namespace order
