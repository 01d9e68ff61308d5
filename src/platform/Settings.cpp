#include "platform/Settings.h"

#include <QSettings>

namespace platform {

namespace {
QString settingsKey(const QString& section, const QString& key)
{
    return section + u'/' + key;
}
} // namespace

QString Settings::get(const QString& application, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("store-system"), application);
    return store.value(settingsKey(section, key), defaultValue).toString();
}

void Settings::set(const QString& application, const QString& section, const QString& key,
                   const QString& value)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("store-system"), application);
    store.setValue(settingsKey(section, key), value);
}

} // namespace platform
