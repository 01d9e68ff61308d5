/*
 * Drives app::fmZOZE through the batch columns of fgOrder: how many it builds and their headings,
 * setting a batch time through cmdSetTime and the keypad, and PrepareTime turning the headings
 * into the period list in fg0. BatchWindow writes the settings into a sandbox; for in-store mode
 * it also builds a demo SQLite store and applies changes to it, all before InitFrom reads them.
 * init resets db::gConn and installs a fresh ScriptedClerk for each test, which answers the keypad
 * and records boxes; cleanup drops both. Expected statements are built as exact texts because the
 * window's statements are compared as whole strings.
 */
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "db/globals.h"
#include "demostore/StoreSeed.h"
#include "platform/AnsiCodec.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using platform::FlexGrid;

using testsupport::control;

namespace {

// The keypad prompt, checked after every entry.
const QString Prompt = QStringLiteral("請輸入生產時間(四位數字)");
// Leaves only codes 1 and 3 in the demo store, so batch 2 has no code.
const QString WithoutCode2 = QStringLiteral("DELETE FROM xxCode WHERE CodeType = 'ProdTime' AND Code = '2'");

// The exact text the window runs, doubled and tripled spaces included, since statements are
// compared as whole strings.
QString selectCode(const QString& code)
{
    return u"Select * from xxCode  Where CodeType = 'ProdTime'   And Code = '" + code + u"'";
}

QString updateCode(const QString& code, const QString& time)
{
    return u"Update xxCode Set Dscp = '" + time + u"' Where CodeType = 'ProdTime'   And Code = '" + code +
           u"'";
}

// FileDate comes from SQLite's local clock, so its value is never compared, only checked to be
// set.
QString insertCode(const QString& code, const QString& time)
{
    return u"INSERT INTO xxCode (  CodeType,  Code,  Dscp,  FileDate  ) VALUES (  'ProdTime' , '" + code +
           u"', '" + time + u"', datetime('now','localtime')) ";
}

// The main window after start-up: in remote mode with a persisted batch count, or in-store
// on the demo store (batch times 08:00, 11:30, 15:00) after `storeChanges` ran on it.
class BatchWindow {
public:
    enum class Mode { Remote, InStore };

    // Remote mode writes no connection setting, so the window starts without a store. In-store
    // mode also writes the APID and connection settings that let InitFrom reach the demo file.
    BatchWindow(Mode mode, const QString& batchCount, const QStringList& storeChanges = {})
    {
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, batchCount);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"A01"_qs);
        if (mode == Mode::InStore) {
            const QString connection = demostore::createSqliteStore(sandbox.path(u"store.db"_qs));
            platform::Db store;
            store.open(connection, 10);
            // The changes run on a separate connection before the window exists, so InitFrom
            // already sees the altered codes.
            for (const QString& change : storeChanges)
                store.execute(change);
            sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
            sandbox.setSetting(u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs, connection);
        }
        // Called last, so every setting and change above is in place.
        window.InitFrom();
    }

    FlexGrid& grid() { return testsupport::grid(window, u"fgOrder"_qs); }

    QStringList headings()
    {
        QStringList texts;
        // Columns 0 to 10 are fixed; batch columns start at 11, with their headings in row 0.
        for (int c = 11; c < grid().cols(); ++c)
            texts << grid().textMatrix(0, c);
        return texts;
    }

    // The production-time codes as "code=time", and when each was written.
    QStringList productionTimes(QMap<QString, QString>* fileDates = nullptr)
    {
        QStringList codes;
        platform::Recordset records = db::gConn->execute(
            u"SELECT Code, Dscp, FileDate FROM xxCode WHERE CodeType = 'ProdTime' ORDER BY Code"_qs);
        for (; !records.eof(); records.moveNext()) {
            codes << records.value(0).toString() + u'=' + records.value(1).toString();
            // When asked for, the write time of each code is kept, keyed by the code.
            if (fileDates)
                fileDates->insert(records.value(0).toString(), records.value(2).toString());
        }
        return codes;
    }

    // Sets the time of the batch in `col` through the button, the keypad answered by `clerk`;
    // gives the statements it ran.
    QStringList setTime(int col)
    {
        QStringList statements;
        // A remote window may have no connection, so the observer is set only when one exists.
        if (db::gConn)
            db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });
        // The button acts on the current column, so the batch is chosen first.
        grid().setCol(col);
        control<QPushButton>(window, u"cmdSetTime"_qs).click();
        if (db::gConn)
            db::gConn->setStatementObserver(nullptr);
        return statements;
    }

    // Declared before the window, the sandbox is built first and destroyed last, so the window
    // never outlives the files and settings it uses.
    testsupport::ProgramSandbox sandbox;
    app::fmZOZE window;
};

