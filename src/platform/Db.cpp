#include "platform/Db.h"

#include "platform/DiagnosticLog.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <bit>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform {

namespace {

constexpr long ProviderNotFound = 3706;

QString firstValue(const QList<std::pair<QString, QString>>& parts, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        for (const auto& [name, value] : parts)
            if (name == QLatin1String(key))
                return value;
    return {};
}

int adoTypeOf(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
        return adotype::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return adotype::Integer;
    case QMetaType::LongLong:
        return adotype::BigInt;
    case QMetaType::ULongLong:
        return adotype::UnsignedBigInt;
    case QMetaType::Float:
        return adotype::Single;
    case QMetaType::Double:
        return adotype::Double;
    case QMetaType::Bool:
        return adotype::Boolean;
    case QMetaType::QTime:
        return adotype::DBTime;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return adotype::DBTimeStamp;
    case QMetaType::QByteArray:
        return adotype::VarBinary;
    case QMetaType::UnknownType:
        return adotype::Empty;
    default:
        return adotype::VarChar;
    }
}

// The ADO type of a declared SQLite column type, by the words the store's tables use; -1 for
// a type that says nothing (an expression has none).
int adoTypeOfDeclared(const char* declared)
{
    if (!declared)
        return -1;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("DATE") || type.contains("TIME"))
        return adotype::DBTimeStamp;
    if (type.contains("MONEY"))
        return adotype::Currency;
    if (type.contains("NUMERIC") || type.contains("DECIMAL"))
        return adotype::Numeric;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return adotype::Double;
    if (type.contains("BIGINT"))
        return adotype::BigInt;
    if (type.contains("SMALLINT"))
        return adotype::SmallInt;
    if (type.contains("TINYINT"))
        return adotype::TinyInt;
    if (type.contains("INT"))
        return adotype::Integer;
    if (type.contains("BOOL") || type == "BIT")
        return adotype::Boolean;
    if (type.contains("BLOB") || type.contains("BINARY"))
        return adotype::VarBinary;
    if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB"))
        return adotype::VarChar;
    return -1;
}

int sqliteDeclaredType(const QSqlQuery& query, int index)
{
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return -1;
    auto* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    return statement ? adoTypeOfDeclared(sqlite3_column_decltype(statement, index)) : -1;
}

// SQL Server's LEFT(text, n), which the store's statements use, for the embedded database.
// SQLite reads "left(" as the start of a join, so statements call it under another name. It
// counts characters on the UTF-8 bytes SQLite holds: a catalogue read calls it on every row.
void sqliteLeft(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    const int wanted = sqlite3_value_int(argv[1]);
    int end = 0;
    for (int characters = 0; end < bytes && characters < wanted; ++characters) {
        ++end;
        while (end < bytes && (text[end] & 0xC0) == 0x80) // the continuation bytes of a character
            ++end;
    }
    sqlite3_result_text(context, reinterpret_cast<const char*>(text), end, SQLITE_TRANSIENT);
}

