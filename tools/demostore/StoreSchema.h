#pragma once

#include <QStringList>

namespace platform {
class Db;
}

namespace demostore {

// The engines a store database is built on for the demo, the tests and the benchmarks.
enum class Dialect { SQLite, PostgreSQL };

// The dialect of an open connection, told by its provider.
Dialect dialectOf(const platform::Db& db);

// The point-of-sale system's tables that the workstation reads and writes. The purchase-order
// tables PO_H and PO_I are not among them: the workstation creates those itself when missing.
QStringList storeTableNames();

// The CREATE TABLE and CREATE INDEX statements of those tables, in the order they run.
QStringList createTableStatements(Dialect dialect);

// Creates the tables (and their indexes) on an empty database. Throws platform::RuntimeError.
void createTables(platform::Db& db, Dialect dialect);

} // namespace demostore
