#pragma once

#include <QString>

namespace common {

// The program's own settings with the values it ships with: the store's IT person overrides
// them per user (application "ZOZE", section "System"). Keys: "DBPasswordKey",
// "DefaultLoginPassword", "BatchKey", "RouterAddress", "NameServerAddress", "DebugLog".
QString systemSetting(const QString& key);

// Starts the diagnostic log in LOG/ of the program folder with the rules of "DebugLog".
void startDiagnosticLog();

} // namespace common
