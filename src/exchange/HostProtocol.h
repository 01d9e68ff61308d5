#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class FlexGrid;
}

// The head-office and store-system command protocol as bytes and texts, without a socket:
// building requests, cutting the byte stream into replies at the end mark, reading a reply's
// header, and the record form of the replies that carry rows.
namespace exchange::protocol {

// Ends every request and every reply. The byte never occurs inside a Big5 character.
inline constexpr char EndMark = '\x03';

// The system prefixes of the two services.
inline const QString JvxPrefix = QStringLiteral("JVX ");
inline const QString Ru35Prefix = QStringLiteral("RU35");

namespace command {
inline const QString Login = QStringLiteral("TCPCNT");
inline const QString Menu = QStringLiteral("DLMENU");
inline const QString Order = QStringLiteral("UPDPOD");
inline const QString Select = QStringLiteral("SELECT");
inline const QString Closing = QStringLiteral("TCPCLS");
} // namespace command

// "00" opens every request and means success in a reply.
inline const QString Success = QStringLiteral("00");

// Prefix, command word, flags and payload in the store code page, then the end mark.
QByteArray request(const QString& prefix, const QString& commandWord, const QString& flags,
                   const QString& payload = {});

// The pieces of an order batch, written one by one: the header segment (request header,
// store code, order date, batch label) and one item segment per ordered product.
QByteArray orderHeaderSegment(const QString& storeCode, const QString& orderDate, const QString& batchLabel);
QByteArray orderItemSegment(const QStringList& fields);

// One reply, decoded as a whole from the store code page. The header is read the way text
// functions read a short text: missing characters give empty text and the number 0.
struct Reply {
    QString command; // 6 characters at 4
    QString status;  // 2 characters at 10; "00" is success
    qint32 number = 0;
    QString text; // everything after the 18-character header
};
Reply parseReply(QByteArrayView bytes);

// Cuts the arriving byte stream into replies. A reply may come in several chunks and a chunk
// may end inside a double-byte character or hold the start of the next reply; bytes after an
// end mark are kept for the next reply, so nothing that arrived is lost.
class ReplyFramer {
public:
    void append(QByteArrayView chunk) { m_pending.append(chunk); }
    // The next whole reply (without its end mark), or nothing while none is complete.
    std::optional<QByteArray> next();
    const QByteArray& pending() const { return m_pending; }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

// The record form: records separated by ";", fields by TAB. The first record fixes the
// number of columns; elements starting "DBType_" are never data, nor is a last element
// starting "RECORD_". `keepFirst` says whether the first record is a row too.
struct Records {
    int columns = 0;
    QList<QStringList> rows; // each record's fields: its TAB-separated parts
};
Records splitRecords(const QString& text, bool keepFirst);

// Sets the grid's column count from the records and adds their rows after the rows it has.
void addRecords(platform::FlexGrid& grid, const Records& records);

} // namespace exchange::protocol
