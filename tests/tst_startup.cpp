/*
 * Tests of the main window's start-up and of how the built program behaves as a process. The
 * in-process tests build app::fmZOZE inside a ProgramSandbox, call InitFrom, then check controls,
 * grids, the status line and the messages the ScriptedClerk recorded. init clears the global
 * connection and installs a fresh clerk before any window exists, so each test starts unconnected
 * with an empty call list. The process tests run the executable under QProcess on the offscreen
 * platform with a private XDG_RUNTIME_DIR, and take the appearance of a ZOZE-*.instance.lock file
 * there as the sign that start-up got past its single-instance check.
 */
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "platform/AnsiCodec.h"
#include "platform/CoreDumps.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::control;

namespace {

QString today(int days = 0)
{
    // Uses the same yyyy/MM/dd form as the window's date boxes; today(1) is tomorrow, the default
    // order date.
    return QDate::currentDate().addDays(days).toString(u"yyyy/MM/dd"_qs);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resetting db::gConn matters because it is global: a connection left by an earlier test would
    // make the next window start in-store. The clerk is installed before any window is built, so
    // start-up messages are recorded instead of shown.
    void init()
    {
        db::gConn.reset();
        m_clerk = std::make_unique<ScriptedClerk>();
        common::setClerk(m_clerk.get());
    }
    // The next test's init installs a new clerk before any window is constructed.
    void cleanup() { m_clerk.reset(); }

    // With no settings and no database, start-up must fall back to remote mode: the send button
    // and both connection panels show, and the in-store buttons stay hidden.
    void newcomerStartsInRemoteMode()
    {
        testsupport::ProgramSandbox sandbox;
        app::fmZOZE window;
        window.InitFrom();

        QVERIFY(!window.DBConnected());
        QCOMPARE(testsupport::statusLine(window), u"REMOTE"_qs);
        QVERIFY(!control<QPushButton>(window, u"cmdSend"_qs).isHidden());
        QVERIFY(control<QPushButton>(window, u"cmdSendJVX"_qs).isHidden());
        QVERIFY(control<QPushButton>(window, u"cmdLoadMenu"_qs).isHidden());
        QVERIFY(control<QPushButton>(window, u"cmdPrint"_qs).isHidden());
        for (int i = 0; i < 2; ++i)
            QVERIFY(!control<platform::ElasticPanel>(window, u"elaConnectSetting(%1)"_qs.arg(i)).isHidden());
        QVERIFY(!control<QPushButton>(window, u"cmdSetting"_qs).isHidden());
        // The value start-up puts in both password boxes when none is stored.
        QCOMPARE(control<QLineEdit>(window, u"txtPWD(0)"_qs).text(), u"4826"_qs);
        QCOMPARE(control<QLineEdit>(window, u"txtPWD(1)"_qs).text(), u"4826"_qs);
        QCOMPARE(control<QLineEdit>(window, u"txtStoreID"_qs).text(), QString());
        // The order date defaults to tomorrow, while the query and production dates default to
        // today.
        QCOMPARE(control<QLineEdit>(window, u"txtOrderDate"_qs).text(), today(1));
        QCOMPARE(control<QLineEdit>(window, u"txtQryDate"_qs).text(), today());
        QCOMPARE(control<QLineEdit>(window, u"txtProdDate"_qs).text(), today());
        QCOMPARE(control<QLabel>(window, u"lblHead(2)"_qs).text(), today());
        QVERIFY(!control<QCheckBox>(window, u"chkNoKPTypeB"_qs).isChecked());
        // No connection configured: no message about it; the recall of tomorrow's order asks
        // for the store code first.
        QCOMPARE(m_clerk->calls().size(), 1);
        QCOMPARE(m_clerk->calls().first().kind, ScriptedClerk::Kind::MsgShowMsg);
        QCOMPARE(m_clerk->calls().first().message, u"請先設定分店代號"_qs);
    }

    // Settings are stored under section pairs such as RU35/ZOZE, VE3/ZOZE and VE3/JV0401. Each
    // check below shows which pair feeds which control.
    void settingsFillThePage()
    {
        testsupport::ProgramSandbox sandbox;
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"JVXHostIP"_qs, u"127.0.0.1"_qs);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"A01"_qs);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"JVXLoginPWD"_qs, u"1234"_qs);
        sandbox.setSetting(u"VE3"_qs, u"ZOZE"_qs, u"chkNotPrintByZero"_qs, u"Y"_qs);
        sandbox.setSetting(u"VE3"_qs, u"ZOZE"_qs, u"chkTimeNoTotal"_qs, u"y"_qs);
        sandbox.setSetting(u"VE3"_qs, u"JV0401"_qs, u"chkNoKPTypeB"_qs, u"y"_qs);
        app::fmZOZE window;
        window.InitFrom();
        // Hidden on a newcomer's start, this button shows once settings are stored.
        QVERIFY(!control<QPushButton>(window, u"cmdLoadMenu"_qs).isHidden());
        QCOMPARE(control<QLineEdit>(window, u"txtStoreID"_qs).text(), u"A01"_qs);
        QCOMPARE(control<QLineEdit>(window, u"txtPWD(0)"_qs).text(), u"1234"_qs);
        QVERIFY(control<QCheckBox>(window, u"chkNotPrintByZero"_qs).isChecked());
        QVERIFY(!control<QCheckBox>(window, u"chkTimeNoTotal"_qs).isChecked()); // "Y" exactly, case-sensitive
        QVERIFY(control<QCheckBox>(window, u"chkNoKPTypeB"_qs).isChecked()); // upper-cased before comparing
    }

    // The demo store: three production-time codes, StoreID A01 in its parameters.
    void storeDatabaseGivesInStoreMode()
    {
        testsupport::ProgramSandbox sandbox;
        sandbox.pointAtDatabase(demostore::createSqliteStore(sandbox.path(u"store.db"_qs)));
        // These persisted values differ on purpose from the demo store's three time codes and its
        // StoreID A01. The checks below can then tell which source start-up used.
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"7"_qs);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"Z99"_qs);
        // This host lands in txtIP(0), so in-store start-up still reads the FTP section.
        sandbox.setSetting(u"ZNSENDJVX"_qs, u"FTP"_qs, u"FtpHostIP"_qs, u"127.0.0.1"_qs);
        app::fmZOZE window;
        window.InitFrom();

        QVERIFY(window.DBConnected());
        QCOMPARE(testsupport::statusLine(window), u"店內作業"_qs);
        QVERIFY(control<QPushButton>(window, u"cmdSend"_qs).isHidden());
        QVERIFY(!control<QPushButton>(window, u"cmdSendJVX"_qs).isHidden());
        for (int i = 0; i < 2; ++i)
            QVERIFY(control<platform::ElasticPanel>(window, u"elaConnectSetting(%1)"_qs.arg(i)).isHidden());
        QVERIFY(control<QPushButton>(window, u"cmdSetting"_qs).isHidden());
        QVERIFY(control<QLineEdit>(window, u"txtSavePath"_qs).isHidden());
        QCOMPARE(control<QLineEdit>(window, u"txtBatchCount"_qs).text(),
                 u"3"_qs); // the codes, not the persisted count
        QCOMPARE(control<QLineEdit>(window, u"txtStoreID"_qs).text(),
                 u"A01"_qs); // the parameter, not the persisted code
        // Nothing in the store saves the box, so it takes no typing that would look saved.
        QVERIFY(control<QLineEdit>(window, u"txtStoreID"_qs).isReadOnly());
        QCOMPARE(control<QLineEdit>(window, u"txtIP(0)"_qs).text(), u"127.0.0.1"_qs);
        QCOMPARE(db::gDBType, u"SQLITE"_qs);

        const platform::FlexGrid& grid = testsupport::grid(window, u"fgOrder"_qs);
        // There are 11 fixed columns plus one per production-time code: 11 + 3 = 14. Columns 11 to
        // 13 carry the times.
        QCOMPARE(grid.cols(), 14);
        QCOMPARE(grid.textMatrix(0, 11), u"08:00"_qs);
        QCOMPARE(grid.textMatrix(0, 13), u"15:00"_qs);
        // The row count depends on the seeded store, so only a lower bound is checked.
        QVERIFY(grid.rows() > 100);
        QCOMPARE(testsupport::grid(window, u"fg0"_qs).textMatrix(1, 0), u"早餐時段"_qs);
        QCOMPARE(testsupport::grid(window, u"fgType"_qs).rows(), 21);
        // Unlike the newcomer, an in-store start with StoreID taken from the parameters raises no
        // message at all.
        QVERIFY(m_clerk->calls().isEmpty());
    }

    void postgresDatabaseGivesInStoreMode()
    {
        // Everything below needs a reachable PostgreSQL server.
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        demostore::PgTestDatabase database(*demostore::PgServer::fromEnvironment());
        {
            platform::Db setup;
            setup.open(database.connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
            // Removing one of the three time codes leaves two. The check on txtBatchCount can then
            // only pass if this database, not a default, was read.
            setup.execute(u"DELETE FROM xxCode WHERE CodeType = 'ProdTime' AND Code = '3'"_qs);
        }
        // The password is stored scrambled and appended by start-up.
        QString connection = database.connectionString();
        // Drops the plain password and anything after it. Start-up can then connect only by
        // decrypting the DBPWD setting below.
        connection.truncate(connection.indexOf(u";Password="));
        sandbox.pointAtDatabase(connection);
        // The password is encrypted with the system's DBPasswordKey, which start-up must use to
        // decrypt it.
        sandbox.setSetting(
            u"WQ_KIT"_qs, u"DBPWD"_qs, u"ZOZE"_qs,
            common::Encrypt(testsupport::postgresPassword(), common::systemSetting(u"DBPasswordKey"_qs)));

        {
            // The window lives in its own scope so it is destroyed before db::gConn is reset. The
            // connection is then closed before `database` goes out of scope.
            app::fmZOZE window;
            window.InitFrom();
            QVERIFY(window.DBConnected());
            QCOMPARE(testsupport::statusLine(window), u"店內作業"_qs);
            QCOMPARE(db::gDBType, u"PG_SQL"_qs);
            QCOMPARE(control<QLineEdit>(window, u"txtBatchCount"_qs).text(), u"2"_qs);
            QVERIFY(m_clerk->calls().isEmpty());
        }
        db::gConn.reset();
    }

    void wrongPasswordFallsBackToRemoteMode()
    {
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        // The connection string carries a password the server rejects.
        sandbox.pointAtDatabase(testsupport::postgresConnectionString({}, u"wrong-secret"_qs));
        app::fmZOZE window;
        window.InitFrom();

        QVERIFY(!window.DBConnected());
        QCOMPARE(testsupport::statusLine(window), u"REMOTE"_qs);
        // Exactly one confirmation message is expected. It names the connection string with the
        // password masked, and never the secret itself.
        QCOMPARE(m_clerk->count(ScriptedClerk::Kind::SureShowMsg), 1);
        const ScriptedClerk::Call message = m_clerk->calls(ScriptedClerk::Kind::SureShowMsg).first();
        QVERIFY(message.message.startsWith(u"連線失敗!\r\nProvider=PostgreSQL OLE DB Provider;"));
        QVERIFY(message.message.endsWith(u"Password=****\r\n"));
        QVERIFY(!message.message.contains(u"wrong-secret"));
        QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), 0); // the connection failure is logged quietly
        // The error log is written in the ANSI code page, so it is decoded with fromAnsi before
        // searching.
        const QString log = platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs));
        QVERIFY(log.contains(u"處理程序: (ConnectADO)"));
        QVERIFY(!log.contains(u"wrong-secret"));
    }

    // A stored count beyond any store's lays out no batch columns, and the status line says why.
    void storedBatchCountBeyondTheBound_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("refused");
        // Up to 999, batch columns are laid out: 11 + 999 = 1010. From 1000 on, only the 11 fixed
        // columns remain. A value too large for an int is refused the same way rather than
        // wrapping.
        QTest::newRow("999") << "999" << 1010 << false;
        QTest::newRow("1000") << "1000" << 11 << true;
        QTest::newRow("99999999") << "99999999" << 11 << true;
        QTest::newRow("beyond an int") << "99999999999" << 11 << true;
    }
    void storedBatchCountBeyondTheBound()
    {
        QFETCH(QString, stored);
        QFETCH(int, cols);
        QFETCH(bool, refused);
        testsupport::ProgramSandbox sandbox;
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, stored);
        app::fmZOZE window;
        window.InitFrom();
        QCOMPARE(testsupport::grid(window, u"fgOrder"_qs).cols(), cols);
        // The box shows the stored text exactly as saved, even when the count is refused.
        QCOMPARE(control<QLineEdit>(window, u"txtBatchCount"_qs).text(), stored);
        // Compares the status line against the refusal message, so rows that lay out columns must
        // show a different status.
        QCOMPARE(testsupport::statusLine(window) == u"每日訂貨/生產次數不可超過 999,未排批次欄", refused);
    }

    // Only the switch from the order page to the analysis page rebuilds the periods.
    void onlyOrderToAnalysisSwitchPreparesTimes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("prepares");
        QTest::newRow("0 to 1") << 0 << 1 << true;
        QTest::newRow("2 to 1") << 2 << 1 << false;
        QTest::newRow("1 to 0") << 1 << 0 << false;
        QTest::newRow("0 to 2") << 0 << 2 << false;
    }
    void onlyOrderToAnalysisSwitchPreparesTimes()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, prepares);
        testsupport::ProgramSandbox sandbox;
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"2"_qs);
        app::fmZOZE window;
        window.InitFrom();
        // The page is set first, and the grids are seeded afterwards. That way only the switch to
        // `to` can change fg0.
        control<QTabWidget>(window, u"tabPage"_qs).setCurrentIndex(from);
        testsupport::grid(window, u"fgOrder"_qs).setTextMatrix(0, 11, u"08:00"_qs);
        // Shrinking fg0 to one row makes any rebuild visible as a second row. When rebuilt, that
        // row copies the time seeded in fgOrder column 11.
        testsupport::grid(window, u"fg0"_qs).setRows(1);
        control<QTabWidget>(window, u"tabPage"_qs).setCurrentIndex(to);
        QCOMPARE(testsupport::grid(window, u"fg0"_qs).rows(), prepares ? 2 : 1);
        if (prepares)
            QCOMPARE(testsupport::grid(window, u"fg0"_qs).textMatrix(1, 1), u"08:00"_qs);
    }

    // The real program, started as the clerk starts it and ended with its exit button: it ends
    // cleanly in every mode, a configured store connection included.
    void exitButtonEndsTheProgram_data()
    {
        // Rows with a connection need PostgreSQL. The guard sits inside the branch, so the remote
        // row runs without a server.
        QTest::addColumn<QString>("connection"); // "", or which store connection start-up finds
        QTest::addColumn<QString>("buttons");    // pressed one after the other
        QTest::newRow("remote, no connection") << ""
                                               << "cmdExit";
        QTest::newRow("connection refused") << "refused"
                                            << "cmdOK;cmdExit";
        QTest::newRow("in-store on PostgreSQL") << "in-store"
                                                << "cmdExit";
    }
    void exitButtonEndsTheProgram()
    {
        QFETCH(QString, connection);
        QFETCH(QString, buttons);
        testsupport::ProgramSandbox sandbox;
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"A01"_qs);
        std::unique_ptr<demostore::PgTestDatabase> database;
        if (!connection.isEmpty()) {
            ZOZE_REQUIRE_POSTGRES();
            database = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            platform::Db setup;
            setup.open(database->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
            // In-store start-up creates it again: the proof that the program was connected.
            setup.execute(u"DROP TABLE IF EXISTS PO_H"_qs);
            // The refused row points at the same server with a rejected password.
            sandbox.pointAtDatabase(connection == u"refused"
                                        ? testsupport::postgresConnectionString({}, u"wrong-secret"_qs)
                                        : database->connectionString());
        }
        QTemporaryDir dir;
        // Running a copy gives each run its own program folder. The folder lock and the LOG
        // directory then land in this temporary directory.
        const QString program = dir.filePath(u"ZOZE"_qs);
        QVERIFY(QFile::copy(QStringLiteral(ZOZE_EXECUTABLE), program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"TMPDIR"_qs, dir.path());
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
        // The child reads the settings the sandbox wrote, which are kept in the config folder
        // beside the sandbox path.
        env.insert(u"XDG_CONFIG_HOME"_qs, QDir::cleanPath(sandbox.path(u"../config"_qs)));
        env.insert(u"QT_PLUGIN_PATH"_qs, QStringLiteral(ZOZE_TEST_PLUGINS));
        // Loads the test's button-pressing plugin with the semicolon-separated button list. The
        // refused row presses cmdOK first to dismiss the connection-failure message before
        // cmdExit.
        env.insert(u"QT_QPA_GENERIC_PLUGINS"_qs, u"zozebuttonpresser:"_qs + buttons);
        QProcess zoze;
        zoze.setProcessEnvironment(env);
        zoze.setProcessChannelMode(QProcess::ForwardedChannels);
        zoze.start(program, {});
        QVERIFY(zoze.waitForStarted());
        // Allows two minutes, since a connected start creates tables before the exit button is
        // pressed.
        QVERIFY(zoze.waitForFinished(120000));
        QCOMPARE(zoze.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zoze.exitCode(), 0);
        // The connection was what the row says: only the refused one left a record.
        QFile errors(dir.filePath(u"LOG/ZOZE.ERR"_qs));
        const QString log =
            errors.open(QIODevice::ReadOnly) ? platform::fromAnsi(errors.readAll()) : QString();
        QCOMPARE(log.contains(u"(ConnectADO)"), connection == u"refused");
        if (connection == u"in-store") {
            platform::Db check;
            check.open(database->connectionString(), 10);
            // COUNT(*) gives a row only when PO_H exists again, which proves in-store start-up ran
            // against this database.
            QVERIFY(!check.execute(u"SELECT COUNT(*) FROM PO_H"_qs).eof());
        }
    }

    void secondCopyEndsAtOnce()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(u"ZOZE"_qs);
        QVERIFY(QFile::copy(QStringLiteral(ZOZE_EXECUTABLE), program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The user's lock file and the LOG folder together show the first copy is fully up before
        // the second starts.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList({u"ZOZE-*.instance.lock"_qs}).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QDir(dir.filePath(u"LOG"_qs)).exists(), 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        // The second copy must end within ten seconds, with code 0 and no output, while the first
        // keeps running.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);
        // The first copy never exits by itself, so it is killed.
        first.kill();
        first.waitForFinished();
    }

    void windowShowsTheProgramsIcon()
    {
        testsupport::ProgramSandbox sandbox;
        // InitFrom is not called, so the icon must already be set by the constructor.
        const app::fmZOZE window;
        QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());
    }

    // Answered without a display, and without touching any folder.
    void versionAndHelpAnswerAndEnd_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("version") << u"--version"_qs << QStringList{u"ZOZE (zureze) "_qs};
        QTest::newRow("help") << u"--help"_qs
                              << QStringList{u"store-system"_qs, u"ZOZE_HOME"_qs, u"LOG/ZOZE.ERR"_qs,
                                             u"LOG/ZOZE.LOG"_qs, u"DebugLog"_qs};
    }
    void versionAndHelpAnswerAndEnd()
    {
        QFETCH(QString, argument);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString home = dir.filePath(u"home"_qs);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With every display variable removed, a GUI platform could not start. These arguments
        // must be answered before one is needed.
        env.remove(u"DISPLAY"_qs);
        env.remove(u"WAYLAND_DISPLAY"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        env.insert(u"ZOZE_HOME"_qs, home);
        QProcess zoze;
        zoze.setProcessEnvironment(env);
        zoze.start(QStringLiteral(ZOZE_EXECUTABLE), {argument});
        QVERIFY(zoze.waitForFinished(30000));
        QCOMPARE(zoze.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zoze.exitCode(), 0);
        const QString output = QString::fromUtf8(zoze.readAllStandardOutput());
        // The first line of output must name the program, for both arguments.
        QVERIFY2(output.section(u'\n', 0, 0).contains(u"ZOZE"), qPrintable(output));
        for (const QString& text : expected)
            QVERIFY2(output.contains(text), qPrintable(text));
        // ZOZE_HOME pointed at a path that did not exist, and it must still not exist afterwards.
        QVERIFY(!QFileInfo::exists(home));
    }

    // ZOZE_HOME takes the program's files wherever the executable is; the folders are made.
    void programKeepsItsFilesInZozeHome()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(u"store/program"_qs);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));
        env.insert(u"ZOZE_HOME"_qs, home);
        QProcess zoze;
        zoze.setProcessEnvironment(env);
        zoze.start(QStringLiteral(ZOZE_EXECUTABLE), {});
        QVERIFY(zoze.waitForStarted());
        // The lock file shows start-up has run far enough to have made its folders.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList({u"ZOZE-*.instance.lock"_qs}).isEmpty(), 10000);
        QVERIFY(QFileInfo(home + u"/LOG").isDir());
        // DAT is made beside the ZOZE_HOME folder, in its parent, while LOG is made inside it.
        QVERIFY(QFileInfo(dir.filePath(u"store/DAT"_qs)).isDir());
        QCOMPARE(zoze.state(), QProcess::Running);
        zoze.kill();
        zoze.waitForFinished();
    }

    // The running program writes no core dump, which would hold the passwords, unless an IT
    // person asks for them with ZOZE_CORE_DUMPS=1.
    void noCoreDumpUnlessAsked_data()
    {
        QTest::addColumn<QString>("asked"); // ZOZE_CORE_DUMPS, or nothing
        QTest::addColumn<QString>("coreSize");
        QTest::newRow("not asked") << QString() << "0";
        QTest::newRow("asked") << "1"
                               << "65536";
        QTest::newRow("asked otherwise") << "yes"
                                         << "0";
    }
    void noCoreDumpUnlessAsked()
    {
        QFETCH(QString, asked);
        QFETCH(QString, coreSize);
        // The program starts with a core size it would dump with.
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_CORE, &before) == 0);
        // Raises only the soft limit and keeps the hard maximum. Without this, a test machine with
        // core size 0 could not tell "turned off" from "never on".
        const rlimit dumping{65536, before.rlim_max};
        QVERIFY(setrlimit(RLIMIT_CORE, &dumping) == 0);
        // The limit is restored when the test ends, because the child inherits the limit at start
        // while the test process keeps it.
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_CORE, &before); });
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));
        env.insert(u"ZOZE_HOME"_qs, dir.filePath(u"program"_qs));
        // A null QString leaves the variable out entirely. "1" and "yes" set it, and only "1" is
        // expected to keep dumps on.
        if (!asked.isNull())
            env.insert(u"ZOZE_CORE_DUMPS"_qs, asked);
        // AddressSanitizer turns core dumps off itself unless told not to.
        env.insert(u"ASAN_OPTIONS"_qs, env.value(u"ASAN_OPTIONS"_qs) + u":disable_coredump=0"_qs);
        QProcess zoze;
        zoze.setProcessEnvironment(env);
        zoze.start(QStringLiteral(ZOZE_EXECUTABLE), {});
        QVERIFY(zoze.waitForStarted());
        // The guard kills the child even when a check below fails and returns early.
        const auto end = qScopeGuard([&] {
            zoze.kill();
            zoze.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dir.path()).entryList({u"ZOZE-*.instance.lock"_qs}).isEmpty(), 10000);
        QFile limits(u"/proc/%1/limits"_qs.arg(zoze.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QStringList core;
        for (const QByteArray& line : limits.readAll().split('\n'))
            if (line.startsWith("Max core file size"))
                core = QString::fromLatin1(line.mid(26)).simplified().split(u' ');
        QVERIFY(core.size() >= 2);
        QCOMPARE(core.first(), coreSize);
    }

    // Turned off, the process cannot be dumped or attached to, and no core size is left to
    // raise again.
    void coreDumpsTurnedOff()
    {
        // Works in a forked child, so turning dumps off never changes the test process's own
        // dumpability or limits.
        const pid_t child = fork();
        if (child == 0) {
            // Unsetting the variable makes sure the environment cannot ask for dumps to be kept.
            qunsetenv("ZOZE_CORE_DUMPS");
            platform::turnOffCoreDumps();
            rlimit core{};
            getrlimit(RLIMIT_CORE, &core);
            // The exit code carries the result. Status 0 means the process is not dumpable and
            // both the soft and hard core limits are 0. _exit skips the handlers copied from the
            // parent.
            _exit(prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A crash in the child would show as not exited rather than as a nonzero code.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

private:
    // Owned by the test; common::setClerk is given only its pointer.
    std::unique_ptr<ScriptedClerk> m_clerk;
};

// QTEST_MAIN creates the application object that the widgets and the event loop need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
