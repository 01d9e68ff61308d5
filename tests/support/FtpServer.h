#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// A real FTP server (pyftpdlib from the system's Python) on 127.0.0.1 and a port of its own
// choosing, serving `root` to one user with write access. Stopped when destroyed.
class FtpServer {
public:
    FtpServer() = default;
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // The user's rights in pyftpdlib's letters: all of them, or fewer (without "f" no rename).
    static inline const QString AllRights = QStringLiteral("elradfmwMT");

    // False, with the reason in error(), when the server did not come up.
    bool start(const QString& root, const QString& user, const QString& password,
               const QString& rights = AllRights);
    void stop();

    int port() const { return m_port; }
    QString error() const { return m_error; }
    // The server's log so far: one line per session and command outcome.
    QString log();
    // Connections the server took (its "FTP session opened" lines).
    int sessions();
    // The files stored, in the order they arrived (the "STOR" lines), by their file names; a
    // file renamed after it arrived (the "RNFR"/"RNTO" lines) by the name it was given.
    QStringList stored();

private:
    QProcess m_process;
    QString m_log;
    QString m_error;
    int m_port = 0;
};

// True when the system's Python has pyftpdlib.
bool ftpServerAvailable();

} // namespace testsupport

// Tests that need the FTP server fail in CI when it is missing, and skip elsewhere.
#define ZOZE_REQUIRE_FTP_SERVER()                                                                            \
    do {                                                                                                     \
        if (!testsupport::ftpServerAvailable()) {                                                            \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                QFAIL("pyftpdlib is missing from /usr/bin/python3 (scripts/setup.sh installs it)");          \
            QSKIP("no pyftpdlib for /usr/bin/python3");                                                      \
        }                                                                                                    \
    } while (false)
