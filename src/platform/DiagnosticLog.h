#pragma once

#include <QLoggingCategory>
#include <QString>

// The diagnostic log for the store's IT person: what the program did and how long it took,
// by subsystem. Every category is off until switched on, by the "DebugLog" setting (Qt
// logging rules such as "zoze.*=true" or "zoze.db=true") or by QT_LOGGING_RULES, which wins.
// The error log stays as it is; this log never replaces it.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcOrder)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcHost)
Q_DECLARE_LOGGING_CATEGORY(lcFtp)

namespace platform {

// The most a diagnostic log file holds; one earlier file is kept beside it.
constexpr qint64 DiagnosticLogMaxBytes = 10 * 1024 * 1024;

// Sends the messages of the "zoze." categories to `logFile` (appended, one time-stamped line
// each; messages of other categories go where they went before) and applies `rules` in the
// Qt logging rules syntax ("" leaves every category off). Lines are written through at once,
// so a crash loses none. A line that would take the file past `maxBytes` first moves it to
// `logFile` + ".1" (replacing the one there) and starts it anew, so that a log left on keeps
// its last stretch without filling the disk.
void installDiagnosticLog(const QString& logFile, const QString& rules,
                          qint64 maxBytes = DiagnosticLogMaxBytes);

} // namespace platform
