/*
 * Tests the sales-and-production analysis report: the decimal arithmetic it sums with, its column
 * layout, totals, date and type-filter checks, the choice of products, and the figures from the
 * batched reports::analysisLines. Database tests open a fresh PostgreSQL store through openStore
 * and write rows with sell and produce. They compare analysisLines both with literal expected text
 * and with perQueryLines, which recomputes every figure with one plain SUM query per table,
 * product and period. init gives each test its own TestWorld, and cleanup drops it before the
 * database, so the global connection closes first.
 */
#include "common/Decimal.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "reports/Analysis.h"
#include "support/TestEnv.h"

#include <QRandomGenerator>
#include <QtTest>
#include <optional>

using reports::AnalysisLine;
using reports::AnalysisProduct;
using reports::AnalysisRequest;
using reports::TimePeriod;

namespace {

// Day is the report's date. OtherDay is the day before, whose lines must never count.
const QString Day = u"2024/03/05"_qs;
const QString OtherDay = u"2024/03/04"_qs;

// "name,start,end" per period, as the period grid shows it; the end bounds nothing.
QList<TimePeriod> periodsFrom(const QStringList& texts)
{
    // Each text is split on commas, and value() gives "" for a missing part. For example,
    // "x,11:30," yields name "x" and start "11:30", and the end is dropped.
    QList<TimePeriod> periods;
    for (const QString& text : texts) {
        const QStringList parts = text.split(u',');
        periods << TimePeriod{parts.value(0), parts.value(1)};
    }
    return periods;
}

QStringList texts(const QList<AnalysisLine>& lines)
{
    QStringList result;
    for (const AnalysisLine& line : lines)
        result << line.text();
    return result;
}

QString quoted(const QString& text)
{
    return db::basADODB::QuotStr(text);
}

// Where period p's lines end: the earliest start after its own, a start equal to its own
// counting as after it when that period comes later in the grid; none for the latest.
std::optional<QString> nextStart(const QList<TimePeriod>& periods, qsizetype p)
{
    // Starts compare as QString text. For starts 10:00 (index 0) and 08:00 (index 1), index 1 ends
    // at 10:00 and index 0 has no end. For two equal 08:00 starts, index 0 ends at 08:00 and so
    // covers nothing, while index 1 runs on.
    std::optional<QString> next;
    for (qsizetype q = 0; q < periods.size(); ++q) {
        const QString& start = periods[q].start;
        const bool after = start > periods[p].start || (start == periods[p].start && q > p);
        if (after && (!next || start < *next))
            next = start;
    }
    return next;
}

// The report's figures as the per-product queries define them: one sum query per table,
// product and period, run literally, with the running and whole-day remainders added up in
// exact decimals. The reference the batched report must equal.
QStringList perQueryLines(const AnalysisRequest& request, const QList<AnalysisProduct>& products)
{
    // Runs the SUM literally with executeExact and reads the first field's leading number. A
    // result without rows counts as zero.
    const auto sum = [](const QString& sql) {
        platform::Recordset records = db::gConn->executeExact(sql);
        return records.eof() ? common::Decimal()
                             : common::Decimal::fromLeadingNumber(db::basADODB::fieldText(records.value(0)));
    };
    QStringList lines;
    QString lastType;
    for (const AnalysisProduct& product : products) {
        // typeNo is already text here and is spliced unquoted, while the name goes in through
        // QuotStr.
        const QString where =
            u"   And ItemName = "_qs + quoted(product.itemName) + u"   And TypeNo = "_qs + product.typeNo;
        // Skipping checks the whole day's production with no time bounds, before any type line is
        // written. A type none of whose products remain therefore gets no line.
        if (request.skipZeroProduction && sum(u"Select Sum(Qty) as SumQty From ProdI  Where OPDate = "_qs +
                                              db::basADODB::QuotDate(request.queryDate) + where)
                                              .isZero())
            continue;
        // A type line is written whenever the type number differs from the previous product's. A
        // type without a MENUTYPE row gives the bare line ";".
        if (lastType.isEmpty() || product.typeNo != lastType) {
            platform::Recordset type =
                db::gConn->execute(u"Select TypeName From MenuType  Where TypeNo = "_qs + product.typeNo);
            lines << (type.eof() ? QString() : db::basADODB::fieldText(type.value(0))) + u';';
            lastType = product.typeNo;
        }
        QString line = u"  "_qs + product.itemName;
        common::Decimal running;
        common::Decimal day;
        for (qsizetype p = 0; p < request.periods.size(); ++p) {
            const QString start = request.periods[p].start;
            const std::optional<QString> next = nextStart(request.periods, p);
            // The start is inclusive and the next start exclusive, and the latest period has no
            // upper bound. With starts 08:00 and 11:30, "11:29:30" is below "11:30", so it stays
            // in the first period.
            const auto within = [&](const QString& column) -> QString {
                return u"   And "_qs + column + u" >= " + quoted(start) +
                       (next ? u"   And "_qs + column + u" < " + quoted(*next) : QString());
            };
            const common::Decimal sales =
                sum(u"Select Sum(Qty) as SumQty From OrderI  Where OrderDate = "_qs +
                    db::basADODB::QuotDate(request.queryDate) + where + within(u"OrderTime"_qs));
            const common::Decimal production =
                sum(u"Select Sum(Qty) as SumQty From ProdI  Where OPDate = "_qs +
                    db::basADODB::QuotDate(request.queryDate) + where + within(u"ProdTime"_qs));
            // running carries across periods. In the running-remainder row, the first period gives
            // 10 - 4 = 6, and the second gives 0 - 5, so running ends at 1. In per-period mode,
            // that second remainder shows as -5.
            running += production - sales;
            day += production - sales;
            line += u'|' + production.toString() + u'|' + sales.toString() + u'|' +
                    (request.perPeriodRemainder ? production - sales : running).toString();
        }
        // day adds up the periods only, so lines before the earliest start never reach it. The
        // whole-day row shows 6 - 2 = 4 and leaves out the 07:00 and 07:30 lines.
        lines << line + u'|' + day.toString() + u';';
    }
    return lines;
}

} // namespace

