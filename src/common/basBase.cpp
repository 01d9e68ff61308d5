/*
 * Writes errors and log lines and offers small file, key, port and text utilities. A failure
 * caught by Trap becomes a RuntimeError through currentError and is formatted by errorMessageText.
 * The record, with a time line, is appended to the .ERR log in the system code page. LogError and
 * LogErrorAsk also beep and show it through the installed clerk windows. All logs sit under LOG/
 * in the program folder and are named after the program. Each append opens and closes its file.
 */
#include "common/basBase.h"

#include "common/ClerkWindows.h"
#include "common/basBase_port.h"
#include "platform/AnsiCodec.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SharedFiles.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace common {

// This is the single definition of the shared message text that the header declares.
QString gMsgText;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Opens, appends and closes: nothing stays open between writes.
bool appendBytes(const QString& path, const QByteArray& bytes)
{
    // True only when the platform reports that the append succeeded.
    return platform::appendTo(path, bytes).ok();
}

QString logPath(const char* extension)
{
    // For example, a program named "pos" with ".ERR" gives <program folder>/LOG/pos.ERR.
    return QDir(platform::programFolder())
        .filePath(QStringLiteral("LOG/") + platform::programName() + QLatin1String(extension));
}

void writeErrorRecord(const QString& message)
{
    // The time line holds a two-digit year and 24-hour time, followed by the Windows-style account
    // name.
    const QString timeLine =
        QDateTime::currentDateTime().toString(QStringLiteral("'**記錄時間 - 'yy/MM/dd, HH:mm:ss' '")) +
        u"使用者: " + platform::accountName();
    // The time line and the message are joined by CR LF and converted to the code page before they
    // are appended.
    appendBytes(errorLogPath(), platform::toAnsi(QString(timeLine + CrLf + message)));
}

} // namespace

QString errorLogPath()
{
    return logPath(".ERR");
}

QString generalLogPath()
{
    return logPath(".LOG");
}

QString diagnosticLogPath()
{
    return logPath(".debug.log");
}

QString errorMessageText(const QString& procedureName, const platform::RuntimeError& error)
{
    // A non-negative number gets the leading blank the store system's number-to-text gives it.
    const QString number =
        (error.number() >= 0 ? QStringLiteral(" ") : QString()) + QString::number(error.number());
    return u"處理程序: (" + procedureName + u")" + CrLf + u"執行錯誤, 代碼: " + number + CrLf + u"訊息: " +
           CrLf + u"     " + error.description() + CrLf + CrLf;
}

void LogErrorQuiet(const QString& procedureName, const platform::RuntimeError& error)
{
    writeErrorRecord(errorMessageText(procedureName, error));
}

int LogErrorAsk(const QString& procedureName, const platform::RuntimeError& error)
{
    platform::ui::beep();
    const QString message = errorMessageText(procedureName, error);
    // The record is written before the box opens, so it is logged even if the program stops while
    // the box is shown.
    writeErrorRecord(message);
    const MsgAnswer answer =
        clerk().msgBox(message, QString::fromUtf16(ProgramTitle), MsgIcon::Exclamation, MsgButtons::Ok);
    // The mouse pointer is reset only after the clerk closes the box.
    platform::ui::restoreCursor();
    // With only an Ok button, the answer is Ok's value as an int.
    return static_cast<int>(answer);
}

void LogError(const QString& procedureName, const platform::RuntimeError& error)
{
    LogErrorAsk(procedureName, error);
}

void WriteLog(const QString& text, const QString& path)
{
    // An empty path sends the line to the general log.
    const QString target = path.isEmpty() ? generalLogPath() : path;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         u" [" + platform::accountName() + u"] => " + text + CrLf;
    // A failed append is recorded quietly in the error log with PathNotFound. No box is shown.
    if (!appendBytes(target, platform::toAnsi(line)))
        LogErrorQuiet(QStringLiteral("WriteLog"), platform::RuntimeError(platform::errnum::PathNotFound,
                                                                         QStringLiteral("Path not found")));
}

QString textLine(const QString& text)
{
    return text + CrLf;
}

