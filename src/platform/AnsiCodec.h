#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The store code page (Big5 with the code page 950 extensions). Every file, wire and log
// byte of the system goes through these functions.
QString ansiCodePageName();
QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);
// The text of bytes that are all characters of the code page; nothing when some are not (they
// would read as a replacement character and be written back as "?").
std::optional<QString> fromAnsiExact(QByteArrayView bytes);

// The code page code of one character: one byte, or both bytes of a double-byte character
// as one number (lead byte high). Characters the code page lacks give '?'.
int ansiCode(QStringView character);
// The character with that code page code; a code that is no character gives "".
QString ansiChar(int code);

} // namespace platform
