/*
 * Re-runs the current test row in a child process under uid and gid 65534 through setpriv. The
 * prepared folder is passed in an environment variable, and the presence of that variable is what
 * tells the child it is the child. Before starting the child, the parent opens the folder for
 * reading and hands the listed paths over by chown. Afterwards it searches the child's output for
 * the PASS line of the same function and data tag.
 */
#include "support/OtherUser.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const HandedFolderVariable = "ZOZE_TEST_HANDED_FOLDER";
constexpr uid_t ThrowawayId = 65534;

// Waits long enough for a test function's own waits (a locked settings file takes 10 s).
constexpr int ChildMilliseconds = 120000;

} // namespace

bool isThrowawayChild()
{
    return qEnvironmentVariableIsSet(HandedFolderVariable);
}

QString handedFolder()
{
    return qEnvironmentVariable(HandedFolderVariable);
}

ChildOutcome rerunAsThrowawayUser(const QString& folder, const QStringList& writable)
{
    // A temporary folder is its user's alone; the child must reach what is in it.
    if (!QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup))
        return {false, u"cannot open " + folder + u" to the throwaway account"};
    for (const QString& path : writable) {
        // chown to another user requires root. When it fails, the rerun stops here and no child is
        // started.
        if (::chown(QFile::encodeName(path).constData(), ThrowawayId, ThrowawayId) != 0)
            return {false, u"cannot hand " + path + u" to the throwaway account"};
    }
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(HandedFolderVariable), folder);
    // HOME is pointed at the handed-over folder. XDG_RUNTIME_DIR is removed, so the child does not
    // use the parent's runtime folder.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test binary starts again with "function:tag" as its only argument, which QTest takes as
    // the single row to run. --clear-groups drops the parent's supplementary groups.
    child.start(QStringLiteral("setpriv"),
                {u"--reuid="_qs + QString::number(ThrowawayId), u"--regid="_qs + QString::number(ThrowawayId),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), function + u':' + tag});
    if (!child.waitForStarted())
        return {false, QStringLiteral("setpriv did not start: ") + child.errorString()};
    if (!child.waitForFinished(ChildMilliseconds)) {
        child.kill();
        child.waitForFinished();
        return {false, QStringLiteral("the child run as the throwaway account did not end")};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // The row itself passed: a child that skipped it, or never reached it, checked nothing.
    const QString passedRow = u"::" + function + u'(' + tag + u')';
    bool rowPassed = false;
    // A line passes the check only if it begins with "PASS   : " and ends with ::function(tag);
    // e.g. function readOnly with tag locked needs a line ending in ::readOnly(locked).
    for (const QString& line : output.split(u'\n'))
        rowPassed = rowPassed || (line.startsWith(u"PASS   : ") && line.trimmed().endsWith(passedRow));
    // Passing needs all three: a normal exit, exit code 0 and that row passing. The output is
    // returned in every case, for the message.
    return {child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && rowPassed, output};
}

} // namespace testsupport
