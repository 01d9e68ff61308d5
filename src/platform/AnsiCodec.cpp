#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

// ICU's "windows-950" keeps the ETEN extensions and the euro; its "CP950" would lose characters.
QString ansiCodePageName()
{
    return QStringLiteral("windows-950");
}

QByteArray toAnsi(QStringView text)
{
    QStringEncoder encoder(ansiCodePageName().toLatin1().constData());
    return encoder.encode(text);
}

QString fromAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(ansiCodePageName().toLatin1().constData());
    return decoder.decode(bytes);
}

int ansiCode(QStringView character)
{
    const QByteArray bytes = toAnsi(character);
    if (bytes.isEmpty())
        return 0;
    if (bytes.size() == 1)
        return static_cast<unsigned char>(bytes[0]);
    return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
}

QString ansiChar(int code)
{
    QByteArray bytes;
    if (code > 0xFF)
        bytes.append(static_cast<char>((code >> 8) & 0xFF));
    bytes.append(static_cast<char>(code & 0xFF));
    QStringDecoder decoder(ansiCodePageName().toLatin1().constData());
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace platform
