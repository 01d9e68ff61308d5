/*
 * Holds the process-wide database values; conn() returns the open connection or throws run-time
 * error 91 when none is set.
 */
#include "db/globals.h"

namespace db {

std::shared_ptr<platform::Db> gConn;
QString gCNT;
QString gDBPwd;
QString gDBType;
QString gDateQuote = QStringLiteral("'");
QString gNowFunc;
QString gLikeChar;
QString gIdentitySQL;
QString gSQL;

platform::Db& conn()
{
    if (!gConn)
        throw platform::RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    return *gConn;
}

} // namespace db
