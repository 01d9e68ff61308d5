/*
 * Runs the program's host exchange end to end against a simulated host started as a separate
 * process. Each test starts a HostProcess with capture or fault arguments, writes its port into
 * the program's settings with pointAt, and runs a command through a Client's HostSession. Results
 * are read from three places: the messages the scripted clerk records by kind, the bytes the host
 * captures to a file in the test's temporary directory, and the grids or files the command fills.
 * init rebuilds the TestWorld and the temporary directory for each test function, so settings and
 * files of one test are not seen by the next.
 */
#include "common/basBase.h"
#include "exchange/HostSession.h"
#include "exchange/OrderSend.h"
#include "exchange/ProductDownload.h"
#include "exchange/basSOCKET.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/HostProcess.h"
#include "support/OrderPageFixture.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>
#include <functional>

using testsupport::HostProcess;
using Kind = ScriptedClerk::Kind;

namespace {

// Every simulated host is reached at this address; ConnectProfile takes the port from the setting
// pointAt writes.
const QString Loopback = QStringLiteral("127.0.0.1");
// The default login password: a host started without --password accepts it, and the captured login
// frame carries it right after the status, as in JVX TCPCNT004826.
const QString Password = QStringLiteral("4826");

// A client of the simulated host: the socket and the session the window would own.
struct Client {
    QTcpSocket socket;
    // Built from the socket's address, so socket must stay declared first, since members are
    // constructed in declaration order.
    exchange::HostSession session{&socket};

    // Returns ConnectProfile's result; the login test expects it to agree with
    // session.state().loggedIn afterwards.
    bool connect(int profile = exchange::JvxProfile, const QString& password = Password)
    {
        return exchange::basSOCKET::ConnectProfile(session, profile, Loopback, password);
    }
};

// The order send of the fixture's grid through the client's session.
exchange::OrderSendInput orderSend(const QString& orderDate, const QString& storeCode,
                                   testsupport::OrderPageFixture& fixture, Client& client,
                                   std::function<bool()> connect)
{
    // The input keeps raw pointers to the fixture's grid and the client's session, so both must
    // outlive the cmdSend call it is given to; batches and batchDone keep their defaults, and
    // tests that need them set them on the returned copy.
    exchange::OrderSendInput input;
    input.orderDate = orderDate;
    input.storeCode = storeCode;
    input.grid = &fixture.grid();
    input.session = &client.session;
    // cmdSend logs in through this callback; the tests pass a lambda over the same client, so
    // every login, including one after a lost connection, uses the same socket and session.
    input.connectHeadOffice = std::move(connect);
    return input;
}

QStringList messages(const ScriptedClerk& clerk, Kind kind)
{
    // Texts come in the order clerk.calls gives them, so comparing with a QStringList checks count
    // and order as well as wording.
    QStringList texts;
    for (const ScriptedClerk::Call& call : clerk.calls(kind))
        texts.append(call.message);
    return texts;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, as when the host captured nothing, reads as an empty array
    // instead of failing the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper only; the calling test goes on after a failed open, with
    // the failure already recorded.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestHostExchange : public QObject {
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup; holds the settings sandbox and the scripted clerk
    // every test reads.
    std::unique_ptr<testsupport::TestWorld> m_world;
    // Holds a test's captures, order files, catalogue and database; QTemporaryDir deletes it with
    // its contents when reset in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid only between init and cleanup, while m_dir exists.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The program reaches the simulated host through the port settings of its profiles.
    void pointAt(const HostProcess& host, int profile = exchange::JvxProfile)
    {
        // Any profile other than JvxProfile writes RU35HostPort; both keys sit under the same two
        // leading names, and the value is the port the host process reports as text.
        m_world->sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs,
                                    profile == exchange::JvxProfile ? u"JVXHostPort"_qs : u"RU35HostPort"_qs,
                                    host.portText());
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<testsupport::TestWorld>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_world.reset();
        m_dir.reset();
    }

