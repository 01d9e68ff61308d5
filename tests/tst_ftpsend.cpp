/*
 * Runs the purchase-order export end to end: exchange::cmdSendJVX and its helpers GenPOFile,
 * moveToLog and workingFolder, against a sandboxed program folder, a SQLite or PostgreSQL store
 * and a local test FTP server. init gives each test or data row a fresh TestWorld, creates the
 * DAT, LOG and ftp/SendDir folders beside the sandbox, and opens a store holding the PO_H and PO_I
 * tables. Tests seed orders with addOrder, point the FTP settings at the server with startServer,
 * and run a send through page(), whose callbacks record statuses, progress lines and per-file
 * outcomes. The checks then compare the server's stored files, the three folders, the clerk's
 * confirmation messages and the general log. FileSizeLimit simulates a full disk, and a silent
 * QTcpServer simulates a stalled server.
 */
#include "app/fmZOZE.h"
#include "common/basBase.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "exchange/SendJVX.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/FtpServer.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>

using testsupport::control;

namespace {

// The day every send asks for; orders shipping on any other day must stay out of the files.
const QString ShipDay = u"2024/03/05"_qs;
const QString User = u"clerk"_qs;
// Checked to be absent from the general log after sends, so it must not occur there for any other
// reason.
const QString Password = u"s3cret-Pw"_qs;

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists file names only, without folders, sorted by name, so expected lists must be in
// alphabetical order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each FTP setting goes into the ZNSENDJVX section under the FTP group.
void setFtp(const QString& key, const QString& value)
{
    platform::Settings::set(u"ZNSENDJVX"_qs, u"FTP"_qs, key, value);
}

// While it lives, this process cannot write a file past `bytes`: a write there fails with
// EFBIG, as one fails on a full disk, for any user (root included).
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one. SIGXFSZ is ignored so that passing the
    // limit makes the write fail instead of ending the process. ok() is true only when both
    // getrlimit and setrlimit succeeded.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the saved limit and signal handler, so callers scope the object in braces to end
    // the limit before their own checks.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // Copying is removed so that only one object restores the saved limit and handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_ok = false;
};

// Returns true only when every byte was written; a short write under a FileSizeLimit gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Records whether the main window took input whenever the clerk is shown something.
class WatchingClerk : public ScriptedClerk {
public:
    // Set once the window exists; while it is null, each message is recorded as taken over a
    // disabled window.
    QWidget* window = nullptr;
    // Holds one entry per sureShowMsg call, in call order; for example {true, false} means the
    // first message came over an enabled window and the second over a disabled one.
    QList<bool> enabledAtMessage;

    // Records the window state before delegating, so the entry reflects the moment the message is
    // shown, while the answer still comes from ScriptedClerk.
    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                     bool shortForm) override
    {
        enabledAtMessage << (window && window->isEnabled());
        return ScriptedClerk::sureShowMsg(message, title, answerMode, records, okCaption, cancelCaption,
                                          shortForm);
    }
};

} // namespace

class TestFtpSend : public QObject {
    Q_OBJECT

private:
    // Recreated in init for every test and data row, so no row sees the files or settings of an
    // earlier one.
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<testsupport::FtpServer> m_server;
    // The three lists are filled only by page()'s callbacks and are emptied in init.
    QStringList m_statuses;
    QStringList m_progress;
    QList<exchange::PoFileOutcome> m_outcomes;

