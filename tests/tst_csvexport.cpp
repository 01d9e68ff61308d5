/*
 * Tests SaveRST2CSV, which writes a query's recordset to a text file, against SQLite and, when the
 * PostgreSQL gate allows, against PostgreSQL. Each test builds a fresh sandbox world in init,
 * fills table T with three rows through openStore, runs a select through basADODB::Execute and
 * checks the file's decoded text and bytes. The global connection gConn is shared by the helpers
 * and the code under test. cleanup clears it before the PostgreSQL database and the sandbox it
 * depends on.
 */
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QtTest>

namespace {

// One table with a column of every type family the export tells apart, in each dialect's words.
const char* const SqliteTable =
    "CREATE TABLE T (RNo INTEGER PRIMARY KEY AUTOINCREMENT, Name nvarchar (20), Code char (4), "
    "Stamp datetime, Day datetime, Qty int, Amt money, Ratio real, Big bigint, Ok boolean)";
const char* const PostgresTable =
    "CREATE TABLE T (RNo serial PRIMARY KEY, Name varchar (20), Code char (4), Stamp timestamp, Day date, "
    "Qty integer, Amt numeric(15,4), Ratio double precision, Big bigint, Ok boolean)";

// The inserted columns in order; RNo is left out so that it numbers the rows 1, 2, 3.
const QString Columns = u"Name, Code, Stamp, Day, Qty, Amt, Ratio, Big, Ok"_qs;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened, so a missing file compares unequal to any
    // expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT

private:
    // The sandbox folder, the error log and the scripted clerk for one test, replaced in init.
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<demostore::PgTestDatabase> m_pg;

