#pragma once

#include "platform/RuntimeError.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
struct pg_result;

namespace platform {

// ADO field type numbers (DataTypeEnum) as the system compares them.
namespace adotype {
constexpr int Empty = 0;
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Single = 4;
constexpr int Double = 5;
constexpr int Currency = 6;
constexpr int Date = 7;
constexpr int BSTR = 8;
constexpr int Boolean = 11;
constexpr int Decimal = 14;
constexpr int TinyInt = 16;
constexpr int UnsignedTinyInt = 17;
constexpr int UnsignedSmallInt = 18;
constexpr int UnsignedInt = 19;
constexpr int BigInt = 20;
constexpr int UnsignedBigInt = 21;
constexpr int Char = 129;
constexpr int WChar = 130;
constexpr int Numeric = 131;
constexpr int DBDate = 133;
constexpr int DBTime = 134;
constexpr int DBTimeStamp = 135;
constexpr int VarChar = 200;
constexpr int LongVarChar = 201;
constexpr int VarWChar = 202;
constexpr int LongVarWChar = 203;
constexpr int VarBinary = 204;
} // namespace adotype

// A forward-only result: the current record's fields by position or name (without regard
// to case, since drivers differ in the case of field names), read to its end once.
class Recordset {
public:
    Recordset();
    explicit Recordset(std::shared_ptr<QSqlQuery> query);

    bool eof() const;
    void moveNext();

    int fieldCount() const;
    QString fieldName(int index) const;
    // The ADO type of the field. On the embedded database it comes from the column's declared
    // type, since SQLite keeps dates (and money) in columns whose values carry no such type.
    int fieldType(int index) const;
    int fieldIndex(const QString& name) const; // -1 when absent
    QVariant value(int index) const;
    // Throws RuntimeError (item not found) for a name the result does not have.
    QVariant value(const QString& name) const;
    bool isNull(int index) const;
    // The field's text as the server sent it, for readers of many rows that convert each
    // distinct text once: PostgreSQL sends every value as text, which the driver converts
    // anew on every read. Nothing for NULL and where the driver keeps no such text (read
    // value() then). Valid until moveNext().
    std::optional<QByteArrayView> serverText(int index) const;
    // Whether the driver keeps the server's texts of the records (PostgreSQL).
    bool hasServerTexts() const;

private:
    // Looks up where the current record's server texts are, once per record.
    void findServerRow() const;

    std::shared_ptr<QSqlQuery> m_query;
    bool m_eof = true;
    // The PostgreSQL result that holds the current record, the record's row in it and the
    // number of fields; looked up on the first server text a record is asked for. A whole
    // result stays the same from record to record, a streamed one holds one record at a time.
    enum class ServerRows { Unknown, Whole, Streamed, None };
    mutable ServerRows m_serverRowsKind = ServerRows::Unknown;
    mutable bool m_serverRowFound = false;
    mutable pg_result* m_serverRows = nullptr;
    mutable int m_serverRow = 0;
    mutable int m_serverFields = 0;
};

class Db;

// A statement parsed once on the connection and run many times with its values bound by
// position ("?" in the text). Lives no longer than the connection's run of work.
class PreparedStatement {
public:
    PreparedStatement(PreparedStatement&&) noexcept;
    PreparedStatement& operator=(PreparedStatement&&) noexcept;
    ~PreparedStatement();

    // Runs it with `values`; the first value of its first row (what an insert's RETURNING
    // gives), null when it gives no rows. Throws RuntimeError.
    QVariant run(const QVariantList& values);

    const QString& sql() const { return m_sql; }

private:
    friend class Db;
    PreparedStatement(Db& connection, QString sql, std::unique_ptr<QSqlQuery> query);

    Db* m_connection;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
    // What the query holds bound: a value that stays from one run to the next is not bound
    // again, since binding costs the driver more than the insert's own work on a fast engine.
    QVariantList m_bound;
};

// The one connection to the store database, opened from the store system's ADO connection
// string. Failures are thrown as RuntimeError carrying the driver's code and text.
class Db {
public:
    Db();
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // How long a PostgreSQL session waits for a lock and lets one statement run before the
    // server cancels it; set before open, kept for every reopen.
    struct SessionTimeouts {
        int lockSeconds = 30;
        int statementSeconds = 300;
    };
    void setSessionTimeouts(SessionTimeouts timeouts) { m_sessionTimeouts = timeouts; }