// One string per row with cells joined by '|'; empty cells leave adjacent bars, as in
// "15:00|15:00||".
QStringList gridLines(const FlexGrid& grid)
{
    QStringList lines;
    for (int row = 0; row < grid.rows(); ++row) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.textMatrix(row, c);
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace

class TestBatches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A connection left by an earlier test must not reach the next window.
        db::gConn.reset();
        m_clerk = std::make_unique<ScriptedClerk>();
        // The shared code reaches the clerk through this raw pointer, while m_clerk owns it.
        common::setClerk(m_clerk.get());
    }
    void cleanup()
    {
        db::gConn.reset();
        m_clerk.reset();
    }

    void batchColumnsFollowTheCodes_data();
    void batchColumnsFollowTheCodes();
    void keypadEntrySetsTheBatchTime_data();
    void keypadEntrySetsTheBatchTime();
    void noBatchColumnOrCancelChangesNothing_data();
    void noBatchColumnOrCancelChangesNothing();
    void remoteModeReportsTheFailure();
    void periodsFromBatchTimes_data();
    void periodsFromBatchTimes();

private:
    std::unique_ptr<ScriptedClerk> m_clerk;
};

void TestBatches::batchColumnsFollowTheCodes_data()
{
    QTest::addColumn<bool>("inStore");
    QTest::addColumn<QStringList>("storeChanges");
    QTest::addColumn<QStringList>("headings");

    QTest::newRow("three codes") << true << QStringList{} << QStringList{"08:00", "11:30", "15:00"};
    // With codes 1 and 3 the window builds two batches. Batch 1 shows code 1's time, batch 2 has
    // no code and shows its number, and code 3 goes unshown.
    QTest::newRow("codes 1 and 3 give two batches")
        << true << QStringList{WithoutCode2} << QStringList{"08:00", "2"};
    // A code with an empty time also falls back to the number.
    QTest::newRow("code without a time")
        << true << QStringList{u"UPDATE xxCode SET Dscp = '' WHERE CodeType = 'ProdTime' AND Code = '1'"_qs}
        << QStringList{"1", "11:30", "15:00"};
    QTest::newRow("no codes") << true << QStringList{u"DELETE FROM xxCode WHERE CodeType = 'ProdTime'"_qs}
                              << QStringList{};
    // Without a store the persisted count of 2 decides, and the headings are numbers.
    QTest::newRow("remote mode numbers them") << false << QStringList{} << QStringList{"1", "2"};
}

void TestBatches::batchColumnsFollowTheCodes()
{
    QFETCH(bool, inStore);
    QFETCH(QStringList, storeChanges);
    QFETCH(QStringList, headings);

    // The persisted count only counts in remote mode.
    BatchWindow w(inStore ? BatchWindow::Mode::InStore : BatchWindow::Mode::Remote, u"2"_qs, storeChanges);
    const FlexGrid& grid = w.grid();
    QCOMPARE(w.window.DBConnected(), inStore);
    QCOMPARE(control<QLineEdit>(w.window, u"txtBatchCount"_qs).text(), QString::number(headings.size()));
    QCOMPARE(grid.cols(), 11 + headings.size());
    QCOMPARE(w.headings(), headings);

    const QStringList fixedHeadings{"類別", "類別編號", "類別",   "產品編號", "產品名稱", "價別",
                                    "單價", "送廚別",   "菜式別", "代碼",     "訂購量"};
    // Only these fixed columns are visible; every other fixed column is hidden.
    const QMap<int, int> shownWidths{{0, 600}, {4, 4000}, {10, 1000}};
    for (int c = 0; c < grid.cols(); ++c) {
        const bool batch = c > 10;
        QCOMPARE(grid.colHidden(c), !batch && !shownWidths.contains(c));
        if (batch) {
            // Each batch column carries its batch number, so column 11 holds 1.
            QCOMPARE(grid.colData(c).toInt(), c - 10);
            QCOMPARE(grid.colWidth(c), 650);
        } else {
            QCOMPARE(grid.textMatrix(0, c), fixedHeadings[c]);
            if (shownWidths.contains(c))
                QCOMPARE(grid.colWidth(c), shownWidths[c]);
        }
    }
}

