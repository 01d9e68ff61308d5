#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Root reads and changes every file whatever its mode, so a test about who may read or change a
// file runs its checks as the throwaway account "nobody" when the suite runs as root: the parent
// prepares the files, then the same test function and data row run again in a child process of
// that account, which finds the prepared folder handed over.

// True in that child process.
bool isThrowawayChild();
// The folder the parent handed to the child; empty elsewhere.
QString handedFolder();

struct ChildOutcome {
    bool passed = false;
    QString output; // what the child's test printed, for the failure message
};

// Opens `folder` for reading to the throwaway account, hands `writable` (paths inside it, not
// what they hold) over to that account, and runs the current test function and data row again as that
// account.
ChildOutcome rerunAsThrowawayUser(const QString& folder, const QStringList& writable);

} // namespace testsupport
