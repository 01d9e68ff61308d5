/*
 * Checks how FGLoad and LoadFG fill a FlexGrid from a query on db::gConn, which each test connects
 * through ConnectADO and then SetDBType before any statement. init gives every test a fresh
 * TestWorld and cleanup drops it, so sandbox files and recorded boxes never carry over. The cases
 * cover an empty result, how each loader shows dates and times, FGLoad's row count, repeated
 * values, and a failing statement, which must reach both the clerk and the error log.
 */
#include "db/basADODB.h"
#include "db/basADOFG.h"
#include "db/globals.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QtTest>

using namespace db::basADOFG;

class TestBasADOFG : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;

    // Leaves db::gConn on a new SQLite file with an empty table S, so each caller starts without
    // records.
    void useSqlite()
    {
        const QString file = testsupport::createSqliteFile(m_world->sandbox.folder());
        // A failed QVERIFY returns only from this helper; the calling test goes on but is already
        // marked failed.
        QVERIFY(db::basADODB::ConnectADO(testsupport::sqliteConnectionString(file), db::gConn));
        db::basADODB::SetDBType();
        db::gConn->execute(
            u"CREATE TABLE S (Name VARCHAR(20), Qty INTEGER, ShipDate DATETIME, FileDate DATETIME)"_qs);
    }

    // Seven columns and only the heading row; the loaders swap in the query's column count.
    static void layOutSevenColumns(platform::FlexGrid& grid)
    {
        grid.setFormatString(u"a|b|c|d|e|f|g"_qs);
        grid.setRows(1);
    }

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void noRecordsKeepsTheFixedRows()
    {
        useSqlite();
        platform::FlexGrid grid;
        grid.setFormatString(u"a|b|c|d|e|f|g"_qs);
        grid.addItem(u"old\t"_qs);
        int rowCount = -1;
        // With no record FGLoad returns false and the grid ends with one row. The seven columns
        // stay instead of the query's one, and the count is never written.
        QVERIFY(!FGLoad(grid, u"SELECT Name FROM S"_qs, &rowCount));
        QCOMPARE(grid.rows(), 1);
        QCOMPARE(grid.cols(), 7);
        QCOMPARE(rowCount, -1);

        grid.addItem(u"kept\t"_qs);
        // The true argument keeps existing rows, so the row added just before survives the empty
        // result.
        QVERIFY(!LoadFG(grid, u"SELECT Name FROM S"_qs, true));
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.textMatrix(1, 0), u"kept"_qs);
    }

    void recordsFillTheGrid_data()
    {
        QTest::addColumn<bool>("fgLoad");
        QTest::addColumn<QString>("shipDate");
        QTest::addColumn<QString>("fileDate");
        // FGLoad keeps both timestamps whole; LoadFG cuts ShipDate to its date but keeps
        // FileDate's time.
        QTest::newRow("FGLoad copies dates unchanged") << true << "2024/01/02 08:30:00"
                                                       << "2024/01/02 09:15:00";
        QTest::newRow("LoadFG shows ShipDate as a date") << false << "2024/01/02"
                                                         << "2024/01/02 09:15:00";
    }
    void recordsFillTheGrid()
    {
        QFETCH(bool, fgLoad);
        QFETCH(QString, shipDate);
        QFETCH(QString, fileDate);
        ZOZE_REQUIRE_POSTGRES();
        QVERIFY(db::basADODB::ConnectADO(testsupport::postgresConnectionString(), db::gConn));
        db::basADODB::SetDBType();
        db::gConn->execute(
            u"CREATE TEMP TABLE S (Name VARCHAR(20), Qty INTEGER, ShipDate TIMESTAMP, FileDate TIMESTAMP, "
            u"ShipTime TIME)"_qs);
        // PostgreSQL sorts NULLs last in an ascending order, so the all-NULL record lands in row
        // 2.
        db::gConn->execute(
            u"INSERT INTO S VALUES ('許功', 3, '2024-01-02 08:30', '2024-01-02 09:15', '07:45:10'), "
            u"(NULL, NULL, NULL, NULL, NULL)"_qs);
        platform::FlexGrid grid;
        layOutSevenColumns(grid);
        int rowCount = 0;
        const QString sql = u"SELECT Name, Qty, ShipDate, FileDate, ShipTime FROM S ORDER BY Name"_qs;
        QVERIFY(fgLoad ? FGLoad(grid, sql, &rowCount) : LoadFG(grid, sql));
        QCOMPARE(grid.cols(), 5);
        // The heading row plus two records.
        QCOMPARE(grid.rows(), 3);
        QCOMPARE(grid.textMatrix(1, 0), u"許功"_qs);
        QCOMPARE(grid.textMatrix(1, 1), u"3"_qs);
        QCOMPARE(grid.textMatrix(1, 2), shipDate);
        QCOMPARE(grid.textMatrix(1, 3), fileDate);
        QCOMPARE(grid.textMatrix(1, 4), u"07:45:10"_qs); // a time of day is no date
        for (int col = 0; col < 5; ++col)
            QCOMPARE(grid.textMatrix(2, col), QString());
        QCOMPARE(grid.rowData(1).toInt(), LoadedRowMark);
        QCOMPARE(grid.rowData(2).toInt(), LoadedRowMark);
        QCOMPARE(grid.row(), 1);
        QVERIFY(grid.redraw());
        // FGLoad's count includes the heading row, so two records give 3.
        if (fgLoad)
            QCOMPARE(rowCount, 3);
    }

    void rowCountOfFiveRecordsIsSix()
    {
        useSqlite();
        for (int i = 0; i < 5; ++i)
            db::gConn->execute(u"INSERT INTO S (Name, Qty) VALUES ('n%1', %1)"_qs.arg(i));
        platform::FlexGrid grid;
        layOutSevenColumns(grid);
        int rowCount = 0;
        QVERIFY(FGLoad(grid, u"SELECT Name, Qty FROM S"_qs, &rowCount));
        QCOMPARE(rowCount, 6);
        // Appending keeps the six rows FGLoad left and adds five more: 11.
        QVERIFY(LoadFG(grid, u"SELECT Name, Qty FROM S"_qs, true));
        QCOMPARE(grid.rows(), 11);
    }

    // Cells showing the same value share its text, whether the server sends texts (PostgreSQL)
    // or values (SQLite); each must still read and change as its own.
    void repeatedValuesReadAsTheirOwnTexts_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("date"); // a date field, then a text that reads the same
        QTest::addColumn<QString>("shownDate");
        // SQLite returns the quoted literal as unchanged text; PostgreSQL's date literal comes
        // back as a date and is shown with slashes.
        QTest::newRow("SQLite") << false << u"'2024-03-05'"_qs << u"2024-03-05"_qs;
        QTest::newRow("PostgreSQL") << true << u"date '2024-03-05'"_qs << u"2024/03/05"_qs;
    }
    void repeatedValuesReadAsTheirOwnTexts()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, date);
        QFETCH(QString, shownDate);
        if (postgres) {
            ZOZE_REQUIRE_POSTGRES();
            QVERIFY(db::basADODB::ConnectADO(testsupport::postgresConnectionString(), db::gConn));
            db::basADODB::SetDBType();
        } else {
            useSqlite();
        }
        platform::FlexGrid grid;
        layOutSevenColumns(grid);
        // Eleven fields, where 7 and 7.0 both show "7". The union repeats the record in rows 1 and
        // 2.
        const QString record =
            u"SELECT 7, 7.0, 0, 999, 1000, -1, 2.5, NULL, '類別 a', "_qs + date + u", '2024-03-05'";
        QVERIFY(LoadFG(grid, record + u" UNION ALL "_qs + record));
        const QStringList expected{u"7"_qs,   u"7"_qs,   u"0"_qs,      u"999"_qs, u"1000"_qs,      u"-1"_qs,
                                   u"2.5"_qs, QString(), u"類別 a"_qs, shownDate, u"2024-03-05"_qs};
        for (int row = 1; row <= 2; ++row)
            for (int col = 0; col < expected.size(); ++col)
                QCOMPARE(grid.textMatrix(row, col), expected[col]);
        // Editing one cell must leave the other cells with the same text alone, both in its row
        // and in its column.
        grid.setTextMatrix(1, 0, u"8"_qs);
        grid.setTextMatrix(1, 8, u"類別 b"_qs);
        QCOMPARE(grid.textMatrix(1, 1), u"7"_qs);
        QCOMPARE(grid.textMatrix(2, 0), u"7"_qs);
        QCOMPARE(grid.textMatrix(2, 8), u"類別 a"_qs);
    }

    void failingStatementIsLoggedWithItsText()
    {
        useSqlite();
        platform::FlexGrid grid;
        layOutSevenColumns(grid);
        // LoadFG returns false after one box whose message starts with the procedure name and the
        // statement text.
        QVERIFY(!LoadFG(grid, u"SELECT Nothing FROM Missing"_qs));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QVERIFY(m_world->clerk.calls().first().message.startsWith(
            u"處理程序: (LoadFG\r\npvSQL:SELECT Nothing FROM Missing)"));
        QVERIFY(platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs))
                    .contains(u"pvSQL:SELECT Nothing FROM Missing"));
        // Redraw is back on even after a failure.
        QVERIFY(grid.redraw());
    }
};

QTEST_MAIN(TestBasADOFG)
#include "tst_basadofg.moc"
