#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
};

// Starts `program` with its own argument list (never through a shell) and waits for it to end
// while window events go on running. What it prints, standard output and error merged, goes
// to `onOutput` as it arrives.
ProcessResult runProcess(const QString& program, const QStringList& arguments,
                         const std::function<void(const QByteArray&)>& onOutput = {});

// The name of the account the program runs as (its number when the system has no name for it):
// on a PC shared by several clerks the logs say who did what.
QString accountName();

} // namespace platform
