#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace demostore {

// A PostgreSQL server on this machine that tests may create databases on.
struct PgServer {
    QString host;
    QString port;
    QString user;
    QString password;
    QString maintenanceDatabase; // the database to connect to while creating and dropping others

    // The server that the test script started, from ZOZE_TEST_PGHOST, ZOZE_TEST_PGPORT,
    // ZOZE_TEST_PGUSER, ZOZE_TEST_PGPASSWORD and ZOZE_TEST_PGDATABASE (default "postgres").
    // Nothing when ZOZE_TEST_PGHOST is not set.
    static std::optional<PgServer> fromEnvironment();

    // The store system's connection string for one of its databases.
    QString connectionString(const QString& database) const;
};

// A fresh, uniquely named database for one test, dropped again at the end of the test, with
// any sessions still connected to it.
class PgTestDatabase {
public:
    explicit PgTestDatabase(PgServer server); // throws platform::RuntimeError
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    QString name() const { return m_name; }
    QString connectionString() const { return m_server.connectionString(m_name); }

private:
    void runOnServer(const QString& sql) const;

    PgServer m_server;
    QString m_name;
};

// A fresh database on the test script's server, opened as the program's store connection
// (db::gConn). Nothing, with the reason, when there is no server or the connection fails.
std::unique_ptr<PgTestDatabase> connectFreshDatabase(QString& reason);

} // namespace demostore
