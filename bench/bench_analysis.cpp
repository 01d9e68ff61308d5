// The per-item time-period analysis of one busy day: 1,000 products, 8 periods, 100,000 sales
// lines and 10,000 production lines on PostgreSQL. The report's document (its queries, figures,
// lines and pages, with the product shown on the status line as the report does) against the
// floor of one aggregate query over the same day's rows of both tables.
//
// Runs on the server named by ZOZE_TEST_PG* (skipped when unset).
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "platform/ElasticPanel.h"
#include "platform/Ui.h"
#include "reports/Analysis.h"
#include "reports/AnalysisReport.h"
#include "reports/frmPrintRptF.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Types = 25;
constexpr int ProductsPerType = 40;
constexpr int SalesLines = 100000;
constexpr int ProductionLines = 10000;
constexpr int RowsPerInsert = 2000;
const QString Day = QStringLiteral("2024/03/05");

QString productName(int typeNo, int itemNo)
{
    return QStringLiteral("品項%1-%2").arg(typeNo).arg(itemNo, 3, 10, QLatin1Char('0'));
}

// Inserts the rows `row(i)` (the values of one row in parentheses) in statements of many rows.
void insertRows(const QString& head, int count, const std::function<QString(int)>& row)
{
    for (int first = 0; first < count; first += RowsPerInsert) {
        QStringList rows;
        for (int i = first; i < qMin(count, first + RowsPerInsert); ++i)
            rows << row(i);
        db::gConn->execute(head + rows.join(u','));
    }
}

// Eight two-hour periods from 07:00, the last one open to the end of the day.
QList<reports::TimePeriod> periods()
{
    QList<reports::TimePeriod> result;
    for (int p = 0; p < 8; ++p) {
        const int hour = 7 + 2 * p;
        result << reports::TimePeriod{QStringLiteral("時段%1").arg(p + 1),
                                      QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))};
    }
    return result;
}

// The busy day's store, built once for the whole run.
class BusyDay {
public:
    bool open(QString& reason)
    {
        m_pg = demostore::connectFreshDatabase(reason);
        if (!m_pg)
            return false;
        db::basADODB::SetDBType();
        demostore::createTables(*db::gConn, demostore::Dialect::PostgreSQL);
        fill();
        return true;
    }

private:
    static void fill()
    {
        QRandomGenerator random(20240305);
        insertRows(QStringLiteral("INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES "), Types,
                   [](int i) { return QStringLiteral("(%1, '類別%1')").arg(i + 1); });
        insertRows(QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES "),
                   Types * ProductsPerType, [](int i) {
                       const int typeNo = i / ProductsPerType + 1;
                       const int itemNo = i % ProductsPerType + 1;
                       return QStringLiteral("(%1, %2, '%3', 30, 'B1')")
                           .arg(typeNo)
                           .arg(itemNo)
                           .arg(productName(typeNo, itemNo));
                   });
        const auto product = [&random] {
            return std::pair{int(random.bounded(Types)) + 1, int(random.bounded(ProductsPerType)) + 1};
        };
        insertRows(QStringLiteral("INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) VALUES "),
                   SalesLines, [&](int) {
                       const auto [typeNo, itemNo] = product();
                       const int second = 7 * 3600 + int(random.bounded(16 * 3600));
                       return QStringLiteral("('%1', '%2:%3:%4', %5, '%6', %7)")
                           .arg(Day)
                           .arg(second / 3600, 2, 10, QLatin1Char('0'))
                           .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(second % 60, 2, 10, QLatin1Char('0'))
                           .arg(typeNo)
                           .arg(productName(typeNo, itemNo))
                           .arg(random.bounded(1, 4));
                   });
        insertRows(QStringLiteral("INSERT INTO PRODI (OPDate, ProdTime, TypeNo, ItemName, Qty) VALUES "),
                   ProductionLines, [&](int) {
                       const auto [typeNo, itemNo] = product();
                       return QStringLiteral("('%1', '%2:00', %3, '%4', %5)")
                           .arg(Day)
                           .arg(7 + 2 * int(random.bounded(8)), 2, 10, QLatin1Char('0'))
                           .arg(typeNo)
                           .arg(productName(typeNo, itemNo))
                           .arg(random.bounded(5, 21));
                   });
        db::gConn->execute(QStringLiteral("ANALYZE"));
    }

