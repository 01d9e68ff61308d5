/*
 * Tests the order suggestion, which fills empty batch cells of the order grid from the sales on
 * the same weekday in the four weeks before the order date. Pure functions come first: the median
 * rule with its sold-out and closed days, the batch windows taken from the grid headings, the
 * compared days, the status texts and the early stops that leave the grid untouched. The rest
 * drives the real main window on a SQLite file and, where ZOZE_REQUIRE_POSTGRES lets it run, on
 * PostgreSQL: sell and post insert sales and production lines, the cmdSuggest button or Alt+S is
 * pressed, and the grid, marks, tool tips, undo and the saved order are checked. init and cleanup
 * give each test function a fresh TestWorld and drop the global connection.
 */
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderGrid.h"
#include "order/OrderPageAids.h"
#include "order/Suggestion.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

using order::BatchWindow;
using order::DayHistory;
using order::TimedQty;

// Registered so the data tables can carry batch windows and lists of days as columns.
Q_DECLARE_METATYPE(order::BatchWindow)
Q_DECLARE_METATYPE(QList<order::DayHistory>)

using testsupport::control;
using testsupport::statusLine;

namespace {

using db::basADODB::QuotDate;
using db::basADODB::QuotStr;

// Morning is the first demo batch; Evening has no end, which the rule reads as running to 23:59.
const BatchWindow Morning{u"08:00"_qs, u"11:30"_qs};
const BatchWindow Evening{u"15:00"_qs, QString()};

// openDay sets the first field true; closed() leaves every field at its default, which the rule
// treats as a day the store did not open and leaves out of the median.
DayHistory openDay(const QList<TimedQty>& sales, const QList<TimedQty>& production = {})
{
    return DayHistory{true, sales, production};
}

DayHistory closed()
{
    return DayHistory{};
}

// A window as the table of cases writes it: "08:00-11:30", "15:00-" or "none".
QString windowText(const std::optional<BatchWindow>& window)
{
    return window ? window->start + u'-' + window->end : u"none"_qs;
}

// The grid's texts of every row, for comparing what a fill left alone.
QList<QStringList> rowTexts(const platform::FlexGrid& grid)
{
    QList<QStringList> rows;
    for (int row = 0; row < grid.rows(); ++row) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.textMatrix(row, c);
        rows << cells;
    }
    return rows;
}

platform::FlexGrid& orderGrid(const app::fmZOZE& window)
{
    return testsupport::grid(window, u"fgOrder"_qs);
}

struct Product {
    QString typeNo;
    QString name;
};

// Reads a product from a grid row's type-number and item-name cells, the two values sell and post
// write into the tables.
Product productAt(const platform::FlexGrid& grid, int row)
{
    return {grid.textMatrix(row, order::col::TypeNo), grid.textMatrix(row, order::col::ItemName)};
}

// A sales line; the name is stored with trailing blanks, as some tills keep it.
void sell(const Product& product, const QString& day, const QString& time, int qty)
{
    // QuotStr's closing quote is chopped and three blanks and a new quote put in its place; TypeNo
    // goes in unquoted, so it must be numeric text.
    db::gConn->execute(u"INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) VALUES ("_qs +
                       QuotDate(day) + u", " + QuotStr(time) + u", " + product.typeNo + u", " +
                       QuotStr(product.name).chopped(1) + u"   ', " + QString::number(qty) + u')');
}

// A production posting under ProdID P, stamped with the batch time it was made for; the rule
// counts only postings before a window's end, as the later-batch row of rule_data shows.
void post(const Product& product, const QString& day, const QString& prodTime, int qty)
{
    db::gConn->execute(u"INSERT INTO PRODI (OPDate, ProdID, ProdTime, ItemName, TypeNo, Qty) VALUES ("_qs +
                       QuotDate(day) + u", 'P', " + QuotStr(prodTime) + u", " + QuotStr(product.name) +
                       u", " + product.typeNo + u", " + QString::number(qty) + u')');
}

// (ItemName, Qty) of the lines posted for one batch, sorted.
QStringList postedLines(const QString& orderNo)
{
    QStringList lines;
    platform::Recordset records =
        db::gConn->execute(u"SELECT ItemName, Qty FROM PO_I WHERE OrderNo = "_qs + QuotStr(orderNo));
    // Qty is formatted with fieldText so the list compares with gridLines for the same batch.
    for (; !records.eof(); records.moveNext())
        lines << records.value(0).toString() + u'=' + db::basADODB::fieldText(records.value(1));
    lines.sort();
    return lines;
}

