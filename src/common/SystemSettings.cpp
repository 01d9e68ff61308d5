/*
 * Reads the program's settings, with per-user values laid over defaults shipped in a bundled INI
 * resource, and writes settings with reported failures. systemSetting asks platform::Settings for
 * application "ZOZE", section "System", and falls back to the shipped value. systemSeconds parses
 * a setting as a positive whole number. persistSetting raises on a failed write and tightens the
 * file's mode when it belongs to a password-holding application.
 */
#include "common/SystemSettings.h"

#include "common/basBase.h"
#include "platform/DiagnosticLog.h"
#include "platform/SecretFiles.h"
#include "platform/Settings.h"

namespace common {

namespace {
QString shippedDefault(const QString& key)
{
    // The value from the resource file built into the program. It is "" when that file lacks the
    // key.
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
    // For example, " 30 " gives 30, while "abc", "0" and "-5" all give the fallback.
    const int seconds = systemSetting(key).trimmed().toInt(&ok);
    return ok && seconds > 0 ? seconds : fallback;
}

QStringList passwordSettings()
{
    // holdsPasswords compares against these names without regard to case.
    return {QStringLiteral("WQ_KIT"), QStringLiteral("RU35"), QStringLiteral("ZNSENDJVX")};
}

bool holdsPasswords(const QString& application)
{
    return passwordSettings().contains(application, Qt::CaseInsensitive);
}

void persistSetting(const QString& application, const QString& section, const QString& key,
                    const QString& value)
{
    // The run-time error number of a file that could not be written.
    constexpr long FileAccessError = 75;
    QString why;
    // Settings::set fills why when it fails, and that reason goes into the raised error text.
    if (!platform::Settings::set(application, section, key, value, &why))
        Raise(FileAccessError,
              u"無法寫入設定檔 " + platform::Settings::file(application) + u" (" + key + u"): " + why);
    // Start-up tells the store about a file it could not tighten.
    if (holdsPasswords(application))
        platform::protectSecretFile(platform::Settings::file(application));
}

void startDiagnosticLog()
{
    // The "DebugLog" setting decides what the diagnostic log records.
    platform::installDiagnosticLog(diagnosticLogPath(), systemSetting(QStringLiteral("DebugLog")));
}

} // namespace common
