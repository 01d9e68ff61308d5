#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {

namespace {
QString& folderOverride()
{
    static QString folder;
    return folder;
}
QString& nameOverride()
{
    static QString name;
    return name;
}

// A folder is only usable once it exists and this user may create files in it.
bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
} // namespace

QString chooseProgramFolder(const QString& home, const QString& executableFolder,
                            const QString& installedFolder, const QString& packageFolder)
{
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    // The administrator may write the system's program folder too; orders never go there.
    if (QDir::cleanPath(executableFolder) != QDir::cleanPath(installedFolder) &&
        writableFolder(executableFolder))
        return executableFolder;
    return packageFolder;
}

QString packageProgramFolder()
{
    return QStringLiteral(ZOZE_PACKAGE_HOME);
}

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return chooseProgramFolder(qEnvironmentVariable("ZOZE_HOME"), QCoreApplication::applicationDirPath(),
                               QStringLiteral(ZOZE_INSTALLED_BINDIR), packageProgramFolder());
}

void setProgramFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString prepareProgramFolders()
{
    const QDir home(programFolder());
    // The shared folder belongs to the clerks' group: what one clerk's run makes there (order
    // files, logs) the next clerk's run must be able to replace and append to.
    if (home.path() == packageProgramFolder())
        ::umask(S_IWOTH);
    const QString folders[] = {home.path(), home.filePath(QStringLiteral("LOG")),
                               QDir::cleanPath(home.filePath(QStringLiteral("../DAT")))};
    for (const QString& folder : folders) {
        if (!QDir().mkpath(folder) || !writableFolder(folder))
            return folder;
    }
    return QString();
}

QString unwritableFolderText(const QString& folder)
{
    return u"程式無法在這個資料夾建立或寫入檔案:\n" + QDir::toNativeSeparators(folder) +
           u"\n\n請系統管理員將此資料夾設為可寫入(共用的門市電腦請將使用者加入 zureze 群組),"
           u"或以環境變數 ZOZE_HOME 指定一個可寫入的資料夾後,再重新開啟程式。";
}

QString programName()
{
    if (!nameOverride().isEmpty())
        return nameOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setProgramName(const QString& name)
{
    nameOverride() = name;
}

} // namespace platform
