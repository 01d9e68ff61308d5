#pragma once

#include "platform/Db.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <vector>

namespace order {

// The insert of one posting table, prepared on the connection with its first row and run for
// every row with the values bound: the columns named in the order they are added, FileDate
// as the database's current time. Each value is what its literal would have put into the
// row: a text as QuotStr gives it (blanks at both ends removed, never NULL), a date as
// QuotDate writes it (NULL when it is no date), a number as decimalText writes it.
class PreparedInsert {
public:
    PreparedInsert(platform::Db& connection, QStringView table);

    PreparedInsert& text(QStringView column, const QString& value);
    PreparedInsert& date(QStringView column, const QString& value);
    PreparedInsert& number(QStringView column, double value);

    // Inserts the row of the values added since the last one and gives its record number,
    // read back in the same round trip on PostgreSQL (RETURNING), else with the dialect's
    // identity statement, prepared once too; an empty identity value gives 0. Throws
    // RuntimeError.
    qint64 insert();

    // The statement as prepared, once a row has been added.
    QString statementText() const;

private:
    void add(QStringView column, QStringView placeholder, QVariant value);
    QVariant boundDate(const QString& value);

    platform::Db& m_connection;
    QString m_table;
    bool m_returning;
    // Built from the first row's columns; every row names the same columns in the same order.
    QString m_columns;
    QString m_placeholders;
    QVariantList m_values;
    // The last date text seen at each value position and what it binds to: a posting writes
    // the same few dates on every row.
    struct DateMemo {
        QString text;
        QVariant bound;
        bool known = false;
    };
    std::vector<DateMemo> m_dates;
    std::optional<platform::PreparedStatement> m_statement;
    std::optional<platform::PreparedStatement> m_identity;
};

} // namespace order
