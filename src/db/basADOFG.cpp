#include "db/basADOFG.h"

#include "common/basBase.h"
#include "db/basADODB.h"
#include "platform/FlexGrid.h"
#include "platform/ValuesByServerText.h"

#include <QVarLengthArray>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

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

// Reads each record's fields as texts. A text that repeats is made once per reading and shared
// by every cell that shows it: a catalogue holds thousands of type numbers, type names, prices
// and kinds, and a text of its own for each would cost a conversion and an allocation now and a
// release when the grid is emptied. Where the server sends texts, a field's text is made once
// per distinct server text; elsewhere the text of a small whole number is made once.
class RecordTexts {
public:
    RecordTexts(const platform::Recordset& records, DateFields dates)
        : m_records(records)
        , m_asDate(dateFields(records, dates))
    {
        if (!records.hasServerTexts())
            return;
        m_byServerText.reserve(m_asDate.size());
        for (int i = 0; i < m_asDate.size(); ++i)
            m_byServerText.emplace_back(std::initializer_list<int>{i}, SharedPerField);
    }

    // The current record's texts, after `leadingCells` empty ones.
    QStringList next(int leadingCells = 0)
    {
        QStringList texts;
        texts.reserve(leadingCells + m_asDate.size());
        texts.resize(leadingCells);
        if (m_byServerText.empty()) {
            for (int i = 0; i < m_asDate.size(); ++i)
                texts << textOf(i, m_records.value(i));
            return texts;
        }
        for (int i = 0; i < m_asDate.size(); ++i)
            texts << m_byServerText[static_cast<size_t>(i)].get(
                m_records,
                [this, i](const platform::Recordset& record) { return textOf(i, record.value(i)); });
        return texts;
    }

private:
    static constexpr int SharedNumbers = 1000;
    // The distinct texts of one field shared when the server sends texts (PostgreSQL): types,
    // prices and kinds repeat down a catalogue; names do not, and stop being kept at this many.
    static constexpr size_t SharedPerField = 1024;

    QString textOf(int field, const QVariant& value)
    {
        return m_asDate[field] ? basADODB::DBDateDisp(value) : fieldText(value);
    }

    // The number when the value is a whole number in [0, SharedNumbers).
    static std::optional<int> smallWholeNumber(const QVariant& value)
    {
        const int type = value.typeId();
        if (type == QMetaType::QString || value.isNull())
            return std::nullopt;
        switch (type) {
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const qlonglong number = value.toLongLong();
            if (number >= 0 && number < SharedNumbers)
                return int(number);
            return std::nullopt;
        }
        case QMetaType::Double: {
            // A negative zero keeps its own text.
            const double number = value.toDouble();
            if (number >= 0 && number < SharedNumbers && number == std::trunc(number) &&
                !std::signbit(number))
                return int(number);
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

    QString fieldText(const QVariant& value)
    {
        const std::optional<int> number = smallWholeNumber(value);
        if (!number)
            return basADODB::fieldText(value);
        QString& text = m_numbers[*number];
        if (text.isNull())
            text = basADODB::fieldText(value);
        return text;
    }

    const platform::Recordset& m_records;
    const QVarLengthArray<bool, 32> m_asDate;
    std::array<QString, SharedNumbers> m_numbers;
    std::vector<platform::ValuesByServerText<QString>>
        m_byServerText; // one per field, when the server sends texts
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
    grid.setCols(records.fieldCount());
    RecordTexts texts(records, dates);
    int count = 0;
    for (; !records.eof(); records.moveNext()) {
        grid.addItem(texts.next());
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
        platform::Recordset records = basADODB::ExecuteStreamed(sql);
        RecordTexts texts(records, DateFields::AsDisplayDates);
        for (; !records.eof(); records.moveNext()) {
            addRecord(texts.next(leadingCells));
            result = true;
        }
    });
    return result;
}

} // namespace db::basADOFG
