#pragma once

#include "platform/Db.h"

#include <QString>

namespace db::basADODB {

// How the store database connection is opened, for another connection on a thread of its own:
// read on the GUI thread, where the settings live, and used on any.
struct ConnectionOpener {
    QString connectionString;
    platform::Db::SessionTimeouts sessionTimeouts;
    int timeoutSeconds = 0;

    // Throws RuntimeError when the connection cannot be opened.
    void open(platform::Db& db) const;
};

// As the store database is opened, with the settings as they are now: of `connectionString`,
// or of gConn's.
ConnectionOpener openerOf(const QString& connectionString);
ConnectionOpener openerOfConn();

} // namespace db::basADODB
