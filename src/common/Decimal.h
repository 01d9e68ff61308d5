#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace common {

// The leading number of a text, as every reader of a quantity, price or count reads it:
// blanks, tabs and line feeds are skipped, then an optional sign, digits, one decimal point
// and an exponent (only when digits follow it) are read; the first other character ends the
// number. Gives the number's text without the skipped blanks, or "" when there is none.
QString leadingNumberText(QStringView text);

// An exact decimal number for quantities that are added and subtracted: sums of many lines
// with fractions must print as the database summed them, without the noise of binary
// fractions. Kept normalised (no trailing fraction zeros), so equal values compare equal.
// Arithmetic beyond 18 significant digits throws RuntimeError 6 (overflow).
class Decimal {
public:
    Decimal() = default;

    // The leading number of the text; 0 when there is none.
    static Decimal fromLeadingNumber(QStringView text);
    // The same for a text of single-byte characters, such as a database server writes numbers in.
    static Decimal fromLeadingNumber(QLatin1StringView text);

    // The number of a text written plainly: an optional minus, digits and at most one point with
    // digits after it, 18 digits at most. Nothing for any other text (blanks, a sign "+", an
    // exponent, more digits, anything after the number).
    static std::optional<Decimal> fromPlainNumber(QStringView text);

    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    bool operator==(const Decimal& other) const = default;
    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }
    // The nearest double, for drawing; sums stay in decimals.
    double toDouble() const;

    // Plain decimal text: no grouping, no exponent, a minus sign when negative and a
    // fraction only when there is one ("12", "-5", "0.25").
    QString toString() const;

private:
    Decimal(qint64 units, int scale);
    static Decimal normalised(qint64 units, int scale);
    static Decimal added(Decimal a, Decimal b, bool subtract);

    qint64 m_units = 0; // the value times 10^m_scale
    int m_scale = 0;
};

} // namespace common
