/*
 * Drives the order window through whole exchanges with a simulated head-office process started for
 * each test. It checks the window's status line and send-status label, the messages the scripted
 * clerk is shown or answers, the grid, and the bytes the host process captured. Each test gets a
 * fresh TestWorld and temporary directory from init. It starts a HostProcess whose command-line
 * faults (slow, silent, twice, a failure status) shape the replies, points the window at the
 * host's port through remoteWindow, and usually downloads products with cmdLoadMenu before
 * entering quantities. Answers must be queued on the clerk before the click that asks for them,
 * because the checks read results straight after the click and timers fire while the click is
 * still waiting.
 */
#include "app/HostExchange.h"
#include "app/UnsentOrders.h"
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "exchange/HostSession.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/HostProcess.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

using testsupport::HostProcess;
using Kind = ScriptedClerk::Kind;

using testsupport::control;

namespace {

// Returns the whole file, or an empty array when it cannot be opened. A capture file the host
// never created therefore reads the same as one it wrote nothing to, and the tests that expect no
// traffic rely on that.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The main window in remote mode against the simulated head office.
class TestHostWindow : public QObject {
    Q_OBJECT

private:
    // Rebuilt for every test function in init and destroyed in cleanup, so sandbox settings and
    // the clerk's queued answers and recorded calls never carry from one test to the next.
    std::unique_ptr<testsupport::TestWorld> m_world;
    // Holds each test's capture and catalogue files, and is removed with its contents in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Valid only between init and cleanup, while m_dir exists.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    static QStringList sendStatusLines(const QWidget& window)
    {
        // One line per batch. With BatchCount set to 2 by remoteWindow, index 0 is batch 1 and
        // index 1 is batch 2, which is what the value(0) and value(1) checks below assume.
        return control<QLabel>(window, u"lblSendStatus"_qs).text().split(u'\n');
    }