void setUpSqlite(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    auto* sqlite = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_create_function(sqlite, "zoze_left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteLeft,
                            nullptr, nullptr);
    // A save commits once, other writers often. With a write-ahead log each commit syncs the log
    // alone, where the rollback journal syncs the journal and the database file and deletes the
    // journal; a commit stays on disk either way. The mode stays with the file; a file that
    // cannot take it (a read-only folder) keeps its journal.
    sqlite3_exec(sqlite, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

// Renames the calls of left() outside string literals and quoted names; a text such as
// 'left(x)' is data and stays as it is.
QString sqliteDialect(const QString& sql)
{
    static const QRegularExpression leftCall(QStringLiteral(R"(\bleft\s*\()"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoteMark(QStringLiteral(R"(['"])"));
    // Most statements call no left(); a long one (the facts of a whole order) is not walked.
    if (!sql.contains(u"left", Qt::CaseInsensitive))
        return sql;
    QString result;
    result.reserve(sql.size());
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const qsizetype quote = sql.indexOf(quoteMark, pos);
        const qsizetype plainEnd = quote < 0 ? sql.size() : quote;
        const QStringView plain = QStringView(sql).sliced(pos, plainEnd - pos);
        // The expression is costly to run; most pieces between literals hold no call.
        if (plain.contains(u"left", Qt::CaseInsensitive))
            result += plain.toString().replace(leftCall, QStringLiteral("zoze_left("));
        else
            result += plain;
        if (quote < 0)
            break;
        // A doubled quote mark inside a literal is part of it, so the literal ends at the first
        // single one; reading to the next mark and going on does exactly that.
        const qsizetype closing = sql.indexOf(sql[quote], quote + 1);
        const qsizetype literalEnd = closing < 0 ? sql.size() : closing + 1;
        result += QStringView(sql).sliced(quote, literalEnd - quote);
        pos = literalEnd;
    }
    return result;
}

// Start-up appends ";Password=<DBPWD>;" to a string without "Password=", so an ODBC string
// that carries its own PWD= gets an empty one after it: an empty password never overrides a
// password the string already has.
QList<std::pair<QString, QString>> withoutEmptyPasswordOverride(QList<std::pair<QString, QString>> parts)
{
    const auto isPassword = [](const std::pair<QString, QString>& part) { return isPasswordKey(part.first); };
    const bool hasPassword = std::any_of(parts.cbegin(), parts.cend(), [&](const auto& part) {
        return isPassword(part) && !part.second.isEmpty();
    });
    if (hasPassword)
        parts.removeIf([&](const auto& part) { return isPassword(part) && part.second.isEmpty(); });
    return parts;
}

// A value goes back into the ODBC string braced whenever plain text would be read otherwise;
// driver names are braced as the driver manager expects them.
QString odbcValue(const QString& key, const QString& value)
{
    const bool plain =
        !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value;
    if (plain && key != u"DRIVER")
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

QString odbcConnectionString(const QList<std::pair<QString, QString>>& parts, int timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds)
    QStringList pieces;
    for (const auto& [key, value] : parts) {
        if (key == u"PROVIDER")
            continue;
        QString odbcKey = key;
        if (key == u"USER ID" || key == u"USER")
            odbcKey = QStringLiteral("UID");
        else if (key == u"PASSWORD")
            odbcKey = QStringLiteral("PWD");
        else if (key == u"DATA SOURCE" || key == u"HOST")
            odbcKey = QStringLiteral("SERVER");
        else if (key == u"INITIAL CATALOG" || key == u"LOCATION")
            odbcKey = QStringLiteral("DATABASE");
        pieces << odbcKey + u'=' + odbcValue(odbcKey, value);
    }
    return pieces.join(u';');
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("zoze-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QList<ConnectionPart> connectionParts(QStringView connectionString)
{
    QList<ConnectionPart> parts;
    const qsizetype size = connectionString.size();
    qsizetype pos = 0;
    while (pos < size) {
        // The key runs to the first single "="; "==" is an equals sign inside the key.
        QString key;
        qsizetype eq = pos;
        for (; eq < size && connectionString[eq] != u';'; ++eq) {
            if (connectionString[eq] != u'=') {
                key += connectionString[eq];
            } else if (eq + 1 < size && connectionString[eq + 1] == u'=') {
                key += u'=';
                ++eq;
            } else {
                break;
            }
        }
        if (eq >= size || connectionString[eq] == u';') { // a part without "=" (";;", a stray word)
            pos = eq + 1;
            continue;
        }
        ConnectionPart part;
        part.key = key.trimmed().toUpper();
        part.valueStart = eq + 1;
        while (part.valueStart < size && connectionString[part.valueStart].isSpace())
            ++part.valueStart;
        const QChar open = part.valueStart < size ? connectionString[part.valueStart] : QChar();
        // ODBC braces a value that holds ";" and doubles a "}" inside; OLE DB quotes it with
        // either quote mark and doubles that mark inside.
        const QChar close = open == u'{' ? QChar(u'}') : open == u'"' || open == u'\'' ? open : QChar();
        qsizetype end = part.valueStart;
        if (!close.isNull()) {
            for (end = part.valueStart + 1; end < size; ++end) {
                if (connectionString[end] != close) {
                    part.value += connectionString[end];
                } else if (end + 1 < size && connectionString[end + 1] == close) {
                    part.value += close;
                    ++end;
                } else {
                    ++end;
                    break;
                }
            }
            part.valueEnd = end;
            const qsizetype semi = connectionString.indexOf(u';', end);
            pos = semi < 0 ? size : semi + 1;
        } else {
            const qsizetype semi = connectionString.indexOf(u';', part.valueStart);
            end = semi < 0 ? size : semi;
            while (end > part.valueStart && connectionString[end - 1].isSpace())
                --end;
            part.valueEnd = end;
            part.value = connectionString.sliced(part.valueStart, end - part.valueStart).toString();
            pos = semi < 0 ? size : semi + 1;
        }
        if (!part.key.isEmpty())
            parts.append(part);
    }
    return parts;
}

QList<std::pair<QString, QString>> parseConnectionString(const QString& connectionString)
{
    QList<std::pair<QString, QString>> parts;
    for (const ConnectionPart& part : connectionParts(connectionString))
        parts.append({part.key, part.value});
    return parts;
}

bool isPasswordKey(const QString& key)
{
    return key == u"PASSWORD" || key == u"PWD" || key.simplified().endsWith(u"DATABASE PASSWORD");
}

QString maskPassword(const QString& connectionString)
{
    QString masked = connectionString;
    const QList<ConnectionPart> parts = connectionParts(connectionString);
    // From the end, so that the offsets of the parts before stay right. Whatever follows a
    // closing brace or quote up to the next part goes too: no reader may take it for the value.
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        if (!isPasswordKey(part->key) || part->value.isEmpty())
            continue;
        const qsizetype semi = connectionString.indexOf(u';', part->valueEnd);
        const qsizetype end = semi < 0 ? connectionString.size() : semi;
        masked.replace(part->valueStart, end - part->valueStart, QStringLiteral("****"));
    }
    return masked;
}

RuntimeError errorFrom(const QSqlError& error)
{
    bool numeric = false;
    const long code = error.nativeErrorCode().toLong(&numeric);
    QString text = error.text().trimmed();
    // Some drivers give a lost connection no text; the clerk is never shown an empty box.
    if (text.isEmpty())
        text = QStringLiteral("The database driver gave no reason (error type %1)").arg(int(error.type()));
    if (!numeric && !error.nativeErrorCode().isEmpty())
        text = u'[' + error.nativeErrorCode() + u"] " + text;
    return RuntimeError(numeric && code != 0 ? code : errnum::ProviderFailure, text);
}

// --- Recordset -------------------------------------------------------------------------

Recordset::Recordset() = default;

Recordset::Recordset(std::shared_ptr<QSqlQuery> query)
    : m_query(std::move(query))
{
    m_eof = !(m_query && m_query->isSelect() && m_query->next());
}

void Recordset::findServerRow() const
{
    if (m_serverRowFound)
        return;
    m_serverRowFound = true;
    if (m_eof) {
        // Past the last record there is nothing to read: a streamed result has let its last go.
        m_serverRows = nullptr;
        m_serverFields = 0;
        return;
    }
    if (m_serverRowsKind == ServerRows::None)
        return;
    if (m_serverRowsKind == ServerRows::Whole) {
        m_serverRow = m_query->at();
        return;
    }
    const QVariant handle = m_query->result()->handle();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0) {
        m_serverRowsKind = ServerRows::None;
        return;
    }
    m_serverRows = *static_cast<pg_result* const*>(handle.constData());
    m_serverFields = m_serverRows ? PQnfields(m_serverRows) : 0;
    if (m_query->isForwardOnly()) {
        m_serverRowsKind = ServerRows::Streamed;
        m_serverRow = 0;
    } else {
        m_serverRowsKind = ServerRows::Whole;
        m_serverRow = m_query->at();
    }
}

bool Recordset::eof() const
{
    return m_eof;
}

void Recordset::moveNext()
{
    if (m_eof)
        throw RuntimeError(
            3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    m_eof = !m_query->next();
    m_serverRowFound = false;
}

int Recordset::fieldCount() const
{
    return m_query ? m_query->record().count() : 0;
}

QString Recordset::fieldName(int index) const
{
    return m_query->record().fieldName(index);
}

int Recordset::fieldType(int index) const
{
    const int declared = sqliteDeclaredType(*m_query, index);
    return declared >= 0 ? declared : adoTypeOf(m_query->record().field(index).metaType());
}

int Recordset::fieldIndex(const QString& name) const
{
    if (!m_query)
        return -1;
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::value(int index) const
{
    if (m_eof)
        throw RuntimeError(
            3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return m_query->value(index);
}

QVariant Recordset::value(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw RuntimeError(
            errnum::ItemNotFound,
            QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                           "name or ordinal. (%1)")
                .arg(name));
    return value(index);
}

bool Recordset::isNull(int index) const
{
    findServerRow();
    if (index >= 0 && index < m_serverFields)
        return PQgetisnull(m_serverRows, m_serverRow, index);
    return value(index).isNull();
}

bool Recordset::hasServerTexts() const
{
    findServerRow();
    return m_serverRowsKind == ServerRows::Whole || m_serverRowsKind == ServerRows::Streamed;
}

std::optional<QByteArrayView> Recordset::serverText(int index) const
{
    findServerRow();
    if (index < 0 || index >= m_serverFields)
        return std::nullopt;
    // Only an empty text can be a NULL.
    const int length = PQgetlength(m_serverRows, m_serverRow, index);
    if (length == 0 && PQgetisnull(m_serverRows, m_serverRow, index))
        return std::nullopt;
    return QByteArrayView(PQgetvalue(m_serverRows, m_serverRow, index), length);
}

// --- PreparedStatement -----------------------------------------------------------------

namespace {

// Runs the query (the prepared one when `text` is null) and puts the statement and its time
// in the diagnostic log; a failure is thrown as the driver reported it.
void execLogged(QSqlQuery& query, const QString& sql, const QString* text = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    if (!(text ? query.exec(*text) : query.exec())) {
        const RuntimeError error = errorFrom(query.lastError());
        qCDebug(lcDb).noquote() << timer.elapsed() << "ms, failed" << error.number() << '|' << sql;
        throw error;
    }
    qCDebug(lcDb).noquote() << timer.elapsed() << "ms |" << sql;
}

// Whether `next` reaches the database exactly as `bound` does: of the same type, NULL alike, a
// text with the same characters and null only with a null one, a number with the same bits.
// Other types count as changed.
bool bindsTheSame(const QVariant& bound, const QVariant& next)
{
    if (bound.metaType() != next.metaType() || bound.isNull() != next.isNull())
        return false;
    switch (next.typeId()) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::QString: {
        const auto& a = *static_cast<const QString*>(bound.constData());
        const auto& b = *static_cast<const QString*>(next.constData());
        return a.isNull() == b.isNull() && a == b;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        return bound.toLongLong() == next.toLongLong();
    case QMetaType::Double:
        return std::bit_cast<quint64>(bound.toDouble()) == std::bit_cast<quint64>(next.toDouble());
    default:
        return false;
    }
}

} // namespace

PreparedStatement::PreparedStatement(Db& connection, QString sql, std::unique_ptr<QSqlQuery> query)
    : m_connection(&connection)
    , m_sql(std::move(sql))
    , m_query(std::move(query))
{}

PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&&) noexcept = default;
PreparedStatement::~PreparedStatement() = default;

QVariant PreparedStatement::run(const QVariantList& values)
{
    m_connection->observe(m_sql);
    for (int i = 0; i < values.size(); ++i) {
        if (i >= m_bound.size() || !bindsTheSame(m_bound[i], values[i]))
            m_query->bindValue(i, values[i]);
    }
    m_bound = values;
    execLogged(*m_query, m_sql);
    QVariant first;
    if (m_query->isSelect() && m_query->next())
        first = m_query->value(0);
    // The embedded database keeps a statement with unread rows running, and a running
    // statement stops the transaction from ending.
    m_query->finish();
    return first;
}

// --- Db --------------------------------------------------------------------------------

Db::Db()
    : m_connectionName(nextConnectionName())
{}

Db::~Db()
{
    close();
}

void Db::open(const QString& connectionString, int timeoutSeconds)
{
    close();
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcDb).noquote() << "open" << maskPassword(connectionString);
    m_connectionString = connectionString;
    m_timeoutSeconds = timeoutSeconds;
    const auto parts = withoutEmptyPasswordOverride(parseConnectionString(connectionString));
    m_provider = firstValue(parts, {"PROVIDER"});
    if (m_provider.isEmpty())
        m_provider = QStringLiteral("MSDASQL");
    const QString provider = m_provider.toUpper();

    QSqlDatabase db;
    if (provider.contains(u"POSTGRES")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setHostName(firstValue(parts, {"DATA SOURCE", "SERVER", "HOST"}));
        const QString port = firstValue(parts, {"PORT"});
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(firstValue(parts, {"INITIAL CATALOG", "DATABASE", "LOCATION"}));
        db.setUserName(firstValue(parts, {"USER ID", "UID", "USER"}));
        db.setPassword(firstValue(parts, {"PASSWORD", "PWD"}));
        // A server set to read a backslash in a literal as an escape would let a quoted text end
        // early (\' closes nothing, the next ' does): the session reads literals the standard
        // way from its start, so that the driver, which asks once at connect, agrees.
        // No statement and no wait for a lock goes on without end: a workstation stopped in the
        // middle of a transaction would otherwise hold every other one with it.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;options='-c standard_conforming_strings=on -c "
                           "lock_timeout=%2s -c statement_timeout=%3s'")
                .arg(timeoutSeconds)
                .arg(m_sessionTimeouts.lockSeconds)
                .arg(m_sessionTimeouts.statementSeconds));
    } else if (provider.startsWith(u"MSDASQL") || provider.startsWith(u"SQLOLEDB")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        auto odbcParts = parts;
        if (provider.startsWith(u"SQLOLEDB"))
            odbcParts.prepend({QStringLiteral("DRIVER"), QStringLiteral("ODBC Driver 18 for SQL Server")});
        db.setDatabaseName(odbcConnectionString(odbcParts, timeoutSeconds));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeoutSeconds));
    } else if (provider.startsWith(u"SQLITE")) {
        const QString file = firstValue(parts, {"DATA SOURCE", "DATABASE"});
        // Opening would create an empty database; a store database that is not there is a failure.
        if (!QFileInfo(file).isFile())
            throw RuntimeError(errnum::ProviderFailure,
                               QStringLiteral("The database file %1 does not exist.").arg(file));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeoutSeconds * 1000));
    } else {
        throw RuntimeError(ProviderNotFound,
                           QStringLiteral("Provider cannot be found. It may not be properly installed. (%1)")
                               .arg(m_provider));
    }

    // The driver may be registered even if its plugin is missing; only opening proves it.
    if (!db.isValid() || !db.open()) {
        const RuntimeError error =
            db.isValid()
                ? errorFrom(db.lastError())
                : RuntimeError(ProviderNotFound, QStringLiteral("No database driver for %1").arg(m_provider));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        qCDebug(lcDb).noquote() << "open failed after" << timer.elapsed() << "ms:" << error.number()
                                << error.description();
        throw error;
    }
    if (db.driverName() == u"QSQLITE")
        setUpSqlite(db);
    // The native driver takes the session's timeouts with the connection; a PostgreSQL server
    // reached through ODBC is told them once it answers.
    if (db.driverName() == u"QODBC" && db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        QSqlQuery session(db);
        for (const QString& setting :
             {QStringLiteral("lock_timeout = '%1s'").arg(m_sessionTimeouts.lockSeconds),
              QStringLiteral("statement_timeout = '%1s'").arg(m_sessionTimeouts.statementSeconds)})
            if (!session.exec(u"SET " + setting))
                throw errorFrom(session.lastError());
    }
    qCDebug(lcDb).noquote() << "opened" << db.driverName() << "in" << timer.elapsed() << "ms";
}

