#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Profile files ([section] / key=value lines in the store code page) read and written the way
// the Windows private-profile functions do, because the other programs of the store system
// read and write the same files: no escapes, ";" starts a comment only at the start of a
// line, section and key names match without regard to case, the first of duplicate sections
// or keys counts, and a value is trimmed and freed of one pair of surrounding quotes.
namespace profile {

// The value of `key` in `section` of the file's bytes; nullopt when the file has no such key.
std::optional<QString> value(QByteArrayView text, QStringView section, QStringView key);

// The file's bytes after writing key=value: the key's line is replaced, or the line is added
// at the end of its section, or the section is added at the end of the file. Every other
// byte, line ends included, stays as it was. Nullopt for a section, key or value that
// cannot be written as one line of a profile file.
std::optional<QByteArray> withValue(QByteArrayView text, QStringView section, QStringView key,
                                    QStringView value);

// The same on a file: a missing or unreadable file has no keys, nor has anything but a regular
// file of at most 1 MB (a pipe, a device).
std::optional<QString> readFile(const QString& file, QStringView section, QStringView key);
// Why a file that is there cannot be read as a profile file (no right to read it, not a regular
// file, too large); nullopt when it reads or is not there at all. A file nobody can read is not
// a file without keys: what it holds was chosen by somebody.
std::optional<QString> readProblem(const QString& file);
// Writes the file through an atomic replace while holding its lock, so that programs writing
// the same file at once lose nothing. False when the write did not happen, as for a file that
// readFile cannot read, which stays as it is; `why` then receives the reason.
bool writeFile(const QString& file, QStringView section, QStringView key, QStringView value,
               QString* why = nullptr);

} // namespace profile

// The per-user settings store shared with the other programs of the store system: one
// profile file per application, $XDG_CONFIG_HOME/store-system/<application>.ini.
class Settings {
public:
    static QString file(const QString& application);
    static QString get(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue = {});
    // False when the value could not be stored; `why` then receives the reason.
    static bool set(const QString& application, const QString& section, const QString& key,
                    const QString& value, QString* why = nullptr);
    // Why the application's file is there but cannot be read; nullopt when it reads or is missing.
    static std::optional<QString> readProblem(const QString& application);
};

} // namespace platform
