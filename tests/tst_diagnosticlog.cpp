/*
 * Checks the diagnostic log: which subsystems the DebugLog setting turns on, that password values
 * from a connection string or a settings write never reach the file, and that a log with a size
 * bound keeps only its newest lines across itself and one older file. Most tests put the rules in
 * the sandbox's ZOZE settings and call common::startDiagnosticLog. The last test installs a log
 * directly with platform::installDiagnosticLog and a bound, and removes it again on exit. logText
 * reads whatever the log file at common::diagnosticLogPath holds.
 */
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "platform/Db.h"
#include "platform/DiagnosticLog.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

QString logText()
{
    QFile file(common::diagnosticLogPath());
    // A log file that is absent reads as empty, so the rows that turn logging off simply find
    // nothing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestDiagnosticLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheDebugLogSetting_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("statements");
        QTest::addColumn<bool>("settingsWrites");

        // Rules use the Qt logging-rule syntax, in which a later matching rule overrides an
        // earlier one.
        QTest::newRow("off unless asked") << QString() << false << false;
        QTest::newRow("database only") << u"zoze.db=true"_qs << true << false;
        QTest::newRow("everything") << u"zoze.*=true"_qs << true << true;
        QTest::newRow("two subsystems") << u"zoze.db=true;zoze.settings=true"_qs << true << true;
        // zoze.* turns everything on, then zoze.db=false turns statements off again while settings
        // writes stay logged.
        QTest::newRow("switched off again") << u"zoze.*=true;zoze.db=false"_qs << false << true;
    }
    void followsTheDebugLogSetting()
    {
        QFETCH(QString, rules);
        QFETCH(bool, statements);
        QFETCH(bool, settingsWrites);
        testsupport::TestWorld world;
        world.sandbox.setSetting(u"ZOZE"_qs, u"System"_qs, u"DebugLog"_qs, rules);
        // Started after the setting is in the sandbox, so that it reads this row's rules.
        common::startDiagnosticLog();

        platform::Db db;
        db.open(testsupport::sqliteConnectionString(testsupport::createSqliteFile(world.sandbox.folder())),
                5);
        db.execute(u"Create Table T (A int)"_qs);
        db.execute(u"Insert Into T Values (42)"_qs);
        QVERIFY(platform::Settings::set(u"ZOZE"_qs, u"Store"_qs, u"FtpPassword"_qs, u"hidden-value"_qs));

        const QString log = logText();
        // A logged statement reads "zoze.db debug: <n> ms | <sql>".
        QCOMPARE(log.contains(
                     QRegularExpression(u"zoze\\.db debug: \\d+ ms \\| Insert Into T Values \\(42\\)"_qs)),
                 statements);
        // A logged settings write names the key it wrote.
        QCOMPARE(log.contains(u"zoze.settings debug: wrote"_qs) && log.contains(u"FtpPassword"_qs),
                 settingsWrites);
        // Whatever the rules, the value written must never appear in the log.
        QVERIFY(!log.contains(u"hidden-value"_qs));
    }

    void masksThePasswordOfAConnection()
    {
        testsupport::TestWorld world;
        world.sandbox.setSetting(u"ZOZE"_qs, u"System"_qs, u"DebugLog"_qs, u"zoze.db=true"_qs);
        common::startDiagnosticLog();
        platform::Db db;
        // Nothing listens on port 1 of the loopback: the open fails at once, after being logged.
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                                 db.open(u"Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;User ID=u;"
                                         "Password={s3cret;pw}"_qs,
                                         5));
        const QString log = logText();
        QVERIFY2(log.contains(u"Password=****"_qs), qPrintable(log));
        QVERIFY(log.contains(u"open failed"_qs));
        QVERIFY(!log.contains(u"s3cret"_qs));
    }

    // A log left on for weeks, or through one large save, keeps its last stretch only: the file
    // stays under its bound and the one before it is kept beside it.
    void logKeepsItsLastStretchOnly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"ZOZE.debug.log"_qs);
        // Bound on the size of each log file, in bytes.
        constexpr qint64 Bound = 4096;
        platform::installDiagnosticLog(file, u"zoze.order=true"_qs, Bound);
        // Removes the log on any exit, so later logging does not go to this temporary file.
        const auto logOff = qScopeGuard([] { platform::installDiagnosticLog(QString(), QString()); });
        constexpr int Lines = 1000;
        for (int n = 0; n < Lines; ++n)
            qCDebug(lcOrder).noquote() << "line" << n;

        QStringList kept;
        // The older .1 file is read first, so kept holds lines from oldest to newest.
        for (const QString& name : {QString(file + u".1"), file}) {
            QFile log(name);
            QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(log.size() <= Bound);
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    kept << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
        }
        // Exactly two files: the current log and the one before it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        QVERIFY(kept.size() > 10);
        // The newest lines, in order, none lost between the two files.
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i], QString::number(Lines - kept.size() + i));
    }
};

QTEST_MAIN(TestDiagnosticLog)
#include "tst_diagnosticlog.moc"
