#pragma once

#include <QString>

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

// Starts the diagnostic log in LOG/ of the program folder with the rules of "DebugLog".
void startDiagnosticLog();

} // namespace common
