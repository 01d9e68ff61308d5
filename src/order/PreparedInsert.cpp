#include "order/PreparedInsert.h"

#include "db/basADODB.h"
#include "db/globals.h"

#include <QDateTime>

#include <cmath>

namespace order {

namespace {

// Below this every whole number is written as its digits by decimalText, and binds as one.
constexpr double ExactWholeNumbers = 1e15;

// PostgreSQL and SQLite take a fraction as the text its literal had and read it with their own
// number reader, so that the row holds what the literal gave: a bound double would reach
// PostgreSQL as 17 digits and SQLite as its binary value, and a whole-number column would
// refuse the text. Elsewhere the driver converts a bound double to the column's type.
bool readsNumberTexts()
{
    return db::gDBType == u"SQLITE" || db::gDBType == u"PG_SQL";
}

QString numberPlaceholder()
{
    return readsNumberTexts() ? QStringLiteral("CAST(? AS NUMERIC)") : QStringLiteral("?");
}

QString datePlaceholder()
{
    return db::gDateQuote == u"TO_DATE" ? QStringLiteral("TO_DATE(?,'YYYY/MM/DD HH24:MI:SS')")
                                        : QStringLiteral("?");
}

// A text as QuotStr writes it, as the value it stands for: an empty text is '' and not NULL.
QVariant boundText(const QString& value)
{
    const QString text = value.trimmed();
    return text.isEmpty() ? QStringLiteral("") : text;
}

QVariant boundNumber(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < ExactWholeNumbers)
        return static_cast<qint64>(value);
    // Throws the overflow of an infinite or undefined value, as the literal did.
    const QString text = db::basADODB::decimalText(value);
    if (readsNumberTexts())
        return text;
    return text.toDouble();
}

} // namespace

PreparedInsert::PreparedInsert(platform::Db& connection, QStringView table)
    : m_connection(connection)
    , m_table(table.toString())
    , m_returning(connection.hasReturning())
{}

PreparedInsert& PreparedInsert::text(QStringView column, const QString& value)
{
    add(column, u"?", boundText(value));
    return *this;
}

PreparedInsert& PreparedInsert::date(QStringView column, const QString& value)
{
    add(column, datePlaceholder(), boundDate(value));
    return *this;
}

PreparedInsert& PreparedInsert::number(QStringView column, double value)
{
    add(column, numberPlaceholder(), boundNumber(value));
    return *this;
}

void PreparedInsert::add(QStringView column, QStringView placeholder, QVariant value)
{
    if (!m_statement) {
        m_columns += u' ' + column + u", ";
        m_placeholders += placeholder + u", ";
    }
    m_values.append(std::move(value));
}

QVariant PreparedInsert::boundDate(const QString& value)
{
    const auto position = static_cast<size_t>(m_values.size());
    if (m_dates.size() <= position)
        m_dates.resize(position + 1);
    DateMemo& memo = m_dates[position];
    if (!memo.known || memo.text != value) {
        const QDateTime date = db::basADODB::readAsDate(value);
        memo = {value,
                date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))) : QVariant(),
                true};
    }
    return memo.bound;
}

QString PreparedInsert::statementText() const
{
    return u"INSERT INTO " + m_table + u" ( " + m_columns + u" FileDate  ) VALUES ( " + m_placeholders +
           db::gNowFunc + QStringView(m_returning ? u") RETURNING RNo " : u") ");
}

qint64 PreparedInsert::insert()
{
    QVariantList values;
    values.swap(m_values);
    if (!m_statement)
        m_statement.emplace(m_connection.prepare(statementText()));
    QVariant rno = m_statement->run(values);
    if (!m_returning) {
        if (!m_identity)
            m_identity.emplace(m_connection.prepare(db::gIdentitySQL));
        rno = m_identity->run({});
    }
    values.clear();
    m_values.swap(values);
    return rno.isNull() ? 0 : rno.toLongLong();
}

} // namespace order
