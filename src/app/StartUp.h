#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// Start-up's side of the store database, apart from the window: which connection the store
// system configured, whether it opens, and what in-store mode reads from it. The window lays
// out what these return; their failures are the start-up's own and go to its caller.

// The mode, decided once for the whole run.
struct StoreConnection {
    bool dbConnected = false;
    // For the confirmation window when the configured connection did not open: "連線失敗!" and
    // the connection string with its password masked. Empty when there is nothing to tell.
    QString failureMessage;
};

// What in-store mode shows that only the store database knows.
struct InStoreValues {
    QString batchCount; // the number of production-time codes, as text
    QString ftpHostIP;  // the FTP server of the uploads, shown where remote mode has the host
};

// Why the settings start-up reads cannot be used: one line per file that is there but cannot
// be read ("無法讀取設定檔 <file>: <why>"). Empty when every one reads or is missing. A store
// whose settings cannot be read has chosen a mode nobody can see, so the program does not start.
QString unreadableSettingsText();

// Writes the error record of `procedureName` and tells the clerk when the settings cannot be
// read; what was told when the program must not start, else empty.
QString refuseUnreadableSettings(const QString& procedureName);

// The settings files that hold passwords, tightened to the mode they may have where this user
// may change it; one warning per file that other accounts can still read, each also written
// to the error log under `procedureName`.
QStringList protectPasswordFiles(const QString& procedureName);

// The connection string with the database password appended when it names none: in the Jet
// form for a Jet provider, else as ";Password=".
QString withDatabasePassword(const QString& connectionString, const QString& password);

// Reads the connection the store system configured for this application (gCNT and the
// unscrambled gDBPwd), completes it with the password and opens it as gConn. No configured
// connection, or one that does not open, is remote mode. The date delimiter starts as "'" and
// stays so in remote mode.
StoreConnection connectStoreDatabase();

// In-store mode on the open connection: the dialect, the store-system parameters, the
// purchase-order tables created when missing, the batch count and the FTP server.
InStoreValues prepareInStore();

// The heading of batch n: in the store its production time when the store database has one,
// else n.
QString batchHeading(bool dbConnected, int batch);

// The store parameter StoreID when the store database has it.
std::optional<QString> storeIDParameter();

} // namespace app
