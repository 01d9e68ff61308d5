/*
 * Creates the purchase-order tables PO_H and PO_I, with their indexes, when a probe query cannot
 * read them. Each table's columns are kept in one list carrying two type texts. creationText picks
 * the CREATE TABLE text for the current gDBType: PostgreSQL, SQLite or the general form.
 * checkTable then runs the probe, the creation and each index statement through runSuppressed,
 * which turns a platform::RuntimeError into false. gDBType, filled by SetDBType, must already be
 * set when CheckPO_H or CheckPO_I runs, since it alone chooses the dialect.
 */
#include "db/TableChecks.h"

#include "db/globals.h"
#include "platform/Db.h"

#include <QStringList>
#include <span>

namespace db {

namespace {

// One column of a purchase-order table with its type for each database family; an array's order is
// the column order of the table it creates.
struct Column {
    const char* name;        // as the general text writes it
    const char* generalType; // Microsoft SQL Server, Access, Oracle (and our SQLite text)
    const char* pgType;      // PostgreSQL; a type ending in "NULL" takes NULLs there
};

// PO_H columns after RNo, in the order of the general and SQLite texts; the PostgreSQL text uses a
// reordered copy made in postgresPoHText.
constexpr Column PoHColumns[] = {
    {"SourceID", "nvarchar (12)", "varchar (4)"},
    {"OrderType", "nvarchar (4)", "varchar (4)"},
    {"OrderNo", "nvarchar (20)", "varchar (16)"},
    {"OrderDate", "datetime", "date NULL"},
    {"AreaCode", "nvarchar (10)", "varchar (10)"},
    {"CustName", "nvarchar (20)", "varchar (20)"},
    {"VIPNo", "nvarchar (16)", "varchar (16)"},
    {"Addr", "nvarchar (60)", "varchar (60)"},
    {"TEL1", "nvarchar (15)", "varchar (15)"},
    {"TEL2", "nvarchar (15)", "varchar (15)"},
    {"UBNo", "nvarchar (10)", "varchar (10)"},
    {"INVCustName", "nvarchar (20)", "varchar (20)"},
    {"INVType", "nvarchar (10)", "varchar (10)"},
    {"PayType", "nvarchar (10)", "varchar (10)"},
    {"ShipDate", "datetime", "date NULL"},
    {"ShipTime", "nvarchar (10)", "varchar (6)"},
    {"ShipCustName", "nvarchar (20)", "varchar (20)"},
    {"ShipAddr", "nvarchar (60)", "varchar (60)"},
    {"ShipTerm", "nvarchar (10)", "varchar (10)"},
    {"ShipTEL1", "nvarchar (15)", "varchar (15)"},
    {"ShipTEL2", "nvarchar (15)", "varchar (15)"},
    {"Discount", "nvarchar (4)", "varchar (4)"},
    {"MiscAmt", "money", "numeric(15,4) NULL"},
    {"Amt", "money", "numeric(15,4) NULL"},
    {"Remark", "nvarchar (40)", "varchar (40)"},
    {"INVMark", "nvarchar (12)", "varchar (12)"},
    {"PayedAmt", "money", "numeric(15,4) NULL"},
    {"ClearMark", "nvarchar (1)", "varchar (1)"},
    {"Status", "nvarchar (10)", "varchar (10) NULL"},
    {"POSID", "nvarchar (20)", "varchar (20)"},
    {"UserID", "nvarchar (20)", "varchar (20)"},
    {"UpdUserID", "nvarchar (40)", "varchar (40)"},
    {"StoreID", "nvarchar (12)", "varchar (12)"},
    {"FileDate", "datetime", "timestamp NULL"},
    {"UpdDate", "datetime", "timestamp NULL"},
};

// PO_I columns after RNo, kept in this same order by every dialect.
constexpr Column PoIColumns[] = {
    {"SourceID", "nvarchar (12)", "varchar (12)"},
    {"OrderType", "nvarchar (4)", "varchar (4)"},
    {"OrderNo", "nvarchar (16)", "varchar (16)"},
    {"OrderDate", "datetime", "date NULL"},
    {"AreaCode", "nvarchar (10)", "varchar (10)"},
    {"ShipDate", "datetime", "date NULL"},
    {"ShipTime", "nvarchar (10)", "varchar (6)"},
    {"PayType", "nvarchar (10)", "varchar (10)"},
    {"ListNo", "int", "integer NULL"},
    {"TypeNo", "int", "integer NULL"},
    {"TypeName", "nvarchar (40)", "varchar (40)"},
    {"ItemName", "nvarchar (40)", "varchar (40)"},
    {"Price", "money", "numeric(15,4) NULL"},
    {"PriceType", "nvarchar (1)", "varchar (1) NULL"},
    {"PriceCap", "nvarchar (8)", "varchar (8) NULL"},
    {"Qty", "int", "integer NULL"},
    {"Amt", "money", "numeric(15,4) NULL"},
    {"KPType", "nvarchar (4)", "varchar (4) NULL"},
    {"ItemType", "nvarchar (2)", "varchar (2) NULL"},
    {"ItemCode", "nvarchar (20)", "varchar (20) NULL"},
    {"DelMark", "nvarchar (20)", "varchar (20)"},
    {"Remark", "nvarchar (40)", "varchar (40)"},
    {"POSID", "nvarchar (20)", "varchar (20)"},
    {"UserID", "nvarchar (20)", "varchar (20)"},
    {"UpdUserID", "nvarchar (40)", "varchar (40)"},
    {"StoreID", "nvarchar (12)", "varchar (12)"},
    {"FileDate", "datetime", "timestamp NULL"},
    {"UpdDate", "datetime", "timestamp NULL"},
};

// Run one by one after PO_H has just been created; an index that fails is skipped and the table
// stays.
constexpr const char* PoHIndexes[] = {
    " CREATE  INDEX idx_PO_H_ArerCode ON PO_H(AreaCode)",
    " CREATE  INDEX idx_PO_H_CustName ON PO_H(CustName)",
    " CREATE  INDEX idx_PO_H_INVType ON PO_H(INVType)",
    " CREATE  INDEX idx_PO_H_OrderDate ON PO_H(OrderDate)",
    " CREATE  INDEX idx_PO_H_OrderNo ON PO_H(OrderNo)",
    " CREATE  INDEX idx_PO_H_OrderType ON PO_H(OrderType)",
    " CREATE  INDEX idx_PO_H_PayType ON PO_H(PayType)",
    " CREATE  INDEX idx_PO_H_SlipTime ON PO_H(ShipDate, ShipTime)",
    " CREATE  INDEX idx_PO_H_SourceID ON PO_H(SourceID)",
    " CREATE  INDEX idx_PO_H_VIPNo ON PO_H(VIPNo)",
};

// Run after PO_I is created, each on its own, so one failing index does not stop the ones after
// it.
constexpr const char* PoIIndexes[] = {
    " CREATE  INDEX PO_I_Idx_AreaCode ON PO_I(AreaCode)",
    " CREATE  INDEX PO_I_Idx_ItemName ON PO_I(ItemName)",
    " CREATE  INDEX PO_I_Idx_OrderDate ON PO_I(OrderDate)",
    " CREATE  INDEX PO_I_Idx_OrderNo ON PO_I(OrderNo)",
    " CREATE  INDEX PO_I_Idx_OrderType ON PO_I(OrderType)",
    " CREATE  INDEX PO_I_Idx_ShipTime ON PO_I(ShipDate, ShipTime)",
    " CREATE  INDEX PO_I_Idx_SourceID ON PO_I(SourceID)",
    " CREATE  INDEX PO_I_Idx_StoreID ON PO_I(StoreID)",
    " CREATE  INDEX PO_I_Idx_KPType ON PO_I(KPType)",
};

// Called with postgres true only from postgresColumns; the general and SQLite texts write
// column.name directly.
QString columnName(const Column& column, bool postgres)
{
    const QString name = QLatin1String(column.name);
    // The PostgreSQL texts write the two time-stamp columns in lower case.
    return postgres && (name == u"FileDate" || name == u"UpdDate") ? name.toLower() : name;
}

// "CREATE TABLE PO_H ( RNo int IDENTITY (1, 1) NOT NULL  , SourceID nvarchar (12)  NULL ...".
QString generalText(const QString& table, std::span<const Column> columns)
{
    // RNo comes first and is the key; every listed column follows with its general type and NULL.
    QString text = u"CREATE TABLE " + table + u" ( RNo int IDENTITY (1, 1) NOT NULL ";
    for (const Column& column : columns)
        text += u" , " + QLatin1String(column.name) + u' ' + QLatin1String(column.generalType) + u"  NULL ";
    // For PO_H the text ends with CONSTRAINT [PKey_PO_H] PRIMARY KEY ([RNo])).
    return text + u" , CONSTRAINT [PKey_" + table + u"] PRIMARY KEY ([RNo]))";
}

// The embedded database numbers RNo itself and takes the general column types.
QString sqliteText(const QString& table, std::span<const Column> columns)
{
    // No closing constraint here: the key is declared on RNo itself, and the types are the general
    // ones.
    QString text = u"CREATE TABLE " + table + u" ( RNo INTEGER PRIMARY KEY AUTOINCREMENT ";
    for (const Column& column : columns)
        text += u" , " + QLatin1String(column.name) + u' ' + QLatin1String(column.generalType) + u"  NULL ";
    return text + u")";
}

// Joins one piece per column with " ,". A type already ending in NULL is used as it stands; any
// other type gets a trailing space instead. Examples with lead " ": {"OrderDate", "date NULL"}
// gives " OrderDate date NULL", and {"TEL1", "varchar (15)"} gives " TEL1 varchar (15) ".
QString postgresColumns(std::span<const Column> columns, const QString& lead)
{
    QStringList pieces;
    for (const Column& column : columns) {
        const QString type = QLatin1String(column.pgType);
        pieces << lead + columnName(column, true) + u' ' + type + (type.endsWith(u"NULL") ? u"" : u" ");
    }
    return pieces.join(u" ,");
}

QString postgresPoHText()
{
    // Remark stands between Status and POSID in the PostgreSQL table.
    QList<Column> columns(std::begin(PoHColumns), std::end(PoHColumns));
    // Only the local copy is edited, never the constexpr array, so the general and SQLite texts
    // keep Remark right after Amt.
    const auto remark = std::find_if(columns.begin(), columns.end(),
                                     [](const Column& c) { return qstrcmp(c.name, "Remark") == 0; });
    // Copied out before the erase, since erase invalidates the iterator remark holds.
    const Column moved = *remark;
    columns.erase(remark);
    // Searched only after the erase because the later positions have shifted; insert puts Remark
    // just before POSID, which leaves it right after Status.
    const auto posid = std::find_if(columns.begin(), columns.end(),
                                    [](const Column& c) { return qstrcmp(c.name, "POSID") == 0; });
    columns.insert(posid, moved);
    // Every PO_H column piece starts with a space, unlike those of PO_I.
    return u"CREATE TABLE PO_H ( RNo serial PRIMARY KEY ," + postgresColumns(columns, u" "_qs) + u" )";
}

QString postgresPoIText()
{
    // PO_I keeps the array order, and its pieces have no lead, giving "...PRIMARY KEY ,SourceID
    // varchar (12)  ,OrderType varchar (4)  ,...".
    return u" CREATE TABLE PO_I (RNo serial PRIMARY KEY ," + postgresColumns(PoIColumns, QString()) + u")";
}

// Runs a statement for its effect only. Returns true when execute returns and false when it throws
// platform::RuntimeError; any other exception passes on to the caller.
bool runSuppressed(platform::Db& connection, const QString& sql)
{
    try {
        connection.execute(sql);
        return true;
    } catch (const platform::RuntimeError&) {
        return false;
    }
}

bool checkTable(platform::Db& connection, const QString& table, const QString& creationText,
                std::span<const char* const> indexes)
{
    // The probe returns no rows, since 1 <> 1 is never true, so it only tests that the table can
    // be queried. A table that answers is kept as it is, without checking its columns.
    if (runSuppressed(connection, u"select * from " + table + u"  Where 1 <> 1 "))
        return true;
    // A failed creation returns false before any index is tried.
    if (!runSuppressed(connection, creationText))
        return false;
    // Index results are ignored, so the answer stays true even when some or all indexes fail.
    for (const char* index : indexes)
        runSuppressed(connection, QLatin1String(index));
    return true;
}

// Any gDBType other than PG_SQL or SQLITE (MS_SQL, ORACLE, ACCESS, SQL_DB) takes the general text.
// The text is built before the probe runs, even when the table already exists.
QString creationText(const QString& table, std::span<const Column> columns, QString (*postgresText)())
{
    if (gDBType == u"PG_SQL")
        return postgresText();
    if (gDBType == u"SQLITE")
        return sqliteText(table, columns);
    return generalText(table, columns);
}

} // namespace

// The PostgreSQL text comes from postgresPoHText with Remark moved; the other dialects list
// PoHColumns as written.
bool CheckPO_H(platform::Db& connection)
{
    return checkTable(connection, u"PO_H"_qs, creationText(u"PO_H"_qs, PoHColumns, postgresPoHText),
                      PoHIndexes);
}

// Same check for PO_I; its PostgreSQL text keeps the column order of PoIColumns.
bool CheckPO_I(platform::Db& connection)
{
    return checkTable(connection, u"PO_I"_qs, creationText(u"PO_I"_qs, PoIColumns, postgresPoIText),
                      PoIIndexes);
}

} // namespace db
