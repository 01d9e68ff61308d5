#include "platform/Settings.h"

#include "platform/AnsiCodec.h"
#include "platform/DiagnosticLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform::profile {

namespace {

// Long enough for another program to finish its own write of the same small file.
constexpr int LockWaitMilliseconds = 10000;

// One line of the file as byte offsets: the line end ("\n" or "\r\n") lies between
// contentEnd and end, so a rewrite can keep it.
struct Line {
    qsizetype start = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
};

QList<Line> splitLines(QByteArrayView text)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf('\n', start);
        Line line{start, newline < 0 ? text.size() : newline, newline < 0 ? text.size() : newline + 1};
        if (newline > start && text[newline - 1] == '\r')
            --line.contentEnd;
        lines.append(line);
        start = line.end;
    }
    return lines;
}

enum class Kind { Blank, Section, Entry, Other };

struct Parsed {
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Lines are decoded one by one: a Big5 trail byte can be "[", "\" or "]", so only whole
// characters are looked at, while "\n" and "=" are never part of a double-byte character.
Parsed parseLine(QByteArrayView content)
{
    const QString line = fromAnsi(content).trimmed();
    if (line.isEmpty())
        return {Kind::Blank, {}, {}};
    if (line.startsWith(u';'))
        return {};
    if (line.startsWith(u'[')) {
        const qsizetype close = line.lastIndexOf(u']');
        if (close < 0)
            return {};
        return {Kind::Section, line.mid(1, close - 1).trimmed(), {}};
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    return {Kind::Entry, line.left(eq).trimmed(), unquoted(line.mid(eq + 1).trimmed())};
}

bool sameName(const QString& name, QStringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// Where a key of a section sits: only the first section of that name is read, and the first
// line of the key in it counts.
struct Place {
    qsizetype section = -1;     // the heading line
    qsizetype lastContent = -1; // the last line of the section that is not blank
    qsizetype entry = -1;       // the key's line
    QString value;
};

Place locate(QByteArrayView text, const QList<Line>& lines, QStringView section, QStringView key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed parsed = parseLine(text.sliced(lines[i].start, lines[i].contentEnd - lines[i].start));
        if (parsed.kind == Kind::Section) {
            if (place.section >= 0)
                break;
            if (sameName(parsed.name, section))
                place.section = place.lastContent = i;
            continue;
        }
        if (place.section < 0)
            continue;
        if (parsed.kind != Kind::Blank)
            place.lastContent = i;
        if (parsed.kind == Kind::Entry && place.entry < 0 && sameName(parsed.name, key)) {
            place.entry = i;
            place.value = parsed.value;
        }
    }
    return place;
}

// New lines follow the file's own line ends; a new file gets the Windows ones.
QByteArray lineEndOf(QByteArrayView text)
{
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n")
           : newline >= 0                           ? QByteArrayLiteral("\n")
                                                    : QByteArrayLiteral("\r\n");
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// What the reader would not give back as written is refused rather than written wrongly.
bool writable(QStringView section, QStringView key, QStringView value)
{
    const QStringView trimmedKey = key.trimmed();
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           section.trimmed() == section && !trimmedKey.isEmpty() && trimmedKey == key &&
           !key.contains(u'=') && !key.startsWith(u';') && !key.startsWith(u'[');
}

} // namespace

std::optional<QString> value(QByteArrayView text, QStringView section, QStringView key)
{
    const Place place = locate(text, splitLines(text), section, key);
    if (place.entry < 0)
        return std::nullopt;
    return place.value;
}

std::optional<QByteArray> withValue(QByteArrayView text, QStringView section, QStringView key,
                                    QStringView value)
{
    if (!writable(section, key, value))
        return std::nullopt;
    const QList<Line> lines = splitLines(text);
    const Place place = locate(text, lines, section, key);
    const QByteArray lineEnd = lineEndOf(text);
    QByteArray result;
    if (place.entry >= 0) {
        // The key keeps its own spelling and spacing up to "="; only the value changes.
        const Line& line = lines[place.entry];
        const qsizetype eq = text.indexOf('=', line.start);
        result =
            text.first(eq + 1).toByteArray() + toAnsi(value) + text.sliced(line.contentEnd).toByteArray();
    } else if (place.section >= 0) {
        const Line& last = lines[place.lastContent];
        result = text.first(last.end).toByteArray();
        if (last.end == last.contentEnd)
            result += lineEnd;
        result += toAnsi(QString(key + u'=' + value)) + lineEnd + text.sliced(last.end).toByteArray();
    } else {
        result = text.toByteArray();
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += lineEnd;
        result +=
            toAnsi(QString(u'[' + section + u']')) + lineEnd + toAnsi(QString(key + u'=' + value)) + lineEnd;
    }
    return result;
}

namespace {

// Far above any profile file of the store system.
constexpr qint64 MaxProfileBytes = 1024 * 1024;

// The bytes of a profile file; nothing when it is not a regular file (a pipe would block
// start-up, a device never end), is past the bound, or cannot be read, and `problem` says which.
std::optional<QByteArray> readProfile(const QString& file, QString* problem = nullptr)
{
    const auto refuse = [problem](const QString& why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QFileInfo info(file);
    if (!info.exists())
        return refuse(QStringLiteral("檔案不存在"));
    if (!info.isFile())
        return refuse(QStringLiteral("不是一般檔案"));
    if (info.size() > MaxProfileBytes)
        return refuse(QStringLiteral("檔案超過 1 MB"));
    QFile profile(file);
    if (!profile.open(QIODevice::ReadOnly))
        return refuse(u"無法讀取 (" + profile.errorString() + u')');
    // What the file held when it was looked at, within the bound, however it grows meanwhile.
    QByteArray bytes = profile.read(info.size());
    if (profile.error() != QFileDevice::NoError)
        return refuse(u"無法讀取 (" + profile.errorString() + u')');
    return bytes;
}

} // namespace

std::optional<QString> readProblem(const QString& file)
{
    // A link to nowhere is there, too: somebody made it.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return std::nullopt;
    QString problem;
    if (readProfile(file, &problem))
        return std::nullopt;
    return problem;
}

std::optional<QString> readFile(const QString& file, QStringView section, QStringView key)
{
    const std::optional<QByteArray> bytes = readProfile(file);
    if (!bytes)
        return std::nullopt;
    return value(*bytes, section, key);
}

namespace {

QString lockProblem(const QLockFile& lock, const QString& file)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("另一個程式正在寫入這個檔案");
    case QLockFile::PermissionError:
        return u"沒有權限在資料夾 " + QFileInfo(file).absolutePath() + u" 建立檔案";
    default:
        return QStringLiteral("無法鎖定檔案");
    }
}

// Empty when the value was written (or was there already), else why not.
QString replaceValue(const QString& file, QStringView section, QStringView key, QStringView value)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return u"無法建立資料夾 " + folder;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMilliseconds))
        return lockProblem(lock, file);
    // Whatever is there and cannot be read as a profile file stays as it is.
    QByteArray before;
    const bool exists = QFileInfo::exists(file) || QFileInfo(file).isSymLink();
    if (exists) {
        QString problem;
        const std::optional<QByteArray> bytes = readProfile(file, &problem);
        if (!bytes)
            return problem;
        before = *bytes;
    }
    const std::optional<QByteArray> after = withValue(before, section, key, value);
    if (!after)
        return QStringLiteral("這個值無法寫成設定檔的一行");
    if (exists && *after == before)
        return {};
    // The replacement takes the mode of the file it replaces; a file created here may come to
    // hold passwords, so only its user reads it.
    QSaveFile replacement(file);
    const auto failed = [&replacement] {
        const QString why = replacement.errorString();
        replacement.cancelWriting();
        return why;
    };
    if (!replacement.open(QIODevice::WriteOnly))
        return replacement.errorString();
    if (!exists && !replacement.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed();
    if (replacement.write(*after) != after->size())
        return failed();
    if (!replacement.commit())
        return replacement.errorString();
    return {};
}

} // namespace

bool writeFile(const QString& file, QStringView section, QStringView key, QStringView value, QString* why)
{
    const QString problem = replaceValue(file, section, key, value);
    const bool written = problem.isEmpty();
    if (why)
        *why = problem;
    // Names only: some values are passwords.
    qCDebug(lcSettings).noquote() << (written ? "wrote" : "could not write") << file << u'[' + section + u']'
                                  << key;
    return written;
}

} // namespace platform::profile

namespace platform {

QString Settings::file(const QString& application)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("store-system/") + application + QStringLiteral(".ini"));
}

QString Settings::get(const QString& application, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    return profile::readFile(file(application), section, key).value_or(defaultValue);
}

bool Settings::set(const QString& application, const QString& section, const QString& key,
                   const QString& value, QString* why)
{
    return profile::writeFile(file(application), section, key, value, why);
}

std::optional<QString> Settings::readProblem(const QString& application)
{
    return profile::readProblem(file(application));
}

} // namespace platform
