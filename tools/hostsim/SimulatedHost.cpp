/*
 * Runs a loopback TCP service for a text command protocol in which every request and reply ends
 * with an end-mark byte. onConnection wires each socket, and onData cuts its byte stream into
 * whole requests. handle decodes each request, gets a status and text from answer, plays the
 * configured fault when faultApplies allows it, and passes the framed bytes to deliverInTurn,
 * which keeps the replies on a socket in request order. Per-socket state lives in three hashes
 * keyed by the socket and cleared on disconnect. Profile 0 serves a product list file and stores
 * order batches; profile 1 runs SQL on the database that listen opens.
 */
#include "hostsim/SimulatedHost.h"

#include "demostore/Catalogue.h"
#include "platform/AnsiCodec.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace hostsim {

namespace {

// Closes every request and reply: onData splits the incoming stream on it, and replyBytes appends
// it.
constexpr char EndMark = '\x03';
const QString Success = QStringLiteral("00");
const QString Heading =
    QStringLiteral("類別編號\t類別\t產品編號\t產品名稱\t價別\t單價\t送廚別\t菜式別\t代碼");
// The gap between the timed pieces of a chunked reply in deliver: with chunks=3 they go out at 0,
// 40 and 80 ms.
constexpr int ChunkGapMs = 40;
// How long after the closing notice the reply of tcpcls-first follows: long enough to arrive
// on its own, while a window about the notice would still be open.
constexpr int AfterNoticeMs = 300;
// The oversized filler is written in pieces of at most this size (1 MiB), so 2.5 MiB goes out as 1
// MiB, 1 MiB and 0.5 MiB.
constexpr qint64 OversizedPieceBytes = 1 << 20;

// A cell of the record form may hold neither of its separators.
QString recordCell(QString text)
{
    // Tab, semicolon and the end mark all become spaces: the tab separates cells, the semicolon
    // separates records, and an end mark inside a reply would cut that reply short.
    return text.replace(u'\t', u' ').replace(u';', u' ').replace(QChar(char16_t(EndMark)), u' ');
}

QString numberText(double value)
{
    // Up to 15 significant digits with no trailing zeros, so a price of 35 reads "35" and 12.5
    // reads "12.5".
    return QString::number(value, 'g', 15);
}

} // namespace

// Splits at the first '=' into a case-insensitive kind and a value, which kinds that need no value
// ignore. Only the fields of the matched kind are set, so a command or count set earlier survives.
// Gives false for an unknown kind or a bad number; slow and again accept any integer, while chunks
// and oversized need one above zero.
bool parseFault(const QString& text, Fault& fault)
{
    const QString kind = text.section(u'=', 0, 0).trimmed().toLower();
    const QString value = text.section(u'=', 1).trimmed();
    bool ok = true;
    if (kind == u"slow") {
        fault.kind = Fault::Kind::Slow;
        fault.seconds = value.toInt(&ok);
    } else if (kind == u"chunks") {
        fault.kind = Fault::Kind::Chunks;
        fault.chunks = value.toInt(&ok);
        ok = ok && fault.chunks > 0;
    } else if (kind == u"garbage") {
        fault.kind = Fault::Kind::Garbage;
    } else if (kind == u"status") {
        fault.kind = Fault::Kind::Status;
        // Only two characters are kept because the reply's status field is two wide: status=123
        // plays "12".
        fault.status = value.left(2);
        ok = !fault.status.isEmpty();
    } else if (kind == u"tcpcls") {
        fault.kind = Fault::Kind::Closing;
    } else if (kind == u"tcpcls-first") {
        fault.kind = Fault::Kind::ClosingFirst;
    } else if (kind == u"twice") {
        fault.kind = Fault::Kind::Twice;
    } else if (kind == u"again") {
        fault.kind = Fault::Kind::Again;
        fault.seconds = value.toInt(&ok);
    } else if (kind == u"drop") {
        fault.kind = Fault::Kind::Drop;
    } else if (kind == u"hangup") {
        fault.kind = Fault::Kind::HangUp;
    } else if (kind == u"oversized") {
        fault.kind = Fault::Kind::Oversized;
        fault.bytes = value.toLongLong(&ok);
        ok = ok && fault.bytes > 0;
    } else if (kind == u"silent") {
        fault.kind = Fault::Kind::Silent;
    } else if (kind == u"lowercase") {
        fault.kind = Fault::Kind::LowerCase;
    } else {
        ok = false;
    }
    return ok;
}

