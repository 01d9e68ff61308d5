#pragma once

#include "platform/Db.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db::basADODB {

// Opens a new connection into `connection` (also when opening fails); false, with a quiet
// "ConnectADO" record, when it does not open.
bool ConnectADO(const QString& connectionString, std::shared_ptr<platform::Db>& connection);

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

// A field value as the store system turns it into text: null gives "", a date its date (and
// its time when it has one), a number its shortest decimal form.
QString fieldText(const QVariant& value);

// Runs gSQL-style text on gConn.
platform::Recordset Execute(const QString& sql);

} // namespace db::basADODB
