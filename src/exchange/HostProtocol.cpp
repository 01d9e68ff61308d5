/*
 * Builds requests and order segments as store-code-page bytes, reads a reply's fixed-position
 * header, and splits row-carrying replies into field lists for a grid. ReplyFramer collects raw
 * socket bytes and hands out one reply for each end mark. parseReply then decodes that reply as a
 * whole. splitRecords cuts its text into records and fields, and addRecords appends those rows to
 * a grid.
 */
#include "exchange/HostProtocol.h"

#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"

#include <cmath>

namespace exchange::protocol {

namespace {

constexpr QChar RecordSeparator = u';';
constexpr QChar FieldSeparator = u'\t';
const QString NotDataMark = QStringLiteral("DBType_");
const QString CountMark = QStringLiteral("RECORD_");

// The header layout after the 4-character system prefix is: command at 4–9, status at 10–11, a
// 6-character number at 12–17, and text from 18. For example, "JVX UPDPOD00000012..." gives
// command "UPDPOD", status "00", number field "000012" and the text after it.
constexpr qsizetype CommandAt = 4;
constexpr qsizetype CommandLength = 6;
constexpr qsizetype StatusAt = 10;
constexpr qsizetype StatusLength = 2;
constexpr qsizetype NumberAt = 12;
constexpr qsizetype NumberLength = 6;
constexpr qsizetype TextAt = 18;

} // namespace

QByteArray request(const QString& prefix, const QString& commandWord, const QString& flags,
                   const QString& payload)
{
    // The whole request is assembled as one QString before it is converted to the store code page
    // once.
    QByteArray bytes = platform::toAnsi(QString(prefix + commandWord + flags + payload));
    bytes.append(EndMark);
    return bytes;
}

QByteArray orderHeaderSegment(const QString& storeCode, const QString& orderDate, const QString& batchLabel)
{
    return platform::toAnsi(QString(JvxPrefix + command::Order + Success + storeCode + FieldSeparator +
                                    orderDate + FieldSeparator + batchLabel + RecordSeparator));
}

QByteArray orderItemSegment(const QStringList& fields)
{
    return platform::toAnsi(QString(fields.join(FieldSeparator) + RecordSeparator));
}

Reply parseReply(QByteArrayView bytes)
{
    const QString whole = platform::fromAnsi(bytes);
    Reply reply;
    reply.command = whole.mid(CommandAt, CommandLength);
    reply.status = whole.mid(StatusAt, StatusLength);
    // mid stops at the end of the text, so a reply shorter than the header gives empty fields.
    const double number = order::leadingNumber(QStringView(whole).mid(NumberAt, NumberLength));
    // Nothing reads meaning from the number: a value that is no 32-bit integer counts as 0.
    reply.number = std::isfinite(number) && std::fabs(number) <= 2147483647.0
                       ? static_cast<qint32>(std::lround(number))
                       : 0;
    reply.text = whole.mid(TextAt);
    return reply;
}

std::optional<QByteArray> ReplyFramer::next()
{
    // The end mark is searched in raw bytes before decoding; this is sound because that byte never
    // occurs inside a Big5 character.
    const qsizetype end = m_pending.indexOf(EndMark);
    if (end < 0)
        return std::nullopt;
    QByteArray reply = m_pending.left(end);
    // Removes the reply together with its end mark, leaving any bytes of the next reply at the
    // front.
    m_pending.remove(0, end + 1);
    return reply;
}

namespace {

// A record's fields, each a text of its own: what a grid row keeps.
QStringList recordFields(QStringView record, int columns)
{
    QStringList fields;
    fields.reserve(columns);
    qsizetype from = 0;
    // Each TAB closes a field, and the tail after the last TAB is the final field: "a" gives one
    // field, "a\tb\t" gives "a", "b" and "".
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i] == FieldSeparator) {
            fields << record.sliced(from, i - from).toString();
            from = i + 1;
        }
    }
    fields << record.sliced(from).toString();
    return fields;
}

} // namespace

// The reply is taken apart in place: a product list holds thousands of records, and only the
// fields are kept.
Records splitRecords(const QString& text, bool keepFirst)
{
    Records records;
    const QStringView whole(text);
    qsizetype start = 0;
    for (bool first = true;; first = false) {
        // Each element runs to the next ";" or, when none is left, to the end of the text.
        const qsizetype end = whole.indexOf(RecordSeparator, start);
        const bool last = end < 0;
        const QStringView element = whole.sliced(start, (last ? whole.size() : end) - start);
        if (first)
            records.columns = int(element.count(FieldSeparator)) + 1;
        // An element starting "DBType_" is skipped anywhere, while one starting "RECORD_" is
        // skipped only as the last element.
        const bool notData = element.startsWith(NotDataMark) || (last && element.startsWith(CountMark));
        if ((keepFirst || !first) && !notData)
            records.rows.append(recordFields(element, records.columns));
        if (last)
            break;
        start = end + 1;
    }
    return records;
}

void addRecords(platform::FlexGrid& grid, const Records& records)
{
    // Redraw stays off while the rows are added and comes back when redrawOff leaves scope.
    const platform::RedrawOff redrawOff(grid);
    grid.setCols(records.columns);
    for (const QStringList& fields : records.rows)
        grid.addItem(fields);
}

} // namespace exchange::protocol
