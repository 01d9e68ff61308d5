#pragma once

#include <QString>

namespace platform {

// The per-user settings store shared with the other programs of the store system:
// one INI file per application under $XDG_CONFIG_HOME/store-system, [section] key=value.
class Settings {
public:
    static QString get(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue = {});
    static void set(const QString& application, const QString& section, const QString& key,
                    const QString& value);
};

} // namespace platform
