#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// The store code page is what ICU's converter makes of it, byte for byte: each conversion is
// compared with the converter's own, over every byte, every double-byte code and every UTF-16
// code unit, each between plain text as it stands in a file or a reply.
class TestAnsiCodec : public QObject {
    Q_OBJECT

private:
    static QString converterDecode(QByteArrayView bytes)
    {
        QStringDecoder decoder(platform::ansiCodePageName().toLatin1().constData());
        return decoder.decode(bytes);
    }
    static QByteArray converterEncode(QStringView text)
    {
        QStringEncoder encoder(platform::ansiCodePageName().toLatin1().constData());
        return encoder.encode(text);
    }

private Q_SLOTS:
    void everyByteAndCodeReadsAsTheConverterReadsIt()
    {
        for (int first = 0; first < 256; ++first) {
            const char alone[] = {'a', char(first), 'z'};
            QCOMPARE(platform::fromAnsi(QByteArrayView(alone, 3)), converterDecode(QByteArrayView(alone, 3)));
            // A lead byte at the end reads as it reads before a line end, instead of vanishing.
            const char last[] = {'a', char(first)};
            const char beforeLineEnd[] = {'a', char(first), '\n'};
            QCOMPARE(platform::fromAnsi(QByteArrayView(last, 2)),
                     converterDecode(QByteArrayView(beforeLineEnd, 3)).chopped(1));
            if (first < 0x80)
                continue;
            for (int second = 0; second < 256; ++second) {
                const char code[] = {'a', char(first), char(second), 'z'};
                const QByteArrayView bytes(code, 4);
                if (platform::fromAnsi(bytes) != converterDecode(bytes))
                    QFAIL(qPrintable(
                        QStringLiteral("bytes %1 %2 read otherwise").arg(first, 2, 16).arg(second, 2, 16)));
            }
        }
    }

    void everyCharacterIsWrittenAsTheConverterWritesIt()
    {
        for (int unit = 0; unit < 0x10000; ++unit) {
            const char16_t text[] = {u'a', char16_t(unit), u'z'};
            const QStringView view(text, 3);
            if (platform::toAnsi(view) != converterEncode(view))
                QFAIL(
                    qPrintable(QStringLiteral("U+%1 written otherwise").arg(unit, 4, 16, QLatin1Char('0'))));
        }
    }

    // Written, then read back.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("ASCII with controls")
            << u"Qty\t3\r\n;x"_qs << QByteArray("Qty\t3\r\n;x") << u"Qty\t3\r\n;x"_qs;
        QTest::newRow("second byte 0x5C")
            << u"許功蓋"_qs << QByteArray("\xb3\x5c\xa5\x5c\xbb\x5c") << u"許功蓋"_qs;
        QTest::newRow("euro") << u"€"_qs << QByteArray("\xa3\xe1") << u"€"_qs;
        QTest::newRow("a character the code page lacks") << u"a😀b"_qs << QByteArray("a?b") << u"a?b"_qs;
        QTest::newRow("empty") << QString() << QByteArray() << QString();
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readBack);
        QCOMPARE(platform::toAnsi(text), bytes);
        QCOMPARE(platform::fromAnsi(bytes), readBack);
    }
};

QTEST_MAIN(TestAnsiCodec)
#include "tst_ansicodec.moc"
