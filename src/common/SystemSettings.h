#pragma once

#include <QString>
#include <QStringList>

namespace common {

// The program's own settings with the values it ships with: the store's IT person overrides
// them per user (application "ZOZE", section "System"). Keys: "DBPasswordKey",
// "DefaultLoginPassword", "BatchKey", "RouterAddress", "NameServerAddress", "DebugLog",
// "MaxReplyBytes", "LockWaitSeconds", "StatementTimeoutSeconds", "OrderReplySeconds" (how long
// head office has to answer an order batch), "ResendMinutes" (how often unsent orders are tried
// again; 0 never).
QString systemSetting(const QString& key);

// A setting that holds a number of seconds, read as systemSetting reads it; `fallback` when it
// is no whole number above 0.
int systemSeconds(const QString& key, int fallback);

// The settings applications whose files hold a password: the database's, the hosts' logins,
// the FTP login.
bool holdsPasswords(const QString& application);
QStringList passwordSettings();

// Stores a setting, or raises the run-time error that names its file and why it was not stored,
// for the caller's trap to write and show: a setting the clerk believes saved must be saved. A
// file that holds passwords is brought to the mode it may have where this user may change it.
void persistSetting(const QString& application, const QString& section, const QString& key,
                    const QString& value);

// Starts the diagnostic log in LOG/ of the program folder with the rules of "DebugLog".
void startDiagnosticLog();

} // namespace common
