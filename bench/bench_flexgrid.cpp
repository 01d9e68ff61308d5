/*
 * Times two ways of filling a grid with 5,000 rows of 20 columns: appending whole tab-separated
 * rows with addItem, and sizing the grid first and then setting each cell with setTextMatrix. Each
 * way runs on a bare FlexGrid and on a shown FlexGridView. On the shown view, processing events
 * after the fill brings the view's layout and paint into the timed part. Redraw is switched off
 * during every fill and back on at its end.
 */
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

using platform::FlexGrid;
using platform::FlexGridView;

namespace {

// Each fill writes 5,000 × 20 = 100,000 cells.
constexpr int FillRows = 5000;
constexpr int FillCols = 20;

// The rows of a catalogue fill: tab-separated, as the query fill builds them.
QStringList catalogueRows()
{
    QStringList rows;
    for (int r = 0; r < FillRows; ++r) {
        QStringList fields;
        for (int c = 0; c < FillCols; ++c)
            fields << QStringLiteral("麵包%1-%2").arg(r).arg(c);
        rows << fields.join(u'\t');
    }
    return rows;
}

void fillByAddItem(FlexGrid& grid, const QStringList& rows)
{
    grid.setRedraw(false);
    // Cutting back to the fixed rows drops the previous iteration's data rows, so each fill starts
    // empty.
    grid.setRows(grid.fixedRows());
    grid.setCols(FillCols);
    for (const QString& row : rows)
        grid.addItem(row);
    grid.setRedraw(true);
}

void fillByTextMatrix(FlexGrid& grid)
{
    grid.setRedraw(false);
    // The grid is sized once up front, one header row plus the data rows; cell (1, 0) gets the
    // text 20.
    grid.setRows(1 + FillRows);
    grid.setCols(FillCols);
    for (int r = 1; r <= FillRows; ++r) {
        for (int c = 0; c < FillCols; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("%1").arg(r * FillCols + c));
    }
    grid.setRedraw(true);
}

void BM_ModelAddItem(benchmark::State& state)
{
    const QStringList rows = catalogueRows();
    FlexGrid grid;
    for (auto _ : state) {
        fillByAddItem(grid, rows);
        benchmark::DoNotOptimize(grid.rows());
    }
}
BENCHMARK(BM_ModelAddItem)->Unit(benchmark::kMillisecond);

void BM_ModelTextMatrix(benchmark::State& state)
{
    FlexGrid grid;
    for (auto _ : state) {
        // Shrinking to the header row first makes every fill regrow and rewrite the whole grid.
        grid.setRows(1);
        fillByTextMatrix(grid);
        benchmark::DoNotOptimize(grid.rows());
    }
}
BENCHMARK(BM_ModelTextMatrix)->Unit(benchmark::kMillisecond);

// The fill into a grid on screen, including the one layout and paint at the end.
void BM_ShownViewAddItem(benchmark::State& state)
{
    const QStringList rows = catalogueRows();
    FlexGridView view;
    view.resize(800, 600);
    view.show();
    // Lets the first show's layout and paint finish before timing starts.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        fillByAddItem(view.grid(), rows);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}
BENCHMARK(BM_ShownViewAddItem)->Unit(benchmark::kMillisecond);

void BM_ShownViewTextMatrix(benchmark::State& state)
{
    FlexGridView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.grid().setRows(1);
        fillByTextMatrix(view.grid());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}
BENCHMARK(BM_ShownViewTextMatrix)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
