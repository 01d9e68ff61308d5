#pragma once

#include <QString>

// The lookups of the store parameters (xxPARAM) and of the code table (xxCODE).
// Unlike every other procedure, the two lookups do not keep a failed query to themselves:
// they write their error record and then throw it on to the caller's trap.
namespace db::basADODB {

// True when the parameter's row exists and its value is not empty; `value` then holds it.
// No row leaves `value` unchanged; an empty or NULL value sets it to "" and gives false.
bool getParamValue(const QString& paramID, QString& value);

// Updates the parameter's row, or inserts one when there is none. True when a row was
// written; a failure is written to the error log with the warning box and gives false.
bool SetParamValue(const QString& paramID, const QString& value);

// True when the code's row exists (also with an empty description); `dscp` then holds its
// description. No row leaves `dscp` unchanged.
bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp);

} // namespace db::basADODB
