/*
 * Tightens the mode of a regular file holding a password to what allowedSecretMode permits,
 * calling chmod only when the mode differs, and returns a message with the old and allowed octal
 * modes only when chmod fails.
 */
#include "platform/SecretFiles.h"

#include <QFile>
#include <grp.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool isStoreGroup(gid_t gid)
{
    const group* entry = getgrgid(gid);
    return entry && QString::fromLocal8Bit(entry->gr_name) == QStringView(StoreGroup);
}

QString octal(unsigned mode)
{
    return QStringLiteral("0") + QString::number(mode & 0777U, 8);
}

} // namespace

unsigned allowedSecretMode(unsigned mode, bool storeGroup)
{
    // Example: 0664 in the store group gives 0600 | 0040 = 0640; in any other group, 0600.
    return (mode & 0700U) | (storeGroup ? mode & 0040U : 0U);
}

std::optional<QString> protectSecretFile(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const unsigned mode = status.st_mode & 0777U;
    const unsigned allowed = allowedSecretMode(mode, isStoreGroup(status.st_gid));
    if (mode == allowed || ::chmod(path.constData(), allowed) == 0)
        return std::nullopt;
    return u"存有密碼的設定檔 " + file + u" 其他帳號也能存取 (權限 " + octal(mode) + u"),請用 chmod " +
           octal(allowed) + u" 改正";
}

} // namespace platform
