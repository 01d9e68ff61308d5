#pragma once

#include "demostore/StoreContent.h"
#include "demostore/StoreSchema.h"

namespace platform {
class Db;
}

namespace demostore {

// Writes the content of the options into the tables made by createTables, in one transaction.
// Dates go in as the text the workstation writes ('YYYY/MM/DD hh:mm:ss'), which both engines
// take: PostgreSQL reads it into its date and timestamp columns, SQLite keeps it as text, so
// the workstation's own date literals compare equal with it. Throws platform::RuntimeError.
void seed(platform::Db& db, const StoreContent& content, const SeedOptions& options);
void seed(platform::Db& db, const SeedOptions& options = {});

// createTables and seed on an open, empty database.
void createStore(platform::Db& db, Dialect dialect, const SeedOptions& options = {});

// "Provider=SQLite;Data Source=<file>".
QString sqliteConnectionString(const QString& file);

// Creates the SQLite file, which must not exist yet, and builds the store in it. Gives the
// connection string of the new store database.
QString createSqliteStore(const QString& file, const SeedOptions& options = {});

} // namespace demostore