    void open(const QString& connectionString, int timeoutSeconds);
    bool isOpen() const;
    void close();
    // A connection that the server or the network dropped still looks open until a statement
    // fails on it: asks the database, and opens the connection once more when it does not
    // answer. Throws RuntimeError when that fails too.
    void reopenIfLost();

    // The provider as ADO names it ("MSDASQL" when the string names none).
    QString provider() const { return m_provider; }
    QString connectionString() const { return m_connectionString; }

    // Runs one statement; a SELECT gives its records, any other statement an empty result
    // and, when asked, the number of rows it changed.
    Recordset execute(const QString& sql, int* recordsAffected = nullptr);
    // Runs one statement with `values` bound to its "?" marks in order, so that no outside text
    // is ever read as SQL.
    Recordset execute(const QString& sql, const QVariantList& values);
    // A SELECT whose decimal numbers come back as the server writes them (text), for sums
    // that must stay exact; whole numbers stay numbers.
    Recordset executeExact(const QString& sql);
    // A SELECT whose records are read once, first to last, with no other statement on the
    // connection until the last is read: PostgreSQL then hands the rows over as they come
    // instead of holding the whole result.
    Recordset executeStreamed(const QString& sql);

    // Parses `sql` once for many runs. Throws RuntimeError.
    PreparedStatement prepare(const QString& sql);
    // PostgreSQL gives an insert's new row back in the same round trip (RETURNING); the other
    // engines are asked for the record number with their identity query. SQLite has RETURNING
    // too, but runs it as a trigger, which makes every insert keep a statement journal of the
    // pages it touches (a temporary file on the purchase-order tables, with their nine indexes);
    // its identity query costs no round trip and is four times cheaper there.
    bool hasReturning() const;

    void beginTransaction();
    // A transaction that writes: on the embedded database it takes the write lock at once
    // (BEGIN IMMEDIATE), so that two writers queue at its start instead of one failing midway.
    // False, with no transaction begun, while another connection holds that lock.
    bool tryBeginWriteTransaction();
    void commit();
    void rollback();

    // Tests see the statements that ran through this hook.
    void setStatementObserver(std::function<void(const QString&)> observer);

    QSqlDatabase database() const;

private:
    friend class PreparedStatement;
    struct Reading {
        bool exactNumbers = false;
        bool streamed = false;
    };
    Recordset run(const QString& sql, int* recordsAffected, Reading reading);
    // The query object of a statement: open connection, fetching and numbers as every
    // statement here has them.
    std::unique_ptr<QSqlQuery> newQuery(Reading reading);
    // The text the driver is given: the embedded database calls left() by another name.
    QString driverText(const QString& sql) const;
    void observe(const QString& sql) const;

    QString m_connectionName;
    QString m_provider;
    QString m_connectionString;
    int m_timeoutSeconds = 0;
    SessionTimeouts m_sessionTimeouts;
    std::function<void(const QString&)> m_observer;
};

// One key=value part of a connection string: the key upper-cased and trimmed, the value as
// meant (braces or quotes and their doubled marks undone), and where the value's text, with
// its braces or quotes, lies in the string.
struct ConnectionPart {
    QString key;
    QString value;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// The parts of an ODBC or OLE DB connection string; parts without "=" are skipped.
QList<ConnectionPart> connectionParts(QStringView connectionString);
// Key/value pairs of a connection string; keys upper-cased, empty parts skipped.
QList<std::pair<QString, QString>> parseConnectionString(const QString& connectionString);

// PASSWORD, PWD and the OLE DB "… Database Password" keys (upper-cased as read).
bool isPasswordKey(const QString& key);

// The connection string with the whole value of every password key replaced by asterisks,
// for messages and logs.
QString maskPassword(const QString& connectionString);

RuntimeError errorFrom(const QSqlError& error);

} // namespace platform
