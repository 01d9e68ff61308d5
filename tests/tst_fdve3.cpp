/*
 * Tests the fdVE3 store-parameter loader and the basADODB helpers it relies on, against real store
 * databases on PostgreSQL or SQLite. Each test slot gets a fresh program sandbox and a scripted
 * clerk from init. It then builds its own xxPARAM or xxCODE tables through StoreDb and calls the
 * code under test. Afterwards it checks the global gVE3 values, the rows left in the tables, the
 * message boxes the clerk recorded, and the error and general log files. Most data-driven tests
 * run each case once per engine through addEngineRows, and PostgreSQL rows go through
 * ZOZE_REQUIRE_POSTGRES. ResetComPort is exercised on a pseudo-terminal linked into a temporary
 * device folder.
 */
#include "app/fdVE3.h"
#include "common/basBase.h"
#include "common/basBase_port.h"
#include "db/basADODB.h"
#include "db/basADODB_params.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <termios.h>
#include <unistd.h>

using app::fdVE3::StoreValues;
using Kind = ScriptedClerk::Kind;

namespace {

// Which database backend a data row runs on; it selects both the StoreDb kind and whether the
// PostgreSQL requirement applies.
enum class Engine { PostgreSQL, SQLite };

// One xxPARAM row to insert before the code under test runs.
struct ParamRow {
    QString id;
    QVariant value; // null: a NULL value
    // Left as an empty QVariant, literal() writes it as an unquoted NULL, so the Remark column is
    // NULL unless a case gives one.
    QVariant remark = {};
};
using ParamRows = QList<ParamRow>;
using StoreField = std::function<QVariant(const StoreValues&)>;

} // namespace

// These declarations let the three types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(ParamRows)
Q_DECLARE_METATYPE(StoreField)

#define STORE(field) StoreField([](const StoreValues& v) { return QVariant(v.field); })

// Tests that run on the PostgreSQL server need it; the SQLite ones run anywhere.
#define REQUIRE_ENGINE(engine)                                                                               \
    do {                                                                                                     \
        if ((engine) == Engine::PostgreSQL)                                                                  \
            ZOZE_REQUIRE_POSTGRES();                                                                         \
    } while (false)

namespace {

// Builds an SQL literal for string concatenation: a null value becomes the bare word NULL,
// anything else is single-quoted with embedded quotes doubled, so A'B becomes 'A''B'.
QString literal(const QVariant& value)
{
    return value.isNull() ? u"NULL"_qs : u'\'' + value.toString().replace(u'\'', u"''"_qs) + u'\'';
}

// Formats today in the yyyy/MM/dd form that the tests expect for a repaired business date and for
// the rewritten OPDATE row.
QString today()
{
    return QDate::currentDate().toString(u"yyyy/MM/dd"_qs);
}

// A store database of the test's own, a fresh PostgreSQL database or SQLite file, opened as
// the process's connection with its dialect set.
class StoreDb {
public:
    // The PostgreSQL branch dereferences the server from the environment and creates a fresh
    // database on it; the SQLite branch creates a file in the sandbox folder. Either way,
    // db::gConn is replaced by a new connection, and SetDBType is called after opening so that
    // basADODB uses the dialect of the engine actually chosen.
    StoreDb(Engine engine, const QString& folder)
    {
        QString connection;
        if (engine == Engine::PostgreSQL) {
            m_pg.emplace(*demostore::PgServer::fromEnvironment());
            connection = m_pg->connectionString();
        } else {
            connection = testsupport::sqliteConnectionString(testsupport::createSqliteFile(folder));
        }
        db::gConn = std::make_shared<platform::Db>();
        db::gConn->open(connection, 10);
        db::basADODB::SetDBType(db::gConn.get());
    }
    // The body drops the global connection before m_pg is destroyed, because members are destroyed
    // after the destructor body, so the connection goes before its PostgreSQL test database.
    ~StoreDb() { db::gConn.reset(); }

    // Runs raw SQL on the global connection without parameter binding, which is why every value
    // reaches it through literal().
    void exec(const QString& sql) const { db::gConn->execute(sql); }

    // The FileDate and UpdDate columns are never filled by these inserts, so they stay NULL and
    // params() can tell which of them the code under test set. An empty list still creates the
    // table.
    void createParams(const ParamRows& rows = {}) const
    {
        exec(u"CREATE TABLE xxPARAM (ParamID varchar(40), ParamValue varchar(200), Remark varchar(100), "
             u"FileDate timestamp, UpdDate timestamp)"_qs);
        for (const ParamRow& row : rows)
            exec(u"INSERT INTO xxPARAM (ParamID, ParamValue, Remark) VALUES (" + literal(row.id) + u", " +
                 literal(row.value) + u", " + literal(row.remark) + u")");
    }

    // Creates the code table with a single ProdTime row whose code and description come from the
    // caller; a null description is stored as NULL.
    void createCodes(const QString& code, const QVariant& dscp) const
    {
        exec(u"CREATE TABLE xxCODE (CodeType varchar(20), Code varchar(20), Dscp varchar(60), "
             u"FileDate timestamp)"_qs);
        exec(u"INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('ProdTime', " + literal(code) + u", " +
             literal(dscp) + u")");
    }

