#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// Holds a lock for as long as it lives; a second copy of the program started by the same user
// from the same program folder fails to take it. Other users, and other installs of the
// program on the same PC, have locks of their own.
class SingleInstance {
public:
    SingleInstance(const QString& programName, const QString& programFolder);
    bool isFirst() const { return m_first; }

    // The user's runtime folder holds the lock, named after the program and its folder.
    static QString lockPath(const QString& programName, const QString& programFolder);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

} // namespace platform
