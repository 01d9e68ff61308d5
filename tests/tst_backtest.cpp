/*
 * Tests the backtest. The rule turns one window's sold, produced and suggested quantities into
 * figures. Whole runs go over stores written in PostgreSQL and SQLite, and the results become
 * report rows. Some runs stop before any figures. init clears the global connection and makes a
 * fresh sandbox. openStore builds a SalesStore in it, and every run then reads through db::gConn.
 * Figures are compared as the text figuresText writes, so one string per case states all eight
 * numbers.
 */
#include "db/basADODB.h"
#include "db/globals.h"
#include "reports/Analysis.h"
#include "reports/Backtest.h"
#include "support/SalesStore.h"
#include "support/TestEnv.h"

#include <QtTest>

using reports::BacktestFigures;
using reports::BacktestResult;
using reports::WindowDay;

// Registered so WindowDay and BacktestFigures can be columns of QTest data tables.
Q_DECLARE_METATYPE(reports::WindowDay)
Q_DECLARE_METATYPE(reports::BacktestFigures)

namespace {

// Each successful run ends on this day; store() checks it is the last tested day.
const QDate LastDay(2024, 6, 4);
// Read as batch start times; the stops test shows that a heading that is no time ends a run with
// NoBatchTimes.
const QStringList BatchHeadings{u"15:00"_qs, u"08:00"_qs};

// "producedActual/producedSuggested leftoverActual/leftoverSuggested selloutsActual/selloutsSuggested
// windows soldOutWindows", the figures as a table of cases writes them.
QString figuresText(const BacktestFigures& f)
{
    // QString::number drops a whole value's decimals, so 4.0 writes as "4" while 0.75 stays
    // "0.75".
    const auto n = [](double value) { return QString::number(value); };
    return n(f.producedActual) + u'/' + n(f.producedSuggested) + u' ' + n(f.leftoverActual) + u'/' +
           n(f.leftoverSuggested) + u' ' + n(f.selloutsActual) + u'/' + n(f.selloutsSuggested) + u' ' +
           n(f.windows) + u' ' + n(f.soldOutWindows);
}

// Product A sold 5 in the morning on three of the four Tuesdays before the last day (05/07 the
// store was closed): its morning suggestion on 06/04 is 5, its afternoon one nothing.
const QStringList History{u"S 05/14 09:00 A 5"_qs, u"S 05/21 09:00 A 5"_qs, u"S 05/28 09:00 A 5"_qs};

} // namespace

class TestBacktest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<testsupport::SalesStore> m_store;

    // Builds the store the SalesStore lines are added to; the PostgreSQL case first needs a
    // reachable server.
    void openStore(const QString& dialect)
    {
        // When this stops openStore early, m_store stays null, since cleanup reset it, and store()
        // returns at its null check.
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        m_store = std::make_unique<testsupport::SalesStore>(dialect, m_world->sandbox.path(QString()));
    }

    // Runs over every product with the fixed last day and batch headings; the default progress
    // callback always returns true, so the run never cancels.
    static BacktestResult backtest(
        int days, const reports::BacktestProgress& progress = [](int, int) { return true; })
    {
        reports::BacktestRequest request;
        request.lastDay = LastDay;
        request.days = days;
        request.batchHeadings = BatchHeadings;
        request.products = reports::analysisProducts({});
        request.typeNames = reports::typeNames();
        return reports::runBacktest(*db::gConn, request, progress);
    }

