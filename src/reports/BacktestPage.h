#pragma once

#include "reports/Backtest.h"

#include <optional>

namespace platform {
class FlexGrid;
} // namespace platform

namespace reports {

struct AnalysisPage;

// The click of cmdBacktest: tests the suggestion on the days up to the query date with the
// order grid's batch times on a connection of its own while the window keeps answering, with a
// progress window the clerk can cancel, and shows the figures
// in fgBacktest and the outcome on the status line. The result when the back-test ran to its
// end. Failures are written as "cmdBacktest_Click".
std::optional<BacktestResult> cmdBacktest_Click(const AnalysisPage& page);

// The click of cmdBacktestCsv: saves fgBacktest as a CSV file the clerk names, offering
// "建議量回測_" and the result's last day. Failures are written as "cmdBacktestCsv_Click".
void cmdBacktestCsv_Click(const AnalysisPage& page, const std::optional<BacktestResult>& result);

// The back-test's rows in the grid, heading row fixed.
void showBacktest(platform::FlexGrid& grid, const BacktestResult& result);

} // namespace reports
