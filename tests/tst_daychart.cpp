/*
 * Checks that the figures of the day chart are the same figures the sales analysis report shows,
 * on a small store built in PostgreSQL and in SQLite from the Lines fixture. The upper chart's
 * bars, got through chartChoices and selectedPeriods, are compared with the total, subtotal and
 * product lines of withTotals. The lower chart's per-day lines from analysisLinesPerDay are
 * compared with analysisLines run for each day alone, then reduced by dayPoints to a leftover and
 * a sell-out count per day. Each test gets a new TestWorld and store, and cleanup drops the store
 * before the world.
 */
#include "db/globals.h"
#include "reports/Analysis.h"
#include "reports/DayChart.h"
#include "support/SalesStore.h"
#include "support/TestEnv.h"

#include <QtTest>

using reports::AnalysisLine;
using reports::ChartSelection;

namespace {

// The query date; the per-day test reads from two days before it, so its data spans 06/02 to
// 06/04.
const QDate LastDay(2024, 6, 4);

// A morning and an afternoon period that runs to the end of the day.
reports::AnalysisRequest request()
{
    reports::AnalysisRequest result;
    // queryDate is a yyyy/MM/dd text, for example "2024/06/04".
    result.queryDate = LastDay.toString(u"yyyy/MM/dd");
    // Periods are given by their start times, so a 09:00 sale falls in 早, and 12:30 and 13:00
    // sales fall in 午.
    result.periods = {{u"早"_qs, u"08:00"_qs}, {u"午"_qs, u"12:00"_qs}};
    return result;
}

// "production/sales/remainder" per period, joined by blanks.
QString periodsText(const QList<reports::PeriodFigures>& periods)
{
    QStringList texts;
    for (const reports::PeriodFigures& p : periods)
        texts << p.production.toString() + u'/' + p.sales.toString() + u'/' + p.remainder.toString();
    return texts.join(u' ');
}

// The figures of the line the report captions so: "總計", or a type's "小計" after its type line.
const AnalysisLine& reportLine(const QList<AnalysisLine>& withTotals, const QString& typeName,
                               const QString& caption)
{
    // With no type name, every line is searched, which is how the 總計 line is found; otherwise only
    // the lines between the named type's Type line and the next Type line count.
    bool inType = typeName.isEmpty();
    for (const AnalysisLine& line : withTotals) {
        if (line.kind == AnalysisLine::Kind::Type)
            inType = typeName.isEmpty() || line.itemName == typeName;
        else if (inType && line.itemName.trimmed() == caption)
            return line;
    }
    // A missing caption aborts the run instead of returning some other line.
    qFatal("no such report line");
}

// 06/02 only posted production: closed. 06/03 sold more A than was made. On 06/04 A and B
// sell out in one period each; B's afternoon is at 0 without a sale, which is no sell-out.
const QStringList Lines{
    u"P 06/02 08:00 A 3"_qs, u"P 06/03 08:00 A 10"_qs,  u"S 06/03 09:00 A 12"_qs, u"P 06/04 08:00 A 10"_qs,
    u"S 06/04 09:00 A 4"_qs, u"S 06/04 13:00 A 6"_qs,   u"P 06/04 08:00 B 5"_qs,  u"S 06/04 09:00 B 5"_qs,
    u"P 06/04 12:00 C 3"_qs, u"S 06/04 12:30 C 1.5"_qs,
};

} // namespace

