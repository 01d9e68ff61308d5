/*
 * Checks that the database password written by app::setDatabasePassword, or by the program started
 * from ZOZE_SETPASSWORD, is the one that app::connectStoreDatabase reads back into db::gDBPwd.
 * init builds a fresh TestWorld and cleanup drops it, so every test and data row starts from an
 * empty sandbox. configureStore sets the application id and a SQLite connection string in the
 * settings. The tests then write a password and inspect the raw bytes and Unix mode of the WQ_KIT
 * settings file. passwordStartUpReads runs the start-up connection and returns the global it
 * fills.
 */
#include "app/DatabasePassword.h"
#include "app/StartUp.h"
#include "db/globals.h"
#include "platform/AnsiCodec.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QtTest>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The password written by zoze-setpassword is the one start-up reads back.
class TestDatabasePassword : public QObject {
    Q_OBJECT

private:
    // Owns the sandbox for the running test row; it is null between cleanup and the next init.
    std::unique_ptr<testsupport::TestWorld> m_world;

    // Path of the WQ_KIT settings file, the file that holds both the connection string and the
    // scrambled password line.
    QString settingsFile() const { return platform::Settings::file(u"WQ_KIT"_qs); }
    QByteArray settingsBytes() const
    {
        QFile file(settingsFile());
        // A file that cannot be opened reads as an empty array, so comparisons of before and after
        // still work when it is absent.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A store on SQLite, which ignores the password: start-up's reading is what is looked at.
    void configureStore() const
    {
        // Sets APID to ZOZE in the WQ section of SYS; noApplicationIsRefused shows that without
        // this setting, a write given app::configuredApplication() is refused.
        m_world->sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
        // The connection string goes under the ZOZE entry of ADOCntStr, the same entry name the
        // password is later written under, and points at a new SQLite file in the sandbox folder.
        m_world->sandbox.setSetting(
            u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs,
            testsupport::sqliteConnectionString(testsupport::createSqliteFile(m_world->sandbox.folder())));
    }
    QString passwordStartUpReads() const
    {
        // Only the side effect matters: the call fills db::gDBPwd, and its own result is ignored
        // because SQLite opens whatever the password is.
        app::connectStoreDatabase();
        return db::gDBPwd;
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void startUpReadsWhatWasWritten_data()
    {
        QTest::addColumn<QString>("password");
        // Each row writes its password, then expects start-up to read it back exactly.
        QTest::newRow("digits") << u"4826"_qs;
        QTest::newRow("letters and digits") << u"Bakery2024"_qs;
        // Exercises password characters beyond the end of the key that scrambles them.
        QTest::newRow("longer than the key") << u"a-long-store-password"_qs;
        // An empty password must also come back as an empty string, not as a missing value.
        QTest::newRow("empty") << u""_qs;
    }
    void startUpReadsWhatWasWritten()
    {
        QFETCH(QString, password);
        configureStore();
        const app::PasswordWrite result = app::setDatabasePassword(app::configuredApplication(), password);
        // On failure the refusal message from the write is printed with the check.
        QVERIFY2(result.written, qPrintable(result.message));
        QCOMPARE(passwordStartUpReads(), password);
        // The plain text must not appear in the file; the empty row skips this check because every
        // byte array contains the empty array.
        if (!password.isEmpty())
            QVERIFY(!settingsBytes().contains(password.toLatin1()));
    }

    // One line changes; comments, other sections and line ends stay byte for byte.
    void otherBytesOfTheFileStay()
    {
        configureStore();
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::Append));
        // Appends, with CRLF line ends, a comment, a DBPWD section that has another key before
        // ZOZE, and a trailing section, so the rewrite must find the right key and leave the rest
        // untouched.
        file.write("; kept comment\r\n[DBPWD]\r\nOTHER=xyz\r\nZOZE=old\r\n[Tail]\r\nA=1\r\n");
        file.close();
        const QByteArray before = settingsBytes();

        // The application id is passed literally here rather than through
        // app::configuredApplication().
        QVERIFY(app::setDatabasePassword(u"ZOZE"_qs, u"4826"_qs).written);
        const QByteArray after = settingsBytes();
        // Splits the old file around "ZOZE=old": with before = X + "ZOZE=old" + R, the new file
        // must be X, then any new line, then R.
        const qsizetype at = before.indexOf("ZOZE=old");
        QCOMPARE(after.left(at), before.left(at));
        const QByteArray rest = before.mid(at + qsizetype(qstrlen("ZOZE=old")));
        QVERIFY(after.endsWith(rest));
        // Start-up reads the new value from the rewritten line, not the old one.
        QCOMPARE(passwordStartUpReads(), u"4826"_qs);
    }

