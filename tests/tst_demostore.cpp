/*
 * Checks the demo store seeder on SQLite and PostgreSQL: the catalogue's sizes and names, names
 * whose Big5 bytes hold a backslash, the kitchen-print cases, codes, parameters and report
 * periods, sales and production rows that answer the workstation's own date and time literals,
 * database-given record numbers, a large benchmark catalogue, repeatable content, refusal to
 * overwrite a file, the earlier orders the seeder posts, and the dropping of PostgreSQL test
 * databases. Most tests open a SeededStore through OPEN_SEEDED_STORE, which creates either a
 * SQLite file or a fresh server database. They then query it through the helpers scalar and
 * column.
 */
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/EarlierOrders.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderGrid.h"
#include "order/PendingSends.h"
#include "order/Posting.h"
#include "order/SendStatus.h"
#include "platform/AnsiCodec.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

using demostore::Dialect;

// Needed so that Dialect can be a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(demostore::Dialect)

namespace {

// A seeded store database of one dialect: a SQLite file in a temporary folder, or a fresh
// database on the test server.
struct SeededStore {
    // Holds the SQLite file and removes it when the store goes out of scope.
    QTemporaryDir dir;
    // Set only for PostgreSQL; testDatabaseIsDroppedAfterTheTest shows that destroying it drops
    // the server database.
    std::unique_ptr<demostore::PgTestDatabase> pg;
    // Declared last, so it is destroyed first: the connection closes before pg and dir are
    // destroyed.
    platform::Db db;
};

void openSeededStore(SeededStore& store, Dialect dialect, const demostore::SeedOptions& options = {})
{
    if (dialect == Dialect::SQLite) {
        // createSqliteStore builds and seeds the file, then returns the connection string that is
        // opened here.
        store.db.open(demostore::createSqliteStore(store.dir.filePath(QStringLiteral("store.db")), options),
                      10);
        return;
    }
    // For PostgreSQL, an empty test database is created and opened first, and then createStore
    // builds and seeds it over that connection.
    store.pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
    store.db.open(store.pg->connectionString(), 10);
    demostore::createStore(store.db, Dialect::PostgreSQL, options);
}

QVariant scalar(platform::Db& db, const QString& sql)
{
    const platform::Recordset rs = db.execute(sql);
    // Gives a null QVariant when there are no rows, which toInt() turns into 0.
    return rs.eof() ? QVariant() : rs.value(0);
}

QStringList column(platform::Db& db, const QString& sql)
{
    QStringList values;
    for (platform::Recordset rs = db.execute(sql); !rs.eof(); rs.moveNext())
        values << rs.value(0).toString();
    return values;
}

bool roundTripsBig5(const QString& text)
{
    // True when the text comes back unchanged after platform::toAnsi and platform::fromAnsi, so
    // that every character has a Big5 form.
    return platform::fromAnsi(platform::toAnsi(text)) == text;
}

} // namespace

// A macro rather than a function, so ZOZE_REQUIRE_POSTGRES expands in the test function's own
// body; do/while(false) makes it one statement.
#define OPEN_SEEDED_STORE(store, dialect)                                                                    \
    do {                                                                                                     \
        if ((dialect) == Dialect::PostgreSQL)                                                                \
            ZOZE_REQUIRE_POSTGRES();                                                                         \
        openSeededStore(store, dialect);                                                                     \
    } while (false)

