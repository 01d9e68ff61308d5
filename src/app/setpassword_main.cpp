// zoze-setpassword [APID]: asks for the store database's password without echoing it and
// writes it, scrambled, where the program's start-up reads it.
#include "app/DatabasePassword.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

// One line from the terminal with echo off; from a pipe, as it comes. nullopt at end of input.
std::optional<QString> readPassword(const char* prompt)
{
    // Echo goes off, and the prompt is shown, only when stdin is a terminal; piped input is read
    // as it arrives.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        // The terminal's settings are kept in `saved` so they can be put back once the line is
        // read, whatever it held.
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH discards input typed before echo went off, so earlier keystrokes do not end up
        // in the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter the clerk typed was not echoed, so a newline is written to keep later output
        // on its own line.
        std::fputs("\n", stderr);
    }
    // A null line means end of input; an empty line is not null and comes back as an empty
    // password.
    if (line.isNull())
        return std::nullopt;
    return line;
}

int fail(const QString& message)
{
    std::fputs(qPrintable(message + u'\n'), stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Help and version are checked before anything else; the exit code is 1 only when writing to
    // stdout fails.
    if (arguments.contains(QStringLiteral("--help")))
        return std::fputs("Usage: zoze-setpassword [APID]\n"
                          "Reads the store database's password (without echo) and writes it scrambled to\n"
                          "[DBPWD] <APID>= in WQ_KIT.ini of the settings folder of the user who runs it\n"
                          "($XDG_CONFIG_HOME/store-system, default ~/.config/store-system); APID defaults\n"
                          "to [WQ] APID of SYS.ini. Run it as the clerk whose program reads the file.\n"
                          "The file ends readable by its owner only (0600), or also by group zureze (0640)\n"
                          "when that is its group; the command fails when it cannot make it so.\n\n"
                          "Options:\n"
                          "  --version  print the name and version and end\n"
                          "  --help     print this text and end\n",
                          stdout) < 0;
    if (arguments.contains(QStringLiteral("--version")))
        return std::fputs("zoze-setpassword (zureze) " ZOZE_VERSION "\n", stdout) < 0;
    // root's own settings are no clerk's: say where the password goes before it is asked for.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        std::fputs(qPrintable(u"Note: running as root writes root's settings, " +
                              app::settingsFileOfPasswords() +
                              u"; the clerk's program does not read them.\n"),
                   stderr);
    // A first argument names the APID; without one the configured one is used.
    const QString apid = arguments.size() > 1 ? arguments.at(1) : app::configuredApplication();
    const std::optional<QString> password = readPassword("Database password: ");
    if (!password)
        return fail(QStringLiteral("No password given."));
    // The second entry is asked for only at a terminal. An end of input at "Again:" gives nullopt,
    // which differs from the first entry and so fails.
    if (isatty(STDIN_FILENO) && readPassword("Again: ") != password)
        return fail(QStringLiteral("The two entries differ; nothing written."));
    const app::PasswordWrite result = app::setDatabasePassword(apid, *password);
    // On success the message goes to stdout with exit code 0; otherwise fail prints it to stderr
    // and returns 1.
    return result.written ? (std::fputs(qPrintable(result.message + u'\n'), stdout), 0)
                          : fail(result.message);
}