// Writes one UTF-8 line per product after the heading, with nine tab-separated cells. Lines follow
// the order of catalogue.types, and within a type the order of catalogue.items; an item whose type
// is not listed is left out. Gives false when the file cannot be opened or the write fails.
bool writeCatalogueFile(const QString& path, const demostore::Catalogue& catalogue)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList lines{Heading};
    for (const demostore::MenuTypeRow& type : catalogue.types) {
        for (const demostore::MenuItemRow& item : catalogue.items) {
            if (item.typeNo != type.typeNo)
                continue;
            lines.append(QStringList{
                QString::number(type.typeNo), recordCell(type.typeName), QString::number(item.itemNo),
                recordCell(item.itemName), recordCell(type.price1Cap), numberText(item.price1),
                recordCell(item.kpType), recordCell(item.itemType), recordCell(item.itemCode)}
                             .join(u'\t'));
        }
    }
    return file.write(QString(lines.join(u'\n') + u'\n').toUtf8()) >= 0;
}

SimulatedHost::SimulatedHost(HostConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_prefix(m_config.profile == 0 ? QStringLiteral("JVX ") : QStringLiteral("RU35"))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimulatedHost::onConnection);
}

SimulatedHost::~SimulatedHost()
{
    QSqlDatabase::removeDatabase(QStringLiteral("hostsim"));
}

bool SimulatedHost::listen(QString& error)
{
    // Loopback only: the simulated services are never reachable from another machine.
    if (!m_server->listen(QHostAddress::LocalHost, m_config.port)) {
        error = m_server->errorString();
        return false;
    }
    // Only the store-system profile opens a database. With neither sqliteFile nor postgres set, db
    // stays invalid, listen still succeeds, and select later answers status 31.
    if (m_config.profile == 1) {
        QSqlDatabase db;
        if (!m_config.sqliteFile.isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hostsim"));
            db.setDatabaseName(m_config.sqliteFile);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else if (!m_config.postgres.isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("hostsim"));
            // The text is split into space-separated key=value pairs, and unknown keys are
            // skipped. The value is everything after the first '=', so a password may itself
            // contain '='.
            for (const QString& pair : m_config.postgres.split(u' ', Qt::SkipEmptyParts)) {
                const QString key = pair.section(u'=', 0, 0);
                const QString value = pair.section(u'=', 1);
                if (key == u"host")
                    db.setHostName(value);
                else if (key == u"port")
                    db.setPort(value.toInt());
                else if (key == u"dbname")
                    db.setDatabaseName(value);
                else if (key == u"user")
                    db.setUserName(value);
                else if (key == u"password")
                    db.setPassword(value);
            }
            // Makes every transaction of the session read-only, so the SQL that select runs cannot
            // change the data.
            db.setConnectOptions(QStringLiteral("options=-cdefault_transaction_read_only=on"));
        }
        if (db.isValid() && !db.open()) {
            error = db.lastError().text();
            return false;
        }
    }
    return true;
}

quint16 SimulatedHost::port() const
{
    return m_server->serverPort();
}

void SimulatedHost::onConnection()
{
    // Takes every connection queued since the signal, not just one.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        // Forgets the socket's buffered bytes, login state and reply schedule, then deletes the
        // socket once control is back in the event loop. Timers that have this socket as their
        // context are dropped along with it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            m_loggedIn.remove(socket);
            m_busyUntil.remove(socket);
            socket->deleteLater();
        });
    }
}