void TestBatches::keypadEntrySetsTheBatchTime_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("codes");

    // The store holds codes 1 and 3: batch 1 has a code, batch 2 has none.
    const QStringList unchanged{"1=08:00", "3=15:00"};
    // Column 11 is batch 1, whose code exists: a select, then an update.
    QTest::newRow("0830 updates batch 1") << 11 << "0830"
                                          << "08:30" << QStringList{selectCode("1"), updateCode("1", "08:30")}
                                          << QStringList{"1=08:30", "3=15:00"};
    // Column 12 is batch 2, which has no code in the store: a select, then an insert.
    QTest::newRow("0945 inserts batch 2") << 12 << "0945"
                                          << "09:45" << QStringList{selectCode("2"), insertCode("2", "09:45")}
                                          << QStringList{"1=08:00", "2=09:45", "3=15:00"};
    QTest::newRow("midnight") << 11 << "0000"
                              << "00:00" << QStringList{selectCode("1"), updateCode("1", "00:00")}
                              << QStringList{"1=00:00", "3=15:00"};
    QTest::newRow("last minute of the day")
        << 11 << "2359"
        << "23:59" << QStringList{selectCode("1"), updateCode("1", "23:59")}
        << QStringList{"1=23:59", "3=15:00"};
    // Only four digits forming a time from 00:00 to 23:59 are taken. Each of these entries runs no
    // statement and leaves the heading at 08:00.
    const std::pair<const char*, const char*> ignored[] = {
        {"minute 60", "2460"},     {"hour 24", "2400"},
        {"three digits", "930"},   {"five digits", "08300"},
        {"letter", "08a0"},        {"letters only", "abcd"},
        {"decimal point", "8.30"}, {"sign", "+830"},
        {"blank", " 830"},         {"empty", ""}};
    for (const auto& [name, entry] : ignored)
        QTest::newRow(name) << 11 << entry << "08:00" << QStringList{} << unchanged;
}

void TestBatches::keypadEntrySetsTheBatchTime()
{
    QFETCH(int, col);
    QFETCH(QString, entry);
    QFETCH(QString, heading);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, codes);

    BatchWindow w(BatchWindow::Mode::InStore, u"2"_qs, {WithoutCode2});
    QMap<QString, QString> writtenBefore;
    // Write times before the entry, to compare after it.
    w.productionTimes(&writtenBefore);
    m_clerk->queueInput(entry);

    // The select comes first, then the update or insert, in that order.
    QCOMPARE(w.setTime(col), statements);
    QCOMPARE(w.grid().textMatrix(0, col), heading);
    QMap<QString, QString> writtenAfter;
    QCOMPARE(w.productionTimes(&writtenAfter), codes);
    for (auto code = writtenAfter.cbegin(); code != writtenAfter.cend(); ++code) {
        // An update keeps the time the code was written; a new code gets the current one.
        QVERIFY(!code.value().isEmpty());
        if (writtenBefore.contains(code.key()))
            QCOMPARE(code.value(), writtenBefore[code.key()]);
    }
    // The keypad opens once for every entry, refused ones too, with a single empty argument.
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::ShowInput2), 1);
    const ScriptedClerk::Call keypad = m_clerk->calls(ScriptedClerk::Kind::ShowInput2).first();
    QCOMPARE(keypad.message, Prompt);
    QCOMPARE(keypad.args, QStringList{QString()});
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), 0);
    // An entry that is no time is not passed over in silence.
    const QString refusal = u"「" + entry + u"」不是時間,請輸入四位數字,例如 0830";
    // No statements marks a refused entry, which must leave the refusal on the status line.
    if (statements.isEmpty())
        QCOMPARE(testsupport::statusLine(w.window), refusal);
    else
        QVERIFY(testsupport::statusLine(w.window) != refusal);
}

void TestBatches::noBatchColumnOrCancelChangesNothing_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("asks");

    // Columns 4 and 10 are not batch columns, so the keypad never opens and the queued cancel
    // stays unused; column 12 opens it and is cancelled.
    QTest::newRow("product name") << 4 << false;
    QTest::newRow("total") << 10 << false;
    QTest::newRow("keypad left") << 12 << true;
}

void TestBatches::noBatchColumnOrCancelChangesNothing()
{
    QFETCH(int, col);
    QFETCH(bool, asks);

    BatchWindow w(BatchWindow::Mode::InStore, u"2"_qs);
    const QStringList headings = w.headings();
    const QStringList codes = w.productionTimes();
    m_clerk->queueInputCancel();

    QCOMPARE(w.setTime(col), QStringList{});
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::ShowInput2), asks ? 1 : 0);
    QCOMPARE(w.headings(), headings);
    // Column 12 keeps the demo store's second batch time, 11:30.
    QCOMPARE(w.grid().textMatrix(0, col), col == 4 ? u"產品名稱"_qs : col == 10 ? u"訂購量"_qs : u"11:30"_qs);
    QCOMPARE(w.productionTimes(), codes);
}