    void login_data()
    {
        // Each row starts the host with hostArguments; the --fault pair with --fault-on TCPCNT
        // aims the fault at the login reply.
        QTest::addColumn<QStringList>("hostArguments");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("errorBox");
        // Marks rows whose login can only end by waiting out its whole limit, which login checks
        // from the elapsed time.
        QTest::addColumn<bool>("waitsTheFullLimit");

        QTest::newRow("accepted") << QStringList{} << true << QString() << false;
        QTest::newRow("lower-case reply logs in")
            << QStringList{u"--fault"_qs, u"lowercase"_qs, u"--fault-on"_qs, u"TCPCNT"_qs} << true
            << QString() << false;
        // A refusal that carries the host's text shows that text in one MsgBox and returns at
        // once, well under 4000 ms.
        QTest::newRow("refused: the host's text, false at once")
            << QStringList{u"--password"_qs, u"1111"_qs} << false << u"登入密碼錯誤"_qs << false;
        // garbage and silent both leave no text to show, so no MsgBox, and both are expected to
        // wait the full limit before returning false.
        QTest::newRow("refused without text: nothing shown")
            << QStringList{u"--fault"_qs, u"garbage"_qs, u"--fault-on"_qs, u"TCPCNT"_qs} << false << QString()
            << true;
        QTest::newRow("no answer: false after the 50 steps")
            << QStringList{u"--fault"_qs, u"silent"_qs, u"--fault-on"_qs, u"TCPCNT"_qs} << false << QString()
            << true;
    }

    void login()
    {
        QFETCH(QStringList, hostArguments);
        QFETCH(bool, loggedIn);
        QFETCH(QString, errorBox);
        QFETCH(bool, waitsTheFullLimit);

        HostProcess host(hostArguments);
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        Client client;
        QElapsedTimer clock;
        clock.start();
        // Only the login is timed, from just before connect to just after it returns.
        QCOMPARE(client.connect(), loggedIn);
        const qint64 elapsed = clock.elapsed();

        QCOMPARE(client.session.state().loggedIn, loggedIn);
        // Only the refusal with text gives a MsgBox, exactly one; every other row gives none.
        QCOMPARE(messages(m_world->clerk, Kind::MsgBox),
                 errorBox.isEmpty() ? QStringList() : QStringList{errorBox});
        // 4900 ms sits just under the full limit, and 4000 ms keeps an immediate answer clearly
        // apart from it.
        if (waitsTheFullLimit)
            QVERIFY2(elapsed >= 4900, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < 4000, qPrintable(QString::number(elapsed)));
    }

