#include "order/PreparedInsert.h"

#include "db/basADODB.h"
#include "db/globals.h"

#include <QDateTime>
#include <QHash>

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

QString numberExpression()
{
    return readsNumberTexts() ? QStringLiteral("CAST(? AS NUMERIC)") : QStringLiteral("?");
}

QString dateExpression()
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

// A value as an element of a PostgreSQL array's text: quoted, so that no text reads as NULL or
// as the array's own marks.
void appendArrayElement(QString& array, const QVariant& value)
{
    if (!array.isEmpty())
        array += u',';
    if (value.isNull()) {
        array += u"NULL";
        return;
    }
    array += u'"';
    for (const QChar c : value.toString()) {
        if (c == u'"' || c == u'\\')
            array += u'\\';
        array += c;
    }
    array += u'"';
}

} // namespace

TableInsert::TableInsert(platform::Db& connection, QStringView table)
    : m_connection(connection)
    , m_table(table.toString())
{}

TableInsert& TableInsert::text(QStringView column, const QString& value)
{
    add(column, u"?", boundText(value));
    return *this;
}

TableInsert& TableInsert::date(QStringView column, const QString& value)
{
    add(column, dateExpression(), boundDate(value));
    return *this;
}

TableInsert& TableInsert::number(QStringView column, double value)
{
    add(column, numberExpression(), boundNumber(value));
    return *this;
}

void TableInsert::add(QStringView column, QStringView expression, QVariant value)
{
    if (!m_columnsKnown) {
        m_columns += u' ' + column + u", ";
        m_columnNames << column.toString();
        m_expressions << expression.toString();
    }
    m_values.append(std::move(value));
}

QVariant TableInsert::boundDate(const QString& value)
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

QVariantList TableInsert::takeRow()
{
    m_columnsKnown = true;
    QVariantList values;
    values.swap(m_values);
    m_values.reserve(values.size());
    return values;
}

QString TableInsert::intoColumns() const
{
    return u"INSERT INTO " + m_table + u" ( " + m_columns + u" FileDate  ) ";
}

PreparedInsert::PreparedInsert(platform::Db& connection, QStringView table)
    : TableInsert(connection, table)
    , m_returning(connection.hasReturning())
{}

QString PreparedInsert::statementText() const
{
    return intoColumns() + u"VALUES ( " + valueExpressions().join(u", ") + u", " + db::gNowFunc +
           QStringView(m_returning ? u") RETURNING RNo " : u") ");
}

qint64 PreparedInsert::insert()
{
    const QVariantList values = takeRow();
    if (!m_statement)
        m_statement.emplace(m_connection.prepare(statementText()));
    QVariant rno = m_statement->run(values);
    if (!m_returning) {
        if (!m_identity)
            m_identity.emplace(m_connection.prepare(db::gIdentitySQL));
        rno = m_identity->run({});
    }
    return rno.isNull() ? 0 : rno.toLongLong();
}

BulkInsert::BulkInsert(platform::Db& connection, QStringView table)
    : TableInsert(connection, table)
{}

qint64 BulkInsert::insert()
{
    const QVariantList values = takeRow();
    if (m_arrays.size() < size_t(values.size()))
        m_arrays.resize(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        appendArrayElement(m_arrays[size_t(i)], values[i]);
    ++m_rows;
    return 0;
}

QStringList BulkInsert::valueTypes() const
{
    // The column's type without its length or precision, and a domain's own base type: an
    // explicit cast to char(n), varchar(n) or a domain over them cuts a text to fit where the
    // column's assignment refuses it, and the assignment into the column still applies the
    // length, scale and domain checks as it does to a single row's value.
    QHash<QString, QString> typeOfColumn;
    platform::Recordset columns = m_connection.execute(
        QStringLiteral(
            "WITH RECURSIVE base (attname, typid) AS ( SELECT attname, atttypid FROM pg_attribute "
            "WHERE attrelid = CAST(? AS regclass) AND attnum > 0 AND NOT attisdropped UNION ALL "
            "SELECT b.attname, t.typbasetype FROM base b JOIN pg_type t ON t.oid = b.typid WHERE "
            "t.typtype = 'd' ) SELECT b.attname, format_type(b.typid, -1) FROM base b JOIN pg_type t "
            "ON t.oid = b.typid WHERE t.typtype <> 'd'"),
        QVariantList{m_table});
    for (; !columns.eof(); columns.moveNext())
        typeOfColumn.insert(columns.value(0).toString().toLower(), columns.value(1).toString());
    QStringList types;
    for (const QString& column : columnNames())
        types << typeOfColumn.value(column.toLower());
    return types;
}

QString BulkInsert::statementText() const
{
    // A bare "?" takes its column's type, as a literal in the VALUES of a single row does; an
    // expression around it reads the text as the literal's text.
    const QStringList types = valueTypes();
    QStringList values;
    QStringList arrays;
    QStringList names;
    for (qsizetype i = 0; i < valueExpressions().size(); ++i) {
        const QString name = u"c" + QString::number(i + 1);
        const QString& expression = valueExpressions()[i];
        const QString& type = types.value(i);
        values << (expression == u"?" && !type.isEmpty()
                       ? u"CAST(v." + name + u" AS " + type + u')'
                       : QString(expression).replace(u'?', QString(u"v." + name)));
        arrays << QStringLiteral("CAST(? AS text[])");
        names << name;
    }
    return intoColumns() + u"SELECT " + values.join(u", ") + u", " + db::gNowFunc + u" FROM unnest( " +
           arrays.join(u", ") + u" ) WITH ORDINALITY AS v ( " + names.join(u", ") + u", n ) ORDER BY v.n";
}

void BulkInsert::write()
{
    if (m_rows == 0)
        return;
    QVariantList arrays;
    for (const QString& array : m_arrays)
        arrays << QString(u'{' + array + u'}');
    m_connection.execute(statementText(), arrays);
    m_arrays.clear();
    m_rows = 0;
}

} // namespace order
