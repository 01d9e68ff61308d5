#include "order/InsertText.h"

#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/Db.h"

#include <cmath>

namespace order {

namespace {
constexpr int SignificantDigits = 15;
constexpr long Overflow = 6;
} // namespace

QString decimalText(double value)
{
    if (!std::isfinite(value))
        throw platform::RuntimeError(Overflow, QStringLiteral("Overflow"));
    if (value == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = qMax(0, SignificantDigits - 1 - magnitude);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value rounds to "-0", which no reader wants.
    return text == u"-0" ? QStringLiteral("0") : text;
}

InsertText::InsertText(QStringView table)
    : m_columns(u"INSERT INTO " + table + u" ( ")
{}

InsertText& InsertText::add(QStringView column, const QString& literal)
{
    m_columns += u' ' + column + u", ";
    m_values += literal + u", ";
    return *this;
}

InsertText& InsertText::text(QStringView column, const QString& value)
{
    return add(column, db::basADODB::QuotStr(value));
}

InsertText& InsertText::date(QStringView column, const QVariant& value)
{
    return add(column, db::basADODB::QuotDate(value));
}

InsertText& InsertText::number(QStringView column, double value)
{
    return add(column, decimalText(value));
}

QString InsertText::sql() const
{
    return m_columns + u" FileDate  ) VALUES ( " + m_values + db::gNowFunc + u") ";
}

qint64 insertAndReadRNo(platform::Db& connection, const QString& insertSql)
{
    connection.execute(insertSql);
    const platform::Recordset identity = connection.execute(db::gIdentitySQL);
    const QVariant rno = identity.value(0);
    return rno.isNull() ? 0 : rno.toLongLong();
}

} // namespace order
