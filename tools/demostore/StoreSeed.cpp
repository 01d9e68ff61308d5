/*
 * Writes a StoreContent into the store tables as batched multi-row INSERT statements, all inside
 * one transaction, so a failure leaves none of the rows behind. Values become SQL literals here:
 * text goes through QuotStr, amounts through number(), and days and moments take the
 * slash-separated forms the schema's Day and Moment columns hold. The tables must already exist,
 * and no insert lists RNo, so the engine numbers those rows itself. createStore creates the tables
 * and then seeds them; createSqliteStore does the same on a new file and returns the connection
 * string to it.
 */
#include "demostore/StoreSeed.h"

#include "db/basADODB.h"
#include "platform/Db.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace demostore {

namespace {

using db::basADODB::QuotStr;

// Many rows per statement: a benchmark catalogue with its week of sales is a hundred thousand rows.
constexpr int RowsPerStatement = 250;

QString dayLiteral(const QDate& day)
{
    // A day is written with a midnight time, like every date the workstation writes: "yyyy/MM/dd
    // 00:00:00" in quotes.
    return u'\'' + day.toString(QStringLiteral("yyyy/MM/dd")) + u" 00:00:00'";
}

QString momentLiteral(const QDateTime& moment)
{
    return u'\'' + moment.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'\'';
}

QString number(double value)
{
    // Up to 15 significant digits with no trailing zeros: 12.5 stays "12.5" and 45.0 becomes "45".
    // Values below 1e15 never take an exponent.
    return QString::number(value, 'g', 15);
}

// Collects the rows of one table and sends them as multi-row inserts.
class RowWriter {
public:
    // The column list must match the order of the values that each add call is given.
    RowWriter(platform::Db& db, const char* table, const char* columns)
        : m_db(db)
        , m_head(u"INSERT INTO " + QLatin1String(table) + u" (" + QLatin1String(columns) + u") VALUES ")
    {}
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Each call sends a statement once 250 rows have piled up. The remainder is sent only by
    // flush, since the destructor does not flush. With 600 rows, for example, add sends two
    // statements of 250 and flush sends the last 100.
    void add(const QStringList& values)
    {
        m_rows << u'(' + values.join(QStringLiteral(", ")) + u')';
        if (m_rows.size() == RowsPerStatement)
            flush();
    }

