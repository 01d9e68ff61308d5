/*
 * Describes the store's tables once, as data, and turns that description into CREATE TABLE and
 * CREATE INDEX statements for SQLite or PostgreSQL. Each column carries a Kind, which typeText
 * maps to a type of the chosen dialect; only record numbers and moments are spelled differently in
 * the two. storeTables builds the list on its first call, and the public functions walk it in
 * declaration order, each table followed by its own indexes. dialectOf chooses the dialect from
 * the provider name of an open connection.
 */
#include "demostore/StoreSchema.h"

#include "platform/Db.h"

#include <vector>

namespace demostore {

namespace {

// What a column holds; each dialect spells it in its own type.
enum class Kind {
    RecordNo, // numbered by the database on insert
    Whole,
    Amount,
    Text,
    Day,       // a calendar day, written as 'YYYY/MM/DD hh:mm:ss' like every date of the workstation
    Moment,    // date and time
    TimeOfDay, // compared with quoted HH:MM texts
};

struct Column {
    const char* name;
    Kind kind;
    // Read only for Text columns, where it becomes the varchar length; it stays 0 for the other
    // kinds.
    int width = 0;
};

struct Index {
    const char* name;
    // A comma-separated column list, pasted into the statement exactly as written.
    const char* columns;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
};

// The point-of-sale tables with the columns the workstation uses, and the few more a store's
// tables carry (prices, check numbers, workstation and store codes).
const std::vector<Table>& storeTables()
{
    // A function-local static is built once, on the first call, and lives to the end of the
    // program, so the returned reference stays valid. RPTTIMESET, xxCODE and xxPARAM have no
    // RecordNo column and therefore no primary key.
    static const std::vector<Table> tables{
        {"MENUTYPE",
         {{"RNo", Kind::RecordNo},
          {"TypeNo", Kind::Whole},
          {"TypeName", Kind::Text, 40},
          {"Price1Cap", Kind::Text, 8},
          {"Price2Cap", Kind::Text, 8},
          {"Price3Cap", Kind::Text, 8},
          {"Remark", Kind::Text, 40}},
         {{"idx_MENUTYPE_TypeNo", "TypeNo"}}},
        {"MENUITEM",
         {{"RNo", Kind::RecordNo},
          {"TypeNo", Kind::Whole},
          {"ItemNo", Kind::Whole},
          {"ItemName", Kind::Text, 40},
          {"Price1", Kind::Amount},
          {"Price2", Kind::Amount},
          {"Price3", Kind::Amount},
          {"KPType", Kind::Text, 4},
          {"ItemType", Kind::Text, 2},
          {"ItemCode", Kind::Text, 20},
          {"Remark", Kind::Text, 40}},
         {{"idx_MENUITEM_TypeNo_ItemName", "TypeNo, ItemName"}, {"idx_MENUITEM_ItemNo", "ItemNo"}}},
        {"ORDERI",
         {{"RNo", Kind::RecordNo},
          {"OrderNo", Kind::Text, 20},
          {"ListNo", Kind::Whole},
          {"OrderDate", Kind::Day},
          {"OrderTime", Kind::TimeOfDay},
          {"TypeNo", Kind::Whole},
          {"ItemName", Kind::Text, 40},
          {"Price", Kind::Amount},
          {"Qty", Kind::Whole},
          {"Amt", Kind::Amount},
          {"POSID", Kind::Text, 20},
          {"StoreID", Kind::Text, 12},
          {"FileDate", Kind::Moment}},
         {{"idx_ORDERI_OrderDate_ItemName", "OrderDate, ItemName"}}},
        {"PRODH",
         {{"RNo", Kind::RecordNo},
          {"OPDate", Kind::Day},
          {"ProdID", Kind::Text, 20},
          {"ProdTime", Kind::Text, 10},
          {"Remark", Kind::Text, 40},
          {"UserID", Kind::Text, 20},
          {"POSID", Kind::Text, 20},
          {"StoreID", Kind::Text, 12},
          {"FileDate", Kind::Moment},
          {"UpdDate", Kind::Moment}},
         {{"idx_PRODH_OPDate_ProdID", "OPDate, ProdID"}}},
        {"PRODI",
         {{"RNo", Kind::RecordNo},
          {"OPDate", Kind::Day},
          {"ProdID", Kind::Text, 20},
          {"ProdTime", Kind::Text, 10},
          {"ListNo", Kind::Whole},
          {"ItemName", Kind::Text, 40},
          {"TypeNo", Kind::Whole},
          {"ItemCode", Kind::Text, 20},
          {"ItemType", Kind::Text, 2},
          {"Price", Kind::Amount},
          {"Qty", Kind::Whole},
          {"Amt", Kind::Amount},
          {"PriceType", Kind::Text, 1},
          {"PriceCap", Kind::Text, 8},
          {"Remark", Kind::Text, 40},
          {"POSID", Kind::Text, 20},
          {"StoreID", Kind::Text, 12},
          {"FileDate", Kind::Moment},
          {"UpdDate", Kind::Moment}},
         {{"idx_PRODI_OPDate_ProdID", "OPDate, ProdID"}, {"idx_PRODI_OPDate_ItemName", "OPDate, ItemName"}}},
        {"RPTTIMESET",
         {{"ListNo", Kind::Whole},
          {"RptTimeName", Kind::Text, 20},
          {"TimeB", Kind::Text, 5},
          {"TimeE", Kind::Text, 5},
          {"Remark", Kind::Text, 40}},
         {}},
        {"xxCODE",
         {{"CodeType", Kind::Text, 20},
          {"Code", Kind::Text, 20},
          {"Dscp", Kind::Text, 60},
          {"FileDate", Kind::Moment}},
         {{"idx_xxCODE_CodeType_Code", "CodeType, Code"}}},
        {"xxPARAM",
         {{"ParamID", Kind::Text, 40},
          {"ParamValue", Kind::Text, 200},
          {"Remark", Kind::Text, 100},
          {"FileDate", Kind::Moment},
          {"UpdDate", Kind::Moment}},
         {{"idx_xxPARAM_ParamID", "ParamID"}}},
    };
    return tables;
}

QString typeText(const Column& column, Dialect dialect)
{
    // Only RecordNo and Moment depend on the dialect; every other kind has the same spelling in
    // both engines.
    const bool pg = dialect == Dialect::PostgreSQL;
    switch (column.kind) {
    case Kind::RecordNo:
        // Either spelling makes the engine number the rows on insert, which is why the seeding
        // inserts never list RNo.
        return pg ? QStringLiteral("serial PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::Whole:
        return QStringLiteral("integer");
    case Kind::Amount:
        return QStringLiteral("numeric(15,4)");
    case Kind::Text:
        // TypeName, with width 40, becomes "varchar(40)".
        return QStringLiteral("varchar(%1)").arg(column.width);
    case Kind::Day:
        return QStringLiteral("date");
    case Kind::Moment:
        return pg ? QStringLiteral("timestamp") : QStringLiteral("datetime");
    case Kind::TimeOfDay:
        return QStringLiteral("time");
    }
    // Reached only for a Kind outside the listed values; it yields an empty type text.
    return {};
}

QString createTableText(const Table& table, Dialect dialect)
{
    QStringList columns;
    for (const Column& column : table.columns)
        columns << QLatin1String(column.name) + u' ' + typeText(column, dialect);
    // RPTTIMESET, for example, becomes "CREATE TABLE RPTTIMESET (ListNo integer, RptTimeName
    // varchar(20), TimeB varchar(5), TimeE varchar(5), Remark varchar(40))".
    return u"CREATE TABLE " + QLatin1String(table.name) + u" (" + columns.join(QStringLiteral(", ")) + u')';
}

QString createIndexText(const Table& table, const Index& index)
{
    // Gives, for example, "CREATE INDEX idx_MENUITEM_ItemNo ON MENUITEM (ItemNo)". The index names
    // embed their table's name, which keeps them distinct across tables.
    return u"CREATE INDEX " + QLatin1String(index.name) + u" ON " + QLatin1String(table.name) + u" (" +
           QLatin1String(index.columns) + u')';
}

} // namespace

Dialect dialectOf(const platform::Db& db)
{
    // The match ignores case, so "PostgreSQL OLE DB Provider" from PgServer::connectionString
    // counts as PostgreSQL. Every other provider, including an unknown one, is taken to be SQLite.
    return db.provider().contains(u"postgres", Qt::CaseInsensitive) ? Dialect::PostgreSQL : Dialect::SQLite;
}

QStringList storeTableNames()
{
    QStringList names;
    for (const Table& table : storeTables())
        names << QLatin1String(table.name);
    return names;
}

QStringList createTableStatements(Dialect dialect)
{
    QStringList statements;
    // Each table's statement comes before its indexes, because CREATE INDEX needs the table to
    // exist.
    for (const Table& table : storeTables()) {
        statements << createTableText(table, dialect);
        for (const Index& index : table.indexes)
            statements << createIndexText(table, index);
    }
    return statements;
}

void createTables(platform::Db& db, Dialect dialect)
{
    // Each statement runs on its own, outside any transaction; if one throws, the tables created
    // before it stay in place.
    for (const QString& statement : createTableStatements(dialect))
        db.execute(statement);
}

} // namespace demostore
