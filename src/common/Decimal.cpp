/*
 * Implements a fixed-point decimal held as a signed 64-bit count of units and a power-of-ten
 * scale, read from text and added or subtracted without rounding. Text is first tried as a plain
 * number of at most 18 digits read in place; otherwise leadingNumberText strips blanks and cuts
 * out the leading signed number with any exponent, which fromLeadingNumber then scales. Results
 * pass through normalised, which drops trailing fraction zeros so that equal values share one
 * form. Any overflow throws a RuntimeError. toString reuses cached texts for small whole numbers.
 */
#include "common/Decimal.h"

#include "platform/RuntimeError.h"

#include <cmath>
#include <utility>
#include <vector>

namespace common {

namespace {

constexpr long Overflow = 6;
constexpr int MaxScale = 18;
constexpr int MaxPlainDigits = 18; // any 18 digits fit in a qint64

// Whole numbers strictly between -1000 and 1000 get a shared text, so the table holds 1999 of
// them.
constexpr qint64 SharedWholeTexts = 1000;

// The texts of the whole numbers with fewer than four digits, made once and shared: reports
// print thousands of small quantities, and each text of its own would be an allocation.
const QString& sharedWholeText(qint64 value)
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> made;
        made.reserve(2 * SharedWholeTexts - 1);
        for (qint64 v = 1 - SharedWholeTexts; v < SharedWholeTexts; ++v)
            made.push_back(QString::number(v));
        return made;
    }();
    // The value is shifted by 999, so -999 lands at index 0 and 999 at 1998; a caller must stay in
    // that range, as toString checks.
    return texts[static_cast<size_t>(value + SharedWholeTexts - 1)];
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The units and scale of a plainly written number (see Decimal::fromPlainNumber). Such a text
// is its own leading number and its 18 digits cannot overflow, so it is read where it lies.
template <class Chars> std::optional<std::pair<qint64, int>> plainUnits(Chars text)
{
    const qsizetype size = text.size();
    // A leading minus is accepted, but not a plus or blanks; any other character makes the text
    // not plain.
    const bool negative = size > 0 && text[0].unicode() == '-';
    qsizetype i = negative ? 1 : 0;
    qint64 units = 0;
    int digits = 0;
    int scale = 0;
    bool inFraction = false;
    for (; i < size; ++i) {
        const auto c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            units = units * 10 + (c - '0');
            ++digits;
            scale += inFraction ? 1 : 0;
        } else if (c == '.' && !inFraction && digits > 0) {
            inFraction = true;
        } else {
            return std::nullopt;
        }
    }
    // A trailing point with no fraction digits, such as "5.", is rejected, and so are more than 18
    // digits, which keeps units * 10 from overflowing. Example: "-12.50" gives units -1250 at
    // scale 2.
    if (digits == 0 || digits > MaxPlainDigits || (inFraction && scale == 0))
        return std::nullopt;
    return std::pair{negative ? -units : units, scale};
}

[[noreturn]] void overflow()
{
    throw platform::RuntimeError(Overflow, QStringLiteral("Overflow"));
}

qint64 checkedTimes10(qint64 value)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(value, 10, &result))
        overflow();
    return result;
}

qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        overflow();
    return result;
}

} // namespace