void WriteTEXT(const QString& text, const QString& path)
{
    // Unlike WriteLog, a failed append here shows the error box through LogError.
    if (!appendBytes(path, platform::toAnsi(textLine(text))))
        LogError(QStringLiteral("WriteTEXT"),
                 platform::RuntimeError(platform::errnum::PathNotFound, QStringLiteral("Path not found")));
}

platform::RuntimeError currentError(std::exception_ptr failure)
{
    // A RuntimeError is kept as it is. bad_alloc becomes 7, any other std::exception becomes 51
    // with its what() text decoded as local 8-bit, and anything else becomes 51 "Internal error".
    try {
        std::rethrow_exception(failure);
    } catch (const platform::RuntimeError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return platform::RuntimeError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        return platform::RuntimeError(51, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return platform::RuntimeError(51, QStringLiteral("Internal error"));
    }
}

void Raise(long number, const QString& description)
{
    throw platform::RuntimeError(number, description);
}

// --- Small utilities -------------------------------------------------------------------

QString ReadIni(const QString& file, const QString& section, const QString& key)
{
    // A missing key gives "". Any value is cut to its first 127 characters.
    return platform::profile::readFile(file, section, key).value_or(QString()).left(127);
}

bool FolderExists(const QString& path)
{
    // The empty-path check comes first, so "" is never treated as a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    // A directory of that name does not count as a file.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString pathAddSep(const QString& path, const QString& sep)
{
    // An empty path stays empty instead of becoming the separator alone. For example, "a" with "/"
    // gives "a/", and "a/" is returned unchanged.
    if (path.isEmpty() || path.endsWith(sep))
        return path;
    return path + sep;
}

void KeyToTab(int keyCode)
{
    if (keyCode == keycode::Enter || keyCode == keycode::Down)
        platform::ui::sendTab(false);
    else if (keyCode == keycode::Up)
        platform::ui::sendTab(true);
}

void Wait(float seconds)
{
    // Fractions of a millisecond are dropped: 0.2 gives 200 ms, and 0.0005 gives 0, so there is no
    // sleep at all.
    const auto milliseconds = static_cast<unsigned long>(seconds * 1000.0f);
    if (milliseconds > 0)
        QThread::msleep(milliseconds);
}

bool PortCanOpen(const QString& deviceName)
{
    // Upper-casing first means "com1" and "lpt1" are accepted too.
    const QString name = deviceName.toUpper();
    const QString kind = name.left(3);
    if (kind != u"LPT" && kind != u"COM")
        return false;
    // The serial mapping is worked out for both kinds and then replaced for LPT.
    QString device = serialDevice(name);
    if (kind == u"LPT") {
        // LPTn is the n-th parallel port.
        bool numbered = false;
        // For example, "LPT1:" gives 1 and then /dev/lp0. "LPT0" or "LPTX" leaves the device
        // empty, so the result is false.
        const int index = name.mid(3).remove(u':').toInt(&numbered);
        device = numbered && index >= 1 ? QStringLiteral("/dev/lp%1").arg(index - 1) : QString();
    }
    if (device.isEmpty())
        return false;
    // Non-blocking and without a controlling terminal, so the open neither waits on the line nor
    // attaches the device to the process. The handle is closed straight away.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString Encrypt(const QString& text, const QString& key)
{
    QString result;
    // Errors are trapped, so the result stays "" when the key is empty, and an "Encrypt" record is
    // written.
    Trap(QStringLiteral("Encrypt"), [&] {
        if (text.isEmpty())
            return;
        // Big5 has no characters outside the basic plane, so one QChar is one code.
        if (key.isEmpty())
            Raise(platform::errnum::InvalidProcedureCall,
                  QStringLiteral("Invalid procedure call or argument"));
        QString scrambled;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Each character is XORed with the key character at position i modulo the key length.
            // With a three-character key, the fourth text character uses the first key character.
            const int code = platform::ansiCode(QStringView(text).mid(i, 1)) ^
                             platform::ansiCode(QStringView(key).mid(i % key.size(), 1));
            scrambled += platform::ansiChar(code);
        }
        result = scrambled;
    });
    return result;
}

} // namespace common
