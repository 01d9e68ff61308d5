/*
 * Tests the order page's file and database work. Saves go through order::cmdSaveOrder_Click, which
 * writes the day's order file into the program folder and posts the order to the store tables.
 * Recalls go through LoadOrder (file) and LoadOrderFromDB (PO_H/PO_I); LoadItem rebuilds the
 * catalogue, and cmdCopyOrder_Click copies another day's order. Each test gets a fresh TestWorld
 * from init() and drops it in cleanup(). The world's sandbox serves as the program folder, and its
 * ScriptedClerk answers the page's questions from queued replies while recording every message
 * shown, which the tests count and inspect. Tests that post first open the shared connection
 * db::gConn on a seeded SQLite or PostgreSQL store; some fork a child or start a thread to stand
 * for a killed save, a full disk or a second workstation.
 */
#include "common/ClerkWindows.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/Catalogue.h"
#include "order/OrderFiles.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "support/OrderPageFixture.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::OrderPageFixture;

namespace {

// A small order: one type, three products, two batches.
void fillSmallOrder(OrderPageFixture& fixture)
{
    // Grid rows after this: row 1 is the type row and rows 2 to 4 are the products. The first
    // product orders 3 and 2, the second orders only 7 in batch 2, and the third orders nothing;
    // several tests rely on these numbers.
    fixture.addType(u"吐司"_qs);
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"許功吐司"_qs, {u"3"_qs, u"2"_qs});
    // A comma, quotes and a CR LF inside one name check that the comma-separated order file keeps
    // a field whole.
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"Chef's, \"best\"\r\nloaf"_qs, {u""_qs, u"7"_qs});
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"雜糧"_qs, {});
}

// Calls the save handler with a send callback that counts into *sends when a counter is given, so
// a test can tell whether the page went on to send the order.
void save(OrderPageFixture& fixture, QPushButton& button, int* sends = nullptr)
{
    order::cmdSaveOrder_Click(fixture.page, &button, [sends] {
        if (sends)
            ++*sends;
    });
}

// Opens the shared connection gConn and requires PO_H and PO_I to pass their checks. A failing
// QVERIFY here returns only from this helper, which is why callers of openSeededStore look at
// QTest::currentTestFailed() before going on.
void connectSeededStore(const QString& connectionString)
{
    QVERIFY(db::basADODB::ConnectADO(connectionString, db::gConn));
    db::basADODB::SetDBType();
    QVERIFY(db::CheckPO_H(*db::gConn));
    QVERIFY(db::CheckPO_I(*db::gConn));
}

// A seeded store on the engine, open as gConn; `database` keeps a PostgreSQL one alive.
void openSeededStore(bool postgres, const QString& sqliteFile, const demostore::SeedOptions& options,
                     std::unique_ptr<demostore::PgTestDatabase>& database)
{
    if (!postgres) {
        connectSeededStore(demostore::createSqliteStore(sqliteFile, options));
        return;
    }
    // PostgreSQL: a fresh test database is seeded over its own setup connection, and gConn is then
    // opened on it. `database` is handed back through the reference, so the database object lives
    // as long as the caller holds it.
    database = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
    platform::Db setup;
    setup.open(database->connectionString(), 10);
    demostore::createStore(setup, demostore::Dialect::PostgreSQL, options);
    connectSeededStore(database->connectionString());
}

// A purchase-order line of the product of that name in the first type that lists it, or in
// the last (a name may stand under two types); a name the catalogue lacks has no type.
struct OrderedLine {
    QString item;
    int qty;
    // Picks MAX(TypeNo) rather than MIN(TypeNo) for a name listed under several types.
    bool lastType = false;
};

// Writes one PO_H header (order type '1', pay type 'SO') for the ship date. It then writes one
// PO_I line per entry, whose TypeNo comes from a MENUITEM subquery by name and is NULL for a name
// the catalogue lacks. The part of the order number after its last dash is the batch, as
// batchComesAfterTheLastDash checks.
void addPurchaseOrder(const QString& orderNo, const QString& shipDate, const QList<OrderedLine>& lines)
{
    using db::basADODB::QuotDate;
    using db::basADODB::QuotStr;
    db::gConn->execute(u"INSERT INTO PO_H (OrderNo, OrderType, PayType, ShipDate) VALUES ("_qs +
                       QuotStr(orderNo) + u", '1', 'SO', " + QuotDate(shipDate) + u")");
    for (const OrderedLine& line : lines)
        db::gConn->execute(u"INSERT INTO PO_I (OrderNo, TypeNo, ItemName, Qty) VALUES ("_qs +
                           QuotStr(orderNo) + u", (SELECT " + (line.lastType ? u"MAX" : u"MIN") +
                           u"(TypeNo) FROM MENUITEM WHERE ItemName = " + QuotStr(line.item) + u"), " +
                           QuotStr(line.item) + u", " + QString::number(line.qty) + u")");
}

// The lines the store database holds for the posted order, table by table, in record order.
QStringList postedLines()
{
    // Each entry reads "table|name|qty", PRODI first and then PO_I, each ordered by RNo, so
    // comparing two snapshots catches a changed, added, lost or reordered line in either table.
    QStringList lines;
    for (const char* table : {"PRODI", "PO_I"}) {
        platform::Recordset rows =
            db::gConn->execute(u"SELECT ItemName, Qty FROM "_qs + QLatin1String(table) + u" ORDER BY RNo");
        for (; !rows.eof(); rows.moveNext())
            lines << QLatin1String(table) + u'|' + rows.value(0).toString() + u'|' + rows.value(1).toString();
    }
    return lines;
}

// Runs `body` in a child process that cannot write a file beyond `limit` bytes, as on a nearly
// full disk; the child's exit code is `body`'s result.
int inChildWithFileSizeLimit(rlim_t limit, const std::function<int()>& body)
{
    // fork copies the process, so the child's save starts from the parent's state. Nothing it
    // changes in memory (clerk counts, status line) reaches the parent; only files, database rows
    // and the exit code do.
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error the code can report
        // instead of killing the child. Both the soft and hard limits are set; exit code 100 means
        // setrlimit failed, and _exit skips the child's static teardown.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        _exit(setrlimit(RLIMIT_FSIZE, &fileSize) == 0 ? body() : 100);
    }
    int status = 0;
    // Returns -1 when fork or waitpid fails, and 128 plus the signal number for a child killed by
    // a signal, as shells report it. The body's result must lie in 0..255 to survive as an exit
    // status.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A product file of one type holding the named products, as the product download leaves it.
void writeMenuItemFile(const QStringList& products)
{
    // Nine fields, the width narrowProductFileIsRefused expects. Each product is type 10, with
    // ItemNo counting from 1 and price 30; the file is written in the ANSI code page with CR LF
    // line ends.
    QStringList lines{u"TypeNo,TypeName,ItemNo,ItemName,Price1Cap,Price1,KPType,ItemType,ItemCode"_qs};
    for (int i = 0; i < products.size(); ++i)
        lines << u"10,吐司,%1,%2,,30,A,,"_qs.arg(i + 1).arg(products[i]);
    QFile file(platform::programFolder() + u"/MenuItem.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(platform::toAnsi(QString(lines.join(u"\r\n") + u"\r\n")));
}

// Searches from `from`, by default row 1 below the heading, and returns the first row whose name
// cell matches, or -1. Passing a hit plus one finds the next product of the same name.
int rowOf(platform::FlexGrid& grid, const QString& itemName, int from = 1)
{
    for (int row = from; row < grid.rows(); ++row)
        if (grid.textMatrix(row, order::col::ItemName) == itemName)
            return row;
    return -1;
}

// The captions a panel showed on the screen: what it held at each of its paints.
class CaptionsPainted : public QObject {
public:
    explicit CaptionsPainted(platform::ElasticPanel& panel)
        : m_panel(panel)
    {
        panel.installEventFilter(this);
    }
    ~CaptionsPainted() override { m_panel.removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_panel && event->type() == QEvent::Paint)
            painted << m_panel.caption();
        return false;
    }

    QStringList painted;

private:
    platform::ElasticPanel& m_panel;
};

} // namespace

// Each slot is one test; a slot named X_data supplies the rows that slot X runs once each.
class TestOrderFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;

