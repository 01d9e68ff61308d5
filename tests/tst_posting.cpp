/*
 * Exercises the order posting routines WriteProd, WritePO and PostOrder on SQLite, PostgreSQL and
 * PostgreSQL over ODBC. Each test builds an order grid through Page, posts it through the global
 * connection db::gConn and reads back the four tables PRODH, PRODI, PO_H and PO_I. openStore must
 * run first in every test: it creates the tables, connects db::gConn and seeds MENUITEM. init and
 * cleanup give each test function a fresh TestWorld and, on PostgreSQL, a fresh database. The
 * tests cover column values, statement texts, record numbers, rewriting on a second save, rollback
 * on failure, waiting between workstations, quoting of names, and single-statement line inserts.
 */
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "order/OrderGrid.h"
#include "order/Posting.h"
#include "order/PreparedInsert.h"
#include "order/fdPO_H.h"
#include "order/fdPO_I.h"
#include "order/fdPRODH.h"
#include "order/fdPRODI.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

// An expected column value that stands for the moment the database stamped the row.
struct Moment {};
// Registers Moment with the Qt meta-type system so that a QVariant can hold it; compareRows then
// recognises the placeholder by its userType.
Q_DECLARE_METATYPE(Moment)

using order::batchColumn;
using platform::FlexGrid;

namespace {

// The order date as the grid and the posting take it; OrderDay is the same day as a QDate, for
// comparing date columns by their day.
const QString OrderDate = u"2024/03/05"_qs;
const QDate OrderDay(2024, 3, 5);
// A later day whose batch identifiers cannot clash with the rows an earlier save of OrderDate left
// behind.
const QString NextDay = u"2024/03/06"_qs;
// postsEveryColumn expects this value in the production tables' StoreID and never the store-code
// text passed to a posting.
const QString StoreParameter = u"A01"_qs; // gStoreID
const QString WorkstationID = u"WS07"_qs; // POSID

// The order grid the posting reads, and the values it writes besides.
struct Page {
    // The grid the posting reads; PostingInput holds its address, so a Page must outlive any
    // posting run on its input.
    FlexGrid fgOrder;

    // Lays out the grid with the given number of batch columns; the heading of batch n is
    // headings[n-1], or n as text when the list is shorter. For example, Page(2, {"08:30"}) heads
    // batch 1 "08:30" and batch 2 "2".
    explicit Page(int batches, const QStringList& headings = {})
    {
        order::layOutOrderGrid(grid(), batches,
                               [&](int n) { return headings.value(n - 1, QString::number(n)); });
    }
    FlexGrid& grid() { return fgOrder; }

    // Gathers the fixed date, store parameter and workstation with the caller's store code and a
    // pointer to fgOrder; each call builds a fresh input, so a test may change fields such as
    // linesTogether on its copy without touching the Page.
    order::PostingInput input(const QString& storeCode) const
    {
        return {OrderDate, storeCode, StoreParameter, WorkstationID, &fgOrder};
    }
    order::PostingResult writeProd(const QString& storeCode) const
    {
        return order::WriteProd(input(storeCode), *db::gConn);
    }
    order::PostingResult writePO(const QString& storeCode) const
    {
        return order::WritePO(input(storeCode), *db::gConn);
    }
    // Chooses the procedure by name; any name other than "WriteProd" or "WritePO", "PostOrder"
    // included, goes to order::PostOrder.
    order::PostingResult post(const QString& posting, const QString& storeCode) const
    {
        if (posting == u"WriteProd")
            return writeProd(storeCode);
        if (posting == u"WritePO")
            return writePO(storeCode);
        return order::PostOrder(input(storeCode), *db::gConn);
    }

    // Appends a type heading row and tags it with order::TypeRowMark as row data, which is the
    // only thing that tells it apart from a product row here.
    void addType(const QString& name)
    {
        grid().addItem(name);
        grid().setRowData(grid().rows() - 1, order::TypeRowMark);
    }
    // A product row: type number and name, product name, price class, kitchen-print type
    // and the quantity texts of batches 1, 2, ...
    int addProduct(const QString& typeNo, const QString& typeName, const QString& itemName,
                   const QString& priceCap, const QString& kpType, const QStringList& quantities)
    {
        // Appends an empty row and then fills its cells, so the new row's index is rows() - 1; the
        // index is returned so that tests can later change its quantities through setQuantities.
        grid().addItem(QString());
        const int row = grid().rows() - 1;
        grid().setTextMatrix(row, order::col::TypeNo, typeNo);
        grid().setTextMatrix(row, order::col::TypeName, typeName);
        grid().setTextMatrix(row, order::col::ItemName, itemName);
        grid().setTextMatrix(row, order::col::Price1Cap, priceCap);
        grid().setTextMatrix(row, order::col::KPType, kpType);
        setQuantities(row, quantities);
        return row;
    }
    void setQuantities(int row, const QStringList& quantities)
    {
        // Batch n sits in column batchColumn(n); a list shorter than the number of batches leaves
        // the later batch cells untouched, and a null QString writes an empty cell, which the
        // posting treats as no quantity.
        for (int n = 1; n <= quantities.size(); ++n)
            grid().setTextMatrix(row, batchColumn(n), quantities[n - 1]);
    }
};

// The moments between which the database stamped a save's rows, read through the same
// expression and column kind the rows get, so that both sides share the engine's clock and zone.
struct SaveWindow {
    // The database's clock read just before the save; the window's end, to, is read just after it.
    QDateTime from;
    QDateTime to;
};

// Placed in an expected row where the column must hold the save's stamp; compareRows then checks
// it lies inside the SaveWindow instead of comparing values.
const QVariant SaveMoment = QVariant::fromValue(Moment{});

// The test database through the PostgreSQL ODBC driver.
QString odbcConnectionString(const QString& database)
{
    // Builds an MSDASQL connection string to the given database from the test environment
    // variables for host, port and user, with the password taken from testsupport.
    return QStringLiteral(
               "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5")
        .arg(qEnvironmentVariable("ZOZE_TEST_PGHOST"), qEnvironmentVariable("ZOZE_TEST_PGPORT"), database,
             qEnvironmentVariable("ZOZE_TEST_PGUSER"), testsupport::postgresPassword());
}

// Names a cell for failure messages with a one-based row; tableRowName("PRODI", 0, "Qty") gives
// "PRODI row 1 Qty".
QString tableRowName(const QString& table, int row, const QString& column)
{
    return table + u" row " + QString::number(row + 1) + u' ' + column;
}

} // namespace

class TestPosting : public QObject {
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so every test function starts with its own sandbox,
    // settings and scripted clerk.
    std::unique_ptr<testsupport::TestWorld> m_world;
    // Set only by openStore on the PostgreSQL roads; cleanup resets it after m_world.
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
    QString m_connectionString; // the store's, for a second workstation

    // Declares the single "dialect" column that every data-driven test here fetches: "SQLite",
    // "PostgreSQL" or "ODBC".
    static void addDialects() { QTest::addColumn<QString>("dialect"); }
    static void addBothDialects()
    {
        addDialects();
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("PostgreSQL") << "PostgreSQL";
    }
    // PostgreSQL through ODBC reads record numbers back with the dialect's identity statement.
    static void addEveryRoad()
    {
        addBothDialects();
        QTest::newRow("PostgreSQL over ODBC") << "ODBC";
    }
    // "PostgreSQL" and "ODBC" both reach a PostgreSQL server, so both count as PostgreSQL; only
    // "SQLite" does not.
    static bool onPostgres(const QString& dialect) { return dialect != u"SQLite"; }

    // The line tables as store systems have them: fixed-width texts, a domain, money, small
    // whole numbers, numbers of a set scale, moments where a day would do.
    static void useLegacyColumnTypes()
    {
        // A text domain of at most 30 characters that refuses an empty value; PO_I.ItemName takes
        // this type, which gives the "domain over char(30)" case of the too-long test.
        db::gConn->execute(u"CREATE DOMAIN item_name AS char(30) CHECK (VALUE <> '')"_qs);
        // Turns PRODI's columns into fixed-width, small-integer, fixed-scale and money types, and
        // OPDate into a timestamp, so that postings must fit values into narrower column kinds.
        db::gConn->execute(
            u"ALTER TABLE PRODI ALTER OPDate TYPE timestamp, ALTER ProdID TYPE char(20), "
            u"ALTER ProdTime TYPE char(10), ALTER ListNo TYPE smallint, ALTER ItemName TYPE "
            u"char(40), ALTER TypeNo TYPE smallint, ALTER ItemType TYPE nchar(2), ALTER Price "
            u"TYPE numeric(9,2), ALTER Qty TYPE smallint, ALTER Amt TYPE money, ALTER PriceType "
            u"TYPE char(1), ALTER PriceCap TYPE nchar(8)"_qs);
        db::gConn->execute(
            u"ALTER TABLE PO_I ALTER OrderNo TYPE char(16), ALTER ShipDate TYPE timestamp, "
            u"ALTER ShipTime TYPE char(6), ALTER TypeName TYPE varchar(40), ALTER ItemName TYPE "
            u"item_name, ALTER Price TYPE money, ALTER PriceCap TYPE nchar(8), ALTER Qty TYPE "
            u"numeric(9,3), ALTER Amt TYPE numeric(12,2), ALTER KPType TYPE char(4)"_qs);
    }

    // Yields four rows: each PostgreSQL road once with the tables as created and once after
    // useLegacyColumnTypes.
    static void addRoadsAndSchemas()
    {
        addDialects();
        QTest::addColumn<bool>("legacyTypes");
        for (const char* dialect : {"PostgreSQL", "ODBC"}) {
            QTest::addRow("%s", dialect) << dialect << false;
            QTest::addRow("%s, legacy column types", dialect) << dialect << true;
        }
    }

