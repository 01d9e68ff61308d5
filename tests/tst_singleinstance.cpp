#include "platform/SingleInstance.h"

#include <QtTest>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The second copy is refused when anyone starts the same install again: the same user, or
    // another user of the PC, who would save the same order files.
    void oneCopyPerUserAndProgramFolder_data()
    {
        QTest::addColumn<bool>("sameUser");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("secondIsFirst");
        QTest::newRow("same user, same folder") << true << true << false;
        QTest::newRow("same user, other install") << true << false << true;
        QTest::newRow("other user, same folder") << false << true << false;
        QTest::newRow("other user, other install") << false << false << true;
    }
    void oneCopyPerUserAndProgramFolder()
    {
        QFETCH(bool, sameUser);
        QFETCH(bool, sameFolder);
        QFETCH(bool, secondIsFirst);
        QTemporaryDir firstUser;
        QTemporaryDir secondUser;
        QTemporaryDir installs;
        QVERIFY(QDir(installs.path()).mkpath(u"a/bin"_qs) && QDir(installs.path()).mkpath(u"b/bin"_qs));
        const QString firstFolder = installs.filePath(u"a/bin"_qs);

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(firstUser.path()));
        const platform::SingleInstance first(u"ZOZE"_qs, firstFolder);
        QVERIFY(first.isFirst());
        if (!sameUser)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(secondUser.path()));
        // The same folder reached by another spelling of its path is still the same install.
        const platform::SingleInstance second(u"ZOZE"_qs, sameFolder ? installs.filePath(u"b/../a/bin/"_qs)
                                                                     : installs.filePath(u"b/bin"_qs));
        QCOMPARE(second.isFirst(), secondIsFirst);
        QVERIFY(!QDir(firstUser.path()).entryList({u"ZOZE-*.instance.lock"_qs}).isEmpty());
        QVERIFY(QFileInfo::exists(firstFolder + u"/ZOZE.instance.lock"));
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A start refused because another clerk's copy holds the program folder names that clerk;
    // the clerk's own copy running already needs no name. The other clerk's copy is this one with
    // its lock handed to a throwaway account, as that clerk's start would have made it.
    void aRefusedStartNamesTheOtherUsersCopy_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QString>("named");
        QTest::newRow("another clerk's copy") << true << u"nobody"_qs;
        QTest::newRow("the clerk's own copy") << false << QString();
    }
    void aRefusedStartNamesTheOtherUsersCopy()
    {
        QFETCH(bool, otherUser);
        QFETCH(QString, named);
        if (otherUser && ::geteuid() != 0)
            QSKIP("handing the lock to another account needs root (the test command runs as root)");
        QTemporaryDir firstUser;
        QTemporaryDir secondUser;
        QTemporaryDir install;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(firstUser.path()));
        const platform::SingleInstance first(u"ZOZE"_qs, install.path());
        QVERIFY(first.isFirst());
        const QByteArray lock =
            QFile::encodeName(platform::SingleInstance::folderLockPath(u"ZOZE"_qs, install.path()));
        if (otherUser)
            QCOMPARE(::chown(lock.constData(), 65534, 65534), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(secondUser.path()));
        const platform::SingleInstance second(u"ZOZE"_qs, install.path());
        QVERIFY(!second.isFirst());
        QCOMPARE(second.otherUsersCopy(), named);
        QCOMPARE(first.otherUsersCopy(), QString());
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