    std::unique_ptr<demostore::PgTestDatabase> m_pg;
};

// Built once in main, before the benchmarks run.
BusyDay* g_busyDay = nullptr;
QString g_busyDayFailure;

bool busyDay(benchmark::State& state)
{
    if (!g_busyDay)
        state.SkipWithError(qPrintable(g_busyDayFailure));
    return g_busyDay;
}

reports::AnalysisRequest dayRequest()
{
    reports::AnalysisRequest request;
    request.queryDate = Day;
    request.periods = periods();
    return request;
}

void BM_AnalysisDocument(benchmark::State& state)
{
    if (!busyDay(state))
        return;
    const reports::AnalysisRequest request = dayRequest();
    platform::ElasticPanel elaMsg;
    int pages = 0;
    for (auto _ : state) {
        reports::frmPrintRptF window;
        reports::startAnalysisDocument(window, request);
        reports::finishAnalysisDocument(window, request, reports::analysisProducts(request.typeFilter),
                                        [&](const QString& itemName) {
                                            elaMsg.setCaption(u"查詢品項:" + itemName);
                                            platform::ui::doEvents();
                                        });
        window.vsp.EndDoc();
        pages = window.vsp.PageCount();
        // Title, date, two headings; a line per type and product, a total per type and the store's.
        if (window.fgList.rows() != 4 + Types + Types * ProductsPerType + Types + 1) {
            state.SkipWithError("the report does not hold every product");
            return;
        }
    }
    state.counters["pages"] = pages;
}

// The figures alone: the products, the two sum queries and the lines' texts, without the pages.
void BM_AnalysisFigures(benchmark::State& state)
{
    if (!busyDay(state))
        return;
    const reports::AnalysisRequest request = dayRequest();
    for (auto _ : state) {
        const QList<reports::AnalysisLine> lines =
            reports::analysisLines(request, reports::analysisProducts(request.typeFilter));
        if (lines.size() != Types + Types * ProductsPerType) {
            state.SkipWithError("the report does not hold every product");
            return;
        }
        for (const reports::AnalysisLine& line : lines)
            benchmark::DoNotOptimize(line.text());
    }
}

// Where the time goes: each statement the report sends, alone (0: products, 1: production
// sums, 2: sales sums, 3: type names).
void BM_ReportStatement(benchmark::State& state)
{
    if (!busyDay(state))
        return;
    static const QStringList statements = [] {
        QStringList captured;
        db::gConn->setStatementObserver([&](const QString& sql) { captured << sql; });
        const reports::AnalysisRequest request = dayRequest();
        reports::analysisLines(request, reports::analysisProducts(request.typeFilter));
        db::gConn->setStatementObserver({});
        return captured;
    }();
    const QString sql = statements.value(int(state.range(0)));
    for (auto _ : state) {
        int rows = 0;
        for (platform::Recordset records = db::gConn->executeExact(sql); !records.eof(); records.moveNext())
            ++rows;
        state.counters["rows"] = rows;
    }
}

void BM_AggregateFloor(benchmark::State& state)
{
    if (!busyDay(state))
        return;
    const QString date = db::basADODB::QuotDate(Day);
    const QString sql = u"Select TypeNo , ItemName , Sum(Qty) as SumQty From ("
                        u" Select TypeNo , ItemName , Qty From OrderI Where OrderDate = " +
                        date + u" Union All Select TypeNo , ItemName , Qty From ProdI Where OPDate = " +
                        date + u" ) Lines Group by TypeNo , ItemName ";
    int groups = 0;
    for (auto _ : state) {
        groups = 0;
        for (platform::Recordset records = db::gConn->executeExact(sql); !records.eof(); records.moveNext()) {
            benchmark::DoNotOptimize(db::basADODB::fieldText(records.value(2)));
            ++groups;
        }
    }
    state.counters["groups"] = groups;
}

} // namespace

BENCHMARK(BM_AnalysisDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalysisFigures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReportStatement)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AggregateFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Error records go to a throw-away program folder, and no window waits for a clerk.
    testsupport::ProgramSandbox sandbox;
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    benchmark::Initialize(&argc, argv);
    {
        BusyDay day;
        if (day.open(g_busyDayFailure))
            g_busyDay = &day;
        benchmark::RunSpecifiedBenchmarks();
        g_busyDay = nullptr;
        db::gConn.reset();
    }
    benchmark::Shutdown();
    return 0;
}
