/*
 * Wraps one libcurl easy handle and one parsed URL handle that every call reuses, so the login,
 * the folder change and the uploads share one connection and one set of options. login stores the
 * options, clears the folder and fills in the URL's scheme, host and port. perform then connects
 * with no transfer. changeDir and put only swap the URL path and go through perform, which decides
 * from the trailing slash whether data moves. put depends on the folder that changeDir last
 * stored, so the order is login, then changeDir, then put.
 */
#include "platform/FtpClient.h"

#include "platform/AnsiCodec.h"
#include "platform/DiagnosticLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <curl/curl.h>

namespace platform {

namespace {

void initialiseLibrary()
{
    // A function-local static, so curl_global_init runs once per process, on the first FtpClient
    // built; its result is not looked at.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised)
}

// libcurl's read callback: a return of 0 at end of file ends the upload, and a failed read returns
// CURL_READFUNC_ABORT, which aborts the transfer.
size_t readFromFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 read = static_cast<QFile*>(file)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Server paths go out in the store code page, as the store's FTP clients send them.
QByteArray remotePath(const QString& folder, const QString& name)
{
    // Folder "a/b" and name "x" give "/a/b/x"; folder "" and name "" give "/", which perform
    // treats as a path with no file.
    QString path = u'/' + folder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        path += u'/';
    return toAnsi(QString(path + name));
}

// A host containing a colon and no leading bracket is taken for IPv6 and wrapped in brackets; any
// other host passes unchanged.
QByteArray hostPart(const QString& host)
{
    // An IPv6 literal is written in brackets in a URL.
    if (host.contains(u':') && !host.startsWith(u'['))
        return toAnsi(QString(u'[' + host + u']'));
    return toAnsi(host);
}

// Neither "PO*" nor "*.txt": a reader that picks files up by either never takes it.
QString temporaryName(const QString& remoteName)
{
    // "PO1.txt" becomes "upload-PO1.txt.part".
    return u"upload-" + remoteName + u".part";
}

// Owns the command list and frees it when it goes out of scope; a failed append leaves the list as
// it was, so nothing leaks.
struct CommandList {
    curl_slist* list = nullptr;
    ~CommandList() { curl_slist_free_all(list); }
    bool append(const QByteArray& command)
    {
        curl_slist* longer = curl_slist_append(list, command.constData());
        if (longer)
            list = longer;
        return longer != nullptr;
    }
};

FtpStatus statusOf(CURLcode code)
{
    // CURLE_OK maps to code 0, so ok() is true only for a call that libcurl reports as done.
    return {int(code), QString::fromUtf8(curl_easy_strerror(code))};
}

} // namespace

// Either pointer may be null when its init failed; the destructor frees only what exists.
struct FtpClient::Handle {
    CURL* curl = nullptr;
    CURLU* url = nullptr;
    ~Handle()
    {
        if (url)
            curl_url_cleanup(url);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

FtpClient::FtpClient()
    : m_handle(std::make_unique<Handle>())
{
    initialiseLibrary();
    m_handle->curl = curl_easy_init();
    m_handle->url = curl_url();
}

FtpClient::~FtpClient() = default;

bool FtpClient::isOpen() const
{
    return m_handle->curl && m_handle->url;
}

FtpStatus FtpClient::login(const FtpOptions& options)
{
    // The folder is cleared, so until changeDir runs, put uploads into the login folder.
    m_options = options;
    m_folder.clear();
    CURL* curl = m_handle->curl;
    CURLU* url = m_handle->url;
    // Any URL part the parser rejects ends the call as CURLE_URL_MALFORMAT without contacting the
    // server.
    if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_HOST, hostPart(options.host).constData(), 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_PORT, QByteArray::number(options.port).constData(), 0) != CURLUE_OK)
        return statusOf(CURLE_URL_MALFORMAT);

    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // libcurl copies string options, so the temporary QByteArray may die after the call.
    curl_easy_setopt(curl, CURLOPT_USERNAME, toAnsi(options.user).constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, toAnsi(options.password).constData());
    // "-": the address of the control connection, as a client in the default active mode does.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, options.passive ? nullptr : "-");
    // 0 keeps transfers in binary mode, so files arrive byte for byte.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // No folders are created, so changing into a missing folder fails.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // A timeout of 0 or less becomes 1 second; 30 gives 30 s for the connect and for the reply,
    // and 30000 ms for accept.
    const long seconds = qMax(1, options.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, seconds * 1000);
    // A transfer that stays below 1 byte per second for `seconds` is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    // The path "/" ends in a slash, so this connects and logs in at once but transfers nothing.
    return perform(remotePath({}, {}));
}

FtpStatus FtpClient::changeDir(const QString& folder)
{
    m_folder = folder;
    // The path always ends in '/', so only the folder change happens.
    return perform(remotePath(folder, {}));
}

bool FtpStatus::renameRefused() const
{
    // libcurl returns CURLE_QUOTE_ERROR when a post-transfer command (here RNFR/RNTO) fails after
    // the upload itself went through.
    return code == CURLE_QUOTE_ERROR;
}

FtpStatus FtpClient::put(const QString& localPath, const QString& remoteName)
{
    QFile file(localPath);
    // A local file that will not open fails as CURLE_READ_ERROR before the server is contacted.
    if (!file.open(QIODevice::ReadOnly))
        return statusOf(CURLE_READ_ERROR);
    // A line break in a name would end the rename command and start another.
    if (std::any_of(remoteName.cbegin(), remoteName.cend(), [](QChar c) { return c.unicode() < u' '; }))
        return statusOf(CURLE_URL_MALFORMAT);
    const QString partName = temporaryName(remoteName);
    // Sent after the transfer has ended well, in the folder of the transfer.
    CommandList rename;
    // Names in RNFR/RNTO are relative, so they act in the folder that the transfer changed into.
    if (!rename.append("RNFR " + toAnsi(partName)) || !rename.append("RNTO " + toAnsi(remoteName)))
        return statusOf(CURLE_OUT_OF_MEMORY);
    CURL* curl = m_handle->curl;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    // Tells libcurl in advance how many bytes the upload will send.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename.list);
    const FtpStatus status = perform(remotePath(m_folder, partName));
    // These options point at `file` and `rename`, which both die on return; resetting them keeps a
    // later login or changeDir on this handle from uploading again or repeating the rename.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    return status;
}

// Without a file at the end of the path, libcurl logs in and changes folder but moves no data.
FtpStatus FtpClient::perform(const QByteArray& path)
{
    CURL* curl = m_handle->curl;
    // CURLU_URLENCODE percent-encodes the code-page bytes and spaces in the path, so the server
    // receives the original bytes.
    if (curl_url_set(m_handle->url, CURLUPART_PATH, path.constData(), CURLU_URLENCODE) != CURLUE_OK)
        return statusOf(CURLE_URL_MALFORMAT);
    // "/" and "/a/" only log in and change folder, with NOBODY set to 1; "/a/upload-x.part"
    // transfers.
    const bool transfer = !path.endsWith('/');
    curl_easy_setopt(curl, CURLOPT_NOBODY, transfer ? 0L : 1L);
    // Handing over the URL handle each time makes libcurl use the path just set.
    curl_easy_setopt(curl, CURLOPT_CURLU, m_handle->url);
    QElapsedTimer timer;
    timer.start();
    const FtpStatus status = statusOf(curl_easy_perform(curl));
    // The user, never the password.
    qCDebug(lcFtp).noquote() << m_options.user + u'@' + m_options.host + u':' +
                                    QString::number(m_options.port)
                             << QString::fromLatin1(path) << "ended with" << status.code << status.text
                             << "in" << timer.elapsed() << "ms";
    return status;
}

} // namespace platform
