/*
 * Wires the report page's back-test buttons to the back-test. cmdBacktest_Click checks the query
 * date, empties the grid and builds the request from the page and the database. It runs
 * runBacktest on a connection of its own through readInBackground, then shows either the failure
 * message or the figures. The result it returns is what cmdBacktestCsv_Click needs before it saves
 * the grid.
 */
#include "reports/BacktestPage.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/ConnectionOpener.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "order/OrderGrid.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/RuntimeError.h"
#include "reports/AnalysisReport.h"
#include "reports/BackgroundRead.h"

#include <QLineEdit>
#include <QSpinBox>

namespace reports {

namespace {

QStringList batchHeadings(const platform::FlexGrid& orderGrid)
{
    QStringList headings;
    // The headings are row 0 of batch columns 1 to batchCount.
    for (int n = 1; n <= order::batchCount(orderGrid); ++n)
        headings << orderGrid.textMatrix(0, order::batchColumn(n));
    return headings;
}

} // namespace

void showBacktest(platform::FlexGrid& grid, const BacktestResult& result)
{
    const QList<QStringList> rows = backtestRows(result);
    const platform::RedrawOff redrawOff(grid);
    grid.setRows(int(rows.size()));
    // backtestRows always holds the heading row, so first() exists.
    grid.setCols(int(rows.first().size()));
    grid.setFixedRows(1);
    for (int row = 0; row < rows.size(); ++row)
        for (int col = 0; col < rows[row].size(); ++col)
            grid.setTextMatrix(row, col, rows[row][col]);
    grid.autoSize(0, grid.cols() - 1);
}

std::optional<BacktestResult> cmdBacktest_Click(const AnalysisPage& page)
{
    std::optional<BacktestResult> done;
    // A failure rethrown from readInBackground ends in Trap, leaving `done` empty.
    common::Trap(QStringLiteral("cmdBacktest_Click"), [&] {
        const QString queryDate = page.txtQryDate->text();
        if (!isQueryDate(queryDate)) {
            common::DispElaMsg(page.elaMsg, QStringLiteral("日期格式不對"));
            return;
        }
        // The grid never shows one back-test under another's date: until this one has its
        // figures, there are none.
        page.fgBacktest->setRows(page.fgBacktest->fixedRows());
        // A connection the server dropped since the last read is opened again, as a save does,
        // so that one lost connection does not fail every later back-test.
        db::conn().reopenIfLost();
        BacktestRequest request;
        request.lastDay = db::basADODB::readAsDate(queryDate).date();
        request.days = page.spnBacktestDays->value();
        request.batchHeadings = batchHeadings(*page.fgOrder);
        // The products and type names are read here before the background work starts.
        // readInBackground returns only once the work has ended, so the request and result
        // captured by reference outlive it.
        request.products = analysisProducts(pageTypeFilter(page));
        request.typeNames = typeNames();
        BacktestResult result;
        const bool finished = readInBackground(
            page.mainWindow, QStringLiteral("建議量回測"), db::basADODB::openerOfConn(),
            [&](platform::Db& db, const StepReport& report) { result = runBacktest(db, request, report); });
        // A cancel wins even over a run that ended in Done.
        if (!finished)
            result.outcome = BacktestResult::Outcome::Cancelled;
        if (result.outcome != BacktestResult::Outcome::Done) {
            common::DispElaMsg(page.elaMsg, backtestStatusText(result));
            return;
        }
        showBacktest(*page.fgBacktest, result);
        page.elaMsg->setCaption(backtestStatusText(result));
        done = result;
    });
    return done;
}

void cmdBacktestCsv_Click(const AnalysisPage& page, const std::optional<BacktestResult>& result)
{
    common::Trap(QStringLiteral("cmdBacktestCsv_Click"), [&] {
        if (!result) {
            common::DispElaMsg(page.elaMsg, QStringLiteral("請先執行建議量回測"));
            return;
        }
        const QString suggested =
            u"建議量回測_" + result->testedDays.last().toString(QStringLiteral("yyyyMMdd")) + u".csv";
        const QString path =
            common::clerk().saveFileName(QString(), QStringLiteral("csv檔案(*.csv);;所有檔案(*)"), suggested);
        if (path.isEmpty())
            return;
        if (const platform::FileWrite saved = page.fgBacktest->saveGrid(path); !saved.ok())
            throw platform::RuntimeError(75, saved.failure);
    });
}

} // namespace reports