class TestDayChart : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<testsupport::SalesStore> m_store;

    // For PostgreSQL the requirement check runs here, and it can leave this helper without
    // creating a store; the tests check m_store for that reason.
    void openStore(const QString& dialect)
    {
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        m_store = std::make_unique<testsupport::SalesStore>(dialect, m_world->sandbox.path(QString()));
        for (const QString& line : Lines)
            testsupport::SalesStore::add(line);
    }

    static void addDialects()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("PostgreSQL") << u"PostgreSQL"_qs;
        QTest::newRow("SQLite") << u"SQLite"_qs;
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    // The store is dropped before the world that holds its sandbox.
    void cleanup()
    {
        m_store.reset();
        m_world.reset();
    }

    // The bars of the store, a type and a product are the report's total, subtotal and line.
    void barsAreTheAnalysisFigures_data() { addDialects(); }
    void barsAreTheAnalysisFigures()
    {
        QFETCH(QString, dialect);
        openStore(dialect);
        // Stops without checks when openStore did not create a store.
        if (!m_store)
            return;
        const QList<AnalysisLine> lines = reports::analysisLines(request(), reports::analysisProducts({}));
        const QList<AnalysisLine> report = reports::withTotals(lines);
        const QList<reports::ChartChoice> choices = reports::chartChoices(lines);
        // One choice for the whole store, two types and three products, ordered as store, then
        // each type followed by its products; this is why choice 4 is the second type, 蛋糕.
        QCOMPARE(choices.size(), 1 + 2 + 3);
        QCOMPARE(choices[0].caption, u"全店"_qs);
        QCOMPARE(choices[1].caption, u"類別: 麵包"_qs);
        QCOMPARE(choices[3].caption, u"  奶酥麵包"_qs);

        const auto bars = [&](int choice) {
            return periodsText(reports::selectedPeriods(lines, choices[choice].selection));
        };
        // Morning 15/9/6 is A 10 + B 5 made and A 4 + B 5 sold. The afternoon remainder carries
        // the morning's 6 over: 6 + 3 made - 7.5 sold = 1.5.
        QCOMPARE(bars(0), u"15/9/6 3/7.5/1.5"_qs);
        QCOMPARE(bars(0), periodsText(reportLine(report, {}, u"總計"_qs).periods));
        QCOMPARE(bars(1), periodsText(reportLine(report, u"麵包"_qs, u"小計"_qs).periods));
        QCOMPARE(bars(4), periodsText(reportLine(report, u"蛋糕"_qs, u"小計"_qs).periods));
        // Only B has 5 made and 5 sold on 06/04; its afternoon of 0/0/0 has no sale.
        QCOMPARE(bars(3), u"5/5/0 0/0/0"_qs);
        QCOMPARE(bars(3), periodsText(reportLine(report, u"麵包"_qs, u"奶酥麵包"_qs).periods));
    }

    // Each day of the lower chart is the analysis of that day, read for all days at once.
    void daysAreTheAnalysisOfEachDay_data() { addDialects(); }
    void daysAreTheAnalysisOfEachDay()
    {
        QFETCH(QString, dialect);
        openStore(dialect);
        if (!m_store)
            return;
        const QList<reports::AnalysisProduct> products = reports::analysisProducts({});
        const QMap<QDate, QList<AnalysisLine>> days =
            reports::analysisLinesPerDay(*db::gConn, request(), products, LastDay.addDays(-2));
        QCOMPARE(days.size(), 3);
        for (auto day = days.begin(); day != days.end(); ++day) {
            reports::AnalysisRequest oneDay = request();
            oneDay.queryDate = day.key().toString(u"yyyy/MM/dd");
            QStringList expected, actual;
            // The expected lines come from a separate analysisLines call for that single day.
            for (const AnalysisLine& line : reports::analysisLines(oneDay, products))
                expected << line.text();
            for (const AnalysisLine& line : *day)
                actual << line.text();
            QCOMPARE(actual, expected);
        }

        const auto pointsText = [&](const ChartSelection& selection) {
            QStringList texts;
            for (const reports::DayPoint& point : reports::dayPoints(days, selection))
                texts << point.day.toString(u"MM/dd") + u' ' + point.leftover.toString() + u' ' +
                             QString::number(point.sellouts);
            return texts;
        };
        // 06/02, on which only production was posted, has no point. 06/03 leaves -2 and has one
        // sell-out, A. 06/04 leaves 1.5, with A and B sold out once each, and B's 0 afternoon adds
        // none.
        QCOMPARE(pointsText({}), (QStringList{u"06/03 -2 1"_qs, u"06/04 1.5 2"_qs}));
        // Type 7 leaves only 1.5 on 06/04 and has no sell-out on either day.
        QCOMPARE(pointsText({ChartSelection::Kind::Type, u"7"_qs, {}}),
                 (QStringList{u"06/03 0 0"_qs, u"06/04 1.5 0"_qs}));
        // This product leaves nothing on 06/04, sells out once there, and has no figures on 06/03.
        QCOMPARE(pointsText({ChartSelection::Kind::Product, u"3"_qs, u"奶酥麵包"_qs}),
                 (QStringList{u"06/03 0 0"_qs, u"06/04 0 1"_qs}));
    }
};

QTEST_MAIN(TestDayChart)
#include "tst_daychart.moc"
