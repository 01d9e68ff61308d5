/*
 * Tests the settings layer at two levels. platform::profile::value and profile::withValue work on
 * raw INI bytes: the first looks up a key, and the second returns new bytes with one key set.
 * platform::Settings::file, get and set resolve a named settings file and read or write it. Every
 * test that touches Settings first builds a testsupport::ProgramSandbox, so its files land under
 * the XDG_CONFIG_HOME folder that storeLivesUnderTheConfigFolder checks. Most checks compare whole
 * files byte for byte, so a write may change only its own line and must leave the file's mode, its
 * kind and other writers' keys alone.
 */
#include "platform/AnsiCodec.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Goes through platform::toAnsi, the same encoder the program uses, so the Big5 rows hold the
// exact bytes where 0x5C and ']' appear as trailing bytes inside characters.
QByteArray big5(const QString& text)
{
    return platform::toAnsi(text);
}

// Returns an empty array when the file cannot be opened, so a file that was never created compares
// as empty rather than failing here.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first because a fresh sandbox may not hold the config folder yet. A
// QVERIFY or QCOMPARE failing here marks the test failed but returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the store system's other programs put in the files they share with us.
    void readsAsTheProfileFunctionsDo_data()
    {
        // found is kept apart from value because profile::value returns std::optional: a key set
        // to an empty string is found, while a missing key is not.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");

        // The value holds semicolons. Only a line whose first non-blank character is ';' counts as
        // a comment (see the comment-line rows), so these semicolons stay in the value.
        const QByteArray kit = "; written by the store system's settings tool\r\n"
                               "[WQ_KIT]\r\n"
                               "T1=Provider=SQLOLEDB;Data Source=127.0.0.1;User ID=pos\r\n";
        QTest::newRow("semicolons stay in a value")
            << kit << "WQ_KIT"
            << "T1" << true << "Provider=SQLOLEDB;Data Source=127.0.0.1;User ID=pos";
        QTest::newRow("text after a semicolon") << QByteArray("[VE3]\r\nHeader=Store A; Taipei\r\n") << "VE3"
                                                << "Header" << true << "Store A; Taipei";
        QTest::newRow("backslashes are no escapes")
            << QByteArray("[VE3]\r\nLogo=C:\\POS\\DAT\\logo.bmp\r\n") << "VE3"
            << "Logo" << true << "C:\\POS\\DAT\\logo.bmp";
        // Blanks before the ';' still make the line a comment, so neither "Key" nor "Other" exists
        // in this section.
        QTest::newRow("comment line is no key") << QByteArray("[A]\r\n;Key=old\r\n  ; Other=1\r\n") << "A"
                                                << "Key" << false << "";
        QTest::newRow("commented key, then the key") << QByteArray("[A]\r\n;Key=old\r\nKey=new\r\n") << "A"
                                                     << "Key" << true << "new";
        // Quotes are removed only when they match at both ends. The blanks inside them survive,
        // while an unquoted value is trimmed (see the blanks row).
        QTest::newRow("double quotes stripped") << QByteArray("[A]\r\nName=\"  Main, North  \"\r\n") << "A"
                                                << "Name" << true << "  Main, North  ";
        QTest::newRow("single quotes stripped") << QByteArray("[A]\r\nName='x'\r\n") << "A"
                                                << "Name" << true << "x";
        QTest::newRow("unmatched quote kept") << QByteArray("[A]\r\nName=\"x\r\n") << "A"
                                              << "Name" << true << "\"x";
        QTest::newRow("blanks around key and value") << QByteArray("[ A ]\r\n  Key  =  v 1  \r\n") << "A"
                                                     << "Key" << true << "v 1";
        QTest::newRow("names without regard to case") << QByteArray("[wq_kit]\r\nAPID=7\r\n") << "WQ_KIT"
                                                      << "apid" << true << "7";
        QTest::newRow("empty value is a value") << QByteArray("[A]\r\nKey=\r\n") << "A"
                                                << "Key" << true << "";
        QTest::newRow("first of duplicate keys") << QByteArray("[A]\r\nKey=1\r\nKey=2\r\n") << "A"
                                                 << "Key" << true << "1";
        // The lookup stops at the first [A], which has no Key. The Key=2 under the second [A] is
        // therefore never found.
        QTest::newRow("first of duplicate sections")
            << QByteArray("[A]\r\nOne=1\r\n[B]\r\n[A]\r\nKey=2\r\n") << "A"
            << "Key" << false << "";
        QTest::newRow("missing section") << QByteArray("[A]\r\nKey=1\r\n") << "B"
                                         << "Key" << false << "";
        QTest::newRow("key of the next section") << QByteArray("[A]\r\n[B]\r\nKey=1\r\n") << "A"
                                                 << "Key" << false << "";
        // A key above the first section header belongs to no section.
        QTest::newRow("key before any section") << QByteArray("Key=1\r\n[A]\r\n") << "A"
                                                << "Key" << false << "";
        // "Other=2" has no line end and sits on LF lines, so this row covers both cases in one
        // lookup.
        QTest::newRow("LF line ends") << QByteArray("[A]\nKey=1\nOther=2") << "A"
                                      << "Other" << true << "2";
        QTest::newRow("no line end at the end") << QByteArray("[A]\r\nKey=1") << "A"
                                                << "Key" << true << "1";
        // 許 and 功 end in 0x5C, 門 is a lead byte followed by 0x5D-free bytes; the names are Big5 too.
        QTest::newRow("Big5") << big5(u"[門市]\r\n店名=許功蓋 ]\\[\r\n"_qs) << u"門市"_qs << u"店名"_qs
                              << true << u"許功蓋 ]\\["_qs;
    }
    // *read is dereferenced only when a value is expected, so a missing key never compares against
    // an empty string.
    void readsAsTheProfileFunctionsDo()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const std::optional<QString> read = platform::profile::value(file, section, key);
        QCOMPARE(read.has_value(), found);
        if (found)
            QCOMPARE(*read, value);
    }

    // A write touches its own line and nothing else: every other byte stays as it was.
    void writeKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // The same key K in section B and both comment lines must come out unchanged.
        QTest::newRow("replaces the key's line")
            << QByteArray("; tool\r\n[A]\r\nK=1\r\n; tail\r\n[B]\r\nK=2\r\n") << "A"
            << "K"
            << "3" << QByteArray("; tool\r\n[A]\r\nK=3\r\n; tail\r\n[B]\r\nK=2\r\n");
        // The key is matched without regard to case, but the line keeps its own spelling and
        // leading blanks. Only the text after '=' is replaced, so "  POSID = 01" becomes "  POSID
        // =02".
        QTest::newRow("keeps the key as written") << QByteArray("[a]\r\n  POSID = 01\r\n") << "A"
                                                  << "posid"
                                                  << "02" << QByteArray("[a]\r\n  POSID =02\r\n");
        QTest::newRow("only the first duplicate") << QByteArray("[A]\nK=1\nK=2\n") << "A"
                                                  << "K"
                                                  << "9" << QByteArray("[A]\nK=9\nK=2\n");
        // A new key goes after the section's last key line, ahead of the blank line that separates
        // it from [B].
        QTest::newRow("added at the end of its section")
            << QByteArray("[A]\r\nK=1\r\n\r\n[B]\r\nX=2\r\n") << "A"
            << "N"
            << "5" << QByteArray("[A]\r\nK=1\r\nN=5\r\n\r\n[B]\r\nX=2\r\n");
        // The last line first gets a line end of the file's own kind (LF here), and then the new
        // line is added with that same ending.
        QTest::newRow("added to a last line without line end") << QByteArray("[A]\nK=1") << "A"
                                                               << "N"
                                                               << "5" << QByteArray("[A]\nK=1\nN=5\n");
        QTest::newRow("section added at the end, LF") << QByteArray("[A]\nK=1\n") << "B"
                                                      << "N"
                                                      << "5" << QByteArray("[A]\nK=1\n[B]\nN=5\n");
        QTest::newRow("section added after a last line without line end")
            << QByteArray("[A]\r\nK=1") << "B"
            << "N"
            << "5" << QByteArray("[A]\r\nK=1\r\n[B]\r\nN=5\r\n");
        // A null "before" means no file is written at all. A file created from nothing uses CR LF.
        QTest::newRow("new file gets CR LF") << QByteArray() << "A"
                                             << "K"
                                             << "v" << QByteArray("[A]\r\nK=v\r\n");
        QTest::newRow("semicolon and backslash written as they are")
            << QByteArray("[VE3]\r\nLogo=x\r\n") << "VE3"
            << "Header"
            << "Store A; C:\\POS" << QByteArray("[VE3]\r\nLogo=x\r\nHeader=Store A; C:\\POS\r\n");
        // Bytes that are no Big5 at all (0xFF) in a comment and another key stay untouched.
        QTest::newRow("Big5 among bytes of other programs")
            << QByteArray("; \xff\xfe\r\n") + big5(u"[門市]\r\n店名=許\r\nLogo=\\\\srv\\\r\n"_qs)
            << u"門市"_qs << u"店名"_qs << u"功蓋"_qs
            << QByteArray("; \xff\xfe\r\n") + big5(u"[門市]\r\n店名=功蓋\r\nLogo=\\\\srv\\\r\n"_qs);
    }
    void writeKeepsEveryOtherByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);

        // The sandbox keeps Settings::file and every write inside a temporary folder for the
        // length of this test.
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"WQ_KIT"_qs);
        // isNull separates the "new file" row, built with QByteArray(), from rows that start from
        // real bytes.
        if (!before.isNull())
            writeBytes(file, before);
        QVERIFY(platform::Settings::set(u"WQ_KIT"_qs, section, key, value));
        QCOMPARE(fileBytes(file), after);
        // Reading the value back through get proves the bytes just written parse to what was set.
        QCOMPARE(platform::Settings::get(u"WQ_KIT"_qs, section, key), value);
    }

    // Adding a key can give the last line a line end of its own: what the line's key reads must
    // not change with it, nor any byte of the file before the added line.
    void writeChangesNoOtherKey_data()
    {
        // Each row ends the file with a lone lead byte and no line end of its own. Adding T1 must
        // put a line end after that byte without pairing the byte with anything that follows, or
        // T2's value would change.
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("lone lead byte before a CR, no line end") << QByteArray("[System]\r\nT2=PE\xa2\r");
        QTest::newRow("lone lead byte, no line end") << QByteArray("[System]\r\nT2=PE\xa2");
        QTest::newRow("lone lead byte before a CR, LF file") << QByteArray("[x]\n[System]\nT2=PE\xa2\r");
        QTest::newRow("lone lead byte before CR CR, no line end") << QByteArray("[System]\r\nT2=PE\xa2\r\r");
        // Found by fuzzing: mixed line ends, an unclosed section name, control bytes.
        QTest::newRow("fuzz finding")
            << QByteArray::fromBase64("LwICAgICAgICAgICAgICAgICW3N5c3Rlc3lzOyJ1CltTeXN0ZW1dDQpUMj1QRQICAgICAg"
                                      "ICAgICAgICAgICAgICAgICog0=");
    }
    // Works on bytes alone, without a file or sandbox. withValue returns std::optional, and these
    // rows all expect a result.
    void writeChangesNoOtherKey()
    {
        QFETCH(QByteArray, before);
        const std::optional<QByteArray> after = platform::profile::withValue(before, u"System", u"T1", u"v");
        QVERIFY(after);
        // startsWith proves that every byte of the original file is kept and that the change only
        // appends.
        QVERIFY(after->startsWith(before));
        QCOMPARE(platform::profile::value(*after, u"System", u"T1"), std::optional<QString>(u"v"_qs));
        QCOMPARE(platform::profile::value(*after, u"System", u"T2"),
                 platform::profile::value(before, u"System", u"T2"));
    }

    // A line break would turn the rest of the value into lines of their own.
    void refusesWhatIsNoLine_data()
    {
        // Each row holds a key or value that could not be written as a single key line of its own.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in the value") << "K"
                                                 << "1\r\n[Other]\r\nK=2";
        QTest::newRow("line feed in the value") << "K"
                                                << "1\nX=2";
        QTest::newRow("equals sign in the key") << "K=1"
                                                << "2";
        QTest::newRow("comment key") << ";K"
                                     << "2";
        QTest::newRow("empty key") << ""
                                   << "2";
    }
    void refusesWhatIsNoLine()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"VE3"_qs);
        const QByteArray before = "[A]\r\nK=0\r\n";
        writeBytes(file, before);
        // set must return false and leave the file byte-for-byte as it was, not half-written.
        QVERIFY(!platform::Settings::set(u"VE3"_qs, u"A"_qs, key, value));
        QCOMPARE(fileBytes(file), before);
    }

    void storeLivesUnderTheConfigFolder()
    {
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"SYS"_qs);
        // The expected path is XDG_CONFIG_HOME/store-system/<name>.ini, under the folder the
        // sandbox provides.
        QCOMPARE(file, QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(u"store-system/SYS.ini"_qs));
        // With no file yet, get returns the default it is given.
        QCOMPARE(platform::Settings::get(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"none"_qs), u"none"_qs);
        QVERIFY(platform::Settings::set(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"T1"_qs));
        // The first set creates both the file and its section, using CR LF.
        QCOMPARE(fileBytes(file), QByteArray("[WQ]\r\nAPID=T1\r\n"));
    }

    // A settings file the program creates holds passwords: only its user reads it. A file it
    // only changes keeps the mode its owner gave it.
    void createdFilesAreTheUsersAlone_data()
    {
        // The expected mode: 0600 for a created file, and otherwise the earlier mode unchanged.
        QTest::addColumn<int>("earlierMode"); // -1: no earlier file
        QTest::addColumn<int>("mode");
        QTest::newRow("created") << -1 << 0600;
        QTest::newRow("changed, readable by all") << 0644 << 0644;
        QTest::newRow("changed, readable by the group") << 0640 << 0640;
    }
    void createdFilesAreTheUsersAlone()
    {
        QFETCH(int, earlierMode);
        QFETCH(int, mode);
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"RU35"_qs);
        // What a common umask would give a new file.
        const mode_t umaskBefore = umask(022);
        const auto restoreUmask = qScopeGuard([&] { umask(umaskBefore); });
        if (earlierMode >= 0) {
            writeBytes(file, "[RU35]\r\nStoreID=A01\r\n");
            // chmod sets a mode that the later write must not reset to 0600.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(earlierMode)) == 0);
        }
        QVERIFY(platform::Settings::set(u"RU35"_qs, u"RU35"_qs, u"RU35LoginPWD"_qs, u"5678"_qs));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
        // Masking with 0777 drops the file-type bits from st_mode, so only the permission bits are
        // compared.
        QCOMPARE(int(info.st_mode & 0777), mode);
    }

    // A settings file that is no regular file, or is past its bound, reads as missing (a pipe
    // would hang start-up, a device never end) and is left as it is by a write.
    void unreadableFilesAreReadAsMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to /dev/zero") << "device";
        QTest::newRow("past 1 MB") << "big";
    }
    void unreadableFilesAreReadAsMissing()
    {
        QFETCH(QString, kind);
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"ZOZE"_qs);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        const QByteArray name = QFile::encodeName(file);
        QByteArray big;
        if (kind == u"pipe") {
            // The FIFO has no writer, so opening it to read would block.
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == u"device") {
            // A symlink to /dev/zero: reading it would return zeros without end.
            QVERIFY(QFile::link(u"/dev/zero"_qs, file));
        } else {
            // The header and key come first, followed by 1 MB of ';', so the file passes the
            // bound. A reader that looked only at a prefix would still find DebugLog, so getting
            // "none" shows the whole file was turned away.
            big = "[System]\r\nDebugLog=zoze.*=true\r\n" + QByteArray(1024 * 1024, ';');
            writeBytes(file, big);
        }
        QCOMPARE(platform::Settings::get(u"ZOZE"_qs, u"System"_qs, u"DebugLog"_qs, u"none"_qs), u"none"_qs);
        QVERIFY(!platform::Settings::set(u"ZOZE"_qs, u"System"_qs, u"DebugLog"_qs, u"x"_qs));
        struct stat info {};
        // lstat rather than stat looks at the link itself, showing that set neither wrote through
        // it nor replaced it with a regular file.
        QVERIFY(::lstat(name.constData(), &info) == 0);
        if (kind == u"pipe")
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == u"device")
            QVERIFY(S_ISLNK(info.st_mode));
        else
            QCOMPARE(fileBytes(file), big);
    }

    // Two programs writing different keys of one file at the same time: every write survives.
    void concurrentWritersLoseNothing()
    {
        testsupport::ProgramSandbox sandbox;
        const QString file = platform::Settings::file(u"VE3"_qs);
        // The head holds a comment, a ';' and a backslash that the two writers must carry through
        // unchanged.
        const QByteArray head = "; shared by the store programs\r\n[Other]\r\nKeep=C:\\POS; yes\r\n";
        writeBytes(file, head);
        constexpr int Writes = 200;
        std::array<QProcess, 2> writers;
        const std::array<QString, 2> prefixes{u"A"_qs, u"B"_qs};
        // Each process runs the writer program built into the test, which is handed the file name,
        // the section, its own key prefix and the number of writes. The two processes run at the
        // same time.
        for (std::size_t i = 0; i < writers.size(); ++i)
            writers[i].start(QStringLiteral(ZOZE_SETTINGS_WRITER),
                             {u"VE3"_qs, u"Writers"_qs, prefixes[i], QString::number(Writes)});
        for (QProcess& writer : writers) {
            // The 120-second wait covers 200 writes each under contention. The exit status is
            // checked before the exit code so that a crash is told apart from a failing write.
            QVERIFY(writer.waitForFinished(120000));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        const QByteArray after = fileBytes(file);
        // The two writers' section is expected to follow the untouched head, with the head
        // unchanged.
        QVERIFY(after.startsWith(QByteArray(head + "[Writers]\r\n")));
        for (const QString& prefix : prefixes)
            for (int n = 1; n <= Writes; ++n)
                QCOMPARE(platform::profile::value(after, u"Writers", QString(prefix + QString::number(n))),
                         std::optional<QString>(QString::number(n)));
        // This counts newlines. The head's 3, plus 1 for the [Writers] header, plus 2 × 200 keys,
        // gives 404. A lost write or a duplicated line would change the count, even where each
        // lookup above still succeeds.
        QCOMPARE(after.count('\n'), head.count('\n') + 1 + 2 * Writes);
    }
};

// QTEST_MAIN supplies main, which runs each private slot in turn. Each slot with a _data partner
// runs once per row added there.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
