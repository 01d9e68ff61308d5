/*
 * Builds the small test store described in its header and turns fixture lines into sales and
 * production rows. The constructor opens either a fresh PostgreSQL database, which m_pg owns, or a
 * new SQLite file as the program-wide db::gConn. It then creates the tables and seeds the two menu
 * types and three menu items. add writes through that same global connection, so it works only
 * while a SalesStore is alive. The destructor drops the connection in its body, which runs before
 * m_pg and its database are destroyed.
 */
#include "support/SalesStore.h"

#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "platform/RuntimeError.h"
#include "support/TestEnv.h"

#include <QStringList>

namespace testsupport {

namespace {

// The type number and catalogue name that one fixture letter stands for.
struct Product {
    int typeNo;
    QString name;
};

// Only "A" and "B" are tested for. Every other letter, "C" included, falls through to the type-7
// product, so an unknown letter quietly becomes that product.
Product productOf(const QString& letter)
{
    if (letter == u"A")
        return {3, QStringLiteral("菠蘿麵包")};
    if (letter == u"B")
        return {3, QStringLiteral("奶酥麵包")};
    return {7, QStringLiteral("起司蛋糕")};
}

} // namespace

SalesStore::SalesStore(const QString& dialect, const QString& folder)
{
    QString connection;
    // Any dialect text other than exactly "PostgreSQL" takes the SQLite branch.
    demostore::Dialect tables = demostore::Dialect::SQLite;
    if (dialect == u"PostgreSQL") {
        // The database object is kept as a member so that it lives at least as long as the
        // connection opened on it.
        m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
        connection = m_pg->connectionString();
        tables = demostore::Dialect::PostgreSQL;
    } else {
        connection = sqliteConnectionString(createSqliteFile(folder));
    }
    // A failed connect throws with code -1 and the dialect's name in the message.
    if (!db::basADODB::ConnectADO(connection, db::gConn))
        throw platform::RuntimeError(-1, QStringLiteral("cannot open the store: ") + dialect);
    db::basADODB::SetDBType();
    demostore::createTables(*db::gConn, tables);
    // Qty is widened to numeric(15,4) on PostgreSQL only, so fractional quantities such as 0.25
    // keep up to four decimal places. SQLite keeps its columns as created.
    if (tables == demostore::Dialect::PostgreSQL)
        for (const char* table : {"ORDERI", "PRODI"})
            db::gConn->execute(QStringLiteral("ALTER TABLE ") + QLatin1String(table) +
                               QStringLiteral(" ALTER COLUMN Qty TYPE numeric(15,4)"));
    db::gConn->execute(QStringLiteral("INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES (3, '麵包')"));
    db::gConn->execute(QStringLiteral("INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES (7, '蛋糕')"));
    // itemNo runs across all three letters, so A, B and C get item numbers 1, 2 and 3, even though
    // C has another type.
    int itemNo = 0;
    for (const char* letter : {"A", "B", "C"}) {
        const Product product = productOf(QLatin1String(letter));
        db::gConn->execute(
            QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES (") +
            QString::number(product.typeNo) + u", " + QString::number(++itemNo) + u", " +
            db::basADODB::QuotStr(product.name) + u", 30, 'B1')");
    }
}

// The body runs before the members are destroyed, so the global connection is closed before m_pg
// drops its database.
SalesStore::~SalesStore()
{
    db::gConn.reset();
}

void SalesStore::add(const QString& line)
{
    // The fields are split on single blanks: kind, MM/dd, time, letter, qty. For example, "S 03/05
    // 09:15 A 2.5" becomes an ORDERI row dated 2024/03/05 at 09:15, of type 3, with Qty 2.5. The
    // qty is spliced into the SQL unquoted.
    const QStringList parts = line.split(u' ');
    const Product product = productOf(parts[3]);
    const QString values = db::basADODB::QuotDate(QString(u"2024/" + parts[1])) + u", " +
                           db::basADODB::QuotStr(parts[2]) + u", " + QString::number(product.typeNo) + u", ";
    // Only "S" sells; any other first field posts production.
    if (parts[0] == u"S")
        db::gConn->execute(
            QStringLiteral("INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) VALUES (") +
            values + db::basADODB::QuotStr(QString(product.name + u"  ")) + u", " + parts[4] + u')');
    else
        db::gConn->execute(
            QStringLiteral("INSERT INTO PRODI (OPDate, ProdTime, TypeNo, ItemName, Qty, ProdID) VALUES (") +
            values + db::basADODB::QuotStr(product.name) + u", " + parts[4] + u", 'P')");
}

} // namespace testsupport
