#include "common/SystemSettings.h"

#include "common/basBase.h"
#include "platform/DiagnosticLog.h"
#include "platform/Settings.h"

namespace common {

namespace {
QString shippedDefault(const QString& key)
{
    return platform::profile::readFile(QStringLiteral(":/ZOZE.defaults.ini"), u"System", key)
        .value_or(QString());
}
} // namespace

QString systemSetting(const QString& key)
{
    return platform::Settings::get(QStringLiteral("ZOZE"), QStringLiteral("System"), key,
                                   shippedDefault(key));
}

int systemSeconds(const QString& key, int fallback)
{
    bool ok = false;
    const int seconds = systemSetting(key).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

void startDiagnosticLog()
{
    platform::installDiagnosticLog(diagnosticLogPath(), systemSetting(QStringLiteral("DebugLog")));
}

} // namespace common