void SimulatedHost::onData(QTcpSocket* socket)
{
    // Bytes arrive in arbitrary pieces and collect here until an end mark completes a request.
    // Several requests in one read are handled in turn, and a tail after the last mark waits for
    // the next read.
    QByteArray& pending = m_pending[socket];
    pending.append(socket->readAll());
    qsizetype end;
    while ((end = pending.indexOf(EndMark)) >= 0) {
        const QByteArray bytes = pending.left(end + 1);
        pending.remove(0, end + 1);
        // capture gets the request with its end mark, and handle gets it without.
        capture(bytes);
        handle(socket, bytes.chopped(1));
    }
}

void SimulatedHost::capture(const QByteArray& bytes) const
{
    // Appends raw bytes; a file that cannot be opened is skipped without an error.
    if (m_config.capturePath.isEmpty())
        return;
    QFile file(m_config.capturePath);
    if (file.open(QIODevice::Append))
        file.write(bytes);
}

void SimulatedHost::handle(QTcpSocket* socket, const QByteArray& bytes)
{
    // After decoding: four characters of prefix, six of command (upper-cased here), two that are
    // skipped, then the payload. For example, "RU35SELECT00select 1" gives prefix RU35, command
    // SELECT and payload "select 1".
    const QString text = platform::fromAnsi(bytes);
    const Request request{text.left(4), text.mid(4, 6).toUpper(), text.mid(12)};
    // Called exactly once per request, before anything else is answered, because it also counts
    // the fault as played.
    const bool faulty = faultApplies(request.command);
    const Fault::Kind fault = faulty ? m_config.fault.kind : Fault::Kind::None;
    if (fault == Fault::Kind::Silent)
        return;
    if (fault == Fault::Kind::Drop || fault == Fault::Kind::HangUp) {
        // hangup closes the listening server, so no new connections come in, while other open
        // connections stay up.
        if (fault == Fault::Kind::HangUp)
            m_server->close();
        socket->disconnectFromHost();
        return;
    }
    if (fault == Fault::Kind::Oversized) {
        // A header with status 00 and no text, its end mark cut off, then the filler, so the
        // client never receives a complete reply.
        QByteArray header = replyBytes(request.command, {Success, QString()}).chopped(1);
        socket->write(header);
        for (qint64 left = m_config.fault.bytes; left > 0; left -= OversizedPieceBytes)
            socket->write(QByteArray(int(std::min(left, OversizedPieceBytes)), 'x'));
        return;
    }
    // answer runs even under a Status fault, so a matching password first logs the socket in.
    Answer reply = answer(socket, request);
    if (fault == Fault::Kind::Status) {
        reply.status = m_config.fault.status;
        reply.text = QStringLiteral("主機作業錯誤(%1)").arg(m_config.fault.status);
        // A refused login must leave the socket logged out, because answer has just logged it in.
        if (request.command == u"TCPCNT")
            m_loggedIn[socket] = false;
    }
    QByteArray bytesOut =
        replyBytes(fault == Fault::Kind::LowerCase ? request.command.toLower() : request.command, reply);
    // The whole reply is replaced by a fixed byte run that ends in the end mark. The login state
    // that answer set stays as it is.
    if (fault == Fault::Kind::Garbage)
        bytesOut = QByteArray("\x81\x40?\xff\xfe") + QByteArray(1, EndMark);
    // Both replies travel in one buffer and therefore in one write.
    if (fault == Fault::Kind::Twice)
        bytesOut += replyBytes(request.command, {Success, QStringLiteral("第二次回覆")});
    // The notice skips deliverInTurn and goes out at once. The reply follows AfterNoticeMs later.
    if (fault == Fault::Kind::ClosingFirst) {
        socket->write(replyBytes(QStringLiteral("TCPCLS"), {Success, QString()}));
        socket->flush();
    }
    // For example, slow=12 holds the reply for 12000 ms.
    const int delayMs = fault == Fault::Kind::Slow           ? m_config.fault.seconds * 1000
                        : fault == Fault::Kind::ClosingFirst ? AfterNoticeMs
                                                             : 0;
    deliverInTurn(socket, request.command, bytesOut, delayMs);
    // The same answer once more a while later, ahead of whatever is asked meanwhile.
    if (fault == Fault::Kind::Again)
        deliverInTurn(socket, request.command, bytesOut, m_config.fault.seconds * 1000);
    if (fault == Fault::Kind::Closing) {
        // The notice is written right away and is not queued behind a delayed reply.
        // disconnectFromHost lets bytes already written go out before it closes.
        socket->write(replyBytes(QStringLiteral("TCPCLS"), {Success, QString()}));
        socket->disconnectFromHost();
    }
}

