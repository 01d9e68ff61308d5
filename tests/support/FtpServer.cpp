/*
 * Runs a pyftpdlib server script under the system's Python as a child process and gathers its
 * merged output into one growing log. start launches it and scans that log until the line naming
 * the port appears, the process exits or the deadline passes. stop ends it, first by terminate and
 * then by kill. log, sessions and stored all read the same log, and each first drains any output
 * still pending, so later calls see at least the lines earlier ones saw.
 */
#include "support/FtpServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace testsupport {

namespace {
const QString Python = QStringLiteral("/usr/bin/python3");
constexpr int StartMilliseconds = 15000;
} // namespace

// The interpreter is asked to import the module. Only a normal exit with code 0 counts. If the
// interpreter cannot start at all, waitForFinished returns false, so this returns false too.
bool ftpServerAvailable()
{
    QProcess probe;
    probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
    return probe.waitForFinished(15000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

FtpServer::~FtpServer()
{
    stop();
}

bool FtpServer::start(const QString& root, const QString& user, const QString& password,
                      const QString& rights)
{
    // Merging the channels makes whatever the server prints on either stream reach the one readAll
    // stream that the port search and the log read.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The password goes through the environment: on the command line every user could read it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZOZE_FTP_PASSWORD"), password);
    m_process.setProcessEnvironment(environment);
    // Port 0: the server takes a free port and names it in its first lines.
    m_process.start(Python, {QStringLiteral(ZOZE_FTPSERVER_SCRIPT), QStringLiteral("--user"), user,
                             QStringLiteral("--root"), root, QStringLiteral("--perm"), rights});
    if (!m_process.waitForStarted()) {
        m_error = m_process.errorString();
        return false;
    }
    // The whole log is matched again each round, so a line split across two reads still matches
    // once its rest arrives; e.g. a line ending in :40123 sets m_port to 40123.
    static const QRegularExpression started(QStringLiteral(R"(starting FTP server on 127\.0\.0\.1:(\d+))"));
    const QDeadlineTimer deadline(StartMilliseconds);
    // The loop also ends when the process exits early. The log collected so far then becomes the
    // error text.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        m_log += QString::fromUtf8(m_process.readAll());
        const QRegularExpressionMatch match = started.match(m_log);
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    m_error = u"the FTP server did not start: " + m_log;
    return false;
}

void FtpServer::stop()
{
    // Calling stop on a server that never started or has already stopped does nothing, so the
    // destructor can call it in every case.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Each call appends to m_log, so the text only grows. While the server runs, the loop ends only
// after 300 ms without new output, so every call takes at least that long.
QString FtpServer::log()
{
    // The server writes its lines as things happen; give it a moment to write the last ones.
    while (m_process.waitForReadyRead(300))
        m_log += QString::fromUtf8(m_process.readAll());
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}

int FtpServer::sessions()
{
    return int(log().count(QStringLiteral("FTP session opened")));
}

QStringList FtpServer::stored()
{
    // There are three alternatives, each with its own pair of captures: 1-2 a completed upload,
    // 3-4 an accepted rename source, 5-6 a finished rename target. Only the groups of the
    // alternative that matched are non-empty, and that picks the branch below.
    static const QRegularExpression event(
        QStringLiteral(R"((STOR) (\S+) completed=1|(RNFR) (\S+) 350|(RNTO) (\S+) 250)"));
    QStringList names;
    QString renaming;
    for (auto it = event.globalMatch(log()); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).isEmpty()) {
            names << QFileInfo(match.captured(2)).fileName();
        } else if (!match.captured(3).isEmpty()) {
            renaming = QFileInfo(match.captured(4)).fileName();
        } else if (const qsizetype at = names.lastIndexOf(renaming); at >= 0) {
            names[at] = QFileInfo(match.captured(6)).fileName();
        }
    }
    return names;
}

} // namespace testsupport
