/*
 * Builds an INSERT one column at a time, keeping the column list and the value list in step. Every
 * statement ends with FileDate set from gNowFunc. insertAndReadRNo runs such a statement and reads
 * the new row's identity through gIdentitySQL.
 */
#include "order/InsertText.h"

#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/Db.h"

namespace order {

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
    // Each add leaves a trailing ", ", which FileDate then closes. A builder with no columns still
    // yields a valid insert of FileDate alone.
    return m_columns + u" FileDate  ) VALUES ( " + m_values + db::gNowFunc + u") ";
}

qint64 insertAndReadRNo(platform::Db& connection, const QString& insertSql)
{
    connection.execute(insertSql);
    const platform::Recordset identity = connection.execute(db::gIdentitySQL);
    const QVariant rno = identity.value(0);
    // A null identity is returned as 0.
    return rno.isNull() ? 0 : rno.toLongLong();
}

} // namespace order