    // One stored row of a parameter, with its two timestamp columns reduced to whether they are
    // non-NULL.
    struct StoredParam {
        QString value;
        bool fileDateSet;
        bool updDateSet;
    };
    // Every row of the parameter, in no particular order.
    QList<StoredParam> params(const QString& id) const
    {
        // The columns are read back by position, 0 to 2, in the order of this SELECT.
        platform::Recordset records = db::gConn->execute(
            u"SELECT ParamValue, FileDate, UpdDate FROM xxPARAM WHERE ParamID = " + literal(id));
        QList<StoredParam> found;
        // Walks the recordset to its end, so a duplicated parameter shows up as more than one
        // entry.
        for (; !records.eof(); records.moveNext())
            found.append({records.value(0).toString(), !records.isNull(1), !records.isNull(2)});
        return found;
    }

private:
    // Engaged only for PostgreSQL, and it keeps the test database alive for the lifetime of the
    // StoreDb.
    std::optional<demostore::PgTestDatabase> m_pg;
};

// A pseudo-terminal standing in for a serial port, set to other line settings than the reset's.
class StandInPort {
public:
    // Opens a pseudo-terminal master, grants and unlocks it, and records the slave's path as the
    // port name. It then opens the slave itself so that its line settings can be set here and read
    // back later.
    StandInPort()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(m_master);
        ::unlockpt(m_master);
        m_name = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios settings{};
        ::tcgetattr(m_slave, &settings);
        // Clearing CSIZE before adding CS7 replaces the character size instead of OR-ing it into
        // the old bits. Setting PARENB without PARODD gives even parity, and CSTOPB gives two stop
        // bits, so the port starts at 4800 7E2 and a reset to 9600 8N1 is visible.
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
        ::cfsetispeed(&settings, B4800);
        ::cfsetospeed(&settings, B4800);
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }
    // Closes the slave first and then the master, matching the order in which the constructor
    // opened them.
    ~StandInPort()
    {
        ::close(m_slave);
        ::close(m_master);
    }
    QString name() const { return m_name; }
    // Reads the slave's current attributes. Only the output speed is compared, together with 8
    // data bits, no parity and one stop bit.
    bool is9600N81() const
    {
        termios settings{};
        ::tcgetattr(m_slave, &settings);
        return ::cfgetospeed(&settings) == B9600 && (settings.c_cflag & CSIZE) == CS8 &&
               !(settings.c_cflag & PARENB) && !(settings.c_cflag & CSTOPB);
    }

private:
    // Master descriptor from posix_openpt; it stays open for the object's lifetime.
    int m_master = -1;
    // Slave descriptor, held open so that is9600N81 can read the attributes that ResetComPort left
    // on the device.
    int m_slave = -1;
    // The slave's device path, which the test links into its own device folder.
    QString m_name;
};

} // namespace

// Test fixture. init and cleanup rebuild the sandbox, clerk and global state around every slot, so
// no slot depends on another slot's run.
class TestFdVE3 : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ProgramSandbox> m_sandbox;
    // Installed as the program's clerk in init. Tests read back its recorded calls, filtered by
    // Kind, to count and inspect message boxes.
    std::unique_ptr<ScriptedClerk> m_clerk;

    // The procedure names of the error-log records, oldest first.
    QStringList errorRecords() const
    {
        // Each error-log record contributes the text inside the parentheses before its line end,
        // so the result lists one procedure name per record. The pattern is static, so it is
        // compiled only once.
        static const QRegularExpression procedure(u"處理程序: \\((.*)\\)\r\n"_qs);
        QStringList names;
        // The log file is decoded from the ANSI code page before matching, since the pattern holds
        // non-ASCII text.
        const QString log = platform::fromAnsi(m_sandbox->readFile(u"LOG/ZOZE.ERR"_qs));
        for (const QRegularExpressionMatch& match : procedure.globalMatch(log))
            names << match.captured(1);
        return names;
    }

    // The general log, decoded like the error log. Tests compare it with an empty string when
    // nothing should have been logged.
    QString generalLog() const { return platform::fromAnsi(m_sandbox->readFile(u"LOG/ZOZE.LOG"_qs)); }

    // Reads a key from the VE3 settings store, so that tests can see what InitVE3 saved there.
    QString setting(const QString& section, const QString& key) const
    {
        return platform::Settings::get(u"VE3"_qs, section, key);
    }

    // A store whose business date and workstation are in order, so that a test sees only its own rows.
    void initStore(const StoreDb& store, ParamRows rows) const
    {
        // The parameter list is taken by value, so prepending OPDATE leaves the caller's list
        // untouched. The valid date keeps InitVE3 from repairing it and showing a box.
        rows.prepend({u"OPDATE"_qs, u"2024/05/06"_qs});
        store.createParams(rows);
    }

    // Adds two rows per case, named for example "empty value, PostgreSQL" and "empty value,
    // SQLite". The engine column comes first, then the callback appends the remaining columns in
    // the order they were declared.
    static void addEngineRows(const char* name, std::function<void(QTestData&)> columns)
    {
        columns(QTest::addRow("%s, PostgreSQL", name) << Engine::PostgreSQL);
        columns(QTest::addRow("%s, SQLite", name) << Engine::SQLite);
    }