    // These folders sit one level above the sandbox folder, beside it rather than inside it.
    QString dat() const { return m_world->sandbox.path(u"../DAT"_qs); }
    QString logFolder() const { return m_world->sandbox.path(u"../LOG"_qs); }
    QString ftpRoot() const { return m_world->sandbox.path(u"../ftp"_qs); }
    // Lies inside the server root, so each upload shows up here on disk.
    QString sendDir() const { return ftpRoot() + u"/SendDir"; }
    // The log is read as ANSI bytes and decoded before tests search it.
    QString generalLog() const { return platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.LOG"_qs)); }

    void openStore()
    {
        // A fresh SQLite file per test. CheckPO_H and CheckPO_I must succeed before addOrder can
        // insert rows. A failed QVERIFY here returns from this helper only, but Qt Test still
        // records the failure.
        const QString connection =
            testsupport::sqliteConnectionString(testsupport::createSqliteFile(m_world->sandbox.folder()));
        QVERIFY(db::basADODB::ConnectADO(connection, db::gConn));
        db::basADODB::SetDBType();
        QVERIFY(db::CheckPO_H(*db::gConn));
        QVERIFY(db::CheckPO_I(*db::gConn));
    }

    // Call after ZOZE_REQUIRE_FTP_SERVER in the test itself.
    bool startServer(const QString& rights = testsupport::FtpServer::AllRights)
    {
        // Replaces any earlier server. If the server fails to start, its error is logged and the
        // settings are left untouched.
        m_server = std::make_unique<testsupport::FtpServer>();
        if (!m_server->start(ftpRoot(), User, Password, rights)) {
            qWarning() << m_server->error();
            return false;
        }
        // Points the send at loopback on the port the server actually bound.
        setFtp(u"FtpHostIP"_qs, u"127.0.0.1"_qs);
        setFtp(u"FtpPort"_qs, QString::number(m_server->port()));
        setFtp(u"FtpUserName"_qs, User);
        setFtp(u"FtpPassword"_qs, Password);
        // A path relative to the server root, matching sendDir().
        setFtp(u"SendDir"_qs, u"SendDir"_qs);
        setFtp(u"FtpTimeout"_qs, u"5"_qs);
        return true;
    }

    // A purchase order of the store for `shipDay` with `lines` order lines.
    static void addOrder(const QString& orderNo, const QString& shipDay, const QString& shipTime, int lines,
                         const QString& payType = u"SO"_qs)
    {
        // The order number goes through QuotStr, but shipTime and payType are spliced in raw, so
        // callers pass them without quotes. The doubled quote in O''Neil stores the name O'Neil.
        // The header amount is always 125.5 and the store is always A01.
        const QString ship = db::basADODB::QuotDate(shipDay);
        db::gConn->execute(u"INSERT INTO PO_H (SourceID, OrderType, OrderNo, OrderDate, ShipDate, ShipTime, "
                           u"PayType, CustName, "
                           u"Amt, StoreID, FileDate) VALUES ('A01', '1', " +
                           db::basADODB::QuotStr(orderNo) + u", '2024/03/04 09:15:00', " + ship + u", '" +
                           shipTime + u"', '" + payType +
                           u"', 'O''Neil', 125.5, 'A01', '2024/03/04 09:15:00')");
        for (int n = 1; n <= lines; ++n)
            db::gConn->execute(
                u"INSERT INTO PO_I (SourceID, OrderType, OrderNo, OrderDate, ShipDate, ShipTime, PayType, "
                u"ListNo, "
                u"TypeNo, TypeName, ItemName, Price, Qty, Amt, StoreID, FileDate) VALUES ('A01', '1', " +
                db::basADODB::QuotStr(orderNo) + u", '2024/03/04 09:15:00', " + ship + u", '" + shipTime +
                u"', 'SO', " + QString::number(n) + u", 1, '麵包', '菠蘿麵包', 25, " +
                QString::number(2 * n) + u", " + QString::number(50 * n) +
                u", 'A01', '2024/03/04 09:15:00')");
    }

    exchange::SendJVXPage page(const QString& savePath = {}, const QString& menuTitle = {})
    {
        // The spaces around the date are part of the input; tests that expect the day's files show
        // the send finds the day despite them.
        exchange::SendJVXPage page;
        page.orderDate = u" "_qs + ShipDay + u" ";
        page.savePath = savePath;
        page.menuTitle = menuTitle;
        // The callbacks capture this and append to the member lists that tests compare afterwards.
        page.showStatus = [this](const QString& message) { m_statuses << message; };
        page.showProgress = [this](const QString& message) { m_progress << message; };
        page.fileDone = [this](const exchange::PoFileOutcome& outcome) { m_outcomes << outcome; };
        return page;
    }

    // The messages shown in the confirmation window, each after its title.
    QStringList sureMessages() const
    {
        // Only SureShowMsg calls of the world's scripted clerk are collected, in call order.
        QStringList messages;
        for (const ScriptedClerk::Call& call : m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg))
            messages << call.title + u" | " + call.message;
        return messages;
    }
    // The expected result when exactly one message was shown under the standard window title.
    static QStringList shown(const QString& message) { return {u"訊息視窗 | " + message}; }

private Q_SLOTS:
    void init()
    {
        // The folders are made before openStore, and a failed mkpath is recorded as a test
        // failure.
        m_world = std::make_unique<testsupport::TestWorld>();
        m_statuses.clear();
        m_progress.clear();
        m_outcomes.clear();
        for (const QString& folder : {dat(), logFolder(), sendDir()})
            QVERIFY(QDir().mkpath(folder));
        openStore();
    }
    void cleanup()
    {
        // Resets the server first, then the global connection, then the world.
        m_server.reset();
        db::gConn.reset();
        m_world.reset();
    }

    // Both orders of the day go up over one connection in the order of the query, then move
    // to the LOG folder; the order of another day and one that is not the store's stay out.
    void sendsTheDaysOrdersAndMovesThemToLog_data()
    {
        // An empty value gives active mode and "Y" gives passive mode; both rows expect the same
        // results.
        QTest::addColumn<QString>("passive");
        QTest::newRow("active mode") << u""_qs;
        QTest::newRow("passive mode") << u"Y"_qs;
    }
    void sendsTheDaysOrdersAndMovesThemToLog()
    {
        QFETCH(QString, passive);
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        setFtp(u"FtpPassive"_qs, passive);
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 2);
        addOrder(u"240305SA01-2"_qs, ShipDay, u"12:00"_qs, 1);
        // Same store, but the next day, so it must not be sent.
        addOrder(u"240306SA01-1"_qs, u"2024/03/06"_qs, u"08:00"_qs, 1);
        // Same day, but PayType CO instead of SO.
        addOrder(u"240305SA01-9"_qs, ShipDay, u"15:00"_qs, 1, u"CO"_qs);

