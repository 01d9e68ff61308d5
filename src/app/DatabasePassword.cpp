#include "app/DatabasePassword.h"

#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "platform/SecretFiles.h"
#include "platform/Settings.h"

namespace app {

namespace {

const QString Store = QStringLiteral("WQ_KIT");
const QString Section = QStringLiteral("DBPWD");

// A profile line keeps its value only when it holds no line end or NUL and the reader's
// trimming of blanks and surrounding quotes leaves it as it was.
bool survivesASettingsLine(const QString& value)
{
    for (const QChar c : value) {
        if (c == u'\0' || c == u'\r' || c == u'\n')
            return false;
    }
    const auto stripped = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\''; };
    return value.isEmpty() || (!stripped(value.front()) && !stripped(value.back()));
}

} // namespace

QString configuredApplication()
{
    return platform::Settings::get(QStringLiteral("SYS"), QStringLiteral("WQ"), QStringLiteral("APID"));
}

QString settingsFileOfPasswords()
{
    return platform::Settings::file(Store);
}

PasswordWrite setDatabasePassword(const QString& application, const QString& password)
{
    if (application.isEmpty())
        return {false, QStringLiteral("No application identifier: set [WQ] APID in SYS.ini first "
                                      "(or name it on the command line).")};
    const QString scrambled =
        common::Encrypt(password, common::systemSetting(QStringLiteral("DBPasswordKey")));
    if (!password.isEmpty() && scrambled.isEmpty())
        return {false, QStringLiteral("The password could not be scrambled (is DBPasswordKey empty?).")};
    if (!survivesASettingsLine(scrambled))
        return {false, QStringLiteral("This password scrambles to characters a settings line cannot hold; "
                                      "choose another one.")};
    QString why;
    if (!platform::Settings::set(Store, Section, application, scrambled, &why))
        return {false, u"Could not write " + platform::Settings::file(Store) + u": " + why};
    // The scramble is no secret: the file's mode is what keeps the password.
    if (const std::optional<QString> exposed = platform::protectSecretFile(platform::Settings::file(Store)))
        return {false, u"The password was written, but " + *exposed};
    return {true, u"Password of " + application + u" written to [" + Section + u"] in " +
                      platform::Settings::file(Store) + u'.'};
}

} // namespace app
