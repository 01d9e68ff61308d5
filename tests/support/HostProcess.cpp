/*
 * Starts the simulator program at construction and reads its first output line. That line either
 * announces the port as "listening <port>" or is kept as the failure, followed by the program's
 * error output. The port stays 0 on any failure, which is what started() tests. The destructor
 * kills the program outright and waits for it to end.
 */
#include "support/HostProcess.h"

namespace testsupport {

namespace {
constexpr int StartMs = 10000;
}

HostProcess::HostProcess(const QStringList& arguments)
{
    m_process.start(QStringLiteral(ZOZE_HOSTSIM), arguments);
    if (!m_process.waitForStarted(StartMs)) {
        m_failure = m_process.errorString();
        return;
    }
    // Waits until a whole line is there or the program stops running. A program that exits early
    // leaves an empty or partial line, which then goes into m_failure.
    while (m_process.state() == QProcess::Running && !m_process.canReadLine())
        m_process.waitForReadyRead(StartMs);
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line.startsWith(QStringLiteral("listening ")))
        m_port = quint16(line.section(u' ', 1).toUInt());
    else
        m_failure = line + QString::fromUtf8(m_process.readAllStandardError());
}

HostProcess::~HostProcess()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool HostProcess::makeCatalogue(const QString& path, int products)
{
    QStringList arguments{QStringLiteral("--make-catalogue"), path};
    if (products > 0)
        arguments << QStringLiteral("--products") << QString::number(products);
    // Runs the simulator once, to completion, in catalogue mode. Only exit code 0 counts as
    // success; QProcess::execute gives a negative code when the program cannot start or crashes.
    return QProcess::execute(QStringLiteral(ZOZE_HOSTSIM), arguments) == 0;
}

} // namespace testsupport
