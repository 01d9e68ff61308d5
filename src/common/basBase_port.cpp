/*
 * Decodes hexadecimal text and resets serial ports. serialDevice maps COMn to ttyS(n-1) under
 * /dev, or under a folder that tests set. That folder is held in a function-static string shared
 * with setSerialDeviceFolder. ResetComPort checks the port name, then runs stty on that device
 * inside a Trap. A refusal shows a message box, and a failed run writes a line to the general log.
 */
#include "common/basBase_port.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "platform/AnsiCodec.h"
#include "platform/Process.h"

#include <QDir>
#include <QStringList>

namespace common {

namespace {

QString& deviceFolderOverride()
{
    // The string is empty until setSerialDeviceFolder sets it, which means /dev is used.
    static QString folder;
    return folder;
}

// The store system only ever resets the first six ports.
bool isResettable(const QString& port)
{
    static const QStringList ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                      QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6")};
    // The match is exact and case-sensitive, so "com1" or "COM1:" is refused.
    return ports.contains(port);
}

} // namespace

QString HexToStr(const QString& text)
{
    QString result;
    // Pairs are read left to right. A pair that is not hexadecimal parses as 0.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2)
        result += platform::ansiChar(QStringView(text).mid(i, 2).toInt(nullptr, 16));
    return result;
}

QString serialDevice(const QString& port)
{
    const QString folder = deviceFolderOverride().isEmpty() ? QStringLiteral("/dev") : deviceFolderOverride();
    // For example, "COM3" gives <folder>/ttyS2.
    return QDir(folder).filePath(QStringLiteral("ttyS%1").arg(port.mid(3).toInt() - 1));
}

void setSerialDeviceFolder(const QString& folder)
{
    deviceFolderOverride() = folder;
}

bool ResetComPort(const QString& port)
{
    bool result = false;
    Trap(QStringLiteral("ResetComPort"), [&] {
        if (!isResettable(port)) {
            // The refusal is shown inside the trap, and the result stays false.
            clerk().msgBox(QStringLiteral("(ResetComPort)只能重設COM1-COM6通訊埠"),
                           QString::fromUtf16(ProgramTitle), MsgIcon::Exclamation, MsgButtons::Ok);
            return;
        }
        // stty directly, with its own arguments: the port name never passes through a shell.
        const platform::ProcessResult run =
            platform::runProcess(QStringLiteral("stty"), {QStringLiteral("-F"), serialDevice(port),
                                                          QStringLiteral("9600"), QStringLiteral("-parenb"),
                                                          QStringLiteral("cs8"), QStringLiteral("-cstopb")});
        // Only a process that started and exited with 0 counts as success. Anything else writes a
        // line to the general log.
        if (run.started && run.exitCode == 0) {
            result = true;
            return;
        }
        WriteLog(QStringLiteral("(ResetComPort)重設COM通訊埠失敗"));
    });
    return result;
}

} // namespace common
