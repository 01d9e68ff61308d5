/*
 * Tests the host protocol layer without a socket. ReplyFramer cuts a byte stream into replies at
 * the 0x03 end mark, parseReply reads a reply's command, status, number and text, splitRecords and
 * addRecords turn a reply text into grid rows, and the request builders produce the exact bytes
 * sent. Each test is data-driven, so every row feeds its chunks or text through the same calls:
 * append, next until it yields nothing, then parseReply.
 */
#include "exchange/HostProtocol.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"

#include <QtTest>

using namespace exchange::protocol;

namespace {

// Converts text to the store code page, the same conversion the program applies to what it sends.
QByteArray big5(const QString& text)
{
    return platform::toAnsi(text);
}

// The end mark that closes each request and each reply.
const QByteArray Etx(1, '\x03');

// One parsed reply as a test row expects it; number is what the eight-digit field after the status
// is read as.
struct Expected {
    QString command;
    QString status;
    qint32 number;
    QString text;
};

} // namespace

// Needed so QTest data columns can hold these list types.
Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(QList<Expected>)

class TestHostProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framingAndHeader_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<Expected>>("replies");
        QTest::addColumn<QByteArray>("pending");

        // The header laid out by this row: a four-byte prefix, a six-byte command, a two-byte
        // status and the eight digits 00000002, read as 2, then the text up to the end mark.
        const QByteArray menu = "JVX DLMENU00000002" + big5(u"類別\t吐司;許功蓋\t酥餅"_qs) + Etx;
        const Expected menuReply{u"DLMENU"_qs, u"00"_qs, 2, u"類別\t吐司;許功蓋\t酥餅"_qs};
        // Chunks of 7, 15 and the rest cut through the prefix and the number field; the reply may
        // come out only once, after the end mark arrives.
        QTest::newRow("one reply in three chunks")
            << QList<QByteArray>{menu.left(7), menu.mid(7, 15), menu.mid(22)} << QList<Expected>{menuReply}
            << QByteArray();

        // 許 is b3 5c: the cut falls between the two bytes of a character whose trail byte is "\".
        const qsizetype cut = menu.indexOf(big5(u"許"_qs)) + 1;
        // The framer must neither cut nor act on that trail byte.
        QTest::newRow("chunk ends inside a Big5 character")
            << QList<QByteArray>{menu.left(cut), menu.mid(cut)} << QList<Expected>{menuReply} << QByteArray();

        // Bytes after the end mark stay pending as the start of the next reply.
        QTest::newRow("a reply and the start of the next")
            << QList<QByteArray>{"JVX UPDPOD00000000" + big5(u"已收到"_qs) + Etx + "JVX UPD"}
            << QList<Expected>{{u"UPDPOD"_qs, u"00"_qs, 0, u"已收到"_qs}} << QByteArray("JVX UPD");

        QTest::newRow("the next reply completed by the following chunk")
            << QList<QByteArray>{"JVX TCPCNT00000000" + Etx + "JVX TCP", "CLS00000000" + Etx}
            << QList<Expected>{{u"TCPCNT"_qs, u"00"_qs, 0, QString()}, {u"TCPCLS"_qs, u"00"_qs, 0, QString()}}
            << QByteArray();

        QTest::newRow("two whole replies in one chunk")
            << QList<QByteArray>{"JVX UPDPOD00000001a" + Etx + "JVX TCPCLS00000000" + Etx}
            << QList<Expected>{{u"UPDPOD"_qs, u"00"_qs, 1, u"a"_qs}, {u"TCPCLS"_qs, u"00"_qs, 0, QString()}}
            << QByteArray();

        // The command word is kept exactly as received, lower case included.
        QTest::newRow("lower-case command word")
            << QList<QByteArray>{"JVX tcpcnt00000000" + Etx}
            << QList<Expected>{{u"tcpcnt"_qs, u"00"_qs, 0, QString()}} << QByteArray();

        QTest::newRow("failure status with text")
            << QList<QByteArray>{"JVX TCPCNT01000000" + big5(u"登入密碼錯誤"_qs) + Etx}
            << QList<Expected>{{u"TCPCNT"_qs, u"01"_qs, 0, u"登入密碼錯誤"_qs}} << QByteArray();

        QTest::newRow("failure status without text")
            << QList<QByteArray>{"JVX DLMENU99000000" + Etx}
            << QList<Expected>{{u"DLMENU"_qs, u"99"_qs, 0, QString()}} << QByteArray();

        // Twelve bytes reach only the end of the status: the missing number reads as 0 and the
        // missing text as empty.
        QTest::newRow("12-byte reply: empty text, number 0")
            << QList<QByteArray>{"JVX TCPCNT00" + Etx}
            << QList<Expected>{{u"TCPCNT"_qs, u"00"_qs, 0, QString()}} << QByteArray();

        // Shorter than command plus status: the command is whatever follows the prefix, and the
        // status is empty.
        QTest::newRow("reply shorter than its header")
            << QList<QByteArray>{"JVX TC" + Etx} << QList<Expected>{{u"TC"_qs, QString(), 0, QString()}}
            << QByteArray();

        // Digits are read up to the first non-digit, so 0012x456 gives 12.
        QTest::newRow("number field with letters")
            << QList<QByteArray>{"JVX SELECT0012x456" + Etx}
            << QList<Expected>{{u"SELECT"_qs, u"00"_qs, 12, QString()}} << QByteArray();

        // With no end mark, next yields nothing, and both chunks stay pending, joined.
        QTest::newRow("no end mark yet") << QList<QByteArray>{"JVX DLMENU00", "000000abc"}
                                         << QList<Expected>{} << QByteArray("JVX DLMENU00000000abc");
    }

    void framingAndHeader()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<Expected>, replies);
        QFETCH(QByteArray, pending);

        ReplyFramer framer;
        QList<Reply> parsed;
        for (const QByteArray& chunk : chunks) {
            framer.append(chunk);
            // next is drained after every chunk, so a chunk holding two replies yields both.
            while (const std::optional<QByteArray> reply = framer.next())
                parsed.append(parseReply(*reply));
        }
        QCOMPARE(parsed.size(), replies.size());
        for (qsizetype i = 0; i < replies.size(); ++i) {
            QCOMPARE(parsed[i].command, replies[i].command);
            QCOMPARE(parsed[i].status, replies[i].status);
            QCOMPARE(parsed[i].number, replies[i].number);
            QCOMPARE(parsed[i].text, replies[i].text);
        }
        // What is left after the last chunk must equal the expected unfinished bytes.
        QCOMPARE(framer.pending(), pending);
    }

    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepFirst");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("rows");

        // Records are separated by ';' and fields by tab; the first record holds the column names.
        const QString threeAndCount = u"名稱\t數量;吐司\t3;蛋糕\t5;RECORD_2"_qs;
        // keepFirst false drops the name record, the trailing RECORD_ count record is dropped in
        // either case, and columns comes out as 2.
        QTest::newRow("first record skipped, RECORD_ last")
            << threeAndCount << false << 2 << QStringList{u"吐司\t3"_qs, u"蛋糕\t5"_qs};
        QTest::newRow("first record kept, RECORD_ last")
            << threeAndCount << true << 2 << QStringList{u"名稱\t數量"_qs, u"吐司\t3"_qs, u"蛋糕\t5"_qs};
        // A DBType_ record is dropped even in the middle of the text.
        QTest::newRow("DBType_ in the middle")
            << u"a\tb\tc;DBType_SQLite;x\ty\tz"_qs << true << 3 << QStringList{u"a\tb\tc"_qs, u"x\ty\tz"_qs};
        // RECORD_ is dropped only as the last record; anywhere else it is an ordinary row.
        QTest::newRow("RECORD_ not last is a row")
            << u"a\tb;RECORD_1;c\td"_qs << true << 2 << QStringList{u"a\tb"_qs, u"RECORD_1"_qs, u"c\td"_qs};
        // A trailing separator leaves one empty record, which is kept as a row.
        QTest::newRow("trailing separator gives an empty last record")
            << u"a\tb;c\td;"_qs << true << 2 << QStringList{u"a\tb"_qs, u"c\td"_qs, QString()};
        QTest::newRow("one record only")
            << u"類別編號\t類別;RECORD_0"_qs << true << 2 << QStringList{u"類別編號\t類別"_qs};
        // Trail bytes equal to 0x5C must survive the round trip through the code page without
        // splitting or changing a field.
        QTest::newRow("Big5 text whose bytes hold 0x5C")
            << u"許功蓋\t餅;淚\t珮"_qs << true << 2 << QStringList{u"許功蓋\t餅"_qs, u"淚\t珮"_qs};
    }

    void records()
    {
        QFETCH(QString, text);
        QFETCH(bool, keepFirst);
        QFETCH(int, columns);
        QFETCH(QStringList, rows);

        // Through the wire and back, as a reply text arrives.
        const QString received =
            parseReply(QByteArray(QByteArray("JVX SELECT00000000") + platform::toAnsi(text))).text;
        const Records records = splitRecords(received, keepFirst);
        QCOMPARE(records.columns, columns);
        QStringList joined;
        for (const QStringList& fields : records.rows)
            joined << fields.join(u'\t');
        QCOMPARE(joined, rows);

        platform::FlexGrid grid;
        // Row 0 stands for the heading, so records are added from row 1 and the grid ends with one
        // more row per record.
        grid.setRows(1);
        addRecords(grid, records);
        QCOMPARE(grid.cols(), columns);
        QCOMPARE(grid.rows(), 1 + int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns; ++c)
                QCOMPARE(grid.textMatrix(1 + r, c), rows[r].section(u'\t', c, c));
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");

        // request joins prefix, command, status and text, then adds the end mark; the prefix is
        // passed whole, trailing space included.
        QTest::newRow("login") << request(u"JVX "_qs, u"TCPCNT"_qs, u"00"_qs, u"4826"_qs)
                               << QByteArray("JVX TCPCNT004826\x03");
        // Without text, the frame ends right after the status.
        QTest::newRow("product list")
            << request(u"JVX "_qs, u"DLMENU"_qs, u"00"_qs) << QByteArray("JVX DLMENU00\x03");
        // The text is converted to the code page, here to the two bytes the earlier comment gives
        // for 許.
        QTest::newRow("query in the store code page")
            << request(u"RU35"_qs, u"SELECT"_qs, u"00"_qs, u"Select 許 From T"_qs)
            << QByteArray("RU35SELECT00Select \xb3\x5c From T\x03");
        // UPDPOD prefix and status, then store code, date and batch label separated by tabs, ended
        // by ';' and with no end mark.
        QTest::newRow("order header segment") << orderHeaderSegment(u"001"_qs, u"2024/03/05"_qs, u"-1"_qs)
                                              << QByteArray("JVX UPDPOD00001\t2024/03/05\t-1;");
        // The fields in the given order, tab-separated, converted to the code page and ended by
        // ';'.
        QTest::newRow("order item segment")
            << orderItemSegment({u"10"_qs, u"吐司"_qs, u"許功"_qs, u"3.5"_qs, u"售價"_qs, u"50"_qs, u"A1"_qs,
                                 u"01"_qs, u"001"_qs})
            << QByteArray("10\t\xa6\x52\xa5\x71\t\xb3\x5c\xa5\x5c\t3.5\t\xb0\xe2\xbb\xf9\t50\tA1\t01\t001;");
    }

    void requests()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
    }
};

QTEST_MAIN(TestHostProtocol)
#include "tst_hostprotocol.moc"