void SimulatedHost::deliverInTurn(QTcpSocket* socket, const QString& command, const QByteArray& reply,
                                  int delayMs)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Example: reply A is delayed 12 s at t=0, so busyUntil becomes 12000. Reply B arrives at
    // t=1000 with no delay, so at = max(1000, 12000) = 12000, and B waits 11000 ms instead of
    // overtaking A.
    const qint64 at = std::max(now + delayMs, m_busyUntil.value(socket));
    m_busyUntil[socket] = at;
    // Nothing is pending and no delay was asked for, so the reply is written now.
    if (at <= now) {
        deliver(socket, command, reply);
        return;
    }
    QTimer::singleShot(int(at - now), socket,
                       [this, socket, command, reply] { deliver(socket, command, reply); });
}

void SimulatedHost::deliver(QTcpSocket* socket, const QString& command, QByteArray reply)
{
    // Chunks never passes through faultApplies, so its count does not limit it; it splits every
    // reply to the matching command.
    const bool chunked = m_config.fault.kind == Fault::Kind::Chunks && m_config.fault.chunks > 1 &&
                         (m_config.fault.command.isEmpty() || m_config.fault.command == command);
    if (!chunked) {
        socket->write(reply);
        socket->flush();
        return;
    }
    // Equal pieces a little apart, so that each arrives on its own; a cut may fall inside a
    // double-byte character.
    const qsizetype piece = std::max<qsizetype>(1, reply.size() / m_config.fault.chunks);
    int delay = 0;
    for (qsizetype at = 0; at < reply.size(); at += piece, delay += ChunkGapMs) {
        const QByteArray part = reply.mid(at, piece);
        QTimer::singleShot(delay, socket, [socket, part] {
            socket->write(part);
            socket->flush();
        });
    }
}

bool SimulatedHost::faultApplies(const QString& command)
{
    const Fault& fault = m_config.fault;
    if (fault.kind == Fault::Kind::None || fault.kind == Fault::Kind::Chunks)
        return false;
    if (!fault.command.isEmpty() && fault.command != command)
        return false;
    // The played count is shared by all connections: with count=2, only the first two matching
    // requests on the whole host get the fault.
    if (fault.count >= 0 && m_faultsPlayed >= fault.count)
        return false;
    ++m_faultsPlayed;
    return true;
}

SimulatedHost::Answer SimulatedHost::answer(QTcpSocket* socket, const Request& request)
{
    // The prefix is checked before the login, so a wrong prefix answers 98 even to TCPCNT.
    if (request.prefix != m_prefix)
        return {QStringLiteral("98"), QStringLiteral("系統代碼錯誤")};
    if (request.command == u"TCPCNT")
        return login(socket, request);
    // A socket that never tried to log in reads as false.
    if (!m_loggedIn.value(socket))
        return {QStringLiteral("97"), QStringLiteral("尚未登入")};
    if (m_config.profile == 0 && request.command == u"DLMENU")
        return menu();
    if (m_config.profile == 0 && request.command == u"UPDPOD")
        return order(request);
    if (m_config.profile == 1 && request.command == u"SELECT")
        return select(request);
    return {QStringLiteral("99"), QStringLiteral("不支援的指令 ") + request.command};
}

SimulatedHost::Answer SimulatedHost::login(QTcpSocket* socket, const Request& request)
{
    // The comparison is exact. A failed attempt also logs out a socket that was logged in before.
    const bool accepted = request.payload == m_config.password;
    m_loggedIn[socket] = accepted;
    if (!accepted)
        return {QStringLiteral("01"), QStringLiteral("登入密碼錯誤")};
    return {Success, QString()};
}