    // The point-of-sale tables and the purchase-order tables, with a few products of our own.
    void openStore(const QString& dialect)
    {
        // On PostgreSQL a new database is made and its tables are created through a separate
        // native connection; the ODBC road then swaps to the ODBC string for that same database,
        // so setup and the test differ only in the road.
        QString connectionString;
        if (onPostgres(dialect)) {
            m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            connectionString = m_pg->connectionString();
            platform::Db setup;
            setup.open(connectionString, 10);
            demostore::createTables(setup, demostore::Dialect::PostgreSQL);
            if (dialect == u"ODBC")
                connectionString = odbcConnectionString(m_pg->name());
        } else {
            // SQLite gets a fresh file inside the sandbox folder, so nothing outlives the test
            // function.
            connectionString =
                testsupport::sqliteConnectionString(testsupport::createSqliteFile(m_world->sandbox.folder()));
            platform::Db setup;
            setup.open(connectionString, 10);
            demostore::createTables(setup, demostore::Dialect::SQLite);
        }
        // Kept so that a second workstation, run on another connection or thread, and a reconnect
        // after a lost connection take the same road as the test.
        m_connectionString = connectionString;
        // A failed QVERIFY here returns from openStore only, which is why every caller checks
        // QTest::currentTestFailed before going on.
        QVERIFY(db::basADODB::ConnectADO(connectionString, db::gConn));
        db::basADODB::SetDBType();
        QVERIFY(db::CheckPO_H(*db::gConn));
        QVERIFY(db::CheckPO_I(*db::gConn));
        // A one-column table that databaseClock writes the database's own moment into.
        db::gConn->execute(u"CREATE TABLE Clock (At timestamp)"_qs);
        // The catalogue: type number, item number, name, price, item type, code and kitchen-print
        // type. Item 301 has NULL price, type, code and print type; the doubled quote inside 202's
        // name is SQL for a single apostrophe; the 0.1 price makes amounts such as 0.1 × 3 carry
        // binary fractions.
        const char* const products[] = {
            "1, 101, '菠蘿麵包', 25, 'A', 'B101', 'K1'",  "1, 102, '奶酥麵包', 32.5, 'A', 'B102', 'K1'",
            "2, 201, '起司蛋糕', 0.1, 'B', 'C201', 'K2'", "2, 202, '老奶奶''s 派', 48, 'B', 'C202', 'K2'",
            "3, 301, '試吃包', NULL, NULL, NULL, NULL",
        };
        for (const char* product : products)
            db::gConn->execute(u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, ItemType, ItemCode, "
                               u"KPType) VALUES ("_qs +
                               QString::fromUtf8(product) + u')');
    }

    // Deletes any earlier row first so the SELECT reads back the single row just inserted through
    // db::gNowFunc.
    static QDateTime databaseClock()
    {
        db::gConn->execute(u"DELETE FROM Clock"_qs);
        db::gConn->execute(u"INSERT INTO Clock (At) VALUES ("_qs + db::gNowFunc + u')');
        return db::basADODB::readAsDate(db::gConn->execute(u"SELECT At FROM Clock"_qs).value(0));
    }

    // The where argument is either empty or a whole clause starting with WHERE; ORDER BY RNo is
    // always appended, so rows come back in record-number order.
    static QList<QVariantList> select(const QString& table, const QStringList& columns, const QString& where)
    {
        QList<QVariantList> rows;
        platform::Recordset records = db::gConn->execute(u"SELECT "_qs + columns.join(u", "_qs) + u" FROM " +
                                                         table + u' ' + where + u" ORDER BY RNo");
        for (; !records.eof(); records.moveNext()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << records.value(i);
            rows << row;
        }
        return rows;
    }

    // Every column of every row, compared by kind: dates by their day, numbers by value, texts
    // exactly (an empty text must not be NULL), FileDate within the save's window.
    static void compareRows(const QString& table, const QStringList& columns, const QString& where,
                            const QList<QVariantList>& expected, const SaveWindow& window)
    {
        // The row counts are compared first, so the per-cell loop below never indexes past either
        // list.
        const QList<QVariantList> actual = select(table, columns, where);
        QCOMPARE(actual.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant& want = expected[r][c];
                const QVariant& got = actual[r][c];
                const QByteArray detail =
                    QByteArray(tableRowName(table, r, columns[c]).toUtf8() + ": " + got.toString().toUtf8() +
                               " != " + want.toString().toUtf8());
                // No column may read back NULL whatever is expected; an expected empty text
                // therefore fails against a NULL.
                QVERIFY2(!got.isNull(), detail.constData());
                // The Moment placeholder: the stored value is read as a date-time and must lie
                // between window.from and window.to inclusive.
                if (want.userType() == qMetaTypeId<Moment>()) {
                    const QDateTime stamped = db::basADODB::readAsDate(got);
                    QVERIFY2(stamped >= window.from && stamped <= window.to, detail.constData());
                } else if (want.typeId() == QMetaType::QDate) {
                    QVERIFY2(db::basADODB::readAsDate(got).date() == want.toDate(), detail.constData());
                } else if (want.typeId() == QMetaType::QString) {
                    QVERIFY2(got.toString() == want.toString(), detail.constData());
                } else {
                    // Everything not a date or text is compared as a number within 1e-9, so a
                    // stored 0.3 matches the expected 0.1 × 3, whose binary value is
                    // 0.30000000000000004.
                    QVERIFY2(qAbs(got.toDouble() - want.toDouble()) < 1e-9, detail.constData());
                }
            }
        }
    }

    // All columns of a batch's rows, record numbers included.
    static QList<QVariantList> snapshot(const QString& table, const QString& where)
    {
        // A query whose condition is never true returns no rows but still reports the table's
        // fields, which gives every column name, RNo and FileDate included.
        QStringList columns;
        platform::Recordset probe = db::gConn->execute(u"SELECT * FROM "_qs + table + u" WHERE 1 <> 1");
        for (int i = 0; i < probe.fieldCount(); ++i)
            columns << probe.fieldName(i);
        return select(table, columns, where);
    }

    static QList<qint64> recordNumbers(const QString& table, const QString& where)
    {
        QList<qint64> numbers;
        for (const QVariantList& row : select(table, {u"RNo"_qs}, where))
            numbers << row[0].toLongLong();
        return numbers;
    }

    // Builds the ProdID condition for single-digit batches; prodBatch(2) gives WHERE ProdID =
    // 'P240305S02'.
    static QString prodBatch(int batch)
    {
        return u"WHERE ProdID = 'P240305S0"_qs + QString::number(batch) + u'\'';
    }
    // The order number of store A01 on OrderDate; orderBatch(1) gives WHERE OrderNo =
    // '240305SA01-1'.
    static QString orderBatch(int batch)
    {
        return u"WHERE OrderNo = '240305SA01-"_qs + QString::number(batch) + u'\'';
    }

    // The confirmation windows shown: message, title and the other arguments, one line each.
    QStringList confirmations() const
    {
        // Each SureShowMsg call becomes "message|title|arguments", the arguments joined by commas,
        // so tests compare whole calls as single strings.
        QStringList shown;
        for (const ScriptedClerk::Call& call : m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg))
            shown << QStringList({call.message, call.title, call.args.join(u',')}).join(u'|');
        return shown;
    }

    // A header and a line as the posting writes them, through the run's inserts; the record
    // number read back, as a list to compare with the table's.
    static QList<qint64> insertHeader(bool production, order::PreparedInsert& insert, const QString& id)
    {
        // Each ADD_ function is handed the prepared insert shared by the run, and the RNo it
        // leaves in the record is returned as a one-element list to compare with recordNumbers.
        if (production) {
            order::fdPRODH::PRODH_REC record;
            record.OPDate = NextDay;
            record.ProdID = id;
            order::fdPRODH::ADD_PRODH(record, insert);
            return {record.RNo};
        }
        order::fdPO_H::PO_H_REC record;
        record.OrderNo = id;
        record.ShipDate = NextDay;
        order::fdPO_H::ADD_PO_H(record, insert);
        return {record.RNo};
    }
    // Qty is set to the list number so every line of a batch carries a distinct value.
    static QList<qint64> insertLine(bool production, order::PreparedInsert& insert, const QString& id,
                                    int listNo, const QString& itemName)
    {
        if (production) {
            order::fdPRODI::PRODI_REC record;
            record.OPDate = NextDay;
            record.ProdID = id;
            record.ListNo = listNo;
            record.ItemName = itemName;
            record.Qty = listNo;
            order::fdPRODI::ADD_PRODI(record, insert);
            return {record.RNo};
        }
        order::fdPO_I::PO_I_REC record;
        record.OrderNo = id;
        record.ListNo = listNo;
        record.ItemName = itemName;
        record.Qty = listNo;
        order::fdPO_I::ADD_PO_I(record, insert);
        return {record.RNo};
    }

    // Three batches of three products; the failure tests save it, then save other quantities.
    static void fillThreeBatches(Page& order)
    {
        // Batch 1 holds all three products; the cheesecake has no quantity in batch 2, so that
        // batch has two lines and the others three.
        order.addType(u"麵包"_qs);
        order.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs,
                         {u"2"_qs, u"3"_qs, u"5"_qs});
        order.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs,
                         {u"1"_qs, u"4"_qs, u"6"_qs});
        order.addType(u"蛋糕"_qs);
        order.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs,
                         {u"1"_qs, QString(), u"7"_qs});
    }

