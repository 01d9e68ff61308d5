/*
 * Checks how start-up turns stored settings into a store connection and what it leaves behind: the
 * combined string in db::gCNT, the open state of db::gConn, the failure text, the date quote and
 * the error log. Each case gets a private program folder and settings store from Sandbox, writes
 * its entries with configure, creates a demo SQLite store, then calls app::connectStoreDatabase.
 * The second test connects the same way and checks that app::prepareInStore and the batch and
 * store-code helpers read the database rather than persisted settings.
 */
#include "app/StartUp.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/globals.h"
#include "demostore/StoreContent.h"
#include "demostore/StoreSeed.h"
#include "platform/AnsiCodec.h"
#include "platform/Db.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A program folder with LOG/ and a settings store of its own; no connection outlives it.
class Sandbox {
public:
    // LOG is created under the program folder, where errorLog looks for ZOZE.ERR, the name
    // matching the program name set below.
    Sandbox()
    {
        QDir(m_dir.path()).mkpath(u"program/LOG"_qs);
        platform::setProgramFolder(m_dir.filePath(u"program"_qs));
        platform::setProgramName(u"ZOZE"_qs);
        // The configuration home is moved into the temporary folder, so settings written by a case
        // vanish with it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_qs)));
    }
    // This body runs before m_dir is destroyed, so the global connection is dropped while its
    // database file still exists.
    ~Sandbox()
    {
        db::gConn.reset();
        platform::setProgramFolder(QString());
    }
    // Copies are ruled out because each destructor resets the shared globals.
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString errorLog() const
    {
        QFile log(m_dir.filePath(u"program/LOG/ZOZE.ERR"_qs));
        return log.open(QIODevice::ReadOnly) ? platform::fromAnsi(log.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

// The store system's entries for application `apid`: its connection string and its password,
// stored scrambled; an empty text leaves the entry out.
void configure(const QString& apid, const QString& connection, const QString& password)
{
    if (!apid.isEmpty())
        platform::Settings::set(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, apid);
    if (!connection.isEmpty())
        platform::Settings::set(u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs, connection);
    // Start-up reads this back in clear: the rows expecting Password=pw show it decrypted with the
    // same DBPasswordKey setting.
    if (!password.isEmpty())
        platform::Settings::set(u"WQ_KIT"_qs, u"DBPWD"_qs, u"ZOZE"_qs,
                                common::Encrypt(password, common::systemSetting(u"DBPasswordKey"_qs)));
}

} // namespace

class TestStartUpMode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "<store>" stands for the demo store in a SQLite file; the settings name the connection
    // under application "ZOZE".
    void connectionAndMode_data()
    {
        QTest::addColumn<QString>("apid");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("completed"); // gCNT after start-up
        QTest::addColumn<bool>("dbConnected");
        QTest::addColumn<QString>("failure"); // what the confirmation window is to tell

        const QString nowhere = u"Provider=SQLite;Data Source=/nonexistent/zoze/store.db"_qs;
        // The first three rows never connect: without the identifier ZOZE or without a connection
        // string, gCNT stays empty and no failure is reported.
        QTest::newRow("no application identifier") << ""
                                                   << "<store>"
                                                   << "pw"
                                                   << "" << false << "";
        QTest::newRow("identifier of another application") << "POS"
                                                           << "<store>"
                                                           << "pw"
                                                           << "" << false << "";
        QTest::newRow("identifier without a connection") << "ZOZE"
                                                         << ""
                                                         << "pw"
                                                         << "" << false << "";
        QTest::newRow("password appended") << "ZOZE"
                                           << "<store>"
                                           << "pw"
                                           << "<store>;Password=pw;" << true << "";
        // With no stored password an empty Password=; part is still appended.
        QTest::newRow("no stored password") << "ZOZE"
                                            << "<store>"
                                            << ""
                                            << "<store>;Password=;" << true << "";
        // A string already naming a password, in any letter case, is used unchanged and the stored
        // one is ignored.
        QTest::newRow("password in the string, any case") << "ZOZE"
                                                          << "<store>;PASSWORD=own"
                                                          << "pw"
                                                          << "<store>;PASSWORD=own" << true << "";
        // The path's folder does not exist, so opening fails; the failure text repeats the string
        // with the password as ****, each line ending in CR LF.
        QTest::newRow("database that does not open")
            << "ZOZE" << nowhere << "pw7391" << nowhere + u";Password=pw7391;" << false
            << u"連線失敗!\r\n"_qs + nowhere + u";Password=****;\r\n";
        const QString jet = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=store.mdb"_qs;
        QTest::newRow("Jet provider gets the Jet form")
            << "ZOZE" << jet << "pw7391" << jet + u";Jet OLEDB:Database Password=pw7391;" << false
            << u"連線失敗!\r\n"_qs + jet + u";Jet OLEDB:Database Password=****;\r\n";
        // A .Jet. mark at position zero is not taken as one, so the plain Password form follows.
        const QString jetFirst = u".Jet.;"_qs + nowhere;
        QTest::newRow("Jet mark at the very start is none")
            << "ZOZE" << jetFirst << "pw7391" << jetFirst + u";Password=pw7391;" << false
            << u"連線失敗!\r\n"_qs + jetFirst + u";Password=****;\r\n";
    }
    void connectionAndMode()
    {
        QFETCH(QString, apid);
        QFETCH(QString, connection);
        QFETCH(QString, password);
        QFETCH(QString, completed);
        QFETCH(bool, dbConnected);
        QFETCH(QString, failure);
        Sandbox sandbox;
        const QString store = demostore::createSqliteStore(sandbox.path(u"store.db"_qs));
        // The marker becomes the real file path here and in the expected gCNT below.
        configure(apid, connection.replace(u"<store>"_qs, store), password);
        // Seeding # shows that every outcome, connected or not, leaves a single quote as the date
        // quote.
        db::gDateQuote = u"#"_qs;

        const app::StoreConnection result = app::connectStoreDatabase();
        QCOMPARE(db::gCNT, completed.replace(u"<store>"_qs, store));
        QCOMPARE(result.dbConnected, dbConnected);
        QCOMPARE(bool(db::gConn && db::gConn->isOpen()), dbConnected);
        QCOMPARE(result.failureMessage, failure);
        QCOMPARE(db::gDateQuote, u"'"_qs);
        // Only a connection that failed is on record, and never with its password.
        const QString log = sandbox.errorLog();
        // The distinctive pw7391 appears only in failing rows, so finding it nowhere covers
        // exactly the cases where something is logged.
        QCOMPARE(log.contains(u"處理程序: (ConnectADO)"), !failure.isEmpty());
        QVERIFY(!log.contains(u"pw7391"));
    }

    // In the store the database gives the batch count, the batch headings and the store code;
    // the persisted count and code are not read.
    void inStoreValuesComeFromTheStore()
    {
        Sandbox sandbox;
        // Only a connection string is stored, with no password entry; the batch count of 7 set
        // below is there to be shown unused.
        configure(u"ZOZE"_qs, demostore::createSqliteStore(sandbox.path(u"store.db"_qs)), QString());
        platform::Settings::set(u"ZNSENDJVX"_qs, u"FTP"_qs, u"FtpHostIP"_qs, u"127.0.0.1"_qs);
        platform::Settings::set(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"7"_qs);
        QVERIFY(app::connectStoreDatabase().dbConnected);

        const app::InStoreValues store = app::prepareInStore();
        const QStringList times = demostore::batchTimes();
        // The count is the demo store's number of batch times, not the 7 stored above.
        QCOMPARE(store.batchCount, QString::number(times.size()));
        QCOMPARE(store.ftpHostIP, u"127.0.0.1"_qs);
        QCOMPARE(db::gDBType, u"SQLITE"_qs);
        // A COUNT always returns one row, so this only proves PO_H exists.
        QVERIFY(!db::gConn->execute(u"SELECT COUNT(*) FROM PO_H"_qs).eof());
        // Headings of batches 1 to n are the store's batch times in order; past the last, or
        // outside the store, the heading is the batch number itself.
        for (int n = 1; n <= times.size(); ++n)
            QCOMPARE(app::batchHeading(true, n), times[n - 1]);
        QCOMPARE(app::batchHeading(true, int(times.size()) + 1), QString::number(times.size() + 1));
        QCOMPARE(app::batchHeading(false, 1), u"1"_qs);
        // The code comes from the StoreID row of xxPARAM; once that row is deleted there is no
        // value.
        QCOMPARE(app::storeIDParameter(), std::optional<QString>(u"A01"_qs));

        db::gConn->execute(u"DELETE FROM xxPARAM WHERE ParamID = 'StoreID'"_qs);
        QVERIFY(!app::storeIDParameter());
    }
};

QTEST_MAIN(TestStartUpMode)
#include "tst_startupmode.moc"
