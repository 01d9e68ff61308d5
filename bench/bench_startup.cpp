// Start-up in in-store mode, up to the main window's first paint, on a store of 6,335 products
// in 160 types: with tomorrow's order of every orderable product in each of the three batches
// recalled, against the same start-up on the same catalogue without an order. Measured twice:
//   Window   the main window built, started and shown in this process (it checks that the
//            grid shows the order), which leaves out what every start of the program costs;
//   Program  the real program started as a process, ended by a plugin after its first paint.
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
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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

void pointAt(const testsupport::ProgramSandbox& sandbox, const QString& connection)
{
    sandbox.setSetting(QStringLiteral("WQ_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZOZE"),
                       connection);
}

void BM_WindowStartUp(benchmark::State& state, const testsupport::ProgramSandbox* sandbox,
                      const QString& connection, int expectedCells)
{
    pointAt(*sandbox, connection);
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

// The real program in a folder of its own, started with the settings of the sandbox.
class Program {
public:
    explicit Program(const testsupport::ProgramSandbox& sandbox)
    {
        m_path = m_dir.filePath(QStringLiteral("ZOZE"));
        QFile::copy(QStringLiteral(ZOZE_EXECUTABLE), m_path);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             QDir::cleanPath(sandbox.path(QStringLiteral("../config"))));
        m_environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZOZE_BENCH_PLUGINS));
        m_environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("zozefirstpaint"));
    }

    // True when the program started, painted and ended by itself.
    bool run() const
    {
        QProcess zoze;
        zoze.setProcessEnvironment(m_environment);
        zoze.start(m_path, {});
        return zoze.waitForFinished(120000) && zoze.exitStatus() == QProcess::NormalExit &&
               zoze.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QProcessEnvironment m_environment;
};

void BM_ProgramStartUp(benchmark::State& state, const testsupport::ProgramSandbox* sandbox,
                       const Program* program, const QString& connection)
{
    pointAt(*sandbox, connection);
    for (auto _ : state) {
        if (!program->run()) {
            state.SkipWithError("the program did not end after its first paint");
            return;
        }
    }
}

// One store without an order and one with tomorrow's order, on the engine.
void registerOn(const char* engine, const testsupport::ProgramSandbox& sandbox, const Program& program,
                const QString& empty, const QString& ordered)
{
    addPurchaseOrderTables(empty);
    db::gConn.reset();
    const int lines = postTomorrowsOrder(ordered);
    const std::string prefix = std::string(engine) + '/';
    benchmark::RegisterBenchmark((prefix + "Window/WithoutOrder").c_str(), BM_WindowStartUp, &sandbox, empty,
                                 0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "Window/WithOrder").c_str(), BM_WindowStartUp, &sandbox, ordered,
                                 lines * Batches)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "Program/WithoutOrder").c_str(), BM_ProgramStartUp, &sandbox,
                                 &program, empty)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "Program/WithOrder").c_str(), BM_ProgramStartUp, &sandbox,
                                 &program, ordered)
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
    const Program program(sandbox);
    registerOn("SQLite", sandbox, program,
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
        registerOn("PostgreSQL", sandbox, program, empty->connectionString(), ordered->connectionString());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
