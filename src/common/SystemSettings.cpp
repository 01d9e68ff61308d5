#include "common/SystemSettings.h"

#include "platform/Settings.h"

#include <QSettings>

namespace common {

namespace {
QString shippedDefault(const QString& key)
{
    const QSettings shipped(QStringLiteral(":/ZOZE.defaults.ini"), QSettings::IniFormat);
    return shipped.value(QStringLiteral("System/") + key).toString();
}
} // namespace

QString systemSetting(const QString& key)
{
    return platform::Settings::get(QStringLiteral("ZOZE"), QStringLiteral("System"), key,
                                   shippedDefault(key));
}

} // namespace common
