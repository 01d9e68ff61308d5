/*
 * Runs a child process while a local event loop keeps window events running, and names the
 * effective user account. Merged output reaches the callback on each readyRead and once more after
 * the process ends.
 */
#include "platform/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace platform {

ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const std::function<void(const QByteArray&)>& onOutput)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyRead, &process, [&] {
        const QByteArray chunk = process.readAll();
        if (onOutput)
            onOutput(chunk);
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, arguments);
    // A program that never starts gives the default result: not started, exit code -1.
    if (!process.waitForStarted())
        return {};
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Output still buffered when the loop ends is delivered here, so the callback sees all of it.
    if (onOutput) {
        const QByteArray rest = process.readAll();
        if (!rest.isEmpty())
            onOutput(rest);
    }
    // A crashed process reports started with exit code -1.
    return {true, process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

QString accountName()
{
    const uid_t uid = ::geteuid();
    // getpwuid returns null when the uid has no account entry; the number is returned then.
    if (const passwd* account = ::getpwuid(uid))
        return QString::fromLocal8Bit(account->pw_name);
    return QString::number(uid);
}

} // namespace platform