    // A password whose scrambled form a settings line would cut or change is refused, and
    // nothing is written.
    void unstorablePasswordIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        // The key's own first letter scrambles to a NUL, a blank at the end would be trimmed.
        QTest::newRow("scrambles to a NUL") << u"W"_qs;
        // XOR is its own inverse, so W ^ (W ^ '\n') gives back '\n', and the stored first
        // character would split the line.
        QTest::newRow("scrambles to a line end") << QString(QChar(u'W' ^ u'\n'));
        // In the same way this row scrambles to a blank, which, as the value's last character,
        // reading would trim.
        QTest::newRow("scrambles to a trailing blank") << QString(QChar(u'W' ^ u' '));
    }
    void unstorablePasswordIsRefused()
    {
        QFETCH(QString, password);
        configureStore();
        const QByteArray before = settingsBytes();
        const app::PasswordWrite result = app::setDatabasePassword(u"ZOZE"_qs, password);
        QVERIFY(!result.written);
        QVERIFY(!result.message.isEmpty());
        // The refused write must leave the file identical byte for byte, not half-written.
        QCOMPARE(settingsBytes(), before);
    }

    void noApplicationIsRefused()
    {
        // configureStore is not called, so no APID is set and the write is refused.
        QVERIFY(!app::setDatabasePassword(app::configuredApplication(), u"4826"_qs).written);
    }

    // The password file ends readable by its owner alone, or by the store's clerks too when it
    // is theirs, whatever mode it had: the scramble protects nothing, the mode does.
    void commandLeavesThePasswordFileClosed_data()
    {
        // modeBefore is the starting mode of the settings file, or -1 for no file. storeGroup
        // gives the file to group zureze first. modeAfter is the mode expected once the command
        // has run.
        QTest::addColumn<int>("modeBefore"); // -1: no file yet
        QTest::addColumn<bool>("storeGroup");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("no file yet") << -1 << false << 0600;
        QTest::newRow("written by hand, 0644") << 0644 << false << 0600;
        QTest::newRow("open to all, 0666") << 0666 << false << 0600;
        QTest::newRow("the clerks' shared file, 0640") << 0640 << true << 0640;
        // For example, 0664 on the group's file ends as 0640: group write and world read are
        // removed, group read stays.
        QTest::newRow("the clerks' shared file open to all, 0664") << 0664 << true << 0640;
    }
    void commandLeavesThePasswordFileClosed()
    {
        QFETCH(int, modeBefore);
        QFETCH(bool, storeGroup);
        QFETCH(int, modeAfter);
        // Only APID is set; the rows that create the file write their own connection string, and
        // the row without one leaves the command to create the file.
        m_world->sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
        // encodeName gives the local 8-bit path the POSIX calls below need.
        const QByteArray file = QFile::encodeName(settingsFile());
        if (modeBefore >= 0) {
            QFile written(settingsFile());
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write("[ADOCntStr]\r\nZOZE=Provider=SQLite;Data Source=store.db\r\n");
            written.close();
            // chmod runs after the write, so the starting mode is exactly the row's mode, whatever
            // mode the file was created with.
            QCOMPARE(::chmod(file.constData(), mode_t(modeBefore)), 0);
        }
        if (storeGroup) {
            const group* clerks = ::getgrnam("zureze");
            if (!clerks)
                QSKIP("no group zureze on this machine (the package makes it)");
            // uid_t(-1) leaves the owner unchanged and changes only the group.
            if (::chown(file.constData(), uid_t(-1), clerks->gr_gid) != 0)
                QSKIP("this account may not give the file to group zureze");
        }
        QProcess command;
        // The program is started with no arguments; it takes the password from standard input.
        command.start(QStringLiteral(ZOZE_SETPASSWORD), {});
        QVERIFY(command.waitForStarted());
        // The password ends with a newline, and closing the write channel gives the program end of
        // input, so it does not wait for more.
        command.write("Store#7\n");
        command.closeWriteChannel();
        // Waits at most 30 seconds for the program to end.
        QVERIFY(command.waitForFinished(30000));
        QCOMPARE(command.exitCode(), 0);
        struct stat status {};
        QCOMPARE(::stat(file.constData(), &status), 0);
        // Masking with 0777 compares only the permission bits and drops the file-type bits that
        // st_mode also carries.
        QCOMPARE(status.st_mode & 0777U, unsigned(modeAfter));
        // Whatever the mode change, the password written must still be the one start-up reads.
        QCOMPARE(passwordStartUpReads(), u"Store#7"_qs);
    }

    // The command as an IT person runs it, the password piped in.
    void commandWritesThePassword()
    {
        configureStore();
        QProcess command;
        command.start(QStringLiteral(ZOZE_SETPASSWORD), {});
        QVERIFY(command.waitForStarted());
        command.write("Store#7\n");
        command.closeWriteChannel();
        QVERIFY(command.waitForFinished(30000));
        QCOMPARE(command.exitCode(), 0);
        // The program's standard output names the DBPWD section it wrote to.
        QVERIFY(command.readAllStandardOutput().contains("DBPWD"));
        QCOMPARE(passwordStartUpReads(), u"Store#7"_qs);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDatabasePassword)
#include "tst_databasepassword.moc"