QStringList gridLines(const platform::FlexGrid& grid, int batch)
{
    QStringList lines;
    // Row 0 holds the batch headings, so products start at row 1.
    for (int row = 1; row < grid.rows(); ++row) {
        if (order::isTypeRow(grid, row))
            continue;
        const double qty = order::leadingNumber(grid.textMatrix(row, order::batchColumn(batch)));
        // Zero quantities are left out, empty cells included.
        if (qty != 0)
            lines << grid.textMatrix(row, order::col::ItemName) + u'=' + order::decimalText(qty);
    }
    lines.sort();
    return lines;
}

} // namespace

class TestSuggestion : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init for each test function and released in cleanup.
    std::unique_ptr<testsupport::TestWorld> m_world;
    // Set only for PostgreSQL rows and kept until cleanup, so the server database outlives the
    // window's connection to it.
    std::unique_ptr<demostore::PgTestDatabase> m_pg;

    // The demo store (three batches at 08:00, 11:30 and 15:00) on the dialect, opened by the
    // real main window in in-store mode.
    // A skip here returns from this helper only: the caller sees it as an empty window.
    void startInStore(const QString& dialect, std::unique_ptr<app::fmZOZE>& window)
    {
        QString connection;
        if (dialect == u"PostgreSQL") {
            // A failed QVERIFY below also returns from this helper alone, so callers check
            // currentTestFailed as well as the window.
            ZOZE_REQUIRE_POSTGRES();
            m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            // A separate local connection builds the demo schema and rows before the window
            // connects.
            platform::Db setup;
            setup.open(m_pg->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
            connection = m_pg->connectionString();
        } else {
            connection = demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs));
        }
        // The world's settings then name this store, so InitFrom connects in in-store mode as
        // start-up would.
        m_world->sandbox.pointAtDatabase(connection);
        window = std::make_unique<app::fmZOZE>();
        window->InitFrom();
        QVERIFY(window->DBConnected());
        // 2024/06/04 is a Tuesday, so the compared days are 05/07, 05/14, 05/21 and 05/28.
        testsupport::enterOrderDate(*window, u"2024/06/04"_qs);
    }

    static void addDialects()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("PostgreSQL") << "PostgreSQL";
        QTest::newRow("SQLite") << "SQLite";
    }