    void loginToAClosedPortFails()
    {
        // Port 1 is written directly and no host is started, so the connection attempt itself
        // fails.
        m_world->sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"JVXHostPort"_qs, u"1"_qs);
        Client client;
        QVERIFY(!client.connect());
        // The failure reaches the program's global message text with this prefix; the rest of the
        // text is not checked.
        QVERIFY(common::gMsgText.startsWith(u"WinsockERROR: "_qs));
    }

    void threeBatchOrderIsSentPieceByPiece()
    {
        // --orders names the directory where the batch files checked at the end appear; --capture
        // records every byte the program sends.
        HostProcess host({u"--orders"_qs, path(u"orders"_qs), u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);

        // Three batches, so addProduct takes one quantity per batch in batch order.
        testsupport::OrderPageFixture fixture(3);
        fixture.addType(u"吐司"_qs);
        // Toast quantities 3, blank and 3.5; its price is overwritten with 45.50, which the frame
        // must send as 45.5.
        const int toast =
            fixture.addProduct(u"10"_qs, u"吐司"_qs, u"許功吐司"_qs, {u"3"_qs, u""_qs, u"3.5"_qs});
        fixture.grid().setTextMatrix(toast, order::col::Price1, u"45.50"_qs);
        // Grain quantities -1, 0 and abc, with padding around its name: batch 1 sends -1 under the
        // trimmed name, while 0 and the non-number abc keep grain out of batches 2 and 3.
        const int grain =
            fixture.addProduct(u"10"_qs, u"吐司"_qs, u"雜糧"_qs, {u"-1"_qs, u"0"_qs, u"abc"_qs});
        fixture.grid().setTextMatrix(grain, order::col::ItemName, u"  雜糧 "_qs);
        fixture.addType(u"蛋糕"_qs);
        // Cake is filled only in batch 3, so batch 2 has no quantity on any row; the two products
        // without a set price go out at 50.
        fixture.addProduct(u"20"_qs, u"蛋糕"_qs, u"起司蛋糕"_qs, {u""_qs, u""_qs, u"2"_qs});

        Client client;
        exchange::OrderSendInput input;
        input.orderDate = u"2024/03/05"_qs;
        // A padded store code, expected trimmed to 001 in every header and item segment.
        input.storeCode = u" 001 "_qs;
        input.grid = &fixture.grid();
        input.session = &client.session;
        input.connectHeadOffice = [&client] { return client.connect(); };
        // The capture holds a single login, so both order frames go over the same connection.
        exchange::cmdSend(input);

        // Worked through: batch 1 holds toast 3 and grain -1, batch 2 holds nothing, and batch 3
        // holds toast 3.5 and cake 2. Each sent batch is one UPDPOD frame made of the header
        // segment, its item segments and the end mark.
        const QString expected = u"JVX TCPCNT004826\x03"
                                 u"JVX UPDPOD00001\t2024/03/05\t-1;"
                                 u"10\t吐司\t許功吐司\t3\t售價\t45.5\tA1\t01\t001;"
                                 u"10\t吐司\t雜糧\t-1\t售價\t50\tA1\t01\t001;"
                                 u"\x03"
                                 u"JVX UPDPOD00001\t2024/03/05\t-3;"
                                 u"10\t吐司\t許功吐司\t3.5\t售價\t45.5\tA1\t01\t001;"
                                 u"20\t蛋糕\t起司蛋糕\t2\t售價\t50\tA1\t01\t001;"
                                 u"\x03"_qs;
        // Compared as bytes after toAnsi, so the frames must leave in the store code page, not as
        // UTF-8.
        QCOMPARE(readAll(path(u"capture.bin"_qs)), platform::toAnsi(expected));
        // One message per batch in batch order: the two sent batches name their file and an item
        // count of 2, and batch 2 gets the not-ordered notice with its label -2.
        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg),
                 (QStringList{u"批次訂單:240305S001-1.txt\r\n總部已收到 001 2024/03/05 第1批 共2項"_qs,
                              u"本批次未訂貨:-2"_qs,
                              u"批次訂單:240305S001-3.txt\r\n總部已收到 001 2024/03/05 第3批 共2項"_qs}));
        QVERIFY(QFile::exists(path(u"orders/001_20240305-1.txt"_qs)));
        // No file for batch 2 confirms that nothing of it reached the host.
        QVERIFY(!QFile::exists(path(u"orders/001_20240305-2.txt"_qs)));
        QVERIFY(QFile::exists(path(u"orders/001_20240305-3.txt"_qs)));
    }

    void cancellingQuantitiesSendNothing()
    {
        HostProcess host({u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        testsupport::OrderPageFixture fixture(1);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"白吐司"_qs, {u"2"_qs});
        // The only batch holds 2 and -2, which cancel out; the test expects no order frame for it.
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"雜糧"_qs, {u"-2"_qs});

        Client client;
        exchange::cmdSend(
            orderSend(u"2024/03/05"_qs, u"001"_qs, fixture, client, [&client] { return client.connect(); }));
        // The login still goes out before the batch is found empty, so the capture holds exactly
        // the login frame.
        QCOMPARE(readAll(path(u"capture.bin"_qs)), QByteArray("JVX TCPCNT004826\x03"));
        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg), QStringList{u"本批次未訂貨:-1"_qs});
    }

    void missingInputOrLoginStopsTheSend_data()
    {
        QTest::addColumn<QString>("orderDate");
        QTest::addColumn<QString>("storeCode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("timedMessage");
        QTest::addColumn<QString>("confirmation");

        // A date made only of spaces counts as missing.
        QTest::newRow("no order date")
            << u"  "_qs << u"001"_qs << Password << u"請輸入訂貨日期"_qs << QString();
        QTest::newRow("store code of blanks")
            << u"2024/03/05"_qs << u"   "_qs << Password << u"請先設定分店代號"_qs << QString();
        // With a refused login the send stops there and tells the clerk through a confirmation,
        // not a timed message.
        QTest::newRow("login refused")
            << u"2024/03/05"_qs << u"001"_qs << u"0000"_qs << QString() << u"無法與JVX主機連線"_qs;
    }

    void missingInputOrLoginStopsTheSend()
    {
        QFETCH(QString, orderDate);
        QFETCH(QString, storeCode);
        QFETCH(QString, password);
        QFETCH(QString, timedMessage);
        QFETCH(QString, confirmation);

        HostProcess host({u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        testsupport::OrderPageFixture fixture(1);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"白吐司"_qs, {u"2"_qs});
        Client client;
        exchange::cmdSend(orderSend(orderDate, storeCode, fixture, client,
                                    [&] { return client.connect(exchange::JvxProfile, password); }));

        // Each stop reports through exactly one of the two message kinds and leaves the other
        // empty.
        QCOMPARE(messages(m_world->clerk, Kind::MsgShowMsg),
                 timedMessage.isEmpty() ? QStringList() : QStringList{timedMessage});
        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg),
                 confirmation.isEmpty() ? QStringList() : QStringList{confirmation});
        // No order frame may reach the host in any row; a capture file that is absent reads as
        // empty and passes too.
        QVERIFY(!readAll(path(u"capture.bin"_qs)).contains("UPDPOD"));
    }

    // Head office answers in order: the first batch's reply comes after its 10 s, in the
    // second batch's wait. The first batch is failed, and the second goes out on a new
    // connection and gets its own reply, not the late one.
    void lateReplyFailsTheBatchAndTheNextGetsItsOwnReply()
    {
        // With --fault-count 1 only the first UPDPOD reply is slowed, past the wait the comment
        // above names.
        HostProcess host({u"--capture"_qs, path(u"capture.bin"_qs), u"--fault"_qs, u"slow=12"_qs,
                          u"--fault-on"_qs, u"UPDPOD"_qs, u"--fault-count"_qs, u"1"_qs});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        // Two batches of white toast: 2 in the first, 4 in the second.
        testsupport::OrderPageFixture fixture(2);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"白吐司"_qs, {u"2"_qs, u"4"_qs});
        Client client;
        exchange::cmdSend(
            orderSend(u"2024/03/05"_qs, u"001"_qs, fixture, client, [&client] { return client.connect(); }));

        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg),
                 (QStringList{u"傳送失敗:240305S001-1.txt\r\n主機沒有回覆"_qs,
                              u"批次訂單:240305S001-2.txt\r\n總部已收到 001 2024/03/05 第2批 共1項"_qs}));
        const QByteArray sent = readAll(path(u"capture.bin"_qs));
        // Two login frames show that batch 2 went out on a new connection.
        QCOMPARE(sent.count("JVX TCPCNT004826\x03"), 2);
        // The capture ends with that second login and batch 2 carrying 4, so nothing was sent
        // after it.
        QVERIFY(sent.endsWith(platform::toAnsi(u"JVX TCPCNT004826\x03JVX UPDPOD00001\t2024/03/05\t-2;"
                                               u"10\t吐司\t白吐司\t4\t售價\t50\tA1\t01\t001;\x03"_qs)));
    }

    // A two-batch order whose first batch meets a fault of head office: what the clerk is told
    // of each batch. Only a reply with status "00" is a sent batch.
    void batchOutcomes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("boxes");

        // Messages for batches the host acknowledged; failed is the start of a batch-1 failure,
        // finished by each row with its reason.
        const QString first = u"批次訂單:240305S001-1.txt\r\n總部已收到 001 2024/03/05 第1批 共1項"_qs;
        const QString second = u"批次訂單:240305S001-2.txt\r\n總部已收到 001 2024/03/05 第2批 共1項"_qs;
        const QString failed = u"傳送失敗:240305S001-1.txt\r\n"_qs;
        // A status other than 00 fails the batch and names the status, and the host's own text
        // also appears in a MsgBox.
        QTest::newRow("failure status")
            << u"status=22"_qs << QStringList{failed + u"主機回覆失敗(狀態 22)\r\n主機作業錯誤(22)", second}
            << QStringList{u"主機作業錯誤(22)"_qs};
        QTest::newRow("garbage") << u"garbage"_qs << QStringList{failed + u"主機回覆無法辨識", second}
                                 << QStringList{};
        QTest::newRow("dropped: the next batch on a new connection")
            << u"drop"_qs << QStringList{failed + u"連線中斷", second} << QStringList{};
        // The host's closing notice comes before the reply; the reply arrives while the notice's
        // window is open and must still count, so both batches are acknowledged.
        QTest::newRow("reply right after a closing notice, while its window is open")
            << u"tcpcls-first"_qs << QStringList{first, second}
            << QStringList{u"遠端TCP通訊服務程式已關閉"_qs};
        // 5000 bytes against the 1000-byte MaxReplyBytes that batchOutcomes sets, so the read
        // stops at the bound and fails the batch.
        QTest::newRow("reply that never ends: cut off at its bound")
            << u"oversized=5000"_qs << QStringList{failed + u"主機回傳資料過大", second} << QStringList{};
        // After a hang-up the remaining batch is not sent; it is named in a last message that
        // belongs to no reported outcome.
        QTest::newRow("hung up: the batch left is named")
            << u"hangup"_qs << QStringList{failed + u"連線中斷", u"以下批次未傳送:\r\n240305S001-2.txt"_qs}
            << QStringList{};
    }

    void batchOutcomes()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, boxes);

        HostProcess host(
            {u"--fault"_qs, fault, u"--fault-on"_qs, u"UPDPOD"_qs, u"--fault-count"_qs, u"1"_qs});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        // Far above an order reply, far below what the oversized row sends.
        m_world->sandbox.setSetting(u"ZOZE"_qs, u"System"_qs, u"MaxReplyBytes"_qs, u"1000"_qs);
        testsupport::OrderPageFixture fixture(2);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"白吐司"_qs, {u"2"_qs, u"4"_qs});
        // A window the host's reply opens stays open a while, with the events running, as the
        // clerk's does.
        m_world->clerk.setObserver([](const ScriptedClerk::Call& call) {
            // Each MsgBox holds the send for 1000 ms; only the failure-status and closing-notice
            // rows show one.
            if (call.kind == Kind::MsgBox)
                QTest::qWait(1000);
        });
        Client client;
        exchange::OrderSendInput input =
            orderSend(u"2024/03/05"_qs, u"001"_qs, fixture, client, [&client] { return client.connect(); });
        QStringList reported;
        // Records each batchDone call as the batch number, answered or failed, and the outcome
        // text, to compare with what the clerk was told.
        input.batchDone = [&reported](int batch, const exchange::BatchOutcome& outcome) {
            reported << QString::number(batch) + (outcome.answered ? u" answered: " : u" failed: ") +
                            outcome.text;
        };
        exchange::cmdSend(input);

        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg), shown);
        // Each batch that went out is reported as the clerk is told it, and none that did not.
        QStringList told;
        // told keeps each shown message without its first line, the file name. For the
        // failure-status row that leaves two lines, so reported[0] must be "1 failed: " followed
        // by those two lines.
        for (const QString& message : shown) {
            if (!message.startsWith(u"以下批次未傳送:"))
                told << message.section(u"\r\n"_qs, 1, -1);
        }
        // Fewer reports than shown messages would mean a sent batch went unreported; in the
        // hang-up row only one report is allowed, so batch 2 must not be reported.
        QCOMPARE(reported.size(), told.size());
        // Index i is taken as batch i + 1, so reports must come one per sent batch in batch order,
        // and "answered" must go with exactly the messages that start with the acknowledged
        // prefix.
        for (qsizetype i = 0; i < reported.size(); ++i)
            QCOMPARE(reported[i], QString::number(i + 1) +
                                      (shown[i].startsWith(u"批次訂單:") ? u" answered: " : u" failed: ") +
                                      told[i]);
        QCOMPARE(messages(m_world->clerk, Kind::MsgBox), boxes);
        // No part of a late, oversized or partial reply may stay buffered in the session after the
        // send.
        QVERIFY(client.session.pendingBytes().isEmpty());
    }

    // A send of some batches only: the others are passed over without a word, and a line
    // lost on the way names only the chosen batches it kept from head office.
    void chosenBatchesOnly_data()
    {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("sentLabels");
        QTest::newRow("answered")
            << QStringList()
            << QStringList{u"批次訂單:240305S001-1.txt\r\n總部已收到 001 2024/03/05 第1批 共1項"_qs,
                           u"批次訂單:240305S001-3.txt\r\n總部已收到 001 2024/03/05 第3批 共1項"_qs}
            << QStringList{u"-1"_qs, u"-3"_qs};
        // hangup applies to the first order frame, so batch 3 is left and named while the unchosen
        // batch 2 is not.
        QTest::newRow("hung up") << QStringList{u"--fault"_qs, u"hangup"_qs, u"--fault-on"_qs, u"UPDPOD"_qs}
                                 << QStringList{u"傳送失敗:240305S001-1.txt\r\n連線中斷"_qs,
                                                u"以下批次未傳送:\r\n240305S001-3.txt"_qs}
                                 << QStringList{u"-1"_qs};
    }
    void chosenBatchesOnly()
    {
        QFETCH(QStringList, fault);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, sentLabels);
        // fault is added after the capture arguments; the answered row adds nothing.
        HostProcess host(QStringList{u"--capture"_qs, path(u"capture.bin"_qs)} + fault);
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);
        testsupport::OrderPageFixture fixture(3);
        fixture.addType(u"吐司"_qs);
        fixture.addProduct(u"10"_qs, u"吐司"_qs, u"白吐司"_qs, {u"2"_qs, u"4"_qs, u"6"_qs});
        Client client;
        exchange::OrderSendInput input =
            orderSend(u"2024/03/05"_qs, u"001"_qs, fixture, client, [&client] { return client.connect(); });
        // Only batches 1 and 3 of the three are requested.
        input.batches = {1, 3};
        exchange::cmdSend(input);

        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg), shown);
        const QByteArray sent = readAll(path(u"capture.bin"_qs));
        // Each header ends with the date, a tab, its label and a semicolon, so this search tells
        // which batches reached the host: -2 must be absent in both rows, and -3 is absent after
        // the hang-up.
        for (const QString& label : {u"-1"_qs, u"-2"_qs, u"-3"_qs})
            QCOMPARE(sent.contains(platform::toAnsi(QString(u"2024/03/05\t"_qs + label + u';'))),
                     sentLabels.contains(label));
    }

    void productDownload_data()
    {
        QTest::addColumn<int>("products"); // -1: a list of the heading only
        QTest::addColumn<QStringList>("hostArguments");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("boxes");

        const QStringList none;
        // 5000 products stay well under the 2000000-byte MaxReplyBytes that productDownload sets.
        QTest::newRow("5000 products") << 5000 << none << Password << u"產品資料下載完成"_qs << none;
        // chunks=7 sends the same list in seven writes, which the download must join before
        // reading.
        QTest::newRow("5000 products in seven chunks") << 5000 << QStringList{u"--fault"_qs, u"chunks=7"_qs}
                                                       << Password << u"產品資料下載完成"_qs << none;
        QTest::newRow("closing notice after the list")
            << 20 << QStringList{u"--fault"_qs, u"tcpcls"_qs, u"--fault-on"_qs, u"DLMENU"_qs} << Password
            << u"產品資料下載完成"_qs << QStringList{u"遠端TCP通訊服務程式已關閉"_qs};
        // A list holding only its heading counts as a failed download.
        QTest::newRow("one record only") << -1 << none << Password << u"無法下載產品資料"_qs << none;
        QTest::newRow("failure status with text")
            << 20 << QStringList{u"--fault"_qs, u"status=12"_qs, u"--fault-on"_qs, u"DLMENU"_qs} << Password
            << u"JVX主機作業發生錯誤"_qs << QStringList{u"主機作業錯誤(12)"_qs};
        // An unreadable reply gets its own outcome text, different from no answer, and no MsgBox.
        QTest::newRow("garbage: no text")
            << 20 << QStringList{u"--fault"_qs, u"garbage"_qs, u"--fault-on"_qs, u"DLMENU"_qs} << Password
            << u"沒有收到主機回傳資料"_qs << none;
        // Only the waitFactor set in productDownload keeps this row from waiting the full time.
        QTest::newRow("no answer") << 20
                                   << QStringList{u"--fault"_qs, u"silent"_qs, u"--fault-on"_qs, u"DLMENU"_qs}
                                   << Password << u"無法下載產品資料"_qs << none;
        QTest::newRow("connection dropped")
            << 20 << QStringList{u"--fault"_qs, u"drop"_qs, u"--fault-on"_qs, u"DLMENU"_qs} << Password
            << u"無法下載產品資料\r\n連線中斷"_qs << none;
        QTest::newRow("login refused")
            << 20 << none << u"0000"_qs << u"無法與JVX主機連線"_qs << QStringList{u"登入密碼錯誤"_qs};
        // 3000000 bytes against the 2000000-byte bound, so the download stops and reports the
        // size.
        QTest::newRow("list that never ends: cut off at its bound")
            << 20 << QStringList{u"--fault"_qs, u"oversized=3000000"_qs, u"--fault-on"_qs, u"DLMENU"_qs}
            << Password << u"無法下載產品資料\r\n主機回傳資料過大"_qs << none;
    }

    void productDownload()
    {
        QFETCH(int, products);
        QFETCH(QStringList, hostArguments);
        QFETCH(QString, password);
        QFETCH(QString, outcome);
        QFETCH(QStringList, boxes);

        const QString catalogue = path(u"catalogue.txt"_qs);
        // A negative count means the catalogue holds only the tab-separated heading line;
        // otherwise makeCatalogue writes that many products after the heading.
        if (products < 0)
            writeFile(catalogue,
                      u"類別編號\t類別\t產品編號\t產品名稱\t價別\t單價\t送廚別\t菜式別\t代碼\n"_qs.toUtf8());
        else
            QVERIFY(HostProcess::makeCatalogue(catalogue, products));
        HostProcess host(QStringList{u"--catalogue"_qs, catalogue} + hostArguments);
        ZOZE_REQUIRE_HOST(host);
        pointAt(host);

        // Far above the 5000-product list, far below what the oversized row sends.
        m_world->sandbox.setSetting(u"ZOZE"_qs, u"System"_qs, u"MaxReplyBytes"_qs, u"2000000"_qs);
        // The menu item file gets known bytes first, so each failure row can show it was left
        // unchanged.
        const QString menuItem = order::menuItemFilePath();
        const QByteArray before = "old list\r\n";
        writeFile(menuItem, before);
        testsupport::OrderPageFixture fixture(2);
        Client client;
        // The silent host would keep the download waiting its full 200 s.
        client.session.state().waitFactor = 1;
        QStringList statusLine;
        exchange::ProductDownloadInput input;
        input.session = &client.session;
        input.fgTemp = fixture.page.fgTemp;
        input.menuItemPath = menuItem;
        input.connectHeadOffice = [&] { return client.connect(exchange::JvxProfile, password); };
        input.status = [&statusLine](const QString& text) { statusLine.append(text); };
        // After a successful download the page is reloaded through this callback, which fills the
        // fixture grid whose item rows are counted at the end.
        input.LoadItem = [&fixture] { order::LoadItem(fixture.page); };
        exchange::cmdLoadMenu(input);

        // Each row ends in exactly one confirmation, its outcome text.
        QCOMPARE(messages(m_world->clerk, Kind::SureShowMsg), QStringList{outcome});
        // A notice that follows the list is shown when the window's events next run.
        QTRY_COMPARE(messages(m_world->clerk, Kind::MsgBox), boxes);
        // The first status text set is the connect notice, before any reply is read.
        QCOMPARE(statusLine.first(), u"開始與JVX主機連線...."_qs);
        const QByteArray after = readAll(menuItem);
        // Any outcome other than success must leave the old file bytes as they were.
        if (outcome != u"產品資料下載完成") {
            QCOMPARE(after, before);
            return;
        }
        // The file holds the list's heading and every product, in the store code page.
        const QStringList listLines = QString::fromUtf8(readAll(catalogue)).split(u'\n', Qt::SkipEmptyParts);
        const QStringList fileLines = platform::fromAnsi(after).split(u"\r\n"_qs, Qt::SkipEmptyParts);
        // One file line per catalogue line with the heading included, so 5000 products give 5001
        // lines.
        QCOMPARE(fileLines.size(), listLines.size());
        QCOMPARE(fileLines.size(), products + 1);
        // A catalogue line a\tb\tc is written as a,b,c; comparing the last lines checks both that
        // the final product arrived and how it is separated.
        QCOMPARE(fileLines.last(), QString(listLines.last()).replace(u'\t', u','));
        int itemRows = 0;
        // Row 0 is the grid heading, and type rows are skipped, so the count covers products only.
        for (int row = 1; row < fixture.grid().rows(); ++row)
            itemRows += order::isTypeRow(fixture.grid(), row) ? 0 : 1;
        QCOMPARE(itemRows, products);
    }

    void stockQuery_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("hostArguments");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("rows of the day")
            << u"2024/03/05"_qs << QStringList{} << QStringList{u"許功吐司"_qs, u"雜糧"_qs} << QStringList{};
        QTest::newRow("a day without rows")
            << u"2024/03/07"_qs << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("text that is no date")
            << u"x' or '1'='1"_qs << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("failure status")
            << u"2024/03/05"_qs << QStringList{u"--fault"_qs, u"status=31"_qs, u"--fault-on"_qs, u"SELECT"_qs}
            << QStringList{} << QStringList{u"主機作業錯誤(31)"_qs};
    }

    void stockQuery()
    {
        QFETCH(QString, date);
        QFETCH(QStringList, hostArguments);
        QFETCH(QStringList, items);
        QFETCH(QStringList, boxes);

        const QString file = path(u"server.db"_qs);
        {
            // A named connection inside its own block, so the database and query objects are
            // destroyed before removeDatabase, which Qt requires of a connection being removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"seed"_qs);
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"CREATE TABLE ProdRpt (ProdDate TEXT, ItemName TEXT, BBQty REAL, Qty REAL, "
                               "InQty REAL, OutQty REAL, TQty REAL, ODQty REAL, GQty REAL, SaleQty REAL, "
                               "PCQty REAL, PCAmt REAL, AdjustQty REAL, Remark TEXT)"_qs));
            // Two rows on 2024/03/05 and one on 2024/03/06; every row has SaleQty 1.5, the value
            // checked at column 8.
            for (const auto& [day, item] : {std::pair{u"2024/03/05 00:00:00"_qs, u"許功吐司"_qs},
                                            std::pair{u"2024/03/05 00:00:00"_qs, u"雜糧"_qs},
                                            std::pair{u"2024/03/06 00:00:00"_qs, u"蛋糕"_qs}})
                QVERIFY(query.exec(u"INSERT INTO ProdRpt VALUES ('"_qs + day + u"', '" + item +
                                   u"', 1, 2, 0, 0, 0, 0, 0, 1.5, 1, 30, 0, '')"));
        }
        QSqlDatabase::removeDatabase(u"seed"_qs);
        // The host answers from the seeded file, and the program reaches it through Ru35Profile.
        HostProcess host(QStringList{u"--profile"_qs, u"1"_qs, u"--sqlite"_qs, file, u"--capture"_qs,
                                     path(u"capture.bin"_qs)} +
                         hostArguments);
        ZOZE_REQUIRE_HOST(host);
        pointAt(host, exchange::Ru35Profile);

        platform::FlexGrid grid;
        // Thirteen headings; the query must leave exactly these columns, with the sales heading at
        // index 8.
        grid.setFormatString(u"項目名稱|上期結餘|生產量|轉入量|轉出量|試吃量|下架量|贈送量|銷售量|庫存量|"
                             u"庫存金額|盤盈虧|備註說明"_qs);
        // A stale row that must not survive: the rows read back list only the queried day's items.
        grid.addItem(u"left over"_qs);
        Client client;
        // The input is given positionally: session, grid, date and the login callback.
        exchange::cmdQryProdRpt(
            {&client.session, &grid, date, [&client] { return client.connect(exchange::Ru35Profile); }});

        QCOMPARE(messages(m_world->clerk, Kind::MsgBox), boxes);
        QCOMPARE(grid.cols(), 13);
        QCOMPARE(grid.textMatrix(0, 0), u"項目名稱"_qs);
        QStringList shown;
        for (int row = 1; row < grid.rows(); ++row)
            shown.append(grid.textMatrix(row, 0));
        QCOMPARE(shown, items);
        if (!items.isEmpty())
            QCOMPARE(grid.textMatrix(1, 8), u"1.5"_qs);
        // The date reaches the query only as a date literal.
        const QString sent = platform::fromAnsi(readAll(path(u"capture.bin"_qs)));
        // For the injection row the quoted condition must not appear in what was sent, and no rows
        // come back.
        QVERIFY(!sent.contains(u"'1'='1"_qs));
    }

    void selectDataKeepsTheFirstRecordOnRequest()
    {
        HostProcess host(
            {u"--profile"_qs, u"1"_qs, u"--sqlite"_qs, testsupport::createSqliteFile(m_dir->path())});
        ZOZE_REQUIRE_HOST(host);
        pointAt(host, exchange::Ru35Profile);
        Client client;
        QVERIFY(client.connect(exchange::Ru35Profile));
        platform::FlexGrid grid;
        const bool keepFirst = true;
        // keepFirst keeps the column-name record as a grid row: row 0 is the fixed heading, row 1
        // holds One and Two, row 2 holds the values, so three rows and two columns.
        QVERIFY(exchange::basSOCKET::SelectData(u"RU35"_qs, u"Select 1 AS One, '許' AS Two"_qs, grid,
                                                client.session, keepFirst, u"00"_qs));
        QCOMPARE(grid.cols(), 2);
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.textMatrix(1, 0), u"One"_qs);
        QCOMPARE(grid.textMatrix(2, 1), u"許"_qs);
    }
};

QTEST_MAIN(TestHostExchange)
#include "tst_hostexchange.moc"