private Q_SLOTS:
    // A fresh TestWorld for every test function; m_pg is left alone until openStore picks a road.
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup()
    {
        // The world is released before the PostgreSQL database object, the reverse of the order in
        // which a test acquires them.
        m_world.reset();
        m_pg.reset();
    }

    // Shows that batch numbers are padded to two digits in the production ID and never cut: batch
    // 2 gives "P240305S02", 10 gives "S10", 100 gives "S100", while the order number appends "-"
    // and the batch with no padding.
    void identifiers_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<QString>("prodID");
        QTest::newRow("batch 2") << 2 << "-2"
                                 << "240305SA01-2"
                                 << "P240305S02";
        QTest::newRow("batch 10") << 10 << "-10"
                                  << "240305SA01-10"
                                  << "P240305S10";
        QTest::newRow("batch 100") << 100 << "-100"
                                   << "240305SA01-100"
                                   << "P240305S100";
    }
    void identifiers()
    {
        QFETCH(int, batch);
        QFETCH(QString, tag);
        QFETCH(QString, orderNo);
        QFETCH(QString, prodID);
        QCOMPARE(order::batchTag(batch), tag);
        QCOMPARE(order::orderNumber(OrderDate, u"A01"_qs, batch), orderNo);
        QCOMPARE(order::productionBatchID(OrderDate, batch), prodID);
    }

    // The text carries no binary noise and no exponent: 0.1 * 3, stored as 0.30000000000000004,
    // gives "0.3", a third gives 15 significant digits, 1e20 is written out in full and negative
    // zero gives "0".
    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 125.0 << "125";
        QTest::newRow("negative") << -96.0 << "-96";
        QTest::newRow("fraction") << 37.5 << "37.5";
        QTest::newRow("binary noise of 0.1 * 3") << 0.1 * 3 << "0.3";
        QTest::newRow("a third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(order::decimalText(value), text);
    }

    // An infinite value has no decimal text, so decimalText must throw platform::RuntimeError.
    void infiniteNumberIsAnOverflow()
    {
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                                 order::decimalText(std::numeric_limits<double>::infinity()));
    }

    void postsEveryColumn_data() { addEveryRoad(); }
    void postsEveryColumn()
    {
        QFETCH(QString, dialect);
        // The PostgreSQL rows of this test first pass through ZOZE_REQUIRE_POSTGRES.
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;

        // Batch 2 adds up to 0: it is not posted.
        Page order(2, {u"08:30"_qs});
        // Batch 2 sums to zero, +1 - 1 + 0, so it is not posted; the padded type number " 1 " and
        // the padded name must come out trimmed, as TypeNo 1 and the bare name.
        order.addType(u"麵包"_qs);
        order.addProduct(u" 1 "_qs, u"麵包"_qs, u"  菠蘿麵包 "_qs, u"大"_qs, u"K1"_qs, {u"5"_qs, u"+1"_qs});
        order.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {QString(), u"-1"_qs});
        order.addType(u"蛋糕"_qs);
        // A quantity text with blanks around it, " -2 ", is read as -2, giving a negative line.
        order.addProduct(u"2"_qs, u"蛋糕"_qs, u"老奶奶's 派"_qs, u"中"_qs, u"K2"_qs, {u" -2 "_qs});
        // A product the catalogue lacks, with a quantity text followed by a non-digit character;
        // it is still posted with Qty 3, price 0 and empty type and code.
        order.addProduct(u"2"_qs, u"蛋糕"_qs, u"幽靈蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"3個"_qs});
        order.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"3"_qs, u"0"_qs});
        order.addType(u"試吃"_qs);
        // The catalogue knows this product only with NULL price, type, code and print type, and
        // its grid cells for price class and print type are empty; it is expected with price 0 and
        // empty, not NULL, texts.
        order.addProduct(u"3"_qs, u"試吃"_qs, u"試吃包"_qs, QString(), QString(), {u"1"_qs});

        // PO_H.OrderDate is expected to be the day of posting, not the order date; the check after
        // the save makes a run across midnight fail loudly instead of comparing the wrong day.
        const QDate postedOn = QDate::currentDate();
        SaveWindow window{databaseClock(), {}};
        // The store code carries an apostrophe, so every statement that embeds it must quote it.
        QVERIFY(order.writeProd(u"A'1"_qs).posted);
        QVERIFY(order.writePO(u"A'1"_qs).posted);
        window.to = databaseClock();
        QVERIFY2(QDate::currentDate() == postedOn, "the test ran over midnight");

        // Once from each procedure, with only the OK button.
        const QString notOrdered = u"本批次未訂貨:-2||N,false,確定,取消,false"_qs;
        // Both procedures skip the zero batch and each asks once, with only the OK button; no
        // plain message box is shown.
        QCOMPARE(confirmations(), QStringList({notOrdered, notOrdered}));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);

        // The production tables carry the store parameter, not the store-code box.
        compareRows(u"PRODH"_qs,
                    {u"OPDate"_qs, u"ProdID"_qs, u"ProdTime"_qs, u"Remark"_qs, u"UserID"_qs, u"POSID"_qs,
                     u"StoreID"_qs, u"FileDate"_qs},
                    {},
                    {{OrderDay, u"P240305S01"_qs, u"08:30"_qs, u""_qs, u""_qs, WorkstationID, StoreParameter,
                      SaveMoment}},
                    window);
        // Stops at the first table that differs so that later comparisons do not add failures that
        // follow from it.
        if (QTest::currentTestFailed())
            return;
        const QStringList prodiColumns = {
            u"OPDate"_qs,   u"ProdID"_qs,   u"ProdTime"_qs, u"ListNo"_qs,  u"ItemName"_qs, u"TypeNo"_qs,
            u"ItemCode"_qs, u"ItemType"_qs, u"Price"_qs,    u"Qty"_qs,     u"Amt"_qs,      u"PriceType"_qs,
            u"PriceCap"_qs, u"Remark"_qs,   u"POSID"_qs,    u"StoreID"_qs, u"FileDate"_qs};
        // Builds one expected PRODI row: ProdTime is batch 1's heading, PriceType is always "1",
        // and ItemCode, PriceCap and Remark are empty even where the catalogue or the grid has a
        // value.
        const auto prodi = [&](int listNo, const QString& itemName, int typeNo, const QString& itemType,
                               double price, double qty, double amt) {
            return QVariantList{OrderDay,      u"P240305S01"_qs,
                                u"08:30"_qs,   listNo,
                                itemName,      typeNo,
                                u""_qs,        itemType,
                                price,         qty,
                                amt,           u"1"_qs,
                                u""_qs,        u""_qs,
                                WorkstationID, StoreParameter,
                                SaveMoment};
        };
        // List numbers run 1 to 5 over the products with a batch-1 quantity, skipping the custard
        // bread; Amt is Price × Qty, so 48 × -2 gives -96 and 0.1 × 3 gives 0.3.
        compareRows(u"PRODI"_qs, prodiColumns, {},
                    {prodi(1, u"菠蘿麵包"_qs, 1, u"A"_qs, 25, 5, 125),
                     prodi(2, u"老奶奶's 派"_qs, 2, u"B"_qs, 48, -2, -96),
                     prodi(3, u"幽靈蛋糕"_qs, 2, u""_qs, 0, 3, 0),
                     prodi(4, u"起司蛋糕"_qs, 2, u"B"_qs, 0.1, 3, 0.3),
                     prodi(5, u"試吃包"_qs, 3, u""_qs, 0, 1, 0)},
                    window);
        if (QTest::currentTestFailed())
            return;

        // The purchase orders carry the store-code box, apostrophe and all.
        const QStringList poHColumns = {
            u"SourceID"_qs, u"OrderType"_qs,    u"OrderNo"_qs,   u"OrderDate"_qs, u"AreaCode"_qs,
            u"CustName"_qs, u"VIPNo"_qs,        u"Addr"_qs,      u"TEL1"_qs,      u"TEL2"_qs,
            u"UBNo"_qs,     u"INVCustName"_qs,  u"INVType"_qs,   u"PayType"_qs,   u"ShipDate"_qs,
            u"ShipTime"_qs, u"ShipCustName"_qs, u"ShipAddr"_qs,  u"ShipTerm"_qs,  u"ShipTEL1"_qs,
            u"ShipTEL2"_qs, u"Discount"_qs,     u"MiscAmt"_qs,   u"Amt"_qs,       u"Remark"_qs,
            u"INVMark"_qs,  u"PayedAmt"_qs,     u"ClearMark"_qs, u"Status"_qs,    u"POSID"_qs,
            u"UserID"_qs,   u"UpdUserID"_qs,    u"StoreID"_qs,   u"FileDate"_qs};
        // The empty text expected in many columns; as a QString it makes compareRows demand an
        // exact empty text, never NULL.
        const QString e;
        // The order number embeds the store code as typed, apostrophe included, and SourceID and
        // StoreID both carry it; the header's money columns MiscAmt, Amt and PayedAmt are 0
        // whatever the lines add up to.
        compareRows(u"PO_H"_qs, poHColumns, {}, {{u"A'1"_qs,   u"1"_qs,  u"240305SA'1-1"_qs,
                                                  postedOn,    e,        e,
                                                  e,           e,        e,
                                                  e,           e,        e,
                                                  e,           u"SO"_qs, OrderDay,
                                                  u"08:30"_qs, e,        e,
                                                  e,           e,        e,
                                                  e,           0,        0,
                                                  e,           e,        0,
                                                  e,           e,        WorkstationID,
                                                  e,           e,        u"A'1"_qs,
                                                  SaveMoment}},
                    window);
        if (QTest::currentTestFailed())
            return;
        // The PO_I columns in table order; poI below lines its values up with them one to one.
        const QStringList poIColumns = {
            u"SourceID"_qs,  u"OrderType"_qs, u"OrderNo"_qs,  u"OrderDate"_qs, u"AreaCode"_qs, u"ShipDate"_qs,
            u"ShipTime"_qs,  u"PayType"_qs,   u"ListNo"_qs,   u"TypeNo"_qs,    u"TypeName"_qs, u"ItemName"_qs,
            u"Price"_qs,     u"PriceType"_qs, u"PriceCap"_qs, u"Qty"_qs,       u"Amt"_qs,      u"KPType"_qs,
            u"ItemType"_qs,  u"ItemCode"_qs,  u"DelMark"_qs,  u"Remark"_qs,    u"POSID"_qs,    u"UserID"_qs,
            u"UpdUserID"_qs, u"StoreID"_qs,   u"FileDate"_qs};
        const auto poI = [&](int listNo, int typeNo, const QString& typeName, const QString& itemName,
                             double price, const QString& priceCap, double qty, double amt,
                             const QString& kpType, const QString& itemType, const QString& itemCode) {
            // The columns fixed for every line of this save, with the varying values slotted in by
            // position.
            return QVariantList{
                u"A'1"_qs, u"1"_qs,   u"240305SA'1-1"_qs, postedOn, e,     OrderDay, u"08:30"_qs,   u"SO"_qs,
                listNo,    typeNo,    typeName,           itemName, price, e,        priceCap,      qty,
                amt,       kpType,    itemType,           itemCode, e,     e,        WorkstationID, e,
                e,         u"A'1"_qs, SaveMoment};
        };
        // Unlike PRODI, PO_I keeps the grid's price class and print type and takes ItemType and
        // ItemCode from the catalogue, so the unknown product gets empty type and code while the
        // sample product also has an empty price class and print type from its empty grid cells.
        compareRows(
            u"PO_I"_qs, poIColumns, {},
            {poI(1, 1, u"麵包"_qs, u"菠蘿麵包"_qs, 25, u"大"_qs, 5, 125, u"K1"_qs, u"A"_qs, u"B101"_qs),
             poI(2, 2, u"蛋糕"_qs, u"老奶奶's 派"_qs, 48, u"中"_qs, -2, -96, u"K2"_qs, u"B"_qs, u"C202"_qs),
             poI(3, 2, u"蛋糕"_qs, u"幽靈蛋糕"_qs, 0, u"中"_qs, 3, 0, u"K2"_qs, e, e),
             poI(4, 2, u"蛋糕"_qs, u"起司蛋糕"_qs, 0.1, u"中"_qs, 3, 0.3, u"K2"_qs, u"B"_qs, u"C201"_qs),
             poI(5, 3, u"試吃"_qs, u"試吃包"_qs, 0, e, 1, 0, e, e, e)},
            window);
    }

    // The statements of one line, as the database receives them: the deletes as texts, the
    // inserts prepared with their values bound, each followed by the identity statement, the
    // catalogue facts of the run's products in one statement.
    void statementTexts()
    {
        // SQLite only, because the identity statement and the moment expression checked below are
        // SQLite's.
        openStore(u"SQLite"_qs);
        if (QTest::currentTestFailed())
            return;
        Page order(1, {u"08:30"_qs});
        order.addType(u"蛋糕"_qs);
        // A type-number text with a trailing non-digit character; the lookup binds it as the
        // number 2, as the VALUES row below shows.
        order.addProduct(u"2號"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"3"_qs});
        QStringList statements;
        // The observer receives every statement text sent through db::gConn from here on, in the
        // order they are sent.
        db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
        QVERIFY(order.writeProd(u"A'1"_qs).posted);
        QVERIFY(order.writePO(u"A'1"_qs).posted);

        // One catalogue lookup per procedure: a VALUES list of line index, type number and name
        // parameter joined to MenuItem on type and name.
        const QString facts =
            u"Select v.column1 , m.ItemType , m.ItemCode , m.Price1 From ( VALUES (0, 2, ?) ) AS v "
            u"Inner Join MenuItem m On m.TypeNo = v.column2 And m.ItemName = v.column3 "_qs;
        // Numeric parameters are cast to NUMERIC inside the statement, in place of a bare
        // placeholder.
        const QString number = u"CAST(? AS NUMERIC)"_qs;
        // Every insert ends with SQLite's local moment in place of a FileDate parameter, so the
        // database stamps the rows.
        const QString values = u"datetime('now','localtime')) "_qs;
        const QString identity = u" SELECT last_insert_rowid() AS NewRNo "_qs;
        // The expected order within each procedure: read the batch's existing lines, delete its
        // header and its lines, insert the header and read its number back, look up the products,
        // then insert each line and read its number back. The date literal is spelled with a
        // midnight time, and the apostrophe in the order number is doubled.
        QCOMPARE(
            statements,
            QStringList({
                u"Select RNo , TypeNo , ItemName From ProdI  Where OPDate = '2024/03/05 00:00:00'   And "
                u"ProdID = 'P240305S01'"_qs,
                u"Delete from ProdH  Where OPDate = '2024/03/05 00:00:00'   And ProdID = 'P240305S01'"_qs,
                u"Delete from ProdI  Where OPDate = '2024/03/05 00:00:00'   And ProdID = 'P240305S01'"_qs,
                u"INSERT INTO PRODH (  OPDate,  ProdID,  ProdTime,  Remark,  UserID,  POSID,  StoreID,  "
                u"FileDate  ) VALUES ( ?, ?, ?, ?, ?, ?, ?, "_qs +
                    values,
                identity,
                facts,
                u"INSERT INTO PRODI (  OPDate,  ProdID,  ProdTime,  ListNo,  ItemName,  TypeNo,  ItemCode,  "
                u"ItemType,  Price,  Qty,  Amt,  PriceType,  PriceCap,  Remark,  POSID,  StoreID,  FileDate  "
                u") VALUES ( ?, ?, ?, "_qs +
                    number + u", ?, " + number + u", ?, ?, " + number + u", " + number + u", " + number +
                    u", ?, ?, ?, ?, ?, " + values,
                identity,
                u"Select RNo , TypeNo , ItemName From po_i  Where OrderNo = '240305SA''1-1'"_qs,
                u"Delete from po_h  Where OrderNo = '240305SA''1-1'"_qs,
                u"Delete from po_i  Where OrderNo = '240305SA''1-1'"_qs,
                u"INSERT INTO PO_H (  SourceID,  OrderType,  OrderNo,  OrderDate,  AreaCode,  CustName,  "
                u"VIPNo,  Addr,  TEL1,  TEL2,  UBNo,  INVCustName,  INVType,  PayType,  ShipDate,  ShipTime, "
                u" ShipCustName,  ShipAddr,  ShipTerm,  ShipTEL1,  ShipTEL2,  Discount,  MiscAmt,  Amt,  "
                u"Remark,  INVMark,  PayedAmt,  ClearMark,  Status,  POSID,  UserID,  UpdUserID,  StoreID,  "
                u"FileDate  ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "_qs +
                    number + u", " + number + u", ?, ?, " + number + u", ?, ?, ?, ?, ?, ?, " + values,
                identity,
                facts,
                u"INSERT INTO PO_I (  SourceID,  OrderType,  OrderNo,  OrderDate,  AreaCode,  ShipDate,  "
                u"ShipTime,  PayType,  ListNo,  TypeNo,  TypeName,  ItemName,  Price,  PriceType,  PriceCap, "
                u" Qty,  Amt,  KPType,  ItemType,  ItemCode,  DelMark,  Remark,  POSID,  UserID,  UpdUserID, "
                u" "
                u"StoreID,  FileDate  ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, "_qs +
                    number + u", " + number + u", ?, ?, " + number + u", ?, ?, " + number + u", " + number +
                    u", ?, ?, ?, ?, ?, ?, ?, ?, ?, " + values,
                identity,
            }));
    }

    // The record number each insert reads back is the number its row got, line by line, while
    // the same products go into batch after batch through the run's prepared inserts.
    void recordNumbersReadBackPerLine_data()
    {
        // Six rows: each road with the production tables and with the purchase-order tables.
        addDialects();
        QTest::addColumn<bool>("production");
        for (const char* road : {"SQLite", "PostgreSQL", "ODBC"})
            for (const bool production : {true, false})
                QTest::addRow("%s, %s", road, production ? "PRODH and PRODI" : "PO_H and PO_I")
                    << road << production;
    }
    void recordNumbersReadBackPerLine()
    {
        QFETCH(QString, dialect);
        QFETCH(bool, production);
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        // An earlier day's save, partly deleted since, so that the numbers are not the lines' counts.
        Page earlier(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        // An earlier day's three-batch save gives eight lines per line table before the new ones;
        // deleting the custard lines afterwards leaves gaps in the numbering.
        fillThreeBatches(earlier);
        QVERIFY(earlier.writeProd(u"A01"_qs).posted);
        QVERIFY(earlier.writePO(u"A01"_qs).posted);
        const QString header = production ? u"PRODH"_qs : u"PO_H"_qs;
        const QString lines = production ? u"PRODI"_qs : u"PO_I"_qs;
        const QString key = production ? u"ProdID"_qs : u"OrderNo"_qs;
        db::gConn->execute(u"DELETE FROM "_qs + lines + u" WHERE ItemName = '奶酥麵包'");

        // One prepared insert per table serves every batch, as in a posting run, so the read-back
        // must stay right when a statement is reused.
        order::PreparedInsert headerInsert(*db::gConn, header);
        order::PreparedInsert lineInsert(*db::gConn, lines);
        const QStringList products = {u"菠蘿麵包"_qs, u"奶酥麵包"_qs, u"起司蛋糕"_qs};
        for (int batch = 1; batch <= 3; ++batch) {
            // Identifiers are built for NextDay so the new batches never collide with the earlier
            // save's rows.
            const QString id = production ? order::productionBatchID(NextDay, batch)
                                          : order::orderNumber(NextDay, u"A01"_qs, batch);
            const QString where = u"WHERE "_qs + key + u" = '" + id + u'\'';
            const QList<qint64> headerNumber = insertHeader(production, headerInsert, id);
            // The one-element list from the insert must equal the record number the table holds
            // for that batch's header.
            QCOMPARE(headerNumber, recordNumbers(header, where));
            for (int listNo = 1; listNo <= products.size(); ++listNo) {
                const QList<qint64> lineNumber =
                    insertLine(production, lineInsert, id, listNo, products[listNo - 1]);
                QCOMPARE(lineNumber,
                         recordNumbers(lines, where + u" AND ListNo = " + QString::number(listNo)));
            }
        }
        // With eight lines written before, the last batch's first line can exceed 10 only if
        // numbering carries on past the earlier save.
        QVERIFY(recordNumbers(lines, u"WHERE ListNo = 1"_qs).last() > 10);
    }

    void savingTwiceRewrites_data() { addBothDialects(); }
    void savingTwiceRewrites()
    {
        QFETCH(QString, dialect);
        // Only "PostgreSQL" reaches this guard among the two dialects this test takes.
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page order(2, {u"08:30"_qs, u"14:00"_qs});
        order.addType(u"麵包"_qs);
        // The row indexes are kept so the second save can change just these products' quantities.
        const int pineapple =
            order.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {u"5"_qs, u"2"_qs});
        const int custard =
            order.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {u"1"_qs, u"4"_qs});
        QVERIFY(order.writeProd(u"A01"_qs).posted);
        QVERIFY(order.writePO(u"A01"_qs).posted);
        const QStringList tables = {u"PRODH"_qs, u"PRODI"_qs, u"PO_H"_qs, u"PO_I"_qs};
        // The production tables are keyed by ProdID and the purchase-order tables by OrderNo.
        const auto batchWhere = [](const QString& table, int batch) {
            return table.startsWith(u"PROD") ? prodBatch(batch) : orderBatch(batch);
        };
        QMap<QString, QList<qint64>> firstNumbers;
        for (const QString& table : tables) {
            firstNumbers[table] = recordNumbers(table, batchWhere(table, 1));
            // After the first save each batch has one header and two lines in every table.
            QCOMPARE(firstNumbers[table].size(), table.endsWith(u'H') ? 1 : 2);
            QCOMPARE(recordNumbers(table, batchWhere(table, 2)).size(), table.endsWith(u'H') ? 1 : 2);
        }

        // Other quantities for batch 1; batch 2 emptied, so the database no longer holds it.
        order.setQuantities(pineapple, {u"7"_qs, QString()});
        order.setQuantities(custard, {u"0"_qs, QString()});
        // Read before the second save so its FileDate stamps can be checked to be at or after this
        // moment.
        const QDateTime secondSave = databaseClock();
        QVERIFY(order.writeProd(u"A01"_qs).posted);
        QVERIFY(order.writePO(u"A01"_qs).posted);

        for (const QString& table : tables) {
            const QList<qint64> numbers = recordNumbers(table, batchWhere(table, 1));
            QCOMPARE(numbers.size(), 1);
            // A larger record number than any from the first save shows the batch's rows were
            // deleted and inserted anew, not updated in place.
            QVERIFY2(numbers.first() > firstNumbers[table].last(), qPrintable(table));
            const QVariantList stamp = select(table, {u"FileDate"_qs}, batchWhere(table, 1)).first();
            QVERIFY2(db::basADODB::readAsDate(stamp.first()) >= secondSave, qPrintable(table));
            QCOMPARE(recordNumbers(table, batchWhere(table, 2)), QList<qint64>());
        }
        // Only the second save has an empty batch; both procedures ask about it once each, with
        // the same arguments as in postsEveryColumn.
        const QString notOrdered = u"本批次未訂貨:-2||N,false,確定,取消,false"_qs;
        QCOMPARE(confirmations(), QStringList({notOrdered, notOrdered}));
        // The one remaining line of batch 1 is the pineapple bread; the zero quantity left no
        // custard line.
        QCOMPARE(select(u"PRODI"_qs, {u"ItemName"_qs, u"Qty"_qs}, prodBatch(1)).first().first().toString(),
                 u"菠蘿麵包"_qs);
        QCOMPARE(select(u"PO_I"_qs, {u"Qty"_qs}, orderBatch(1)).first().first().toDouble(), 7.0);
    }

    void noBatchColumnsSendsNothing()
    {
        openStore(u"SQLite"_qs);
        if (QTest::currentTestFailed())
            return;
        // A grid with no batch columns: neither procedure may send any statement or open any
        // window.
        Page order(0);
        order.addType(u"麵包"_qs);
        order.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {});
        QStringList statements;
        db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
        QVERIFY(order.writeProd(u"A01"_qs).posted);
        QVERIFY(order.writePO(u"A01"_qs).posted);
        QCOMPARE(statements, QStringList());
        QCOMPARE(m_world->clerk.calls().size(), 0);
    }

    // Every row of the four tables, in the order of their record numbers.
    static QList<QVariantList> wholeOrder()
    {
        // Every column, RNo and FileDate included, so an equal result means no row was deleted,
        // added or rewritten.
        QList<QVariantList> rows;
        for (const char* table : {"PRODH", "PRODI", "PO_H", "PO_I"})
            rows += snapshot(QString::fromLatin1(table), QString());
        return rows;
    }

    // Each row names the table whose insert is refused, the refused rows as a condition, the
    // procedure run, the batch expected to fail, the status line and the label the error is filed
    // under.
    void failureKeepsTheWholeOrder_data()
    {
        addDialects();
        QTest::addColumn<QString>("table");   // the table whose insert is refused
        QTest::addColumn<QString>("refusal"); // the refused rows: column = value
        QTest::addColumn<QString>("posting"); // WriteProd, WritePO or PostOrder (both)
        QTest::addColumn<int>("failingBatch");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("errorLabel");
        for (const char* dialect : {"SQLite", "PostgreSQL"}) {
            // Returns the QTestData so the rest of the row's values can be streamed onto it.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", dialect, name) << dialect;
            };
            // The product has no quantity in batch 1 of the second save and is line 2 of batch 2.
            row("second line of PRODI") << "PRODI"
                                        << "ItemName = '奶酥麵包'"
                                        << "WriteProd" << 2 << "轉入生產記錄失敗..."
                                        << "ADD_PRODI";
            // The second batch's PRODH header refused; the status line names the batch ID.
            row("PRODH header") << "PRODH"
                                << "ProdID = 'P240305S02'"
                                << "WriteProd" << 2 << "轉入生產記錄失敗,批次號:P240305S02"
                                << "ADD_PRODH";
            row("second line of PO_I") << "PO_I"
                                       << "ItemName = '奶酥麵包'"
                                       << "WritePO" << 2 << "轉入訂單記錄失敗,訂單號:240305SA01-2"
                                       << "ADD_PO_I";
            row("PO_H header") << "PO_H"
                               << "OrderNo = '240305SA01-2'"
                               << "WritePO" << 2 << "轉入訂單記錄失敗,訂單號:240305SA01-2"
                               << "ADD_PO_H";
            // The catalogue gone: the first lookup fails, with the procedure's own record only.
            row("product lookup") << "MENUITEM" << QString() << "WritePO" << 1 << QString()
                                  << "fmZOZE_WritePO";
            // The production records of the whole order were written when the purchase orders fail.
            row("order, last batch of PO_I") << "PO_I"
                                             << "OrderNo = '240305SA01-3'"
                                             << "PostOrder" << 3 << "轉入訂單記錄失敗,訂單號:240305SA01-3"
                                             << "ADD_PO_I";
            // PostOrder refused at its very first header insert, in batch 1.
            row("order, PRODH header") << "PRODH"
                                       << "ProdID = 'P240305S01'"
                                       << "PostOrder" << 1 << "轉入生產記錄失敗,批次號:P240305S01"
                                       << "ADD_PRODH";
        }
    }
    void failureKeepsTheWholeOrder()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, table);
        QFETCH(QString, refusal);
        QFETCH(QString, posting);
        QFETCH(int, failingBatch);
        QFETCH(QString, statusLine);
        QFETCH(QString, errorLabel);
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page order(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        fillThreeBatches(order);
        // The first save posts all three batches through both procedures; its rows are the state
        // every refusal must leave untouched.
        QVERIFY(order.post(u"PostOrder"_qs, u"A01"_qs).posted);
        const QList<QVariantList> before = wholeOrder();

        // The database refuses: a trigger on the insert, or a catalogue that is no longer there.
        if (refusal.isEmpty()) {
            // Dropping the catalogue makes the product lookup fail.
            db::gConn->execute(u"DROP TABLE "_qs + table);
        } else if (dialect == u"PostgreSQL") {
            // A plpgsql function that raises for new rows matching the refusal condition, and a
            // row-level trigger that runs it before each insert on the table.
            db::gConn->execute(
                u"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW."_qs +
                refusal + u" THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
            db::gConn->execute(u"CREATE TRIGGER refuse BEFORE INSERT ON "_qs + table +
                               u" FOR EACH ROW EXECUTE FUNCTION refuse()");
        } else {
            // SQLite's trigger carries the condition in its WHEN clause and aborts the insert with
            // RAISE.
            db::gConn->execute(u"CREATE TRIGGER refuse BEFORE INSERT ON "_qs + table + u" WHEN NEW." +
                               refusal + u" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }

        Page second(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        second.addType(u"麵包"_qs);
        second.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs,
                          {u"20"_qs, u"30"_qs, u"50"_qs});
        second.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs,
                          {QString(), u"40"_qs, u"60"_qs});
        second.addType(u"蛋糕"_qs);
        second.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"10"_qs, u"35"_qs});
        // While the clerk reads the error box the order is already back as the first save left
        // it: nothing of the failed attempt holds a lock meanwhile.
        std::optional<QList<QVariantList>> atTheBox;
        // The observer runs when the clerk is shown a message box; it snapshots all four tables on
        // db::gConn at that moment, and an exception's text is kept here, so an empty text means
        // the query went through.
        QString queryAtTheBox;
        m_world->clerk.setObserver([&](const ScriptedClerk::Call& call) {
            if (call.kind != ScriptedClerk::Kind::MsgBox)
                return;
            try {
                atTheBox = wholeOrder();
            } catch (const platform::RuntimeError& error) {
                queryAtTheBox = error.description();
            }
        });
        const order::PostingResult result = second.post(posting, u"A01"_qs);
        // Removes the observer so later clerk calls do not touch the captured values.
        m_world->clerk.setObserver({});
        // A failed save: the result reports the batch, status line, procedure label and reason;
        // exactly one message box names the label in parentheses, the error log file holds it, and
        // the tables equal the snapshot both at the box and after the posting returns.
        QVERIFY(!result.posted);
        QCOMPARE(result.failedBatch, failingBatch);
        QCOMPARE(queryAtTheBox, QString());
        QVERIFY(atTheBox.has_value());
        QCOMPARE(*atTheBox, before);
        QCOMPARE(result.statusLine, statusLine);
        QCOMPARE(result.procedure, errorLabel);
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QVERIFY(m_world->clerk.calls(ScriptedClerk::Kind::MsgBox)
                    .first()
                    .message.contains(u'(' + errorLabel + u')'));
        QVERIFY(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs).contains(errorLabel.toLatin1()));
        QCOMPARE(wholeOrder(), before);
    }

    // A workstation whose catalogue leaves a department out saves the day's order: the lines of
    // the products its page does not show stay as they were, in a batch it posts and in one it
    // emptied, and so does the header they belong to.
    void linesThePageDoesNotShowAreKept_data() { addBothDialects(); }
    // The second page omits the cake department entirely and empties batch 2; the rows it does not
    // show must survive.
    void linesThePageDoesNotShowAreKept()
    {
        QFETCH(QString, dialect);
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page whole(2, {u"08:00"_qs, u"12:00"_qs});
        whole.addType(u"麵包"_qs);
        whole.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {u"2"_qs, u"3"_qs});
        whole.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {u"1"_qs, QString()});
        whole.addType(u"蛋糕"_qs);
        // The cheesecake gets print type B2 in this save.
        whole.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"B2"_qs, {u"4"_qs, u"5"_qs});
        QVERIFY(whole.post(u"PostOrder"_qs, u"A01"_qs).posted);

        // The cakes' department is not on this workstation's page; batch 2 is emptied on it.
        Page narrow(2, {u"08:00"_qs, u"12:00"_qs});
        // On this page the pineapple bread gets 6 in batch 1 only and the custard bread nothing.
        narrow.addType(u"麵包"_qs);
        narrow.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {u"6"_qs, QString()});
        narrow.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {QString(), QString()});
        QVERIFY(narrow.post(u"PostOrder"_qs, u"A01"_qs).posted);

        // Reads each row as trimmed text through fieldText, so padded fixed-width values and
        // numeric kinds compare as plain strings.
        const auto rows = [](const QString& table, const QStringList& columns) {
            QList<QStringList> found;
            for (const QVariantList& row : select(table, columns, QString())) {
                QStringList texts;
                for (const QVariant& value : row)
                    texts << db::basADODB::fieldText(value).trimmed();
                found << texts;
            }
            return found;
        };
        // Rows come in record-number order: batch 2's header keeps its old number because its
        // cheesecake line stayed, and batch 1's rewritten header comes after it.
        QCOMPARE(rows(u"PRODH"_qs, {u"ProdID"_qs}),
                 (QList<QStringList>{{u"P240305S02"_qs}, {u"P240305S01"_qs}}));
        // The cheesecake lines of both batches are kept as the first save left them; the pineapple
        // line of batch 1 is rewritten with 6, and the custard line and the batch-2 pineapple
        // line, both on this page, are gone.
        QCOMPARE(rows(u"PRODI"_qs, {u"ProdID"_qs, u"ItemName"_qs, u"Qty"_qs}),
                 (QList<QStringList>{{u"P240305S01"_qs, u"起司蛋糕"_qs, u"4"_qs},
                                     {u"P240305S02"_qs, u"起司蛋糕"_qs, u"5"_qs},
                                     {u"P240305S01"_qs, u"菠蘿麵包"_qs, u"6"_qs}}));
        QCOMPARE(rows(u"PO_H"_qs, {u"OrderNo"_qs}),
                 (QList<QStringList>{{u"240305SA01-2"_qs}, {u"240305SA01-1"_qs}}));
        QCOMPARE(rows(u"PO_I"_qs, {u"OrderNo"_qs, u"ItemName"_qs, u"Qty"_qs}),
                 (QList<QStringList>{{u"240305SA01-1"_qs, u"起司蛋糕"_qs, u"4"_qs},
                                     {u"240305SA01-2"_qs, u"起司蛋糕"_qs, u"5"_qs},
                                     {u"240305SA01-1"_qs, u"菠蘿麵包"_qs, u"6"_qs}}));
    }

    // An emptied batch goes with the save's transaction: when a later insert is refused, its
    // rows are as the save before left them.
    void anEmptiedBatchStaysWhenTheSaveFails_data() { addBothDialects(); }
    // Batch 2 is emptied and batch 3's PO_I insert refused: the deletion of batch 2 must be undone
    // along with everything else.
    void anEmptiedBatchStaysWhenTheSaveFails()
    {
        QFETCH(QString, dialect);
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page order(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        fillThreeBatches(order);
        QVERIFY(order.post(u"PostOrder"_qs, u"A01"_qs).posted);
        const QList<QVariantList> before = wholeOrder();
        // Refuses every PO_I row of batch 3, which the save reaches only after it has dealt with
        // batches 1 and 2.
        const QString refusal = u"OrderNo = '240305SA01-3'"_qs;
        if (onPostgres(dialect)) {
            db::gConn->execute(
                u"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW."_qs +
                refusal + u" THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
            db::gConn->execute(u"CREATE TRIGGER refuse BEFORE INSERT ON PO_I FOR EACH ROW EXECUTE FUNCTION "
                               u"refuse()"_qs);
        } else {
            db::gConn->execute(u"CREATE TRIGGER refuse BEFORE INSERT ON PO_I WHEN NEW."_qs + refusal +
                               u" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }

        // Clears batch 2's cell in every row from row 1 on, type rows included.
        for (int row = 1; row < order.grid().rows(); ++row)
            order.grid().setTextMatrix(row, batchColumn(2), QString());
        const order::PostingResult result = order.post(u"PostOrder"_qs, u"A01"_qs);
        QVERIFY(!result.posted);
        QCOMPARE(result.failedBatch, 3);
        QCOMPARE(wholeOrder(), before);
    }

    // The connection lost while the lines are written: the clerk reads what the server said,
    // and the order stays as the save before left it.
    void connectionLostWhileTheLinesGoInIsTold_data()
    {
        // Four rows: each PostgreSQL road, with the connection lost at the production lines and at
        // the purchase-order lines; the procedure named is the one whose lines were going in.
        addDialects();
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("procedure");
        for (const char* dialect : {"PostgreSQL", "ODBC"}) {
            QTest::addRow("%s, PRODI", dialect) << dialect << "PRODI"
                                                << "fmZOZE_WriteProd";
            QTest::addRow("%s, PO_I", dialect) << dialect << "PO_I"
                                               << "fmZOZE_WritePO";
        }
    }
    void connectionLostWhileTheLinesGoInIsTold()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, table);
        QFETCH(QString, procedure);
        // Every row of this test runs on PostgreSQL, so the guard is unconditional.
        ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page order(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        fillThreeBatches(order);
        QVERIFY(order.post(u"PostOrder"_qs, u"A01"_qs).posted);
        const QList<QVariantList> before = wholeOrder();
        // A function that terminates its own server session through pg_terminate_backend, so the
        // connection drops at the first insert it runs for.
        db::gConn->execute(u"CREATE FUNCTION hang_up() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
                           u"pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$"_qs);
        // A statement-level trigger runs it once, before the first insert into the chosen table.
        db::gConn->execute(u"CREATE TRIGGER hang_up BEFORE INSERT ON "_qs + table +
                           u" FOR EACH STATEMENT EXECUTE FUNCTION hang_up()");

        // The last product row, the cheesecake, gets 9 in every batch so the new save writes lines
        // in all three batches.
        order.setQuantities(order.grid().rows() - 1, {u"9"_qs, u"9"_qs, u"9"_qs});
        const order::PostingResult result = order.post(u"PostOrder"_qs, u"A01"_qs);
        QVERIFY(!result.posted);
        QCOMPARE(result.procedure, procedure);
        // The reason carries the server's own message; the clerk's single message box shows it as
        // well.
        QVERIFY2(result.reason.contains(u"terminating connection"_qs), qPrintable(result.reason));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QVERIFY2(m_world->clerk.calls(ScriptedClerk::Kind::MsgBox)
                     .first()
                     .message.contains(u"terminating connection"_qs),
                 qPrintable(m_world->clerk.calls(ScriptedClerk::Kind::MsgBox).first().message));

        // The old connection is dead, so the check below runs on a new one to the same database.
        QVERIFY(db::basADODB::ConnectADO(m_connectionString, db::gConn));
        QCOMPARE(wholeOrder(), before);
    }

    // Two workstations save the same store's order of a day at once: the second waits for the
    // first and then replaces it whole, never doubling or mixing the two.
    void simultaneousSavesOfADayQueue_data() { addBothDialects(); }
    // Both saves replace the same store's order for the same day, so one must wait for the other.
    void simultaneousSavesOfADayQueue()
    {
        QFETCH(QString, dialect);
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        Page first(2, {u"08:00"_qs, u"12:00"_qs});
        first.addType(u"麵包"_qs);
        first.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {u"2"_qs, u"3"_qs});
        first.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {u"4"_qs, u"5"_qs});
        // The same catalogue on the other workstation, the bread taken out of the order.
        Page second(2, {u"08:00"_qs, u"12:00"_qs});
        // The second workstation has every product of the first, with the bread emptied, and adds
        // the cheesecake with 7 and 8.
        second.addType(u"麵包"_qs);
        second.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {QString(), QString()});
        second.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {QString(), QString()});
        second.addType(u"蛋糕"_qs);
        second.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"7"_qs, u"8"_qs});

        // The other workstation starts once this one has written its first batch and waits
        // until it is told to wait or has done.
        std::mutex mutex;
        // Shared by both threads: the other thread sets waited when PostOrder tells it to wait and
        // done when it finishes, under the mutex, then notifies; the main thread reads them under
        // the same mutex.
        std::condition_variable changed;
        bool waited = false;
        bool done = false;
        // Written only by the other thread and read only after the join below.
        order::PostingResult otherResult;
        std::thread other;
        // Starts the other workstation on its own connection and then blocks this thread for up to
        // 30 seconds until the other says it waits or has finished, so the first save goes on only
        // once the second is really queued behind it.
        const auto startTheOther = [&] {
            other = std::thread([&] {
                platform::Db connection;
                try {
                    connection.open(m_connectionString, 10);
                    // The last argument is run when this save has to wait for another; it records
                    // that under the mutex and wakes the main thread.
                    otherResult = order::PostOrder(second.input(u"A01"_qs), connection, {}, [&] {
                        const std::lock_guard lock(mutex);
                        waited = true;
                        changed.notify_all();
                    });
                } catch (const platform::RuntimeError& error) {
                    // A connection or posting error ends as an unposted result carrying the
                    // error's description.
                    otherResult = {false, 0, QString(), error.description(), QString()};
                }
                const std::lock_guard lock(mutex);
                done = true;
                changed.notify_all();
            });
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return waited || done; });
        };
        bool started = false;
        // The progress callback starts the other workstation once, at step 2, which the test takes
        // as the point where the first batch has been written.
        const order::PostingResult result =
            order::PostOrder(first.input(u"A01"_qs), *db::gConn, [&](int step, int) {
                if (step == 2 && !started) {
                    started = true;
                    startTheOther();
                }
            });
        // The other thread finishes its save only after this one has committed, so it is joined
        // before the results are read.
        if (other.joinable())
            other.join();

        QVERIFY(started);
        QVERIFY2(result.posted, qPrintable(result.reason));
        QVERIFY2(otherResult.posted, qPrintable(otherResult.reason));
        QVERIFY(waited);
        // Two headers in each header table, not four: the second save replaced the first's batches
        // instead of adding to them.
        for (const char* header : {"PRODH", "PO_H"})
            QCOMPARE(select(QString::fromLatin1(header), {u"RNo"_qs}, QString()).size(), 2);
        // Only the second save's cake lines remain, one per batch; none of the first save's bread
        // lines are mixed in.
        const QList<QVariantList> lines = {{u"起司蛋糕"_qs, 7.0}, {u"起司蛋糕"_qs, 8.0}};
        for (const char* table : {"PRODI", "PO_I"}) {
            QList<QVariantList> written;
            for (const QVariantList& line :
                 select(QString::fromLatin1(table), {u"ItemName"_qs, u"Qty"_qs}, QString()))
                written << QVariantList{line[0].toString(), line[1].toDouble()};
            QCOMPARE(written, lines);
        }
    }

    // A workstation stopped in the middle of its save holds the order date: a second one waits
    // in a window the clerk can cancel, at most the lock wait of the settings, and then says
    // that nothing was saved; nothing of it is written, and the first save goes on whole.
    void aStoppedWorkstationHoldsASaveOnlyUpToTheBound_data()
    {
        // cancelAfter 0 lets the wait run out; 2 queues a cancel of the wait window; each case
        // expects its own status line, the first carrying the setting's 1 second.
        addDialects();
        QTest::addColumn<int>("cancelAfter"); // 0: the clerk waits
        QTest::addColumn<QString>("statusLine");
        for (const char* dialect : {"SQLite", "PostgreSQL", "ODBC"}) {
            QTest::addRow("%s, the bound passes", dialect)
                << dialect << 0 << u"另一台電腦正在存同一天的訂單,等了 1 秒仍未存完,訂單未存檔"_qs;
            QTest::addRow("%s, the clerk cancels", dialect) << dialect << 2 << u"已取消等候,訂單未存檔"_qs;
        }
    }
    void aStoppedWorkstationHoldsASaveOnlyUpToTheBound()
    {
        QFETCH(QString, dialect);
        QFETCH(int, cancelAfter);
        QFETCH(QString, statusLine);
        if (onPostgres(dialect))
            ZOZE_REQUIRE_POSTGRES();
        // The setting is written before openStore so the connection made there picks it up.
        m_world->sandbox.setSetting(u"ZOZE"_qs, u"System"_qs, u"LockWaitSeconds"_qs, u"1"_qs);
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        if (onPostgres(dialect)) {
            // On PostgreSQL the session's lock_timeout follows the setting, 1 second, while
            // statement_timeout stays at 5 minutes.
            QCOMPARE(db::gConn->execute(u"SHOW lock_timeout"_qs).value(0).toString(), u"1s"_qs);
            QCOMPARE(db::gConn->execute(u"SHOW statement_timeout"_qs).value(0).toString(), u"5min"_qs);
        }
        // Only the cancelling rows queue a cancel, with cancelAfter as its argument.
        if (cancelAfter > 0)
            m_world->clerk.queueWaitCancel(cancelAfter);
        Page first(2, {u"08:00"_qs, u"12:00"_qs});
        first.addType(u"麵包"_qs);
        first.addProduct(u"1"_qs, u"麵包"_qs, u"菠蘿麵包"_qs, u"大"_qs, u"K1"_qs, {u"2"_qs, u"3"_qs});
        Page second(2, {u"08:00"_qs, u"12:00"_qs});
        second.addType(u"蛋糕"_qs);
        second.addProduct(u"2"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, u"中"_qs, u"K2"_qs, {u"7"_qs, u"8"_qs});

        // The first workstation stops while it holds the date: the second saves meanwhile.
        platform::Db other;
        // The second workstation's connection, opened before the first save starts.
        other.open(m_connectionString, 10);
        int toldWaiting = 0;
        std::optional<order::PostingResult> secondResult;
        // The second save runs on the same thread inside the first save's step-1 callback, while
        // the first holds the date, so it cannot wait for the first to finish and must give up at
        // the bound or on cancel.
        const order::PostingResult firstResult =
            order::PostOrder(first.input(u"A01"_qs), *db::gConn, [&](int step, int) {
                // The optional keeps the callback from starting the second save more than once.
                if (step == 1 && !secondResult)
                    secondResult =
                        order::PostOrder(second.input(u"A01"_qs), other, {}, [&] { ++toldWaiting; });
            });

        QVERIFY(secondResult.has_value());
        QVERIFY(!secondResult->posted);
        QCOMPARE(secondResult->statusLine, statusLine);
        QCOMPARE(secondResult->procedure, u"fmZOZE_PostOrder"_qs);
        // The waiting callback and the cancellable wait window each come exactly once, and a
        // message box appears only when the bound passes, not when the clerk cancels.
        QCOMPARE(toldWaiting, 1);
        const QList<ScriptedClerk::Call> waits = m_world->clerk.calls(ScriptedClerk::Kind::WaitCancellable);
        QCOMPARE(waits.size(), 1);
        QCOMPARE(waits.first().message, u"另一台電腦正在存同一天的訂單,等它存完…"_qs);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), cancelAfter > 0 ? 0 : 1);
        QVERIFY(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs).contains("fmZOZE_PostOrder"));
        // The first save still completes: only its pineapple lines, one per batch, are in either
        // line table.
        QVERIFY2(firstResult.posted, qPrintable(firstResult.reason));
        // Afterwards a save on the same connection succeeds, which shows the given-up save left
        // that connection free, not inside an open transaction.
        for (const char* table : {"PRODI", "PO_I"})
            QCOMPARE(select(QString::fromLatin1(table), {u"ItemName"_qs}, QString()),
                     (QList<QVariantList>{{u"菠蘿麵包"_qs}, {u"菠蘿麵包"_qs}}));
        // The stopped save's connection is free again for its next save.
        QVERIFY2(order::PostOrder(second.input(u"A01"_qs), other).posted,
                 "the waiting connection was left in a transaction");
    }

    // A product name or store code with a backslash and apostrophes stays data even on a server
    // that reads a backslash in a literal as an escape.
    void namesAreNeverReadAsSql()
    {
        // Needs a server on which the setting changed below makes a backslash in a literal an
        // escape.
        ZOZE_REQUIRE_POSTGRES();
        openStore(u"PostgreSQL"_qs);
        if (QTest::currentTestFailed())
            return;
        // Sets the database's default so that new sessions read backslashes in literals as
        // escapes.
        db::gConn->execute(u"ALTER DATABASE "_qs + m_pg->name() + u" SET standard_conforming_strings = off");
        // One MENUTYPE row, so a DELETE smuggled in through a name would show as a missing row.
        db::gConn->execute(u"INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES (1, '麵包')"_qs);
        const QString injected = uR"(\'))v,MenuItem m;DELETE FROM menutype--)"_qs;
        const QString backslashed = uR"(菠蘿\麵包)"_qs;
        // A catalogue product whose name holds a backslash, with price 27, so its lookup must
        // match the name exactly.
        db::gConn->execute(
            uR"(INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1) VALUES (1, 103, '菠蘿\麵包', 27))"_qs);
        // Connected anew, as the program is, to a server with the setting off.
        QVERIFY(db::basADODB::ConnectADO(m_connectionString, db::gConn));
        // The reconnect made just above still reports the setting on, so the connection
        // established by ConnectADO does not follow the database default.
        QCOMPARE(db::gConn->execute(u"SHOW standard_conforming_strings"_qs).value(0).toString(), u"on"_qs);

        Page order(1, {u"08:00"_qs});
        order.addType(u"麵包"_qs);
        order.addProduct(u"1"_qs, u"麵包"_qs, injected, u"大"_qs, u"K1"_qs, {u"2"_qs});
        order.addProduct(u"1"_qs, u"麵包"_qs, backslashed, u"大"_qs, u"K1"_qs, {u"3"_qs});
        const QString storeCode = uR"(A\'1)"_qs;
        // Saved twice so the second save's reads and deletes of the existing batch also run with
        // these names.
        for (int save = 0; save < 2; ++save) {
            const order::PostingResult result = order.post(u"PostOrder"_qs, storeCode);
            QVERIFY2(result.posted, qPrintable(result.reason));
        }

        // MENUTYPE still holds its one row, and the order number keeps the backslash and
        // apostrophe as typed.
        QCOMPARE(select(u"MENUTYPE"_qs, {u"TypeName"_qs}, QString()).size(), 1);
        QCOMPARE(select(u"PO_H"_qs, {u"OrderNo"_qs}, QString()),
                 QList<QVariantList>{{uR"(240305SA\'1-1)"_qs}});
        QCOMPARE(select(u"PRODH"_qs, {u"ProdID"_qs}, QString()).size(), 1);
        QList<QVariantList> lines;
        for (const QVariantList& line : select(u"PO_I"_qs, {u"ItemName"_qs, u"Price"_qs}, QString()))
            lines << QVariantList{line[0].toString(), line[1].toDouble()};
        // Both names come back unchanged; the injected name matches no product and gets price 0,
        // the backslashed one finds its price 27.
        QCOMPARE(lines, (QList<QVariantList>{{injected, 0.0}, {backslashed, 27.0}}));
    }

    // Every row of the four tables but its record number and stamp, in record-number order.
    static QList<QVariantList> orderWithoutNumbers()
    {
        // RNo and FileDate are left out, compared in lower case, because they differ between two
        // saves of the same order.
        QList<QVariantList> rows;
        for (const char* table : {"PRODH", "PRODI", "PO_H", "PO_I"}) {
            QStringList columns;
            platform::Recordset probe =
                db::gConn->execute(u"SELECT * FROM "_qs + QLatin1String(table) + u" WHERE 1 <> 1");
            for (int i = 0; i < probe.fieldCount(); ++i)
                if (!QStringList({u"rno"_qs, u"filedate"_qs}).contains(probe.fieldName(i).toLower()))
                    columns << probe.fieldName(i);
            rows += select(QString::fromLatin1(table), columns, QString());
        }
        return rows;
    }

    // 300 products in three batches with the texts and numbers that a bulk load could read
    // otherwise than an insert's values: quotes, backslashes, braces and commas, "NULL", tabs,
    // CJK, padded and empty texts, fractions into whole-number columns, negative quantities,
    // products the catalogue lacks or knows without price, type or code.
    void fillTrickyOrder(Page& order)
    {
        // Five types of 60 products each; a type heading is added at products 0, 60, 120 and so
        // on, and every name ends with its index so names stay unique.
        const QStringList names = {u"老奶奶's 派"_qs,   uR"(back\slash)"_qs, u"\"quoted\""_qs,
                                   u"{brace,comma}"_qs, u"NULL"_qs,          u"tab\there"_qs,
                                   u"  padded  "_qs,    uR"(雙\\反斜線)"_qs, u"E'x' $1 ?"_qs};
        const QStringList typeNames = {uR"(麵包\類)"_qs, u"\"蛋糕\""_qs, u"NULL"_qs, u"{飲料}"_qs, u""_qs};
        const QStringList typeNumbers = {u"1"_qs, u"2"_qs, u" 3 "_qs, u"4.5"_qs, u"5"_qs};
        const QStringList quantities = {u"1"_qs,   u"2.5"_qs, u"-2"_qs, u"0.1"_qs,    u"3個"_qs,
                                        u" 7 "_qs, QString(), u"0"_qs,  u"12.345"_qs, u"-0.5"_qs};
        const QStringList priceCaps = {u"大"_qs, QString(), u"a\"b"_qs, uR"(c\d)"_qs};
        const QStringList kpTypes = {u"K1"_qs, QString(), uR"(K\2)"_qs};
        const QVariantList prices = {25, 0.1, 12.345, QVariant(), -3.5};
        const QVariantList codes = {u"C1"_qs, u""_qs, QVariant(), uR"(C\'2)"_qs};
        for (int product = 0; product < 300; ++product) {
            // Product p lies in type p / 60; product 130, for example, is in type 2, with type
            // number " 3 ".
            const int type = product / 60;
            if (product % 60 == 0)
                order.addType(typeNames[type]);
            const QString name = names[product % names.size()] + u' ' + QString::number(product);
            // Product p in batch b takes quantities[(p + 3b) % 10]; product 5, for example, gets "
            // 7 ", "12.345" and "2.5".
            QStringList batchQuantities;
            for (int batch = 0; batch < 3; ++batch)
                batchQuantities << quantities[(product + 3 * batch) % quantities.size()];
            order.addProduct(typeNumbers[type], typeNames[type], name, priceCaps[product % priceCaps.size()],
                             kpTypes[product % kpTypes.size()], batchQuantities);
            // Every product whose index leaves 3 after division by 7 is left out of the catalogue.
            if (product % 7 == 3)
                continue;
            // The catalogue row takes the floor of the type number, so " 3 " gives 3 and "4.5"
            // gives 4, and the trimmed name; price and code cycle through values including NULL,
            // and only odd products get an item type.
            db::gConn->execute(u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, ItemType, ItemCode) "
                               u"VALUES (?, ?, ?, ?, ?, ?)"_qs,
                               {qFloor(typeNumbers[type].toDouble()), 1000 + product, name.trimmed(),
                                prices[product % prices.size()], product % 2 ? QVariant(u"B"_qs) : QVariant(),
                                codes[product % codes.size()]});
        }
    }

    // The lines of a save go into each line table with one statement, and the rows are those
    // that one insert per line writes, column for column.
    void linesTogetherWriteWhatEachLineWrites_data() { addRoadsAndSchemas(); }
    // Runs only on PostgreSQL, with and without the legacy column types.
    void linesTogetherWriteWhatEachLineWrites()
    {
        QFETCH(QString, dialect);
        QFETCH(bool, legacyTypes);
        ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        if (legacyTypes)
            useLegacyColumnTypes();
        Page order(3, {u"08:00"_qs, u"12:00"_qs, u"16:00"_qs});
        fillTrickyOrder(order);
        const QString storeCode = uR"(A'\1)"_qs;
        QStringList statements;
        db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
        // Counts statements that begin with an insert into the table; in one-line-per-statement
        // posting that is one per line.
        const auto linesInsertedBy = [&](const QString& table) {
            return statements.filter(QRegularExpression(u"^INSERT INTO "_qs + table + u" \\("_qs)).size();
        };

        // The reference save writes one insert per line; its rows are what the combined save must
        // reproduce.
        order::PostingInput eachLine = order.input(storeCode);
        eachLine.linesTogether = false;
        order::PostingResult result = order::PostOrder(eachLine, *db::gConn);
        QVERIFY2(result.posted, qPrintable(result.reason));
        const QList<QVariantList> lineByLine = orderWithoutNumbers();
        // Over a thousand rows shows the tricky order actually reached the tables.
        QVERIFY(lineByLine.size() > 1000);

        statements.clear();
        // The default input, with lines together, rewrites the same order.
        result = order::PostOrder(order.input(storeCode), *db::gConn);
        QVERIFY2(result.posted, qPrintable(result.reason));
        // One insert statement per line table and no savepoint rollback show the lines went in
        // together on the first try.
        QCOMPARE(linesInsertedBy(u"PRODI"_qs), 1);
        QCOMPARE(linesInsertedBy(u"PO_I"_qs), 1);
        QCOMPARE(statements.filter(u"ROLLBACK TO SAVEPOINT"_qs).size(), 0);
        // Compared row by row after the size check so a failure points at one row; the query below
        // then counts the distinct stamps among line rows that carry the latest PRODH stamp.
        const QList<QVariantList> together = orderWithoutNumbers();
        QCOMPARE(together.size(), lineByLine.size());
        for (qsizetype row = 0; row < together.size(); ++row)
            QCOMPARE(together[row], lineByLine[row]);
        // Stamped with the one moment of the save's transaction, as each line's insert was.
        for (const char* table : {"PRODI", "PO_I"})
            QCOMPARE(db::gConn
                         ->execute(u"SELECT COUNT(DISTINCT FileDate) FROM "_qs + QLatin1String(table) +
                                   u" WHERE FileDate = (SELECT MAX(FileDate) FROM PRODH)")
                         .value(0)
                         .toInt(),
                     1);
    }

    // A text too long for its column stops the save whichever road its lines take, as a single
    // row's insert refuses it, and the order stays as it was; never cut to fit.
    void aTextTooLongForItsColumnIsRefusedOnBothRoads_data()
    {
        // Each row overflows one column by a few characters: a 41-character name into PRODI's
        // char(40); a 35-character name, which PRODI's char(40) holds, into PO_I's char(30)
        // domain; a 41-character type name into PO_I's varchar(40).
        addDialects();
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("reason");
        for (const char* dialect : {"PostgreSQL", "ODBC"}) {
            QTest::addRow("%s, char(40)", dialect)
                << dialect << u"麵包"_qs << QString(41, u'麵') << "ADD_PRODI"
                << "value too long for type character(40)";
            QTest::addRow("%s, a domain over char(30)", dialect)
                << dialect << u"麵包"_qs << QString(35, u'麵') << "ADD_PO_I"
                << "value too long for type character(30)";
            QTest::addRow("%s, varchar(40)", dialect)
                << dialect << QString(41, u'類') << u"菠蘿麵包"_qs << "ADD_PO_I"
                << "value too long for type character varying(40)";
        }
    }
    void aTextTooLongForItsColumnIsRefusedOnBothRoads()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, typeName);
        QFETCH(QString, itemName);
        QFETCH(QString, procedure);
        QFETCH(QString, reason);
        ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        // The legacy types give the columns the lengths the rows overflow.
        useLegacyColumnTypes();
        Page order(2, {u"08:00"_qs, u"12:00"_qs});
        order.addType(u"麵包"_qs);
        order.addProduct(u"1"_qs, u"麵包"_qs, u"奶酥麵包"_qs, u"大"_qs, u"K1"_qs, {u"2"_qs, u"3"_qs});
        // The long row has no batch-1 quantity, so the save fails in batch 2.
        order.addProduct(u"1"_qs, typeName, itemName, u"大"_qs, u"K1"_qs, {QString(), u"4"_qs});
        // Both roads are tried, one insert per line and all lines together; since this order was
        // never saved, the tables must still be empty after each failure.
        for (const bool together : {false, true}) {
            order::PostingInput input = order.input(u"A01"_qs);
            input.linesTogether = together;
            const order::PostingResult result = order::PostOrder(input, *db::gConn);
            QVERIFY(!result.posted);
            QCOMPARE(result.procedure, procedure);
            QCOMPARE(result.failedBatch, 2);
            QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
            QCOMPARE(orderWithoutNumbers(), QList<QVariantList>());
        }
    }
};

// Expands to the main function that runs every test of TestPosting.
QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
