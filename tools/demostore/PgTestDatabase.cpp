/*
 * Reads the settings of a PostgreSQL test server from the environment, creates a uniquely named
 * database on it for one test, and drops that database when the owning object is destroyed.
 * Creating and dropping go through a short-lived connection to the server's maintenance database,
 * because PostgreSQL cannot drop the database a session is connected to. connectFreshDatabase ties
 * these steps together and points db::gConn at the new database, so the returned object must
 * outlive every use of that connection.
 */
#include "demostore/PgTestDatabase.h"

#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/Db.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QtGlobal>

namespace demostore {

namespace {

QString environment(const char* name, const QString& fallback = {})
{
    // An empty variable counts as unset, so an empty ZOZE_TEST_PGPORT still gives "5432".
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Process, moment and a counter: unique among the tests running side by side and also against
// databases that a crashed earlier run left behind.
QString uniqueDatabaseName()
{
    // Shared by every database of the process; fetchAndAddRelaxed returns the value before the
    // increment, so the first name ends in "_0", the next in "_1".
    static QAtomicInt counter;
    return QStringLiteral("zoze_test_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::number(QDateTime::currentMSecsSinceEpoch(), 36))
        .arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

std::optional<PgServer> PgServer::fromEnvironment()
{
    // Only the host decides whether a test server exists; the other settings fall back to their
    // defaults or to empty text.
    const QString host = environment("ZOZE_TEST_PGHOST");
    if (host.isEmpty())
        return std::nullopt;
    return PgServer{host, environment("ZOZE_TEST_PGPORT", QStringLiteral("5432")),
                    environment("ZOZE_TEST_PGUSER"), environment("ZOZE_TEST_PGPASSWORD"),
                    environment("ZOZE_TEST_PGDATABASE", QStringLiteral("postgres"))};
}

QString PgServer::connectionString(const QString& database) const
{
    return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=%1;Port=%2;Location=%3;User ID=%4;"
                          "Password=%5")
        .arg(host, port, database, user, password);
}

PgTestDatabase::PgTestDatabase(PgServer server)
    : m_server(std::move(server))
    , m_name(uniqueDatabaseName())
{
    // template0 with the C locale accepts UTF8 whatever locale the cluster was made with.
    runOnServer(u"CREATE DATABASE " + m_name +
                u" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
}

PgTestDatabase::~PgTestDatabase()
{
    // A destructor must not throw, so a failed drop only warns and leaves the database behind.
    try {
        // FORCE ends sessions still connected, such as db::gConn from connectFreshDatabase, which
        // would otherwise block the drop.
        runOnServer(u"DROP DATABASE IF EXISTS " + m_name + u" WITH (FORCE)");
    } catch (const std::exception& error) {
        qWarning("Could not drop the test database %s: %s", qPrintable(m_name), error.what());
    }
}

void PgTestDatabase::runOnServer(const QString& sql) const
{
    platform::Db server;
    server.open(m_server.connectionString(m_server.maintenanceDatabase), 10);
    server.execute(sql);
}

std::unique_ptr<PgTestDatabase> connectFreshDatabase(QString& reason)
{
    const auto server = PgServer::fromEnvironment();
    if (!server) {
        reason = QStringLiteral("ZOZE_TEST_PGHOST not set");
        return nullptr;
    }
    // A failing CREATE DATABASE throws out of here instead of becoming a reason.
    auto database = std::make_unique<PgTestDatabase>(*server);
    if (!db::basADODB::ConnectADO(database->connectionString(), db::gConn)) {
        reason = QStringLiteral("cannot connect to the PostgreSQL server");
        // Returning null destroys the unique_ptr, which drops the database that was just created.
        return nullptr;
    }
    return database;
}

} // namespace demostore
