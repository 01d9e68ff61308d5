#pragma once

#include "platform/Db.h"

#include <QString>
#include <memory>

// The database values shared by the whole process. Start-up writes them once (ConnectADO,
// SetDBType); every other procedure only reads them, except gSQL, the one statement buffer
// that a procedure fills and executes without building another statement in between.
namespace db {

extern std::shared_ptr<platform::Db> gConn; // absent in remote mode
extern QString gCNT;                        // the connection string as start-up completed it
extern QString gDBPwd;                      // the database password, unscrambled
extern QString gDBType;                     // "ACCESS", "MS_SQL", "ORACLE", "PG_SQL", "SQLITE" or "SQL_DB"
extern QString gDateQuote;                  // "'", "#" or "TO_DATE"
extern QString gNowFunc;
extern QString gLikeChar;
extern QString gIdentitySQL;
extern QString gSQL;

// The open connection; throws the run-time error of a closed connection in remote mode.
platform::Db& conn();

} // namespace db
