#pragma once

#include <QString>

namespace common {

// The program's own settings with the values it ships with: the store's IT person overrides
// them per user (application "ZOZE", section "System"). Keys: "DBPasswordKey",
// "DefaultLoginPassword", "BatchKey", "RouterAddress", "NameServerAddress".
QString systemSetting(const QString& key);

} // namespace common
