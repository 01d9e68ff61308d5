/*
 * Turns the program's arguments into one of three requests and gives the text to print for each.
 * commandLineRequest looks only at the arguments after the program name and returns as soon as it
 * meets one it knows. commandLineAnswer passes Version and Help on to versionText and helpText,
 * and gives an empty string for None. The help text is built each time it is asked for, from the
 * settings folder, the program folder and the log paths, so it names the locations of the user who
 * runs it.
 */
#include "app/CommandLine.h"

#include "common/basBase.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace app {

// The first known argument wins, so {"zoze", "--help", "--version"} gives Help. Matching is exact
// and case-sensitive, so "-h" or "--Help" is ignored and gives None.
CommandLineRequest commandLineRequest(const QStringList& arguments)
{
    // The first argument is the program itself.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == u"--version")
            return CommandLineRequest::Version;
        if (argument == u"--help")
            return CommandLineRequest::Help;
    }
    return CommandLineRequest::None;
}

QString commandLineAnswer(CommandLineRequest request)
{
    switch (request) {
    case CommandLineRequest::Version:
        return versionText();
    case CommandLineRequest::Help:
        return helpText();
    case CommandLineRequest::None:
        break;
    }
    // Reached only for None: there is nothing to print, and the program starts as usual.
    return QString();
}

QString versionText()
{
    return platform::programName() + u" (zureze) " + QStringLiteral(ZOZE_VERSION) + u'\n';
}

QString helpText()
{
    // The folder comes from the path of the "ZOZE" settings file, not from a fixed path, so the
    // text follows wherever platform::Settings places that file.
    const QString settingsFolder = QFileInfo(platform::Settings::file(QStringLiteral("ZOZE"))).absolutePath();
    const QString folder = QDir::toNativeSeparators(platform::programFolder());
    return u"Usage: " + platform::programName() +
           u" [--version] [--help]\n"
           u"The ordering and production workstation of a branch store (zureze).\n\n"
           u"Settings (one file per application, shared with the other store programs):\n  " +
           settingsFolder +
           u"/\n"
           u"  (ZOZE.ini, RU35.ini, SYS.ini, WQ_KIT.ini, ZNSENDJVX.ini; $XDG_CONFIG_HOME moves it)\n\n"
           u"Program folder (order files, MenuItem.txt, LOG/; DAT/ beside it):\n  " +
           folder +
           u"\n"
           u"  chosen as: $ZOZE_HOME when set, else the executable's folder when writable,\n"
           u"  else " +
           platform::packageProgramFolder() +
           u"\n\n"
           u"Logs:\n  " +
           QDir::toNativeSeparators(common::errorLogPath()) + u"  (errors)\n  " +
           QDir::toNativeSeparators(common::generalLogPath()) + u"  (general log)\n  " +
           QDir::toNativeSeparators(common::diagnosticLogPath()) +
           u"  (diagnostic log)\n\n"
           u"Diagnostic log switch: key DebugLog in section [System] of ZOZE.ini, in Qt logging\n"
           u"rules (\"zoze.*=true\", or by subsystem: zoze.db, zoze.order, zoze.settings, zoze.host,\n"
           u"zoze.ftp); QT_LOGGING_RULES in the environment wins over it.\n\n"
           u"Options:\n"
           u"  --version  print the name and version and end\n"
           u"  --help     print this text and end\n"
           u"Other arguments are ignored.\n";
}

} // namespace app
