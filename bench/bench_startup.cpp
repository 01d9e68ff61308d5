// Start-up of the real main window in in-store mode, up to its first paint, on a store of 6,335
// products in 160 types: with tomorrow's order of every orderable product in each of the three
// batches recalled, against the same start-up on the same catalogue without an order.
//
// SQLite on a file; PostgreSQL on the server named by ZOZE_TEST_PG* (left out when unset).
#include "app/fmZOZE.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "order/Posting.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/OrderPageFixture.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

constexpr int Batches = 3;

demostore::SeedOptions storeCatalogue()
{
    demostore::SeedOptions options;
    options.productCount = 6335;
    options.typeCount = 160;
    options.salesDays = 0;
    return options;
}

QString tomorrow()
{
    return QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd"));
}

// The purchase-order tables that the first start-up would create, so that every start-up
// measured finds them.
void addPurchaseOrderTables(const QString& connection)
{
    db::basADODB::ConnectADO(connection, db::gConn);
    db::basADODB::SetDBType();
    db::CheckPO_H(*db::gConn);
    db::CheckPO_I(*db::gConn);
}

// Posts tomorrow's order of every orderable product, a few of each in every batch, as the
// save would; the number of order lines per batch.
int postTomorrowsOrder(const QString& connection)
{
    addPurchaseOrderTables(connection);
    testsupport::OrderPageFixture page(Batches, true);
    order::LoadItem(page.page);
    platform::FlexGrid& grid = page.grid();
    int lines = 0;
    for (int row = 1; row < grid.rows(); ++row) {
        if (order::isTypeRow(grid, row))
            continue;
        ++lines;
        for (int n = 1; n <= Batches; ++n)
            grid.setTextMatrix(row, order::batchColumn(n), QString::number((row + n) % 9 + 1));
    }
    const order::PostingInput input{tomorrow(), QStringLiteral("A01"), QStringLiteral("A01"),
                                    QStringLiteral("WS01"), &grid};
    const bool posted =
        order::WriteProd(input, *db::gConn).posted && order::WritePO(input, *db::gConn).posted;
    db::gConn.reset();
    return posted ? lines : -1;
}

// The quantities the order grid shows.
int filledCells(const app::fmZOZE& window)
{
    const auto* view = window.findChild<platform::FlexGridView*>(QStringLiteral("fgOrder"));
    if (!view)
        return -1;
    const platform::FlexGrid& grid = view->grid();
    int filled = 0;
    for (int row = 1; row < grid.rows(); ++row)
        for (int n = 1; n <= order::batchCount(grid); ++n)
            filled += grid.textMatrix(row, order::batchColumn(n)).isEmpty() ? 0 : 1;
    return filled;
}

void BM_StartUp(benchmark::State& state, const testsupport::ProgramSandbox* sandbox,
                const QString& connection, int expectedCells)
{
    sandbox->setSetting(QStringLiteral("WQ_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZOZE"),
                        connection);
    int cells = 0;
    for (auto _ : state) {
        auto window = std::make_unique<app::fmZOZE>();
        window->InitFrom();
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        cells = filledCells(*window);
        window.reset();
        db::gConn.reset();
        state.ResumeTiming();
    }
    if (cells != expectedCells)
        state.SkipWithError("the order grid does not show the order");
    state.counters["quantities"] = cells;
}

// One store without an order and one with tomorrow's order, on the engine.
void registerOn(const char* engine, const testsupport::ProgramSandbox& sandbox, const QString& empty,
                const QString& ordered)
{
    addPurchaseOrderTables(empty);
    db::gConn.reset();
    const int lines = postTomorrowsOrder(ordered);
    const std::string prefix = std::string(engine) + '/';
    benchmark::RegisterBenchmark((prefix + "StartUpWithoutOrder").c_str(), BM_StartUp, &sandbox, empty, 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "StartUpWithOrder").c_str(), BM_StartUp, &sandbox, ordered,
                                 lines * Batches)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const testsupport::ProgramSandbox sandbox;
    sandbox.setSetting(QStringLiteral("SYS"), QStringLiteral("WQ"), QStringLiteral("APID"),
                       QStringLiteral("ZOZE"));
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    registerOn("SQLite", sandbox,
               demostore::createSqliteStore(sandbox.path(QStringLiteral("empty.db")), storeCatalogue()),
               demostore::createSqliteStore(sandbox.path(QStringLiteral("ordered.db")), storeCatalogue()));
    std::optional<demostore::PgTestDatabase> empty;
    std::optional<demostore::PgTestDatabase> ordered;
    if (const std::optional<demostore::PgServer> server = demostore::PgServer::fromEnvironment()) {
        for (auto* database : {&empty, &ordered}) {
            database->emplace(*server);
            platform::Db setup;
            setup.open((*database)->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL, storeCatalogue());
        }
        registerOn("PostgreSQL", sandbox, empty->connectionString(), ordered->connectionString());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
