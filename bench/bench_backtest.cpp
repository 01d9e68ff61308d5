// The suggestion back-test at store scale: 5,000 products in 6 batches tested on 12 order dates,
// with 35 days of sales (200,000 lines a week, 1,000,000 in all) and 100,000 production lines on
// PostgreSQL. The floor is one GROUP BY query that returns the sales of the same days per day,
// product and batch window, read through the same driver.
//
// PostgreSQL runs on the server named by ZOZE_TEST_PG* (skipped when unset). The rows are made
// by the server itself (generate_series), so setting up takes several seconds.
#include "common/ClerkWindows.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "order/Suggestion.h"
#include "reports/Backtest.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <memory>
#include <set>

namespace {

constexpr int Products = 5000;
constexpr int Types = 50;
constexpr int Days = 35;
constexpr int SalesLines = 200000 / 7 * Days;
constexpr int ProductionLines = 20000 / 7 * Days;
constexpr int TestedDays = 12;

const QDate LastDay(2024, 3, 5);
const QStringList BatchTimes{QStringLiteral("07:00"), QStringLiteral("09:00"), QStringLiteral("11:00"),
                             QStringLiteral("13:00"), QStringLiteral("15:00"), QStringLiteral("17:00")};

QString productName(int product)
{
    return QStringLiteral("產品%1").arg(product, 4, 10, QLatin1Char('0'));
}

int typeOf(int product)
{
    return 1 + product / (Products / Types);
}

// Sales from 07:00 to 21:59 on the 35 days up to the last day: three lines in four go to the
// 800 best sellers, the rest are spread over every product. Production is posted at the batch
// times for the best sellers.
void fillStore(platform::Db& db)
{
    demostore::createTables(db, demostore::Dialect::PostgreSQL);
    const QString days = QString::number(Days);
    const QString day =
        u"(date '2024-03-05' - " + QString::number(Days - 1) + u" + (g % " + days + u")::int)";
    const QString typeNo = u"(1 + p / " + QString::number(Products / Types) + u')';
    const QString name = QStringLiteral("('產品' || lpad(p::text, 4, '0'))");
    // k numbers the lines of one day, so that which product a line has does not hang on its day.
    const auto lines = [&](int count, const QString& product) -> QString {
        return u" FROM (SELECT g, " + product + u" AS p FROM generate_series(0::bigint, " +
               QString::number(count - 1) + u") AS g) AS l";
    };
    const QString k = u"(g / " + days + u')';
    db.execute(u"INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) SELECT " + day +
               u", time '07:00' + ((g * 104729) % 900) * interval '1 minute', " + typeNo + u", " + name +
               u", 1 + g % 3" +
               lines(SalesLines, u"CASE WHEN " + k + u" % 4 = 0 THEN (" + k + u" * 7919) % " +
                                     QString::number(Products) + u" ELSE (" + k + u" * 7919) % 800 END"));
    db.execute(u"INSERT INTO PRODI (OPDate, ProdID, ProdTime, ItemName, TypeNo, Qty) SELECT " + day +
               u", 'P', (ARRAY['" + BatchTimes.join(u"','") + u"'])[(1 + g % 6)::int], " + name + u", " +
               typeNo + u", 2 + g % 5" + lines(ProductionLines, u"(" + k + u" * 7919) % 800"));
    db.execute(QStringLiteral("ANALYZE"));
}

class BenchStore {
public:
    bool open(QString& reason)
    {
        m_pg = demostore::connectFreshDatabase(reason);
        if (!m_pg)
            return false;
        db::basADODB::SetDBType();
        fillStore(*db::gConn);
        return true;
    }
    ~BenchStore() { db::gConn.reset(); }

private:
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
};

bool gStoreOpen = false;
QString gStoreReason;

bool storeOpen(benchmark::State& state)
{
    if (!gStoreOpen)
        state.SkipWithError(qPrintable(gStoreReason));
    return gStoreOpen;
}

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
    if (!storeOpen(state))
        return;
    const reports::BacktestRequest backtest = request();
    reports::BacktestResult result;
    for (auto _ : state)
        result = reports::runBacktest(*db::gConn, backtest, [](int, int) { return true; });
    if (result.outcome != reports::BacktestResult::Outcome::Done || result.testedDays.size() != TestedDays)
        state.SkipWithError(qPrintable(reports::backtestStatusText(result)));
    state.counters["windows"] = result.store.windows;
}

// Sales per day, product and batch window over the days the back-test reads, summed by the server.
QString groupBySql()
{
    std::set<QDate> days;
    for (int back = 0; back < TestedDays; ++back) {
        const QDate day = LastDay.addDays(-back);
        days.insert(day);
        for (const QDate& compared : order::comparedDays(day))
            days.insert(compared);
    }
    QStringList dates;
    for (const QDate& day : days)
        dates << db::basADODB::QuotDate(day);
    QString window = QStringLiteral("CASE");
    for (qsizetype i = BatchTimes.size() - 1; i >= 0; --i)
        window += u" WHEN OrderTime >= " + db::basADODB::QuotStr(BatchTimes[i]) + u" THEN " +
                  QString::number(i + 1);
    window += QStringLiteral(" ELSE 0 END");
    return u"SELECT OrderDate, TypeNo, ItemName, " + window + u" AS Win, SUM(Qty) AS Sold FROM ORDERI" +
           u" WHERE OrderDate IN (" + dates.join(u", ") + u") GROUP BY OrderDate, TypeNo, ItemName, Win";
}

void BM_BacktestGroupByFloor(benchmark::State& state)
{
    if (!storeOpen(state))
        return;
    const QString sql = groupBySql();
    qint64 groups = 0;
    for (auto _ : state) {
        groups = 0;
        double sold = 0;
        for (platform::Recordset sums = db::gConn->execute(sql); !sums.eof(); sums.moveNext()) {
            sold += sums.value(4).toDouble();
            ++groups;
        }
        benchmark::DoNotOptimize(sold);
    }
    state.counters["groups"] = double(groups);
}

} // namespace

BENCHMARK(BM_Backtest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BacktestGroupByFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Error records go to a throw-away program folder, and no window waits for a clerk.
    testsupport::ProgramSandbox sandbox;
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    benchmark::Initialize(&argc, argv);
    BenchStore store;
    gStoreOpen = store.open(gStoreReason);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
