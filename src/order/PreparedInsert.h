#pragma once

#include "platform/Db.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <vector>

namespace order {

// The rows of one posting table as its inserts write them: the columns named in the order they
// are added, FileDate as the database's current time. Each value is what its literal would have
// put into the row: a text as QuotStr gives it (blanks at both ends removed, never NULL), a date
// as QuotDate writes it (NULL when it is no date), a number as decimalText writes it.
class TableInsert {
public:
    virtual ~TableInsert() = default;
    TableInsert(const TableInsert&) = delete;
    TableInsert& operator=(const TableInsert&) = delete;

    TableInsert& text(QStringView column, const QString& value);
    TableInsert& date(QStringView column, const QString& value);
    TableInsert& number(QStringView column, double value);

    // Writes the row of the values added since the last one, or keeps it to be written with
    // the others; the record number it got, 0 where none is read. Throws RuntimeError.
    virtual qint64 insert() = 0;

protected:
    TableInsert(platform::Db& connection, QStringView table);

    // The values added since the last row; from then on the columns are those of the first row.
    QVariantList takeRow();
    // "INSERT INTO <table> ( <columns> FileDate  ) " and the expression of each value, "?" for
    // the value, in the order the columns were added.
    QString intoColumns() const;
    const QStringList& columnNames() const { return m_columnNames; }
    const QStringList& valueExpressions() const { return m_expressions; }

    platform::Db& m_connection;
    QString m_table;

private:
    void add(QStringView column, QStringView expression, QVariant value);
    QVariant boundDate(const QString& value);

    bool m_columnsKnown = false;
    // Built from the first row's columns; every row names the same columns in the same order.
    QString m_columns;
    QStringList m_columnNames;
    QStringList m_expressions;
    QVariantList m_values;
    // The last date text seen at each value position and what it binds to: a posting writes
    // the same few dates on every row.
    struct DateMemo {
        QString text;
        QVariant bound;
        bool known = false;
    };
    std::vector<DateMemo> m_dates;
};

// The insert prepared on the connection with its first row and run for every row with the
// values bound.
class PreparedInsert final : public TableInsert {
public:
    PreparedInsert(platform::Db& connection, QStringView table);

    // Inserts the row and gives its record number, read back in the same round trip on
    // PostgreSQL (RETURNING), else with the dialect's identity statement, prepared once too; an
    // empty identity value gives 0.
    qint64 insert() override;

    // The statement as prepared, once a row has been added.
    QString statementText() const;

private:
    bool m_returning;
    std::optional<platform::PreparedStatement> m_statement;
    std::optional<platform::PreparedStatement> m_identity;
};

// The rows kept as they are added and written together by one statement, in the order they
// were added, with each value cast to its column's base type without length or precision, so
// that the column's own assignment applies as it does to a single row's value: each row holds
// what PreparedInsert would have put there, and a value that it refuses is refused. PostgreSQL
// only: its record numbers are not read back.
class BulkInsert final : public TableInsert {
public:
    BulkInsert(platform::Db& connection, QStringView table);

    // Keeps the row; 0.
    qint64 insert() override;
    // Writes the rows kept since the last write, if any. Throws RuntimeError.
    void write();

    // The statement that writes the kept rows, their values bound as one array per column.
    QString statementText() const;

private:
    // The type each value is read as before it goes into its column, by its position among the
    // values.
    QStringList valueTypes() const;

    // Per value position, the text of an array of the kept rows' values, without its braces.
    std::vector<QString> m_arrays;
    qsizetype m_rows = 0;
};

} // namespace order
