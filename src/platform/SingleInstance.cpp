#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace platform {

QString SingleInstance::lockPath(const QString& programName, const QString& programFolder)
{
    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    const QByteArray folderKey =
        QCryptographicHash::hash((folder.isEmpty() ? programFolder : folder).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(programName + u'-' + QString::fromLatin1(folderKey) + QStringLiteral(".instance.lock"));
}

QString SingleInstance::folderLockPath(const QString& programName, const QString& programFolder)
{
    return QDir(programFolder).filePath(programName + QStringLiteral(".instance.lock"));
}

namespace {

// A lock left by a crashed copy is stale and is taken over.
std::unique_ptr<QLockFile> takeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    lock->tryLock(0);
    return lock;
}

} // namespace

SingleInstance::SingleInstance(const QString& programName, const QString& programFolder)
    : m_userLock(takeLock(lockPath(programName, programFolder)))
    , m_folderLock(takeLock(folderLockPath(programName, programFolder)))
{
    m_first = m_userLock->isLocked() && m_folderLock->isLocked();
    if (!m_folderLock->isLocked())
        m_folderLockPath = folderLockPath(programName, programFolder);
}

// The lock file belongs to whoever made it: its owner names the other copy's user even when
// its content cannot be read.
QString SingleInstance::otherUsersCopy() const
{
    if (m_folderLockPath.isEmpty())
        return {};
    const QFileInfo lock(m_folderLockPath);
    if (!lock.exists() || lock.ownerId() == ::geteuid())
        return {};
    const QString owner = lock.owner();
    return owner.isEmpty() ? QString::number(lock.ownerId()) : owner;
}

} // namespace platform
