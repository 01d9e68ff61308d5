#pragma once

#include <QString>
#include <memory>

namespace platform {

// Where and how to reach an FTP server.
struct FtpOptions {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = false; // active (PORT/EPRT) is the store system's default
    // Both the connect time-out and the low-speed window: a server that stops answering or
    // stops taking data for this long ends the call instead of blocking for ever.
    int timeoutSeconds = 30;
};

// What one call to the server came to: 0 when it worked, else libcurl's result code
// (7 no server, 9 folder refused, 28 timed out, 67 login denied ...) with its text.
struct FtpStatus {
    int code = 0;
    QString text;
    bool ok() const { return code == 0; }
    // The file went up, but the server would not give it its name.
    bool renameRefused() const;
};

// An FTP client on one libcurl handle: the login, the folder change and every upload that
// follow it go over the same control connection, in binary mode. The password never leaves
// this object except towards the server.
class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // False when the library could not give a handle; nothing else works then.
    bool isOpen() const;

    // Connects and logs in.
    FtpStatus login(const FtpOptions& options);
    // Changes to `folder` below the login folder ("a/b" goes two levels down, "" stays).
    FtpStatus changeDir(const QString& folder);
    // Uploads the local file into the current folder under a temporary name and renames it to
    // `remoteName` once it is all there, so that a reader of the folder never takes a part of
    // the file for the whole of it.
    FtpStatus put(const QString& localPath, const QString& remoteName);

private:
    struct Handle;
    FtpStatus perform(const QByteArray& path);

    std::unique_ptr<Handle> m_handle;
    FtpOptions m_options;
    QString m_folder;
};

} // namespace platform