// Without a store database the time cannot be kept: the clerk is told, the heading has
// changed already.
void TestBatches::remoteModeReportsTheFailure()
{
    BatchWindow w(BatchWindow::Mode::Remote, u"2"_qs);
    m_clerk->queueInput(u"1430"_qs);
    w.setTime(12);

    // The heading already shows 14:30 although nothing could be stored; only the box reports the
    // failure.
    QCOMPARE(w.headings(), (QStringList{"1", "14:30"}));
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), 1);
    const ScriptedClerk::Call box = m_clerk->calls(ScriptedClerk::Kind::MsgBox).first();
    QVERIFY2(box.message.startsWith(u"處理程序: (fmZOZE_cmdSetTime_Click)\r\n"), qPrintable(box.message));
    QCOMPARE(box.title, u"zureze"_qs);
    QVERIFY(platform::fromAnsi(w.sandbox.readFile(u"LOG/ZOZE.ERR"_qs)).contains(box.message));
}

void TestBatches::periodsFromBatchTimes_data()
{
    QTest::addColumn<bool>("inStore");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("periods");

    // Each period row reads name, start, end and note. The name and start are the batch time, the
    // end is one minute before the next valid start, and the last period has none: 08:00 ends at
    // 11:29 because the next start is 11:30.
    QTest::newRow("three batch times")
        << false << QStringList{"08:00", "11:30", "15:00"}
        << QStringList{"08:00|08:00|11:29|", "11:30|11:30|14:59|", "15:00|15:00||"};
    QTest::newRow("midnight then six")
        << false << QStringList{"00:00", "06:00"} << QStringList{"00:00|00:00|05:59|", "06:00|06:00||"};
    // The minute before 00:00 wraps to 23:59.
    QTest::newRow("before a midnight start")
        << false << QStringList{"06:00", "00:00"} << QStringList{"06:00|06:00|23:59|", "00:00|00:00||"};
    // Times are not sorted, so 10:00 ends at 07:59.
    QTest::newRow("out of order stays so")
        << false << QStringList{"10:00", "08:00"} << QStringList{"10:00|10:00|07:59|", "08:00|08:00||"};
    QTest::newRow("bare numbers skipped")
        << false << QStringList{"1", "11:30", "3"} << QStringList{"11:30|11:30||"};
    // The bare number 2 is skipped, so 08:00 ends just before 15:00.
    QTest::newRow("end from the next period, not the next batch")
        << false << QStringList{"08:00", "2", "15:00"} << QStringList{"08:00|08:00|14:59|", "15:00|15:00||"};
    // Only HH:MM counts, with two-digit parts, an hour up to 23 and minutes up to 59.
    QTest::newRow("not quite times skipped")
        << false << QStringList{"8:00", "25:00", "08:60", "08-00", "12:00"} << QStringList{"12:00|12:00||"};
    QTest::newRow("no times, no database") << false << QStringList{"1", "2"} << QStringList{};
    QTest::newRow("no batches") << false << QStringList{} << QStringList{};
    // With a store and no valid time, the rows come from the store's report periods instead.
    QTest::newRow("no times: the store's report periods")
        << true << QStringList{"1", "2", "3"}
        << QStringList{"早餐時段|07:00|10:59|開店", "午餐時段|11:00|13:59|", "下午茶|14:00|16:59|",
                       "晚間時段|17:00|22:00|至打烊"};
    QTest::newRow("one time wins over the report periods")
        << true << QStringList{"1", "09:00", "3"} << QStringList{"09:00|09:00||"};
}

void TestBatches::periodsFromBatchTimes()
{
    QFETCH(bool, inStore);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, periods);

    // The count setting matches the headings, giving one batch column per heading.
    BatchWindow w(inStore ? BatchWindow::Mode::InStore : BatchWindow::Mode::Remote,
                  QString::number(headings.size()));
    QCOMPARE(w.grid().cols(), 11 + headings.size());
    for (int n = 1; n <= headings.size(); ++n)
        w.grid().setTextMatrix(0, 10 + n, headings[n - 1]);
    FlexGrid& fg0 = testsupport::grid(w.window, u"fg0"_qs);
    fg0.setCols(4);
    fg0.addItem(u"舊時段\t01:00\t02:00"_qs); // what the last rebuild left goes
    w.window.PrepareTime();

    // The heading row comes first, then one row per period; the stale row is gone.
    QCOMPARE(gridLines(fg0), QStringList{u"時段名稱|開始時間|結束時間|備 註"_qs} + periods);
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), 0);
}

QTEST_MAIN(TestBatches)
#include "tst_batches.moc"
