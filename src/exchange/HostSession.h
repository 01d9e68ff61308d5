#pragma once

#include "common/ClerkWindows.h"
#include "exchange/HostProtocol.h"
#include "exchange/ReplyState.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpSocket;

namespace exchange {

// The one client socket to the two services and everything a conversation keeps: the profile
// of the current connection, the bytes of a reply still arriving, and the shared reply state.
// Its socket events log in once the connection opens, frame and parse every reply and hand
// failures and closing notices to the clerk. The waiting procedures run the event loop
// through waitUntil, which is when those events happen.
class HostSession : public QObject {
    Q_OBJECT
public:
    explicit HostSession(QTcpSocket* socket, QObject* parent = nullptr);

    ReplyState& state() { return m_state; }
    const ReplyState& state() const { return m_state; }

    // The profile the next login uses: system prefix, port and password.
    void setProfile(const QString& systemPrefix, const QString& port, const QString& password);
    const QString& systemPrefix() const { return m_systemPrefix; }
    const QString& port() const { return m_port; }

    // Why a wait ended without its reply.
    enum class NoReply { TimedOut, Dropped, TooLarge };

    // Drops whatever connection there was and starts connecting; returns at once. The login
    // request it sends once connected awaits the next reply.
    void open(const QString& host, quint16 port);
    // Drops the connection, and with it any reply still on its way.
    void close();
    bool isConnected() const;
    // The next reply belongs to the request about to be sent. A reply that comes when none is
    // awaited proves that this connection's replies can no longer be told apart: it is closed.
    void expectReply();
    // Counts the connections opened; a reply's connection is the one open when it came.
    int connectionNumber() const { return m_connectionNumber; }
    // False once a reply came that no request awaited, until the next connection opens.
    bool repliesMatched() const { return !m_unmatched; }
    // Writes bytes on the open connection; a closed one is a run-time error (40006).
    void send(const QByteArray& bytes);

    // Runs the window's events until `done` holds, `steps` steps of `stepMs` have passed or
    // the connection is lost, and says on waitProgress what it waits for. Ends as soon as a
    // reply makes `done` true. A wait that ends without it closes the connection: a late
    // reply must never be taken for the answer to a later request.
    bool waitUntil(const std::function<bool()>& done, int steps, int stepMs, const QString& what);
    // Why the last wait ended without its reply, and that reason as the clerk reads it.
    NoReply noReplyReason() const { return m_noReply; }
    QString noReplyText() const;

    // Shows the windows that replies asked for (a host's failure text, a closing notice), in
    // the order they came. The read handler never opens one itself: Qt does not announce bytes
    // that arrive while it runs, so a reply arriving while its window was open would be
    // missed. They come up once the handler has returned, or when a wait ends.
    void showNotices();

    // The bytes of a reply that has not been ended yet.
    const QByteArray& pendingBytes() const { return m_framer.pending(); }

Q_SIGNALS:
    // A whole reply has been parsed into the reply state.
    void replyParsed();
    // A wait goes on: what it waits for and the whole seconds passed.
    void waitProgress(const QString& what, int seconds);
    // A wait has ended, with or without its reply.
    void waitEnded();
    // The service closed the connection or it broke.
    void connectionLost();
    // A reply came that no request awaited on connection `connection`, which is now closed:
    // every answer taken on it may have been another request's.
    void repliesUnmatched(int connection);

private:
    void Winsock1_Connect();
    void Winsock1_DataArrival();
    void Winsock1_Error(QAbstractSocket::SocketError error);
    void Winsock1_Disconnected();
    void dispatch(const QByteArray& replyBytes);
    void noticeLater(const QString& text, common::MsgIcon icon);
    void dropOversizedReply();
    void dropUnmatchedConnection(const protocol::Reply& reply);

    QTcpSocket* m_socket;
    ReplyState m_state;
    protocol::ReplyFramer m_framer;
    QString m_systemPrefix;
    QString m_port;
    QString m_password;
    // A request waits for its reply; any other reply answers nothing and is dropped.
    bool m_awaiting = false;
    bool m_lost = false;
    bool m_unmatched = false;
    int m_connectionNumber = 0;
    bool m_tooLarge = false;
    // The bytes a reply may take before its end mark; a host that sends more is cut off.
    qint64 m_maxReplyBytes;
    NoReply m_noReply = NoReply::TimedOut;
    struct Notice {
        QString text;
        common::MsgIcon icon;
    };
    QList<Notice> m_notices;
};

} // namespace exchange