private Q_SLOTS:
    // common::setClerk receives a raw pointer, so the clerk must outlive every call into the code
    // under test; cleanup resets it only after the connection is gone. Clearing gVE3 keeps values
    // loaded by an earlier slot from satisfying a later one.
    void init()
    {
        m_sandbox = std::make_unique<testsupport::ProgramSandbox>();
        m_clerk = std::make_unique<ScriptedClerk>();
        common::setClerk(m_clerk.get());
        app::fdVE3::gVE3 = {};
    }
    // initVE3OnTheDemoStore opens db::gConn without a StoreDb, so this reset is what closes that
    // connection. The serial device folder is cleared because resetComPort points it at a
    // temporary folder that is deleted when that test ends.
    void cleanup()
    {
        db::gConn.reset();
        common::setSerialDeviceFolder(QString());
        m_clerk.reset();
        m_sandbox.reset();
    }

    // Only a row with a non-empty value counts as found. A missing row returns false and leaves
    // the output at "before", while an empty or NULL value also returns false but clears it. The
    // quote case checks that the id is escaped, so A'B does not also match A.
    void getParamValue_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<ParamRows>("rows");
        QTest::addColumn<QString>("paramID");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        addEngineRows("value read as stored", [](QTestData& row) {
            row << ParamRows{{u"SlipRemark"_qs, u" Thank you "_qs}} << u"SlipRemark"_qs << true
                << u" Thank you "_qs;
        });
        addEngineRows("no row leaves the value", [](QTestData& row) {
            row << ParamRows{{u"Other"_qs, u"x"_qs}} << u"SlipRemark"_qs << false << u"before"_qs;
        });
        addEngineRows("empty value", [](QTestData& row) {
            row << ParamRows{{u"SlipRemark"_qs, u""_qs}} << u"SlipRemark"_qs << false << QString();
        });
        addEngineRows("NULL value", [](QTestData& row) {
            row << ParamRows{{u"SlipRemark"_qs, QVariant()}} << u"SlipRemark"_qs << false << QString();
        });
        addEngineRows("quote in the name finds only its row", [](QTestData& row) {
            row << ParamRows{{u"A"_qs, u"other"_qs}, {u"A'B"_qs, u"own"_qs}} << u"A'B"_qs << true
                << u"own"_qs;
        });
    }
    // Every case, including the not-found ones, must leave no error record.
    void getParamValue()
    {
        QFETCH(Engine, engine);
        QFETCH(ParamRows, rows);
        QFETCH(QString, paramID);
        QFETCH(bool, found);
        QFETCH(QString, value);
        REQUIRE_ENGINE(engine);
        const StoreDb store(engine, m_sandbox->folder());
        store.createParams(rows);

        // Seeding the output with a marker shows whether the call wrote to it or left it alone.
        QString read = u"before"_qs;
        QCOMPARE(db::basADODB::getParamValue(paramID, read), found);
        QCOMPARE(read, value);
        QCOMPARE(errorRecords(), QStringList());
    }

    // One case has an existing OPDATE row and one has none; the Other row is there to show that
    // the write touches only OPDATE.
    void setParamValue_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<ParamRows>("rows");
        QTest::addColumn<bool>("updated");
        addEngineRows("row updated", [](QTestData& row) {
            row << ParamRows{{u"OPDATE"_qs, u"old"_qs}, {u"Other"_qs, u"kept"_qs}} << true;
        });
        addEngineRows("row inserted", [](QTestData& row) {
            row << ParamRows{{u"Other"_qs, u"kept"_qs}} << false;
        });
    }
    // The value contains an apostrophe, so the write must quote it. An existing row is updated
    // with UpdDate set and FileDate left NULL, while a missing row is inserted with FileDate set
    // and UpdDate left NULL.
    void setParamValue()
    {
        QFETCH(Engine, engine);
        QFETCH(ParamRows, rows);
        QFETCH(bool, updated);
        REQUIRE_ENGINE(engine);
        const StoreDb store(engine, m_sandbox->folder());
        store.createParams(rows);

        QVERIFY(db::basADODB::SetParamValue(u"OPDATE"_qs, u"it's 2024/05/06"_qs));
        const auto stored = store.params(u"OPDATE"_qs);
        // Exactly one OPDATE row after the write, so updating an existing row must not also insert
        // a second one.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].value, u"it's 2024/05/06"_qs);
        QCOMPARE(stored[0].updDateSet, updated);
        QCOMPARE(stored[0].fileDateSet, !updated);
        QCOMPARE(store.params(u"Other"_qs)[0].value, u"kept"_qs);
    }

    // Unlike getParamValue, an empty or NULL description still counts as found and yields empty
    // text. The not-found case stores code 2, because the lookup always asks for code 1.
    void getCodeDscp_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("storedDscp");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("dscp");
        addEngineRows("description",
                      [](QTestData& row) { row << u"1"_qs << QVariant(u"08:30"_qs) << true << u"08:30"_qs; });
        addEngineRows("empty description",
                      [](QTestData& row) { row << u"1"_qs << QVariant(u""_qs) << true << QString(); });
        addEngineRows("NULL description",
                      [](QTestData& row) { row << u"1"_qs << QVariant() << true << QString(); });
        addEngineRows("no row leaves the text", [](QTestData& row) {
            row << u"2"_qs << QVariant(u"08:30"_qs) << false << u"before"_qs;
        });
    }
    // The table holds a single ProdTime row with the case's code, while the lookup below always
    // uses code 1.
    void getCodeDscp()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, code);
        QFETCH(QVariant, storedDscp);
        QFETCH(bool, found);
        QFETCH(QString, dscp);
        REQUIRE_ENGINE(engine);
        const StoreDb store(engine, m_sandbox->folder());
        store.createCodes(code, storedDscp);

        // Seeded with a marker so the not-found case can show that the text is left unchanged.
        QString read = u"before"_qs;
        QCOMPARE(db::basADODB::getCodeDscp(u"ProdTime"_qs, u"1"_qs, read), found);
        QCOMPARE(read, dscp);
    }

    // Without their tables: the lookups log the failed query and pass it on, the update keeps it.
    void lookupFailures_data()
    {
        // The name of the procedure under test, which is also the name expected in the single
        // error record.
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("passedOn");
        QTest::addColumn<int>("boxes");
        QTest::newRow("getParamValue: quiet record, passed on") << u"getParamValue"_qs << true << 0;
        QTest::newRow("getCodeDscp: record and box, passed on") << u"getCodeDscp"_qs << true << 1;
        QTest::newRow("SetParamValue: record and box, kept") << u"SetParamValue"_qs << false << 1;
    }
    // A SQLite store with no tables at all. Each procedure is called through the map by name, so
    // one test body covers all three failure paths.
    void lookupFailures()
    {
        QFETCH(QString, procedure);
        QFETCH(bool, passedOn);
        QFETCH(int, boxes);
        const StoreDb store(Engine::SQLite, m_sandbox->folder());
        const QHash<QString, std::function<bool()>> calls = {
            {u"getParamValue"_qs,
             [] {
                 QString value;
                 return db::basADODB::getParamValue(u"StoreID"_qs, value);
             }},
            {u"getCodeDscp"_qs,
             [] {
                 QString dscp;
                 return db::basADODB::getCodeDscp(u"ProdTime"_qs, u"1"_qs, dscp);
             }},
            {u"SetParamValue"_qs, [] { return db::basADODB::SetParamValue(u"OPDATE"_qs, u"2024/05/06"_qs); }},
        };

        bool thrown = false;
        try {
            // If the call throws, the QVERIFY is skipped and thrown is set; if it returns, it must
            // have returned false.
            QVERIFY(!calls[procedure]());
        } catch (const platform::RuntimeError&) {
            thrown = true;
        }
        QCOMPARE(thrown, passedOn);
        QCOMPARE(errorRecords(), QStringList{procedure});
        // getParamValue records its failure without a box, while the other two show exactly one.
        QCOMPARE(m_clerk->count(Kind::MsgBox), boxes);
    }

    // Each case checks one loaded field through a StoreField lambda. The expected QVariant must
    // match in type as well as value, so numbers are written as doubles such as 12.0. Examples
    // taken from the cases: "30min" gives 30, "big" gives 0, a missing KPFontSize gives 14, and
    // take-out price type 4 becomes 1.
    void initVE3Values_data()
    {
        QTest::addColumn<ParamRows>("rows");
        QTest::addColumn<StoreField>("field");
        QTest::addColumn<QVariant>("expected");
        // Rows added here have no engine column, and the test body runs them on PostgreSQL only.
        const auto add = [](const char* name, const ParamRows& rows, const StoreField& field,
                            const QVariant& value) { QTest::newRow(name) << rows << field << value; };
        add("missing flag takes N", {}, STORE(CheckLOITEM), u"N"_qs);
        add("empty flag takes N", {{u"CheckLOITEM"_qs, u""_qs}}, STORE(CheckLOITEM), u"N"_qs);
        add("NULL flag takes N", {{u"InputServID"_qs, QVariant()}}, STORE(InputServID), u"N"_qs);
        add("flag in capitals", {{u"PrintCheckSort"_qs, u"y"_qs}}, STORE(PrintCheckSort), u"Y"_qs);
        add("missing upper-case value stays empty", {}, STORE(KPPrintPrice), u""_qs);
        add("last parameter read", {{u"AutoSet"_qs, u"on"_qs}}, STORE(AutoSet), u"ON"_qs);
        add("trimmed", {{u"ReturnPassword"_qs, u"  12 34 "_qs}}, STORE(ReturnPassword), u"12 34"_qs);
        add("as read keeps blanks", {{u"SlipRemark"_qs, u" Thank you "_qs}}, STORE(SlipRemark),
            u" Thank you "_qs);
        add("as read keeps small letters", {{u"InputCustCount"_qs, u"y"_qs}}, STORE(InputCustCount), u"y"_qs);
        add("number", {{u"KPFontSize"_qs, u"12"_qs}}, STORE(KPFontSize), 12.0);
        add("number with decimals", {{u"S2ItemDeductAmt"_qs, u"35.5"_qs}}, STORE(S2ItemDeductAmt), 35.5);
        add("number before text", {{u"CheckLastOrderTime"_qs, u"30min"_qs}}, STORE(CheckLastOrderTime), 30.0);
        add("not a number gives 0", {{u"KPFontSize"_qs, u"big"_qs}}, STORE(KPFontSize), 0.0);
        add("missing number takes its default", {}, STORE(KPFontSize), 14.0);
        add("take-out price type 4 is 1", {{u"TakeOutPriceType"_qs, u"4"_qs}}, STORE(TakeOutPriceType),
            u"1"_qs);
        add("take-out price type 3 kept", {{u"TakeOutPriceType"_qs, u"3"_qs}}, STORE(TakeOutPriceType),
            u"3"_qs);
        add("take-out price type missing is 1", {}, STORE(TakeOutPriceType), u"1"_qs);
        add("image folder default", {}, STORE(ImgFilePath), u".\\ImgFile"_qs);
        // gStoreID is a separate global rather than a member of gVE3, so this lambda ignores its
        // argument.
        add("store code", {{u"StoreID"_qs, u"S001"_qs}},
            StoreField([](const StoreValues&) { return QVariant(app::fdVE3::gStoreID); }), u"S001"_qs);
        add("logo file under DAT beside the program folder", {{u"LogoFile"_qs, u"logo.bmp"_qs}},
            StoreField([](const StoreValues& v) {
                // The program-folder prefix is cut off before comparing, so the expected path does
                // not depend on where the sandbox lives.
                return QVariant(v.LogoFile.mid(platform::programFolder().size()));
            }),
            u"/../DAT/logo.bmp"_qs);
        add("no logo file", {}, STORE(LogoFile), u""_qs);
        // The code is read from the Remark column of the .HelpDesk0800 row, not from its value:
        // "R2599" gives "R259", no row gives "R25", and a row with a NULL remark gives an empty
        // code.
        add("help-desk code from the remark", {{u".HelpDesk0800"_qs, u"x"_qs, u"R2599"_qs}}, STORE(HelpDesk),
            u"R259"_qs);
        add("help-desk code without its row", {}, STORE(HelpDesk), u"R25"_qs);
        add("help-desk row without remark", {{u".HelpDesk0800"_qs, u"R30"_qs, QVariant()}}, STORE(HelpDesk),
            u""_qs);
        // The NatecPort parameter row is ignored; the field stays empty because nothing was
        // written to the settings file.
        add("settings file value empty", {{u"NatecPort"_qs, u"COM2"_qs}}, STORE(NatecPort), u""_qs);
    }
    // initStore supplies a valid OPDATE, so every case must finish with no clerk calls and no
    // error records.
    void initVE3Values()
    {
        QFETCH(ParamRows, rows);
        QFETCH(StoreField, field);
        QFETCH(QVariant, expected);
        ZOZE_REQUIRE_POSTGRES();
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        initStore(store, rows);

        app::fdVE3::InitVE3();
        QCOMPARE(field(app::fdVE3::gVE3), expected);
        QCOMPARE(m_clerk->calls().size(), 0);
        QCOMPARE(errorRecords(), QStringList());
    }

    void initVE3BusinessDate_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no OPDATE row
        QTest::addColumn<QString>("businessDate");
        QTest::addColumn<bool>("repaired");
        QTest::newRow("missing") << QVariant() << today() << true;
        QTest::newRow("empty") << QVariant(u""_qs) << today() << true;
        QTest::newRow("not a date") << QVariant(u"abc"_qs) << today() << true;
        QTest::newRow("no such day") << QVariant(u"2023/02/30"_qs) << today() << true;
        QTest::newRow("old date kept") << QVariant(u"2001/05/06"_qs) << u"2001/05/06"_qs << false;
        QTest::newRow("date with time") << QVariant(u"2001-05-06 10:30"_qs) << u"2001/05/06"_qs << false;
    }
    // Uses createParams directly rather than initStore, because OPDATE itself is the subject of
    // this test.
    void initVE3BusinessDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, businessDate);
        QFETCH(bool, repaired);
        ZOZE_REQUIRE_POSTGRES();
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        // An invalid QVariant means no OPDATE row at all, as opposed to a NULL or empty one.
        store.createParams(stored.isValid() ? ParamRows{{u"OPDATE"_qs, stored}} : ParamRows{});

        app::fdVE3::InitVE3();
        QCOMPARE(app::fdVE3::gVE3.OPDate, businessDate);
        // The YMD form is the same date with its slashes removed, for example 2001/05/06 becomes
        // 20010506.
        QCOMPARE(app::fdVE3::gVE3.OPDateYMD, QString(businessDate).remove(u'/'));
        const auto boxes = m_clerk->calls(Kind::MsgBox);
        QCOMPARE(boxes.size(), repaired ? 1 : 0);
        const auto rows = store.params(u"OPDATE"_qs);
        // Exactly one row afterwards: a bad row is rewritten in place, and a missing one is
        // inserted.
        QCOMPARE(rows.size(), 1);
        if (repaired) {
            QCOMPARE(boxes[0].message, u"營業日期設定錯誤\n重設為: "_qs + today());
            QCOMPARE(boxes[0].title, u"zureze"_qs);
            // The first argument of the box carries the icon as its numeric value.
            QCOMPARE(boxes[0].args.value(0), QString::number(int(common::MsgIcon::Exclamation)));
            QCOMPARE(rows[0].value, today());
        } else {
            // A kept date leaves the stored text exactly as written, even "2001-05-06 10:30",
            // while gVE3 holds the normalised form.
            QCOMPARE(rows[0].value, stored.toString());
        }
        QCOMPARE(errorRecords(), QStringList());
    }

    // The second InitVE3, run after clearing gVE3, must read back the date written by the first.
    // It shows no further box and adds no row, which shows the repair was stored.
    void initVE3RepairedDateIsFoundAtNextStart()
    {
        ZOZE_REQUIRE_POSTGRES();
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        store.createParams();
        app::fdVE3::InitVE3();
        app::fdVE3::gVE3 = {};
        app::fdVE3::InitVE3();
        QCOMPARE(m_clerk->count(Kind::MsgBox), 1);
        QCOMPARE(store.params(u"OPDATE"_qs).size(), 1);
        QCOMPARE(app::fdVE3::gVE3.OPDate, today());
    }

    // An absent POSID setting is replaced by WS01 and saved back, while an existing identifier is
    // kept.
    void initVE3Workstation_data()
    {
        QTest::addColumn<QString>("stored"); // "": the setting is absent
        QTest::addColumn<QString>("posID");
        QTest::newRow("absent: WS01 saved") << QString() << u"WS01"_qs;
        QTest::newRow("own identifier kept") << u"WS07"_qs << u"WS07"_qs;
    }
    // The setting is written before InitVE3 runs, and afterwards it is read back from the settings
    // store as well as from gVE3.
    void initVE3Workstation()
    {
        QFETCH(QString, stored);
        QFETCH(QString, posID);
        ZOZE_REQUIRE_POSTGRES();
        if (!stored.isEmpty())
            m_sandbox->setSetting(u"VE3"_qs, u"SYS"_qs, u"POSID"_qs, stored);
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        initStore(store, {});

        app::fdVE3::InitVE3();
        QCOMPARE(app::fdVE3::gVE3.POSID, posID);
        QCOMPARE(setting(u"SYS"_qs, u"POSID"_qs), posID);
    }

    // The card flag is matched regardless of letter case, as "flm" shows. Types 2, 3, 4, 8 and 9
    // each pick their own label even over the card, type 5 leaves the card's label, and type 6
    // without the card gives none.
    void initVE3DeductionLabel_data()
    {
        QTest::addColumn<QString>("useNatecCard");
        QTest::addColumn<QString>("custCheckType");
        QTest::addColumn<QString>("label");
        QTest::newRow("Natec card") << u"FLM"_qs << u""_qs << u"Ｖ卡抵扣"_qs;
        QTest::newRow("Natec card, type 5 leaves it") << u"flm"_qs << u"5"_qs << u"Ｖ卡抵扣"_qs;
        QTest::newRow("type 2 overrides the card") << u"FLM"_qs << u"2"_qs << u"紅利抵扣"_qs;
        QTest::newRow("type 3") << u"N"_qs << u"3"_qs << u"寄款抵扣"_qs;
        QTest::newRow("type 4") << u"N"_qs << u"4"_qs << u"會員抵扣"_qs;
        QTest::newRow("type 8") << u"N"_qs << u"8"_qs << u"IC卡抵扣"_qs;
        QTest::newRow("type 9") << u"N"_qs << u"9"_qs << u"IC卡抵扣"_qs;
        QTest::newRow("neither") << u"N"_qs << u"6"_qs << u""_qs;
    }
    void initVE3DeductionLabel()
    {
        QFETCH(QString, useNatecCard);
        QFETCH(QString, custCheckType);
        QFETCH(QString, label);
        ZOZE_REQUIRE_POSTGRES();
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        initStore(store, {{u"UseNatecCard"_qs, useNatecCard}, {u"CustCheckType"_qs, custCheckType}});

        app::fdVE3::InitVE3();
        QCOMPARE(app::fdVE3::gVE3.DeductLabel, label);
    }

    // The BatchKey row holds the hex of the ANSI bytes of K3Y9 encrypted under a key. With no key
    // setting, the first case only passes if InitVE3 decodes under that same key by default. The
    // key is read only when the card flag is FLM in any case.
    void initVE3BatchKey_data()
    {
        QTest::addColumn<QString>("useNatecCard");
        QTest::addColumn<QString>("scrambledUnder"); // "": no BatchKey row
        QTest::addColumn<QString>("keySetting");     // "": the shipped key
        QTest::addColumn<QString>("batchKey");
        QTest::newRow("flm reads it under the shipped key")
            << u"flm"_qs << u"NATC"_qs << QString() << u"K3Y9"_qs;
        QTest::newRow("key from the settings store") << u"FLM"_qs << u"WXYZ"_qs << u"WXYZ"_qs << u"K3Y9"_qs;
        QTest::newRow("other card: not read") << u"N"_qs << u"NATC"_qs << QString() << QString();
        QTest::newRow("no BatchKey row") << u"FLM"_qs << QString() << QString() << QString();
    }
    void initVE3BatchKey()
    {
        QFETCH(QString, useNatecCard);
        QFETCH(QString, scrambledUnder);
        QFETCH(QString, keySetting);
        QFETCH(QString, batchKey);
        ZOZE_REQUIRE_POSTGRES();
        if (!keySetting.isEmpty())
            m_sandbox->setSetting(u"ZOZE"_qs, u"System"_qs, u"BatchKey"_qs, keySetting);
        ParamRows rows{{u"UseNatecCard"_qs, useNatecCard}};
        if (!scrambledUnder.isEmpty()) {
            // Encrypt's result is converted to ANSI bytes and then to hex, the form InitVE3 is
            // expected to decode.
            const QByteArray hex = platform::toAnsi(common::Encrypt(u"K3Y9"_qs, scrambledUnder)).toHex();
            rows.append({u"BatchKey"_qs, QString::fromLatin1(hex)});
        }
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());
        initStore(store, rows);

        app::fdVE3::InitVE3();
        // The card flag is stored in capitals whatever case the row used.
        QCOMPARE(app::fdVE3::gVE3.UseNatecCard, useNatecCard.toUpper());
        QCOMPARE(app::fdVE3::gVE3.BatchKey, batchKey);
    }

    // Without an xxPARAM table, the first lookup fails and InitVE3 records its own failure after
    // getParamValue's, showing a single box. Loading stops there, so the store ID, business date,
    // workstation and first flag stay empty, and no POSID is saved.
    void initVE3WithoutParamTable()
    {
        ZOZE_REQUIRE_POSTGRES();
        const StoreDb store(Engine::PostgreSQL, m_sandbox->folder());

        app::fdVE3::InitVE3();
        QCOMPARE(errorRecords(), (QStringList{u"getParamValue"_qs, u"fdVE3_InitVE3"_qs}));
        const auto boxes = m_clerk->calls(Kind::MsgBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].message.startsWith(u"處理程序: (fdVE3_InitVE3)"_qs));
        QCOMPARE(app::fdVE3::gStoreID, QString());
        QCOMPARE(app::fdVE3::gVE3.OPDate, QString());
        QCOMPARE(app::fdVE3::gVE3.POSID, QString());
        QCOMPARE(app::fdVE3::gVE3.CheckLOITEM, QString()); // stopped at its first parameter
        QCOMPARE(setting(u"SYS"_qs, u"POSID"_qs), QString());
    }

    // A "-" means that setting is not written at all. SCREEN keeps the type and sets the port to
    // SCREEN. A small-letter port is left alone, and a missing type or port clears both. The
    // trimmed COM3 is kept even though it fails to open, and the failure is logged.
    void initVE3CustomerDisplay_data()
    {
        QTest::addColumn<QString>("type"); // "-": setting absent
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("cdType");
        QTest::addColumn<QString>("cdPort");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("SCREEN whatever the port")
            << u"SCREEN"_qs << u"COM3"_qs << u"SCREEN"_qs << u"SCREEN"_qs << QString();
        QTest::newRow("com1 in small letters: no port work")
            << u"EPSON"_qs << u"com1"_qs << u"EPSON"_qs << u"com1"_qs << QString();
        QTest::newRow("no port clears the type")
            << u"EPSON"_qs << u"-"_qs << QString() << QString() << QString();
        QTest::newRow("no type clears the port")
            << u"-"_qs << u"COM3"_qs << QString() << QString() << QString();
        QTest::newRow("COM3 that cannot be opened, trimmed")
            << u" EPSON "_qs << u" COM3 "_qs << u"EPSON"_qs << u"COM3"_qs << u"CD連接埠:COM3無法開啟"_qs;
    }
    // Runs on SQLite, so it needs no PostgreSQL server. The AutoSet parameter is there to show
    // that loading continued past the customer display.
    void initVE3CustomerDisplay()
    {
        QFETCH(QString, type);
        QFETCH(QString, port);
        QFETCH(QString, cdType);
        QFETCH(QString, cdPort);
        QFETCH(QString, logLine);
        if (type != u"-")
            m_sandbox->setSetting(u"VE3"_qs, u"CD"_qs, u"CDtype"_qs, type);
        if (port != u"-")
            m_sandbox->setSetting(u"VE3"_qs, u"CD"_qs, u"CDport"_qs, port);
        const StoreDb store(Engine::SQLite, m_sandbox->folder());
        initStore(store, {{u"AutoSet"_qs, u"y"_qs}});

        app::fdVE3::InitVE3();
        QCOMPARE(app::fdVE3::gVE3.CDtype, cdType);
        QCOMPARE(app::fdVE3::gVE3.CDport, cdPort);
        QCOMPARE(app::fdVE3::gVE3.AutoSet, u"Y"_qs); // the loader went on to its end
        // A logged failure must be the only line in the log, ending with " => " and the message.
        const QString log = generalLog();
        if (logLine.isEmpty())
            QCOMPARE(log, QString());
        else
            QVERIFY2(log.endsWith(u" => "_qs + logLine + u"\r\n"_qs) && log.count(u"\r\n"_qs) == 1,
                     qPrintable(log));
        QCOMPARE(m_clerk->calls().size(), 0);
    }

    // The demo store's parameters as the point-of-sale system leaves them.
    void initVE3OnTheDemoStore()
    {
        // The seeded demo store is opened straight into db::gConn instead of through StoreDb, so
        // cleanup is what closes it.
        demostore::SeedOptions options;
        options.storeID = u"B07"_qs;
        db::gConn = std::make_shared<platform::Db>();
        db::gConn->open(demostore::createSqliteStore(m_sandbox->path(u"demo.db"_qs), options), 10);
        db::basADODB::SetDBType(db::gConn.get());

        app::fdVE3::InitVE3();
        QCOMPARE(app::fdVE3::gStoreID, u"B07"_qs);
        QCOMPARE(app::fdVE3::gVE3.OPDate, options.businessDate.toString(u"yyyy/MM/dd"_qs));
        QCOMPARE(app::fdVE3::gVE3.POSID, u"WS01"_qs);
        QCOMPARE(m_clerk->calls().size(), 0);
        QCOMPARE(errorRecords(), QStringList());
        // After loading, the seeded ProdTime code 1 must have a description that parses as HH:mm.
        QString batchTime;
        QVERIFY(db::basADODB::getCodeDscp(u"ProdTime"_qs, u"1"_qs, batchTime));
        QVERIFY(QTime::fromString(batchTime, u"HH:mm"_qs).isValid());
    }

    // Each two-digit pair becomes one character in order, and small hex letters are accepted: 4b
    // 33 59 3a gives K, 3, Y and :. Empty input gives empty text.
    void hexToStr_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        QTest::newRow("41 is A") << u"41"_qs << u"A"_qs;
        QTest::newRow("61 is a") << u"61"_qs << u"a"_qs;
        QTest::newRow("pairs in order, small hex letters") << u"4b33593a"_qs << u"K3Y:"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void hexToStr()
    {
        QFETCH(QString, hex);
        QFETCH(QString, text);
        QCOMPARE(common::HexToStr(hex), text);
    }

    // COM2 is reset on its device. COM7 and small-letter com2 are refused with a box and nothing
    // logged, while COM3 passes the name check but has no device and logs its failure.
    void resetComPort_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("COM2 set on its device") << u"COM2"_qs << true << false << QString();
        QTest::newRow("COM7 refused") << u"COM7"_qs << false << true << QString();
        QTest::newRow("com2 in small letters refused") << u"com2"_qs << false << true << QString();
        QTest::newRow("COM3 without a device")
            << u"COM3"_qs << false << false << u"(ResetComPort)重設COM通訊埠失敗"_qs;
    }
    void resetComPort()
    {
        QFETCH(QString, port);
        QFETCH(bool, result);
        QFETCH(bool, refused);
        QFETCH(QString, logLine);
        // Only COM2 has a device, a pseudo-terminal standing in for the serial port.
        QTemporaryDir devices;
        StandInPort standIn;
        // The only device in the folder is a link named ttyS1 pointing at the pseudo-terminal
        // slave, and this is what the COM2 case opens.
        QVERIFY(QFile::link(standIn.name(), devices.filePath(u"ttyS1"_qs)));
        // Points the port lookup at the temporary folder. cleanup sets it back before the folder
        // could be reused.
        common::setSerialDeviceFolder(devices.path());

        QCOMPARE(common::ResetComPort(port), result);
        // The pseudo-terminal starts at 4800 7E2, so 9600 8N1 appears only after a successful
        // reset, and a refused or failed call must leave it as it was.
        QCOMPARE(standIn.is9600N81(), result);
        const auto boxes = m_clerk->calls(Kind::MsgBox);
        QCOMPARE(boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(boxes[0].message, u"(ResetComPort)只能重設COM1-COM6通訊埠"_qs);
            QCOMPARE(boxes[0].args.value(0), QString::number(int(common::MsgIcon::Exclamation)));
        }
        if (logLine.isEmpty())
            QCOMPARE(generalLog(), QString());
        else
            QVERIFY(generalLog().endsWith(u" => "_qs + logLine + u"\r\n"_qs));
    }
};

// QTEST_MAIN supplies main. Including the moc output is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestFdVE3)
#include "tst_fdve3.moc"
