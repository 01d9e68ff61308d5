/*
 * Tests how the program chooses its folder, makes the folders it needs, words the
 * unwritable-folder message and answers the command line. init gives every test a fresh temporary
 * folder holding the folders build and usr/bin and a plain file named file. cleanup clears the
 * process-wide program folder and removes the temporary one, so no test sees another's state.
 */
#include "app/CommandLine.h"
#include "platform/ProgramFolder.h"

#include <QtTest>
#include <memory>

// The folder the program keeps its files in, the folders it makes there, and the words the
// clerk reads when it cannot.
class TestProgramFolder : public QObject {
    Q_OBJECT

private:
    // Recreated by init before each test and dropped in cleanup, which deletes the folder with
    // everything the test made.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    void makeFile(const QString& relative) const
    {
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir(m_dir->path()).mkpath(u"build"_qs);
        QDir(m_dir->path()).mkpath(u"usr/bin"_qs);
        makeFile(u"file"_qs);
    }
    void cleanup()
    {
        // The program folder is process-wide state, so it is cleared before the next test.
        platform::setProgramFolder(QString());
        m_dir.reset();
    }

    void folderIsChosenInOrder_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");
        // Order of choice: the home setting first (its trailing slash dropped), then a writable
        // executable folder. Otherwise the package folder is used, when the executable folder is
        // missing, is a file, or is the system program folder even though writable.
        QTest::newRow("ZOZE_HOME wins over a writable executable folder")
            << u"home/"_qs << u"build"_qs << u"home"_qs;
        QTest::newRow("writable executable folder") << u""_qs << u"build"_qs << u"build"_qs;
        QTest::newRow("executable folder missing") << u""_qs << u"gone"_qs << u"package"_qs;
        QTest::newRow("executable folder is a file") << u""_qs << u"file"_qs << u"package"_qs;
        QTest::newRow("the package's own program folder, even writable")
            << u""_qs << u"usr/bin"_qs << u"package"_qs;
    }
    void folderIsChosenInOrder()
    {
        QFETCH(QString, home);
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        const QString chosen =
            platform::chooseProgramFolder(home.isEmpty() ? QString() : path(home), path(executable),
                                          path(u"usr/bin"_qs), path(u"package"_qs));
        QCOMPARE(chosen, path(expected));
    }

    void foldersAreMadeOrTheFailingOneNamed_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("blocker"); // a plain file where a folder should go
        QTest::addColumn<QString>("failed");
        QTest::newRow("all made") << u"store/program"_qs << u""_qs << u""_qs;
        QTest::newRow("program folder under a file") << u"file/program"_qs << u""_qs << u"file/program"_qs;
        QTest::newRow("LOG taken by a file")
            << u"store/program"_qs << u"store/program/LOG"_qs << u"store/program/LOG"_qs;
        QTest::newRow("DAT taken by a file") << u"store/program"_qs << u"store/DAT"_qs << u"store/DAT"_qs;
    }
    void foldersAreMadeOrTheFailingOneNamed()
    {
        QFETCH(QString, program);
        QFETCH(QString, blocker);
        QFETCH(QString, failed);
        // Puts a plain file where a folder must go, making its parent first, so that making that
        // folder fails.
        if (!blocker.isEmpty()) {
            QDir().mkpath(QFileInfo(path(blocker)).absolutePath());
            makeFile(blocker);
        }
        platform::setProgramFolder(path(program));
        // An empty string means every folder was made. Otherwise it returns the path that could
        // not be made: LOG inside the program folder, DAT beside it.
        QCOMPARE(platform::prepareProgramFolders(), failed.isEmpty() ? QString() : path(failed));
        if (failed.isEmpty()) {
            QVERIFY(QFileInfo(path(program + u"/LOG")).isDir());
            QVERIFY(QFileInfo(path(u"store/DAT"_qs)).isDir());
        }
    }

    void unwritableFolderIsNamedWithWhatToDo()
    {
        // The message must name the folder, the variable that moves it and the group the clerk
        // needs.
        const QString text = platform::unwritableFolderText(u"/var/lib/zureze/store/program"_qs);
        QVERIFY(text.contains(u"/var/lib/zureze/store/program"));
        QVERIFY(text.contains(u"ZOZE_HOME"));
        QVERIFY(text.contains(u"zureze 群組"));
    }

    void commandLineAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer"); // "" for none: the program starts
        QTest::newRow("no argument") << QStringList{u"ZOZE"_qs} << u""_qs;
        QTest::newRow("other arguments ignored") << QStringList{u"ZOZE"_qs, u"-x"_qs, u"store"_qs} << u""_qs;
        // The first argument is the program's own name and is never read as an option. A later
        // --version or --help gives its text, and an empty answer lets the program start.
        QTest::newRow("the program's own name is no option") << QStringList{u"--help"_qs} << u""_qs;
        QTest::newRow("version") << QStringList{u"ZOZE"_qs, u"--version"_qs} << app::versionText();
        QTest::newRow("help among others")
            << QStringList{u"ZOZE"_qs, u"x"_qs, u"--help"_qs} << app::helpText();
    }
    void commandLineAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        QCOMPARE(app::commandLineAnswer(app::commandLineRequest(arguments)), answer);
    }
};

QTEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