    static void addDialects()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("SQLite") << u"SQLite"_qs;
        QTest::newRow("PostgreSQL") << u"PostgreSQL"_qs;
    }

    // The table with three rows: every value set, every value null, and a row of edge values.
    void openStore(const QString& dialect)
    {
        // QVERIFY in this helper returns only from the helper, so each caller checks
        // currentTestFailed afterwards.
        const bool pg = dialect == u"PostgreSQL";
        QString connection;
        if (pg) {
            m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            connection = m_pg->connectionString();
        } else {
            connection =
                testsupport::sqliteConnectionString(testsupport::createSqliteFile(m_world->sandbox.folder()));
        }
        // SetDBType runs after the connection opens, so the code under test knows the dialect
        // before T is created.
        QVERIFY(db::basADODB::ConnectADO(connection, db::gConn));
        db::basADODB::SetDBType();
        db::gConn->execute(QString::fromUtf8(pg ? PostgresTable : SqliteTable));
        const QString stamp = pg ? u"'2024-03-05 14:30:00'"_qs : u"'2024/03/05 14:30:00'"_qs;
        const QString day = pg ? u"'2024-03-05'"_qs : u"'2024/03/05'"_qs;
        const QString yes = pg ? u"true"_qs : u"1"_qs;
        // The first row's name has a doubled quote and a trailing space. 9007199254740993 is 2^53
        // + 1, which a double cannot hold exactly.
        db::gConn->execute(u"INSERT INTO T (" + Columns + u") VALUES ('許O''Neil ', 'AB', " + stamp + u", " +
                           day + u", 12, 2.5, -3, 9007199254740993, " + yes + u")");
        db::gConn->execute(u"INSERT INTO T (" + Columns +
                           u") VALUES (NULL, NULL, NULL, NULL, NULL, NULL, "
                           u"NULL, NULL, NULL)");
        // The third row has a comma in its text, an empty char value, zero amounts and a null
        // boolean.
        db::gConn->execute(u"INSERT INTO T (" + Columns + u") VALUES ('a,b', '', " + stamp + u", " + day +
                           u", 0, 0.1, 1234567.25, -1, NULL)");
    }

    QString target(const QString& name = u"out.txt"_qs) const { return m_world->sandbox.path(name); }

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    // The order matters: the shared connection is cleared before the database and sandbox it uses.
    void cleanup()
    {
        db::gConn.reset();
        m_pg.reset();
        m_world.reset();
    }

    void writesEveryTypeFamily_data() { addDialects(); }
    void writesEveryTypeFamily()
    {
        QFETCH(QString, dialect);
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        platform::Recordset records =
            db::basADODB::Execute(u"Select RNo, " + Columns + u" From T Order by RNo");
        // The first column, RNo, does not appear in the file: the header starts with Name.
        QVERIFY(db::basADODB::SaveRST2CSV(records, target()));
        // Writing reads the recordset through to its end.
        QVERIFY(records.eof());

        const bool pg = dialect == u"PostgreSQL";
        // PostgreSQL reports the names in lower case; SQLite as the query writes them. The
        // char column keeps its padding in PostgreSQL and loses it to the trimming.
        const QString names = pg ? u"name,code,stamp,day,qty,amt,ratio,big,ok"_qs
                                 : u"Name,Code,Stamp,Day,Qty,Amt,Ratio,Big,Ok"_qs;
        // Text is wrapped in single quotes, with inner quotes doubled and trailing spaces trimmed.
        // Dates are written as yyyy/MM/dd HH:mm:ss, with 00:00:00 for a date-only value. For
        // nulls, text gives '', dates give NULL, numbers give 0 and a boolean gives nothing. Lines
        // end in CR LF.
        const QString expected =
            names + u"\r\n" +
            u"'許O''Neil','AB','2024/03/05 14:30:00','2024/03/05 00:00:00',12,2.5,-3,9007199254740993," +
            (pg ? u"True" : u"1") + u"\r\n" + u"'','',NULL,NULL,0,0,0,0,\r\n" +
            u"'a,b','','2024/03/05 14:30:00','2024/03/05 00:00:00',0,0.1,1234567.25,-1,\r\n";
        const QByteArray written = readAll(target());
        QCOMPARE(platform::fromAnsi(written), expected);
        // Big5 on the file: 許 is b3 5c, whose trail byte is a backslash.
        QVERIFY(written.contains(QByteArray("'\xb3\x5cO''Neil'")));
    }

    void emptyResultLeavesTheFileAlone_data() { addDialects(); }
    void emptyResultLeavesTheFileAlone()
    {
        QFETCH(QString, dialect);
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        platform::Recordset none = db::basADODB::Execute(u"Select RNo, Name From T Where 1 = 0"_qs);
        // An empty result returns false and does not create the file.
        QVERIFY(!db::basADODB::SaveRST2CSV(none, target()));
        QVERIFY(!QFile::exists(target()));

        QFile existing(target());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept\r\n");
        existing.close();
        platform::Recordset stillNone = db::basADODB::Execute(u"Select RNo, Name From T Where 1 = 0"_qs);
        // With false as the third argument, an empty result still leaves an existing file's
        // content untouched.
        QVERIFY(!db::basADODB::SaveRST2CSV(stillNone, target(), false));
        QCOMPARE(readAll(target()), QByteArray("kept\r\n"));
    }

    void appendAddsABlockAndReplaceStartsOver_data() { addDialects(); }
    void appendAddsABlockAndReplaceStartsOver()
    {
        QFETCH(QString, dialect);
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        const QString sql = u"Select Qty From T Where Qty = 12"_qs;
        const QString block = (dialect == u"PostgreSQL" ? u"qty"_qs : u"Qty"_qs) + u"\r\n12\r\n";
        // With true, each call adds its own header line and rows after what the file already
        // holds.
        for (int i = 0; i < 2; ++i) {
            platform::Recordset records = db::basADODB::Execute(sql);
            QVERIFY(db::basADODB::SaveRST2CSV(records, target(), true));
        }
        QCOMPARE(platform::fromAnsi(readAll(target())), block + block);

        platform::Recordset records = db::basADODB::Execute(sql);
        // Without the third argument the file is replaced, leaving one block.
        QVERIFY(db::basADODB::SaveRST2CSV(records, target()));
        QCOMPARE(platform::fromAnsi(readAll(target())), block);
    }

    // Only a first field named RNo (in any case) is left out.
    void dropsRNoOnlyAsTheFirstField_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("lines");
        for (const QString& dialect : {u"SQLite"_qs, u"PostgreSQL"_qs}) {
            const bool pg = dialect == u"PostgreSQL";
            QTest::addRow("%s: RNo first", qPrintable(dialect))
                << dialect << u"Select RNo, Qty"_qs << (pg ? u"qty\r\n12\r\n"_qs : u"Qty\r\n12\r\n"_qs);
            QTest::addRow("%s: rno in lower case first", qPrintable(dialect))
                << dialect << u"Select rno, Qty"_qs << (pg ? u"qty\r\n12\r\n"_qs : u"Qty\r\n12\r\n"_qs);
            // RNo in second place is kept, and row 1's RNo is 1 because it was the first insert.
            QTest::addRow("%s: RNo second", qPrintable(dialect))
                << dialect << u"Select Qty, RNo"_qs
                << (pg ? u"qty,rno\r\n12,1\r\n"_qs : u"Qty,RNo\r\n12,1\r\n"_qs);
        }
    }
    void dropsRNoOnlyAsTheFirstField()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, select);
        QFETCH(QString, lines);
        if (dialect == u"PostgreSQL")
            ZOZE_REQUIRE_POSTGRES();
        openStore(dialect);
        if (QTest::currentTestFailed())
            return;
        platform::Recordset records = db::basADODB::Execute(select + u" From T Where Qty = 12");
        QVERIFY(db::basADODB::SaveRST2CSV(records, target()));
        QCOMPARE(platform::fromAnsi(readAll(target())), lines);
    }

    // A folder that is not there: the error record, and False.
    void unwritablePathIsAFailure()
    {
        // Always SQLite, so this test needs no database server.
        openStore(u"SQLite"_qs);
        platform::Recordset records = db::basADODB::Execute(u"Select Qty From T"_qs);
        // The folder is never created, so opening the file for writing fails.
        QVERIFY(!db::basADODB::SaveRST2CSV(records, target(u"no/such/folder/out.txt"_qs)));
        // The failure is logged with the method's name in parentheses, and one message box is
        // shown through the world's scripted clerk.
        QVERIFY(platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs)).contains(u"(SaveRST2CSV)"));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
    }
};

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