QString leadingNumberText(QStringView raw)
{
    // Blanks, tabs and line feeds count nowhere, not even between digits.
    QString text;
    text.reserve(raw.size());
    for (QChar c : raw)
        if (c != u' ' && c != u'\t' && c != u'\n')
            text += c;
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < size && isDigit(text[i]))
        ++i, ++digits;
    if (i < size && text[i] == u'.') {
        ++i;
        while (i < size && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return {};
    qsizetype end = i;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < size && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < size && isDigit(text[j])) {
            while (j < size && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    text.truncate(end);
    return text;
}

Decimal::Decimal(qint64 units, int scale)
    : m_units(units)
    , m_scale(scale)
{}

Decimal Decimal::normalised(qint64 units, int scale)
{
    // Example: units 1250 at scale 2 becomes 125 at scale 1. A zero becomes Decimal() whatever its
    // scale.
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return units == 0 ? Decimal() : Decimal(units, scale);
}

std::optional<Decimal> Decimal::fromPlainNumber(QStringView text)
{
    if (const auto plain = plainUnits(text))
        return normalised(plain->first, plain->second);
    return std::nullopt;
}

Decimal Decimal::fromLeadingNumber(QLatin1StringView text)
{
    if (const auto plain = plainUnits(text))
        return normalised(plain->first, plain->second);
    // A Latin-1 text that is not plain is widened to QString and taken through the general reader.
    return fromLeadingNumber(QString(text));
}

Decimal Decimal::fromLeadingNumber(QStringView text)
{
    if (const std::optional<Decimal> plain = fromPlainNumber(text))
        return *plain;
    // When no leading number is found this is empty, the loop does nothing and the result is zero.
    const QString number = leadingNumberText(text);
    qint64 units = 0;
    int scale = 0;
    bool negative = false;
    bool inFraction = false;
    qsizetype i = 0;
    for (; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c == u'-')
            negative = true;
        else if (c == u'.')
            inFraction = true;
        else if (isDigit(c)) {
            // Fraction digits past what the type holds are noise of a binary source; dropped.
            if (inFraction && scale == MaxScale)
                continue;
            // Each digit is appended with overflow checks, so too many significant digits throw
            // instead of wrapping.
            units = checkedAdd(checkedTimes10(units), c.unicode() - u'0');
            if (inFraction)
                ++scale;
        } else if (c == u'e' || c == u'E')
            break;
    }
    // The loop stopped before the end only at an exponent mark. Example: "1.5e3" gives units 15 at
    // scale 1, then scale -2, so units become 1500 at scale 0.
    if (i < number.size()) {
        bool ok = false;
        const int exponent = number.mid(i + 1).toInt(&ok);
        // An exponent that toInt cannot read, such as one too large for an int, counts as
        // overflow.
        if (!ok)
            overflow();
        scale -= exponent;
        for (; scale < 0; ++scale)
            units = checkedTimes10(units);
        if (scale > MaxScale)
            return Decimal(); // far below any quantity: reads as 0
    }
    return normalised(negative ? -units : units, scale);
}

Decimal Decimal::added(Decimal a, Decimal b, bool subtract)
{
    // Both operands are brought to the larger scale before their units are combined: 1.5 + 0.25
    // becomes 150 + 25 at scale 2, giving 175, that is 1.75.
    while (a.m_scale < b.m_scale) {
        a.m_units = checkedTimes10(a.m_units);
        ++a.m_scale;
    }
    while (b.m_scale < a.m_scale) {
        b.m_units = checkedTimes10(b.m_units);
        ++b.m_scale;
    }
    qint64 units = 0;
    if (subtract ? __builtin_sub_overflow(a.m_units, b.m_units, &units)
                 : __builtin_add_overflow(a.m_units, b.m_units, &units))
        overflow();
    return normalised(units, a.m_scale);
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return added(*this, other, false);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return added(*this, other, true);
}

QString Decimal::toString() const
{
    if (m_scale == 0 && m_units > -SharedWholeTexts && m_units < SharedWholeTexts)
        return sharedWholeText(m_units);
    const bool negative = m_units < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    QString digits =
        QString::number(negative ? 0 - static_cast<quint64>(m_units) : static_cast<quint64>(m_units));
    if (m_scale > 0) {
        // Too few digits are padded so that one zero stays before the point: units 5 at scale 2
        // becomes "005", then "0.05".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

double Decimal::toDouble() const
{
    // The double can lose precision when the units exceed 53 bits or the fraction has no exact
    // binary form.
    return double(m_units) / std::pow(10.0, m_scale);
}

} // namespace common