SimulatedHost::Answer SimulatedHost::menu() const
{
    // The file is read again on every request, so changes to it show without a restart.
    QFile file(m_config.cataloguePath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("10"), QStringLiteral("總部產品資料無法讀取")};
    QStringList records;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            records.append(QString(line).remove(u'\r').replace(u';', u' '));
    }
    // The heading is the first record; the count closes the list.
    return {Success, records.join(u';') + QStringLiteral(";RECORD_%1").arg(records.size() - 1)};
}

SimulatedHost::Answer SimulatedHost::order(const Request& request) const
{
    // The first record holds three tab-separated cells: store code, order date and batch label,
    // which is a minus sign and one to three digits.
    const QStringList header = request.payload.section(u';', 0, 0).split(u'\t');
    static const QRegularExpression storeForm(QStringLiteral("^[A-Za-z0-9]{1,12}$"));
    static const QRegularExpression labelForm(QStringLiteral("^-[0-9]{1,3}$"));
    if (header.size() != 3 || !storeForm.match(header[0]).hasMatch() ||
        !labelForm.match(header[2]).hasMatch())
        return {QStringLiteral("20"), QStringLiteral("訂單表頭錯誤")};
    const QDate date = QDate::fromString(header[1], QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        return {QStringLiteral("21"), QStringLiteral("訂貨日期錯誤")};
    // The records after the header are the items; empty records are skipped and are not counted.
    const QStringList items = request.payload.section(u';', 1).split(u';', Qt::SkipEmptyParts);
    if (!m_config.ordersDir.isEmpty()) {
        // The folder is created when missing. A batch sent again with the same store, date and
        // label overwrites its file.
        QDir().mkpath(m_config.ordersDir);
        QFile file(QDir(m_config.ordersDir)
                       .filePath(header[0] + u'_' + date.toString(QStringLiteral("yyyyMMdd")) + header[2] +
                                 QStringLiteral(".txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(platform::toAnsi(request.payload)) < 0)
            return {QStringLiteral("22"), QStringLiteral("訂單無法存檔")};
    }
    // mid(1) drops the minus sign of the label, so "-2" reads "2".
    return {Success, QStringLiteral("總部已收到 %1 %2 第%3批 共%4項")
                         .arg(header[0], header[1], header[2].mid(1))
                         .arg(items.size())};
}

SimulatedHost::Answer SimulatedHost::select(const Request& request) const
{
    const QString sql = request.payload.trimmed();
    // One read-only statement: a query, nothing after it.
    if (!sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) || sql.contains(u';'))
        return {QStringLiteral("30"), QStringLiteral("只接受查詢指令")};
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("hostsim"));
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(sql))
        return {QStringLiteral("31"), QStringLiteral("查詢失敗: ") + recordCell(query.lastError().text())};
    const QSqlRecord fields = query.record();
    QStringList names;
    for (int i = 0; i < fields.count(); ++i)
        names.append(recordCell(fields.fieldName(i)));
    // The field names come first, then a record naming the driver, then one record per row; the
    // row count closes the list.
    QStringList records{names.join(u'\t'), QStringLiteral("DBType_") + db.driverName()};
    int count = 0;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < fields.count(); ++i)
            cells.append(recordCell(query.value(i).toString()));
        records.append(cells.join(u'\t'));
        ++count;
    }
    return {Success, records.join(u';') + QStringLiteral(";RECORD_%1").arg(count)};
}

QByteArray SimulatedHost::replyBytes(const QString& command, const Answer& answer) const
{
    // Layout: the prefix, the command padded or cut to 6, the status padded or cut to 2 with '0'
    // on the right (so "7" becomes "70"), six zeros, then the text.
    QByteArray bytes = platform::toAnsi(QString(m_prefix + command.leftJustified(6, u' ', true) +
                                                answer.status.leftJustified(2, u'0', true) +
                                                QStringLiteral("000000") + answer.text));
    bytes.append(EndMark);
    return bytes;
}

} // namespace hostsim
