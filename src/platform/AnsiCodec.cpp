#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace platform {

namespace {

QByteArray converterName()
{
    return ansiCodePageName().toLatin1();
}

QByteArray icuEncode(QStringView text)
{
    QStringEncoder encoder(converterName().constData());
    return encoder.encode(text);
}

// The converter keeps a lead byte at the very end back for a trail byte that never comes, and
// the byte vanishes; followed by a line feed, which is no trail byte, it reads as the replacement
// character, as it does anywhere else in a text. So a line reads the same whether or not a line
// end follows it.
QString icuDecode(QByteArrayView bytes)
{
    QStringDecoder decoder(converterName().constData());
    if (bytes.isEmpty() || static_cast<unsigned char>(bytes.back()) < 0x80)
        return decoder.decode(bytes);
    QString text = decoder.decode(bytes.toByteArray() + '\n');
    text.chop(1);
    return text;
}

// The code page as two tables read off the converter once, so that product files and replies of
// hundreds of kilobytes are converted with a lookup per character. Only what the converter says
// both ways is in them: one character per byte below 0x80, one per well-formed double-byte
// code, and back to exactly those bytes. Anything else (an unassigned code, a lone lead byte,
// a character the code page lacks or writes elsewhere) sends the whole text to the converter,
// so that every text converts exactly as the converter converts it.
class CodePageTables {
public:
    CodePageTables()
    {
        m_toUnicode.fill(NoChar);
        m_fromUnicode.fill(NoCode);
        // Stateless: each conversion below stands alone, so one converter serves them all.
        const QByteArray name = converterName();
        Converters converters{QStringDecoder(name.constData(), QStringConverter::Flag::Stateless),
                              QStringEncoder(name.constData(), QStringConverter::Flag::Stateless)};
        readSingleBytes(converters);
        readDoubleByteCodes(converters);
    }

    // False when some byte needs the converter.
    bool decode(QByteArrayView bytes, QString& text) const
    {
        text.resize(bytes.size());
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype size = bytes.size();
        qsizetype written = 0;
        for (qsizetype i = 0; i < size; ++i) {
            char16_t ch = NoChar;
            if (in[i] < SingleBytes)
                ch = m_toUnicode[in[i]];
            else if (in[i] >= FirstLead && in[i] <= LastLead && i + 1 < size) {
                ch = m_toUnicode[pairCode(in[i], in[i + 1])];
                ++i;
            }
            if (ch == NoChar)
                return false;
            out[written++] = ch;
        }
        text.truncate(written);
        return true;
    }

    // False when some character needs the converter.
    bool encode(QStringView text, QByteArray& bytes) const
    {
        bytes.resize(2 * text.size());
        auto* out = reinterpret_cast<unsigned char*>(bytes.data());
        qsizetype written = 0;
        for (const QChar ch : text) {
            const quint16 code = m_fromUnicode[ch.unicode()];
            if (code == NoCode)
                return false;
            if (code < SingleBytes) {
                out[written++] = static_cast<unsigned char>(code);
            } else {
                out[written++] = static_cast<unsigned char>(code >> 8);
                out[written++] = static_cast<unsigned char>(code & 0xFF);
            }
        }
        bytes.truncate(written);
        return true;
    }

private:
    static constexpr int SingleBytes = 0x80;
    static constexpr int FirstLead = 0x81;
    static constexpr int LastLead = 0xFE;
    static constexpr int FirstTrail = 0x40;
    static constexpr int LastTrail = 0xFE;
    static constexpr char16_t NoChar = 0xFFFF; // a noncharacter: no code page code means it
    static constexpr quint16 NoCode = 0xFFFF;  // no lead byte 0xFF: no character has it
    static constexpr char16_t Replacement = 0xFFFD;

    static int pairCode(int lead, int trail) { return (lead << 8) | trail; }

    void learn(int code, QChar ch)
    {
        if (ch.isSurrogate() || ch == QChar(Replacement) || ch == QChar(NoChar))
            return;
        m_toUnicode[size_t(code)] = ch.unicode();
        // The way back, until confirmWrittenBack finds that the converter writes it otherwise.
        m_fromUnicode[ch.unicode()] = quint16(code);
    }

    struct Converters {
        QStringDecoder decoder;
        QStringEncoder encoder;
    };

    void readSingleBytes(Converters& converters)
    {
        QByteArray bytes(SingleBytes, Qt::Uninitialized);
        for (int b = 0; b < SingleBytes; ++b)
            bytes[b] = char(b);
        const QString text = converters.decoder.decode(bytes);
        if (text.size() != SingleBytes)
            return;
        for (int b = 0; b < SingleBytes; ++b)
            learn(b, text[b]);
        confirmWrittenBack(converters, text, bytes);
    }

