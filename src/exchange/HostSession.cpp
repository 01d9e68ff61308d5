#include "exchange/HostSession.h"

#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "platform/DiagnosticLog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace exchange {

namespace {
// The error the socket control raised for a send without a connection.
constexpr long WrongConnectionState = 40006;
constexpr int ProgressTickMs = 100;
// Arrived bytes are taken in pieces, so that the bound on a reply holds for what is kept.
constexpr qint64 ReadPieceBytes = 1 << 20;
// The largest product list is a few megabytes: this is far above any real reply.
constexpr qint64 DefaultMaxReplyBytes = 64 << 20;

qint64 maxReplyBytes()
{
    bool ok = false;
    const qint64 bytes = common::systemSetting(QStringLiteral("MaxReplyBytes")).trimmed().toLongLong(&ok);
    return ok && bytes > 0 ? bytes : DefaultMaxReplyBytes;
}
} // namespace

HostSession::HostSession(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_maxReplyBytes(maxReplyBytes())
{
    connect(m_socket, &QTcpSocket::connected, this, &HostSession::Winsock1_Connect);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostSession::Winsock1_DataArrival);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HostSession::Winsock1_Error);
    connect(m_socket, &QTcpSocket::disconnected, this, &HostSession::Winsock1_Disconnected);
}

void HostSession::setProfile(const QString& systemPrefix, const QString& port, const QString& password)
{
    m_systemPrefix = systemPrefix;
    m_port = port;
    m_password = password;
}

void HostSession::open(const QString& host, quint16 port)
{
    m_socket->abort();
    // A reply cut off with the old connection must not head the new one's first reply.
    m_framer.clear();
    m_awaiting = true;
    m_lost = false;
    m_tooLarge = false;
    m_unmatched = false;
    ++m_connectionNumber;
    qCDebug(lcHost).noquote() << "connect" << host + u':' + QString::number(port);
    m_socket->connectToHost(host, port);
}

void HostSession::close()
{
    m_awaiting = false;
    m_socket->abort();
    m_framer.clear();
}

bool HostSession::isConnected() const
{
    return !m_lost && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HostSession::expectReply()
{
    m_awaiting = true;
}

void HostSession::send(const QByteArray& bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        common::Raise(WrongConnectionState,
                      QStringLiteral("Wrong protocol or connection state for the requested transaction"));
    // The size only: a request may carry a password or a whole order.
    qCDebug(lcHost) << "send" << bytes.size() << "bytes";
    m_socket->write(bytes);
}

bool HostSession::waitUntil(const std::function<bool()>& done, int steps, int stepMs, const QString& what)
{
    const qint64 limitMs = qint64(steps) * stepMs;
    QElapsedTimer clock;
    clock.start();
    int secondsShown = 0;
    Q_EMIT waitProgress(what, secondsShown);
    if (!done() && !m_lost) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(ProgressTickMs);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done() || m_lost || clock.elapsed() >= limitMs) {
                loop.quit();
                return;
            }
            const int seconds = int(clock.elapsed() / 1000);
            if (seconds != secondsShown) {
                secondsShown = seconds;
                Q_EMIT waitProgress(what, seconds);
            }
        });
        connect(this, &HostSession::replyParsed, &loop, [&] {
            if (done())
                loop.quit();
        });
        connect(this, &HostSession::connectionLost, &loop, &QEventLoop::quit);
        tick.start();
        loop.exec();
    }
    const bool replied = done();
    if (!replied) {
        m_noReply = m_tooLarge ? NoReply::TooLarge : m_lost ? NoReply::Dropped : NoReply::TimedOut;
        close();
    }
    Q_EMIT waitEnded();
    // What the host said comes before what the waiting procedure makes of it.
    showNotices();
    return replied;
}

void HostSession::Winsock1_Connect()
{
    m_state.replyCommand = protocol::command::Login;
    qCDebug(lcHost) << "connected, login request";
    m_socket->write(
        protocol::request(m_systemPrefix, protocol::command::Login, protocol::Success, m_password));
}

