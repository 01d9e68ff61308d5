/*
 * Qt Test cases for the basADODB helpers and the platform database layer beneath them: quoting
 * text and dates as SQL literals, showing and parsing dates, choosing dialect globals from a
 * connection's kind, and reading and masking connection strings. Several helpers read or write
 * shared globals such as gDateQuote, gDBType and gIdentitySQL, so init() resets two of them before
 * every test and quotDate sets gDateQuote per row. SQLite tests open a fresh file inside a
 * per-test ProgramSandbox. PostgreSQL tests are guarded by ZOZE_REQUIRE_POSTGRES and build their
 * connections from the ZOZE_TEST_PG* environment variables.
 */
#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/AnsiCodec.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <optional>

using namespace db;
using namespace db::basADODB;

// Each private slot is a test run by QTEST_MAIN; a slot with a _data twin runs once per newRow and
// fetches each column by name with QFETCH.
class TestBasADODB : public QObject {
    Q_OBJECT

    // A connection to a new SQLite file in the sandbox; null when it did not open.
    static std::shared_ptr<platform::Db> newSqliteConnection(const testsupport::ProgramSandbox& sandbox)
    {
        // ConnectADO fills this pointer even when opening fails, so the reset below is what turns
        // a failed open into a null that the callers' QVERIFY catches.
        std::shared_ptr<platform::Db> connection;
        // createSqliteFile makes the database file inside the sandbox folder, and the boolean
        // result of ConnectADO is the only failure signal used here.
        if (!ConnectADO(testsupport::sqliteConnectionString(testsupport::createSqliteFile(sandbox.folder())),
                        connection))
            connection.reset();
        return connection;
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so a row that changes the date quote or
    // calls SetDBType cannot leak its dialect into the next; the literal builders read these
    // globals.
    void init()
    {
        gDateQuote = QStringLiteral("'");
        gDBType.clear();
    }

    // The rows show the rule: blanks around the text are trimmed, each apostrophe is doubled and
    // the result is wrapped in apostrophes; an empty or null value still gives two apostrophes,
    // and a number is quoted as text.
    void quotStr_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("apostrophe doubled, blank trimmed") << QVariant(u"O'Neil "_qs) << u"'O''Neil'"_qs;
        QTest::newRow("empty") << QVariant(QString()) << u"''"_qs;
        QTest::newRow("null") << QVariant() << u"''"_qs;
        QTest::newRow("Big5 text kept") << QVariant(u" 許功蓋 "_qs) << u"'許功蓋'"_qs;
        QTest::newRow("number") << QVariant(12) << u"'12'"_qs;
        // The apostrophe after x is doubled, so the DROP TABLE text stays inside one literal
        // instead of closing it.
        QTest::newRow("injection stays one literal")
            << QVariant(u"x'; DROP TABLE PO_H; --"_qs) << u"'x''; DROP TABLE PO_H; --'"_qs;
    }
    void quotStr()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(QuotStr(value), literal);
    }

    // gDateQuote picks the literal form: an apostrophe or # wraps the text, while TO_DATE wraps it
    // in a call with an explicit format; a kind of MSDAORA forces the TO_DATE form even when the
    // quote is an apostrophe.
    void quotDate_data()
    {
        QTest::addColumn<QString>("dateQuote");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("literal");
        // 08:30 on 2 January 2024 is written as 2024/01/02 08:30:00, with the seconds padded to
        // 00.
        const QVariant date(QDateTime(QDate(2024, 1, 2), QTime(8, 30)));
        QTest::newRow("apostrophe") << "'" << date << ""
                                    << "'2024/01/02 08:30:00'";
        QTest::newRow("access") << "#" << date << ""
                                << "#2024/01/02 08:30:00#";
        QTest::newRow("oracle") << "TO_DATE" << date << ""
                                << "TO_DATE('2024/01/02 08:30:00','YYYY/MM/DD HH24:MI:SS')";
        QTest::newRow("oracle kind forced") << "'" << date << "MSDAORA"
                                            << "TO_DATE('2024/01/02 08:30:00','YYYY/MM/DD HH24:MI:SS')";
        // Text that reads as a date gets midnight added.
        QTest::newRow("date text") << "'" << QVariant(u"2024/01/02"_qs) << ""
                                   << "'2024/01/02 00:00:00'";
        // Empty text, unreadable text, 30 February and a null value all give the bare word NULL,
        // not a quoted empty string, so the statement stores a null date.
        QTest::newRow("empty text") << "'" << QVariant(u""_qs) << ""
                                    << "NULL";
        QTest::newRow("not a date") << "#" << QVariant(u"abc"_qs) << ""
                                    << "NULL";
        QTest::newRow("impossible day") << "'" << QVariant(u"2024/02/30"_qs) << ""
                                        << "NULL";
        QTest::newRow("null") << "'" << QVariant() << ""
                              << "NULL";
    }
    void quotDate()
    {
        QFETCH(QString, dateQuote);
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, literal);
        // Set before the call because QuotDate reads the global; init() restores the apostrophe
        // for the next row.
        gDateQuote = dateQuote;
        QCOMPARE(QuotDate(value, kind), literal);
    }

    // The value carries 23:59 so the rows can show that no time is printed by the named patterns.
    void dbDateDisp_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QVariant date(QDateTime(QDate(2024, 1, 2), QTime(23, 59)));
        QTest::newRow("default") << date << ""
                                 << "2024/01/02";
        // CC is the year less 1911: 2024 gives 113, so CCMMDD yields 1130102 and CC/MM/DD yields
        // 113/01/02.
        QTest::newRow("CCMMDD") << date << "CCMMDD"
                                << "1130102";
        QTest::newRow("CC/MM/DD") << date << "CC/MM/DD"
                                  << "113/01/02";
        QTest::newRow("YYYY/MM/DD") << date << "YYYY/MM/DD"
                                    << "2024/01/02";
        QTest::newRow("YY/MM/DD") << date << "YY/MM/DD"
                                  << "24/01/02";
        QTest::newRow("YYYY/MM") << date << "YYYY/MM"
                                 << "2024/01";
        QTest::newRow("YYMMDD") << date << "YYMMDD"
                                << "240102";
        // A pattern outside the named ones is applied as given, with mm for the month and nn for
        // minutes, but the hour and minute come out as 00:00 although the value holds 23:59.
        QTest::newRow("other pattern, time dropped") << date << "yyyy-mm-dd hh:nn"
                                                     << "2024-01-02 00:00";
        // Text with a single-digit month and day is read and padded; text that is not a date gives
        // empty text.
        QTest::newRow("date text") << QVariant(u"2024/1/2"_qs) << ""
                                   << "2024/01/02";
        QTest::newRow("not a date") << QVariant(u"abc"_qs) << ""
                                    << "";
    }
    void dbDateDisp()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(DBDateDisp(value, format), text);
    }

    // Only the length decides: text with separators comes back as is, eight digits split 4/2/2 and
    // six digits 2/2/2, while seven digits or empty text give empty text; six digits keep their
    // two-digit year here, unlike typedDate.
    void dateAddSep_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("has separators") << "2024/01/02"
                                        << "2024/01/02";
        QTest::newRow("eight digits") << "20240102"
                                      << "2024/01/02";
        QTest::newRow("six digits") << "240102"
                                    << "24/01/02";
        QTest::newRow("seven digits") << "2024012"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dateAddSep()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QCOMPARE(basADODB::dateAddSep(typed), text);
    }

    // What a date box shows for what the clerk typed: six digits are a date of this century.
    void typedDate_data()
    {
        // Six digits take the year 20yy and are then checked as a real day: 280229 is a leap day
        // and shown as 2028/02/29, while 270229 is not and gives empty text.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with separators") << "2024/01/02"
                                         << "2024/01/02";
        QTest::newRow("eight digits") << "20240102"
                                      << "2024/01/02";
        QTest::newRow("six digits") << "261221"
                                    << "2026/12/21";
        QTest::newRow("six digits, leap day") << "280229"
                                              << "2028/02/29";
        QTest::newRow("six digits, no such day") << "270229"
                                                 << "";
        QTest::newRow("seven digits") << "2024012"
                                      << "";
        // Separated text is padded, so 2024/1/2 shows as 2024/01/02; free text such as tomorrow
        // gives empty text.
        QTest::newRow("single-digit month") << "2024/1/2"
                                            << "2024/01/02";
        QTest::newRow("text") << "tomorrow"
                              << "";
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(basADODB::typedDate(typed), shown);
    }

    // The kind key comes from the provider, or from "PostgreSQL" in the string; a given
    // kind overrides both. SQLite connections are real; the others give their kind directly.
    void setDBType_data()
    {
        // Each row lists what SetDBType writes: the type name, the SQL expression for the current
        // time, the date quote that QuotDate reads, and the query that returns the last inserted
        // key as NewRNo.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dbType");
        QTest::addColumn<QString>("nowFunc");
        QTest::addColumn<QString>("dateQuote");
        QTest::addColumn<QString>("identitySQL");
        QTest::newRow("SQLOLED") << "SQLOLED"
                                 << "MS_SQL"
                                 << "getDate()"
                                 << "'"
                                 << " SELECT @@IDENTITY AS 'NewRNo' ";
        QTest::newRow("MSDAORA") << "MSDAORA"
                                 << "ORACLE"
                                 << "SYSDATE"
                                 << "TO_DATE"
                                 << " SELECT @@IDENTITY AS 'NewRNo' ";
        // MSDASQL and POSTGRE both select PG_SQL, which uses lastval() for the new key instead of
        // @@IDENTITY.
        QTest::newRow("MSDASQL") << "MSDASQL"
                                 << "PG_SQL"
                                 << "now()"
                                 << "'"
                                 << " SELECT lastval() AS NewRNo ";
        QTest::newRow("MICROSO") << "MICROSO"
                                 << "ACCESS"
                                 << "now()"
                                 << "#"
                                 << " SELECT @@IDENTITY AS 'NewRNo' ";
        QTest::newRow("POSTGRE") << "POSTGRE"
                                 << "PG_SQL"
                                 << "now()"
                                 << "'"
                                 << " SELECT lastval() AS NewRNo ";
        // An unrecognized key still sets a type, SQL_DB, with getDate() and @@IDENTITY.
        QTest::newRow("other") << "ABCDEFG"
                               << "SQL_DB"
                               << "getDate()"
                               << "'"
                               << " SELECT @@IDENTITY AS 'NewRNo' ";
        // With no kind given, the real SQLite connection is examined and yields SQLITE, whose
        // identity query uses last_insert_rowid().
        QTest::newRow("detected SQLite") << ""
                                         << "SQLITE"
                                         << "datetime('now','localtime')"
                                         << "'"
                                         << " SELECT last_insert_rowid() AS NewRNo ";
    }
    void setDBType()
    {
        QFETCH(QString, kind);
        QFETCH(QString, dbType);
        QFETCH(QString, nowFunc);
        QFETCH(QString, dateQuote);
        QFETCH(QString, identitySQL);
        testsupport::ProgramSandbox sandbox;
        const std::shared_ptr<platform::Db> connection = newSqliteConnection(sandbox);
        QVERIFY(connection);
        // Every row passes the same SQLite connection, so a non-empty kind is what overrides the
        // connection's own kind.
        SetDBType(connection.get(), kind);
        QCOMPARE(gDBType, dbType);
        QCOMPARE(gNowFunc, nowFunc);
        QCOMPARE(gDateQuote, dateQuote);
        // gLikeChar is % for every kind in the table.
        QCOMPARE(gLikeChar, u"%"_qs);
        QCOMPARE(gIdentitySQL, identitySQL);
    }

    // End to end on SQLite: the globals chosen by SetDBType produce SQL the engine accepts,
    // including a left() call that the layer renames for SQLite.
    void sqliteConnectionRunsTheDialect()
    {
        testsupport::ProgramSandbox sandbox;
        const std::shared_ptr<platform::Db> connection = newSqliteConnection(sandbox);
        QVERIFY(connection);
        SetDBType(connection.get());
        connection->execute(
            u"CREATE TABLE T (RNo INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(20), D VARCHAR(20))"_qs);
        // QuotStr doubles the apostrophe in O'Neil, and QuotDate writes the date as text with a
        // midnight time, stored as is in the VARCHAR column D.
        connection->execute(u"INSERT INTO T (Name, D) VALUES ("_qs + QuotStr(u"O'Neil"_qs) + u", " +
                            QuotDate(QDate(2024, 1, 2)) + u")");
        // gIdentitySQL here is the last_insert_rowid() query; the first AUTOINCREMENT row gets 1.
        platform::Recordset identity = connection->execute(gIdentitySQL);
        QCOMPARE(identity.value(u"NewRNo"_qs).toInt(), 1);
        platform::Recordset rows = connection->execute(u"SELECT left(Name, 2) AS L, D FROM T"_qs);
        // Field lookup by name ignores case: the alias L is read as l.
        QCOMPARE(rows.value(u"l"_qs).toString(), u"O'"_qs);
        QCOMPARE(rows.value(u"D"_qs).toString(), u"2024/01/02 00:00:00"_qs);
        // An unknown field name throws platform::RuntimeError instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, rows.value(u"Missing"_qs));
    }

    // A save commits once per batch and table: the embedded database logs ahead, and each
    // commit still reaches the disk before it returns.
    void sqliteLogsAheadAndSyncsEachCommit()
    {
        testsupport::ProgramSandbox sandbox;
        const std::shared_ptr<platform::Db> connection = newSqliteConnection(sandbox);
        QVERIFY(connection);
        // journal_mode reports its mode as text; wal means the connection opened the file in
        // write-ahead mode.
        QCOMPARE(connection->execute(u"PRAGMA journal_mode"_qs).value(0).toString(), u"wal"_qs);
        QCOMPARE(connection->execute(u"PRAGMA synchronous"_qs).value(0).toInt(), 2); // FULL
    }

    // A prepared statement binds again only what changed from its last run; each row must still
    // get exactly its own value where two runs differ only in type or in being NULL.
    void preparedRunsKeepEachValue()
    {
        testsupport::ProgramSandbox sandbox;
        const std::shared_ptr<platform::Db> connection = newSqliteConnection(sandbox);
        QVERIFY(connection);
        // V and W have no declared type, so SQLite keeps each value's own storage class and
        // typeof() shows exactly what was bound.
        connection->execute(u"CREATE TABLE T (N INTEGER PRIMARY KEY AUTOINCREMENT, V, W)"_qs);
        // Neighbours differ only in ways a reused binding could miss: empty text, null QString and
        // invalid QVariant; integer 0, real 0.0 and text '0'; and repeats of the same value.
        const QVariantList values{u"a"_qs, u"a"_qs,   u""_qs,    QString(), QVariant(), qint64(0), 0.0,
                                  u"0"_qs, qint64(5), qint64(5), 1.5,       1.5,        qint64(1)};
        {
            // Scoped so the statement is released before the SELECT below reads the rows.
            platform::PreparedStatement insert =
                connection->prepare(u"INSERT INTO T (V, W) VALUES (?, ?)"_qs);
            for (const QVariant& value : values)
                insert.run({value, u"w"_qs});
        }
        // A null QString stores NULL like an invalid QVariant, and qint64 stays integer and double
        // stays real even at zero.
        const QStringList expected{"text 'a'",  "text 'a'", "text ''",  "null NULL", "null NULL",
                                   "integer 0", "real 0.0", "text '0'", "integer 5", "integer 5",
                                   "real 1.5",  "real 1.5", "integer 1"};
        QStringList stored;
        // quote() shows text in apostrophes and NULL bare, so each row's string records both the
        // type and the value.
        for (platform::Recordset rows =
                 connection->execute(u"SELECT typeof(V) || ' ' || quote(V) || ' ' || W FROM T ORDER BY N"_qs);
             !rows.eof(); rows.moveNext())
            stored << rows.value(0).toString();
        QStringList expectedRows;
        for (const QString& row : expected)
            expectedRows << row + u" w";
        QCOMPARE(stored, expectedRows);
    }

    // Only calls are renamed for the embedded database; quoted text is data and stays as written.
    void sqliteLeftOutsideLiteralsOnly_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        // The name is O'Neil, so left(Name, 3) gives O'N.
        QTest::newRow("call") << "left(Name, 3)"
                              << "O'N";
        QTest::newRow("text that looks like a call") << "'left(x)'"
                                                     << "left(x)";
        // The doubled apostrophe belongs to the literal; a scanner that took it as the literal's
        // end would see the left( after it as a call.
        QTest::newRow("doubled quote inside the text") << "'it''s left( here'"
                                                       << "it's left( here";
        // LEFT in upper case, with a blank before its bracket, is still renamed as a call, while
        // the same word inside both literals is kept.
        QTest::newRow("call after a text") << "'left(' || LEFT (Name, 1) || 'left('"
                                           << "left(Oleft(";
        // The inner call gives O'Ne, the literal adds left(, and the outer call keeps the first
        // six characters: O'Nele.
        QTest::newRow("call inside a call") << "left(left(Name, 4) || 'left(', 6)"
                                            << "O'Nele";
    }
    void sqliteLeftOutsideLiteralsOnly()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        testsupport::ProgramSandbox sandbox;
        const std::shared_ptr<platform::Db> connection = newSqliteConnection(sandbox);
        QVERIFY(connection);
        connection->execute(u"CREATE TABLE T (Name VARCHAR(20), Note VARCHAR(40))"_qs);
        connection->execute(u"INSERT INTO T (Name) VALUES ('O''Neil')"_qs);
        // The expression is spliced into an UPDATE, so the rename is applied to a statement
        // executed as written.
        connection->execute(u"UPDATE T SET Note = "_qs + expression);
        QCOMPARE(connection->execute(u"SELECT Note FROM T"_qs).value(0).toString(), result);
    }

    void missingSqliteFileFailsQuietly()
    {
        testsupport::ProgramSandbox sandbox;
        std::shared_ptr<platform::Db> connection;
        // sandbox.path only names a file and nothing creates none.db, so opening fails and
        // ConnectADO returns false without throwing.
        QVERIFY(!ConnectADO(testsupport::sqliteConnectionString(sandbox.path(u"none.db"_qs)), connection));
        QVERIFY(connection); // the caller's variable holds the new object even when opening failed
        // The failure is written to LOG/ZOZE.ERR in the sandbox in the ANSI code page, so the file
        // is decoded with fromAnsi before the procedure name is searched for.
        QVERIFY(platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs)).contains(u"處理程序: (ConnectADO)"));
    }

    void postgresConnection()
    {
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        std::shared_ptr<platform::Db> connection;
        QVERIFY(ConnectADO(testsupport::postgresConnectionString(), connection));
        SetDBType(connection.get());
        QCOMPARE(gDBType, u"PG_SQL"_qs);
        // A TEMP table ends with the session, so each run starts the serial at 1 and leaves
        // nothing behind.
        connection->execute(
            u"CREATE TEMP TABLE T (RNo SERIAL PRIMARY KEY, Name VARCHAR(20), D TIMESTAMP)"_qs);
        // The Big5 name is read back unchanged below, under the upper-case field name NAME.
        connection->execute(u"INSERT INTO T (Name, D) VALUES ("_qs + QuotStr(u"許功"_qs) + u", " +
                            QuotDate(QDate(2024, 1, 2)) + u")");
        // lastval() returns the serial value the insert just used.
        QCOMPARE(connection->execute(gIdentitySQL).value(u"NewRNo"_qs).toInt(), 1);
        platform::Recordset rows = connection->execute(u"SELECT Name, D FROM T"_qs);
        QCOMPARE(rows.value(u"NAME"_qs).toString(), u"許功"_qs);
        // A TIMESTAMP column is reported as DBTimeStamp and read as a QDateTime at midnight.
        QCOMPARE(rows.fieldType(1), platform::adotype::DBTimeStamp);
        QCOMPARE(rows.value(1).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    }

    // Each record's own texts and NULLs, whether the result is held whole or streamed: a NULL
    // and a driver that keeps no server text give no text, so the reader falls back to value().
    void serverTextIsWhatTheServerSent_data()
    {
        // Each row runs the same checks, once on a fully fetched result and once on a streamed
        // one.
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole result") << false;
        QTest::newRow("streamed") << true;
    }
    void serverTextIsWhatTheServerSent()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(bool, streamed);
        testsupport::ProgramSandbox sandbox;
        std::shared_ptr<platform::Db> connection;
        QVERIFY(ConnectADO(testsupport::postgresConnectionString(), connection));
        // The two rows mix integer, numeric, date, text and NULL, so the raw server text keeps
        // forms such as 2.50 with its trailing zero and dates written 2024-03-05.
        const QString sql = u"SELECT n, q, d, t, x FROM (VALUES (1, 2.50, date '2024-03-05', '產品 a', NULL),"
                            u" (2, -0.5, date '2024-12-31', '', 'b')) AS v (n, q, d, t, x) ORDER BY n"_qs;
        // std::nullopt marks a field with no server text, and the loop checks that this matches
        // isNull for the same field.
        const QList<QList<std::optional<QByteArray>>> expected{
            {"1", "2.50", "2024-03-05", "產品 a", std::nullopt},
            {"2", "-0.5", "2024-12-31", "", "b"},
        };
        platform::Recordset rows = streamed ? connection->executeStreamed(sql) : connection->execute(sql);
        QVERIFY(rows.hasServerTexts());
        for (const auto& record : expected) {
            QVERIFY(!rows.eof());
            for (int field = 0; field < record.size(); ++field) {
                // serverText gives a view of the record's bytes, copied with toByteArray before
                // the compare.
                const std::optional<QByteArrayView> text = rows.serverText(field);
                QCOMPARE(text.has_value(), record[field].has_value());
                QCOMPARE(rows.isNull(field), !record[field].has_value());
                if (text)
                    QCOMPARE(text->toByteArray(), *record[field]);
            }
            rows.moveNext();
        }
        // Past the last record serverText gives no text, while isNull throws.
        QVERIFY(rows.eof());
        QVERIFY(!rows.serverText(0));
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, rows.isNull(0));

        // The same sandbox also serves a SQLite connection, whose results carry no server text at
        // all.
        const std::shared_ptr<platform::Db> sqlite = newSqliteConnection(sandbox);
        QVERIFY(sqlite);
        const platform::Recordset sqliteRows = sqlite->execute(u"SELECT 1, 'a'"_qs);
        QVERIFY(!sqliteRows.hasServerTexts());
        QVERIFY(!sqliteRows.serverText(1));
    }

    void odbcConnectionToPostgres()
    {
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        // Provider MSDASQL is a key that selects PG_SQL in setDBType_data, so detection from this
        // ODBC connection is checked to give the same dialect.
        const QString odbc =
            QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                           "Database=%3;Uid=%4;Pwd=%5")
                .arg(qEnvironmentVariable("ZOZE_TEST_PGHOST"), qEnvironmentVariable("ZOZE_TEST_PGPORT"),
                     qEnvironmentVariable("ZOZE_TEST_PGDATABASE"), qEnvironmentVariable("ZOZE_TEST_PGUSER"),
                     testsupport::postgresPassword());
        std::shared_ptr<platform::Db> connection;
        QVERIFY(ConnectADO(odbc, connection));
        SetDBType(connection.get());
        QCOMPARE(gDBType, u"PG_SQL"_qs);
        QCOMPARE(gIdentitySQL, u" SELECT lastval() AS NewRNo "_qs);
        connection->execute(u"CREATE TEMP TABLE T (RNo SERIAL PRIMARY KEY, Name VARCHAR(20))"_qs);
        connection->execute(u"INSERT INTO T (Name) VALUES ('a')"_qs);
        connection->execute(u"INSERT INTO T (Name) VALUES ('b')"_qs);
        // Two inserts in the session: lastval() gives 2, the key of the second row.
        QCOMPARE(connection->execute(gIdentitySQL).value(u"NewRNo"_qs).toInt(), 2);
    }

    // Start-up appends ";Password=;" when no database password is set; a password the string
    // carries itself still counts.
    void appendedEmptyPasswordKeepsTheStringsOwn_data()
    {
        QTest::addColumn<QString>("connection");
        // pg is the host followed by ;Port= and the port, so it fills Server= or Data Source= with
        // both parts.
        const QString pg =
            qEnvironmentVariable("ZOZE_TEST_PGHOST") + u";Port=" + qEnvironmentVariable("ZOZE_TEST_PGPORT");
        const QString database = qEnvironmentVariable("ZOZE_TEST_PGDATABASE");
        const QString user = qEnvironmentVariable("ZOZE_TEST_PGUSER");
        const QString password = testsupport::postgresPassword();
        // Each string carries its password under PWD or Pwd and ends with the empty Password= that
        // start-up appends; a successful connect shows the empty key did not replace the earlier
        // one.
        QTest::newRow("ODBC PWD") << u"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server="_qs + pg +
                                         u";Database=" + database + u";Uid=" + user + u";PWD=" + password +
                                         u";Password=;";
        QTest::newRow("OLE DB PWD") << u"Provider=PostgreSQL OLE DB Provider;Data Source="_qs + pg +
                                           u";Location=" + database + u";User ID=" + user + u";Pwd=" +
                                           password + u";Password=;";
        // Braces let the password hold semicolons; the value used is what they enclose.
        QTest::newRow("ODBC braced PWD") << u"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server="_qs + pg +
                                                u";Database=" + database + u";Uid=" + user + u";PWD={" +
                                                password + u"};Password=;";
    }
    void appendedEmptyPasswordKeepsTheStringsOwn()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QString, connection);
        testsupport::ProgramSandbox sandbox;
        std::shared_ptr<platform::Db> db;
        // QVERIFY2 prints the sandbox error log as its message when connecting fails.
        QVERIFY2(ConnectADO(connection, db),
                 qPrintable(platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs))));
        // A trivial query confirms the session is usable, not only opened.
        QCOMPARE(db->execute(u"SELECT 1 AS One"_qs).value(0).toInt(), 1);
    }

    void postgresWrongPasswordFails()
    {
        ZOZE_REQUIRE_POSTGRES();
        testsupport::ProgramSandbox sandbox;
        std::shared_ptr<platform::Db> connection;
        // The password wrong is passed in place of the real one, so the server rejects the login.
        QVERIFY(!ConnectADO(testsupport::postgresConnectionString({}, u"wrong"_qs), connection));
        const QString log = platform::fromAnsi(sandbox.readFile(u"LOG/ZOZE.ERR"_qs));
        QVERIFY(log.contains(u"處理程序: (ConnectADO)"));
        // The log names the failing procedure but not the rejected password text.
        QVERIFY(!log.contains(u"wrong"));
    }

    void maskPassword_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("masked");
        // The value after a password key, whether Password, pwd in any case or the longer Database
        // Password key, becomes four asterisks; other keys are left alone.
        QTest::newRow("Password") << "Provider=X;Password=secret;User ID=a"
                                  << "Provider=X;Password=****;User ID=a";
        QTest::newRow("pwd any case") << "DSN=s;pwd=secret"
                                      << "DSN=s;pwd=****";
        QTest::newRow("Jet") << "Provider=Microsoft.Jet.OLEDB.4.0;;Jet OLEDB:Database Password=abc;"
                             << "Provider=Microsoft.Jet.OLEDB.4.0;;Jet OLEDB:Database Password=****;";
        // An empty password is kept empty instead of masked, and a string with no password key
        // comes back unchanged.
        QTest::newRow("empty password") << "Provider=X;Password=;"
                                        << "Provider=X;Password=;";
        QTest::newRow("no password") << "Provider=X;User ID=a"
                                     << "Provider=X;User ID=a";
        // Braced and quoted values are masked whole, including semicolons, doubled closing braces,
        // and any text after a closing quote up to the next separator.
        QTest::newRow("braced value whole") << "Driver={PostgreSQL Unicode};PWD={se;cret};UID=a"
                                            << "Driver={PostgreSQL Unicode};PWD=****;UID=a";
        QTest::newRow("braced value with doubled brace") << "PWD={a}};b}"
                                                         << "PWD=****";
        // An unclosed brace runs to the end of the string, so everything after PWD= is masked.
        QTest::newRow("unclosed brace to the end") << "PWD={a;b;UID=c"
                                                   << "PWD=****";
        QTest::newRow("text after the closing quote") << "Password=\"a\"b;User ID=x"
                                                      << "Password=****;User ID=x";
        QTest::newRow("quoted value whole") << "Password=\"x;y\";User ID=a"
                                            << "Password=****;User ID=a";
        // PWD= inside the braced Driver value is data, not a key, so only the real PWD at the end
        // is masked.
        QTest::newRow("password text inside another value") << "Driver={x;PWD=};PWD=s"
                                                            << "Driver={x;PWD=};PWD=****";
    }
    void maskPassword()
    {
        QFETCH(QString, connection);
        QFETCH(QString, masked);
        QCOMPARE(platform::maskPassword(connection), masked);
    }

    // ODBC braces (a "}" inside doubled) and OLE DB quotes (the quote mark inside doubled) are
    // read as those formats define them: the value is what they enclose.
    void connectionStringValues_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QStringList>("parts"); // KEY=value, in order
        // Keys come back upper-cased and trimmed, values trimmed, and the empty part between ;; is
        // dropped.
        QTest::newRow("plain, blanks trimmed, empty parts skipped")
            << " Provider = SQLite ;; Data Source= /srv/store.db ;"
            << QStringList{u"PROVIDER=SQLite"_qs, u"DATA SOURCE=/srv/store.db"_qs};
        QTest::newRow("braces hold semicolons")
            << "Password={a;b};UID=x" << QStringList{u"PASSWORD=a;b"_qs, u"UID=x"_qs};
        QTest::newRow("doubled closing brace")
            << "PWD={a}}b};DSN=s" << QStringList{u"PWD=a}b"_qs, u"DSN=s"_qs};
        QTest::newRow("driver name") << "Driver={PostgreSQL Unicode};Server=127.0.0.1"
                                     << QStringList{u"DRIVER=PostgreSQL Unicode"_qs, u"SERVER=127.0.0.1"_qs};
        // Inside double quotes a doubled quote mark stands for one, so the value reads a;"b".
        QTest::newRow("double quotes")
            << "Password=\"a;\"\"b\"\"\";User ID=u" << QStringList{u"PASSWORD=a;\"b\""_qs, u"USER ID=u"_qs};
        // Quoted values keep their inner blanks; the blank after the closing quote is dropped.
        QTest::newRow("single quotes keep blanks")
            << "Password=' a;b ' ;User ID=u" << QStringList{u"PASSWORD= a;b "_qs, u"USER ID=u"_qs};
        // A quote mark only opens a quoted value at its start; inside a plain value it is ordinary
        // text.
        QTest::newRow("quote inside a plain value")
            << "Data Source=O'Brien;x=1" << QStringList{u"DATA SOURCE=O'Brien"_qs, u"X=1"_qs};
        // A doubled = in a key stands for one =, so a==b=c reads as key A=B with value c.
        QTest::newRow("doubled equals sign in a key") << "a==b=c;d=e" << QStringList{u"A=B=c"_qs, u"D=e"_qs};
        QTest::newRow("unclosed brace runs to the end") << "PWD={a;b" << QStringList{u"PWD=a;b"_qs};
        // A part with no = is skipped, as is the empty part after the final semicolon.
        QTest::newRow("part without equals sign") << "junk;UID=u;" << QStringList{u"UID=u"_qs};
    }
    void connectionStringValues()
    {
        QFETCH(QString, connection);
        QFETCH(QStringList, parts);
        QStringList read;
        // Pairs are joined back as KEY=value in the order parsed, so the comparison checks order
        // as well as content.
        for (const auto& [key, value] : platform::parseConnectionString(connection))
            read << key + u'=' + value;
        QCOMPARE(read, parts);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc include below is needed because
// this .cpp declares a Q_OBJECT class.
QTEST_MAIN(TestBasADODB)
#include "tst_basadodb.moc"
