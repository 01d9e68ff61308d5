#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace platform {

// Writing in folders several clerks share (the program folder, the order folder, the working
// folder). A symbolic link planted at a name the program writes would make it write over the
// file the link names; a temporary name another clerk can guess could be prepared the same way.
// So: no write follows a link at the name written, and every file written whole is first
// written under a random name nobody can prepare, then takes its name in one step.

// What a write came to: empty when it worked, else why not in the clerk's words.
struct FileWrite {
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// Why `path` must not be written: a symbolic link stands there. Empty when it may.
QString linkRefusal(const QString& path);

// A file written whole beside its place and put there later in one step, once whatever must
// happen between (the posting of an order) has worked. Removed unless placed.
class StagedFile {
public:
    explicit StagedFile(const QString& finalPath);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes `bytes` to the disk, flushed and synced; the file mode is that of the file it will
    // replace, or what the process's umask leaves of 0666.
    FileWrite write(const QByteArray& bytes);
    // Takes the final name, replacing what stands there; refuses a symbolic link there.
    FileWrite place();

    QString stagedPath() const;

private:
    QString m_finalPath;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_written = false;
};

// Replaces `path` whole with `bytes`, or leaves it as it was.
FileWrite replaceWhole(const QString& path, const QByteArray& bytes);

// Opens `file`, by its name, to append to it, created when missing; never through a symbolic link.
FileWrite openToAppend(QFile& file);

// Appends `bytes` to `path`, created when missing; never through a symbolic link.
FileWrite appendTo(const QString& path, const QByteArray& bytes);

} // namespace platform