    // Every double-byte code in one conversion, each code on a line of its own: a code the
    // converter reads as one character is learnt; an unassigned code or a trail byte that is no
    // trail byte reads as more (or as the replacement character) and is left to the converter,
    // as are codes outside the trail byte range. A line feed is no trail byte, so it ends each
    // code unmistakably.
    void readDoubleByteCodes(Converters& converters)
    {
        constexpr char LineFeed = '\n';
        constexpr int CodesPerLead = LastTrail - FirstTrail + 1;
        constexpr int Codes = (LastLead - FirstLead + 1) * CodesPerLead;
        QByteArray bytes(3 * Codes, Qt::Uninitialized);
        char* out = bytes.data();
        for (int lead = FirstLead; lead <= LastLead; ++lead) {
            for (int trail = FirstTrail; trail <= LastTrail; ++trail) {
                *out++ = char(lead);
                *out++ = char(trail);
                *out++ = LineFeed;
            }
        }
        const QString decoded = converters.decoder.decode(bytes);
        const QStringView text(decoded);
        if (text.count(QLatin1Char(LineFeed)) != Codes)
            return; // never seen: every double-byte code is then left to the converter
        qsizetype at = 0;
        for (int lead = FirstLead; lead <= LastLead; ++lead) {
            for (int trail = FirstTrail; trail <= LastTrail; ++trail) {
                qsizetype end = at;
                while (text[end] != QLatin1Char(LineFeed))
                    ++end;
                if (end - at == 1)
                    learn(pairCode(lead, trail), text[at]);
                at = end + 1;
            }
            confirmLeadRow(converters, lead);
        }
    }

    // The characters learnt from one lead byte written back in one conversion.
    void confirmLeadRow(Converters& converters, int lead)
    {
        QString learnt;
        QByteArray codes;
        learnt.reserve(LastTrail - FirstTrail + 1);
        codes.reserve(2 * (LastTrail - FirstTrail + 1));
        for (int trail = FirstTrail; trail <= LastTrail; ++trail) {
            const char16_t ch = m_toUnicode[size_t(pairCode(lead, trail))];
            if (ch != NoChar) {
                learnt.append(QChar(ch));
                codes.append(char(lead)).append(char(trail));
            }
        }
        confirmWrittenBack(converters, learnt, codes);
    }

    // Keeps the way back only for characters the converter writes as the codes they were read
    // from: a code read as a character that is written otherwise (or not at all) goes to the
    // converter when written.
    void confirmWrittenBack(Converters& converters, const QString& text, const QByteArray& codes)
    {
        if (converters.encoder.encode(text) == codes)
            return;
        qsizetype at = 0;
        for (const QChar ch : text) {
            const bool doubleByte = static_cast<unsigned char>(codes[at]) >= SingleBytes;
            const QByteArrayView code = QByteArrayView(codes).sliced(at, doubleByte ? 2 : 1);
            if (QByteArray(converters.encoder.encode(QStringView(&ch, 1))) != code)
                m_fromUnicode[ch.unicode()] = NoCode;
            at += code.size();
        }
    }

    std::array<char16_t, 0x10000> m_toUnicode;  // by byte, or by lead byte << 8 | trail byte
    std::array<quint16, 0x10000> m_fromUnicode; // by UTF-16 code unit
};

const CodePageTables& tables()
{
    static const CodePageTables made;
    return made;
}

} // namespace

// ICU's "windows-950" keeps the ETEN extensions and the euro; its "CP950" would lose characters.
QString ansiCodePageName()
{
    return QStringLiteral("windows-950");
}

QByteArray toAnsi(QStringView text)
{
    QByteArray bytes;
    if (tables().encode(text, bytes))
        return bytes;
    return icuEncode(text);
}

QString fromAnsi(QByteArrayView bytes)
{
    QString text;
    if (tables().decode(bytes, text))
        return text;
    return icuDecode(bytes);
}

std::optional<QString> fromAnsiExact(QByteArrayView bytes)
{
    QString text;
    if (tables().decode(bytes, text))
        return text;
    // The line feed makes a lead byte at the very end an error instead of a byte held back.
    QStringDecoder decoder(converterName().constData());
    text = decoder.decode(bytes.toByteArray() + '\n');
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    text.chop(1);
    return text;
}

int ansiCode(QStringView character)
{
    const QByteArray bytes = toAnsi(character);
    if (bytes.isEmpty())
        return 0;
    if (bytes.size() == 1)
        return static_cast<unsigned char>(bytes[0]);
    return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
}

QString ansiChar(int code)
{
    QByteArray bytes;
    if (code > 0xFF)
        bytes.append(static_cast<char>((code >> 8) & 0xFF));
    bytes.append(static_cast<char>(code & 0xFF));
    QStringDecoder decoder(converterName().constData());
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace platform
