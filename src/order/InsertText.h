#pragma once

#include "order/OrderGrid.h"

#include <QString>
#include <QStringView>
#include <QVariant>

namespace platform {
class Db;
}

namespace order {

// The text of one insert of the posting tables: the columns named in the order they are
// added, each value as its SQL literal, and FileDate as the database's current time.
class InsertText {
public:
    explicit InsertText(QStringView table);

    InsertText& text(QStringView column, const QString& value);  // through QuotStr
    InsertText& date(QStringView column, const QVariant& value); // through QuotDate
    InsertText& number(QStringView column, double value);        // decimalText

    QString sql() const;

private:
    InsertText& add(QStringView column, const QString& literal);

    QString m_columns;
    QString m_values;
};

// Runs the insert and reads the new row's record number back with the dialect's identity
// statement; an empty identity value gives 0. Throws RuntimeError.
qint64 insertAndReadRNo(platform::Db& connection, const QString& insertSql);

} // namespace order