private Q_SLOTS:
    // A fresh world per test function and per data row, so files, queued answers and counted
    // messages never carry over.
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void saveWritesTheDaysFileInTheProgramFolder()
    {
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u" 001 "_qs);
        QPushButton button;
        save(fixture, button);

        // The file's name joins the date as yymmdd, "S" and the trimmed store code: 2024/01/02 and
        // " 001 " give "240102S001.txt".
        const QString file = m_world->sandbox.path(u"240102S001.txt"_qs);
        QVERIFY(QFile::exists(file));
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        QVERIFY(button.isEnabled());
        QVERIFY(m_world->sandbox.readFile(u"240102S001.txt"_qs).contains(platform::toAnsi(u"許功吐司")));

        // The second save rewrites the same file: the new 9 appears between commas, and the folder
        // still holds one .txt file.
        fixture.grid().setTextMatrix(2, order::batchColumn(1), u"9"_qs);
        save(fixture, button);
        QVERIFY(m_world->sandbox.readFile(u"240102S001.txt"_qs).contains(",9,"));
        QCOMPARE(QDir(m_world->sandbox.folder()).entryList({u"*.txt"_qs}).size(), 1);
    }

    // While a save posts, the status line says which batch it writes, counted over both
    // postings, and reaches the screen; the save button stays off until the end.
    void saveShowsWhichBatchItWrites_data()
    {
        // With three batches and two postings, the status counts six steps: production is 1 to 3
        // and purchase orders 4 to 6. An empty batch b is therefore reported at b/6 and (b+3)/6;
        // with batch 1 empty the windows come at 1/6 and 4/6, and 2/6 is a batch that posts.
        QTest::addColumn<int>("emptyBatch");
        QTest::addColumn<QStringList>("atTheWindows"); // the status line at the two "本批次未訂貨:" windows
        QTest::addColumn<QString>("painted");          // a batch that posts
        QTest::newRow("batch 1 empty")
            << 1 << QStringList{u"寫入第 1/6 批次…"_qs, u"寫入第 4/6 批次…"_qs} << "寫入第 2/6 批次…";
        QTest::newRow("batch 3 empty")
            << 3 << QStringList{u"寫入第 3/6 批次…"_qs, u"寫入第 6/6 批次…"_qs} << "寫入第 5/6 批次…";
    }
    void saveShowsWhichBatchItWrites()
    {
        QFETCH(int, emptyBatch);
        QFETCH(QStringList, atTheWindows);
        QFETCH(QString, painted);
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        OrderPageFixture fixture(3, true);
        fixture.addType(u"吐司"_qs);
        for (const QString& name : {u"許功吐司"_qs, u"雜糧"_qs}) {
            QStringList quantities = {u"2"_qs, u"3"_qs, u"4"_qs};
            // The same batch is emptied for both products, so that batch orders nothing at all.
            quantities[emptyBatch - 1].clear();
            fixture.addProduct(u"10"_qs, u"吐司"_qs, name, quantities);
        }
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"A01"_qs);
        // The window is shown and exposed, so paints actually happen and CaptionsPainted can see
        // them.
        fixture.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        CaptionsPainted captions(*fixture.page.elaMsg);

        QPushButton button;
        QStringList statusAtTheWindows;
        bool enabledAtAWindow = false;
        // Runs for each call the clerk receives. At each SureShowMsg window it notes the status
        // line and whether the save button was enabled at that moment.
        m_world->clerk.setObserver([&](const ScriptedClerk::Call& call) {
            if (call.kind != ScriptedClerk::Kind::SureShowMsg)
                return;
            statusAtTheWindows << fixture.statusLine();
            enabledAtAWindow = enabledAtAWindow || button.isEnabled();
        });
        save(fixture, button);
        // Cleared before the locals the observer refers to go out of scope, so no later clerk call
        // can reach them.
        m_world->clerk.setObserver({});

        QCOMPARE(statusAtTheWindows, atTheWindows);
        QVERIFY(!enabledAtAWindow);
        // Proves the caption was painted, not only set; on failure the painted captions are
        // printed.
        QVERIFY2(captions.painted.contains(painted), qPrintable(captions.painted.join(u" / ")));
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        QVERIFY(button.isEnabled());
    }

    // A failed posting is not reported as saved and leaves the day's earlier file and rows as
    // they were; the status line names what failed, with the database's reason where no
    // message of its own does.
    void saveKeepsAFailedPosting_data()
    {
        QTest::addColumn<QString>("refusedTable"); // MENUITEM: the catalogue is gone
        QTest::addColumn<QString>("status");       // the status line starts with it
        QTest::newRow("nothing refused") << ""
                                         << "已存檔";
        QTest::newRow("production header refused") << "PRODH"
                                                   << "轉入生產記錄失敗,批次號:P240102S01";
        QTest::newRow("production line refused") << "PRODI"
                                                 << "轉入生產記錄失敗...";
        QTest::newRow("purchase order refused") << "PO_H"
                                                << "轉入訂單記錄失敗,訂單號:240102SA01-1";
        QTest::newRow("catalogue gone") << "MENUITEM"
                                        << "訂單未存檔(fmZOZE_WriteProd):";
    }
    void saveKeepsAFailedPosting()
    {
        QFETCH(QString, refusedTable);
        QFETCH(QString, status);
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        OrderPageFixture fixture(2, true);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"A01"_qs);
        QPushButton button;
        // The first save must succeed, so there is an earlier file and earlier rows to keep.
        save(fixture, button);
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        const QByteArray earlierFile = m_world->sandbox.readFile(u"240102SA01.txt"_qs);
        const QStringList earlierLines = postedLines();

        // MENUITEM is dropped outright. Any other named table gets a SQLite trigger that aborts
        // every insert with 'refused'.
        if (refusedTable == u"MENUITEM")
            db::gConn->execute(u"DROP TABLE MENUITEM"_qs);
        else if (!refusedTable.isEmpty())
            db::gConn->execute(u"CREATE TRIGGER refuse BEFORE INSERT ON "_qs + refusedTable +
                               u" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The changed cell makes the second save differ, so with nothing refused the file and rows
        // must change.
        fixture.grid().setTextMatrix(2, order::batchColumn(1), u"9"_qs);
        save(fixture, button);
        QVERIFY2(fixture.statusLine().startsWith(status), qPrintable(fixture.statusLine()));
        // A status ending in ':' must be followed by some reason; statuses without one pass this
        // check as they stand.
        QVERIFY(fixture.statusLine().size() > status.size() || !status.endsWith(u':'));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), refusedTable.isEmpty() ? 0 : 1);
        const bool kept = !refusedTable.isEmpty();
        // kept is false only for the "nothing refused" row, where file and rows must differ from
        // the earlier ones. Every refused row must leave both exactly as they were.
        QCOMPARE(m_world->sandbox.readFile(u"240102SA01.txt"_qs) == earlierFile, kept);
        QCOMPARE(postedLines() == earlierLines, kept);
        // "*.txt*" also matches any name that continues after ".txt", so a leftover copy or
        // temporary file beside the order file fails the check.
        QCOMPARE(QDir(m_world->sandbox.folder()).entryList({u"*.txt*"_qs}),
                 QStringList{u"240102SA01.txt"_qs});
        QVERIFY(button.isEnabled());
        // The general log says which account saved the day, for the saves that were made only.
        const QString log = platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.LOG"_qs));
        // One log line per successful save: 1 when the second save failed, 2 when both succeeded.
        QCOMPARE(log.count(u"[" + platform::accountName() + u"] => 訂單已存檔: 240102SA01.txt\r\n"),
                 kept ? 1 : 2);
    }

    // A save killed while it posts leaves the day's earlier file and rows, never a mix of two
    // saves that the next start would recall.
    void killedSaveKeepsTheEarlierOrder()
    {
        const QString connectionString = demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs));
        connectSeededStore(connectionString);
        OrderPageFixture fixture(2, true);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"A01"_qs);
        QPushButton button;
        save(fixture, button);
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        const QByteArray earlierFile = m_world->sandbox.readFile(u"240102SA01.txt"_qs);
        const QStringList earlierLines = postedLines();

        fixture.grid().setTextMatrix(2, order::batchColumn(1), u"9"_qs);
        fixture.grid().setTextMatrix(2, order::batchColumn(2), u"8"_qs);
        // fork gives the child a copy of the page, the grid and gConn; the parent waits, then
        // reads what the child left on disk and in the database.
        const pid_t child = fork();
        if (child == 0) {
            // The parent's connection is left alone; the child is killed once the production
            // records are written and the purchase orders begin.
            new std::shared_ptr<platform::Db>(db::gConn);
            // Exit code 100: the child could not open its own connection.
            if (!db::basADODB::ConnectADO(connectionString, db::gConn))
                _exit(100);
            // The first statement that starts clearing PO_H kills the child outright, with no
            // cleanup. This happens after the production posting and before the purchase orders
            // are rewritten.
            db::gConn->setStatementObserver([](const QString& sql) {
                if (sql.startsWith(u"Delete from po_h"))
                    raise(SIGKILL);
            });
            save(fixture, button);
            // Exit code 101: the save ended without reaching that statement, and the parent then
            // fails on the signal check.
            _exit(101);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // Neither the file nor any row of the killed save survives, including the production lines
        // written before the kill.
        QCOMPARE(m_world->sandbox.readFile(u"240102SA01.txt"_qs), earlierFile);
        QCOMPARE(postedLines(), earlierLines);
    }

    // A save after the day's file was refused at its recall, or from a grid without batch
    // columns, does not replace the file unasked: declined, it names the file and the reason;
    // confirmed, the refused bytes stay beside the new file.
    void saveAfterARefusedLoadAsks_data()
    {
        // The order file has 11 fixed columns plus one per batch: 2 batches make 13, 3 make 14 and
        // none make 11, which is what the two reasons quote.
        QTest::addColumn<int>("fileBatches");
        QTest::addColumn<int>("pageBatches");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("recall");
        QTest::addColumn<QString>("reason"); // empty: no question
        const QString otherLayout = u"訂單檔有 14 欄,與今日 2 批次的 13 欄不符"_qs;
        const QString noBatches = u"訂單檔有 13 欄,與今日 0 批次的 11 欄不符"_qs;
        QTest::newRow("saved under 3 batches, declined") << 3 << 2 << false << true << otherLayout;
        QTest::newRow("saved under 3 batches, confirmed") << 3 << 2 << true << true << otherLayout;
        QTest::newRow("no batch columns, declined") << 2 << 0 << false << true << noBatches;
        QTest::newRow("no batch columns, confirmed") << 2 << 0 << true << true << noBatches;
        // Without a recall there is no refused file, and the reason is the page's own text about
        // missing batch columns.
        QTest::newRow("no batch columns, not recalled") << 2 << 0 << false << false << "畫面沒有批次欄";
        QTest::newRow("recalled, not asked") << 2 << 2 << false << true << "";
    }
    void saveAfterARefusedLoadAsks()
    {
        QFETCH(int, fileBatches);
        QFETCH(int, pageBatches);
        QFETCH(bool, confirm);
        QFETCH(bool, recall);
        QFETCH(QString, reason);
        const QString name = u"240102S001.txt"_qs;
        QPushButton button;
        {
            // The earlier file is saved by a page with fileBatches batches, inside an inner scope
            // so that page is gone before the second one is built.
            OrderPageFixture earlier(fileBatches);
            fillSmallOrder(earlier);
            earlier.page.txtOrderDate->setText(u"2024/01/02"_qs);
            earlier.page.txtStoreID->setText(u"001"_qs);
            save(earlier, button);
        }
        const QByteArray earlierFile = m_world->sandbox.readFile(name);
        QVERIFY(!earlierFile.isEmpty());

        OrderPageFixture fixture(pageBatches);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"許功吐司"_qs);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        // The recall succeeds only in the last row, whose layouts match. The other recalls are
        // refused with the reason the save later quotes.
        if (recall)
            QCOMPARE(order::LoadOrder(fixture.page, u"2024/01/02"_qs, u"001"_qs), reason.isEmpty());
        // The queued answer is used only where a question is asked.
        m_world->clerk.queueSure(confirm);
        save(fixture, button);

        const QList<ScriptedClerk::Call> asked = m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg);
        QCOMPARE(asked.size(), reason.isEmpty() ? 0 : 1);
        // Copies of refused bytes are named after the file, followed by ".refused-" and a suffix.
        const QStringList kept = QDir(m_world->sandbox.folder()).entryList({name + u".refused-*"});
        if (reason.isEmpty()) {
            QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
            QCOMPARE(kept, QStringList());
            return;
        }
        QVERIFY2(asked.first().message.contains(name) && asked.first().message.contains(reason),
                 qPrintable(asked.first().message));
        if (!confirm) {
            // Declined: nothing is written, the status gives the file and the reason, and no copy
            // is made.
            QCOMPARE(fixture.statusLine(), u"訂單未存檔:"_qs + name + u" 未載入(" + reason + u')');
            QCOMPARE(m_world->sandbox.readFile(name), earlierFile);
            QCOMPARE(kept, QStringList());
            return;
        }
        // Confirmed: the new file replaces the old one, whose bytes are kept once in a copy that
        // the question named.
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        QVERIFY(m_world->sandbox.readFile(name) != earlierFile);
        QCOMPARE(kept.size(), 1);
        QVERIFY(asked.first().message.contains(kept.first()));
        QCOMPARE(m_world->sandbox.readFile(kept.first()), earlierFile);
    }

    // Two workstations on one date: a save over an order another workstation saved after this
    // page recalled it asks first; no keeps the other's order, yes replaces it. A page's own
    // earlier save is no reason to ask.
    void saveOverAnotherWorkstationsOrderAsks_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<bool>("replace");
        QTest::newRow("SQLite, keep the other's") << false << false;
        QTest::newRow("SQLite, replace it") << false << true;
        QTest::newRow("PostgreSQL, keep the other's") << true << false;
        QTest::newRow("PostgreSQL, replace it") << true << true;
    }
    void saveOverAnotherWorkstationsOrderAsks()
    {
        QFETCH(bool, postgres);
        QFETCH(bool, replace);
        if (postgres)
            ZOZE_REQUIRE_POSTGRES();
        std::unique_ptr<demostore::PgTestDatabase> database;
        openSeededStore(postgres, m_world->sandbox.path(u"store.db"_qs), {}, database);
        // openSeededStore's QVERIFY failures return only from that helper, so a failure is checked
        // for here.
        if (QTest::currentTestFailed())
            return;
        const QString date = u"2024/01/02"_qs;
        // Both batches ordered: an empty one would be told about on every save.
        const auto workstation = [&](OrderPageFixture& page) {
            page.page.txtOrderDate->setText(date);
            page.page.txtStoreID->setText(u"A01"_qs);
            QVERIFY(!order::LoadOrderFromDB(page.page, date));
            page.grid().setTextMatrix(rowOf(page.grid(), u"草莓蛋糕"_qs), order::batchColumn(2), u"1"_qs);
        };
        // The PO_I quantity of the product both pages change, or empty when it has no line.
        const auto wishQuantity = [&] {
            platform::Recordset rows =
                db::gConn->execute(u"SELECT Qty FROM PO_I WHERE ItemName = '許願蛋糕'"_qs);
            return rows.eof() ? QString() : db::basADODB::fieldText(rows.value(0));
        };
        OrderPageFixture first(2, true);
        OrderPageFixture second(2, true);
        // Both pages recall before either saves, so each knows the date as having no order.
        workstation(first);
        workstation(second);
        QPushButton button;
        second.grid().setTextMatrix(rowOf(second.grid(), u"許願蛋糕"_qs), order::batchColumn(1), u"4"_qs);
        // The second page saves 4 first. The first page's save then lands on an order it never
        // saw, so it must ask once.
        save(second, button);
        QCOMPARE(second.statusLine(), u"已存檔"_qs);
        first.grid().setTextMatrix(rowOf(first.grid(), u"許願蛋糕"_qs), order::batchColumn(1), u"9"_qs);
        m_world->clerk.queueSure(replace);

        save(first, button);

        const QList<ScriptedClerk::Call> asked = m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().message.startsWith(u"另一台電腦在本畫面讀取之後已存了 2024/01/02 的訂單"_qs),
                 qPrintable(asked.first().message));
        QCOMPARE(first.statusLine(),
                 replace ? u"已存檔"_qs : u"訂單未存檔:另一台電腦已存了 2024/01/02 的訂單"_qs);
        // Replacing writes 9; declining leaves the other page's 4.
        QCOMPARE(wishQuantity(), replace ? u"9"_qs : u"4"_qs);
        if (!replace)
            return;
        // Its own save since is what this page knows: saving again asks nothing.
        first.grid().setTextMatrix(rowOf(first.grid(), u"許願蛋糕"_qs), order::batchColumn(1), u"8"_qs);
        save(first, button);
        // The count stays at 1: this save asks no new question.
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::SureShowMsg), 1);
        QCOMPARE(wishQuantity(), u"8"_qs);
    }

    // A connection that the server dropped is opened again before the posting; when the server
    // refuses, the status line and the error box name what failed and the server's reason.
    void saveReopensALostConnection_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("server back") << false;
        QTest::newRow("server refuses") << true;
    }
    void saveReopensALostConnection()
    {
        QFETCH(bool, serverRefuses);
        ZOZE_REQUIRE_POSTGRES();
        std::unique_ptr<demostore::PgTestDatabase> database;
        openSeededStore(true, QString(), {}, database);
        if (QTest::currentTestFailed())
            return;
        // The server refuses connections to a database only for sessions of another one.
        const demostore::PgServer server = *demostore::PgServer::fromEnvironment();
        platform::Db admin;
        admin.open(server.connectionString(server.maintenanceDatabase), 10);
        const QString allow = u"ALTER DATABASE "_qs + database->name() + u" ALLOW_CONNECTIONS ";
        // With connections refused, the save's attempt to reopen fails and brings back the
        // server's reason.
        if (serverRefuses)
            admin.execute(allow + u"false");
        // Connections are allowed again on every way out of the test, including a failed check.
        const auto allowAgain = qScopeGuard([&] { admin.execute(allow + u"true"); });
        // Ends every session on the test database, gConn's among them, so the save meets a dropped
        // connection.
        admin.execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '"_qs +
                      database->name() + u'\'');

        OrderPageFixture fixture(2, true);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"A01"_qs);
        QPushButton button;
        save(fixture, button);

        if (!serverRefuses) {
            QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
            // fillSmallOrder posts three lines: batch 1 holds the first product's 3, and batch 2
            // holds its 2 and the second product's 7; the third product orders nothing.
            QCOMPARE(db::gConn->execute(u"SELECT COUNT(*) FROM PO_I WHERE OrderNo LIKE '240102SA01-%'"_qs)
                         .value(0)
                         .toInt(),
                     3);
            return;
        }
        const QString status = fixture.statusLine();
        // The status names the procedure and the database, whose name comes within the server's
        // reason.
        QVERIFY2(status.startsWith(u"訂單未存檔(fmZOZE_PostOrder):") && status.contains(database->name()),
                 qPrintable(status));
        const QList<ScriptedClerk::Call> boxes = m_world->clerk.calls(ScriptedClerk::Kind::MsgBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().message.contains(u"(fmZOZE_PostOrder)") &&
                     boxes.first().message.contains(database->name()),
                 qPrintable(boxes.first().message));
        // No order file is left behind for a posting that failed.
        QVERIFY(!QFile::exists(m_world->sandbox.path(u"240102SA01.txt"_qs)));
    }

    // A save that cannot be written whole keeps the day's earlier file, is not reported as saved
    // and says so in the error box.
    void saveThatCannotBeWrittenKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("earlier file of the day") << true;
        QTest::newRow("first save of the day") << false;
    }
    void saveThatCannotBeWrittenKeepsTheEarlierFile()
    {
        QFETCH(bool, earlierFile);
        // The child may write at most 4096 bytes into any one file.
        constexpr rlim_t Limit = 4096;
        OrderPageFixture fixture(2);
        fixture.addType(u"吐司"_qs);
        // 200 products with a quantity each make the file larger than the limit, as checked below,
        // so the new save cannot be written whole.
        for (int i = 0; i < 200; ++i)
            fixture.addProduct(u"10"_qs, u"吐司"_qs, u"產品%1"_qs.arg(i), {u"1"_qs});
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        QPushButton button;
        if (earlierFile)
            save(fixture, button);
        const QByteArray earlier = m_world->sandbox.readFile(u"240102S001.txt"_qs);
        // In the first-save row there is no earlier file, and its size is not checked.
        QVERIFY(earlier.size() > qsizetype(Limit) || !earlierFile);

        // A changed cell makes the save write something new.
        fixture.grid().setTextMatrix(2, order::batchColumn(2), u"9"_qs);
        // 0: failure reported, 1: "已存檔" shown, 2: no error box.
        const int outcome = inChildWithFileSizeLimit(Limit, [&] {
            save(fixture, button);
            if (fixture.statusLine() == u"已存檔")
                return 1;
            return m_world->clerk.count(ScriptedClerk::Kind::MsgBox) == 1 ? 0 : 2;
        });
        QCOMPARE(outcome, 0);
        // The file on disk is still the earlier one, or still absent for the first save of the
        // day.
        QCOMPARE(m_world->sandbox.readFile(u"240102S001.txt"_qs), earlier);
        QCOMPARE(QFile::exists(m_world->sandbox.path(u"240102S001.txt"_qs)), earlierFile);
        // Nothing half-written is left beside it.
        const QStringList left = QDir(m_world->sandbox.folder()).entryList(QDir::Files);
        QCOMPARE(left, earlierFile ? QStringList{u"240102S001.txt"_qs} : QStringList());
    }

    // The program folder is shared by the store's clerks: a symbolic link planted at the day's
    // order file would make a save write the grid over the file it names (another clerk's
    // settings). The save refuses, says why, and the linked file is untouched.
    void saveRefusesALinkAtTheOrderFile()
    {
        // A settings file stands for another clerk's file, and the day's order file name is then
        // made a symbolic link to it.
        const QString victim = m_world->sandbox.path(u"RU35.ini"_qs);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ZOZE]\r\nStoreID=001\r\n");
        file.close();
        QVERIFY(QFile::link(victim, m_world->sandbox.path(u"240102S001.txt"_qs)));
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        // Clears the page's record of a refused recall, so the save meets the link itself and not
        // the refused-load question.
        fixture.page.unread.reset();
        QPushButton button;
        save(fixture, button);

        QCOMPARE(fixture.statusLine(), u"訂單未存檔"_qs);
        const QList<ScriptedClerk::Call> boxes = m_world->clerk.calls(ScriptedClerk::Kind::MsgBox);
        QVERIFY(!boxes.isEmpty());
        // The last error box speaks of a symbolic link.
        QVERIFY2(boxes.constLast().message.contains(u"符號連結"_qs), qPrintable(boxes.constLast().message));
        QCOMPARE(m_world->sandbox.readFile(u"RU35.ini"_qs), QByteArray("[ZOZE]\r\nStoreID=001\r\n"));
        // The link is neither followed nor replaced.
        QVERIFY(QFileInfo(m_world->sandbox.path(u"240102S001.txt"_qs)).isSymLink());
    }

    // A folder the program cannot write into is named to the clerk with what to do about it,
    // not as a procedure's error code; nothing is posted or reported as saved.
    void saveIntoAFolderItCannotWriteSaysWhich()
    {
        QFile blocker(m_world->sandbox.path(u"blocker"_qs));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Below a plain file no folder can be made, whoever runs the test.
        const QString folder = m_world->sandbox.path(u"blocker/program"_qs);
        // mkdir below a plain file fails with ENOTDIR whatever the privileges, so this folder can
        // never be created.
        platform::setProgramFolder(folder);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        // With an address set, a save that got that far would offer to send; the counts below show
        // it did not.
        fixture.page.txtHostIP->setText(u"127.0.0.1"_qs);
        QPushButton button;
        int sends = 0;
        save(fixture, button, &sends);

        const QList<ScriptedClerk::Call> boxes = m_world->clerk.calls(ScriptedClerk::Kind::MsgBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().message.contains(folder), qPrintable(boxes.first().message));
        // The message names the folder and ZOZE_HOME and carries no error-code text.
        QVERIFY(boxes.first().message.contains(u"ZOZE_HOME"));
        QVERIFY(!boxes.first().message.contains(u"代碼"));
        QCOMPARE(fixture.statusLine(), u"訂單未存檔"_qs);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::SureShowMsg), 0);
        QCOMPARE(sends, 0);
        QVERIFY(button.isEnabled());
    }

    void saveRefusesBadInput_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a date") << "2024/13/01"
                                    << "001"
                                    << "日期格式錯誤";
        QTest::newRow("no store code") << "2024/01/02"
                                       << "  "
                                       << "店代號一定要設";
        // "../x" would put the file into the sandbox's parent, which the test then searches for
        // stray .txt files.
        QTest::newRow("store code leaves the folder") << "2024/01/02"
                                                      << "../x"
                                                      << "分店代號不可含有路徑字元";
        QTest::newRow("store code with a separator") << "2024/01/02"
                                                     << "a/b"
                                                     << "分店代號不可含有路徑字元";
        // A NUL would cut the file's name short: "240102SA" without ".txt".
        QTest::newRow("store code with a NUL")
            << "2024/01/02" << QString(u"A\0B"_qs) << "分店代號不可含有控制字元";
        // A tab inside the code is refused as a control character, like the NUL in the row above.
        QTest::newRow("store code with a tab inside")
            << "2024/01/02" << QString(u"A\tB"_qs) << "分店代號不可含有控制字元";
    }
    void saveRefusesBadInput()
    {
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, message);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(date);
        fixture.page.txtStoreID->setText(store);
        QPushButton button;
        save(fixture, button);
        QCOMPARE(fixture.statusLine(), message);
        QVERIFY(button.isEnabled());
        // Nothing is written into the folder, and for "../x" nothing lands one level up either.
        QCOMPARE(QDir(m_world->sandbox.folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(m_world->sandbox.path(u".."_qs)).entryList({u"*.txt"_qs}), QStringList());
    }

    void saveOffersToSend_data()
    {
        QTest::addColumn<QString>("hostAddress");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("sends");
        // An address of blanks counts as none: no question and no send.
        QTest::newRow("no address: no question") << "  " << true << 0 << 0;
        QTest::newRow("confirmed") << "127.0.0.1" << true << 1 << 1;
        QTest::newRow("declined") << "127.0.0.1" << false << 1 << 0;
    }
    void saveOffersToSend()
    {
        QFETCH(QString, hostAddress);
        QFETCH(bool, confirm);
        QFETCH(int, questions);
        QFETCH(int, sends);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        fixture.page.txtHostIP->setText(hostAddress);
        m_world->clerk.queueSure(confirm);
        int sent = 0;
        QPushButton button;
        save(fixture, button, &sent);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::SureShowMsg), questions);
        QCOMPARE(sent, sends);
        if (questions) {
            // The question's text and title are both fixed.
            const ScriptedClerk::Call question =
                m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg).first();
            QCOMPARE(question.message, u"是否要將訂貨/生產資料回傳總公司?"_qs);
            QCOMPARE(question.title, u"訊息視窗"_qs);
        }
    }

    // Every cell below the heading comes back; the heading shows today's layout, type rows and
    // totals come back from the cells.
    void savedOrderComesBack()
    {
        OrderPageFixture saved(2);
        fillSmallOrder(saved);
        saved.page.txtOrderDate->setText(u"2024/01/02"_qs);
        saved.page.txtStoreID->setText(u"001"_qs);
        QPushButton button;
        save(saved, button);

        OrderPageFixture loaded(2);
        // The heading cell is set on the page before loading and must survive, because headings
        // come from the page, not the file.
        loaded.grid().setTextMatrix(0, order::batchColumn(1), u"08:30"_qs);
        QVERIFY(order::LoadOrder(loaded.page, u"2024/01/02"_qs, u"001"_qs));
        platform::FlexGrid& grid = loaded.grid();
        QCOMPARE(grid.rows(), saved.grid().rows());
        QCOMPARE(grid.cols(), saved.grid().cols());
        // Every cell below the heading must match except Total, which the recall computes anew.
        for (int row = 1; row < grid.rows(); ++row)
            for (int col = 0; col < grid.cols(); ++col)
                if (col != order::col::Total)
                    QCOMPARE(grid.textMatrix(row, col), saved.grid().textMatrix(row, col));
        QCOMPARE(grid.textMatrix(0, order::batchColumn(1)), u"08:30"_qs);
        QCOMPARE(grid.textMatrix(0, order::col::ItemName), u"產品名稱"_qs);
        QVERIFY(grid.colHidden(order::col::TypeNo));
        QVERIFY(order::isTypeRow(grid, 1));
        QVERIFY(grid.isSubtotal(1));
        QVERIFY(!order::isTypeRow(grid, 2));
        // Row 2 is the first product: 3 + 2 = 5.
        QCOMPARE(grid.textMatrix(2, order::col::Total), u"5"_qs);
        // Row 4 is the product without quantities.
        QCOMPARE(grid.textMatrix(4, order::col::Total), QString()); // no quantity: no total
        QCOMPARE(grid.colWidth(order::batchColumn(2)), 650);
    }

    void fileWithMoreRowsThanTheCatalogueKeepsItsRows()
    {
        OrderPageFixture saved(2);
        saved.addType(u"吐司"_qs);
        // 30 products plus the type row and the heading make 32 rows, far more than the 5 rows of
        // the page that loads them.
        for (int i = 0; i < 30; ++i)
            saved.addProduct(u"10"_qs, u"吐司"_qs, u"p%1"_qs.arg(i), {QString::number(i)});
        saved.page.txtOrderDate->setText(u"2024/01/02"_qs);
        saved.page.txtStoreID->setText(u"001"_qs);
        QPushButton button;
        save(saved, button);

        OrderPageFixture loaded(2);
        fillSmallOrder(loaded);
        QVERIFY(order::LoadOrder(loaded.page, u"2024/01/02"_qs, u"001"_qs));
        QCOMPARE(loaded.grid().rows(), 32);
        // The last row, index 31, is product p29.
        QCOMPARE(loaded.grid().textMatrix(31, order::col::ItemName), u"p29"_qs);
    }

    // A file that is not an order of today's layout is refused: the page shows the catalogue
    // without quantities (never the date shown before), says so, and the date's order is neither
    // sent nor printed until a save.
    void fileThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // Today's layout has three batches, so 14 columns; each reason quotes how many columns the
        // file's line had.
        const auto cols = [](int n) { return u"訂單檔有 %1 欄,與今日 3 批次的 14 欄不符"_qs.arg(n); };
        QTest::newRow("empty file") << QByteArray() << cols(0);
        QTest::newRow("saved under two batches")
            << QByteArray("a,b,c,d,e,f,g,h,i,j,k,1,2\r\n,,,,x,,,,,,,1,2\r\n") << cols(13);
        QTest::newRow("saved under four batches")
            << QByteArray("a,b,c,d,e,f,g,h,i,j,k,1,2,3,4\r\n,,,,x,,,,,,,1,2,3,4\r\n") << cols(15);
        QTest::newRow("narrower than the catalogue") << QByteArray("a,b,c\r\n1,2,3\r\n") << cols(3);
        // This row is refused for its bytes, not for its column count.
        QTest::newRow("a byte that is no Big5")
            << QByteArray("a,b,c,d,e,f,g,h,i,j,k,1,2,3\r\n,,,,\xa4,,,,,,,1,2,3\r\n")
            << u"含有不是 Big5 字元的位元組"_qs;
    }
    void fileThatDoesNotFitIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFile file(m_world->sandbox.path(u"240102S001.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Gives the fallback catalogue two products, so after the refusal the grid is the heading,
        // a type row and two products.
        writeMenuItemFile({u"許功吐司"_qs, u"雜糧"_qs});
        OrderPageFixture fixture(3);
        fillSmallOrder(fixture); // the order of the date shown before
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);

        QVERIFY(!order::LoadOrder(fixture.page, u"2024/01/02"_qs, u"001"_qs));
        QCOMPARE(fixture.statusLine(), u"無法讀取 2024/01/02 的訂單(訂單檔 240102S001.txt 未載入:"_qs +
                                           reason + u"),畫面只列產品;存檔前不能傳送或列印");
        platform::FlexGrid& grid = fixture.grid();
        QCOMPARE(grid.cols(), 14);
        QCOMPARE(grid.rows(), 4); // the catalogue: a type row and its two products
        QCOMPARE(grid.textMatrix(2, order::col::ItemName), u"許功吐司"_qs);
        // No quantities or totals remain from the earlier date.
        for (int row = 1; row < grid.rows(); ++row)
            for (int col = order::col::Total; col < grid.cols(); ++col)
                QCOMPARE(grid.textMatrix(row, col), QString());
        // While the date's file is unread, sending is refused with this text.
        QCOMPARE(order::unreadRefusal(fixture.page, u"傳送"_qs),
                 u"無法讀取 2024/01/02 的訂單,存檔後才能傳送"_qs);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);

        // Saved over (the clerk agrees), the date is the clerk's own order again.
        fixture.page.txtStoreID->setText(u"001"_qs);
        // The save asks before replacing the refused file, and yes is queued.
        m_world->clerk.queueSure(true);
        QPushButton button;
        save(fixture, button);
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        // After a save, the refusal is gone.
        QCOMPARE(order::unreadRefusal(fixture.page, u"傳送"_qs), QString());
    }

    // Whatever a load or an earlier run left, the catalogue comes back on today's layout; a batch
    // keeps the heading it has.
    void catalogueComesBackOnTodaysLayout_data()
    {
        QTest::addColumn<int>("leftCols");
        QTest::addColumn<QStringList>("headings");
        // With no columns left, the batch headings are rebuilt as plain numbers; in the other
        // rows, batch 1 keeps its "08:30".
        QTest::newRow("no columns") << 0 << QStringList{u"1"_qs, u"2"_qs, u"3"_qs};
        QTest::newRow("one batch short") << 13 << QStringList{u"08:30"_qs, u"2"_qs, u"3"_qs};
        QTest::newRow("one batch too many") << 15 << QStringList{u"08:30"_qs, u"2"_qs, u"3"_qs};
        QTest::newRow("today's") << 14 << QStringList{u"08:30"_qs, u"2"_qs, u"3"_qs};
    }
    void catalogueComesBackOnTodaysLayout()
    {
        QFETCH(int, leftCols);
        QFETCH(QStringList, headings);
        OrderPageFixture fixture(3);
        fillSmallOrder(fixture);
        fixture.grid().setTextMatrix(0, order::batchColumn(1), u"08:30"_qs);
        // Leaves the grid the way a load or an earlier run might have left it.
        fixture.grid().setCols(leftCols);
        order::LoadItem(fixture.page);
        platform::FlexGrid& grid = fixture.grid();
        QCOMPARE(grid.cols(), 14);
        QCOMPARE(grid.rows(), 1); // no product file: the empty catalogue
        QCOMPARE(grid.textMatrix(0, order::col::ItemName), u"產品名稱"_qs);
        QVERIFY(grid.colHidden(order::col::TypeNo));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(grid.textMatrix(0, order::batchColumn(n)), headings[n - 1]);
            // Each batch column carries its batch number as column data.
            QCOMPARE(grid.colData(order::batchColumn(n)).toInt(), n);
            QCOMPARE(grid.colWidth(order::batchColumn(n)), 650);
        }
    }

    // A product file with fewer fields than a catalogue record lists nothing and says why.
    // An order file or product file that is no regular file, is past a bound, or holds bytes
    // that are no characters of the code page is refused with its name and the reason; the
    // grid holds no quantities (the catalogue stays empty).
    void filesPastTheirBoundsAreRefused_data()
    {
        QTest::addColumn<QString>("file"); // the order file or MenuItem.txt
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Six kinds for each of the two files make twelve rows.
        for (const char* file : {"240102S001.txt", "MenuItem.txt"}) {
            const auto row = [&](const char* kind, const char* reason) {
                QTest::addRow("%s, %s", file, kind) << file << kind << reason;
            };
            row("a pipe", "不是一般檔案");
            row("a link to /dev/zero", "不是一般檔案");
            row("past 64 MB", "檔案超過 64 MB");
            row("200,001 rows", "超過 200000 列");
            row("a 4,001-character field", "有欄位超過 4000 字");
            row("a byte that is no Big5", "含有不是 Big5 字元的位元組");
        }
    }
    void filesPastTheirBoundsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = m_world->sandbox.path(file);
        // A 13-field line, the width of a two-batch order line.
        const QByteArray line = "a,b,c,d,e,f,g,h,i,j,k,1,2\r\n";
        if (kind == u"a pipe") {
            // A FIFO, which a plain read could wait on forever; the load must refuse it as not a
            // regular file.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == u"a link to /dev/zero") {
            // A link to a device whose content never ends.
            QVERIFY(QFile::link(u"/dev/zero"_qs, path));
        } else {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(line);
            if (kind == u"past 64 MB")
                QVERIFY(out.resize(64 * 1024 * 1024 + 1)); // sparse: no disk taken
            else if (kind == u"200,001 rows")
                out.write(QByteArray(200000, '\n'));
            else if (kind == u"a 4,001-character field")
                out.write(",,,,x" + QByteArray(4000, 'x') + ",,,,,,,1,2\r\n");
            else
                out.write(",,,,\xa4,,,,,,,1,2\r\n"); // a lead byte without its trail byte
        }
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        const bool orderFile = file != u"MenuItem.txt";
        if (orderFile)
            QVERIFY(!order::LoadOrder(fixture.page, u"2024/01/02"_qs, u"001"_qs));
        else
            order::LoadItem(fixture.page);

        const QString told = orderFile
                                 ? QString(u"無法讀取 2024/01/02 的訂單(訂單檔 "_qs + file + u" 未載入:" +
                                           reason + u"),畫面只列產品;存檔前不能傳送或列印")
                                 : QString(u"產品檔 MenuItem.txt 未載入:"_qs + reason);
        QCOMPARE(fixture.statusLine(), told);
        // In every row no product file can be listed, so the grid is the heading row at the
        // two-batch width of 13 columns.
        QCOMPARE(fixture.grid().rows(), 1); // no quantities of another date: the (empty) catalogue
        QCOMPARE(fixture.grid().cols(), 13);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
        if (orderFile)
            QCOMPARE(fixture.page.unread->file, path);
    }

    void narrowProductFileIsRefused()
    {
        QFile file(m_world->sandbox.path(u"MenuItem.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four fields where a catalogue record needs nine.
        file.write("TypeNo,TypeName,ItemNo,ItemName\r\n1,bread,1,toast\r\n");
        file.close();
        OrderPageFixture fixture(2);
        order::LoadItem(fixture.page);
        QCOMPARE(fixture.grid().rows(), 1);
        QCOMPARE(fixture.grid().cols(), 13);
        QCOMPARE(fixture.statusLine(), u"產品檔 MenuItem.txt 每行應有 9 欄,只有 4 欄,未載入"_qs);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
    }

    void recallWithoutFile_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("timedMessage");
        QTest::addColumn<QString>("status");
        // Without a file, only the status speaks; without a date or store code, a timed message
        // speaks and the status stays empty.
        QTest::newRow("no file") << "2024/01/02"
                                 << "001"
                                 << ""
                                 << "找不到當日訂單";
        QTest::newRow("no date") << " "
                                 << "001"
                                 << "請輸入訂貨日期"
                                 << "";
        QTest::newRow("no store code") << "2024/01/02"
                                       << ""
                                       << "請先設定分店代號"
                                       << "";
    }
    void recallWithoutFile()
    {
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, timedMessage);
        QFETCH(QString, status);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        QVERIFY(!order::LoadOrder(fixture.page, date, store));
        QCOMPARE(fixture.statusLine(), status);
        if (timedMessage.isEmpty()) {
            QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgShowMsg), 0);
            QCOMPARE(fixture.grid().rows(), 1); // the empty catalogue (there is no product file)
        } else {
            QCOMPARE(m_world->clerk.calls(ScriptedClerk::Kind::MsgShowMsg).first().message, timedMessage);
            // Without a date nothing was asked for; without a store code the date's order is
            // unknown, and the grid shows no other date's quantities under it.
            QCOMPARE(fixture.grid().rows(), date.trimmed().isEmpty() ? 5 : 1);
        }
    }

    // A store code with a control character names no order file: the recall refuses it and
    // shows no quantities, whatever file its cut-short name would find.
    void recallRefusesAControlCharacterInTheStoreCode()
    {
        // A file under the name a store code "A" plus NUL plus "B" would be cut short to; the
        // recall must not read it.
        QFile cutShort(m_world->sandbox.path(u"240102SA"_qs));
        QVERIFY(cutShort.open(QIODevice::WriteOnly));
        cutShort.write("a,b,c,d,e,f,g,h,i,j,k,1,2\r\n,,,,x,,,,,,,1,2\r\n");
        cutShort.close();
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        // The store code carries a NUL after "A".
        QVERIFY(!order::LoadOrder(fixture.page, u"2024/01/02"_qs, u"A\0B"_qs));
        QCOMPARE(fixture.statusLine(), u"分店代號不可含有控制字元"_qs);
        QCOMPARE(fixture.grid().rows(), 1);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
    }

    void recallFromTheDatabase_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void recallFromTheDatabase()
    {
        QFETCH(bool, postgres);
        std::unique_ptr<demostore::PgTestDatabase> database;
        if (postgres) {
            ZOZE_REQUIRE_POSTGRES();
            database = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            platform::Db setup;
            setup.open(database->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
            connectSeededStore(database->connectionString());
        } else {
            connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        }
        // Batch 2 orders 4 and 6. Batch 1 orders 1, a name the catalogue lacks, and 3 of the
        // second product under its last type. The last order belongs to another date and must not
        // show.
        addPurchaseOrder(u"240102SA01-2"_qs, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 4}, {u"草莓蛋糕"_qs, 6}});
        addPurchaseOrder(u"240102SA01-1"_qs, u"2024/01/02"_qs,
                         {{u"許願蛋糕"_qs, 1}, {u"不在目錄"_qs, 9}, {u"草莓蛋糕"_qs, 3, true}});
        addPurchaseOrder(u"240103SA01-1"_qs, u"2024/01/03"_qs, {{u"功夫麵包"_qs, 5}});

        OrderPageFixture fixture(3, true);
        QVERIFY(order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        platform::FlexGrid& grid = fixture.grid();
        const int wish = rowOf(grid, u"許願蛋糕"_qs);
        QVERIFY(wish > 0);
        QCOMPARE(grid.textMatrix(wish, order::batchColumn(1)), u"1"_qs);
        QCOMPARE(grid.textMatrix(wish, order::batchColumn(2)), u"4"_qs);
        // 1 + 4 = 5.
        QCOMPARE(grid.textMatrix(wish, order::col::Total), u"5"_qs);
        const int strawberry = rowOf(grid, u"草莓蛋糕"_qs);
        // The second row of the same name, under the later type.
        const int secondStrawberry = rowOf(grid, u"草莓蛋糕"_qs, strawberry + 1);
        QVERIFY(secondStrawberry > strawberry);
        // One name under two types is two products: each line goes to its own.
        QCOMPARE(grid.textMatrix(strawberry, order::batchColumn(1)), QString());
        QCOMPARE(grid.textMatrix(strawberry, order::batchColumn(2)), u"6"_qs);
        QCOMPARE(grid.textMatrix(secondStrawberry, order::batchColumn(1)), u"3"_qs);
        QCOMPARE(grid.textMatrix(secondStrawberry, order::batchColumn(2)), QString());
        // The other date's order leaves this product without a total.
        QCOMPARE(grid.textMatrix(rowOf(grid, u"功夫麵包"_qs), order::col::Total), QString());
        // The shared connection is closed before `database` goes out of scope.
        db::gConn->close();
    }

    // A store-sized order saved and recalled: every quantity comes back into its own cell, also
    // for a product name that the catalogue lists under two types.
    void largeOrderComesBackIntoItsCells_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void largeOrderComesBackIntoItsCells()
    {
        QFETCH(bool, postgres);
        if (postgres)
            ZOZE_REQUIRE_POSTGRES();
        demostore::SeedOptions options;
        options.productCount = 1500;
        options.typeCount = 40;
        options.salesDays = 0;
        std::unique_ptr<demostore::PgTestDatabase> database;
        openSeededStore(postgres, m_world->sandbox.path(u"store.db"_qs), options, database);
        if (QTest::currentTestFailed())
            return;
        // The first product's name again, in the last type.
        const demostore::StoreContent content = demostore::storeContent(options);
        const demostore::MenuItemRow& first = content.items.first();
        // Repeats the first product's name under the last type, with ItemNo 899.
        db::gConn->execute(u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES ("_qs +
                           QString::number(content.types.last().typeNo) + u", 899, " +
                           db::basADODB::QuotStr(first.itemName) + u", 10, 'A')");

        OrderPageFixture saved(3, true);
        order::LoadItem(saved.page);
        platform::FlexGrid& ordered = saved.grid();
        const int firstRow = rowOf(ordered, first.itemName);
        const int twinRow = rowOf(ordered, first.itemName, firstRow + 1);
        QVERIFY(firstRow > 0 && twinRow > firstRow);
        QVERIFY(ordered.rows() > 1000);
        // Each product row gets (row*n)%9+1 in batch n, except where row+n is a multiple of 4. For
        // row 3, batch 1 stays empty, batch 2 gets 7 and batch 3 gets 1.
        for (int row = 1; row < ordered.rows(); ++row)
            if (!order::isTypeRow(ordered, row))
                for (int n = 1; n <= 3; ++n)
                    if ((row + n) % 4 != 0)
                        ordered.setTextMatrix(row, order::batchColumn(n), QString::number((row * n) % 9 + 1));
        saved.page.txtOrderDate->setText(u"2024/01/02"_qs);
        saved.page.txtStoreID->setText(u"A01"_qs);
        QPushButton button;
        save(saved, button);
        QCOMPARE(saved.statusLine(), u"已存檔"_qs);

        OrderPageFixture recalled(3, true);
        QVERIFY(order::LoadOrderFromDB(recalled.page, u"2024/01/02"_qs));
        platform::FlexGrid& grid = recalled.grid();
        QCOMPARE(grid.rows(), ordered.rows());
        // The twin rows differ in batch 1, so a line landing on the wrong twin would show.
        QVERIFY(ordered.textMatrix(firstRow, order::batchColumn(1)) !=
                ordered.textMatrix(twinRow, order::batchColumn(1)));
        for (int row = 1; row < grid.rows(); ++row) {
            for (int n = 1; n <= 3; ++n)
                QCOMPARE(grid.textMatrix(row, order::batchColumn(n)),
                         ordered.textMatrix(row, order::batchColumn(n)));
            if (!order::isTypeRow(grid, row)) {
                // The expected total comes from the saved grid: empty for 0, otherwise in
                // decimalText's form.
                const double total = order::rowTotal(ordered, row);
                QCOMPARE(grid.textMatrix(row, order::col::Total),
                         total == 0 ? QString() : order::decimalText(total));
            }
        }
        // Closed before `database` goes out of scope.
        db::gConn->close();
    }

    // "複製訂單" reads the other date's order aside: a date without an order, or with one that
    // cannot be read, leaves the page as it was and says so; unsaved entries go only when the
    // clerk says yes.
    void copyTakesAnotherDaysOrderOrLeavesThePage_data()
    {
        QTest::addColumn<bool>("inStore");
        QTest::addColumn<QString>("source"); // "order", "none" or "unreadable"
        QTest::addColumn<bool>("typed");     // the page holds unsaved entries
        QTest::addColumn<bool>("yes");       // the answer to the unsaved question
        QTest::addColumn<QString>("status");
        const QString copied = u"已複製 2024/01/05 的訂單,尚未存檔"_qs;
        const QString none = u"2024/01/05 沒有訂單,畫面未變更"_qs;
        // Each mode gets the same four cases; only the file-based mode has an unreadable order
        // file.
        for (const bool inStore : {false, true}) {
            const char* mode = inStore ? "in the store" : "remote";
            QTest::addRow("%s: order copied", mode) << inStore << u"order"_qs << false << true << copied;
            QTest::addRow("%s: over typed entries, yes", mode)
                << inStore << u"order"_qs << true << true << copied;
            // Declined: the status stays empty.
            QTest::addRow("%s: over typed entries, no", mode)
                << inStore << u"order"_qs << true << false << QString();
            QTest::addRow("%s: no order", mode) << inStore << u"none"_qs << true << true << none;
        }
        QTest::newRow("remote: unreadable order file")
            << false << u"unreadable"_qs << true << true
            << u"無法讀取 2024/01/05 的訂單(訂單檔 240105S001.txt 未載入:含有不是 Big5 字元的位元組),畫面未變更"_qs;
    }
    void copyTakesAnotherDaysOrderOrLeavesThePage()
    {
        QFETCH(bool, inStore);
        QFETCH(QString, source);
        QFETCH(bool, typed);
        QFETCH(bool, yes);
        QFETCH(QString, status);
        // The in-store rows use the seeded database under store code A01; the remote rows use
        // order files under 001.
        const QString storeCode = inStore ? u"A01"_qs : u"001"_qs;
        if (inStore) {
            connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
            if (source == u"order")
                addPurchaseOrder(u"240105SA01-1"_qs, u"2024/01/05"_qs, {{u"許願蛋糕"_qs, 9}});
        } else if (source == u"order") {
            OrderPageFixture earlier(3);
            fillSmallOrder(earlier);
            // The saved order for 2024/01/05 holds 9 in batch 1 of this product.
            earlier.grid().setTextMatrix(rowOf(earlier.grid(), u"雜糧"_qs), order::batchColumn(1), u"9"_qs);
            earlier.page.txtOrderDate->setText(u"2024/01/05"_qs);
            earlier.page.txtStoreID->setText(storeCode);
            QPushButton button;
            save(earlier, button);
        } else if (source == u"unreadable") {
            QFile file(m_world->sandbox.path(u"240105S001.txt"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The same unreadable content as the byte row in fileThatDoesNotFitIsRefused.
            file.write("a,b,c,d,e,f,g,h,i,j,k,1,2,3\r\n,,,,\xa4,,,,,,,1,2,3\r\n");
        }
        OrderPageFixture fixture(3, inStore);
        if (inStore)
            order::LoadItem(fixture.page);
        else
            fillSmallOrder(fixture);
        const QString product = inStore ? u"許願蛋糕"_qs : u"雜糧"_qs;
        const int row = rowOf(fixture.grid(), product);
        QVERIFY(row > 0);
        // A 1 in batch 2 that a copy must clear, which shows the copy replaces rather than merges.
        fixture.grid().setTextMatrix(row, order::batchColumn(2), u"1"_qs);
        fixture.page.unsaved = typed;
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(storeCode);
        const auto cells = [](const platform::FlexGrid& grid) {
            QStringList all;
            for (int r = 0; r < grid.rows(); ++r)
                for (int c = 0; c < grid.cols(); ++c)
                    all << grid.textMatrix(r, c);
            return all;
        };
        const QStringList before = cells(fixture.grid());
        // The clerk picks 2024/01/05 as the day to copy and gives the answer to the unsaved
        // question.
        m_world->clerk.queueDate(QDate(2024, 1, 5));
        m_world->clerk.queueMsgBox(yes ? common::MsgAnswer::Yes : common::MsgAnswer::No);

        order::cmdCopyOrder_Click(fixture.page);

        QCOMPARE(fixture.statusLine(), status);
        // Only an order that could be read leads to the question, and only over unsaved entries.
        const bool asked = typed && source == u"order";
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), asked ? 1 : 0);
        if (asked)
            QCOMPARE(m_world->clerk.calls(ScriptedClerk::Kind::MsgBox).first().message,
                     u"尚未存檔,確定要複製訂單嗎?"_qs);
        const bool copiedIn = status.startsWith(u"已複製");
        if (!copiedIn) {
            // The page is left as it was: every cell, and the unsaved flag.
            QCOMPARE(cells(fixture.grid()), before);
            QCOMPARE(fixture.page.unsaved, typed);
            return;
        }
        platform::FlexGrid& grid = fixture.grid();
        const int copiedRow = rowOf(grid, product);
        // The 9 arrives, the 1 is gone, the page is marked unsaved, and it keeps its own date.
        QCOMPARE(grid.textMatrix(copiedRow, order::batchColumn(1)), u"9"_qs);
        QCOMPARE(grid.textMatrix(copiedRow, order::batchColumn(2)), QString());
        QVERIFY(fixture.page.unsaved);
        QCOMPARE(fixture.page.txtOrderDate->text(), u"2024/01/02"_qs);
    }

    // Another workstation saves the day over and over, each save one whole order (every batch
    // 1s, or every batch 2s); every recall meanwhile shows one save whole, never batches of two.
    void recallDuringSavesShowsOneSave_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void recallDuringSavesShowsOneSave()
    {
        QFETCH(bool, postgres);
        if (postgres)
            ZOZE_REQUIRE_POSTGRES();
        std::unique_ptr<demostore::PgTestDatabase> database;
        const QString sqliteFile = m_world->sandbox.path(u"store.db"_qs);
        openSeededStore(postgres, sqliteFile, {}, database);
        if (QTest::currentTestFailed())
            return;
        const QString connection =
            postgres ? database->connectionString() : testsupport::sqliteConnectionString(sqliteFile);
        // Waits for the write lock, sleeping 1 ms between tries. It then replaces both batches'
        // headers and lines in one transaction, all with the same quantity.
        const auto saveWhole = [](platform::Db& store, int qty) {
            while (!store.tryBeginWriteTransaction())
                QThread::msleep(1);
            store.execute(u"DELETE FROM PO_I WHERE OrderNo LIKE '240102SA01-%'"_qs);
            store.execute(u"DELETE FROM PO_H WHERE OrderNo LIKE '240102SA01-%'"_qs);
            for (int batch = 1; batch <= 2; ++batch) {
                const QString orderNo = u"'240102SA01-%1'"_qs.arg(batch);
                store.execute(u"INSERT INTO PO_H (OrderNo, OrderType, PayType, ShipDate) VALUES ("_qs +
                              orderNo + u", '1', 'SO', " + db::basADODB::QuotDate(u"2024/01/02"_qs) + u")");
                store.execute(
                    u"INSERT INTO PO_I (OrderNo, TypeNo, ItemName, Qty) VALUES ("_qs + orderNo +
                    u", (SELECT MIN(TypeNo) FROM MENUITEM WHERE ItemName = '許願蛋糕'), '許願蛋糕', " +
                    QString::number(qty) + u")");
            }
            store.commit();
        };
        // A first whole save with 1s, so even the first recall finds an order.
        saveWhole(*db::gConn, 1);
        std::atomic<bool> stop = false;
        // The other workstation has its own connection and alternates 1, 2, 1, ... from save 0 on.
        std::unique_ptr<QThread> otherWorkstation(QThread::create([&] {
            platform::Db store;
            store.open(connection, 10);
            for (int save = 0; !stop; ++save)
                saveWhole(store, save % 2 + 1);
        }));
        otherWorkstation->start();
        // Stops and joins the thread on every way out, including a failed check, before the locals
        // it uses go away.
        const auto stopSaving = qScopeGuard([&] {
            stop = true;
            otherWorkstation->wait();
        });

        OrderPageFixture fixture(2, true);
        for (int recall = 0; recall < 300; ++recall) {
            QVERIFY(order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
            const int row = rowOf(fixture.grid(), u"許願蛋糕"_qs);
            const QString first = fixture.grid().textMatrix(row, order::batchColumn(1));
            // Batch 2 must equal batch 1; a recall caught between two saves would show a 1 beside
            // a 2.
            QVERIFY(first == u"1" || first == u"2");
            QCOMPARE(fixture.grid().textMatrix(row, order::batchColumn(2)), first);
        }
    }

    // The batch is the number after the last "-", so a store code may hold one too.
    void batchComesAfterTheLastDash_data()
    {
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<int>("batch");
        // By the last dash, "240102SA-1-3" is batch 3 and "240102SA--2" is batch 2.
        QTest::newRow("plain store code") << "240102SA01-2" << 2;
        QTest::newRow("store code with a dash") << "240102SA-1-3" << 3;
        QTest::newRow("store code ending in a dash") << "240102SA--2" << 2;
    }
    void batchComesAfterTheLastDash()
    {
        QFETCH(QString, orderNo);
        QFETCH(int, batch);
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        addPurchaseOrder(orderNo, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 4}});
        OrderPageFixture fixture(3, true);
        QVERIFY(order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        const int wish = rowOf(fixture.grid(), u"許願蛋糕"_qs);
        // Only the batch named by the number holds the 4.
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(fixture.grid().textMatrix(wish, order::batchColumn(n)),
                     n == batch ? u"4"_qs : QString());
        QCOMPARE(fixture.grid().textMatrix(wish, order::col::Total), u"4"_qs);
    }

    void orderNumberWithoutItsBatchFails_data()
    {
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<QString>("logged");
        // Without a dash, and past 999 or past an int, the error log names the batch limit; batch
        // 4 on a three-batch grid logs only the procedure.
        QTest::newRow("no dash") << "240102SA01"
                                 << "批次號超過 999";
        QTest::newRow("batch beyond the grid") << "240102SA01-4"
                                               << "(fmZOZE_LoadOrderFromDB)";
        QTest::newRow("batch beyond 999") << "240102SA01-1000"
                                          << "批次號超過 999";
        QTest::newRow("batch beyond an int") << "240102SA01-99999999999"
                                             << "批次號超過 999";
    }
    void orderNumberWithoutItsBatchFails()
    {
        QFETCH(QString, orderNo);
        QFETCH(QString, logged);
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        addPurchaseOrder(orderNo, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 4}});
        OrderPageFixture fixture(3, true);
        // The recall fails, writes the error log and shows one error box, and the grid keeps its
        // 14 columns.
        QVERIFY(!order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        const QString log = platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs));
        QVERIFY(log.contains(u"(fmZOZE_LoadOrderFromDB)"));
        QVERIFY2(log.contains(logged), qPrintable(log));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QCOMPARE(fixture.grid().cols(), 14);
    }

    // The posting writes names trimmed; a store whose names sit in fixed-width columns reads
    // them back padded, in the catalogue or in the order lines.
    void recallMatchesNamesWithoutTheirBlanks_data()
    {
        QTest::addColumn<QString>("catalogueName");
        QTest::addColumn<QString>("orderedName");
        QTest::newRow("padded in the catalogue") << "  許願蛋糕 "
                                                 << "許願蛋糕";
        QTest::newRow("padded in the order") << "許願蛋糕"
                                             << "許願蛋糕   ";
        QTest::newRow("padded on both sides") << " 許願蛋糕"
                                              << "許願蛋糕  ";
    }
    void recallMatchesNamesWithoutTheirBlanks()
    {
        QFETCH(QString, catalogueName);
        QFETCH(QString, orderedName);
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        // Literals written here, since QuotStr would trim the blanks this test is about.
        db::gConn->execute(u"UPDATE MENUITEM SET ItemName = '"_qs + catalogueName +
                           u"' WHERE ItemName = '許願蛋糕'");
        addPurchaseOrder(u"240102SA01-2"_qs, u"2024/01/02"_qs, {});
        // The subquery matches on TRIM(ItemName), so a padded catalogue name still yields its
        // TypeNo.
        db::gConn->execute(u"INSERT INTO PO_I (OrderNo, TypeNo, ItemName, Qty) VALUES ('240102SA01-2', "_qs +
                           u"(SELECT MIN(TypeNo) FROM MENUITEM WHERE TRIM(ItemName) = '許願蛋糕'), '" +
                           orderedName + u"', 6)");
        OrderPageFixture fixture(3, true);
        QVERIFY(order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        // The grid row is found by the name as the catalogue holds it, blanks included.
        const int wish = rowOf(fixture.grid(), catalogueName);
        QVERIFY(wish > 0);
        QCOMPARE(fixture.grid().textMatrix(wish, order::batchColumn(2)), u"6"_qs);
        QCOMPARE(fixture.grid().textMatrix(wish, order::col::Total), u"6"_qs);
    }

    void dateBoxCompletesAndRecalls_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("focusStays");
        // Eight digits get slashes, and six are read as yymmdd in 20yy, so 261221 gives
        // 2026/12/21. A refused entry stays as typed, so the shown column is compared only where
        // focus leaves the box.
        QTest::newRow("eight digits") << "20240102"
                                      << "2024/01/02"
                                      << "找不到當日訂單" << false;
        QTest::newRow("six digits: yymmdd") << "261221"
                                            << "2026/12/21"
                                            << "找不到當日訂單" << false;
        QTest::newRow("six digits, not a day") << "261321"
                                               << "261321"
                                               << "日期格式錯誤" << true;
        QTest::newRow("seven digits") << "2024012"
                                      << "2024012"
                                      << "日期格式錯誤" << true;
        QTest::newRow("not a day") << "20241332"
                                   << "2024/13/32"
                                   << "日期格式錯誤" << true;
    }
    void dateBoxCompletesAndRecalls()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        QFETCH(bool, focusStays);
        OrderPageFixture fixture(2);
        fixture.page.txtStoreID->setText(u"001"_qs);
        // The date box handler is parented to the window, which owns it.
        new order::OrderDateBox(fixture.page, &fixture.window);
        fixture.window.show();
        // The window is activated so focus changes reach the boxes.
        QApplication::setActiveWindow(&fixture.window);
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        QLineEdit* box = fixture.page.txtOrderDate;
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, typed);
        // Moving focus to the store box is the leave that sets off completion and recall.
        fixture.page.txtStoreID->setFocus();

        // QTRY waits for that handling to finish.
        QTRY_COMPARE(fixture.statusLine(), status);
        QCOMPARE(box->text(), focusStays ? typed : shown);
        if (focusStays) {
            QTRY_VERIFY(box->hasFocus());
            // The refused text stays selected for retyping.
            QCOMPARE(box->selectedText(), typed);
            // Leaving again does not let the refused text through.
            fixture.page.elaMsg->setCaption(QString());
            fixture.page.txtStoreID->setFocus();
            QTRY_COMPARE(fixture.statusLine(), status);
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(box->text(), typed);
        } else {
            // An accepted date lets focus move on.
            QVERIFY(fixture.page.txtStoreID->hasFocus());
        }
    }
};

QTEST_MAIN(TestOrderFiles)
#include "tst_orderfiles.moc"
