// The suggested-quantities button at store scale: 5,000 products in 6 batches, four weeks of
// 200,000 sales lines and 20,000 production lines on PostgreSQL. The floor is one GROUP BY
// query that returns the sales per day, product and batch window, read through the same driver.
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset). The rows are made
// by the server itself (generate_series), so setting up takes a second or two.
#include "SalesStore.h"

#include "order/OrderGrid.h"
#include "order/Suggestion.h"
#include "platform/FlexGrid.h"

#include <benchmark/benchmark.h>

namespace {

using namespace salesstore;

// The 28 days before the order date.
const History StoreHistory{28, 1, 200000, 20000};
const QString OrderDate = QStringLiteral("2024/03/05");

// Opened once by main, before the benchmarks run.
const BenchStore* gStore = nullptr;

// The order grid laid out for the six batches, a type row above each type's products.
void layOutGrid(platform::FlexGrid& grid)
{
    order::layOutOrderGrid(grid, static_cast<int>(BatchTimes.size()),
                           [](int n) { return BatchTimes[n - 1]; });
    const platform::RedrawOff redrawOff(grid);
    for (int product = 0; product < Products; ++product) {
        if (product % (Products / Types) == 0) {
            grid.addItem(QStringLiteral("類別%1").arg(typeOf(product)));
            grid.setRowData(grid.rows() - 1, order::TypeRowMark);
        }
        grid.addItem(u'\t' + QString::number(typeOf(product)) + u"\t\t\t" + productName(product));
    }
}

void emptyBatchCells(platform::FlexGrid& grid)
{
    const platform::RedrawOff redrawOff(grid);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        for (int c = order::col::Total; c < grid.cols(); ++c)
            grid.setTextMatrix(row, c, QString());
}

void BM_SuggestButton(benchmark::State& state)
{
    if (!gStore->isOpenFor(state))
        return;
    platform::FlexGrid grid;
    layOutGrid(grid);
    order::SuggestionResult result;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBatchCells(grid);
        state.ResumeTiming();
        result = order::fillSuggestions(*db::gConn, grid, OrderDate);
    }
    if (result.daysWithSales.size() != 4 || result.filledCells == 0)
        state.SkipWithError(qPrintable(order::suggestionStatusText(result)));
    state.counters["cells"] = result.filledCells;
}

void BM_GroupByFloor(benchmark::State& state)
{
    if (!gStore->isOpenFor(state))
        return;
    const auto days = order::comparedDays(LastDay);
    runGroupedSales(state, {days.begin(), days.end()});
}

// Where the time goes: each statement the button sends, alone, its rows read to the end
// (0: the sales, 1: the production).
void BM_ButtonStatement(benchmark::State& state)
{
    if (!gStore->isOpenFor(state))
        return;
    static const QStringList statements = [] {
        QStringList captured;
        platform::FlexGrid grid;
        layOutGrid(grid);
        db::gConn->setStatementObserver([&](const QString& sql) { captured << sql; });
        order::fillSuggestions(*db::gConn, grid, OrderDate);
        db::gConn->setStatementObserver({});
        return captured;
    }();
    const QString sql = statements.value(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (platform::Recordset records = db::gConn->execute(sql); !records.eof(); records.moveNext())
            ++rows;
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_SuggestButton)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GroupByFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ButtonStatement)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runOnStore(argc, argv, StoreHistory, gStore);
}
