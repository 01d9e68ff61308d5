// What the clerk waits for on the real main window (offscreen), driven by its own controls, on a
// 5,000-product demo store (three batches, 35 days of sales), on PostgreSQL and SQLite: from the
// key press or click to the window painted with the result. Each action has its floor in the same
// run: the SELECTs the action itself ran, recorded once and run again bare with every row read,
// plus one repaint of the window.
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset).
#include "app/fmZOZE.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderGrid.h"
#include "platform/Db.h"
#include "platform/FlexGridView.h"
#include "reports/frmChart.h"
#include "support/ModalDriver.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QChart>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using testsupport::control;

const QString QueryDate = QStringLiteral("2024/03/05");
// Two order dates the recall goes between: the store's business date and the day before.
const QStringList RecallDates{QStringLiteral("2024/03/05"), QStringLiteral("2024/03/04")};
const QString SuggestDate = QStringLiteral("2024/03/06");

demostore::SeedOptions demoStore()
{
    demostore::SeedOptions options;
    options.productCount = 5000;
    options.typeCount = 121;
    options.salesDays = 35;
    return options;
}

struct Stores {
    testsupport::ProgramSandbox sandbox;
    std::unique_ptr<demostore::PgTestDatabase> pg;
    QString sqlite;
    QString pgFailure;
};
Stores* g_stores = nullptr;

// Lets every posted event and timer that is due run, then paints the window as it stands: what
// the clerk sees once the window is idle.
void settle(QWidget& window)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window.repaint();
}

// Runs the event loop until `done` holds (checked after each batch of events).
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The main window started in-store on the benchmark's store, shown on `page`.
std::unique_ptr<app::fmZOZE> startWindow(benchmark::State& state, bool postgres)
{
    if (postgres && !g_stores->pg) {
        state.SkipWithError(qPrintable(g_stores->pgFailure));
        return nullptr;
    }
    g_stores->sandbox.pointAtDatabase(postgres ? g_stores->pg->connectionString() : g_stores->sqlite);
    auto window = std::make_unique<app::fmZOZE>();
    window->InitFrom();
    if (!window->DBConnected()) {
        state.SkipWithError("the window did not open the store");
        return nullptr;
    }
    window->resize(1024, 768);
    window->show();
    settle(*window);
    return window;
}

// One thing the clerk does, as a step to set up (not timed) and the action itself.
struct Action {
    const char* name;
    int page; // the tab the action is on
    std::function<void(app::fmZOZE&)> prepare;
    std::function<void(app::fmZOZE&)> act;
};

// `ready` tells when the window has all of its result on screen; until then it is left to run.
void clickAndPaintModal(app::fmZOZE& window, const QString& button, const QString& modal,
                        const std::function<bool(QWidget*)>& ready = {})
{
    onModalWindow(
        modal,
        [ready](QWidget* shown) {
            if (ready)
                waitUntil([&] { return ready(shown); });
            shown->repaint();
            qobject_cast<QDialog*>(shown)->reject();
        },
        60000);
    control<QPushButton>(window, button).click();
    settle(window);
}

platform::FlexGrid& orderGrid(app::fmZOZE& window)
{
    return testsupport::grid(window, QStringLiteral("fgOrder"));
}

int firstProductRow(const platform::FlexGrid& grid)
{
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        if (grid.rowData(row) != order::TypeRowMark)
            return row;
    return grid.fixedRows();
}

void emptyBatchCells(app::fmZOZE& window)
{
    platform::FlexGrid& grid = orderGrid(window);
    const platform::RedrawOff redrawOff(grid);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        for (int n = 1; n <= order::batchCount(grid); ++n)
            grid.setTextMatrix(row, order::batchColumn(n), QString());
}

int g_recall = 0;

const QList<Action>& actions()
{
    static const QList<Action> all{
        {"Recall",
         0,
         {},
         [](app::fmZOZE& window) {
             testsupport::enterOrderDate(window, RecallDates[g_recall++ % RecallDates.size()]);
             settle(window);
         }},
        {"Typing", 0,
         [](app::fmZOZE& window) {
             platform::FlexGrid& grid = orderGrid(window);
             grid.setRow(firstProductRow(grid));
             grid.setCol(order::batchColumn(1));
         },
         [](app::fmZOZE& window) {
             testsupport::typeEntry(control<platform::FlexGridView>(window, QStringLiteral("fgOrder")),
                                    QStringLiteral("7"));
             settle(window);
         }},
        {"Suggest", 0,
         [](app::fmZOZE& window) {
             // The day after the store's last day of sales, its cells empty: every product's
             // suggestion is read and written.
             testsupport::enterOrderDate(window, SuggestDate);
             emptyBatchCells(window);
         },
         [](app::fmZOZE& window) {
             control<QPushButton>(window, QStringLiteral("cmdSuggest")).click();
             settle(window);
         }},
        {"AnalysisReport",
         1,
         {},
         [](app::fmZOZE& window) {
             clickAndPaintModal(window, QStringLiteral("cmdPrintRptF"), QStringLiteral("frmPrintRptF"));
         }},
        {"Chart",
         1,
         {},
         [](app::fmZOZE& window) {
             // The days before come in behind the open window; the clerk waits for them too.
             clickAndPaintModal(
                 window, QStringLiteral("cmdChart"), QStringLiteral("frmChart"), [](QWidget* shown) {
                     return !qobject_cast<reports::frmChart*>(shown)->daysChart()->title().contains(
                         u"讀取中");
                 });
         }},
        {"Backtest", 1,
         [](app::fmZOZE& window) {
             control<QSpinBox>(window, QStringLiteral("spnBacktestDays")).setValue(4);
         },
         [](app::fmZOZE& window) {
             control<QPushButton>(window, QStringLiteral("cmdBacktest")).click();
             settle(window);
         }},
        {"Ping", 2,
         [](app::fmZOZE& window) {
             control<QLineEdit>(window, QStringLiteral("txtIP(0)")).setText(QStringLiteral("127.0.0.1"));
         },
         [](app::fmZOZE& window) {
             auto& button = control<QPushButton>(window, QStringLiteral("cmdTestIP(0)"));
             button.click();
             waitUntil([&] { return button.isEnabled(); });
             settle(window);
         }},
    };
    return all;
}

