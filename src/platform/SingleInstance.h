#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// Holds two locks for as long as it lives, and a second copy of the program fails to take
// them: one in the user's runtime folder, for the same user starting the same install again,
// and one in the program folder, for another user of the PC starting it there (both would save
// the same order files). Other installs of the program on the same PC have locks of their own.
class SingleInstance {
public:
    SingleInstance(const QString& programName, const QString& programFolder);
    bool isFirst() const { return m_first; }
    // The account whose copy holds the program folder when that is another user's; empty when
    // this copy is first or the copy running is this user's own.
    QString otherUsersCopy() const;

    // The user's runtime folder holds the user's lock, named after the program and its folder.
    static QString lockPath(const QString& programName, const QString& programFolder);
    // The program folder's lock, named after the program.
    static QString folderLockPath(const QString& programName, const QString& programFolder);

private:
    std::unique_ptr<QLockFile> m_userLock;
    std::unique_ptr<QLockFile> m_folderLock;
    QString m_folderLockPath; // when another copy holds the program folder
    bool m_first = false;
};

} // namespace platform