bool Db::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

void Db::reopenIfLost()
{
    if (isOpen()) {
        QSqlQuery probe(database());
        if (probe.exec(QStringLiteral("SELECT 1")))
            return;
        qCDebug(lcDb).noquote() << "connection lost:" << probe.lastError().text();
    }
    open(m_connectionString, m_timeoutSeconds);
}

void Db::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

Recordset Db::execute(const QString& sql, int* recordsAffected)
{
    return run(sql, recordsAffected, {});
}

Recordset Db::execute(const QString& sql, const QVariantList& values)
{
    observe(sql);
    std::shared_ptr<QSqlQuery> query = newQuery({});
    if (!query->prepare(driverText(sql)))
        throw errorFrom(query->lastError());
    for (const QVariant& value : values)
        query->addBindValue(value);
    execLogged(*query, sql);
    return Recordset(std::move(query));
}

Recordset Db::executeExact(const QString& sql)
{
    return run(sql, nullptr, {.exactNumbers = true});
}

Recordset Db::executeStreamed(const QString& sql)
{
    return run(sql, nullptr, {.streamed = true});
}

Recordset Db::run(const QString& sql, int* recordsAffected, Reading reading)
{
    observe(sql);
    std::shared_ptr<QSqlQuery> query = newQuery(reading);
    const QString text = driverText(sql);
    execLogged(*query, sql, &text);
    if (recordsAffected)
        *recordsAffected = query->numRowsAffected();
    return Recordset(std::move(query));
}

