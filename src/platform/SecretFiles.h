#pragma once

#include <QString>
#include <optional>

namespace platform {

// The group of the store's clerks when the settings are shared among them.
inline const char16_t* const StoreGroup = u"zureze";

// The mode a file that holds a password may have: its owner's bits, read for the group only
// when that group is the store's clerks, nothing for anybody else.
unsigned allowedSecretMode(unsigned mode, bool storeGroup);

// Brings a password file to the mode it may have when this user is allowed to change it.
// Nullopt when the file is missing or ends as it may be; else what is still wrong with it, as
// the clerk and the IT person read it.
std::optional<QString> protectSecretFile(const QString& file);

} // namespace platform
