#include "platform/SharedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Qt can tell a failed write as "Unknown error"; the system's reason (a full disk, a file too
// large) is what the clerk and IT need. Call with errno cleared before the write.
QString writeReason(const QFileDevice& file)
{
    return errno != 0 ? systemReason() : file.errorString();
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return u"無法寫入 " + path + u": " + reason;
}

#ifdef Q_OS_UNIX
// The umask is read where it can be without changing it: umask() itself sets it, and another
// thread creating a file in that moment would create it without one.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The mode a replacement takes: that of the regular file it replaces, else a new file's.
mode_t modeFor(const QString& finalPath)
{
    struct stat existing {};
    if (::lstat(QFile::encodeName(finalPath).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~processUmask();
}
#endif

} // namespace

QString linkRefusal(const QString& path)
{
    if (!QFileInfo(path).isSymLink())
        return {};
    return path + u" 是符號連結(可能有人要借此覆寫別的檔案),程式不寫入;請資訊人員檢查並刪除它";
}

StagedFile::StagedFile(const QString& finalPath)
    : m_finalPath(finalPath)
{}

StagedFile::~StagedFile() = default;

QString StagedFile::stagedPath() const
{
    return m_file ? m_file->fileName() : QString();
}

FileWrite StagedFile::write(const QByteArray& bytes)
{
    if (const QString refusal = linkRefusal(m_finalPath); !refusal.isEmpty())
        return {refusal};
    // QTemporaryFile creates its random name exclusively: a file or link prepared there fails
    // the creation instead of being written through.
    m_file = std::make_unique<QTemporaryFile>(m_finalPath + u".XXXXXX");
    if (!m_file->open())
        return {cannotWrite(m_finalPath, m_file->errorString())};
#ifdef Q_OS_UNIX
    if (::fchmod(m_file->handle(), modeFor(m_finalPath)) != 0)
        return {cannotWrite(m_finalPath, systemReason())};
#endif
    errno = 0;
    if (m_file->write(bytes) != bytes.size() || !m_file->flush())
        return {cannotWrite(m_finalPath, writeReason(*m_file))};
#ifdef Q_OS_UNIX
    // A full disk or a failing device may only say so when the data reaches it.
    if (::fsync(m_file->handle()) != 0)
        return {cannotWrite(m_finalPath, systemReason())};
#endif
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        return {cannotWrite(m_finalPath, m_file->errorString())};
    m_written = true;
    return {};
}

FileWrite StagedFile::place()
{
    if (!m_written)
        return {cannotWrite(m_finalPath, QStringLiteral("檔案未寫完整"))};
    if (const QString refusal = linkRefusal(m_finalPath); !refusal.isEmpty())
        return {refusal};
    // rename() replaces a link planted since the check with the file; it never writes through it.
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(),
                    QFile::encodeName(m_finalPath).constData()) != 0)
        return {cannotWrite(m_finalPath, systemReason())};
    m_file->setAutoRemove(false);
    m_file.reset();
    m_written = false;
    return {};
}

FileWrite replaceWhole(const QString& path, const QByteArray& bytes)
{
    StagedFile file(path);
    if (FileWrite written = file.write(bytes); !written.ok())
        return written;
    return file.place();
}

FileWrite openToAppend(QFile& file)
{
    const QString path = file.fileName();
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return {errno == ELOOP ? linkRefusal(path) : cannotWrite(path, systemReason())};
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {cannotWrite(path, file.errorString())};
    }
#else
    if (const QString refusal = linkRefusal(path); !refusal.isEmpty())
        return {refusal};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {cannotWrite(path, file.errorString())};
#endif
    return {};
}

FileWrite appendTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (FileWrite opened = openToAppend(file); !opened.ok())
        return opened;
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {cannotWrite(path, writeReason(file))};
    file.close();
    if (file.error() != QFileDevice::NoError)
        return {cannotWrite(path, file.errorString())};
    return {};
}

} // namespace platform