void showPage(app::fmZOZE& window, const Action& action)
{
    control<QTabWidget>(window, QStringLiteral("tabPage")).setCurrentIndex(action.page);
    control<QLineEdit>(window, QStringLiteral("txtQryDate")).setText(QueryDate);
    settle(window);
}

void BM_ClerkWaits(benchmark::State& state, const Action& action, bool postgres)
{
    std::unique_ptr<app::fmZOZE> window = startWindow(state, postgres);
    if (!window)
        return;
    showPage(*window, action);
    for (auto _ : state) {
        state.PauseTiming();
        if (action.prepare)
            action.prepare(*window);
        settle(*window);
        state.ResumeTiming();
        action.act(*window);
    }
}

// The statements an action runs, seen once.
QStringList statementsOf(app::fmZOZE& window, const Action& action)
{
    QStringList statements;
    if (action.prepare)
        action.prepare(window);
    settle(window);
    db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
    action.act(window);
    db::gConn->setStatementObserver({});
    return statements;
}

// Only reads run again: a write would change what the next run finds, and a statement with
// values bound to it cannot be run without them.
bool replayable(const QString& sql)
{
    return sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive) &&
           !sql.contains(QLatin1Char('?'));
}

void readAll(const QString& sql)
{
    for (platform::Recordset rows = db::gConn->execute(sql); !rows.eof(); rows.moveNext())
        benchmark::DoNotOptimize(rows.value(0));
}

// The ping's floor is the ping program itself, once, without the window's part.
void pingBare()
{
    QProcess ping;
    ping.start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-w"),
                                        QStringLiteral("5"), QStringLiteral("127.0.0.1")});
    ping.waitForFinished(-1);
    benchmark::DoNotOptimize(ping.readAll());
}

void BM_Floor(benchmark::State& state, const Action& action, bool postgres)
{
    std::unique_ptr<app::fmZOZE> window = startWindow(state, postgres);
    if (!window)
        return;
    showPage(*window, action);
    const QStringList statements = statementsOf(*window, action);
    QStringList reads;
    for (const QString& sql : statements)
        if (replayable(sql))
            reads << sql;
    const bool ping = QLatin1String(action.name) == QLatin1String("Ping");
    for (auto _ : state) {
        if (ping)
            pingBare();
        for (const QString& sql : reads)
            readAll(sql);
        window->repaint();
    }
    state.counters["statements"] = double(statements.size());
    state.counters["replayed"] = double(reads.size());
}

// Start-up: the window made, started on the store and painted.
void BM_StartUp(benchmark::State& state, bool postgres)
{
    for (auto _ : state) {
        std::unique_ptr<app::fmZOZE> window = startWindow(state, postgres);
        if (!window)
            return;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_StartUpFloor(benchmark::State& state, bool postgres)
{
    std::unique_ptr<app::fmZOZE> window = startWindow(state, postgres);
    if (!window)
        return;
    // Start-up opens its connection itself, before anything can watch it: its reads are those
    // of the catalogue and the order it recalls, made again on the started window.
    QStringList statements;
    db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
    window->LoadItem();
    window->LoadOrderFromDB(QueryDate);
    db::gConn->setStatementObserver({});
    QStringList reads;
    for (const QString& sql : statements)
        if (replayable(sql))
            reads << sql;
    for (auto _ : state) {
        for (const QString& sql : reads)
            readAll(sql);
        window->repaint();
    }
    state.counters["statements"] = double(statements.size());
    state.counters["replayed"] = double(reads.size());
}

void registerBenchmarks()
{
    for (const bool postgres : {true, false}) {
        const std::string dialect = postgres ? "PostgreSQL" : "SQLite";
        benchmark::RegisterBenchmark(("ClerkWaits/StartUp/" + dialect).c_str(), BM_StartUp, postgres)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Floor/StartUp/" + dialect).c_str(), BM_StartUpFloor, postgres)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const Action& action : actions()) {
            const std::string name = std::string(action.name) + '/' + dialect;
            // A ping that holds the window lasts many seconds: once is enough to see it.
            const int iterations = QLatin1String(action.name) == QLatin1String("Ping") ? 1 : 0;
            auto* candidate =
                benchmark::RegisterBenchmark(("ClerkWaits/" + name).c_str(), BM_ClerkWaits, action, postgres);
            auto* floor = benchmark::RegisterBenchmark(("Floor/" + name).c_str(), BM_Floor, action, postgres);
            for (auto* bench : {candidate, floor}) {
                bench->Unit(benchmark::kMillisecond)->UseRealTime();
                if (iterations)
                    bench->Iterations(iterations);
            }
        }
    }
}

} // namespace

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
        registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
        g_stores = nullptr;
        db::gConn.reset();
    }
    benchmark::Shutdown();
    return 0;
}
