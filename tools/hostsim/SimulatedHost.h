#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace demostore {
struct Catalogue;
}

namespace hostsim {

// A fault the host plays on the requests of one command (all commands when empty), for the
// first `count` of them (all when negative).
struct Fault {
    enum class Kind {
        None,
        Slow,
        Chunks,
        Garbage,
        Status,
        Closing,
        ClosingFirst,
        Twice,
        Again,
        Drop,
        HangUp,
        Oversized,
        Silent,
        LowerCase
    };
    Kind kind = Kind::None;
    int seconds = 0;  // Slow: the delay of the reply; Again: of the reply's second copy
    qint64 bytes = 0; // Oversized: the bytes sent without an end mark
    int chunks = 1;   // Chunks: the reply in this many pieces
    QString status;   // Status: the status of the reply
    QString command;  // the command it applies to
    int count = -1;
};

// Reads "slow=12" (replies on a connection still come in the order of their requests, so a
// late one holds up those behind it), "chunks=3", "garbage", "status=07", "tcpcls" (the
// closing notice after the reply, then the line closed), "tcpcls-first" (the notice, the reply
// a moment later), "twice" (the reply, then a second one in the same write), "drop" (the line
// closed instead of a reply), "hangup" (the line closed and no more connections taken),
// "oversized=N" (N bytes that never reach an end mark), "silent", "lowercase" (the command
// word of the reply in lower case).
bool parseFault(const QString& text, Fault& fault);

struct HostConfig {
    int profile = 0;  // 0 the head-office host "JVX ", 1 the store-system server "RU35"
    quint16 port = 0; // 0: any free port
    QString password = QStringLiteral("4826");
    QString cataloguePath; // head office: the product list (UTF-8, TAB-separated, heading first)
    QString ordersDir;     // head office: where order batches are kept
    QString capturePath;   // every whole request, as received, appended here
    QString sqliteFile;    // store-system server: the database queried, read-only
    QString postgres;      // or a PostgreSQL "host=… port=… dbname=… user=… password=…"
    Fault fault;
};

// The product list file the head office hands out: a heading and every product of the
// catalogue, grouped by type.
bool writeCatalogueFile(const QString& path, const demostore::Catalogue& catalogue);

// The simulated head-office host or store-system server: answers the command protocol on
// 127.0.0.1, checks the login password, and plays the configured fault.
class SimulatedHost : public QObject {
    Q_OBJECT
public:
    explicit SimulatedHost(HostConfig config, QObject* parent = nullptr);
    ~SimulatedHost() override;

    bool listen(QString& error);
    quint16 port() const;

private:
    struct Request {
        QString prefix;
        QString command;
        QString payload;
    };
    struct Answer {
        QString status;
        QString text;
    };

    void onConnection();
    void onData(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const QByteArray& bytes);
    Answer answer(QTcpSocket* socket, const Request& request);
    Answer login(QTcpSocket* socket, const Request& request);
    Answer menu() const;
    Answer order(const Request& request) const;
    Answer select(const Request& request) const;
    QByteArray replyBytes(const QString& command, const Answer& answer) const;
    void deliver(QTcpSocket* socket, const QString& command, QByteArray reply);
    // Delivers after `delayMs`, but never before the replies to earlier requests.
    void deliverInTurn(QTcpSocket* socket, const QString& command, const QByteArray& reply, int delayMs);
    bool faultApplies(const QString& command);
    void capture(const QByteArray& bytes) const;

    HostConfig m_config;
    QString m_prefix;
    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, bool> m_loggedIn;
    QHash<QTcpSocket*, qint64> m_busyUntil; // when the last reply queued on it goes out
    int m_faultsPlayed = 0;
};

} // namespace hostsim
