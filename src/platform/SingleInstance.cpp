#include "platform/SingleInstance.h"

#include <QDir>

namespace platform {

SingleInstance::SingleInstance(const QString& programName)
    : m_lock(
          std::make_unique<QLockFile>(QDir::temp().filePath(programName + QStringLiteral(".instance.lock"))))
{
    // A lock left by a crashed copy is stale and is taken over.
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
}

} // namespace platform
