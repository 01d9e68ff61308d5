#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

SingleInstance::SingleInstance(const QString& programName, const QString& programFolder)
    : m_lock(std::make_unique<QLockFile>(lockPath(programName, programFolder)))
{
    // A lock left by a crashed copy is stale and is taken over.
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
}

} // namespace platform
