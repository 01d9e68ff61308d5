// LoadItem against the bare query: a catalogue of 5,000 products in 150 types, on SQLite and,
// when the test server is configured (ZOZE_TEST_PG*), on PostgreSQL. Each engine measures in
// the same run
//   QueryRows     the catalogue statement's rows read with the Qt SQL driver alone,
//   LoadItemModel LoadItem into an order grid whose view is not shown,
//   LoadItemShown LoadItem into the shown order grid, up to its one paint.

#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr int BatchCount = 3;

demostore::SeedOptions benchCatalogue()
{
    demostore::SeedOptions options;
    options.productCount = 5000;
    options.typeCount = 150;
    options.salesDays = 0;
    return options;
}

// The order page's parts that LoadItem touches, on the open store connection.
class OrderGrid {
public:
    explicit OrderGrid(bool shown)
    {
        page.fgOrder = &view;
        page.fgTemp = &work;
        page.chkNoKPTypeB = &withoutDepartmentB;
        page.dbConnected = true;
        page.batches = BatchCount;
        order::layOutOrderGrid(view.grid(), BatchCount, [](int n) { return QString::number(n); });
        if (shown) {
            view.resize(1000, 700);
            view.show();
            QCoreApplication::processEvents();
        }
    }

    // False when the catalogue did not load.
    bool load()
    {
        order::LoadItem(page);
        // A shown grid paints here; a hidden one has nothing pending.
        QCoreApplication::processEvents();
        return view.grid().rows() > view.grid().fixedRows();
    }

    platform::FlexGridView view;
    platform::FlexGrid work;
    QCheckBox withoutDepartmentB;
    order::OrderPage page;
};

// The store database as db::gConn for the length of one benchmark.
class StoreConnection {
public:
    explicit StoreConnection(const QString& connection)
    {
        if (db::basADODB::ConnectADO(connection, db::gConn))
            db::basADODB::SetDBType();
    }
    ~StoreConnection() { db::gConn.reset(); }
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    bool isOpen() const { return db::gConn && db::gConn->isOpen(); }
};

// The statement as the driver takes it: the SQLite connection knows left() under another name.
QString driverStatement()
{
    QString sql = order::catalogueSql(false);
    if (demostore::dialectOf(*db::gConn) == demostore::Dialect::SQLite)
        sql.replace(QStringLiteral("left("), QStringLiteral("zoze_left("));
    return sql;
}

void BM_QueryRows(benchmark::State& state, const QString& connection)
{
    const StoreConnection store(connection);
    if (!store.isOpen()) {
        state.SkipWithError("cannot open the store database");
        return;
    }
    const QString sql = driverStatement();
    for (auto _ : state) {
        QSqlQuery query(db::gConn->database());
        query.setForwardOnly(true);
        if (!query.exec(sql)) {
            state.SkipWithError("catalogue query failed");
            return;
        }
        int rows = 0;
        while (query.next()) {
            for (int field = 0; field < 9; ++field)
                benchmark::DoNotOptimize(query.value(field));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_LoadItem(benchmark::State& state, const QString& connection, bool shown)
{
    const StoreConnection store(connection);
    if (!store.isOpen()) {
        state.SkipWithError("cannot open the store database");
        return;
    }
    OrderGrid grid(shown);
    for (auto _ : state) {
        if (!grid.load()) {
            state.SkipWithError("the catalogue did not load");
            return;
        }
    }
    state.counters["rows"] = grid.view.grid().rows();
}

void registerOn(const char* engine, const QString& connection)
{
    const std::string prefix = std::string(engine) + '/';
    benchmark::RegisterBenchmark((prefix + "QueryRows").c_str(), BM_QueryRows, connection)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "LoadItemModel").c_str(), BM_LoadItem, connection, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((prefix + "LoadItemShown").c_str(), BM_LoadItem, connection, true)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const testsupport::ProgramSandbox sandbox;
    registerOn("SQLite",
               demostore::createSqliteStore(sandbox.path(QStringLiteral("store.db")), benchCatalogue()));
    std::optional<demostore::PgTestDatabase> postgres;
    if (const std::optional<demostore::PgServer> server = demostore::PgServer::fromEnvironment()) {
        postgres.emplace(*server);
        platform::Db setup;
        setup.open(postgres->connectionString(), 10);
        demostore::createStore(setup, demostore::Dialect::PostgreSQL, benchCatalogue());
        registerOn("PostgreSQL", postgres->connectionString());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
