/*
 * Checks how the program handles settings files it cannot read or write, and password files whose
 * mode is too open. Each test builds its obstacle in a TestWorld sandbox, then calls the start-up
 * or settings code directly and checks the clerk's dialogs and the error log. The helpers write a
 * fixture file and set its mode, read back permission bits, and decode the sandbox error log. As
 * root, most rows are rerun under a throwaway account, because root passes every permission check:
 * the parent builds the fixture, the child sees isThrowawayChild, skips the setup and makes the
 * assertions, and the parent takes the child's result. Without root, rows that need another
 * account's file are skipped.
 */
#include "app/StartUp.h"
#include "common/SystemSettings.h"
#include "platform/AnsiCodec.h"
#include "platform/RuntimeError.h"
#include "platform/Settings.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using Kind = ScriptedClerk::Kind;

namespace {

// How a fixture file is made: by this user with a mode, or as a folder in its place.
enum class Fixture { Mode, Folder };

QString settingsFile(const QString& application)
{
    // Fixtures and assertions take the path from the same call the program uses, so they agree on
    // where each application's file lives.
    return platform::Settings::file(application);
}

bool writeSettingsFile(const QString& application, const QByteArray& text, QFile::Permissions mode)
{
    // The parent folder is made first so the open can succeed in a fresh sandbox; a failed mkpath
    // shows up as a failed open.
    QDir().mkpath(QFileInfo(settingsFile(application)).absolutePath());
    QFile file(settingsFile(application));
    // The && chain stops at the first failure, so a failed open or a short write leaves the mode
    // unset and returns false.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.setPermissions(mode);
}

unsigned modeOf(const QString& path)
{
    struct stat status {};
    // Keeps only the permission bits, e.g. a regular file with st_mode 0100644 gives 0644; a path
    // stat cannot reach gives 0, which no row expects.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777U : 0U;
}

QString errorLog(const testsupport::ProgramSandbox& sandbox)
{
    // The log is decoded with fromAnsi, so the searches below run on the same text the program
    // wrote.
    return platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs));
}

// Mode every fixture file is written with; the tests then chmod to the row's exact mode.
const QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The store system configured for the embedded database: what a readable WQ_KIT.ini holds.
const QByteArray StoreConnection = "[ADOCntStr]\r\nZOZE=Provider=SQLite;Data Source=/nowhere/store.db\r\n";

} // namespace

class TestSettingsAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A settings file that is there but cannot be read keeps the program from starting in any
    // mode: the clerk is told which file and why, and the error log has the record. Before,
    // such a file read as "not configured" and the store started in remote mode.
    void unreadableSettingsStopTheStart_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("fixture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("why");
        // Refused rows expect one MsgBox and a log record that both hold the path and the reason;
        // the 0644 row must pass without either.
        QTest::newRow("another clerk's connection file, 0600")
            << u"WQ_KIT"_qs << int(Fixture::Mode) << 0600 << true << u"無法讀取"_qs;
        QTest::newRow("no read right for anyone, 0200")
            << u"SYS"_qs << int(Fixture::Mode) << 0200 << true << u"無法讀取"_qs;
        // The folder's 0755 lets anyone list it, so only its kind keeps it from being read as
        // settings.
        QTest::newRow("a folder where the file belongs")
            << u"RU35"_qs << int(Fixture::Folder) << 0755 << true << u"不是一般檔案"_qs;
        QTest::newRow("readable by all, 0644")
            << u"WQ_KIT"_qs << int(Fixture::Mode) << 0644 << false << QString();
    }
    void unreadableSettingsStopTheStart()
    {
        QFETCH(QString, application);
        QFETCH(int, fixture);
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QFETCH(QString, why);
        testsupport::TestWorld world;
        // In the rerun child the fixture already exists, built by the root parent, so the setup
        // runs once per row.
        if (!testsupport::isThrowawayChild()) {
            if (Fixture(fixture) == Fixture::Folder)
                QVERIFY(QDir().mkpath(settingsFile(application)));
            else
                QVERIFY(writeSettingsFile(application, StoreConnection, OwnerOnly));
            // The chmod applies to the folder fixture as well as to a file.
            QVERIFY(::chmod(QFile::encodeName(settingsFile(application)).constData(), mode_t(mode)) == 0);
            // Root passes every permission check, so a mode alone would not stop its read; the row
            // is repeated by a throwaway account that may only write the log folder, and the
            // parent returns with the child's verdict.
            if (::geteuid() == 0) {
                const testsupport::ChildOutcome child =
                    testsupport::rerunAsThrowawayUser(world.sandbox.root(), {world.sandbox.path(u"LOG"_qs)});
                QVERIFY2(child.passed, qPrintable(child.output));
                return;
            }
            // As the same non-root user a 0600 file is the owner's own and readable, so that row
            // has nothing to refuse; the 0200 and folder rows still work.
            if (mode == 0600)
                QSKIP("another clerk's file needs a second account: run the suite as root");
        }

        // A non-empty return means the start is refused; sub_Main is the procedure name the log
        // record must carry.
        QCOMPARE(!app::refuseUnreadableSettings(u"sub_Main"_qs).isEmpty(), refused);
        const QString log = errorLog(world.sandbox);
        QCOMPARE(log.contains(u"處理程序: (sub_Main)"), refused);
        QCOMPARE(world.clerk.count(Kind::MsgBox), refused ? 1 : 0);
        if (!refused)
            return;
        // What the clerk is told and what the log holds must both name the file and the reason.
        const QString told = world.clerk.calls(Kind::MsgBox).constFirst().message;
        for (const QString& text : {told, log}) {
            QVERIFY2(text.contains(settingsFile(application)), qPrintable(text));
            QVERIFY2(text.contains(why), qPrintable(text));
        }
    }

    // A settings write that does not happen raises the error that names the file and why, for
    // the trap of the action to tell the clerk; the file stays as it was.
    void failedWritesNameTheFileAndWhy_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("why");
        QTest::newRow("settings folder is a file") << u"folder is a file"_qs << u"無法建立資料夾"_qs;
        QTest::newRow("settings folder not writable") << u"folder 0555"_qs << u"沒有權限"_qs;
        QTest::newRow("file of another clerk, 0600") << u"file 0600"_qs << u"無法讀取"_qs;
    }
    void failedWritesNameTheFileAndWhy()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, why);
        testsupport::TestWorld world;
        // The folder that holds RU35's settings file; each obstacle is built on it or on the file
        // inside it.
        const QString folder = QFileInfo(settingsFile(u"RU35"_qs)).absolutePath();
        if (!testsupport::isThrowawayChild()) {
            if (obstacle == u"folder is a file") {
                // A plain file created at the folder's path keeps the folder from being made; it
                // is closed when blocker leaves scope.
                QFile blocker(folder);
                QVERIFY(blocker.open(QIODevice::WriteOnly));
            } else {
                // An existing file with StoreID=A01 lets the test show that the failed write
                // leaves its contents alone.
                QVERIFY(writeSettingsFile(u"RU35"_qs, "[ZOZE]\r\nStoreID=A01\r\n", OwnerOnly));
                if (obstacle == u"folder 0555")
                    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                              QFile::ReadGroup | QFile::ExeGroup |
                                                              QFile::ReadOther | QFile::ExeOther));
            }
            // A file in the folder's place stops root too, so that row runs directly; the other
            // two rest on permissions that root would pass.
            if (::geteuid() == 0 && obstacle != u"folder is a file") {
                // Another clerk's file lies in a folder every clerk writes to.
                QStringList writable{world.sandbox.path(u"LOG"_qs)};
                // Only the 0600 row gets the settings folder opened to the child, so its failure
                // comes from the file; the 0555 row leaves the folder closed.
                if (obstacle == u"file 0600")
                    writable.append(folder);
                const testsupport::ChildOutcome child =
                    testsupport::rerunAsThrowawayUser(world.sandbox.root(), writable);
                QVERIFY2(child.passed, qPrintable(child.output));
                return;
            }
            // Its owner may write its own 0600 file, so without a second account this row has
            // nothing to fail on.
            if (obstacle == u"file 0600")
                QSKIP("another clerk's file needs a second account: run the suite as root");
        }
        // The raw bytes before the attempt, compared after the error to show the file is
        // unchanged.
        const QByteArray before = world.sandbox.readFile(u"../config/store-system/RU35.ini"_qs);
        try {
            // Asks to change StoreID to B02; every row expects this to throw
            // platform::RuntimeError.
            common::persistSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"B02"_qs);
            QFAIL("the write that did not happen raised nothing");
        } catch (const platform::RuntimeError& error) {
            QVERIFY2(error.description().contains(settingsFile(u"RU35"_qs)), qPrintable(error.description()));
            QVERIFY2(error.description().contains(why), qPrintable(error.description()));
        }
        QCOMPARE(world.sandbox.readFile(u"../config/store-system/RU35.ini"_qs), before);
    }

    // Files that hold a password end readable by their user alone, whoever wrote them; where the
    // program may not change the mode (another account's file) it says so in the error log and
    // hands the warning to the status line.
    void passwordFilesEndClosed_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<bool>("warned");
        QTest::newRow("connection file written by hand, 0644")
            << u"WQ_KIT"_qs << 0644 << true << 0600 << false;
        QTest::newRow("FTP login readable by all, 0666") << u"ZNSENDJVX"_qs << 0666 << true << 0600 << false;
        QTest::newRow("host logins for the group, 0640") << u"RU35"_qs << 0640 << true << 0600 << false;
        QTest::newRow("already closed, 0600") << u"WQ_KIT"_qs << 0600 << true << 0600 << false;
        QTest::newRow("another account's FTP login, 0644")
            << u"ZNSENDJVX"_qs << 0644 << false << 0644 << true;
        QTest::newRow("no password in it, 0644") << u"VE3"_qs << 0644 << true << 0644 << false;
    }
    void passwordFilesEndClosed()
    {
        QFETCH(QString, application);
        QFETCH(int, mode);
        QFETCH(bool, ownFile);
        QFETCH(int, modeAfter);
        QFETCH(bool, warned);
        testsupport::TestWorld world;
        const QString file = settingsFile(application);
        if (!testsupport::isThrowawayChild()) {
            // Every row writes the same FtpPassword line, so the VE3 row, left at 0644, shows that
            // the files to close are chosen by application, not by what they hold.
            QVERIFY(writeSettingsFile(application, "[FTP]\r\nFtpPassword=secret\r\n", OwnerOnly));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
            // For another account's file, root writes it, and the throwaway child, who does not
            // own it, may not change its mode.
            if (!ownFile) {
                if (::geteuid() != 0)
                    QSKIP("another account's file needs a second account: run the suite as root");
                const testsupport::ChildOutcome child =
                    testsupport::rerunAsThrowawayUser(world.sandbox.root(), {world.sandbox.path(u"LOG"_qs)});
                QVERIFY2(child.passed, qPrintable(child.output));
                return;
            }
        }
        // Runs under the name fmZOZE_InitFrom, which the log record must carry whenever a warning
        // is returned.
        const QStringList warnings = app::protectPasswordFiles(u"fmZOZE_InitFrom"_qs);
        // E.g. the 0666 ZNSENDJVX row must read 0600 afterwards, while the row run by the
        // throwaway child keeps 0644.
        QCOMPARE(modeOf(file), unsigned(modeAfter));
        QCOMPARE(warnings.size(), warned ? 1 : 0);
        const QString log = errorLog(world.sandbox);
        QCOMPARE(log.contains(u"處理程序: (fmZOZE_InitFrom)"), warned);
        if (warned) {
            QVERIFY(warnings.constFirst().contains(file));
            QVERIFY(log.contains(file));
        }
        // Warnings come back as the return value, never as a message box.
        QCOMPARE(world.clerk.count(Kind::MsgBox), 0);
    }
};

QTEST_MAIN(TestSettingsAccess)
#include "tst_settingsaccess.moc"