std::unique_ptr<QSqlQuery> Db::newQuery(Reading reading)
{
    if (!isOpen())
        throw RuntimeError(3709,
                           QStringLiteral("The connection cannot be used to perform this operation. It is "
                                          "either closed or invalid in this context."));
    auto query = std::make_unique<QSqlQuery>(database());
    // A forward-only PostgreSQL query streams its rows and is cut short by the next statement
    // on the connection; the procedures read one result while running others, so PostgreSQL
    // results are fetched whole unless the caller says nothing else runs meanwhile.
    query->setForwardOnly(reading.streamed || database().driverName() != u"QPSQL");
    query->setNumericalPrecisionPolicy(reading.exactNumbers ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    return query;
}

QString Db::driverText(const QString& sql) const
{
    return database().driverName() == u"QSQLITE" ? sqliteDialect(sql) : sql;
}

void Db::observe(const QString& sql) const
{
    if (m_observer)
        m_observer(sql);
}

PreparedStatement Db::prepare(const QString& sql)
{
    std::unique_ptr<QSqlQuery> query = newQuery({});
    if (!query->prepare(driverText(sql)))
        throw errorFrom(query->lastError());
    return PreparedStatement(*this, sql, std::move(query));
}

bool Db::hasReturning() const
{
    return database().driverName() == u"QPSQL";
}

void Db::beginTransaction()
{
    qCDebug(lcDb) << "begin transaction";
    if (!database().transaction())
        throw errorFrom(database().lastError());
}

bool Db::tryBeginWriteTransaction()
{
    if (database().driverName() != u"QSQLITE") {
        beginTransaction();
        return true;
    }
    qCDebug(lcDb) << "begin immediate transaction";
    QSqlQuery query(database());
    query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    const bool begun = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QSqlError error = query.lastError();
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_timeoutSeconds * 1000));
    if (begun)
        return true;
    if (error.nativeErrorCode() == u"5") // SQLITE_BUSY: another connection writes
        return false;
    throw errorFrom(error);
}

void Db::commit()
{
    qCDebug(lcDb) << "commit";
    if (!database().commit())
        throw errorFrom(database().lastError());
}

void Db::rollback()
{
    qCDebug(lcDb) << "rollback";
    database().rollback();
}

void Db::setStatementObserver(std::function<void(const QString&)> observer)
{
    m_observer = std::move(observer);
}

QSqlDatabase Db::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

} // namespace platform
