#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class FlexGrid;
}

namespace db::basADOFG {

// The row data of a row loaded from the database.
inline constexpr int LoadedRowMark = 9;

// Fill `grid` with the records of `sql`, one row each, fields copied unchanged. True when
// there was at least one record and every record was added; `rowCount`, when given,
// receives the count plus one.
bool FGLoad(platform::FlexGrid& grid, const QString& sql, int* rowCount = nullptr);

// The same, with date fields shown as dates ("FileDate" and "UpdDate" keep their time), and
// the rows appended to what the grid holds when `keepRows` is true.
bool LoadFG(platform::FlexGrid& grid, const QString& sql, bool keepRows = false);

// LoadFG's reading for a caller that keeps the records elsewhere: each record's field texts,
// in order after `leadingCells` empty texts (so that a grid row can take the list as it is),
// to `addRecord`, which runs no statement of its own (the records are streamed). True when
// there was at least one record; a failure is written as LoadFG writes it.
bool LoadRecords(const QString& sql, int leadingCells,
                 const std::function<void(QStringList&& cells)>& addRecord);

} // namespace db::basADOFG
