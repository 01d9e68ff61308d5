// Opening the day's chart on the 3,000-product demo store (35 days of sales and production,
// three batches), on PostgreSQL and SQLite: the window with the query date's figures, against
// those analysis figures alone (it should open within half a second of them), and the figures of
// the 28 days that fill its lower chart once it shows.
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset).
#include "common/ClerkWindows.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "reports/Analysis.h"
#include "reports/DayChart.h"
#include "reports/frmChart.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QDate QueryDate(2024, 3, 5);

demostore::SeedOptions demoStore()
{
    demostore::SeedOptions options;
    options.productCount = 3000;
    options.typeCount = 30;
    options.salesDays = 35;
    return options;
}

reports::AnalysisRequest dayRequest()
{
    reports::AnalysisRequest request;
    request.queryDate = QueryDate.toString(QStringLiteral("yyyy/MM/dd"));
    request.periods = {{QStringLiteral("08:00"), QStringLiteral("08:00")},
                       {QStringLiteral("11:30"), QStringLiteral("11:30")},
                       {QStringLiteral("15:00"), QStringLiteral("15:00")}};
    return request;
}

// The two stores, each made once; the connection is switched to the benchmark's.
struct Stores {
    testsupport::ProgramSandbox sandbox;
    std::unique_ptr<demostore::PgTestDatabase> pg;
    QString sqlite;
    QString pgFailure;
};
Stores* g_stores = nullptr;

bool connect(benchmark::State& state, bool postgres)
{
    if (postgres && !g_stores->pg) {
        state.SkipWithError(qPrintable(g_stores->pgFailure));
        return false;
    }
    const QString connection = postgres ? g_stores->pg->connectionString() : g_stores->sqlite;
    if (!db::basADODB::ConnectADO(connection, db::gConn)) {
        state.SkipWithError("cannot open the store");
        return false;
    }
    db::basADODB::SetDBType();
    return true;
}

void BM_DayFigures(benchmark::State& state)
{
    if (!connect(state, state.range(0) == 1))
        return;
    const reports::AnalysisRequest request = dayRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reports::analysisLines(request, reports::analysisProducts(request.typeFilter)));
}

// The lower chart filled once the window shows: the 28 days read a week a step, and drawn.
void BM_ChartDays(benchmark::State& state)
{
    if (!connect(state, state.range(0) == 1))
        return;
    const reports::AnalysisRequest request = dayRequest();
    const QList<reports::AnalysisProduct> products = reports::analysisProducts(request.typeFilter);
    reports::frmChart window(reports::ChartData{request, reports::analysisLines(request, products),
                                                reports::analysisDaysReader(request, products),
                                                std::nullopt});
    QEventLoop shown;
    QObject::connect(&window, &reports::frmChart::daysShown, &shown, &QEventLoop::quit);
    for (auto _ : state) {
        window.readDays();
        shown.exec();
    }
}

// The window as the clerk first sees it: the day's figures read and its charts painted. The days
// before come in after it shows (BM_ChartDays).
void BM_ChartOpen(benchmark::State& state)
{
    if (!connect(state, state.range(0) == 1))
        return;
    const reports::AnalysisRequest request = dayRequest();
    for (auto _ : state) {
        reports::frmChart window(
            reports::ChartData{request,
                               reports::analysisLines(request, reports::analysisProducts(request.typeFilter)),
                               {},
                               std::nullopt});
        benchmark::DoNotOptimize(window.grab());
    }
}

} // namespace

BENCHMARK(BM_DayFigures)->ArgName("PostgreSQL")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChartOpen)->ArgName("PostgreSQL")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChartDays)->ArgName("PostgreSQL")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChartDays)->ArgName("SQLite")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DayFigures)->ArgName("SQLite")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChartOpen)->ArgName("SQLite")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    benchmark::Initialize(&argc, argv);
    {
        Stores stores;
        stores.sqlite =
            demostore::createSqliteStore(stores.sandbox.path(QStringLiteral("store.db")), demoStore());
        stores.pg = demostore::connectFreshDatabase(stores.pgFailure);
        if (stores.pg) {
            db::basADODB::SetDBType();
            demostore::createStore(*db::gConn, demostore::Dialect::PostgreSQL, demoStore());
        }
        g_stores = &stores;
        benchmark::RunSpecifiedBenchmarks();
        g_stores = nullptr;
        db::gConn.reset();
    }
    benchmark::Shutdown();
    return 0;
}