private Q_SLOTS:
    void init()
    {
        // Drops a connection left by the previous test so no run reads another test's store.
        db::gConn.reset();
        m_world = std::make_unique<testsupport::TestWorld>();
    }
    void cleanup()
    {
        m_store.reset();
        m_world.reset();
    }

    void rule_data()
    {
        QTest::addColumn<WindowDay>("window"); // sold, produced, suggested
        QTest::addColumn<QString>("figures");
        // Traced: 4 made and 4 sold leave 0 and count an actual sell-out; a suggested 5 leaves 1
        // and no sell-out, so the figures read 4/5 0/1 1/0 1 1.
        QTest::newRow("sold out: suggested leftover is a bound")
            << WindowDay{4, 4, 5} << u"4/5 0/1 1/0 1 1"_qs;
        QTest::newRow("both sell out") << WindowDay{5, 4, 5} << u"4/5 0/0 1/1 1 1"_qs;
        QTest::newRow("leftover both ways") << WindowDay{3, 6, 4} << u"6/4 3/1 0/0 1 0"_qs;
        // Nothing made and 3 sold gives no actual sell-out, while a suggested 5 leaves 5 - 3 = 2.
        QTest::newRow("no production: no actual sell-out") << WindowDay{3, 0, 5} << u"0/5 0/2 0/0 1 0"_qs;
        QTest::newRow("no suggestion, sales: a suggested sell-out")
            << WindowDay{2, 3, 0} << u"3/0 1/0 0/1 1 0"_qs;
        QTest::newRow("nothing sold: no sell-out") << WindowDay{0, 2, 2} << u"2/2 2/2 0/0 1 0"_qs;
        QTest::newRow("fractions") << WindowDay{1.5, 2.25, 2} << u"2.25/2 0.75/0.5 0/0 1 0"_qs;
        // A window with nothing sold, made or suggested adds no figures, not even to the window
        // count.
        QTest::newRow("nothing at all is no window") << WindowDay{0, 0, 0} << u"0/0 0/0 0/0 0 0"_qs;
    }
    // A single window added to an empty sum must give exactly the figures of its row.
    void rule()
    {
        QFETCH(WindowDay, window);
        QFETCH(QString, figures);
        BacktestFigures sum;
        sum.add(window);
        QCOMPARE(figuresText(sum), figures);
    }

    void store_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<int>("tested");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("withoutSuggestion");
        // withoutSuggestion defaults to 0, so only cases that expect days without a suggestion set
        // it.
        struct Case {
            const char* name;
            QStringList lines;
            int days;
            const char16_t* figures;
            int tested;
            int closed;
            int withoutSuggestion = 0;
        };
        const Case cases[] = {
            {"sold-out day", {u"P 06/04 08:00 A 4"_qs, u"S 06/04 09:00 A 4"_qs}, 1, u"4/5 0/1 1/0 1 1", 1, 0},
            // The afternoon's sale tells nothing of the morning.
            {"no production",
             {u"S 06/04 09:00 A 3"_qs, u"S 06/04 16:00 B 1"_qs},
             1,
             u"0/5 0/2 0/1 2 0",
             1,
             0},
            // C never sold before: no suggestion, so its sale would have found the shelf empty.
            {"product new in the window",
             {u"P 06/04 08:00 A 6"_qs, u"S 06/04 10:00 A 5"_qs, u"P 06/04 15:00 C 3"_qs,
              u"S 06/04 16:00 C 2"_qs},
             1,
             u"9/5 2/0 0/2 2 0",
             1,
             0},
            // 06/03 posted production but sold nothing: closed, and its production is not counted.
            {"closed day",
             {u"P 06/03 08:00 A 10"_qs, u"P 06/04 08:00 A 5"_qs, u"S 06/04 09:00 A 5"_qs},
             2,
             u"5/5 0/0 1/1 1 1",
             1,
             1},
            // 05/28 is tested too, its suggestion from 05/14 and 05/21; its own sales feed only 06/04's.
            // 05/21 has one open day before it to compare with: no suggestion, and its sale finds
            // the shelf empty; 05/28 compares 05/14 and 05/21.
            {"too little history",
             {u"P 06/04 08:00 A 6"_qs, u"S 06/04 09:00 A 6"_qs},
             15,
             u"6/10 0/0 1/3 3 1",
             3,
             12,
             1},
            {"an earlier tested day",
             {u"P 06/04 08:00 A 7"_qs, u"S 06/04 09:00 A 5"_qs},
             8,
             u"7/10 2/0 0/2 2 0",
             2,
             6},
            // A sale before the first batch belongs to no batch; a sale at 15:00 to the afternoon.
            {"batch bounds",
             {u"S 06/04 07:59 A 9"_qs, u"P 06/04 15:00 B 2"_qs, u"S 06/04 15:00 B 2"_qs},
             1,
             u"2/5 0/5 1/1 2 1",
             1,
             0},
        };
        // Each case runs once per dialect, with the shared History lines added before its own
        // lines, so morning suggestions come from History.
        for (const char* dialect : {"PostgreSQL", "SQLite"})
            for (const Case& c : cases)
                QTest::addRow("%s %s", dialect, c.name)
                    << QString::fromLatin1(dialect) << History + c.lines << c.days
                    << QString::fromUtf16(c.figures) << c.tested << c.closed << c.withoutSuggestion;
    }
    void store()
    {
        QFETCH(QString, dialect);
        QFETCH(QStringList, lines);
        QFETCH(int, days);
        QFETCH(QString, figures);
        QFETCH(int, tested);
        QFETCH(int, closed);
        QFETCH(int, withoutSuggestion);
        openStore(dialect);
        // No store was made, so this row has nothing to check.
        if (!m_store)
            return;
        for (const QString& line : lines)
            testsupport::SalesStore::add(line);
        const BacktestResult result = backtest(days);
        QCOMPARE(result.outcome, BacktestResult::Outcome::Done);
        QCOMPARE(figuresText(result.store), figures);
        QCOMPARE(result.testedDays.size(), tested);
        QCOMPARE(result.closedDays.size(), closed);
        QCOMPARE(result.daysWithoutSuggestion.size(), withoutSuggestion);
        // The last day is always tested, even when earlier days are closed or lack a suggestion.
        QCOMPARE(result.testedDays.last(), LastDay);
        // The per-type figures must add up to the store's figures, so no window is counted twice
        // or left out of its type.
        BacktestFigures typesSummed;
        for (const reports::BacktestType& type : result.types)
            typesSummed.add(type.figures);
        QCOMPARE(typesSummed, result.store);
    }

    // The grid and the CSV file: a row per type in catalogue order with its name, then the store.
    void rowsPerType()
    {
        // Uses the same lines as the "product new in the window" store case, whose store figures
        // are 9/5 2/0 0/2 2 0.
        openStore(u"SQLite"_qs);
        for (const QString& line : History + QStringList{u"P 06/04 08:00 A 6"_qs, u"S 06/04 10:00 A 5"_qs,
                                                         u"P 06/04 15:00 C 3"_qs, u"S 06/04 16:00 C 2"_qs})
            testsupport::SalesStore::add(line);
        const QList<QStringList> rows = reports::backtestRows(backtest(1));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].first(), u"類別"_qs);
        // After the name, the columns follow the order figuresText writes: produced, leftover and
        // sell-outs as actual then suggested, then windows and sold-out windows. So A's 6 made, 5
        // sold and 5 suggested read 6 5 1 0 0 1 1 0.
        QCOMPARE(rows[1], (QStringList{u"麵包"_qs, u"6"_qs, u"5"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"1"_qs,
                                       u"1"_qs, u"0"_qs}));
        QCOMPARE(rows[2], (QStringList{u"蛋糕"_qs, u"3"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"1"_qs,
                                       u"1"_qs, u"0"_qs}));
        QCOMPARE(rows[3].first(), u"全店"_qs);
        // The store row's produced figure is the sum of the two type rows: 6 + 3 = 9.
        QCOMPARE(rows[3][1], u"9"_qs);
    }

    void stops_data()
    {
        QTest::addColumn<QStringList>("headings");
        // No done count equals -1, so that row never cancels.
        QTest::addColumn<int>("cancelAt"); // -1: never
        QTest::addColumn<int>("outcome");
        QTest::newRow("no batch times")
            << QStringList{u"第一批"_qs} << -1 << int(BacktestResult::Outcome::NoBatchTimes);
        QTest::newRow("no open day") << BatchHeadings << -1 << int(BacktestResult::Outcome::NoOpenDay);
        QTest::newRow("cancelled before reading")
            << BatchHeadings << 0 << int(BacktestResult::Outcome::Cancelled);
        QTest::newRow("cancelled between days")
            << BatchHeadings << 2 << int(BacktestResult::Outcome::Cancelled);
    }
    void stops()
    {
        QFETCH(QStringList, headings);
        QFETCH(int, cancelAt);
        QFETCH(int, outcome);
        openStore(u"SQLite"_qs);
        testsupport::SalesStore::add(u"S 05/28 09:00 A 5"_qs);
        reports::BacktestRequest request;
        request.lastDay = LastDay;
        request.days = 3;
        request.batchHeadings = headings;
        // typeNames is left unset, unlike in backtest(); these runs end before any figures.
        request.products = reports::analysisProducts({});
        QList<int> told;
        // Returning false cancels the run. Any total other than 4 cancels it too, so a run over 3
        // days that reports another total ends Cancelled and fails the rows that expect another
        // outcome.
        const BacktestResult result = reports::runBacktest(*db::gConn, request, [&](int done, int total) {
            told << done;
            return done != cancelAt && total == 4;
        });
        QCOMPARE(int(result.outcome), outcome);
        // The refusing call must be the last progress report, so a cancelled run reports no
        // further days.
        if (cancelAt >= 0)
            QCOMPARE(told.last(), cancelAt);
    }
};

QTEST_MAIN(TestBacktest)
#include "tst_backtest.moc"