private Q_SLOTS:
    // Any connection an earlier test left is dropped before the fresh world is built.
    void init()
    {
        db::gConn.reset();
        m_world = std::make_unique<testsupport::TestWorld>();
    }
    void cleanup()
    {
        // The connection goes first, then the PostgreSQL database and the world it was opened in.
        db::gConn.reset();
        m_pg.reset();
        m_world.reset();
    }

    void rule_data()
    {
        QTest::addColumn<BatchWindow>("window");
        QTest::addColumn<QList<DayHistory>>("days");
        // Worked example for the first row: day one counts the 4 sold at 08:00 but not the 7 at
        // 11:30, so the days read 4, 5, 5, 9 and the median of the middle pair is 5.
        QTest::addColumn<int>("expected");

        // A sale at the window's end belongs to the next batch; one at its start to this one.
        QTest::newRow("four normal days: median")
            << Morning
            << QList{openDay({{u"08:00"_qs, 4}, {u"11:30"_qs, 7}}), openDay({{u"09:15"_qs, 5}}),
                     openDay({{u"11:29"_qs, 5}}), openDay({{u"10:00"_qs, 9}})}
            << 5;
        // Only the three open days count: 4, 6, 8 gives 6.
        QTest::newRow("closed day left out")
            << Morning
            << QList{closed(), openDay({{u"09:00"_qs, 4}}), openDay({{u"09:00"_qs, 6}}),
                     openDay({{u"09:00"_qs, 8}})}
            << 6;
        // 5 in the window after 5 before it: the 10 produced for 08:00 were gone by 11:30.
        QTest::newRow("sold-out day counts one more")
            << Morning
            << QList{openDay({{u"07:30"_qs, 5}, {u"10:00"_qs, 5}}, {{u"08:00"_qs, 10}}),
                     openDay({{u"10:00"_qs, 5}}), openDay({{u"10:00"_qs, 6}}), openDay({{u"10:00"_qs, 2}})}
            << 6;
        // Without a posting the first day stays at 5, and 2, 5, 5, 6 gives 5; the row before
        // counts that day as 6, so 2, 5, 6, 6 gives 5.5, rounded up to 6.
        QTest::newRow("no posting is no sell-out")
            << Morning
            << QList{openDay({{u"07:30"_qs, 5}, {u"10:00"_qs, 5}}), openDay({{u"10:00"_qs, 5}}),
                     openDay({{u"10:00"_qs, 6}}), openDay({{u"10:00"_qs, 2}})}
            << 5;
        // The 20 posted for 11:30 are not there by the window's end, so the 5 sold use up the 5
        // from 08:00: the day counts 6 and the median 5.5 rounds up to 6.
        QTest::newRow("production of a later batch is not there yet")
            << Morning
            << QList{openDay({{u"10:00"_qs, 5}}, {{u"08:00"_qs, 5}, {u"11:30"_qs, 20}}),
                     openDay({{u"10:00"_qs, 5}}), openDay({{u"10:00"_qs, 6}}), openDay({{u"10:00"_qs, 2}})}
            << 6;
        // 8 posted at 06:00 against 5 sold leaves stock, so the day stays at 5.
        QTest::newRow("stock left is no sell-out")
            << Morning
            << QList{openDay({{u"10:00"_qs, 5}}, {{u"06:00"_qs, 8}}), openDay({{u"10:00"_qs, 5}}),
                     openDay({{u"10:00"_qs, 6}}), openDay({{u"10:00"_qs, 2}})}
            << 5;
        // A single open day gives 0, though two are enough, as the rounding row shows.
        QTest::newRow("one day only")
            << Morning << QList{closed(), openDay({{u"09:00"_qs, 7}}), closed(), closed()} << 0;
        // Four open days with nothing sold give a median of 0.
        QTest::newRow("zero sales") << Morning << QList{openDay({}), openDay({}), openDay({}), openDay({})}
                                    << 0;
        // 3 and 4 average to 3.5, rounded up to 4.
        QTest::newRow("fractional median rounds up")
            << Morning << QList{closed(), openDay({{u"09:00"_qs, 3}}), closed(), openDay({{u"09:00"_qs, 4}})}
            << 4;
        // Three open days take the middle value: 1, 10, 2 sorted puts 2 there.
        QTest::newRow("odd count: middle day")
            << Morning
            << QList{closed(), openDay({{u"09:00"_qs, 1}}), openDay({{u"09:00"_qs, 10}}),
                     openDay({{u"09:00"_qs, 2}})}
            << 2;
        // With no end the window takes 23:59: the days read 3, 3, 0 and 4, the 14:59 sale falling
        // before the window, so the median is 3.
        QTest::newRow("last batch runs to 23:59")
            << Evening
            << QList{openDay({{u"23:59"_qs, 3}}), openDay({{u"15:00"_qs, 1}, {u"23:59"_qs, 2}}),
                     openDay({{u"14:59"_qs, 9}}), openDay({{u"20:00"_qs, 4}})}
            << 3;
        // 06:30 and 07:59 are before the window, 11:30 and 16:00 at or past its end, so every day
        // counts 0.
        QTest::newRow("sold outside every window")
            << Morning
            << QList{openDay({{u"06:30"_qs, 4}}), openDay({{u"16:00"_qs, 4}}), openDay({{u"07:59"_qs, 4}}),
                     openDay({{u"11:30"_qs, 4}})}
            << 0;
        // The median of -2 and -1 is -1.5, and a negative suggestion becomes 0.
        QTest::newRow("returns outweigh sales")
            << Morning
            << QList{openDay({{u"09:00"_qs, -2}}), openDay({{u"09:00"_qs, -1}}), closed(), closed()} << 0;
    }

    void rule()
    {
        QFETCH(BatchWindow, window);
        QFETCH(QList<DayHistory>, days);
        QFETCH(int, expected);
        // The rule works on the DayHistory values alone, with no database.
        QCOMPARE(order::suggestedQuantity(window, days), expected);
    }

    void windows_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in order") << QStringList{u"08:00"_qs, u"11:30"_qs, u"15:00"_qs}
                                  << QStringList{u"08:00-11:30"_qs, u"11:30-15:00"_qs, u"15:00-"_qs};
        // A window ends at the next later heading wherever that heading sits, and the latest one
        // has no end.
        QTest::newRow("out of order: the next later time")
            << QStringList{u"15:00"_qs, u"08:00"_qs, u"11:30"_qs}
            << QStringList{u"15:00-"_qs, u"08:00-11:30"_qs, u"11:30-15:00"_qs};
        // Headings that are no time, such as 1 or 24:00, get no window and are not used as an end,
        // so 11:30 runs open.
        QTest::newRow("a batch number is no time") << QStringList{u"1"_qs, u"11:30"_qs, u"24:00"_qs}
                                                   << QStringList{u"none"_qs, u"11:30-"_qs, u"none"_qs};
        QTest::newRow("no batches") << QStringList{} << QStringList{};
    }

    void windows()
    {
        QFETCH(QStringList, headings);
        QFETCH(QStringList, expected);
        QStringList windows;
        for (const auto& window : order::batchWindows(headings))
            windows << windowText(window);
        QCOMPARE(windows, expected);
    }

    void comparedDaysAreTheSameWeekday()
    {
        // The order date 2026/12/13 gives the four same weekdays before it, oldest first, the date
        // itself not among them.
        const auto days = order::comparedDays(QDate(2026, 12, 13));
        QCOMPARE(QList<QDate>(days.begin(), days.end()),
                 (QList{QDate(2026, 11, 15), QDate(2026, 11, 22), QDate(2026, 11, 29), QDate(2026, 12, 6)}));
    }

    void statusText_data()
    {
        using Outcome = order::SuggestionResult::Outcome;
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QString>("expected");
        // Filled names the count of cells and the compared days as MM/DD in order; the other texts
        // carry no days, though NoSales is given one.
        QTest::newRow("filled") << int(Outcome::Filled) << 312
                                << QList{QDate(2026, 11, 15), QDate(2026, 11, 22), QDate(2026, 11, 29),
                                         QDate(2026, 12, 6)}
                                << u"已填入建議量 312 格 (11/15, 11/22, 11/29, 12/06)"_qs;
        QTest::newRow("no sales") << int(Outcome::NoSales) << 0 << QList{QDate(2026, 12, 6)}
                                  << u"前四週同星期的銷售資料不足, 未填入建議量"_qs;
        QTest::newRow("no batch times")
            << int(Outcome::NoBatchTimes) << 0 << QList<QDate>{} << u"批次沒有生產時間, 未填入建議量"_qs;
        QTest::newRow("bad order date")
            << int(Outcome::BadOrderDate) << 0 << QList<QDate>{} << u"日期格式錯誤"_qs;
    }

    void statusText()
    {
        QFETCH(int, outcome);
        QFETCH(int, filled);
        QFETCH(QList<QDate>, days);
        QFETCH(QString, expected);
        // The result is built by hand, with its last member left empty.
        const order::SuggestionResult result{order::SuggestionResult::Outcome(outcome), filled, days, {}};
        QCOMPARE(order::suggestionStatusText(result), expected);
    }

    // Neither reads anything: the connection here is not even open.
    void stopsBeforeReading_data()
    {
        QTest::addColumn<QString>("orderDate");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<int>("outcome");
        using Outcome = order::SuggestionResult::Outcome;
        // Month 13 makes the order date invalid though the heading is a valid time.
        QTest::newRow("order date no date")
            << u"2024/13/01"_qs << QStringList{u"08:00"_qs} << int(Outcome::BadOrderDate);
        // Batch numbers as headings leave no window, the same outcome as no batches at all.
        QTest::newRow("no batch time")
            << u"2024/06/04"_qs << QStringList{u"1"_qs, u"2"_qs} << int(Outcome::NoBatchTimes);
        QTest::newRow("no batches") << u"2024/06/04"_qs << QStringList{} << int(Outcome::NoBatchTimes);
    }

    void stopsBeforeReading()
    {
        QFETCH(QString, orderDate);
        QFETCH(QStringList, headings);
        QFETCH(int, outcome);
        platform::FlexGrid grid;
        // One batch column per heading; the callback gives the heading of batch n, counted from 1.
        order::layOutOrderGrid(grid, int(headings.size()), [&](int n) { return headings[n - 1]; });
        // One product row, its cells separated by tabs, gives the fill something it could write
        // into.
        grid.addItem(u"\t1\t麵包\t1\t菠蘿"_qs);
        const QList<QStringList> before = rowTexts(grid);
        platform::Db closedConnection;
        const order::SuggestionResult result = order::fillSuggestions(closedConnection, grid, orderDate);
        QCOMPARE(int(result.outcome), outcome);
        // The unchanged rows show the stop also comes before any cell is written.
        QCOMPARE(rowTexts(grid), before);
    }

    void hiddenInRemoteMode()
    {
        // No store has been pointed at, so InitFrom leaves the window unconnected and the
        // suggestion button hidden.
        app::fmZOZE window;
        window.InitFrom();
        QVERIFY(!window.DBConnected());
        QVERIFY(control<QPushButton>(window, u"cmdSuggest"_qs).isHidden());
    }

    // Products A, B, C, D of the demo catalogue, the order date 2024/06/04 (a Tuesday): the
    // store sold on 05/07, 05/14 and 05/21 and was closed on 05/28.
    void fillsEmptyCellsAndSavesThem_data() { addDialects(); }
    void fillsEmptyCellsAndSavesThem()
    {
        QFETCH(QString, dialect);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(dialect, window);
        // startInStore leaves the window null on a skip and returns early after a failed check.
        if (!window || QTest::currentTestFailed())
            return;
        auto& button = control<QPushButton>(*window, u"cmdSuggest"_qs);
        QVERIFY(!button.isHidden());
        QCOMPARE(button.text(), u"建議量(S)"_qs);
        platform::FlexGrid& grid = orderGrid(*window);
        // The demo headings are batch times, so all three batches have windows.
        QCOMPARE(grid.textMatrix(0, order::batchColumn(1)), u"08:00"_qs);
        QCOMPARE(grid.textMatrix(0, order::batchColumn(3)), u"15:00"_qs);

        // Rows 2 to 5 must hold products, not type rows, for the sales below to match them.
        const int rowA = 2, rowB = 3, rowC = 4, rowD = 5;
        for (int row : {rowA, rowB, rowC, rowD})
            QVERIFY(!order::isTypeRow(grid, row));
        const Product a = productAt(grid, rowA), b = productAt(grid, rowB), c = productAt(grid, rowC),
                      d = productAt(grid, rowD);
        const QStringList openDays{u"2024/05/07"_qs, u"2024/05/14"_qs, u"2024/05/21"_qs};
        // Seconds are dropped, so 23:59:30 counts as 23:59 and all three late sales fall in the
        // 15:00 batch.
        const QStringList lateSales{u"23:59:30"_qs, u"22:00"_qs, u"23:59"_qs};
        for (int i = 0; i < 3; ++i) {
            sell(a, openDays[i], u"09:00"_qs, 3);
            sell(a, openDays[i], lateSales[i], 2 * (i + 1)); // batch 3: 2, 4, 6
            sell(b, openDays[i], u"09:00"_qs, 2);
            sell(b, openDays[i], u"15:30"_qs, 5);
            sell(c, openDays[i], u"10:00"_qs, 4);
        }
        // D sold once, on one day, so no batch gets a suggestion for it.
        sell(d, openDays[0], u"12:00"_qs, 6);
        // C sold out on two days: what was posted for 08:00 was all gone by 11:30, so those days
        // count one more in every later window too, where there was nothing left to sell.
        post(c, openDays[0], u"08:00"_qs, 4);
        // Worked numbers for C: 4 posted and 4 sold by 11:30 make the first two days sold out, so
        // batch 1 reads 5, 5, 4 with median 5, and batches 2 and 3 read 1, 1, 0 with median 1.
        post(c, openDays[1], u"08:00"_qs, 4);
        post(c, openDays[2], u"08:00"_qs, 9);
        // A sale four weeks and a day back is no same weekday.
        sell(c, u"2024/05/06"_qs, u"10:00"_qs, 50);

        // B's first two cells are already taken, by a typed 7 and by the text abc, and the fill
        // must leave both.
        grid.setTextMatrix(rowB, order::batchColumn(1), u"7"_qs);
        grid.setTextMatrix(rowB, order::batchColumn(2), u"abc"_qs);
        // A typed total lets the checks see it recomputed.
        grid.setTextMatrix(rowB, order::col::Total, u"7"_qs);
        const QList<QStringList> before = rowTexts(grid);

        QStringList statements;
        // Records each statement the click sends: the fill reads sales and production in one query
        // each, both spanning the compared days from 05/07 to 05/28.
        db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
        QTest::mouseClick(&button, Qt::LeftButton);
        db::gConn->setStatementObserver({});

        // Six cells are filled: A's batches 1 and 3, B's batch 3 and all three of C's.
        QCOMPARE(statusLine(*window), u"已填入建議量 6 格 (05/07, 05/14, 05/21)"_qs);
        QCOMPARE(statements.size(), 2);
        QVERIFY2(statements[0].contains(u"From ORDERI"_qs), qPrintable(statements[0]));
        QVERIFY2(statements[1].contains(u"From ProdI"_qs), qPrintable(statements[1]));
        for (const QString& sql : statements)
            QVERIFY2(sql.contains(QuotDate(u"2024/05/07"_qs)) && sql.contains(QuotDate(u"2024/05/28"_qs)),
                     qPrintable(sql));

        const auto cell = [&](int row, int batch) { return grid.textMatrix(row, order::batchColumn(batch)); };
        // A: 3 each morning gives 3, nothing between 11:30 and 15:00 leaves the cell empty rather
        // than 0, and 2, 4, 6 late gives 4.
        QCOMPARE((QStringList{cell(rowA, 1), cell(rowA, 2), cell(rowA, 3)}),
                 (QStringList{u"3"_qs, QString(), u"4"_qs}));
        // B keeps its 7 and abc, and 5 sold each day at 15:30 fills batch 3.
        QCOMPARE((QStringList{cell(rowB, 1), cell(rowB, 2), cell(rowB, 3)}),
                 (QStringList{u"7"_qs, u"abc"_qs, u"5"_qs}));
        QCOMPARE((QStringList{cell(rowC, 1), cell(rowC, 2), cell(rowC, 3)}),
                 (QStringList{u"5"_qs, u"1"_qs, u"1"_qs}));
        QCOMPARE((QStringList{cell(rowD, 1), cell(rowD, 2), cell(rowD, 3)}),
                 (QStringList{QString(), QString(), QString()}));
        // Totals are recomputed for the filled rows: A 3+4, B 7+5 with abc adding nothing, C
        // 5+1+1; D's stays empty.
        QCOMPARE(grid.textMatrix(rowA, order::col::Total), u"7"_qs);
        QCOMPARE(grid.textMatrix(rowB, order::col::Total), u"12"_qs);
        QCOMPARE(grid.textMatrix(rowC, order::col::Total), u"7"_qs);
        QCOMPARE(grid.textMatrix(rowD, order::col::Total), QString());
        // Every other row, type rows included, is as it was.
        const QList<QStringList> after = rowTexts(grid);
        // D and the type rows are among the rows that must match.
        for (int row = 0; row < grid.rows(); ++row)
            if (row != rowA && row != rowB && row != rowC)
                QCOMPARE(after[row], before[row]);

        // Saving writes what the grid shows: the order file and the posted lines of each batch.
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        QCOMPARE(statusLine(*window), u"已存檔"_qs);
        platform::FlexGrid saved;
        // The order file is named from the order date as yyMMdd, then S and the trimmed store
        // code, in the program folder.
        const QString storeCode = control<QLineEdit>(*window, u"txtStoreID"_qs).text().trimmed();
        QVERIFY(saved.loadGrid(QDir(platform::programFolder()).filePath(u"240604S" + storeCode + u".txt")));
        QCOMPARE(saved.rows(), grid.rows());
        const QList<QStringList> savedRows = rowTexts(saved);
        // The comparison starts at row 1, below the headings.
        for (int row = 1; row < grid.rows(); ++row)
            QCOMPARE(savedRows[row], after[row]);
        // Each batch is posted under the file name plus -n, and its lines must be that batch's
        // nonzero grid cells.
        for (int batch = 1; batch <= 3; ++batch)
            QCOMPARE(postedLines(u"240604S"_qs + storeCode + u'-' + QString::number(batch)),
                     gridLines(grid, batch));
    }

    // A sale counts by its hour and minute, so seconds never carry it over a batch time, nor does
    // a time just short of one: the same whether the server places the sales between batch times
    // or they are read line by line.
    void saleOnABatchTime_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("saleTime");
        QTest::addColumn<int>("batch"); // 0: in no window
        // Each sale time with the batch it must land in: 07:59:59 stays before 08:00, 11:29:59
        // stays in batch 1 and 23:59:59 is still in the last batch.
        const std::pair<const char16_t*, int> cases[] = {
            {u"07:59:59", 0}, {u"08:00", 1},    {u"08:00:00", 1}, {u"11:29:59", 1},
            {u"11:30", 2},    {u"11:30:30", 2}, {u"14:59", 2},    {u"23:59:59", 3},
        };
        // Every case runs on both dialects, each row named by dialect and time.
        for (const char* dialect : {"PostgreSQL", "SQLite"})
            for (const auto& [time, batch] : cases)
                QTest::addRow("%s %s", dialect, qPrintable(QString::fromUtf16(time)))
                    << QString::fromLatin1(dialect) << QString::fromUtf16(time) << batch;
    }
    void saleOnABatchTime()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, saleTime);
        QFETCH(int, batch);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(dialect, window);
        if (!window || QTest::currentTestFailed())
            return;
        platform::FlexGrid& grid = orderGrid(*window);
        const int row = 2;
        QVERIFY(!order::isTypeRow(grid, row));
        // 05/07 gets no sale, so three open days of 3 give 3 in the expected batch and nothing
        // elsewhere.
        for (const QString& day : {u"2024/05/14"_qs, u"2024/05/21"_qs, u"2024/05/28"_qs})
            sell(productAt(grid, row), day, saleTime, 3);
        QStringList expected(3);
        if (batch > 0)
            expected[batch - 1] = u"3"_qs;
        // Clicks the suggestion button and returns the row's three batch cells.
        const auto suggested = [&] {
            QTest::mouseClick(&control<QPushButton>(*window, u"cmdSuggest"_qs), Qt::LeftButton);
            QStringList cells;
            for (int n = 1; n <= 3; ++n)
                cells << grid.textMatrix(row, order::batchColumn(n));
            return cells;
        };
        QCOMPARE(suggested(), expected);

        // Read line by line, as for a server that may give the sale time as a date and time.
        for (int n = 1; n <= 3; ++n)
            grid.setTextMatrix(row, order::batchColumn(n), QString());
        // The cells were cleared first because the fill writes only empty ones; the real type is
        // put back before comparing, so a failed comparison leaves db::gDBType as it was.
        const QString dbType = db::gDBType;
        db::gDBType = u"SQL_DB"_qs;
        const QStringList lineByLine = suggested();
        db::gDBType = dbType;
        QCOMPARE(lineByLine, expected);
    }

    // The caption's "(S)" is the clerk's Alt+S: the key alone fills the grid, as the button does.
    void altSPressesTheButton()
    {
        std::unique_ptr<app::fmZOZE> window;
        startInStore(u"SQLite"_qs, window);
        // Shown and active, so the key press reaches the window's shortcut for the button.
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        platform::FlexGrid& grid = orderGrid(*window);
        // The first product sells 3 at 09:00 on three open days, so batch 1 gets 3.
        const Product product = productAt(grid, 2);
        for (const QString& day : {u"2024/05/07"_qs, u"2024/05/14"_qs, u"2024/05/21"_qs})
            sell(product, day, u"09:00"_qs, 3);

        QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
        // A key's click shows the button pressed for a moment first, as a clerk sees it.
        QTRY_VERIFY2(statusLine(*window).startsWith(u"已填入建議量"), qPrintable(statusLine(*window)));
        QCOMPARE(grid.textMatrix(2, order::batchColumn(1)), u"3"_qs);
    }

    void noSalesLeavesTheGrid_data() { addDialects(); }
    void noSalesLeavesTheGrid()
    {
        QFETCH(QString, dialect);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(dialect, window);
        if (!window || QTest::currentTestFailed())
            return;
        platform::FlexGrid& grid = orderGrid(*window);
        // One open day is not enough.
        sell(productAt(grid, 2), u"2024/05/21"_qs, u"09:00"_qs, 3);
        // The one sale on 05/21 makes a single open day, so nothing is filled and the status gives
        // the no-sales text.
        const QList<QStringList> before = rowTexts(grid);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSuggest"_qs), Qt::LeftButton);
        QCOMPARE(statusLine(*window), u"前四週同星期的銷售資料不足, 未填入建議量"_qs);
        QCOMPARE(rowTexts(grid), before);
    }

    // After 建議量 the filled cells look apart from typed ones until the clerk changes them, in
    // the view only; a quantity cell's tool tip gives the compared days' sales of its window and
    // the suggestion, as the fill read them.
    void marksAndToolTipsShowWhereNumbersCameFrom()
    {
        std::unique_ptr<app::fmZOZE> window;
        startInStore(u"SQLite"_qs, window);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto& view = control<platform::FlexGridView>(*window, u"fgOrder"_qs);
        platform::FlexGrid& grid = orderGrid(*window);
        // quietRow sells nothing, so it gets no mark.
        const int filledRow = 2, typedRow = 3, quietRow = 4;
        const int morning = order::batchColumn(1);
        const QList<std::pair<QString, int>> sales{
            {u"2024/05/07"_qs, 3}, {u"2024/05/14"_qs, 5}, {u"2024/05/21"_qs, 4}};
        for (const auto& [day, qty] : sales) {
            sell(productAt(grid, filledRow), day, u"09:00"_qs, qty);
            sell(productAt(grid, typedRow), day, u"10:00"_qs, 1);
        }
        // 05/21: what was made for 08:00 was all sold by 11:30.
        post(productAt(grid, filledRow), u"2024/05/21"_qs, u"08:00"_qs, 4);
        // Worked numbers: filledRow reads 3, 5 and, sold out on 05/21 with 4 made and 4 sold by
        // 11:30, 4+1 = 5, so its median is 5; typedRow would get 1 but keeps the typed 7.
        grid.setTextMatrix(typedRow, morning, u"7"_qs);

        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSuggest"_qs), Qt::LeftButton);
        QCOMPARE(grid.textMatrix(filledRow, morning), u"5"_qs);
        QCOMPARE(grid.textMatrix(typedRow, morning), u"7"_qs);
        const auto& aids = control<order::OrderPageAids>(*window, u"orderPageAids"_qs);
        QVERIFY(aids.marks().isMarked(filledRow, morning));
        QVERIFY(!aids.marks().isMarked(typedRow, morning));
        QVERIFY(!aids.marks().isMarked(quietRow, morning));
        // The grid's own colours, which the sheets print, are those of a typed cell.
        QCOMPARE(grid.cellBackColor(filledRow, morning), grid.cellBackColor(typedRow, morning));
        // Grabs the viewport afresh and samples the pixel 3 in from the cell's top-left corner.
        const auto cornerColour = [&](int row) {
            const QRect cell = view.visualRect(grid.cellIndex(row, morning));
            return view.viewport()->grab().toImage().pixelColor(cell.topLeft() + QPoint(3, 3));
        };
        // Away from the cells compared, so that the cursor does not colour one of them.
        grid.setRow(10);
        grid.setCol(order::batchColumn(2));
        // Retried, as the view repaints after the fill.
        QTRY_VERIFY(cornerColour(filledRow) != cornerColour(quietRow));

        // The tip lists each compared day's sales in the window, the sold-out day with its +1 and
        // the closed 05/28 as not counted, then the suggestion.
        const QString tip = u"前四週同星期 08:00-11:30 的銷售:\n"
                            u"05/07  3\n05/14  5\n05/21  4  售完 (+1)\n05/28  未營業 (不計)\n建議量: 5"_qs;
        QCOMPARE(aids.marks().toolTip(filledRow, morning), tip);
        // The typed cell still has the tool tip of what the fill read, though its number was not
        // changed.
        QCOMPARE(
            aids.marks().toolTip(typedRow, morning),
            u"前四週同星期 08:00-11:30 的銷售:\n05/07  1\n05/14  1\n05/21  1\n05/28  未營業 (不計)\n建議量: 1"_qs);
        const QRect cell = view.visualRect(grid.cellIndex(filledRow, morning));
        // A tool tip event at the cell's centre, as hovering sends, shows the same text.
        QHelpEvent help(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);

        // The clerk's own number is no suggestion any more.
        grid.setRow(filledRow);
        grid.setCol(morning);
        view.setFocus();
        // Typing over a filled cell drops the mark but keeps the tool tip from the fill.
        testsupport::typeEntry(view, u"6"_qs);
        QVERIFY(!aids.marks().isMarked(filledRow, morning));
        QCOMPARE(aids.marks().toolTip(filledRow, morning), tip);
    }

    // The whole fill is one step back, the clerk's entries kept; Ctrl+Y fills again, marked.
    void undoTakesBackTheFill()
    {
        std::unique_ptr<app::fmZOZE> window;
        startInStore(u"SQLite"_qs, window);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto& view = control<platform::FlexGridView>(*window, u"fgOrder"_qs);
        platform::FlexGrid& grid = orderGrid(*window);
        // Row r sells r at 16:00 on each open day, so the evening batch suggests 2, 3 and 4.
        for (int row : {2, 3, 4})
            for (const QString& day : {u"2024/05/07"_qs, u"2024/05/14"_qs, u"2024/05/21"_qs})
                sell(productAt(grid, row), day, u"16:00"_qs, row);
        grid.setRow(3);
        grid.setCol(order::batchColumn(1));
        view.setFocus();
        // The clerk's 9 is typed before the fill, so it is an undo step of its own.
        testsupport::typeEntry(view, u"9"_qs);
        const QList<QStringList> before = rowTexts(grid);

        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSuggest"_qs), Qt::LeftButton);
        const QList<QStringList> filled = rowTexts(grid);
        const int evening = order::batchColumn(3);
        QCOMPARE((QStringList{filled[2][evening], filled[3][evening], filled[4][evening]}),
                 (QStringList{u"2"_qs, u"3"_qs, u"4"_qs}));
        // Row 3's total is the typed 9 plus the suggested 3.
        QCOMPARE(filled[3][order::col::Total], u"12"_qs);

        view.setFocus();
        // One Ctrl+Z restores the grid as it was before the fill, marks included, with the 9 kept.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rowTexts(grid), before);
        QCOMPARE(statusLine(*window), u"已復原"_qs);
        const auto& aids = control<order::OrderPageAids>(*window, u"orderPageAids"_qs);
        QVERIFY(!aids.marks().isMarked(2, evening));
        // Ctrl+Y brings back the filled grid with its marks.
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(rowTexts(grid), filled);
        QVERIFY(aids.marks().isMarked(2, evening));
        // One step more takes back the clerk's 9, which the fill left alone.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        // After undoing the fill and then the typing, both cells of row 3 are empty.
        QCOMPARE(grid.textMatrix(3, order::batchColumn(1)), QString());
        QCOMPARE(grid.textMatrix(3, evening), QString());
    }
};

QTEST_MAIN(TestSuggestion)
#include "tst_suggestion.moc"
