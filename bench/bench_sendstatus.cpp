// The send-status lines under the order grid, made again after every change of the grid: a
// 5,000-product order in 6 batches, every batch sent, so that each line hashes its batch to
// see whether it changed since. The floor reads every batch cell of the grid once.
#include "order/OrderGrid.h"
#include "order/SendStatus.h"
#include "platform/FlexGrid.h"

#include <QDateTime>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Products = 5000;
constexpr int Batches = 6;

void fillOrder(platform::FlexGrid& grid)
{
    order::layOutOrderGrid(grid, Batches, [](int n) { return QStringLiteral("%1:00").arg(6 + 2 * n); });
    const platform::RedrawOff redrawOff(grid);
    for (int product = 0; product < Products; ++product) {
        grid.addItem(u'\t' + QString::number(1 + product / 100) + u"\t\t\t" +
                     QStringLiteral("產品%1").arg(product, 4, 10, QLatin1Char('0')));
        for (int batch = 1; batch <= Batches; ++batch)
            grid.setTextMatrix(grid.rows() - 1, order::batchColumn(batch),
                               QString::number((product + batch) % 7));
    }
}

order::SendStatus everyBatchSent(const platform::FlexGrid& grid)
{
    order::SendStatus status;
    for (int batch = 1; batch <= Batches; ++batch)
        status.insert(batch, order::sentRecord(order::BatchSendRecord::Outcome::Answered,
                                               QStringLiteral("總部已收到"), grid, batch));
    return status;
}

void BM_SendStatusLines(benchmark::State& state)
{
    platform::FlexGrid grid;
    fillOrder(grid);
    const order::SendStatus status = everyBatchSent(grid);
    for (auto _ : state)
        benchmark::DoNotOptimize(order::sendStatusLines(status, grid));
}

void BM_BatchCellsFloor(benchmark::State& state)
{
    platform::FlexGrid grid;
    fillOrder(grid);
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int row = 1; row < grid.rows(); ++row)
            for (int batch = 1; batch <= Batches; ++batch)
                characters += grid.textMatrix(row, order::batchColumn(batch)).size();
        benchmark::DoNotOptimize(characters);
    }
}

} // namespace

BENCHMARK(BM_SendStatusLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchCellsFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
