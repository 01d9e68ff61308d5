/*
 * Checks the shared helpers that write the error record and other text files, scramble text, test
 * paths and read ini values. Each test that writes makes its own ProgramSandbox, and the logs land
 * in its LOG folder, where they are read back through fromAnsi. Tests that count message boxes
 * install a ScriptedClerk with setClerk before the call under test, so the boxes it shows are
 * recorded.
 */
#include "common/basBase.h"
#include "platform/AnsiCodec.h"
#include "platform/Process.h"
#include "platform/Ui.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QtTest>

using namespace common;

class TestBasBase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The error record, byte for byte (Big5, CR LF, the blank before a non-negative number,
    // the empty last line), after a time line of the fixed pattern.
    void errorRecordBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("numberText");
        // A non-negative number, zero included, gets a blank in place of a sign after the
        // separating blank, so 5 reads "  5"; a negative number keeps only the separator.
        QTest::newRow("positive number gets a blank") << "fmZOZE_LoadItem" << 5L << "  5";
        QTest::newRow("negative number has none") << "ConnectADO" << -2147467259L << " -2147467259";
        QTest::newRow("empty name") << "" << 0L << "  0";
    }
    void errorRecordBytes()
    {
        QFETCH(QString, name);
        QFETCH(long, number);
        QFETCH(QString, numberText);
        testsupport::ProgramSandbox sandbox;
        // No clerk is set because the quiet writer only appends to the log.
        LogErrorQuiet(name, platform::RuntimeError(number, u"許功 failed"_qs));

        const QByteArray bytes = sandbox.readFile(u"LOG/ZOZE.ERR"_qs);
        const QByteArray expectedTail =
            platform::toAnsi(QString(u"\r\n處理程序: (" + name + u")\r\n執行錯誤, 代碼:" + numberText +
                                     u"\r\n訊息: \r\n     許功 failed\r\n\r\n"));
        // The record ends with the message indented five spaces and an empty line.
        QVERIFY(bytes.endsWith(expectedTail));
        const QString timeLine = platform::fromAnsi(bytes.left(bytes.size() - expectedTail.size()));
        // The time, then the account the program ran as: a shared PC's log says whose error it was.
        QVERIFY2(
            QRegularExpression(u"^\\*\\*記錄時間 - \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d 使用者: "_qs +
                               QRegularExpression::escape(platform::accountName()) + u"$")
                .match(timeLine)
                .hasMatch(),
            qPrintable(timeLine));
    }

    void twoErrorsGiveTwoRecords()
    {
        testsupport::ProgramSandbox sandbox;
        ScriptedClerk clerk;
        setClerk(&clerk);
        int beeps = 0;
        // The hook lambda holds a reference to the local count, so it is cleared again before that
        // local goes out of scope.
        platform::ui::setBeepHook([&] { ++beeps; });
        LogError(u"first"_qs, platform::RuntimeError(5, u"one"_qs));
        LogErrorQuiet(u"second"_qs, platform::RuntimeError(6, u"two"_qs));
        platform::ui::setBeepHook({});

        const QString log = platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs));
        QCOMPARE(log.count(u"**記錄時間"), 2);
        QVERIFY(log.indexOf(u"(first)") < log.indexOf(u"(second)"));
        QVERIFY(log.endsWith(u"     two\r\n\r\n"));
        QCOMPARE(beeps, 1); // the quiet writer neither beeps nor shows a box
        QCOMPARE(clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        const ScriptedClerk::Call box = clerk.calls(ScriptedClerk::Kind::MsgBox).first();
        QCOMPARE(box.title, u"zureze"_qs);
        // The box shows the record without its time line, with the same blank before the number.
        QCOMPARE(box.message, u"處理程序: (first)\r\n執行錯誤, 代碼:  5\r\n訊息: \r\n     one\r\n\r\n"_qs);
    }

    void trapReturnsTheFailureResult()
    {
        testsupport::ProgramSandbox sandbox;
        ScriptedClerk clerk;
        setClerk(&clerk);
        bool result = false;
        // Raise stops the body, so result stays false. Trap then returns false, writes the record
        // under the given procedure name and shows one box.
        const bool ran = Trap(u"basTest_Proc"_qs, [&] {
            Raise(13, u"Type mismatch"_qs);
            result = true;
        });
        QVERIFY(!ran);
        QVERIFY(!result);
        QVERIFY(platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs)).contains(u"(basTest_Proc)"));
        QCOMPARE(clerk.count(ScriptedClerk::Kind::MsgBox), 1);
    }

    void writeTextIntoMissingFolderShowsTheBox()
    {
        testsupport::ProgramSandbox sandbox;
        ScriptedClerk clerk;
        setClerk(&clerk);
        // The folder is not created: the write fails with a box naming WriteTEXT.
        WriteTEXT(u"line"_qs, sandbox.path(u"missing/file.txt"_qs));
        QCOMPARE(clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QVERIFY(clerk.calls().first().message.contains(u"(WriteTEXT)"));
        // The failing WriteLog raises no box, only an error record.
        WriteLog(u"line"_qs, sandbox.path(u"missing/file.log"_qs));
        QCOMPARE(clerk.count(ScriptedClerk::Kind::MsgBox), 1); // WriteLog tells only the error log
        QVERIFY(platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs)).contains(u"(WriteLog)"));
    }

    void textWritersAppendLines()
    {
        testsupport::ProgramSandbox sandbox;
        WriteTEXT(u"許功,1"_qs, sandbox.path(u"out.txt"_qs));
        WriteTEXT(u"second"_qs, sandbox.path(u"out.txt"_qs));
        // Each call appends one line ending in CR LF.
        QCOMPARE(sandbox.readFile(u"out.txt"_qs), platform::toAnsi(u"許功,1\r\nsecond\r\n"));
        // Without a path WriteLog appends to LOG/ZOZE.LOG: the time, the account in brackets, then
        // the text.
        WriteLog(u"started"_qs);
        const QString log = platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.LOG"_qs));
        // The pattern is anchored to the whole file, so exactly one line was written.
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\["_qs +
                                    QRegularExpression::escape(platform::accountName()) +
                                    u"\\] => started\r\n$")
                     .match(log)
                     .hasMatch(),
                 qPrintable(log));
    }

    void encrypt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("digits, key repeats") << "48264826"
                                             << "WQ_KIT";
        QTest::newRow("letters") << "Secret9"
                                 << "ab";
        QTest::newRow("empty text") << ""
                                    << "WQ_KIT";
    }
    void encrypt()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // XOR with the key repeated over the text keeps the length and undoes itself, so
        // scrambling twice gives the text back.
        const QString scrambled = Encrypt(text, key);
        QCOMPARE(scrambled.size(), text.size());
        // Empty text scrambles to empty, so only non-empty text must change.
        if (!text.isEmpty())
            QVERIFY(scrambled != text);
        QCOMPARE(Encrypt(scrambled, key), text);
    }

    void encryptXorsCodes()
    {
        QCOMPARE(Encrypt(u"A"_qs, u"a"_qs), QString(QChar(0x20))); // 0x41 ^ 0x61
        // 0x41 ^ 0x01 is 0x40, '@', and 0x42 ^ 0x01 is 0x43, 'C'.
        QCOMPARE(Encrypt(u"AB"_qs, u"\x01"_qs), u"@C"_qs);         // one-character key repeats
    }

    void encryptWithEmptyKeyFails()
    {
        testsupport::ProgramSandbox sandbox;
        ScriptedClerk clerk;
        setClerk(&clerk);
        // An empty key gives an empty result and a box naming Encrypt.
        QCOMPARE(Encrypt(u"1234"_qs, QString()), QString());
        QVERIFY(clerk.calls().first().message.contains(u"(Encrypt)"));
    }

    void fileTests()
    {
        testsupport::ProgramSandbox sandbox;
        const QString file = sandbox.path(u"LOG/a.txt"_qs);
        WriteTEXT(u"x"_qs, file);
        // Each check is true only for its own kind of path, and both are false for an empty path.
        QVERIFY(FolderExists(sandbox.path(u"LOG"_qs)));
        QVERIFY(!FolderExists(file));
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(sandbox.path(u"LOG"_qs)));
        QVERIFY(!FolderExists(QString()));
        QVERIFY(!FileExists(QString()));
    }

    void pathAddSep_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        // The separator is added only when it is missing; an empty path stays empty rather than
        // becoming a lone separator.
        QTest::newRow("adds") << "/srv/ORDER"
                              << "/srv/ORDER/";
        QTest::newRow("keeps") << "/srv/ORDER/"
                               << "/srv/ORDER/";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pathAddSep()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(common::pathAddSep(path, u"/"_qs), result);
    }

    void readIni()
    {
        testsupport::ProgramSandbox sandbox;
        // The ini file is built one line at a time through WriteTEXT.
        WriteTEXT(u"[POS]"_qs, sandbox.path(u"VE3.ini"_qs));
        WriteTEXT(u";StoreName=commented out"_qs, sandbox.path(u"VE3.ini"_qs));
        WriteTEXT(u"StoreName=Main, North"_qs, sandbox.path(u"VE3.ini"_qs));
        WriteTEXT(u"Header=\"Store A; Taipei\""_qs, sandbox.path(u"VE3.ini"_qs));
        WriteTEXT(u"Long="_qs + QString(200, u'x'), sandbox.path(u"VE3.ini"_qs));
        // The commented line is skipped, and the comma stays inside the value.
        QCOMPARE(ReadIni(sandbox.path(u"VE3.ini"_qs), u"POS"_qs, u"StoreName"_qs), u"Main, North"_qs);
        // The section matches in any case; the quotes are removed and the semicolon inside them
        // stays.
        QCOMPARE(ReadIni(sandbox.path(u"VE3.ini"_qs), u"pos"_qs, u"Header"_qs), u"Store A; Taipei"_qs);
        // Of the 200 characters only 127 come back.
        QCOMPARE(ReadIni(sandbox.path(u"VE3.ini"_qs), u"POS"_qs, u"Long"_qs).size(), 127);
        // A missing key or a missing file gives an empty string.
        QCOMPARE(ReadIni(sandbox.path(u"VE3.ini"_qs), u"POS"_qs, u"Missing"_qs), QString());
        QCOMPARE(ReadIni(sandbox.path(u"none.ini"_qs), u"POS"_qs, u"StoreName"_qs), QString());
    }

    void portCanOpenOnlyTriesPorts()
    {
        // Both PRN and com99 give false.
        QVERIFY(!PortCanOpen(u"PRN"_qs));
        QVERIFY(!PortCanOpen(u"com99"_qs));
    }
};

QTEST_MAIN(TestBasBase)
#include "tst_basbase.moc"
