#pragma once

#include "platform/Db.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db::basADODB {

// Opens a new connection into `connection` (also when opening fails); false, with a quiet
// "ConnectADO" record, when it does not open.
bool ConnectADO(const QString& connectionString, std::shared_ptr<platform::Db>& connection);

// How long a workstation waits for another: a save for the order date another one is saving, a
// PostgreSQL statement for a lock (setting "LockWaitSeconds"); and how long one PostgreSQL
// statement may run ("StatementTimeoutSeconds").
int lockWaitSeconds();
int statementTimeoutSeconds();

// Chooses the dialect values from the connection's provider (gConn when none is given);
// a given kind key overrides the detected one.
void SetDBType(platform::Db* connection = nullptr, const QString& kind = {});

QString QuotDate(const QVariant& value, const QString& kind = {});
QString QuotStr(const QVariant& value);
QString DBDateDisp(const QVariant& value, const QString& format = {});
QString dateAddSep(const QString& text);

// The store-wide date separator and display format.
inline constexpr char16_t DateSeparator = u'/';
inline const char16_t* const DisplayDateFormat = u"YYYY/MM/DD";

// A value read as a date the way the store system reads one: a date, or a text in one of
// the date forms the system writes ("YYYY/MM/DD", "YYYY-MM-DD", with or without a time).
// Invalid when it does not read as a date.
QDateTime readAsDate(const QVariant& value);

// The text a clerk typed into a date box as the box shows it, "YYYY/MM/DD": with separators
// added by dateAddSep, a six-digit "yymmdd" read as a date of this century. Empty when it reads
// as no date.
QString typedDate(const QString& text);

// A field value as the store system turns it into text: null gives "", a date its date (and
// its time when it has one), a number its shortest decimal form.
QString fieldText(const QVariant& value);

// A number as the system writes it, into the grid, into SQL and into exported files: plain
// decimal text, no grouping and no exponent, a decimal point only when there is a fraction,
// rounded to 15 significant digits so that Price * Qty does not carry the binary noise of the
// product into the row. Throws RuntimeError 6 (overflow) for an infinite or undefined value.
QString decimalText(double value);

// The CSV table export of `records`: the field names, then one line per record from the
// current one to the end, each value written by its field's type (texts quoted with doubled
// apostrophes, dates 'YYYY/MM/DD hh:mm:ss' or NULL, numbers as decimalText or 0), a first field
// RNo left out, every line ending in CR LF. Empty for an empty result.
QString csvText(platform::Recordset& records);

// The CSV table export written in the store code page: appended to `path` when `append`, else
// replacing it whole. True only once every byte is on the disk; false, without touching the
// file, for an empty result, and with a "SaveRST2CSV" record on a failure.
bool SaveRST2CSV(platform::Recordset& records, const QString& path, bool append = false);

// Runs gSQL-style text on gConn.
platform::Recordset Execute(const QString& sql);
// The same for a reading that runs no other statement until its last record.
platform::Recordset ExecuteStreamed(const QString& sql);

} // namespace db::basADODB