        exchange::cmdSendJVX(page());

        // Files go up by ship time, 08:00 then 12:00.
        const QStringList sent = {u"PO240305SA01-1.txt"_qs, u"PO240305SA01-2.txt"_qs};
        QCOMPARE(m_server->stored(), sent);
        // Both files share one login.
        QCOMPARE(m_server->sessions(), 1);
        QCOMPARE(filesIn(sendDir()), sent);
        QCOMPARE(filesIn(logFolder()), sent);
        QCOMPARE(filesIn(dat()), QStringList());
        // The copy kept in LOG must be byte for byte what reached the server.
        for (const QString& name : sent)
            QCOMPARE(readAll(sendDir() + u'/' + name), readAll(logFolder() + u'/' + name));
        // The progress lines are the login, the change to the upload folder, then one line per
        // file with its position out of the total.
        QCOMPARE(m_progress,
                 QStringList({u"登入FTP: 127.0.0.1/clerk"_qs, u"切換上傳目錄: SendDir"_qs,
                              u"傳送中 1/2 PO240305SA01-1.txt"_qs, u"傳送中 2/2 PO240305SA01-2.txt"_qs}));
        QCOMPARE(m_statuses, QStringList{u"檔案傳送完畢"_qs});
        QCOMPARE(common::gMsgText, u"檔案傳送完畢"_qs);
        // A successful send asks the clerk nothing.
        QVERIFY(m_world->clerk.calls().isEmpty());
        // The server's log would show a password sent in clear in a URL or a log line of ours.
        QVERIFY(!generalLog().contains(Password));
    }

    // The file holds the header row and the lines, each after its section line, in Big5
    // with CR LF; RNo does not appear.
    void writesThePurchaseOrderFile()
    {
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 2);
        // Calls GenPOFile directly, so no FTP server is needed.
        QVERIFY(exchange::GenPOFile(dat(), u"PO240305SA01-1.txt"_qs, u"240305SA01-1"_qs).ok());

        // Dates are written quoted as yyyy/MM/dd HH:mm:ss; the ship date, stored as a date, comes
        // out at midnight.
        const QString ordered = u"'2024/03/04 09:15:00'"_qs;
        const QString shipped = u"'2024/03/05 00:00:00'"_qs;
        // The values follow PO_H's column order: unset text columns are '', unset numbers are 0,
        // and UpdDate is NULL.
        const QStringList header = {u"'A01'"_qs,   u"'1'"_qs,  u"'240305SA01-1'"_qs,
                                    ordered,       u"''"_qs,   u"'O''Neil'"_qs,
                                    u"''"_qs,      u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"'SO'"_qs, shipped,
                                    u"'08:00'"_qs, u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"0"_qs,    u"0"_qs,
                                    u"125.5"_qs,   u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"''"_qs,   u"''"_qs,
                                    u"''"_qs,      u"''"_qs,   u"'A01'"_qs,
                                    ordered,       u"NULL"_qs};
        // Guards that the literal list matches the 35 column names in the expected text.
        QCOMPARE(header.size(), 35);
        // Rebuilds addOrder's values for line n; line(2), for example, has ListNo 2, Qty 4 and Amt
        // 100.
        const auto line = [&](int n) {
            return QStringList{u"'A01'"_qs,
                               u"'1'"_qs,
                               u"'240305SA01-1'"_qs,
                               ordered,
                               u"''"_qs,
                               shipped,
                               u"'08:00'"_qs,
                               u"'SO'"_qs,
                               QString::number(n),
                               u"1"_qs,
                               u"'麵包'"_qs,
                               u"'菠蘿麵包'"_qs,
                               u"25"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               QString::number(2 * n),
                               QString::number(50 * n),
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"''"_qs,
                               u"'A01'"_qs,
                               ordered,
                               u"NULL"_qs}
                .join(u',');
        };
        const QString expected =
            u"TABLECSV_PO_H\r\n"
            u"SourceID,OrderType,OrderNo,OrderDate,AreaCode,CustName,VIPNo,Addr,TEL1,TEL2,UBNo,INVCustName,"
            u"INVType,PayType,ShipDate,ShipTime,ShipCustName,ShipAddr,ShipTerm,ShipTEL1,ShipTEL2,Discount,"
            u"MiscAmt,PayedAmt,Amt,INVMark,ClearMark,Status,Remark,POSID,UserID,UpdUserID,StoreID,FileDate,"
            u"UpdDate\r\n"_qs +
            header.join(u',') + u"\r\n" + u"TABLECSV_PO_I\r\n" +
            u"SourceID,OrderType,OrderNo,OrderDate,AreaCode,ShipDate,ShipTime,PayType,ListNo,TypeNo,TypeName,"
            u"ItemName,Price,PriceType,PriceCap,Qty,Amt,KPType,ItemType,ItemCode,DelMark,Remark,POSID,UserID,"
            u"UpdUserID,StoreID,FileDate,UpdDate\r\n" +
            line(1) + u"\r\n" + line(2) + u"\r\n";
        const QByteArray written = readAll(dat() + u"/PO240305SA01-1.txt");
        // Compares the content after decoding it from ANSI.
        QCOMPARE(platform::fromAnsi(written), expected);
        // Checks the raw bytes, so a UTF-8 file would fail here even if it decoded to the same
        // text.
        QVERIFY(written.contains(platform::toAnsi(u"'菠蘿麵包'")));
        QVERIFY(!written.contains(QByteArray("RNo")));
    }

    void orderWithoutLinesHasOnlyTheHeaderSection()
    {
        // No server is started; only the file left in the working folder is read.
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 0);
        exchange::cmdSendJVX(page());
        const QString written = platform::fromAnsi(readAll(dat() + u"/PO240305SA01-1.txt"));
        const QStringList lines = written.split(u"\r\n"_qs);
        QCOMPARE(lines.size(), 4); // section, names, the header row, and the end of the last line
        QCOMPARE(lines[0], u"TABLECSV_PO_H"_qs);
        QVERIFY(!written.contains(u"TABLECSV_PO_I"));
    }

    // A purchase-order file that could not be written whole (a full disk cut it or left it
    // empty, or the query of its lines failed) is not sent, nor any part of it: its batch is
    // told as failed with the reason, and the orders written whole go up as usual.
    void fileNotWrittenWholeIsNotSent_data()
    {
        QTest::addColumn<int>("fileSizeLimit"); // bytes; -1 for none
        QTest::addColumn<bool>("linesTableGone");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("reason");
        // The 8192-byte limit stops the 120-line first order while the one-line second order still
        // fits.
        QTest::newRow("disk full in the lines")
            << 8192 << false << QStringList{u"PO240305SA01-2.txt"_qs} << u"File too large"_qs;
        // A limit of 0 stops both files at their first byte, so nothing is sent.
        QTest::newRow("disk full at the first byte") << 0 << false << QStringList() << u"File too large"_qs;
        // Renaming PO_I later in the test makes the lines query fail for both orders.
        QTest::newRow("query of the lines fails") << -1 << true << QStringList() << u"no such table"_qs;
    }
    void fileNotWrittenWholeIsNotSent()
    {
        QFETCH(int, fileSizeLimit);
        QFETCH(bool, linesTableGone);
        QFETCH(QStringList, sent);
        QFETCH(QString, reason);
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        // 120 lines make this order's file far larger than the 8192-byte limit.
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 120);
        addOrder(u"240305SA01-2"_qs, ShipDay, u"12:00"_qs, 1);
        if (linesTableGone)
            db::gConn->execute(u"ALTER TABLE PO_I RENAME TO PO_I_gone"_qs);
        {
            // Held in an optional so the limit exists only in rows that ask for it, and its scope
            // ends before the checks list folders.
            std::optional<FileSizeLimit> limit;
            if (fileSizeLimit >= 0)
                QVERIFY(limit.emplace(rlim_t(fileSizeLimit)).ok());
            exchange::cmdSendJVX(page());
        }

        QCOMPARE(m_server->stored(), sent);
        QCOMPARE(filesIn(sendDir()), sent);
        QCOMPARE(filesIn(logFolder()), sent);
        // Nothing cut is left in the working folder to be taken for the order later.
        QCOMPARE(filesIn(dat()), QStringList());
        // One outcome is reported per order, whether it was uploaded or not.
        QCOMPARE(m_outcomes.size(), 2);
        for (const exchange::PoFileOutcome& outcome : m_outcomes) {
            // Builds the file name the send derives from the order number.
            const QString fileName = u"PO" + outcome.orderNo + u".txt";
            QCOMPARE(outcome.uploaded, sent.contains(fileName));
            if (!outcome.uploaded) {
                QVERIFY2(outcome.failure.contains(fileName) && outcome.failure.contains(reason),
                         qPrintable(outcome.failure));
                // The single status line lists every failure.
                QVERIFY2(m_statuses.value(0).contains(outcome.failure), qPrintable(m_statuses.value(0)));
            }
        }
        QCOMPARE(m_statuses.size(), 1);
        QVERIFY2(m_statuses.first().startsWith(u"以下檔案無法產生, 未傳送:\r\n"_qs),
                 qPrintable(m_statuses.first()));
        // The clerk is shown that same status text.
        QCOMPARE(sureMessages(), shown(m_statuses.first()));
    }

    // A server that takes the upload but will not rename it: the file never appears there
    // under its name, the clerk is told, and the batch stays failed with its file kept.
    void refusedRenameKeepsTheBatchFailed()
    {
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer(u"elradmwMT"_qs)); // every right but "f", the rename
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);

        exchange::cmdSendJVX(page());

        const QString file = u"PO240305SA01-1.txt"_qs;
        const QString message = u"FTP伺服器不允許更名, 檔案未傳送完成:"_qs + file;
        QCOMPARE(sureMessages(), shown(message));
        QCOMPARE(m_statuses, QStringList{message});
        QVERIFY(generalLog().contains(u" => " + message + u"\r\n"));
        const QStringList onServer = filesIn(sendDir());
        QCOMPARE(onServer.size(), 1);
        // The file on the server carries neither the PO prefix nor the .txt suffix, which shows
        // the upload goes under another name and only the refused rename would give it its own.
        QVERIFY2(!onServer.first().startsWith(u"PO"_qs) && !onServer.first().endsWith(u".txt"_qs),
                 qPrintable(onServer.first()));
        // The file stays in the working folder for a later send, and nothing goes to LOG.
        QCOMPARE(filesIn(dat()), QStringList{file});
        QCOMPARE(filesIn(logFolder()), QStringList());
        QCOMPARE(m_outcomes.size(), 1);
        QVERIFY(!m_outcomes.first().uploaded);
        QCOMPARE(m_outcomes.first().failure, message);
    }

    // The copy in LOG is whole before it replaces the copy of an earlier send: a copy that
    // fails (here at a file-size limit) leaves both the earlier copy and the sent file.
    void failedLogCopyKeepsTheEarlierCopy()
    {
        const QString name = u"PO240305SA01-1.txt"_qs;
        const QByteArray earlier = "TABLECSV_PO_H\r\nearlier send\r\n";
        // The 4096-byte file cannot be copied under the 1024-byte limit set below, while the
        // earlier copy already exists.
        const QByteArray sent(4096, 'x');
        QVERIFY(writeFile(logFolder() + u'/' + name, earlier));
        QVERIFY(writeFile(dat() + u'/' + name, sent));
        {
            FileSizeLimit limit(1024);
            QVERIFY(limit.ok());
            const platform::FileWrite moved = exchange::moveToLog(dat(), name);
            QVERIFY(!moved.ok());
            QVERIFY2(moved.failure.contains(name), qPrintable(moved.failure));
        }
        // After the failed copy, LOG holds only the earlier copy, with no partial file beside it,
        // and the working copy is untouched.
        QCOMPARE(readAll(logFolder() + u'/' + name), earlier);
        QCOMPARE(readAll(dat() + u'/' + name), sent);
        QCOMPARE(filesIn(logFolder()), QStringList{name});

        // Without the limit the move succeeds: the new copy replaces the earlier one and the
        // working copy goes.
        QVERIFY(exchange::moveToLog(dat(), name).ok());
        QCOMPARE(readAll(logFolder() + u'/' + name), sent);
        QCOMPARE(filesIn(logFolder()), QStringList{name});
        QCOMPARE(filesIn(dat()), QStringList());
    }

    // Every failure of the upload: the message shown and logged, nothing stored, the files
    // kept for the next send, which then goes through.
    void failedUploadKeepsTheFilesForTheNextSend_data()
    {
        // The columns are the setting to break, its bad value, the message expected, and the last
        // progress line expected.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastStep");
        const QString login = u"登入FTP: 127.0.0.1/clerk"_qs;
        QTest::newRow("wrong password")
            << u"FtpPassword"_qs << u"wrong"_qs << u"無法登入FTP:127.0.0.1/clerk"_qs << login;
        // "down" is a marker that the test body replaces with a real port.
        QTest::newRow("server down") << u"FtpPort"_qs << u"down"_qs << u"無法登入FTP:127.0.0.1/clerk"_qs
                                     << login;
        QTest::newRow("missing folder") << u"SendDir"_qs << u"NoSuchDir"_qs
                                        << u"無法CD到上傳目錄:NoSuchDir"_qs << u"切換上傳目錄: NoSuchDir"_qs;
        // 70000 lies outside the 16-bit port range and gets the same login message.
        QTest::newRow("port out of range")
            << u"FtpPort"_qs << u"70000"_qs << u"無法登入FTP:127.0.0.1/clerk"_qs << login;
    }
    void failedUploadKeepsTheFilesForTheNextSend()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, lastStep);
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        QString badValue = value;
        if (value == u"down") {
            // A port nobody listens on: the server's own, once it is gone.
            badValue = QString::number(m_server->port());
            m_server->stop();
        }
        // Read after startServer wrote the setting, so the good value can be restored for the
        // second send.
        const QString goodValue = platform::Settings::get(u"ZNSENDJVX"_qs, u"FTP"_qs, key);
        setFtp(key, badValue);
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);
        addOrder(u"240305SA01-2"_qs, ShipDay, u"12:00"_qs, 1);

        exchange::cmdSendJVX(page());

        const QStringList files = {u"PO240305SA01-1.txt"_qs, u"PO240305SA01-2.txt"_qs};
        QCOMPARE(sureMessages(), shown(message));
        QCOMPARE(common::gMsgText, message);
        QVERIFY(generalLog().contains(u" => " + message + u"\r\n"));
        QVERIFY(!generalLog().contains(Password));
        QCOMPARE(filesIn(sendDir()), QStringList());
        QCOMPARE(filesIn(dat()), files);
        QCOMPARE(filesIn(logFolder()), QStringList());
        // The step that failed was shown while it ran, and the failure after it.
        QCOMPARE(m_progress.constLast(), lastStep);
        QCOMPARE(m_statuses, QStringList{message});
        // The stopped server cannot take a second send.
        if (value == u"down")
            return;

        // With the setting restored, the next send uploads both kept files and moves them to LOG.
        setFtp(key, goodValue);
        m_statuses.clear();
        exchange::cmdSendJVX(page());
        QCOMPARE(filesIn(sendDir()), files);
        QCOMPARE(filesIn(logFolder()), files);
        QCOMPARE(filesIn(dat()), QStringList());
        QCOMPARE(m_statuses, QStringList{u"檔案傳送完畢"_qs});
    }

    // A server that takes the connection and never answers: the send ends with the login
    // message once the time-out has run, instead of hanging.
    void stalledServerEndsWithinTheTimeout()
    {
        // Accepts connections but never sends a reply, so the login can only end through the
        // time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        setFtp(u"FtpHostIP"_qs, u"127.0.0.1"_qs);
        setFtp(u"FtpPort"_qs, QString::number(silent.serverPort()));
        setFtp(u"FtpUserName"_qs, User);
        setFtp(u"SendDir"_qs, u"SendDir"_qs);
        // A 2 s time-out: the lower bound of 1500 ms shows the send waited, and the upper bound of
        // 30000 ms shows it stopped.
        setFtp(u"FtpTimeout"_qs, u"2"_qs);
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);

        QElapsedTimer clock;
        clock.start();
        exchange::cmdSendJVX(page());
        QVERIFY2(clock.elapsed() >= 1500, "the send gave up before the time-out");
        QVERIFY2(clock.elapsed() < 30000, "the send did not end at the time-out");
        QCOMPARE(sureMessages(), shown(u"無法登入FTP:127.0.0.1/clerk"_qs));
        QCOMPARE(filesIn(dat()), QStringList{u"PO240305SA01-1.txt"_qs});
    }

    // At head office the files are written into FTPDIR/StoreDD two levels above the program,
    // made when missing, and nothing is uploaded (no FTP server is even configured): the status
    // line says where the files are and that none went over FTP, rather than nothing at all.
    void headOfficeKeepsTheFilesInFtpdir_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("StoreDD there") << true;
        QTest::newRow("StoreDD not made yet") << false;
    }
    void headOfficeKeepsTheFilesInFtpdir()
    {
        QFETCH(bool, folderThere);
        // Two levels above the sandbox folder, outside it.
        const QString storeDD = m_world->sandbox.path(u"../../FTPDIR/StoreDD"_qs);
        if (folderThere)
            QVERIFY(QDir().mkpath(storeDD));
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);
        // The menu title JVX selects head office.
        exchange::cmdSendJVX(page({}, u"JVX"_qs));
        QCOMPARE(filesIn(storeDD), QStringList{u"PO240305SA01-1.txt"_qs});
        QCOMPARE(filesIn(dat()), QStringList());
        QVERIFY(m_world->clerk.calls().isEmpty());
        QVERIFY(m_progress.isEmpty());
        QCOMPARE(m_statuses,
                 QStringList{u"總部作業,訂單檔不上傳FTP,已存放於:"_qs + QDir::cleanPath(storeDD)});
        QVERIFY(generalLog().isEmpty());
        // Removes FTPDIR because it lies outside the sandbox; without this, the "not made yet" row
        // would find the folder already made.
        QDir(m_world->sandbox.path(u"../../FTPDIR"_qs)).removeRecursively();
    }

    void workingFolderRule_data()
    {
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<QString>("folder");
        // A save path is trimmed and used as it is.
        QTest::newRow("save folder set") << u" /srv/orders "_qs << u"JVX"_qs << u"/srv/orders"_qs;
        // At head office and at a store, the result is the program folder joined with a relative
        // part, not cleaned.
        QTest::newRow("head office") << u""_qs << u"JVX"_qs << u"/opt/zoze/../../FTPDIR/StoreDD"_qs;
        // The title is compared case-sensitively, so jvx counts as a store.
        QTest::newRow("title in lower case is a store") << u""_qs << u"jvx"_qs << u"/opt/zoze/../DAT"_qs;
        QTest::newRow("store") << u""_qs << u"ZOZE"_qs << u"/opt/zoze/../DAT"_qs;
    }
    void workingFolderRule()
    {
        QFETCH(QString, savePath);
        QFETCH(QString, menuTitle);
        QFETCH(QString, folder);
        // A fixed program folder makes each expected path a plain string.
        platform::setProgramFolder(u"/opt/zoze"_qs);
        QCOMPARE(exchange::workingFolder(savePath, menuTitle), folder);
    }

    void missingWorkingFolderIsToldAndLogged()
    {
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);
        const QString missing = m_world->sandbox.path(u"no-such-folder"_qs);
        exchange::cmdSendJVX(page(missing));
        const QString message = u"檔案轉出目錄不存在:" + missing;
        QCOMPARE(sureMessages(), shown(message));
        QVERIFY(generalLog().contains(message));
        // Nothing is written to DAT either.
        QCOMPARE(filesIn(dat()), QStringList());
    }

    // The server dropped the store database's connection since the last read: the send opens
    // it again, as a save does, instead of failing until the program restarts.
    void sendOpensALostConnectionAgain()
    {
        ZOZE_REQUIRE_POSTGRES();
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        const demostore::PgTestDatabase store(*demostore::PgServer::fromEnvironment());
        QVERIFY(db::basADODB::ConnectADO(store.connectionString(), db::gConn));
        db::basADODB::SetDBType();
        QVERIFY(db::CheckPO_H(*db::gConn));
        QVERIFY(db::CheckPO_I(*db::gConn));
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 2);
        // The server process serving the global connection.
        const QString backend = db::gConn->execute(u"SELECT pg_backend_pid()"_qs).value(0).toString();
        platform::Db other;
        other.open(store.connectionString(), 10);
        // Ends that process from a second connection, so the next query on db::gConn meets a dead
        // connection.
        other.execute(u"SELECT pg_terminate_backend("_qs + backend + u')');

        exchange::cmdSendJVX(page());

        QCOMPARE(m_server->stored(), QStringList{u"PO240305SA01-1.txt"_qs});
        QCOMPARE(m_statuses, QStringList{u"檔案傳送完畢"_qs});
        QVERIFY(m_world->clerk.calls().isEmpty());
    }

    void noOrderForTheDayDoesNothing()
    {
        // The only order ships on another day, so there is nothing to send, tell or log.
        addOrder(u"240306SA01-1"_qs, u"2024/03/06"_qs, u"08:00"_qs, 1);
        exchange::cmdSendJVX(page());
        QVERIFY(m_world->clerk.calls().isEmpty());
        QCOMPARE(filesIn(dat()), QStringList());
        QVERIFY(generalLog().isEmpty());
    }

    // An order number that would put its file outside the working folder is refused with a
    // message; the orders after it are still written and sent.
    void orderNumberLeavingTheFolderIsRefused()
    {
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        // This order ships earliest, so it is refused first and the next order must still go
        // through.
        addOrder(u"../../evil-1"_qs, ShipDay, u"07:00"_qs, 1);
        addOrder(u"240305SA01-2"_qs, ShipDay, u"12:00"_qs, 1);
        exchange::cmdSendJVX(page());
        const QString refusal = u"訂單號碼含有路徑字元, 不產生檔案:../../evil-1"_qs;
        QCOMPARE(sureMessages(), shown(refusal));
        QVERIFY(generalLog().contains(refusal));
        QCOMPARE(m_server->stored(), QStringList{u"PO240305SA01-2.txt"_qs});
        QCOMPARE(filesIn(logFolder()), QStringList{u"PO240305SA01-2.txt"_qs});
        // Neither of the places above the sandbox where such a file could land exists.
        QVERIFY(!QFile::exists(m_world->sandbox.path(u"../../../evil-1.txt"_qs)));
        QVERIFY(!QFile::exists(m_world->sandbox.path(u"../evil-1.txt"_qs)));
        QCOMPARE(m_statuses, QStringList{u"檔案傳送完畢"_qs});
    }

    // Without the LOG folder the copy fails and the sent file stays where it was; the clerk
    // and the general log are told which files stayed.
    void fileStaysWhenTheCopyToLogFails()
    {
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        // Without the LOG folder, every copy into it fails.
        QVERIFY(QDir(logFolder()).removeRecursively());
        addOrder(u"240305SA01-1"_qs, ShipDay, u"08:00"_qs, 1);
        addOrder(u"240305SA01-2"_qs, ShipDay, u"12:00"_qs, 1);
        exchange::cmdSendJVX(page());
        const QStringList files = {u"PO240305SA01-1.txt"_qs, u"PO240305SA01-2.txt"_qs};
        QCOMPARE(filesIn(sendDir()), files);
        QCOMPARE(filesIn(dat()), files);
        // The message lists each file on its own line.
        const QString message = u"檔案已傳送, 但以下檔案無法移到LOG目錄:\r\n"_qs + files.join(u"\r\n"_qs);
        QCOMPARE(sureMessages(), shown(message));
        QCOMPARE(m_statuses, QStringList{message});
        QVERIFY(generalLog().contains(message));
    }

    // The clerk's way: save in the store, agree to send; the window takes no input while the
    // send runs (the failure message comes up over a disabled window) and takes it again after.
    void savingOffersTheSendAndTheWindowComesBack_data()
    {
        QTest::addColumn<bool>("loginRefused");
        QTest::newRow("sent") << false;
        QTest::newRow("login refused") << true;
    }
    void savingOffersTheSendAndTheWindowComesBack()
    {
        QFETCH(bool, loginRefused);
        // Drops the test's connection so the window connects with its own settings.
        db::gConn.reset();
        ZOZE_REQUIRE_FTP_SERVER();
        QVERIFY(startServer());
        if (loginRefused)
            setFtp(u"FtpPassword"_qs, u"wrong"_qs);
        const testsupport::ProgramSandbox& sandbox = m_world->sandbox;
        // Makes the window run as store ZOZE against a freshly created demo SQLite store.
        sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
        sandbox.setSetting(u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs,
                           demostore::createSqliteStore(sandbox.path(u"demo.db"_qs)));
        WatchingClerk clerk;
        // Installed for the whole program; restored to the world's clerk at the end of the test.
        common::setClerk(&clerk);
        app::fmZOZE window;
        clerk.window = &window;
        window.InitFrom();
        QVERIFY(window.DBConnected());
        platform::FlexGrid& grid = testsupport::grid(window, u"fgOrder"_qs);
        // Skips the type rows at the top to reach the first order row.
        int row = 1;
        while (row < grid.rows() && order::isTypeRow(grid, row))
            ++row;
        // Every batch ordered, so that the posting asks nothing about empty ones.
        for (int n = 1; n <= order::batchCount(grid); ++n)
            grid.setTextMatrix(row, order::batchColumn(n), u"3"_qs);
        QTest::mouseClick(&control<QPushButton>(window, u"cmdSaveOrder"_qs), Qt::LeftButton);

        QStringList orderNos;
        // The expected file names come from the orders that the save wrote for the window's order
        // date.
        db::gSQL = u"Select orderno from po_h where shipdate = "_qs +
                   db::basADODB::QuotDate(control<QLineEdit>(window, u"txtOrderDate"_qs).text()) +
                   u" Order by ShipTime";
        for (platform::Recordset records = db::basADODB::Execute(db::gSQL); !records.eof();
             records.moveNext())
            orderNos << u"PO" + db::basADODB::fieldText(records.value(u"orderno"_qs)) + u".txt";
        QVERIFY(!orderNos.isEmpty());
        // The first message is always the offer to send.
        QCOMPARE(clerk.calls(ScriptedClerk::Kind::SureShowMsg).first().message,
                 u"是否要將訂貨/生產資料回傳總公司?"_qs);
        if (loginRefused) {
            QCOMPARE(clerk.calls(ScriptedClerk::Kind::SureShowMsg).last().message,
                     u"無法登入FTP:127.0.0.1/clerk"_qs);
            // The offer came over an enabled window, and the login failure over a disabled one.
            QCOMPARE(clerk.enabledAtMessage, QList<bool>({true, false}));
            QCOMPARE(filesIn(dat()), orderNos);
        } else {
            // On success the offer is the only message.
            QCOMPARE(clerk.count(ScriptedClerk::Kind::SureShowMsg), 1);
            QCOMPARE(filesIn(sendDir()), orderNos);
            QCOMPARE(testsupport::statusLine(window), u"檔案傳送完畢"_qs);
        }
        // In both rows the window takes input again once the send ends.
        QVERIFY(window.isEnabled());
        // The order page tells each batch's upload, and a file still waiting in the working
        // folder for the next send.
        const QString result = loginRefused ? u"傳送失敗 "_qs : u"已上傳 "_qs;
        const auto lines = [&window] {
            return control<QLabel>(window, u"lblSendStatus"_qs).text().split(u'\n');
        };
        // QTRY_ keeps polling with the event loop running, so the label may be filled after the
        // click returns.
        QTRY_COMPARE(lines().size(), order::batchCount(grid));
        QTRY_VERIFY2(lines().constFirst().startsWith(u"批次1: "_qs + result),
                     qPrintable(lines().join(u" | "_qs)));
        for (int n = 1; n <= order::batchCount(grid); ++n) {
            const QString line = lines()[n - 1];
            QVERIFY2(line.startsWith(u"批次%1: "_qs.arg(n) + result), qPrintable(line));
            QCOMPARE(line.contains(u", 檔案仍在工作目錄: PO"_qs), loginRefused);
            // A failed batch names its waiting file, which ends in -n.txt for batch n.
            QCOMPARE(line.endsWith(u"-%1.txt"_qs.arg(n)), loginRefused);
        }
        common::setClerk(&m_world->clerk);
    }
};

QTEST_MAIN(TestFtpSend)
#include "tst_ftpsend.moc"