    std::unique_ptr<app::fmZOZE> remoteWindow(const HostProcess& host,
                                              const QString& address = u"127.0.0.1"_qs)
    {
        // Settings must be in the sandbox before the window is constructed and InitFrom runs,
        // since that is when the window picks them up. The default address is loopback, and
        // connectionTest passes an address with trailing text to reach the check that refuses it.
        const testsupport::ProgramSandbox& sandbox = m_world->sandbox;
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"001"_qs);
        // Two batches per order date, which is why every status and request check below deals with
        // batch 1 and batch 2 only.
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"2"_qs);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"JVXHostIP"_qs, address);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"JVXHostPort"_qs, host.portText());
        auto window = std::make_unique<app::fmZOZE>();
        // Must follow construction. The restart tests that build the window without this helper
        // call it themselves and reuse the settings already in the sandbox.
        window->InitFrom();
        return window;
    }

    // Types a quantity into a cell of the order grid, as the clerk does.
    static void typeQuantity(const QWidget& window, int row, int batch, const QString& quantity)
    {
        // Selects the cell through the view's grid, then types into the view like keyboard input.
        // The window must therefore be shown and active, as each caller arranges first. Other
        // tests set cells with setTextMatrix when no typing is needed.
        auto& view = control<platform::FlexGridView>(window, u"fgOrder"_qs);
        view.grid().setRow(row);
        view.grid().setCol(order::batchColumn(batch));
        testsupport::typeEntry(view, quantity);
    }

    // The batch labels of the date that head office received so far.
    QString receivedOf(const QString& date) const
    {
        // Decodes the capture as ANSI and splits it at each request tag, so each piece is one
        // request. For a piece "00001\t2024/03/05\t-2;..." tab field 2 is "-2;...", and cutting at
        // the first semicolon leaves "-2". Two requests for the same date would give "-2 -2", so a
        // double send shows up in the comparison.
        const QString sent = platform::fromAnsi(readAll(path(u"capture.bin"_qs)));
        QStringList batches;
        for (const QString& request : sent.split(u"JVX UPDPOD"_qs))
            if (request.contains(u'\t' + date + u'\t'))
                batches << request.section(u'\t', 2, 2).section(u';', 0, 0);
        // Empty when nothing for the date has arrived, which
        // orderThatCannotBeReadIsNeitherSentNorPrinted checks before the file is replaced.
        return batches.join(u' ');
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

    void connectHostOutsideTheProfilesSaysNothing_data()
    {
        // The indices -1 and 2 lie just outside 0 and 1, the indices the cmdTest(0) and cmdTest(1)
        // buttons use.
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("2") << 2;
    }

    void connectHostOutsideTheProfilesSaysNothing()
    {
        QFETCH(int, index);
        // A capturing host is started even though nothing should reach it, so that an unwanted
        // dial would show up in the capture.
        HostProcess host({u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        const QString before = testsupport::statusLine(*window);
        // An out-of-range index must fail with no side effect. The status line must stay
        // unchanged, the clerk must be shown nothing, and the capture must read empty.
        QVERIFY(!window->ConnectHost(index));
        QCOMPARE(testsupport::statusLine(*window), before);
        QVERIFY(m_world->clerk.calls().isEmpty());
        QVERIFY(readAll(path(u"capture.bin"_qs)).isEmpty());
    }

    // The connection test ends with a verdict and how long it took; while it waits for a host
    // that never answers, the window goes on and says what it waits for.
    void connectionTest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QString>("verdict"); // the status line is it and the seconds
        QTest::addColumn<double>("atLeastSeconds");
        QTest::addColumn<QByteArray>("received");

        // The received bytes are compared with the whole capture, so any request beyond the single
        // expected one fails the row.
        QTest::newRow("head office answers")
            << u"127.0.0.1"_qs << QStringList() << u"127.0.0.1 連線成功,用了 "_qs << 0.0
            << QByteArray("JVX TCPCNT004826\x03");
        // The refused address leaves the capture empty, showing that no connection was attempted,
        // and the verdict still comes with its seconds.
        QTest::newRow("address that fails the check is never dialled")
            << u"127.0.0.1 -x"_qs << QStringList() << u"127.0.0.1 -x 連線失敗,等了 "_qs << 0.0
            << QByteArray();
        // The silent fault applies only to the TCPCNT request, so the host records it but never
        // replies, and the failed verdict must report at least 5 seconds.
        QTest::newRow("head office never answers")
            << u"127.0.0.1"_qs << QStringList{u"--fault"_qs, u"silent"_qs, u"--fault-on"_qs, u"TCPCNT"_qs}
            << u"127.0.0.1 連線失敗,等了 "_qs << 5.0 << QByteArray("JVX TCPCNT004826\x03");
    }

    void connectionTest()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, fault);
        QFETCH(QString, verdict);
        QFETCH(double, atLeastSeconds);
        QFETCH(QByteArray, received);

        // Fault arguments are appended after the capture arguments, so an empty fault list starts
        // a plain host.
        HostProcess host(QStringList{u"--capture"_qs, path(u"capture.bin"_qs)} + fault);
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host, address);
        QString statusDuringWait;
        // Fires 2.5 s later while the click below is still waiting, well inside the 5 s wait of
        // the silent row. In the quick rows the test usually ends before it fires, and the window
        // being destroyed cancels it, so the string stays empty.
        QTimer::singleShot(2500, window.get(), [&] { statusDuringWait = testsupport::statusLine(*window); });
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdTest(0)"_qs), Qt::LeftButton);
        const QString status = testsupport::statusLine(*window);
        QVERIFY2(status.startsWith(verdict) && status.endsWith(u" 秒"), qPrintable(status));
        // Strips the verdict prefix and the two characters of the " 秒" suffix, leaving the number.
        // For a status ending "等了 5.0 秒" that is 5.0, which must reach atLeastSeconds.
        QVERIFY(status.mid(verdict.size()).chopped(2).toDouble() >= atLeastSeconds);
        // Only the row with a positive minimum waits long enough for the probe to see the waiting
        // text.
        QCOMPARE(statusDuringWait.contains(u"等待主機登入回覆"), atLeastSeconds > 0);
        // Retried because the host process writes its capture on its own schedule after the window
        // has finished.
        QTRY_COMPARE(readAll(path(u"capture.bin"_qs)), received);
    }

    // While the list is awaited the window keeps painting, says what it waits for and for how
    // long, and keeps the exchange buttons off; the reply ends the wait and loads the grid.
    void downloadWaitShowsItselfAndLocksTheExchanges()
    {
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        // slow=4 on DLMENU delays only the product-list reply, by four seconds.
        HostProcess host(
            {u"--catalogue"_qs, catalogue, u"--fault"_qs, u"slow=4"_qs, u"--fault-on"_qs, u"DLMENU"_qs});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        QVERIFY(!control<QPushButton>(*window, u"cmdLoadMenu"_qs).isHidden());
        // Before any download the grid holds only its header row.
        QCOMPARE(testsupport::grid(*window, u"fgOrder"_qs).rows(), 1);

        QString statusDuringWait;
        QList<bool> enabledDuringWait;
        // Samples the status and the five exchange buttons 2.5 s after scheduling, inside the 4 s
        // delay of the reply.
        QTimer::singleShot(2500, window.get(), [&] {
            statusDuringWait = testsupport::statusLine(*window);
            for (const QString& button :
                 {u"cmdLoadMenu"_qs, u"cmdSend"_qs, u"cmdSaveOrder"_qs, u"cmdTest(0)"_qs, u"cmdTest(1)"_qs})
                enabledDuringWait.append(control<QPushButton>(*window, button).isEnabled());
        });
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdLoadMenu"_qs), Qt::LeftButton);

        // The list is asked for within the first second after the click and answered 4 s later.
        static const QRegularExpression waiting(u'^' +
                                                QRegularExpression::escape(app::HostExchange::LockText) +
                                                QStringLiteral("\n等待JVX主機產品資料\\.\\.\\. [123] 秒$"));
        QVERIFY2(waiting.match(statusDuringWait).hasMatch(), qPrintable(statusDuringWait));
        // Every exchange button, both connection tests included, must be off while the list is
        // awaited.
        QCOMPARE(enabledDuringWait, (QList<bool>{false, false, false, false, false}));
        // The click returns only after the reply. The last confirmation is then the
        // download-complete message, both buttons are usable again, the grid holds the list, and
        // the product file exists on disk.
        QCOMPARE(m_world->clerk.calls(Kind::SureShowMsg).constLast().message, u"產品資料下載完成"_qs);
        QVERIFY(control<QPushButton>(*window, u"cmdLoadMenu"_qs).isEnabled());
        QVERIFY(control<QPushButton>(*window, u"cmdSaveOrder"_qs).isEnabled());
        QVERIFY(testsupport::grid(*window, u"fgOrder"_qs).rows() > 10);
        QVERIFY(QFile::exists(order::menuItemFilePath()));
    }

    // The window of an order with something in its second batch, its products loaded from the
    // simulated head office, whose order replies come `slow` seconds late.
    std::unique_ptr<app::fmZOZE> orderingWindow(std::unique_ptr<HostProcess>& host, int slow)
    {
        // Returns null at any failed step instead of asserting, because QVERIFY can only be used
        // in functions returning void. Callers QVERIFY the result.
        const QString catalogue = path(u"catalogue.txt"_qs);
        if (!HostProcess::makeCatalogue(catalogue))
            return {};
        // Handed back through the reference so the host outlives this helper and keeps serving the
        // window for the caller. slow applies to UPDPOD, so only order replies are late.
        host = std::make_unique<HostProcess>(QStringList{u"--catalogue"_qs, catalogue, u"--fault"_qs,
                                                         u"slow=%1"_qs.arg(slow), u"--fault-on"_qs,
                                                         u"UPDPOD"_qs});
        if (!host->started())
            return {};
        auto window = remoteWindow(*host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        // Row 2 must exist for the quantity set below.
        if (grid.rows() <= 2)
            return {};
        testsupport::enterOrderDate(*window, u"2024/03/05"_qs);
        // Only batch 2 gets a quantity, so only its request goes out, labelled -2, with an order
        // file name ending in -2.
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        return window;
    }

    // While a send waits for head office, nothing that changes the order, its date or the
    // settings can be used, nor another exchange started, nor the program ended; afterwards
    // each control is as it was.
    void controlsAreLockedWhileASendWaits_data()
    {
        QTest::addColumn<QString>("name");
        // One row per control the lock must cover. Each row starts its own host and window.
        for (const char* name :
             {"txtOrderDate",   "fgOrder",          "cmdClear",    "cmdSuggest",   "cmdSaveOrder",
              "cmdSetTime",     "cmdCopyOrder",     "cmdLoadMenu", "cmdSend",      "cmdSendJVX",
              "cmdQryProdRpt",  "txtProdDate",      "cmdExit",     "txtStoreID",   "chkNoKPTypeB",
              "txtIP(0)",       "txtIP(1)",         "txtPWD(0)",   "txtPWD(1)",    "cmdInputPWD(0)",
              "cmdInputPWD(1)", "cmdTest(0)",       "cmdTest(1)",  "cmdTestIP(0)", "cmdTestIP(1)",
              "cmdSelectPath",  "txtSavePath",      "cmdPingTest", "cmdTestHinet", "cmdSetting",
              "chkTimeNoTotal", "chkNotPrintByZero"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void controlsAreLockedWhileASendWaits()
    {
        QFETCH(QString, name);
        std::unique_ptr<HostProcess> host;
        // slow=1 delays the order reply by a second, long enough for the 500 ms probe to fall
        // inside the send.
        const auto window = orderingWindow(host, 1);
        QVERIFY(window);
        QWidget& locked = control<QWidget>(*window, name);
        const bool before = locked.isEnabled();
        // Each control must start enabled, or seeing it disabled during the send would prove
        // nothing.
        QVERIFY(before);
        // Starts true, so a probe that never ran fails the check below instead of passing it.
        bool during = true;
        QString statusDuring;
        QTimer::singleShot(500, window.get(), [&] {
            during = locked.isEnabled();
            statusDuring = testsupport::statusLine(*window);
        });
        control<QPushButton>(*window, u"cmdSend"_qs).click();

        QVERIFY(!during);
        QVERIFY2(statusDuring.startsWith(app::HostExchange::LockText), qPrintable(statusDuring));
        // After the send, each control's enabled state must match what it was before.
        QCOMPARE(locked.isEnabled(), before);
    }

    // Closing the window while a batch waits for its answer does not end the program: the
    // clerk is told to wait, and the batch's result is still shown.
    void closingDuringASendWaitsForTheResult()
    {
        std::unique_ptr<HostProcess> host;
        // slow=2 keeps the close attempt at 800 ms inside the wait for the reply.
        const auto window = orderingWindow(host, 2);
        QVERIFY(window);
        // True until the probe runs, so a missed probe fails the check.
        bool closed = true;
        QString statusAfterClose;
        QTimer::singleShot(800, window.get(), [&] {
            closed = window->close();
            statusAfterClose = testsupport::statusLine(*window);
        });
        control<QPushButton>(*window, u"cmdSend"_qs).click();

        QVERIFY(!closed);
        // The status after the refused close is the lock text alone, with no waiting line added.
        QCOMPARE(statusAfterClose, app::HostExchange::LockText);
        // The result message for batch 2 still reaches the clerk after the refused close.
        QVERIFY(m_world->clerk.calls(Kind::SureShowMsg)
                    .constLast()
                    .message.startsWith(u"批次訂單:240305S001-2.txt\r\n總部已收到"_qs));
        // Once the exchange is over the window closes as before.
        QVERIFY(window->close());
    }

    // Saving in remote mode offers the send; confirmed, every ordered batch goes to head office.
    void confirmedSaveSendsTheOrder()
    {
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        HostProcess host({u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        testsupport::enterOrderDate(*window, u"2024/03/05"_qs);
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        // One yes, queued before the click, answers the send question that the save asks.
        m_world->clerk.queueSure(true);

        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);

        const QList<ScriptedClerk::Call> shown = m_world->clerk.calls(Kind::SureShowMsg);
        // The last three messages are, in order, the send question, the note that batch 1 has no
        // order, and batch 2's result.
        QVERIFY(shown.size() >= 3);
        QCOMPARE(shown[shown.size() - 3].message, u"是否要將訂貨/生產資料回傳總公司?"_qs);
        QCOMPARE(shown[shown.size() - 2].message, u"本批次未訂貨:-1"_qs);
        QVERIFY(shown.constLast().message.startsWith(u"批次訂單:240305S001-2.txt\r\n"_qs));
        const QString sent = platform::fromAnsi(readAll(path(u"capture.bin"_qs)));
        // The batch 2 request carries the date, the label -2 and row 2's type number. No -1
        // request may appear, since batch 1 is empty.
        QVERIFY(
            sent.contains(u"JVX UPDPOD00001\t2024/03/05\t-2;"_qs + grid.textMatrix(2, order::col::TypeNo)));
        QVERIFY(!sent.contains(u"\t-1;"_qs));
    }

    // Head office answers batch 1 a second time. Nothing ties a reply to its batch: the second
    // copy may be taken for the next batch's answer, and a reply then comes that no batch
    // awaits. Every batch answered on that connection is unconfirmed, the clerk is told to send
    // them again, and the next send sends them.
    void answerThatComesTwiceLeavesTheBatchesUnconfirmed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("unsure");
        // The twice row leaves only batch 1 unconfirmed. The again=1 row sends the extra copy
        // while batch 2 waits, so batch 2 is unconfirmed as well.
        QTest::newRow("both copies at once") << u"twice"_qs << QStringList{u"批次1"_qs};
        QTest::newRow("the copy while batch 2 waits")
            << u"again=1"_qs << QStringList{u"批次1"_qs, u"批次2"_qs};
    }
    void answerThatComesTwiceLeavesTheBatchesUnconfirmed()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, unsure);
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        // --fault-count 1 limits the fault to one UPDPOD request, so the resend below gets
        // ordinary answers.
        HostProcess host({u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs),
                          u"--fault"_qs, fault, u"--fault-on"_qs, u"UPDPOD"_qs, u"--fault-count"_qs,
                          u"1"_qs});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        testsupport::enterOrderDate(*window, u"2024/03/05"_qs);
        grid.setTextMatrix(2, order::batchColumn(1), u"3"_qs);
        // Both batches get quantities, so two requests share the one connection and a stray reply
        // can be taken for the wrong batch.
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        m_world->clerk.queueSure(true);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);

        // Captures the batch digit of each unconfirmed line, so the found list keeps label order
        // and compares directly with the row's list.
        const QRegularExpression unconfirmed(u"批次(\\d): 未確認 .*"_qs);
        QStringList unsureShown;
        // QTRY re-evaluates the whole expression until it holds or times out. The lambda therefore
        // clears and rebuilds the list on every try instead of appending to it.
        QTRY_VERIFY2(
            [&] {
                unsureShown.clear();
                for (const QString& line : sendStatusLines(*window)) {
                    if (const QRegularExpressionMatch match = unconfirmed.match(line); match.hasMatch())
                        unsureShown << u"批次"_qs + match.captured(1);
                }
                return unsureShown == unsure;
            }(),
            qPrintable(sendStatusLines(*window).join(u" | "_qs)));
        QStringList told;
        // The warning may come as a confirmation or as a message box, so messages of both kinds
        // are gathered.
        for (const auto& kind : {Kind::SureShowMsg, Kind::MsgBox}) {
            for (const ScriptedClerk::Call& call : m_world->clerk.calls(kind))
                told << call.message;
        }
        QVERIFY2(told.join(u'\n').contains(u"無法確定哪個回覆屬於哪個批次"_qs),
                 qPrintable(told.join(u" | "_qs)));

        // The next send must resend every unconfirmed batch. Afterwards both status lines must
        // show sent.
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSend"_qs), Qt::LeftButton);
        const QRegularExpression sent(u"批次\\d: 已傳送 .*"_qs);
        QTRY_VERIFY2(sent.match(sendStatusLines(*window).value(0)).hasMatch() &&
                         sent.match(sendStatusLines(*window).value(1)).hasMatch(),
                     qPrintable(sendStatusLines(*window).join(u" | "_qs)));
    }

    // An evening without head office: two dates saved while it is down are named at the next
    // start and at the end, and sent by themselves, each as saved, once it is back.
    void ordersSavedWhileHeadOfficeIsDownGoOnceItIsBack()
    {
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        // Held in a unique_ptr so it can be stopped partway through the test. Its port is kept so
        // the later host listens where the window's settings point.
        auto host = std::make_unique<HostProcess>(
            QStringList{u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(*host);
        const QString port = host->portText();
        auto window = remoteWindow(*host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        QVERIFY(testsupport::grid(*window, u"fgOrder"_qs).rows() > 2);
        // From here head office is down.
        host.reset();

        // The dates are counted from today, so the names checked later follow the day of the run.
        const QStringList dates{QDate::currentDate().addDays(1).toString(u"yyyy/MM/dd"_qs),
                                QDate::currentDate().addDays(2).toString(u"yyyy/MM/dd"_qs)};
        for (const QString& date : dates) {
            // Leaving the first date, saved but not sent, is asked.
            if (date != dates.constFirst())
                m_world->clerk.queueSure(true);
            testsupport::enterOrderDate(*window, date);
            testsupport::grid(*window, u"fgOrder"_qs).setTextMatrix(2, order::batchColumn(2), u"4"_qs);
            // Answers the send question at save. With head office down the send cannot go out, and
            // the order stays unsent.
            m_world->clerk.queueSure(true);
            QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        }
        // Destroying the window ends the session. The new window reads the same sandbox, so the
        // unsent orders are found at start.
        window.reset();

        // Built directly instead of through remoteWindow, because the settings written earlier are
        // still in the sandbox.
        window = std::make_unique<app::fmZOZE>();
        window->InitFrom();
        // The start-up notice is a message box that names each unsent date with its batch 2.
        QTRY_VERIFY(!m_world->clerk.calls(Kind::MsgBox).isEmpty());
        const QString atStart = m_world->clerk.calls(Kind::MsgBox).constLast().message;
        for (const QString& date : dates)
            QVERIFY2(atStart.contains(date + u" 批次2: 未傳送"_qs), qPrintable(atStart));
        // No to the closing question keeps the window open, and that question must also name both
        // dates.
        m_world->clerk.queueSure(false);
        QVERIFY(!window->close());
        const QString atEnd = m_world->clerk.calls(Kind::SureShowMsg).constLast().message;
        for (const QString& date : dates)
            QVERIFY2(atEnd.contains(date + u" 批次2: 未傳送"_qs), qPrintable(atEnd));

        // While head office is down the quiet try only knocks: the page is never held.
        auto* unsent = window->findChild<app::UnsentOrders*>();
        QVERIFY(unsent);
        // With head office down the knock fails quietly. The date field stays usable and the
        // socket drops back to unconnected.
        unsent->tryQuietly();
        QVERIFY(control<QLineEdit>(*window, u"txtOrderDate"_qs).isEnabled());
        // Expects the socket to be a child object of UnsentOrders.
        QTRY_COMPARE(unsent->findChild<QTcpSocket*>()->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(control<QLineEdit>(*window, u"txtOrderDate"_qs).isEnabled());

        HostProcess back(
            {u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs), u"--port"_qs, port});
        ZOZE_REQUIRE_HOST(back);
        // Counts every window the clerk has seen so far, so the automatic send can be shown to add
        // none.
        const qsizetype windowsBefore =
            m_world->clerk.calls(Kind::SureShowMsg).size() + m_world->clerk.calls(Kind::MsgBox).size();
        // Once the host is back on the saved port, one quiet try must send both dates without a
        // question.
        unsent->tryQuietly();
        for (const QString& date : dates)
            QTRY_COMPARE(receivedOf(date), u"-2"_qs);
        QCOMPARE(m_world->clerk.calls(Kind::SureShowMsg).size() + m_world->clerk.calls(Kind::MsgBox).size(),
                 windowsBefore);
        // The only sign of the automatic send is the caption of the elaMsg panel.
        QTRY_COMPARE(control<platform::ElasticPanel>(*window, u"elaMsg"_qs).caption(),
                     u"總部已恢復連線, 未傳送的訂單已自動傳送"_qs);
        // With nothing left unsent, closing goes through without asking.
        QVERIFY(window->close());
    }

    // A date whose order file cannot be read shows no quantities, and neither the send nor the
    // print goes out for it until the clerk has saved an order for it.
    void orderThatCannotBeReadIsNeitherSentNorPrinted()
    {
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        HostProcess host({u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        testsupport::enterOrderDate(*window, u"2024/03/05"_qs);
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        m_world->clerk.queueSure(false); // saved, not sent
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        // Only a save with the send declined shows this status, so no order reply is involved.
        QCOMPARE(testsupport::statusLine(*window), u"已存檔"_qs);
        // Writes a file under the name the window uses for 2024/03/06, yyMMdd plus S001, with
        // content the window then rejects. The bytes matter only in that they fail to load.
        QFile damaged(m_world->sandbox.path(u"240306S001.txt"_qs));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("a,b,c,d,e,f,g,h,i,j,k,1,2\r\n,,,,\xa4,,,,,,,1,2\r\n");
        damaged.close();

        testsupport::enterOrderDate(*window, u"2024/03/06"_qs);
        // Switching date loads the damaged file. The status names the date and the file, and every
        // batch cell stays blank.
        QVERIFY2(testsupport::statusLine(*window).startsWith(
                     u"無法讀取 2024/03/06 的訂單(訂單檔 240306S001.txt"_qs),
                 qPrintable(testsupport::statusLine(*window)));
        // Rows from 1 onward, in both batches, must be blank.
        for (int row = 1; row < grid.rows(); ++row)
            for (int n = 1; n <= 2; ++n)
                QCOMPARE(grid.textMatrix(row, order::batchColumn(n)), QString());
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs); // typed again without saving
        // Send and both print buttons refuse while the file is unreadable, even though the grid
        // now holds a quantity, and each says a save must come first.
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSend"_qs), Qt::LeftButton);
        QCOMPARE(testsupport::statusLine(*window), u"無法讀取 2024/03/06 的訂單,存檔後才能傳送"_qs);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdPrintA"_qs), Qt::LeftButton);
        QCOMPARE(testsupport::statusLine(*window), u"無法讀取 2024/03/06 的訂單,存檔後才能列印"_qs);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdPrintTM"_qs), Qt::LeftButton);
        QCOMPARE(testsupport::statusLine(*window), u"無法讀取 2024/03/06 的訂單,存檔後才能列印"_qs);
        // Nothing for that date reached head office, and no print dialog was opened.
        QCOMPARE(receivedOf(u"2024/03/06"_qs), QString());
        QCOMPARE(m_world->clerk.count(Kind::PrintDialog), 0);

        m_world->clerk.queueSure(true); // replace the unreadable file
        m_world->clerk.queueSure(true); // and send
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        // Once the save has replaced the file and the send was confirmed, batch 2 for the date
        // arrives.
        QTRY_COMPARE(receivedOf(u"2024/03/06"_qs), u"-2"_qs);
    }

    // Whatever replaces the page's quantities asks first when some were never saved; the
    // product download keeps the quantities of the products still in the new product list.
    void downloadKeepsTheTypedQuantities_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("productLeaves"); // the typed product is gone from the new list
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        // No row with a no answer and a removed product, since a declined download leaves the list
        // as it was.
        QTest::newRow("yes, the product left the list") << true << true;
    }
    void downloadKeepsTheTypedQuantities()
    {
        QFETCH(bool, yes);
        QFETCH(bool, productLeaves);
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        HostProcess host({u"--catalogue"_qs, catalogue});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        // Shown and made active because typeQuantity types through the view.
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 3);
        // Products are tracked by name, not by row, because the new list may drop a product and
        // shift the rows.
        const QString typedName = grid.textMatrix(2, order::col::ItemName);
        typeQuantity(*window, 2, 1, u"5"_qs);
        typeQuantity(*window, 3, 2, u"6"_qs);
        const QString otherName = grid.textMatrix(3, order::col::ItemName);
        // Removes the typed product's line from the catalogue the host serves. Exactly one line
        // must match its name.
        if (productLeaves) {
            QFile file(catalogue);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            file.close();
            const qsizetype before = lines.size();
            lines.removeIf([&](const QString& line) { return line.contains(typedName); });
            QCOMPARE(lines.size(), before - 1);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(lines.join(u'\n').toUtf8());
        }
        // One answer for the unsaved-quantities question that the second download asks.
        m_world->clerk.queueMsgBox(yes ? common::MsgAnswer::Yes : common::MsgAnswer::No);

        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();

        const QList<ScriptedClerk::Call> asked = m_world->clerk.calls(Kind::MsgBox);
        // The question is asked exactly once, whatever the answer.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().message, u"尚未存檔,確定要下載產品嗎?"_qs);
        // Finds a product's row by name and returns a marker when the product is no longer in the
        // grid.
        const auto quantityOf = [&](const QString& name, int batch) {
            for (int row = 1; row < grid.rows(); ++row)
                if (grid.textMatrix(row, order::col::ItemName) == name)
                    return grid.textMatrix(row, order::batchColumn(batch));
            return u"(not listed)"_qs;
        };
        // Batch 2 of the second product survives in every row of data. The first product's
        // quantity survives unless its product left the list, and then the status counts one
        // removed product.
        QCOMPARE(quantityOf(typedName, 1), productLeaves ? u"(not listed)"_qs : u"5"_qs);
        QCOMPARE(quantityOf(otherName, 2), u"6"_qs);
        if (productLeaves)
            QCOMPARE(testsupport::statusLine(*window),
                     u"產品資料下載完成,1 項產品已不在產品表,其數量已移除,尚未存檔"_qs);
        // Still unsaved: ending asks.
        m_world->clerk.queueMsgBox(common::MsgAnswer::No);
        // The quantities are still unsaved, so closing asks, and No keeps the window open.
        QVERIFY(!window->close());
        QCOMPARE(m_world->clerk.calls(Kind::MsgBox).constLast().message, u"尚未存檔,確定要結束嗎?"_qs);
    }

    // Each batch's last result shows on the order page for the day on screen, is still there
    // when the program starts again, and a batch changed since it went out says so.
    void sendStatusOutlivesARestart_data()
    {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QString>("afterSend");
        QTest::addColumn<QString>("afterEdit");
        // Both patterns are anchored by the test, so each must match the whole line. The answered
        // row expects a received reply with a timestamp, then a changed note after the edit.
        QTest::newRow("answered") << QStringList()
                                  << u"批次2: 已傳送 \\d\\d/\\d\\d \\d\\d:\\d\\d 總部回覆: 總部已收到.*"_qs
                                  << u"批次2: 傳送後已修改\\(.*"_qs;
        // status=07 makes the host answer order requests with a failure status. After the edit the
        // line still shows the failure instead of a changed note.
        QTest::newRow("failure status")
            << QStringList{u"--fault"_qs, u"status=07"_qs, u"--fault-on"_qs, u"UPDPOD"_qs}
            << u"批次2: 傳送失敗 .*: 主機回覆失敗\\(狀態 07\\).*"_qs << u"批次2: 傳送失敗 .*"_qs;
    }
    void sendStatusOutlivesARestart()
    {
        QFETCH(QStringList, fault);
        QFETCH(QString, afterSend);
        QFETCH(QString, afterEdit);
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        HostProcess host(QStringList{u"--catalogue"_qs, catalogue} + fault);
        ZOZE_REQUIRE_HOST(host);
        auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        // The status updates on its own, hence the retries. Before any quantity both batches are
        // unordered, and a quantity in batch 2 turns its line to unsent.
        QTRY_COMPARE(sendStatusLines(*window), QStringList({u"批次1: 未訂貨"_qs, u"批次2: 未訂貨"_qs}));
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        QTRY_COMPARE(sendStatusLines(*window), QStringList({u"批次1: 未訂貨"_qs, u"批次2: 未傳送"_qs}));
        m_world->clerk.queueSure(true);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        const QRegularExpression sent(QRegularExpression::anchoredPattern(afterSend));
        QTRY_VERIFY2(sent.match(sendStatusLines(*window).value(1)).hasMatch(),
                     qPrintable(sendStatusLines(*window).join(u" | "_qs)));
        const QString orderDate = control<QLineEdit>(*window, u"txtOrderDate"_qs).text();
        // The per-date status file is named from the order date as yyMMdd plus S001.sent. For
        // 2024/03/05 that is 240305S001.sent.
        const QString statusFile = m_world->sandbox.path(
            QDate::fromString(orderDate, u"yyyy/MM/dd"_qs).toString(u"yyMMdd"_qs) + u"S001.sent"_qs);
        QVERIFY(QFileInfo::exists(statusFile));

        // Rebuilding the window with the same host and sandbox must bring batch 2's last result
        // back from that file.
        window.reset();
        window = remoteWindow(host);
        const QStringList restarted = sendStatusLines(*window);
        QCOMPARE(restarted.value(0), u"批次1: 未訂貨"_qs);
        QVERIFY2(sent.match(restarted.value(1)).hasMatch(), qPrintable(restarted.join(u" | "_qs)));

        // Changing batch 2 after its send must turn its line into the row's afterEdit pattern.
        testsupport::grid(*window, u"fgOrder"_qs).setTextMatrix(2, order::batchColumn(2), u"5"_qs);
        const QRegularExpression edited(QRegularExpression::anchoredPattern(afterEdit));
        QTRY_VERIFY2(edited.match(sendStatusLines(*window).value(1)).hasMatch(),
                     qPrintable(sendStatusLines(*window).join(u" | "_qs)));
    }

    // Once head office has answered some batches, a send offers to leave out those that have
    // not changed since, in one question; the clerk may send everything instead.
    void sendOffersOnlyWhatHeadOfficeLacks_data()
    {
        QTest::addColumn<bool>("changeFirst");
        QTest::addColumn<bool>("onlyNeeded");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QList<int>>("timesSent"); // per batch, both sends together
        // With batch 1 changed, the question names batch 2 as received and unchanged and offers to
        // send batch 1 only. With nothing changed it names both batches and says nothing else
        // needs sending.
        const QString changed =
            u"總部已收到且傳送後未修改: 批次2\r\n只傳送未傳送、失敗或已修改的批次: 批次1 ?"_qs;
        const QString unchanged = u"總部已收到且傳送後未修改: 批次1、批次2\r\n沒有其他批次需要傳送"_qs;
        // The first send sends each batch once. The counts therefore include that send, and {1, 1}
        // means nothing went out the second time.
        QTest::newRow("changed batch only") << true << true << changed << QList<int>{2, 1};
        QTest::newRow("changed, everything again") << true << false << changed << QList<int>{2, 2};
        QTest::newRow("nothing changed: nothing sent") << false << true << unchanged << QList<int>{1, 1};
        QTest::newRow("nothing changed, everything again") << false << false << unchanged << QList<int>{2, 2};
    }
    void sendOffersOnlyWhatHeadOfficeLacks()
    {
        QFETCH(bool, changeFirst);
        QFETCH(bool, onlyNeeded);
        QFETCH(QString, question);
        QFETCH(QList<int>, timesSent);
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        HostProcess host({u"--catalogue"_qs, catalogue, u"--capture"_qs, path(u"capture.bin"_qs)});
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        // No date is entered, so the window's own date is used. It is read back later to build the
        // request prefix.
        grid.setTextMatrix(2, order::batchColumn(1), u"3"_qs);
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        // Counting from here weighs only this send's messages.
        const int beforeSend = m_world->clerk.count(Kind::SureShowMsg);
        control<QPushButton>(*window, u"cmdSend"_qs).click();
        const int firstSend = m_world->clerk.count(Kind::SureShowMsg);
        // Nothing answered yet: nothing asked, both batches told.
        QCOMPARE(firstSend - beforeSend, 2);
        if (changeFirst)
            grid.setTextMatrix(2, order::batchColumn(1), u"5"_qs);
        // Yes sends only the batches head office lacks. No sends everything again.
        m_world->clerk.queueSure(onlyNeeded);

        control<QPushButton>(*window, u"cmdSend"_qs).click();

        // The first message since the first send must be the question, and every later one a batch
        // result.
        const QList<ScriptedClerk::Call> asked = m_world->clerk.calls(Kind::SureShowMsg).mid(firstSend);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().message, question);
        for (const ScriptedClerk::Call& call : asked.mid(1))
            QVERIFY2(call.message.startsWith(u"批次訂單:"_qs), qPrintable(call.message));
        const QByteArray sent = readAll(path(u"capture.bin"_qs));
        const QString orderDate = control<QLineEdit>(*window, u"txtOrderDate"_qs).text();
        for (int batch = 1; batch <= 2; ++batch)
            QCOMPARE(int(sent.count(platform::toAnsi(
                         QString(u"UPDPOD00001\t"_qs + orderDate + u"\t-%1;"_qs.arg(batch))))),
                     timesSent[batch - 1]);
        // When nothing went out the second time, the status says so.
        if (timesSent == QList<int>{1, 1})
            QCOMPARE(testsupport::statusLine(*window), u"沒有需要傳送的批次"_qs);
    }

    // Leaving a saved order that head office lacks a batch of, for another date or by ending
    // the program, asks once, naming the batch; the clerk may stay.
    void leavingAnOrderHeadOfficeLacksAsks_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("endProgram");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("typedSince"); // an entry typed after the save
        QTest::newRow("other date, stay") << true << false << false << false;
        QTest::newRow("other date, leave") << true << false << true << false;
        QTest::newRow("end, stay") << true << true << false << false;
        QTest::newRow("end, leave") << true << true << true << false;
        QTest::newRow("all answered: other date unasked") << false << false << true << false;
        QTest::newRow("all answered: end unasked") << false << true << true << false;
        QTest::newRow("typed since: one question, leave") << true << false << true << true;
        QTest::newRow("typed since: one question, stay") << true << true << false << true;
        QTest::newRow("all answered, typed since: asked once") << false << false << true << true;
    }
    void leavingAnOrderHeadOfficeLacksAsks()
    {
        QFETCH(bool, firstFails);
        QFETCH(bool, endProgram);
        QFETCH(bool, leave);
        QFETCH(bool, typedSince);
        const QString catalogue = path(u"catalogue.txt"_qs);
        QVERIFY(HostProcess::makeCatalogue(catalogue));
        QStringList arguments{u"--catalogue"_qs, catalogue};
        // The failure status hits only batch 1's first request, so head office lacks exactly that
        // batch after the save.
        if (firstFails)
            arguments << u"--fault"_qs << u"status=07"_qs << u"--fault-on"_qs << u"UPDPOD"_qs
                      << u"--fault-count"_qs << u"1"_qs;
        HostProcess host(arguments);
        ZOZE_REQUIRE_HOST(host);
        const auto window = remoteWindow(host);
        control<QPushButton>(*window, u"cmdLoadMenu"_qs).click();
        platform::FlexGrid& grid = testsupport::grid(*window, u"fgOrder"_qs);
        QVERIFY(grid.rows() > 2);
        grid.setTextMatrix(2, order::batchColumn(1), u"3"_qs);
        grid.setTextMatrix(2, order::batchColumn(2), u"4"_qs);
        // The save's send question is answered yes.
        m_world->clerk.queueSure(true);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdSaveOrder"_qs), Qt::LeftButton);
        QLineEdit& date = control<QLineEdit>(*window, u"txtOrderDate"_qs);
        const QString orderDate = date.text();
        // An entry typed after the save makes the page unsaved again. typeQuantity needs the
        // window shown and active.
        if (typedSince) {
            window->show();
            QApplication::setActiveWindow(window.get());
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            typeQuantity(*window, 3, 1, u"8"_qs);
        }
        const int before = m_world->clerk.count(Kind::SureShowMsg);
        // One answer of each kind is queued, because at most one of the two questions is expected.
        // The unused answer is never taken.
        m_world->clerk.queueSure(leave);
        m_world->clerk.queueMsgBox(leave ? common::MsgAnswer::Yes : common::MsgAnswer::No);

        bool left = true;
        if (endProgram) {
            left = window->close();
        } else {
            // Sets a different date and sends a focus-out, which is when the field acts on a
            // change. A clerk who stays gets the old date back, so a changed text means the clerk
            // left.
            date.setText(u"2024/03/05"_qs);
            QFocusEvent focusOut(QEvent::FocusOut);
            QCoreApplication::sendEvent(&date, &focusOut);
            left = date.text() != orderDate;
        }

        const QList<ScriptedClerk::Call> asked = m_world->clerk.calls(Kind::SureShowMsg).mid(before);
        // The lacking-batch question comes only when a batch failed, and then it also covers
        // unsaved entries. The separate unsaved question appears only when every batch was
        // answered and something was typed since.
        QCOMPARE(asked.size(), firstFails ? 1 : 0);
        QList<ScriptedClerk::Call> unsavedAsked = m_world->clerk.calls(Kind::MsgBox);
        unsavedAsked.removeIf(
            [](const ScriptedClerk::Call& call) { return !call.message.startsWith(u"尚未存檔"); });
        QCOMPARE(unsavedAsked.size(), !firstFails && typedSince ? 1 : 0);
        if (!unsavedAsked.isEmpty())
            QCOMPARE(unsavedAsked.first().message, u"尚未存檔,確定要換日期嗎?"_qs);
        QCOMPARE(left, leave);
        // The question lists the date with batch 1 and its failure reason and leaves out the
        // answered batch 2. It adds the unsaved-quantities line only when something was typed, and
        // ends with the question for ending or for changing date.
        if (firstFails) {
            const QString& question = asked.constFirst().message;
            QVERIFY2(question.startsWith(u"以下批次已存檔, 但總部沒有收到:\r\n"_qs + orderDate +
                                         u" 批次1: 傳送失敗 "),
                     qPrintable(question));
            QVERIFY2(question.contains(u"主機回覆失敗(狀態 07)"_qs), qPrintable(question));
            QVERIFY2(!question.contains(u"批次2"_qs), qPrintable(question));
            QCOMPARE(question.contains(u"\r\n畫面上尚未存檔的數量也會清除\r\n"_qs), typedSince);
            QVERIFY2(question.endsWith(endProgram ? u"\r\n確定要結束嗎?"_qs : u"\r\n確定要換日期嗎?"_qs),
                     qPrintable(question));
        }
        // The order stays on the page for a clerk who stays, and gives way to the other
        // date's for one who leaves.
        if (!endProgram)
            QCOMPARE(grid.textMatrix(2, order::batchColumn(1)), leave ? QString() : u"3"_qs);
    }
};

// Generates main, which creates the application object the widgets need and runs every private
// slot as a test.
QTEST_MAIN(TestHostWindow)
#include "tst_hostwindow.moc"
