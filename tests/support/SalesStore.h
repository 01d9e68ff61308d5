#pragma once

#include <QString>
#include <memory>

namespace demostore {
class PgTestDatabase;
} // namespace demostore

namespace testsupport {

// A small store for the tests of what the sales and production tables add up to: the store
// tables on PostgreSQL or SQLite opened as the program's connection, quantities that may carry
// fractions, types 3 "麵包" and 7 "蛋糕", and products A and B of type 3 and C of type 7.
class SalesStore {
public:
    // Opens the store on "PostgreSQL" (a fresh database on the test script's server) or
    // "SQLite" (a file in `folder`). Throws platform::RuntimeError when it cannot.
    SalesStore(const QString& dialect, const QString& folder);
    ~SalesStore();
    SalesStore(const SalesStore&) = delete;
    SalesStore& operator=(const SalesStore&) = delete;

    // A line of the fixture in 2024: "S MM/dd HH:MM letter qty" sells, "P …" posts production.
    // A sale's name keeps trailing blanks, as some tills store it.
    static void add(const QString& line);

private:
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
};

} // namespace testsupport
