#include "db/basADOFG.h"

#include "common/basBase.h"
#include "db/basADODB.h"
#include "platform/FlexGrid.h"

#include <QVarLengthArray>

namespace db::basADOFG {

namespace {

enum class DateFields { AsStored, AsDisplayDates };

bool isDateType(int adoType)
{
    return adoType == platform::adotype::Date || adoType == platform::adotype::DBTimeStamp ||
           adoType == 133; // adDBDate
}

bool keepsItsTime(const QString& fieldName)
{
    return fieldName.compare(u"FileDate", Qt::CaseInsensitive) == 0 ||
           fieldName.compare(u"UpdDate", Qt::CaseInsensitive) == 0;
}

// Done on every way out, after the redraw is back on: the first data row current.
struct FirstRowCurrent {
    platform::FlexGrid& grid;
    ~FirstRowCurrent()
    {
        if (grid.rows() > 1)
            grid.setRow(1);
    }
};

// Runs the query and adds its records; the number added, or -1 when there was none.
int fillGrid(platform::FlexGrid& grid, const QString& sql, bool keepRows, DateFields dates)
{
    platform::Recordset records = basADODB::Execute(sql);
    const FirstRowCurrent firstRowCurrent{grid};
    const platform::RedrawOff redrawOff(grid);
    if (!keepRows)
        grid.setRows(grid.fixedRows());
    if (records.eof())
        return -1;
    const int fields = records.fieldCount();
    grid.setCols(fields);
    QVarLengthArray<bool, 32> asDate(fields);
    for (int i = 0; i < fields; ++i)
        asDate[i] = dates == DateFields::AsDisplayDates && isDateType(records.fieldType(i)) &&
                    !keepsItsTime(records.fieldName(i));
    int count = 0;
    for (; !records.eof(); records.moveNext()) {
        QStringList item;
        item.reserve(fields);
        for (int i = 0; i < fields; ++i) {
            const QVariant value = records.value(i);
            item << (asDate[i] ? basADODB::DBDateDisp(value) : basADODB::fieldText(value));
        }
        grid.addItem(item);
        grid.setRowData(grid.rows() - 1, LoadedRowMark);
        ++count;
    }
    return count;
}

// The error record names the failing statement.
QString procedureWithStatement(const char* procedure, const QString& sql)
{
    return QLatin1String(procedure) + u"\r\npvSQL:" + sql;
}

} // namespace

bool FGLoad(platform::FlexGrid& grid, const QString& sql, int* rowCount)
{
    bool result = false;
    common::Trap(procedureWithStatement("FGLoad", sql), [&] {
        const int added = fillGrid(grid, sql, false, DateFields::AsStored);
        if (added < 0)
            return;
        if (rowCount)
            *rowCount = added + 1;
        result = true;
    });
    return result;
}

bool LoadFG(platform::FlexGrid& grid, const QString& sql, bool keepRows)
{
    bool result = false;
    common::Trap(procedureWithStatement("LoadFG", sql),
                 [&] { result = fillGrid(grid, sql, keepRows, DateFields::AsDisplayDates) >= 0; });
    return result;
}

} // namespace db::basADOFG
