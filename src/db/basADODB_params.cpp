/*
 * Reads and writes store parameters in xxPARAM and reads code descriptions from xxCODE, building
 * the SQL with QuotStr. The two lookups run their query through executeLookup, outside any Trap,
 * so a failed query is logged and rethrown to the caller. Only the reading of the returned row
 * sits inside a Trap, which turns its failure into false. SetParamValue runs entirely inside a
 * Trap and tries an update first, falling back to an insert.
 */
#include "db/basADODB_params.h"

#include "common/basBase.h"
#include "db/basADODB.h"
#include "db/globals.h"

#include <QSqlError>

namespace db::basADODB {

namespace {

using ErrorWriterFn = void (*)(const QString&, const platform::RuntimeError&);

// A failed lookup query is written under the lookup's name and still reaches the caller,
// whose own trap decides what happens next (the store-parameter loader stops).
platform::Recordset executeLookup(const QString& procedureName, const QString& sql, ErrorWriterFn writeError)
{
    try {
        return Execute(sql);
    } catch (...) {
        // The error is logged with the writer the caller chose before the bare throw passes the
        // same exception on.
        writeError(procedureName, common::currentError(std::current_exception()));
        throw;
    }
}

// The update-or-insert decides on the number of rows a statement changed.
int executeCountingRows(const QString& sql)
{
    int changed = 0;
    // conn() throws run-time error 91 when gConn is absent; `changed` receives the number of rows
    // the statement affected.
    conn().execute(sql, &changed);
    return changed;
}

} // namespace

bool getParamValue(const QString& paramID, QString& value)
{
    const QString name = QStringLiteral("getParamValue");
    // This query runs before the Trap below, so its failure is logged quietly and propagates
    // rather than giving false.
    const platform::Recordset records = executeLookup(name,
                                                      u"Select * "
                                                      u" from xxPARAM"
                                                      u" WHERE ParamID = " +
                                                          QuotStr(paramID),
                                                      common::LogErrorQuiet);
    bool result = false;
    common::Trap(
        name,
        [&] {
            if (records.eof())
                return;
            value = fieldText(records.value(QStringLiteral("ParamValue")));
            // An empty or NULL ParamValue still overwrites `value` with "", yet the result is
            // false.
            result = !value.isEmpty();
        },
        common::ErrorWriter::Quiet);
    return result;
}

bool SetParamValue(const QString& paramID, const QString& value)
{
    bool result = false;
    common::Trap(QStringLiteral("SetParamValue"), [&] {
        const QString update = u"Update xxPARAM "
                               u" Set ParamValue = " +
                               QuotStr(value) + u" , UpdDate = " + gNowFunc + u" WHERE ParamID = " +
                               QuotStr(paramID);
        // Zero rows changed means no row exists for this ParamID. For a new ParamID "X", the
        // update changes 0 rows and the insert below runs.
        if (executeCountingRows(update) > 0) {
            result = true;
            return;
        }
        // The inserted row gets FileDate, not UpdDate, as its timestamp.
        const QString insert = u"INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) "
                               u" VALUES ( " +
                               QuotStr(paramID) + u" , " + QuotStr(value) + u" , " + gNowFunc + u")";
        result = executeCountingRows(insert) > 0;
    });
    return result;
}

bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp)
{
    const QString name = QStringLiteral("getCodeDscp");
    // Unlike getParamValue, a failed query is logged with LogError rather than quietly.
    const platform::Recordset records =
        executeLookup(name,
                      u"Select * "
                      u" from xxCODE "
                      u" WHERE CodeType = " +
                          QuotStr(codeType) + u"   AND Code = " + QuotStr(code),
                      common::LogError);
    bool result = false;
    common::Trap(name, [&] {
        if (records.eof())
            return;
        dscp = fieldText(records.value(QStringLiteral("Dscp")));
        // True whenever a row exists, even when its Dscp is empty or NULL.
        result = true;
    });
    return result;
}

} // namespace db::basADODB
