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

// Which fields are shown as dates: date fields but FileDate and UpdDate, when asked.
QVarLengthArray<bool, 32> dateFields(const platform::Recordset& records, DateFields dates)
{
    QVarLengthArray<bool, 32> asDate(records.fieldCount());
    for (int i = 0; i < records.fieldCount(); ++i)
        asDate[i] = dates == DateFields::AsDisplayDates && isDateType(records.fieldType(i)) &&
                    !keepsItsTime(records.fieldName(i));
    return asDate;
}

QStringList recordTexts(const platform::Recordset& records, const QVarLengthArray<bool, 32>& asDate,
                        int leadingCells = 0)
{
    QStringList texts(leadingCells);
    texts.reserve(leadingCells + asDate.size());
    for (int i = 0; i < asDate.size(); ++i) {
        const QVariant value = records.value(i);
        texts << (asDate[i] ? basADODB::DBDateDisp(value) : basADODB::fieldText(value));
    }
    return texts;
}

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
    grid.setCols(records.fieldCount());
    const QVarLengthArray<bool, 32> asDate = dateFields(records, dates);
    int count = 0;
    for (; !records.eof(); records.moveNext()) {
        grid.addItem(recordTexts(records, asDate));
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

bool LoadRecords(const QString& sql, int leadingCells,
                 const std::function<void(QStringList&& cells)>& addRecord)
{
    bool result = false;
    common::Trap(procedureWithStatement("LoadFG", sql), [&] {
        platform::Recordset records = basADODB::Execute(sql);
        const QVarLengthArray<bool, 32> asDate = dateFields(records, DateFields::AsDisplayDates);
        for (; !records.eof(); records.moveNext()) {
            addRecord(recordTexts(records, asDate, leadingCells));
            result = true;
        }
    });
    return result;
}

} // namespace db::basADOFG
