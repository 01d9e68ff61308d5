/*
 * Checks that db::CheckPO_H and db::CheckPO_I create the purchase-order tables only when their
 * probe query fails, by recording every SQL statement the connection sends. On PostgreSQL both
 * tables and their indexes are created, and a second call sends only the probes. With the engine
 * type forced to another kind, the creation text is refused and no index follows. On SQLite an
 * existing PO_H is kept and only PO_I is made.
 */
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "support/TestEnv.h"

#include <QtTest>

namespace {

// A connection whose statements the test sees.
struct ObservedConnection {
    std::shared_ptr<platform::Db> db;
    // Filled by the observer in the order the connection sends statements; the tests clear it so
    // that only what follows is counted.
    QStringList statements;

    // If ConnectADO fails the constructor returns early and no observer is set, so the tests that
    // dereference db assume the connection worked.
    explicit ObservedConnection(const QString& connectionString)
    {
        if (!db::basADODB::ConnectADO(connectionString, db))
            return;
        db::basADODB::SetDBType(db.get());
        // The lambda captures this, so the object must stay where it was built; a copy or move
        // would leave the observer appending to the original object.
        db->setStatementObserver([this](const QString& sql) { statements << sql; });
    }
    // The query can match no rows, so it succeeds only when the table exists; it runs through the
    // observed connection and is recorded like any other statement.
    bool tableReadable(const QString& table)
    {
        try {
            db->execute(u"select * from "_qs + table + u" where 1 <> 1"_qs);
            return true;
        } catch (const platform::RuntimeError&) {
            return false;
        }
    }
};

} // namespace

class TestTableChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothMissingOnPostgres()
    {
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        demostore::PgTestDatabase database(*demostore::PgServer::fromEnvironment());
        ObservedConnection store(database.connectionString());

        QVERIFY(db::CheckPO_H(*store.db));
        QVERIFY(db::CheckPO_I(*store.db));

        // This is one probe, the PO_H creation and ten indexes, then the PO_I probe, its creation
        // and nine indexes: 23 statements in all, which puts PO_I's CREATE TABLE at index 13.
        QCOMPARE(store.statements.size(), 1 + 1 + 10 + 1 + 1 + 9);
        QCOMPARE(store.statements[0], u"select * from PO_H  Where 1 <> 1 "_qs);
        const QString poH = store.statements[1];
        QVERIFY(poH.startsWith(u"CREATE TABLE PO_H ( RNo serial PRIMARY KEY , SourceID varchar (4)  ,"));
        QVERIFY(poH.contains(u" OrderNo varchar (16)  ,"));
        QVERIFY(poH.contains(u" OrderDate date NULL ,"));
        QVERIFY(poH.contains(u" Status varchar (10) NULL , Remark varchar (40)  , POSID varchar (20)  ,"));
        QVERIFY(poH.endsWith(u" filedate timestamp NULL , upddate timestamp NULL )"));
        QCOMPARE(store.statements[2], u" CREATE  INDEX idx_PO_H_ArerCode ON PO_H(AreaCode)"_qs);
        QCOMPARE(store.statements[9], u" CREATE  INDEX idx_PO_H_SlipTime ON PO_H(ShipDate, ShipTime)"_qs);
        QVERIFY(store.statements[13].startsWith(
            u" CREATE TABLE PO_I (RNo serial PRIMARY KEY ,SourceID varchar (12)  ,"));
        QVERIFY(store.statements[13].endsWith(u"filedate timestamp NULL ,upddate timestamp NULL)"));
        QCOMPARE(store.statements.last(), u" CREATE  INDEX PO_I_Idx_KPType ON PO_I(KPType)"_qs);
        QVERIFY(store.tableReadable(u"PO_H"_qs));
        QVERIFY(store.tableReadable(u"PO_I"_qs));

        // Both present: the probe alone, no DDL.
        store.statements.clear();
        QVERIFY(db::CheckPO_H(*store.db));
        QVERIFY(db::CheckPO_I(*store.db));
        QCOMPARE(store.statements, QStringList({u"select * from PO_H  Where 1 <> 1 "_qs,
                                                u"select * from PO_I  Where 1 <> 1 "_qs}));
        store.db->close();
    }

    void creationFailureSendsNoIndex_data()
    {
        QTest::addColumn<QString>("kind");
        // The general text is sent unchanged whatever the engine; PostgreSQL refuses it.
        QTest::newRow("MS_SQL") << "SQLOLED";
        QTest::newRow("ACCESS") << "MICROSO";
        QTest::newRow("ORACLE") << "MSDAORA";
    }
    void creationFailureSendsNoIndex()
    {
        QFETCH(QString, kind);
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        demostore::PgTestDatabase database(*demostore::PgServer::fromEnvironment());
        ObservedConnection store(database.connectionString());
        db::basADODB::SetDBType(store.db.get(), kind);
        // The forced kind makes CheckPO_H send the general creation text to PostgreSQL, which
        // fails, so the result is false and only the probe and that creation are recorded.
        QVERIFY(!db::CheckPO_H(*store.db));
        QCOMPARE(store.statements.size(), 2);
        QVERIFY(store.statements[1].startsWith(u"CREATE TABLE PO_H ( RNo int IDENTITY (1, 1) NOT NULL "));
        QVERIFY(store.statements[1].contains(u" , SourceID nvarchar (12)  NULL "));
        QVERIFY(store.statements[1].endsWith(u" , CONSTRAINT [PKey_PO_H] PRIMARY KEY ([RNo]))"));
        QCOMPARE(QFile::exists(sandbox.path(u"LOG/ZOZE.ERR"_qs)), false); // nothing reported
        store.db->close();
    }

    void onlyTheMissingTableIsCreatedOnSqlite()
    {
        testsupport::ProgramSandbox sandbox;
        ObservedConnection store(
            testsupport::sqliteConnectionString(testsupport::createSqliteFile(sandbox.folder())));
        // An existing table with other columns passes the probe and is left alone.
        store.db->execute(u"CREATE TABLE PO_H (Other INTEGER)"_qs);
        // Clearing after the setup statement leaves only what the checks send: the PO_H probe, the
        // PO_I probe, the PO_I creation and nine indexes.
        store.statements.clear();
        QVERIFY(db::CheckPO_H(*store.db));
        QVERIFY(db::CheckPO_I(*store.db));
        QCOMPARE(store.statements.size(), 1 + 1 + 1 + 9);
        QVERIFY(
            store.statements[2].startsWith(u"CREATE TABLE PO_I ( RNo INTEGER PRIMARY KEY AUTOINCREMENT "));
        store.db->execute(u"INSERT INTO PO_I (OrderNo, Qty) VALUES ('240102SA01-1', 3)"_qs);
        store.db->execute(u"INSERT INTO PO_I (OrderNo, Qty) VALUES ('240102SA01-1', 4)"_qs);
        // Two rows went in, so the identity query reports the second autoincrement value, 2.
        QCOMPARE(store.db->execute(db::gIdentitySQL).value(u"NewRNo"_qs).toInt(), 2);
        // PO_H still has its Other column and no rows, so the check did not recreate it.
        QVERIFY(store.db->execute(u"select Other from PO_H"_qs).eof());
    }
};

QTEST_MAIN(TestTableChecks)
#include "tst_tablechecks.moc"