class TestAnalysis : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;
    // Owns the test's fresh database. cleanup resets it only after m_world has dropped the
    // connection to it.
    std::unique_ptr<demostore::PgTestDatabase> m_pg;

    // The store tables on a fresh PostgreSQL database, with quantities that may carry
    // fractions, and the catalogue of the tests: types 3, 7 and 9 (9 without a type row).
    void openStore()
    {
        m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
        QVERIFY(db::basADODB::ConnectADO(m_pg->connectionString(), db::gConn));
        db::basADODB::SetDBType();
        demostore::createTables(*db::gConn, demostore::Dialect::PostgreSQL);
        // Qty is widened, as in SalesStore, so fractional quantities keep four decimal places.
        for (const char* table : {"ORDERI", "PRODI"})
            db::gConn->execute(u"ALTER TABLE "_qs + QLatin1String(table) +
                               u" ALTER COLUMN Qty TYPE numeric(15,4)"_qs);
        // Type 9 gets no MENUTYPE row on purpose, so its product falls under an empty type line.
        db::gConn->execute(
            u"INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES (3, '麵包'), (7, '蛋糕'), (8, '飲料')"_qs);
        addProduct(3, 1, u"菠蘿麵包"_qs);
        addProduct(3, 2, u"奶酥麵包"_qs);
        addProduct(7, 1, u"起司蛋糕"_qs);
        addProduct(8, 1, u"紅茶"_qs);
        addProduct(9, 1, u"試吃包"_qs);
    }

    // The defaults give an ordinary product in department B1 at price 30. Tests pass other
    // departments or a negative price to hit the report's exclusions.
    static void addProduct(int typeNo, int itemNo, const QString& name, const QString& kpType = u"B1"_qs,
                           double price = 30)
    {
        db::gConn->execute(u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES ("_qs +
                           QString::number(typeNo) + u", "_qs + QString::number(itemNo) + u", "_qs +
                           quoted(name) + u", "_qs + QString::number(price) + u", "_qs + quoted(kpType) +
                           u')');
    }
    static void sell(const QString& day, const QString& time, int typeNo, const QString& name,
                     const QString& qty)
    {
        // qty is spliced unquoted, so it may be a fraction or a negative such as "-1.3", while the
        // day and time go in quoted.
        db::gConn->execute(u"INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) VALUES ("_qs +
                           quoted(day) + u", "_qs + quoted(time) + u", "_qs + QString::number(typeNo) +
                           u", "_qs + quoted(name) + u", "_qs + qty + u')');
    }
    static void produce(const QString& day, const QString& time, int typeNo, const QString& name,
                        const QString& qty)
    {
        db::gConn->execute(u"INSERT INTO PRODI (OPDate, ProdTime, TypeNo, ItemName, Qty) VALUES ("_qs +
                           quoted(day) + u", "_qs + quoted(time) + u", "_qs + QString::number(typeNo) +
                           u", "_qs + quoted(name) + u", "_qs + qty + u')');
    }
    // "time,qty" lines of one product of type 3 on the report's day.
    static void sellAll(const QStringList& lines, const QString& name)
    {
        // Section 0 is the time and everything after the first comma is the qty. Every line goes
        // to Day under type 3.
        for (const QString& line : lines)
            sell(Day, line.section(u',', 0, 0), 3, name, line.section(u',', 1));
    }
    static void produceAll(const QStringList& lines, const QString& name)
    {
        for (const QString& line : lines)
            produce(Day, line.section(u',', 0, 0), 3, name, line.section(u',', 1));
    }

    static AnalysisRequest request(const QList<TimePeriod>& periods, bool perPeriod = false,
                                   bool skipZero = false, const QString& filter = {})
    {
        // Defaults: Day, running remainders, no skipping and every type.
        AnalysisRequest result;
        result.queryDate = Day;
        result.periods = periods;
        result.typeFilter = filter;
        result.perPeriodRemainder = perPeriod;
        result.skipZeroProduction = skipZero;
        return result;
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup()
    {
        m_world.reset();
        m_pg.reset();
    }

    void decimal_data()
    {
        // Each term is added twice: once from its QString, and once from its Latin-1 bytes as a
        // server would deliver them. Both totals must agree, and isZero must be true exactly when
        // the expected text is "0".
        QTest::addColumn<QStringList>("terms"); // added; a leading "-" on a term subtracts it
        QTest::addColumn<QString>("expected");
        QTest::newRow("server numeric") << QStringList{u"12.5000"_qs} << u"12.5"_qs;
        QTest::newRow("whole numeric") << QStringList{u"12.0000"_qs} << u"12"_qs;
        QTest::newRow("tenths add up exactly") << QStringList{u"0.1"_qs, u"0.1"_qs, u"0.1"_qs} << u"0.3"_qs;
        QTest::newRow("difference to zero") << QStringList{u"0.3"_qs, u"-0.1"_qs, u"-0.2"_qs} << u"0"_qs;
        QTest::newRow("negative remainder") << QStringList{u"10"_qs, u"-4"_qs, u"-11"_qs} << u"-5"_qs;
        QTest::newRow("small negative fraction") << QStringList{u"0.05"_qs, u"-0.3"_qs} << u"-0.25"_qs;
        // Blanks before and between the digits are expected to be passed over, and reading stops
        // at the first letter, so this reads 12.
        QTest::newRow("leading number of a text") << QStringList{u" 1 2abc"_qs} << u"12"_qs;
        QTest::newRow("exponent") << QStringList{u"1.5e3"_qs} << u"1500"_qs;
        QTest::newRow("no number") << QStringList{u"abc"_qs, QString()} << u"0"_qs;
        QTest::newRow("lone minus") << QStringList{u"-"_qs} << u"0"_qs;
        QTest::newRow("point without fraction") << QStringList{u"5."_qs, u".5"_qs} << u"5.5"_qs;
        QTest::newRow("plus sign, leading zeros") << QStringList{u"+7"_qs, u"0012"_qs} << u"19"_qs;
        QTest::newRow("18 digits") << QStringList{u"-123456789012345678"_qs} << u"-123456789012345678"_qs;
        // Whole numbers of 18 and 19 digits must come back exactly, with no rounding.
        QTest::newRow("19 digits") << QStringList{u"1234567890123456789"_qs} << u"1234567890123456789"_qs;
        QTest::newRow("negative fraction zeros") << QStringList{u"-0.50"_qs} << u"-0.5"_qs;
    }
    void decimal()
    {
        QFETCH(QStringList, terms);
        QFETCH(QString, expected);
        common::Decimal total;
        common::Decimal totalOfBytes; // as a server's text of the same number
        for (const QString& term : terms) {
            total = total + common::Decimal::fromLeadingNumber(term);
            const QByteArray bytes = term.toLatin1();
            totalOfBytes = totalOfBytes + common::Decimal::fromLeadingNumber(QLatin1StringView(bytes));
        }
        QCOMPARE(total.toString(), expected);
        QCOMPARE(totalOfBytes, total);
        QCOMPARE(total.isZero(), expected == u"0");
    }

    void plainNumber_data()
    {
        QTest::addColumn<QString>("text");
        // A row whose number column is empty expects fromPlainNumber to reject the text.
        QTest::addColumn<QString>("number"); // empty: not written plainly
        QTest::newRow("whole") << u"12"_qs << u"12"_qs;
        QTest::newRow("negative fraction") << u"-3.50"_qs << u"-3.5"_qs;
        QTest::newRow("18 digits") << u"12345678901234.5678"_qs << u"12345678901234.5678"_qs;
        // fromPlainNumber rejects this 19-digit whole number, although it accepts the 18-digit
        // fraction above. fromLeadingNumber reads the same 19 digits.
        QTest::newRow("19 digits") << u"1234567890123456789"_qs << QString();
        QTest::newRow("blank before") << u" 12"_qs << QString();
        QTest::newRow("blank after") << u"12 "_qs << QString();
        QTest::newRow("plus sign") << u"+1"_qs << QString();
        QTest::newRow("exponent") << u"1e3"_qs << QString();
        QTest::newRow("two points") << u"1.2.3"_qs << QString();
        QTest::newRow("point last") << u"5."_qs << QString();
        QTest::newRow("point first") << u".5"_qs << QString();
        QTest::newRow("lone minus") << u"-"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void plainNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        const std::optional<common::Decimal> plain = common::Decimal::fromPlainNumber(text);
        QCOMPARE(plain ? plain->toString() : QString(), number);
    }

    void layout_data()
    {
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QString>("fmtH1");
        QTest::addColumn<QString>("head1");
        QTest::addColumn<QString>("fmtH2");
        QTest::addColumn<QString>("head2");
        QTest::addColumn<QString>("bodyFormat");
        QTest::addColumn<QString>("bufferHead1");
        QTest::addColumn<int>("bufferColumns");
        QTest::addColumn<int>("tableWidth");
        // Each period adds three columns (500 + 500 + 450 = 1450) between the 2250 name column and
        // the 550 day column. Two periods give 8 columns and 2250 + 2·1450 + 550 = 5700, and one
        // period gives 5 columns and 4250.
        QTest::newRow("two periods") << QStringList{u"早,08:00,11:29"_qs, u"午,11:30,"_qs}
                                     << u"^2250|^1450|^1450|^550;"_qs << u"|早|午|全日;"_qs
                                     << u"^2250|^500|^500|^450|^500|^500|^450|^550;"_qs
                                     << u"單品|生產|銷售|殘量|生產|銷售|殘量|殘量;"_qs
                                     << u"<2250|>500|>500|>450|>500|>500|>450|>550;"_qs
                                     << u"|早|||午|||全日"_qs << 8 << 5700;
        QTest::newRow("one period") << QStringList{u"全天,00:00,"_qs} << u"^2250|^1450|^550;"_qs
                                    << u"|全天|全日;"_qs << u"^2250|^500|^500|^450|^550;"_qs
                                    << u"單品|生產|銷售|殘量|殘量;"_qs << u"<2250|>500|>500|>450|>550;"_qs
                                    << u"|全天|||全日"_qs << 5 << 4250;
    }
    void layout()
    {
        QFETCH(QStringList, periods);
        const reports::AnalysisLayout layout = reports::analysisLayout(periodsFrom(periods));
        QTEST(layout.fmtH1, "fmtH1");
        QTEST(layout.head1, "head1");
        QTEST(layout.fmtH2, "fmtH2");
        QTEST(layout.head2, "head2");
        QTEST(layout.bodyFormat, "bodyFormat");
        QTEST(layout.bufferHead1, "bufferHead1");
        QTEST(layout.bufferColumns, "bufferColumns");
        QTEST(layout.tableWidth, "tableWidth");
    }

    // Each type's products end with their sums, the report with the sums of every product;
    // a type line counts in neither.
    void totals()
    {
        const auto product = [](const QString& name, const QStringList& figures) {
            AnalysisLine line;
            line.itemName = name;
            // Figures come in threes per period (production, sales, remainder), and the last one
            // is the day. With seven figures, p = 0 and 3 make two periods, and the seventh is the
            // day.
            for (qsizetype p = 0; p + 2 < figures.size(); p += 3)
                line.periods << reports::PeriodFigures{common::Decimal::fromLeadingNumber(figures[p]),
                                                       common::Decimal::fromLeadingNumber(figures[p + 1]),
                                                       common::Decimal::fromLeadingNumber(figures[p + 2])};
            line.day = common::Decimal::fromLeadingNumber(figures.last());
            return line;
        };
        const auto type = [](const QString& name) {
            AnalysisLine line;
            line.kind = AnalysisLine::Kind::Type;
            line.itemName = name;
            return line;
        };
        const QList<AnalysisLine> body{
            type(u"麵包"_qs),
            product(u"菠蘿麵包"_qs, {u"10"_qs, u"4"_qs, u"6"_qs, u"0"_qs, u"5"_qs, u"1"_qs, u"1"_qs}),
            product(u"奶酥麵包"_qs,
                    {u"2.5"_qs, u"0"_qs, u"2.5"_qs, u"0"_qs, u"3"_qs, u"-0.5"_qs, u"-0.5"_qs}),
            type(u"蛋糕"_qs),
            product(u"起司蛋糕"_qs, {u"1"_qs, u"2"_qs, u"-1"_qs, u"0"_qs, u"0"_qs, u"-1"_qs, u"-1"_qs}),
        };
        // The first type's subtotal starts with 10 + 2.5 = 12.5 and ends with a day of 1 + (-0.5)
        // = 0.5. The grand total's day is 0.5 + (-1) = -0.5.
        QCOMPARE(texts(reports::withTotals(body)),
                 (QStringList{u"麵包;"_qs, u"  菠蘿麵包|10|4|6|0|5|1|1;"_qs,
                              u"  奶酥麵包|2.5|0|2.5|0|3|-0.5|-0.5;"_qs, u"小計|12.5|4|8.5|0|8|0.5|0.5;"_qs,
                              u"蛋糕;"_qs, u"  起司蛋糕|1|2|-1|0|0|-1|-1;"_qs, u"小計|1|2|-1|0|0|-1|-1;"_qs,
                              u"總計|13.5|6|7.5|0|8|-0.5|-0.5;"_qs}));
        // An empty body gets no total line at all.
        QVERIFY(reports::withTotals({}).isEmpty());
    }

    void queryDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("the box's form") << u"2024/03/05"_qs << true;
        QTest::newRow("month 13") << u"2024/13/05"_qs << false;
        // The date must exist, not just have the box's form.
        QTest::newRow("30 February") << u"2024/02/30"_qs << false;
        QTest::newRow("a word") << u"today"_qs << false;
        QTest::newRow("empty") << u""_qs << false;
    }
    void queryDate()
    {
        QFETCH(QString, text);
        QTEST(reports::isQueryDate(text), "valid");
    }

    void typeFilter_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("filter");
        QTest::newRow("nothing selected") << QStringList{} << u""_qs;
        QTest::newRow("types 3 and 7") << QStringList{u"3"_qs, u"7"_qs} << u"3,7"_qs;
        // The number inside the first entry is expected to be kept and the text around it dropped,
        // giving "3,7".
        QTest::newRow("text around a number stays out of the SQL")
            << QStringList{u"3) or (1=1"_qs, u"7"_qs} << u"3,7"_qs;
    }
    void typeFilter()
    {
        QFETCH(QStringList, selected);
        QTEST(reports::typeFilter(selected), "filter");
    }

    // Types 3 and 7 restrict the products to those two type numbers; departments K and R, code
    // NI and negative prices are never analysed.
    void products_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every type") << u""_qs
                                    << QStringList{u"3 菠蘿麵包"_qs, u"3 奶酥麵包"_qs, u"7 起司蛋糕"_qs,
                                                   u"8 紅茶"_qs, u"9 試吃包"_qs};
        QTest::newRow("types 3 and 7")
            << u"3,7"_qs << QStringList{u"3 菠蘿麵包"_qs, u"3 奶酥麵包"_qs, u"7 起司蛋糕"_qs};
    }
    void products()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QString, filter);
        openStore();
        // Each extra product hits one exclusion: department K1, department R2, code NI, and a
        // negative price. None of them appears in the expected lists.
        addProduct(3, 3, u"廚房湯"_qs, u"K1"_qs);
        addProduct(3, 4, u"退貨"_qs, u"R2"_qs);
        addProduct(3, 5, u"不列"_qs, u"NI"_qs);
        addProduct(7, 2, u"贈品"_qs, u"B1"_qs, -1);
        QStringList found;
        for (const AnalysisProduct& product : reports::analysisProducts(filter))
            found << product.typeNo + u' ' + product.itemName;
        QTEST(found, "expected");
    }

    // One product, 菠蘿麵包 of type 3, under the given periods and lines.
    void figures_data()
    {
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QStringList>("production"); // time,qty
        QTest::addColumn<QStringList>("sales");
        QTest::addColumn<bool>("perPeriod");
        QTest::addColumn<QString>("expected");
        // Starts 08:00 and 11:30. The ends are given for the grid's sake only.
        const QStringList twoPeriods{u"早,08:00,11:29"_qs, u"午,11:30,"_qs};
        QTest::newRow("running remainder")
            << twoPeriods << QStringList{u"08:00,10"_qs} << QStringList{u"09:15,4"_qs, u"12:00,5"_qs} << false
            << u"  菠蘿麵包|10|4|6|0|5|1|1;"_qs;
        QTest::newRow("remainder of each period alone")
            << twoPeriods << QStringList{u"08:00,10"_qs} << QStringList{u"09:15,4"_qs, u"12:00,5"_qs} << true
            << u"  菠蘿麵包|10|4|6|0|5|-5|1;"_qs;
        QTest::newRow("seconds past a period's end are outside it")
            << twoPeriods << QStringList{u"11:29,5"_qs, u"11:29:30,2"_qs}
            << QStringList{u"11:29:00,1"_qs, u"11:29:30,3"_qs} << false << u"  菠蘿麵包|7|4|3|0|0|3|3;"_qs;
        // "11:29:59" is below "11:30", so it falls in the first period, while "11:30:00" and
        // production at 11:30 fall in the second. The running remainder is -1 and then -1 + 6 - 2
        // = 3.
        QTest::newRow("a line at the next start is in the next period")
            << twoPeriods << QStringList{u"11:30,6"_qs} << QStringList{u"11:29:59,1"_qs, u"11:30:00,2"_qs}
            << false << u"  菠蘿麵包|0|1|-1|6|2|3|3;"_qs;
        // The 19:59 line is before the only start and is dropped. Production is 4 + 9 = 13 and
        // sales are 2 + 7 = 9, including the sale at 23:59:59, well after the listed 22:00 end.
        QTest::newRow("the latest period runs to the end of the day")
            << QStringList{u"晚,20:00,22:00"_qs}
            << QStringList{u"23:59,4"_qs, u"23:59:30,9"_qs, u"19:59,8"_qs}
            << QStringList{u"22:30:00,2"_qs, u"23:59:59,7"_qs} << false << u"  菠蘿麵包|13|9|4|4;"_qs;
        // The 08:00 period ends at the 10:00 start, so production at 09:00 counts there. The 10:00
        // period is open, so the 11:00 sale counts there. The grid order gives -3 first and then
        // -3 + 5 = 2.
        QTest::newRow("overlapping periods: a line counts once, in the latest start before it")
            << QStringList{u"中午,10:00,14:00"_qs, u"上午,08:00,12:00"_qs} << QStringList{u"09:00,5"_qs}
            << QStringList{u"11:00,3"_qs} << false << u"  菠蘿麵包|0|3|-3|5|0|2|2;"_qs;
        QTest::newRow("periods that start together: the last in the grid counts the lines")
            << QStringList{u"甲,08:00,09:00"_qs, u"乙,08:00,12:00"_qs} << QStringList{u"08:30,5"_qs}
            << QStringList{u"10:00,3"_qs} << false << u"  菠蘿麵包|0|0|0|5|3|2|2;"_qs;
        // Production of 20 at 07:00 and sales of 9 at 07:30 fall before 08:00, so they count in
        // neither period nor in the day.
        QTest::newRow("whole day sums the periods only")
            << twoPeriods << QStringList{u"07:00,20"_qs, u"08:30,6"_qs}
            << QStringList{u"07:30,9"_qs, u"13:00,2"_qs} << false << u"  菠蘿麵包|6|0|6|0|2|4|4;"_qs;
        // 0.3 + 1.25 = 1.55 and 3·0.1 + 1.2 = 1.5, leaving exactly 0.05, which binary floating
        // point would not give.
        QTest::newRow("fractions sum exactly")
            << QStringList{u"全天,00:00,23:59"_qs} << QStringList{u"08:00,0.3"_qs, u"09:00,1.25"_qs}
            << QStringList{u"10:00,0.1"_qs, u"10:05,0.1"_qs, u"10:10,0.1"_qs, u"10:15,1.2"_qs} << false
            << u"  菠蘿麵包|1.55|1.5|0.05|0.05;"_qs;
    }
    void figures()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QStringList, periods);
        QFETCH(QStringList, production);
        QFETCH(QStringList, sales);
        QFETCH(bool, perPeriod);
        QFETCH(QString, expected);
        openStore();
        produceAll(production, u"菠蘿麵包"_qs);
        sellAll(sales, u"菠蘿麵包"_qs);
        // Lines of another day, another type and another name never count.
        produce(OtherDay, u"09:00"_qs, 3, u"菠蘿麵包"_qs, u"100"_qs);
        sell(OtherDay, u"09:00"_qs, 3, u"菠蘿麵包"_qs, u"100"_qs);
        sell(Day, u"09:00"_qs, 7, u"菠蘿麵包"_qs, u"100"_qs);

        const AnalysisRequest report = request(periodsFrom(periods), perPeriod);
        const QList<AnalysisProduct> products{{u"3"_qs, u"菠蘿麵包"_qs}};
        const QList<AnalysisLine> lines = reports::analysisLines(report, products);
        // The type's line comes first. The result must also match the per-query reference.
        QCOMPARE(texts(lines), (QStringList{u"麵包;"_qs, expected}));
        QCOMPARE(texts(lines), perQueryLines(report, products));
    }

    // The point-of-sale database may keep names in fixed-width columns, and another program may
    // write a name with a blank after it: the line is the catalogue's product all the same.
    void paddedNames_data()
    {
        QTest::addColumn<QStringList>("fixedWidth"); // tables whose ItemName becomes char(40)
        QTest::addColumn<bool>("blankAfter");        // names written with a trailing blank
        QTest::newRow("production char(40)") << QStringList{u"PRODI"_qs} << false;
        QTest::newRow("sales char(40)") << QStringList{u"ORDERI"_qs} << false;
        QTest::newRow("both char(40)") << QStringList{u"PRODI"_qs, u"ORDERI"_qs} << false;
        QTest::newRow("blank after a varchar name") << QStringList{} << true;
    }
    void paddedNames()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QStringList, fixedWidth);
        QFETCH(bool, blankAfter);
        openStore();
        // char(40) pads the stored names with blanks, yet the lines are expected to match the
        // catalogue's unpadded name.
        for (const QString& table : fixedWidth)
            db::gConn->execute(u"ALTER TABLE "_qs + table + u" ALTER COLUMN ItemName TYPE char(40)"_qs);
        produceAll({u"08:00,10"_qs}, u"菠蘿麵包"_qs);
        sellAll({u"09:15,4"_qs, u"12:00,5"_qs}, u"菠蘿麵包"_qs);
        if (blankAfter) {
            // Appends one blank to every name already written in both tables.
            for (const char* table : {"ORDERI", "PRODI"})
                db::gConn->execute(u"UPDATE "_qs + QLatin1String(table) +
                                   u" SET ItemName = ItemName || ' '"_qs);
        }
        const AnalysisRequest report = request(periodsFrom({u"早,08:00,11:29"_qs, u"午,11:30,"_qs}));
        // Filter "3" selects both type-3 products, so the one without rows shows all zeros.
        const QList<AnalysisLine> lines = reports::analysisLines(report, reports::analysisProducts(u"3"_qs));
        QCOMPARE(texts(lines), (QStringList{u"麵包;"_qs, u"  菠蘿麵包|10|4|6|0|5|1|1;"_qs,
                                            u"  奶酥麵包|0|0|0|0|0|0|0;"_qs}));
    }

    // Skipping products without production goes by the whole day, and a type none of whose
    // products is left gets no type line; a product without a type row sits under an empty one.
    void skipZero_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every product") << false
                                       << QStringList{u"麵包;"_qs,
                                                      u"  菠蘿麵包|2|0|2|2;"_qs,
                                                      u"  奶酥麵包|0|1|-1|-1;"_qs,
                                                      u"蛋糕;"_qs,
                                                      u"  起司蛋糕|0|0|0|0;"_qs,
                                                      u"飲料;"_qs,
                                                      u"  紅茶|0|0|0|0;"_qs,
                                                      u";"_qs,
                                                      u"  試吃包|3|1|2|2;"_qs};
        QTest::newRow("only products made that day")
            << true << QStringList{u"麵包;"_qs, u"  菠蘿麵包|2|0|2|2;"_qs, u"飲料;"_qs, u"  紅茶|0|0|0|0;"_qs,
                                   u";"_qs,     u"  試吃包|3|1|2|2;"_qs};
    }
    void skipZero()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(bool, skip);
        openStore();
        // Only the type-3 first product is made that day. The second type-3 product is only sold,
        // and the type-7 product is made only on OtherDay, so skipping drops both of them and type
        // 7's line with them.
        produce(Day, u"09:00"_qs, 3, u"菠蘿麵包"_qs, u"2"_qs);
        sell(Day, u"09:00"_qs, 3, u"奶酥麵包"_qs, u"1"_qs);
        produce(OtherDay, u"09:00"_qs, 7, u"起司蛋糕"_qs, u"4"_qs);
        // Made outside every period: production on the day all the same.
        produce(Day, u"05:00"_qs, 8, u"紅茶"_qs, u"6"_qs);
        produce(Day, u"09:00"_qs, 9, u"試吃包"_qs, u"3"_qs);
        sell(Day, u"10:00"_qs, 9, u"試吃包"_qs, u"1"_qs);

        const AnalysisRequest report = request(periodsFrom({u"全天,08:00,"_qs}), false, skip);
        const QList<AnalysisProduct> products = reports::analysisProducts({});
        const QList<AnalysisLine> lines = reports::analysisLines(report, products);
        QTEST(texts(lines), "expected");
        QCOMPARE(texts(lines), perQueryLines(report, products));
    }

    void typeFilterRestrictsLines()
    {
        ZOZE_REQUIRE_POSTGRES();
        openStore();
        // Each product is made in a quantity equal to its type number, so 3 and 7 show which rows
        // came through. Type 8 must not appear at all.
        for (const auto& [typeNo, name] :
             {std::pair{3, u"菠蘿麵包"_qs}, {7, u"起司蛋糕"_qs}, {8, u"紅茶"_qs}})
            produce(Day, u"09:00"_qs, typeNo, name, QString::number(typeNo));
        const QString filter = reports::typeFilter({u"3"_qs, u"7"_qs});
        const QList<AnalysisLine> lines =
            reports::analysisLines(request(periodsFrom({u"全天,00:00,"_qs}), false, false, filter),
                                   reports::analysisProducts(filter));
        QCOMPARE(texts(lines), (QStringList{u"麵包;"_qs, u"  菠蘿麵包|3|0|3|3;"_qs, u"  奶酥麵包|0|0|0|0;"_qs,
                                            u"蛋糕;"_qs, u"  起司蛋糕|7|0|7|7;"_qs}));
    }

    // A day of many lines at random times, on and around the period bounds, under periods
    // that overlap, leave gaps and end open: the batched sums equal the per-product queries.
    void sameAsPerProductQueries_data()
    {
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<bool>("perPeriod");
        QTest::addColumn<bool>("skipZero");
        // The 00:00 period overlaps all the others, and the open 17:00 period runs to the end of
        // the day.
        const QStringList overlapping{u"早,08:00,10:59"_qs, u"全日,00:00,23:59"_qs, u"午,11:00,12:00"_qs,
                                      u"晚,17:00,"_qs};
        // The disjoint periods are listed out of time order, so only the starts decide their
        // bounds.
        const QStringList disjoint{u"早,08:00,10:59"_qs, u"晚,17:00,"_qs, u"午,11:00,12:00"_qs};
        QTest::newRow("overlapping, running") << overlapping << false << false;
        QTest::newRow("overlapping, per period, skipping") << overlapping << true << true;
        QTest::newRow("disjoint, running") << disjoint << false << false;
        QTest::newRow("disjoint, per period, skipping") << disjoint << true << true;
        // Ends bound nothing, so a period ending before it starts is treated like any other.
        QTest::newRow("a period ending before it starts")
            << QStringList{u"早,08:00,10:59"_qs, u"倒,13:00,12:00"_qs} << false << false;
    }
    void sameAsPerProductQueries()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QStringList, periods);
        QFETCH(bool, perPeriod);
        QFETCH(bool, skipZero);
        openStore();
        // The apostrophe in the name makes every query depend on its quoting.
        addProduct(3, 6, u"老奶奶's 派"_qs);
        const QList<AnalysisProduct> products = reports::analysisProducts({});
        const QStringList times{u"07:59"_qs,    u"08:00"_qs,    u"08:00:01"_qs, u"10:59"_qs,
                                u"10:59:59"_qs, u"11:00"_qs,    u"13:30"_qs,    u"17:00"_qs,
                                u"23:59"_qs,    u"23:59:30"_qs, u"00:00"_qs,    u"12:00:00"_qs};
        // The fixed seed writes the same 150 rows on every run.
        QRandomGenerator random(20240305);
        for (int i = 0; i < 150; ++i) {
            const AnalysisProduct& product = products[random.bounded(int(products.size()))];
            const QString time = times[random.bounded(int(times.size()))];
            // The whole part runs from -2 to 11 and the single fraction digit from 0 to 3, for
            // example "5.2" or "-1.3".
            const QString qty =
                QString::number(random.bounded(-2, 12)) + u'.' + QString::number(random.bounded(4));
            // About half the rows are sales. One row in eight, on average, goes to OtherDay.
            if (random.bounded(2))
                sell(random.bounded(8) ? Day : OtherDay, time, product.typeNo.toInt(), product.itemName, qty);
            else
                produce(random.bounded(8) ? Day : OtherDay, time, product.typeNo.toInt(), product.itemName,
                        qty);
        }
        const AnalysisRequest report = request(periodsFrom(periods), perPeriod, skipZero);
        const QStringList expected = perQueryLines(report, products);
        // Requiring at least four lines keeps the comparison from passing on two nearly empty
        // results.
        QVERIFY(expected.size() >= 4);
        QCOMPARE(texts(reports::analysisLines(report, products)), expected);
    }
};

QTEST_MAIN(TestAnalysis)
#include "tst_analysis.moc"