    void flush()
    {
        // An INSERT needs at least one row, so an empty flush sends nothing; this lets the writers
        // call flush even for an empty list.
        if (m_rows.isEmpty())
            return;
        m_db.execute(m_head + m_rows.join(QStringLiteral(", ")));
        m_rows.clear();
    }

private:
    platform::Db& m_db;
    QString m_head;
    QStringList m_rows;
};

void writeTypes(platform::Db& db, const QList<MenuTypeRow>& types)
{
    RowWriter writer(db, "MENUTYPE", "TypeNo, TypeName, Price1Cap, Price2Cap, Price3Cap, Remark");
    for (const MenuTypeRow& type : types)
        writer.add({QString::number(type.typeNo), QuotStr(type.typeName), QuotStr(type.price1Cap),
                    QuotStr(type.price2Cap), QuotStr(type.price3Cap), QuotStr(type.remark)});
    writer.flush();
}

void writeItems(platform::Db& db, const QList<MenuItemRow>& items)
{
    RowWriter writer(db, "MENUITEM",
                     "TypeNo, ItemNo, ItemName, Price1, Price2, Price3, KPType, ItemType, ItemCode, Remark");
    for (const MenuItemRow& item : items)
        writer.add({QString::number(item.typeNo), QString::number(item.itemNo), QuotStr(item.itemName),
                    number(item.price1), number(item.price2), number(item.price3), QuotStr(item.kpType),
                    QuotStr(item.itemType), QuotStr(item.itemCode), QStringLiteral("''")});
    writer.flush();
}

void writeCodes(platform::Db& db, const QList<CodeRow>& codes, const QDateTime& setUp)
{
    RowWriter writer(db, "xxCODE", "CodeType, Code, Dscp, FileDate");
    for (const CodeRow& code : codes)
        writer.add({QuotStr(code.codeType), QuotStr(code.code), QuotStr(code.dscp), momentLiteral(setUp)});
    writer.flush();
}

void writeParams(platform::Db& db, const QList<ParamRow>& params, const QDateTime& setUp)
{
    RowWriter writer(db, "xxPARAM", "ParamID, ParamValue, Remark, FileDate, UpdDate");
    for (const ParamRow& param : params)
        writer.add({QuotStr(param.paramID), QuotStr(param.paramValue), QuotStr(param.remark),
                    momentLiteral(setUp), momentLiteral(setUp)});
    writer.flush();
}

void writeTimePeriods(platform::Db& db, const QList<TimePeriodRow>& periods)
{
    RowWriter writer(db, "RPTTIMESET", "ListNo, RptTimeName, TimeB, TimeE, Remark");
    for (const TimePeriodRow& period : periods)
        writer.add({QString::number(period.listNo), QuotStr(period.rptTimeName), QuotStr(period.timeB),
                    QuotStr(period.timeE), QuotStr(period.remark)});
    writer.flush();
}

// Production is posted the evening before its day, the way the order page posts it.
void writeProduction(platform::Db& db, const QList<ProdBatchRow>& production, const QString& storeID)
{
    const QString posID = QuotStr(QString::fromUtf16(ProductionPOSID));
    const QString empty = QStringLiteral("''");
    RowWriter heads(db, "PRODH", "OPDate, ProdID, ProdTime, Remark, UserID, POSID, StoreID, FileDate");
    RowWriter lines(
        db, "PRODI",
        "OPDate, ProdID, ProdTime, ListNo, ItemName, TypeNo, ItemCode, ItemType, Price, Qty, Amt, "
        "PriceType, PriceCap, Remark, POSID, StoreID, FileDate");
    for (const ProdBatchRow& batch : production) {
        const QString opDate = dayLiteral(batch.opDate);
        // The posting time is 20:00 on the day before the batch's day, so a batch of day D carries
        // FileDate "D-1 20:00:00".
        const QString posted = momentLiteral(QDateTime(batch.opDate.addDays(-1), QTime(20, 0)));
        heads.add({opDate, QuotStr(batch.prodID), QuotStr(batch.prodTime), empty, empty, posID,
                   QuotStr(storeID), posted});
        for (const ProdLineRow& line : batch.lines)
            lines.add({opDate, QuotStr(batch.prodID), QuotStr(batch.prodTime), QString::number(line.listNo),
                       QuotStr(line.itemName), QString::number(line.typeNo), empty, QuotStr(line.itemType),
                       number(line.price), QString::number(line.qty), number(line.price * line.qty),
                       QStringLiteral("'1'"), empty, empty, posID, QuotStr(storeID), posted});
    }
    // Both writers must be flushed, or the last fewer than 250 rows of each table would never be
    // sent.
    heads.flush();
    lines.flush();
}

void writeSales(platform::Db& db, const QList<SaleRow>& sales, const QString& storeID)
{
    const QString posID = QuotStr(QString::fromUtf16(SalesPOSID));
    RowWriter writer(
        db, "ORDERI",
        "OrderNo, ListNo, OrderDate, OrderTime, TypeNo, ItemName, Price, Qty, Amt, POSID, StoreID, "
        "FileDate");
    for (const SaleRow& sale : sales) {
        // A sale's FileDate is its own ring-up moment: orderTime "11:42" becomes "11:42:00" on the
        // order date.
        const QDateTime rungUp(sale.orderDate, QTime::fromString(sale.orderTime, QStringLiteral("HH:mm")));
        // ListNo is always 1, because each seeded sale is a check of one line.
        writer.add({QuotStr(sale.orderNo), QStringLiteral("1"), dayLiteral(sale.orderDate),
                    QuotStr(sale.orderTime), QString::number(sale.typeNo), QuotStr(sale.itemName),
                    number(sale.price), QString::number(sale.qty), number(sale.price * sale.qty), posID,
                    QuotStr(storeID), momentLiteral(rungUp)});
    }
    writer.flush();
}

void writeContent(platform::Db& db, const StoreContent& content, const SeedOptions& options)
{
    // The store was set up a month before its business date.
    const QDateTime setUp(options.businessDate.addDays(-30), QTime(9, 0));
    writeTypes(db, content.types);
    writeItems(db, content.items);
    writeCodes(db, content.codes, setUp);
    writeParams(db, content.params, setUp);
    writeTimePeriods(db, content.timePeriods);
    writeProduction(db, content.production, options.storeID);
    writeSales(db, content.sales, options.storeID);
}

} // namespace

void seed(platform::Db& db, const StoreContent& content, const SeedOptions& options)
{
    db.beginTransaction();
    try {
        writeContent(db, content, options);
        db.commit();
    } catch (...) {
        // The rollback discards every row this call has written. The original exception is then
        // rethrown, and catch-all also covers exceptions that are not std::exception.
        db.rollback();
        throw;
    }
}

void seed(platform::Db& db, const SeedOptions& options)
{
    // The content is built afresh from the options; equal options give equal content.
    seed(db, storeContent(options), options);
}

void createStore(platform::Db& db, Dialect dialect, const SeedOptions& options)
{
    // Creating the tables happens outside the seeding transaction, so a failed seed leaves empty
    // tables behind.
    createTables(db, dialect);
    seed(db, options);
}

QString sqliteConnectionString(const QString& file)
{
    return u"Provider=SQLite;Data Source=" + file;
}

QString createSqliteStore(const QString& file, const SeedOptions& options)
{
    // An existing file is refused, so that a store is never seeded twice.
    if (QFileInfo::exists(file))
        throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                     QStringLiteral("The store database %1 exists already.").arg(file));
    // The empty file is created and closed first, so that an unwritable path fails here, with the
    // file's own error message, before any connection opens.
    QFile created(file);
    if (!created.open(QIODevice::WriteOnly))
        throw platform::RuntimeError(platform::errnum::PathNotFound,
                                     QStringLiteral("Cannot create %1: %2").arg(file, created.errorString()));
    created.close();

    const QString connectionString = sqliteConnectionString(file);
    platform::Db db;
    db.open(connectionString, 10);
    createStore(db, Dialect::SQLite, options);
    db.close();
    // The connection is closed before returning; the caller reopens the store with the returned
    // string.
    return connectionString;
}

} // namespace demostore