class TestDemostore : public QObject {
    Q_OBJECT

private:
    static void addDialects()
    {
        QTest::addColumn<Dialect>("dialect");
        QTest::newRow("SQLite") << Dialect::SQLite;
        QTest::newRow("PostgreSQL") << Dialect::PostgreSQL;
    }

private Q_SLOTS:
    void seedsTheBakeryCatalogue_data() { addDialects(); }
    void seedsTheBakeryCatalogue()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from MENUTYPE")).toInt(), 20);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from MENUITEM")).toInt(), 250);
        // Counts items whose TypeNo has no matching MENUTYPE row, which must be none.
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from MENUITEM m Left join MENUTYPE t "
                                                 "on t.TypeNo = m.TypeNo Where t.RNo is null"))
                     .toInt(),
                 0);
        // The same name in two types stays two products.
        QCOMPARE(column(store.db, QStringLiteral("Select TypeNo from MenuItem Where ItemName = '草莓蛋糕' "
                                                 "Order by TypeNo")),
                 QStringList({QStringLiteral("80"), QStringLiteral("90")}));
        // This product name holds a single quote and mixes Latin and CJK characters.
        QCOMPARE(scalar(store.db,
                        QStringLiteral("Select ItemName from MenuItem Where TypeNo = 10 And ItemNo = 12"))
                     .toString(),
                 QStringLiteral("Chef's 手作吐司"));
    }

    void namesWithTheBig5TrailByte5CAreThere_data() { addDialects(); }
    void namesWithTheBig5TrailByte5CAreThere()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        for (const QString& name : {u"許願蛋糕"_qs, u"功夫麵包"_qs, u"豹紋餐包"_qs}) {
            // Each name's Big5 form contains a backslash byte, and an exact-match SQL literal must
            // still find exactly one row.
            QVERIFY2(platform::toAnsi(name).contains('\\'), qPrintable(name));
            QCOMPARE(
                scalar(store.db, u"Select Count(*) from MenuItem Where ItemName = '" + name + u"'").toInt(),
                1);
        }
        // The type with TypeNo 50 has such a name too.
        QVERIFY(platform::toAnsi(
                    scalar(store.db, QStringLiteral("Select TypeName from MenuType Where TypeNo = 50"))
                        .toString())
                    .contains('\\'));
    }

    void everyNameRoundTripsThroughBig5_data() { addDialects(); }
    void everyNameRoundTripsThroughBig5()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        const QStringList names = column(store.db, QStringLiteral("Select ItemName from MenuItem")) +
                                  column(store.db, QStringLiteral("Select TypeName from MenuType")) +
                                  column(store.db, QStringLiteral("Select Dscp from xxCODE")) +
                                  column(store.db, QStringLiteral("Select RptTimeName from RPTTIMESET"));
        // 250 items, 20 types, 18 xxCODE rows and 4 report periods make 292 names.
        QCOMPARE(names.size(), 250 + 20 + 18 + 4);
        for (const QString& name : names)
            QVERIFY2(roundTripsBig5(name), qPrintable(name));
    }

    // Every filter of the catalogue has products to leave out: only the filter keeps each away.
    void catalogueHasEveryKitchenPrintCase_data() { addDialects(); }
    void catalogueHasEveryKitchenPrintCase()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        // The empty code and each of the six others must have at least one ordinary product:
        // TypeNo and ItemNo below 900 and a non-negative Price1.
        for (const char* kpType : {"", "NI", "DO", "K1", "R2", "B1", "A1"}) {
            const int count =
                scalar(store.db, QStringLiteral("Select Count(*) from MenuItem Where KPType = '%1' "
                                                "And TypeNo < 900 And ItemNo < 900 And Price1 >= 0")
                                     .arg(QLatin1String(kpType)))
                    .toInt();
            QVERIFY2(count > 0, kpType);
        }
        QCOMPARE(
            scalar(store.db, QStringLiteral("Select Count(*) from MenuItem Where KPType is null")).toInt(),
            0);
        // The only item with a negative price and A1.
        QCOMPARE(column(store.db,
                        QStringLiteral("Select ItemName from MenuItem Where Price1 < 0 And KPType = 'A1'")),
                 QStringList(QStringLiteral("會員折價")));
        // The only A1 item among types numbered 900 or more.
        QCOMPARE(column(store.db, QStringLiteral("Select ItemName from MenuItem Where TypeNo >= 900 "
                                                 "And KPType = 'A1'")),
                 QStringList(QStringLiteral("代訂麵包")));
        // Two items with ItemNo of 900 or more, in TypeNo order.
        QCOMPARE(column(store.db,
                        QStringLiteral("Select ItemName from MenuItem Where ItemNo >= 900 Order by TypeNo")),
                 QStringList({QStringLiteral("吐司邊"), QStringLiteral("試吃蛋糕")}));
    }

    void seedsCodesParametersAndPeriods_data() { addDialects(); }
    void seedsCodesParametersAndPeriods()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        QCOMPARE(scalar(store.db,
                        QStringLiteral("Select Count(*) as TCount from xxCode  Where codeType = 'ProdTime' "))
                     .toInt(),
                 3);
        QCOMPARE(column(store.db,
                        QStringLiteral("Select Dscp from xxCODE Where CodeType = 'ProdTime' Order by Code")),
                 QStringList({QStringLiteral("08:00"), QStringLiteral("11:30"), QStringLiteral("15:00")}));
        // xxCODE also holds code types other than ProdTime.
        QVERIFY(scalar(store.db, QStringLiteral("Select Count(*) from xxCODE")).toInt() > 3);

        QCOMPARE(scalar(store.db, QStringLiteral("Select ParamValue from xxPARAM Where ParamID = 'StoreID'"))
                     .toString(),
                 QStringLiteral("A01"));
        QCOMPARE(scalar(store.db, QStringLiteral("Select ParamValue from xxPARAM Where ParamID = 'OPDATE'"))
                     .toString(),
                 QStringLiteral("2024/03/05"));
        // Only the first four characters of the remark are compared.
        QCOMPARE(
            scalar(store.db, QStringLiteral("Select Remark from xxPARAM Where ParamID = '.HelpDesk0800'"))
                .toString()
                .left(4),
            QStringLiteral("R30B"));

        // column reads the first field only, so just the period names are compared, in ListNo
        // order.
        QCOMPARE(
            column(store.db, QStringLiteral("SELECT  RptTimeName, TimeB, TimeE , Remark  From RPTTIMESET "
                                            "ORDER BY ListNo")),
            QStringList({QStringLiteral("早餐時段"), QStringLiteral("午餐時段"), QStringLiteral("下午茶"),
                         QStringLiteral("晚間時段")}));
    }

    void leavesThePurchaseOrderTablesToTheWorkstation_data() { addDialects(); }
    void leavesThePurchaseOrderTablesToTheWorkstation()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        // Selecting from a table that is not there throws platform::RuntimeError.
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                                 store.db.execute(QStringLiteral("select * from PO_H ")));
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                                 store.db.execute(QStringLiteral("select * from PO_I ")));
    }

    // The sales and production rows answer the workstation's own literals: dates as
    // 'YYYY/MM/DD hh:mm:ss', times as quoted HH:MM, both ends included.
    void salesAndProductionMatchTheSystemsLiterals_data() { addDialects(); }
    void salesAndProductionMatchTheSystemsLiterals()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);
        // The content the default seed writes, summed here as the expected figures.
        const demostore::StoreContent content = demostore::storeContent({});
        const QDate day(2024, 3, 5);

        int sold = 0;
        int soldLines = 0;
        for (const demostore::SaleRow& sale : content.sales) {
            soldLines += 1;
            // HH:MM texts are zero-padded, so text order is time order, and a sale at 11:30 or
            // 14:59 counts, since both ends are included.
            if (sale.orderDate == day && sale.orderTime >= u"11:30" && sale.orderTime <= u"14:59")
                sold += sale.qty;
        }
        QVERIFY(sold > 0);
        // One ORDERI row per sale line of the content.
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from ORDERI")).toInt(), soldLines);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Sum(Qty) as SumQty From OrderI  Where OrderDate = "
                                                 "'2024/03/05 00:00:00'   And OrderTime >= '11:30'   And "
                                                 "OrderTime <= '14:59'"))
                     .toInt(),
                 sold);

        int made = 0;
        int madeLines = 0;
        for (const demostore::ProdBatchRow& batch : content.production) {
            // PRODI has one row per line of each batch, so the row count is the sum of the
            // batches' line counts.
            madeLines += int(batch.lines.size());
            if (batch.opDate == day && batch.prodTime >= u"11:30" && batch.prodTime <= u"14:59")
                for (const demostore::ProdLineRow& line : batch.lines)
                    made += line.qty;
        }
        QVERIFY(made > 0);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from PRODI")).toInt(), madeLines);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Sum(Qty) as SumQty From ProdI  Where OPDate = "
                                                 "'2024/03/05 00:00:00'   And ProdTime >= '11:30'   And "
                                                 "ProdTime <= '14:59'"))
                     .toInt(),
                 made);
        // Exactly one PRODH header carries this ProdID on the business date.
        QCOMPARE(
            scalar(store.db, QStringLiteral("Select Count(*) from PRODH Where OPDate = '2024/03/05 00:00:00' "
                                            "And ProdID = 'P240305S02'"))
                .toInt(),
            1);
        // A week of sales ending with the business date.
        QVERIFY(scalar(store.db,
                       QStringLiteral("Select Count(*) from ORDERI Where OrderDate = '2024/02/28 00:00:00'"))
                    .toInt() > 0);
        QCOMPARE(scalar(store.db,
                        QStringLiteral("Select Count(*) from ORDERI Where OrderDate < '2024/02/28 00:00:00'"))
                     .toInt(),
                 0);
    }

    void recordNumbersComeFromTheDatabase_data() { addDialects(); }
    void recordNumbersComeFromTheDatabase()
    {
        QFETCH(Dialect, dialect);
        SeededStore store;
        OPEN_SEEDED_STORE(store, dialect);

        // The new row must get the next RNo, last + 1, given by the database: lastval() on
        // PostgreSQL, last_insert_rowid() on SQLite.
        const int last = scalar(store.db, QStringLiteral("Select Max(RNo) from PRODH")).toInt();
        store.db.execute(
            QStringLiteral("INSERT INTO PRODH ( OPDate, ProdID, ProdTime, FileDate ) VALUES ( "
                           "'2024/03/06 00:00:00', 'P240306S01', '08:00', '2024/03/05 20:00:00') "));
        const QString identity = dialect == Dialect::PostgreSQL
                                     ? QStringLiteral(" SELECT lastval() AS NewRNo ")
                                     : QStringLiteral(" SELECT last_insert_rowid() AS NewRNo ");
        QCOMPARE(scalar(store.db, identity).toInt(), last + 1);
    }

    // SQLite only. 5000 products over 150 types and a single sales day. The distinct count equal
    // to 5000 means no name repeats within a type, and every name still round-trips through Big5.
    void generatesABenchmarkCatalogue()
    {
        SeededStore store;
        demostore::SeedOptions options;
        options.productCount = 5000;
        options.typeCount = 150;
        options.salesDays = 1;
        openSeededStore(store, Dialect::SQLite, options);

        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from MENUTYPE")).toInt(), 150);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from MENUITEM")).toInt(), 5000);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(*) from (Select Distinct TypeNo, ItemName "
                                                 "from MENUITEM) d"))
                     .toInt(),
                 5000);
        QCOMPARE(scalar(store.db, QStringLiteral("Select Count(Distinct OrderDate) from ORDERI")).toInt(), 1);
        for (const QString& name : column(store.db, QStringLiteral("Select ItemName from MenuItem")))
            QVERIFY2(roundTripsBig5(name), qPrintable(name));
    }

    void sameOptionsGiveTheSameContent()
    {
        demostore::SeedOptions options;
        options.businessDate = QDate(2025, 12, 24);
        // Two calls with the same options must give equal content, both with a non-default
        // business date and with smaller catalogue sizes.
        QVERIFY(demostore::storeContent(options) == demostore::storeContent(options));
        options.productCount = 300;
        options.typeCount = 12;
        QVERIFY(demostore::storeContent(options) == demostore::storeContent(options));
    }

    void refusesToOverwriteAnExistingFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.db"));
        demostore::createSqliteStore(file);
        const qint64 size = QFileInfo(file).size();
        // The second call on the same path throws, and the size check shows the file was left as
        // it was.
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, demostore::createSqliteStore(file));
        QCOMPARE(QFileInfo(file).size(), size);
    }

    // The demo's earlier orders are what the workstation itself would find: each posted with the
    // day's production as its quantities, and listed as unsent only when head office lacks it.
    void earlierOrdersAreTheWorkstations_data()
    {
        // Offset of the order's date from the business date.
        QTest::addColumn<int>("daysFromBusinessDate");
        // Offset of the production day whose quantities the order is expected to carry.
        QTest::addColumn<int>("quantitiesOfDay");
        QTest::addColumn<bool>("sent");
        QTest::newRow("yesterday, sent") << -1 << -1 << true;
        // Two days after the business date, carrying the production of five days before it, and
        // not yet sent.
        QTest::newRow("after tomorrow, not sent") << 2 << -5 << false;
    }
    void earlierOrdersAreTheWorkstations()
    {
        QFETCH(int, daysFromBusinessDate);
        QFETCH(int, quantitiesOfDay);
        QFETCH(bool, sent);
        // Kept alive for the whole test as the environment around the global connection.
        const testsupport::TestWorld world;
        QTemporaryDir dir;
        demostore::SeedOptions options;
        options.salesDays = 14;
        const QDate date = options.businessDate.addDays(daysFromBusinessDate);
        // The order code reads db::gConn, so the seeded file is connected there, and SetDBType
        // runs after the connection is made.
        QVERIFY(db::basADODB::ConnectADO(
            demostore::createSqliteStore(dir.filePath(QStringLiteral("store.db")), options), db::gConn));
        db::basADODB::SetDBType();

        // Writes the earlier orders into dir and returns the date of the sent one and of the
        // unsent one.
        const demostore::EarlierOrders dates = demostore::seedEarlierOrders(dir.path(), options);
        QCOMPARE(sent ? dates.sent : dates.unsent, date);

        const order::PostedOrder posted =
            order::readPostedOrder(*db::gConn, date.toString(QStringLiteral("yyyy/MM/dd")));
        QVERIFY(posted.found);
        double postedUnits = 0;
        // Posted quantities are doubles; the produced sum is an int, converted for the comparison.
        for (const order::PostedLine& line : posted.lines)
            postedUnits += line.qty;
        int producedUnits = 0;
        for (const demostore::ProdBatchRow& batch : demostore::storeContent(options).production)
            if (batch.opDate == options.businessDate.addDays(quantitiesOfDay))
                for (const demostore::ProdLineRow& line : batch.lines)
                    producedUnits += line.qty;
        QVERIFY(producedUnits > 0);
        QCOMPARE(postedUnits, double(producedUnits));

        // The order file name is the date as yyMMdd followed by SA01.txt, for example
        // 240304SA01.txt for 2024/03/04.
        const QString orderFile = dir.filePath(date.toString(QStringLiteral("yyMMdd")) + u"SA01.txt");
        platform::FlexGrid saved;
        QVERIFY(saved.loadGrid(orderFile));
        const QList<int> everyBatch{1, 2, 3};
        // A sent order has no batches left to send, while an unsent one has all three.
        QCOMPARE(order::batchesToSend(order::readSendStatus(order::sendStatusPath(orderFile)), saved),
                 sent ? QList<int>() : everyBatch);
        // Looking from the business date, exactly one day is pending: the unsent order, with every
        // batch.
        const QList<order::PendingDay> pending =
            order::pendingSends(dir.path(), options.storeID, options.businessDate);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.constFirst().orderDate, dates.unsent);
        QCOMPARE(pending.constFirst().toSend, everyBatch);
    }

    void testDatabaseIsDroppedAfterTheTest()
    {
        ZOZE_REQUIRE_POSTGRES();
        const demostore::PgServer server = *demostore::PgServer::fromEnvironment();
        platform::Db admin;
        // The maintenance database is used to count the test databases that exist on the server.
        admin.open(server.connectionString(server.maintenanceDatabase), 10);
        const QString countSql = QStringLiteral("Select Count(*) from pg_database Where datname = '%1'");

        platform::Db inUse; // still open at the drop, which must not wait for it
        auto first = std::make_unique<demostore::PgTestDatabase>(server);
        const demostore::PgTestDatabase second(server);
        // Two test databases on the same server get different names.
        QVERIFY(first->name() != second.name());
        const QString name = first->name();
        // inUse keeps a connection to the first database open through its drop.
        inUse.open(first->connectionString(), 10);
        QCOMPARE(scalar(admin, countSql.arg(name)).toInt(), 1);

        first.reset();
        // Resetting first drops only its own database; the second one stays until its scope ends.
        QCOMPARE(scalar(admin, countSql.arg(name)).toInt(), 0);
        QCOMPARE(scalar(admin, countSql.arg(second.name())).toInt(), 1);
    }
};

QTEST_MAIN(TestDemostore)
#include "tst_demostore.moc"
