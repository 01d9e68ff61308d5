#pragma once
// The store of the suggestion benchmarks: 5,000 products in 50 types, six batches, sales and
// posted production made by the PostgreSQL server itself (generate_series), and the floor they
// are measured against: one GROUP BY query that returns the sales of the same days per day,
// product and batch window, read through the same driver.

#include "common/ClerkWindows.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "platform/Db.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <memory>

namespace salesstore {

inline constexpr int Products = 5000;
inline constexpr int Types = 50;
// The day every benchmark's dates count from.
inline const QDate LastDay(2024, 3, 5);
inline const QStringList BatchTimes{QStringLiteral("07:00"), QStringLiteral("09:00"),
                                    QStringLiteral("11:00"), QStringLiteral("13:00"),
                                    QStringLiteral("15:00"), QStringLiteral("17:00")};

inline QString productName(int product)
{
    return QStringLiteral("產品%1").arg(product, 4, 10, QLatin1Char('0'));
}

inline int typeOf(int product)
{
    return 1 + product / (Products / Types);
}

// What the store holds: `days` days of sales ending `daysBeforeLast` days before LastDay.
struct History {
    int days;
    int daysBeforeLast;
    int salesLines;
    int productionLines;
};

// Sales from 07:00 to 21:59: three lines in four go to the 800 best sellers, the rest are spread
// over every product. Production is posted at the batch times for the best sellers.
inline void fillStore(platform::Db& db, const History& history)
{
    demostore::createTables(db, demostore::Dialect::PostgreSQL);
    const QString days = QString::number(history.days);
    const QString day = u"(date '" + LastDay.toString(Qt::ISODate) + u"' - " +
                        QString::number(history.days - 1 + history.daysBeforeLast) + u" + (g % " + days +
                        u")::int)";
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
               lines(history.salesLines, u"CASE WHEN " + k + u" % 4 = 0 THEN (" + k + u" * 7919) % " +
                                             QString::number(Products) + u" ELSE (" + k +
                                             u" * 7919) % 800 END"));
    db.execute(u"INSERT INTO PRODI (OPDate, ProdID, ProdTime, ItemName, TypeNo, Qty) SELECT " + day +
               u", 'P', (ARRAY['" + BatchTimes.join(u"','") + u"'])[(1 + g % 6)::int], " + name + u", " +
               typeNo + u", 2 + g % 5" + lines(history.productionLines, u"(" + k + u" * 7919) % 800"));
    db.execute(QStringLiteral("ANALYZE"));
}

// Opened once by main, before the benchmarks run, as gConn.
class BenchStore {
public:
    explicit BenchStore(const History& history) { m_open = open(history); }
    ~BenchStore() { db::gConn.reset(); }

    // False, with the run skipped for the reason, when the store could not be had.
    bool isOpenFor(benchmark::State& state) const
    {
        if (!m_open)
            state.SkipWithError(qPrintable(m_reason));
        return m_open;
    }

private:
    bool open(const History& history)
    {
        m_pg = demostore::connectFreshDatabase(m_reason);
        if (!m_pg)
            return false;
        db::basADODB::SetDBType();
        fillStore(*db::gConn, history);
        return true;
    }

    std::unique_ptr<demostore::PgTestDatabase> m_pg;
    QString m_reason;
    bool m_open = false;
};

// Sales per day, product and batch window over the days, summed by the server.
inline QString groupedSalesSql(const QList<QDate>& days)
{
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

// The floor: the grouped sales of the days, every group read.
inline void runGroupedSales(benchmark::State& state, const QList<QDate>& days)
{
    const QString sql = groupedSalesSql(days);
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

// A benchmark program's main: the benchmarks run on a store of the history, open as `store`
// while they run; error records go to a throw-away program folder and no window waits for a
// clerk.
inline int runOnStore(int argc, char** argv, const History& history, const BenchStore*& store)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::ProgramSandbox sandbox;
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    benchmark::Initialize(&argc, argv);
    const BenchStore opened(history);
    store = &opened;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store = nullptr;
    return 0;
}

} // namespace salesstore
