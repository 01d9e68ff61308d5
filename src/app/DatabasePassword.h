#pragma once

#include <QString>

namespace app {

// The database password as start-up reads it: setting "WQ_KIT" / "DBPWD" / <APID>, scrambled
// with the store system's XOR scramble under the "DBPasswordKey" setting.
struct PasswordWrite {
    bool written = false;
    QString message; // what went wrong, or where the password went
};

// The application identifier the password belongs to: setting "SYS" / "WQ" / "APID".
QString configuredApplication();

// The settings file the password goes to, of the user who runs the command.
QString settingsFileOfPasswords();

// Scrambles `password` and writes it under `application`, changing only that one line of the
// settings file. Refused when the scrambled text could not be read back whole from a settings
// line (a line end or NUL, or a blank or quote at either end that the reader strips).
PasswordWrite setDatabasePassword(const QString& application, const QString& password);

} // namespace app