void HostSession::Winsock1_DataArrival()
{
    common::Trap(QStringLiteral("fmZOZE_Winsock1_DataArrival"), [&] {
        // A chunk may carry more than one reply: each is handled as it comes out, and bytes
        // that came in meanwhile are read too, since no second signal announces them.
        while (m_socket->bytesAvailable() > 0) {
            m_framer.append(m_socket->read(ReadPieceBytes));
            while (const std::optional<QByteArray> reply = m_framer.next())
                dispatch(*reply);
            if (m_framer.pending().size() > m_maxReplyBytes)
                return dropOversizedReply();
        }
    });
}

QString HostSession::noReplyText() const
{
    switch (m_noReply) {
    case NoReply::Dropped:
        return QStringLiteral("連線中斷");
    case NoReply::TooLarge:
        return QStringLiteral("主機回傳資料過大");
    case NoReply::TimedOut:
        break;
    }
    return QStringLiteral("主機沒有回覆");
}

// A reply that never ends would take all the memory there is: past the bound the connection
// goes, and the bytes with it.
void HostSession::dropOversizedReply()
{
    qCWarning(lcHost) << "reply without an end mark past" << m_maxReplyBytes << "bytes, connection dropped";
    m_tooLarge = true;
    m_framer.clear();
    m_socket->abort();
    if (!m_lost) {
        m_lost = true;
        Q_EMIT connectionLost();
    }
}

void HostSession::Winsock1_Disconnected()
{
    qCDebug(lcHost) << "connection closed";
    m_lost = true;
    Q_EMIT connectionLost();
}

void HostSession::dispatch(const QByteArray& replyBytes)
{
    const protocol::Reply reply = protocol::parseReply(replyBytes);
    const QString commandWord = reply.command.toUpper();
    qCDebug(lcHost).noquote() << "reply" << reply.command << "status" << reply.status << "number"
                              << reply.number << "text" << reply.text.size() << "characters";
    // The closing notice comes unasked and answers no request: the reply a sender waits for,
    // which may have come in the same chunk, stays as it is.
    if (reply.status == protocol::Success && commandWord == protocol::command::Closing) {
        common::gMsgText = QStringLiteral("遠端TCP通訊服務程式已關閉");
        noticeLater(common::gMsgText, common::MsgIcon::Exclamation);
        return;
    }
    // Nothing ties a reply to its request but the order of the conversation: one that comes
    // when no request waits (a second answer, an answer after its wait) shows that the order
    // no longer holds, and that an answer taken earlier may have been this one's twin.
    if (!m_awaiting)
        return dropUnmatchedConnection(reply);
    m_awaiting = false;
    m_state.replyText = reply.text;
    m_state.replyStatus = reply.status;
    m_state.replyNumber = reply.number;
    m_state.replyCommand = reply.command;
    m_state.replyArrived = true;
    Q_EMIT replyParsed();

    if (reply.status != protocol::Success) {
        if (!reply.text.isEmpty())
            noticeLater(reply.text, common::MsgIcon::Critical);
        return;
    }
    if (commandWord == protocol::command::Login)
        m_state.loggedIn = true;
}

void HostSession::dropUnmatchedConnection(const protocol::Reply& reply)
{
    qCWarning(lcHost).noquote() << "reply nobody waits for on connection" << m_connectionNumber
                                << ", connection closed:" << reply.command << "status" << reply.status
                                << "text" << reply.text.size() << "characters";
    if (m_unmatched)
        return;
    m_unmatched = true;
    close();
    if (!m_lost) {
        m_lost = true;
        Q_EMIT connectionLost();
    }
    Q_EMIT repliesUnmatched(m_connectionNumber);
}

void HostSession::noticeLater(const QString& text, common::MsgIcon icon)
{
    m_notices.append({text, icon});
    QMetaObject::invokeMethod(this, &HostSession::showNotices, Qt::QueuedConnection);
}

void HostSession::showNotices()
{
    while (!m_notices.isEmpty()) {
        const Notice notice = m_notices.takeFirst();
        common::clerk().msgBox(notice.text, QString::fromUtf16(common::ProgramTitle), notice.icon,
                               common::MsgButtons::Ok);
    }
}

void HostSession::Winsock1_Error(QAbstractSocket::SocketError error)
{
    qCDebug(lcHost).noquote() << "socket error" << int(error) << m_socket->errorString();
    common::gMsgText =
        QStringLiteral("WinsockERROR: ") + m_socket->errorString() + QStringLiteral(", (%1)").arg(int(error));
}

} // namespace exchange
