// The suggestion back-test at store scale: 5,000 products in 6 batches tested on 12 order dates,
// with 35 days of sales (200,000 lines a week, 1,000,000 in all) and 100,000 production lines on
// PostgreSQL. The floor is one GROUP BY query that returns the sales of the same days per day,
// product and batch window, read through the same driver.
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset). The rows are made
// by the server itself (generate_series), so setting up takes several seconds.
#include "SalesStore.h"

#include "order/Suggestion.h"
#include "reports/Backtest.h"

#include <benchmark/benchmark.h>
#include <set>

namespace {

using namespace salesstore;

constexpr int Days = 35;
constexpr int TestedDays = 12;
const History StoreHistory{Days, 0, 200000 / 7 * Days, 20000 / 7 * Days};

// Opened once by main, before the benchmarks run.
const BenchStore* gStore = nullptr;

reports::BacktestRequest request()
{
    reports::BacktestRequest result;
    result.lastDay = LastDay;
    result.days = TestedDays;
    result.batchHeadings = BatchTimes;
    for (int product = 0; product < Products; ++product)
        result.products << reports::AnalysisProduct{QString::number(typeOf(product)), productName(product)};
    return result;
}

void BM_Backtest(benchmark::State& state)
{
    if (!gStore->isOpenFor(state))
        return;
    const reports::BacktestRequest backtest = request();
    reports::BacktestResult result;
    for (auto _ : state)
        result = reports::runBacktest(*db::gConn, backtest, [](int, int) { return true; });
    if (result.outcome != reports::BacktestResult::Outcome::Done || result.testedDays.size() != TestedDays)
        state.SkipWithError(qPrintable(reports::backtestStatusText(result)));
    state.counters["windows"] = result.store.windows;
}

// The days the back-test reads: the tested days and the days their suggestions compare with.
QList<QDate> daysRead()
{
    std::set<QDate> days;
    for (int back = 0; back < TestedDays; ++back) {
        const QDate day = LastDay.addDays(-back);
        days.insert(day);
        for (const QDate& compared : order::comparedDays(day))
            days.insert(compared);
    }
    return {days.begin(), days.end()};
}

void BM_BacktestGroupByFloor(benchmark::State& state)
{
    if (gStore->isOpenFor(state))
        runGroupedSales(state, daysRead());
}

} // namespace

BENCHMARK(BM_Backtest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BacktestGroupByFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runOnStore(argc, argv, StoreHistory, gStore);
}
