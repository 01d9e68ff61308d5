/*
 * Helpers over the store database connection. They pick the SQL dialect texts from the provider,
 * open connections with the configured timeouts, read field values as dates, display texts and
 * quoted SQL literals, and write a record set out as comma-separated text. SetDBType fills
 * gDBType, gNowFunc, gDateQuote, gLikeChar and gIdentitySQL from one Dialect row; QuotDate reads
 * gDateQuote, so SetDBType should run before dates are quoted. readAsDate is the shared date
 * reader behind QuotDate, DBDateDisp, typedDate and the CSV export. Most public operations run
 * their body inside common::Trap and start from a default result, false or an empty text, which
 * stays unless the body reaches its assignment.
 */
#include "db/basADODB.h"

#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/ConnectionOpener.h"
#include "db/globals.h"

#include "platform/AnsiCodec.h"
#include "platform/SharedFiles.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace db::basADODB {

namespace {

// One row per provider key. It holds the dialect name stored in gDBType, the current-time
// function, the date quote (TO_DATE selects Oracle's function form in QuotDate), the LIKE
// wildcard, and the query reading the last generated RNo.
struct Dialect {
    const char16_t* kind;
    const char16_t* dbType;
    const char16_t* nowFunc;
    const char16_t* dateQuote;
    const char16_t* likeChar;
    const char16_t* identitySQL;
};

// The SQLite row is ours: the embedded demo and test store database.
constexpr Dialect Dialects[] = {
    {u"SQLOLED", u"MS_SQL", u"getDate()", u"'", u"%", u" SELECT @@IDENTITY AS 'NewRNo' "},
    {u"MSDAORA", u"ORACLE", u"SYSDATE", u"TO_DATE", u"%", u" SELECT @@IDENTITY AS 'NewRNo' "},
    {u"MSDASQL", u"PG_SQL", u"now()", u"'", u"%", u" SELECT lastval() AS NewRNo "},
    {u"MICROSO", u"ACCESS", u"now()", u"#", u"%", u" SELECT @@IDENTITY AS 'NewRNo' "},
    {u"POSTGRE", u"PG_SQL", u"now()", u"'", u"%", u" SELECT lastval() AS NewRNo "},
    {u"SQLITE", u"SQLITE", u"datetime('now','localtime')", u"'", u"%",
     u" SELECT last_insert_rowid() AS NewRNo "},
};
// Taken for any key no row matches, an empty one included; its SQL_DB name makes the table checks
// use the general creation text.
constexpr Dialect OtherDialect = {u"",  u"SQL_DB", u"getDate()",
                                  u"'", u"%",      u" SELECT @@IDENTITY AS 'NewRNo' "};

// Linear search with an exact, case-sensitive match. SetDBType upper-cases the provider key but
// passes a given kind unchanged, so a kind like "sqlite" finds no row and gets OtherDialect.
const Dialect& dialectFor(const QString& kind)
{
    for (const Dialect& dialect : Dialects)
        if (kind == QStringView(dialect.kind))
            return dialect;
    return OtherDialect;
}

// Connect timeout that openerOf puts into every opener it builds.
constexpr int ConnectionTimeoutSeconds = 10;

// The store system's date patterns (y, m, d, h, n, s) in Qt's notation; "m" after an hour
// or before a second is the minute, as in the store system.
QString qtDatePattern(const QString& pattern)
{
    QString result;
    bool afterHour = false;
    // Walks the pattern in runs of one case-folded letter. Example: "hh:mm:ss" gives "HH" and sets
    // afterHour; ':' is kept; the "mm" run becomes minutes "mm"; "ss" stays, giving "HH:mm:ss".
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c)
            ++run;
        const QString token = pattern.mid(i, run);
        // Three or more y's give the four-digit year; one or two give two digits.
        if (c == u'y')
            result += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else if (c == u'd')
            result += QString(run, u'd');
        else if (c == u'h') {
            // Hours, minutes and seconds are capped at two letters, and hours always use the
            // 24-hour H.
            result += QString(qMin<qsizetype>(run, 2), u'H');
            afterHour = true;
        } else if (c == u'n' || (c == u'm' && afterHour))
            result += QString(qMin<qsizetype>(run, 2), u'm');
        else if (c == u'm')
            result += QString(run, u'M');
        else if (c == u's')
            result += QString(qMin<qsizetype>(run, 2), u's');
        else if (c.isLetter())
            result += u'\'' + token + u'\'';
        else
            result += token;
        // A y, d, s or any other letter ends the hour context, while separators and m or n runs
        // keep it. So in "hh:nn mm" the last run is minutes too.
        if (c != u'h' && c != u'm' && c != u'n' && c.isLetter())
            afterHour = false;
        i += run;
    }
    return result;
}

QString twoDigits(int value)
{
    // Zero-pads to at least two digits: 7 gives "07", while 113 keeps all three digits.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Significant digits decimalText keeps when it writes a fractional value.
constexpr int SignificantDigits = 15;
// Error number given with the "Overflow" RuntimeError that decimalText throws.
constexpr long Overflow = 6;

enum class ExportKind { Text, Date, Number, Other };

// Groups ADO field types by how csvText writes their values; booleans and every unlisted type fall
// to Other.
ExportKind exportKind(int adoType)
{
    using namespace platform::adotype;
    switch (adoType) {
    case BSTR:
    case Char:
    case LongVarChar:
    case LongVarWChar:
    case VarChar:
    case VarWChar:
    case WChar:
        return ExportKind::Text;
    case Date:
    case DBDate:
    case DBTimeStamp:
    case DBTime:
        return ExportKind::Date;
    case Integer:
    case BigInt:
    case Currency:
    case Decimal:
    case Numeric:
    case Single:
    case Double:
    case SmallInt:
    case TinyInt:
    case UnsignedBigInt:
    case UnsignedInt:
    case UnsignedTinyInt:
    case UnsignedSmallInt:
        return ExportKind::Number;
    default:
        return ExportKind::Other;
    }
}

QString exportedDate(const QVariant& value)
{
    // A time without a day is a time on the store system's day zero.
    const QDateTime date = value.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), value.toTime())
                                                              : readAsDate(value);
    // A text in a date column that is no date is written as it stands, as the store system's
    // date formatting leaves such a text alone.
    if (!date.isValid())
        return QuotStr(value);
    // Always single-quoted in the fixed yyyy/MM/dd HH:mm:ss form, whatever gDateQuote holds, with
    // the time written even at midnight.
    return u'\'' + date.toString(u"yyyy/MM/dd HH:mm:ss"_qs) + u'\'';
}

QString exportedNumber(const QVariant& value)
{
    // Whole numbers are written exactly: a bigint past 2^53 does not survive a double.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return decimalText(ok ? number : 0);
}

// NULL is written by kind: a text gives '' through QuotStr, a date gives NULL, a number 0, and any
// other kind an empty field.
QString exportedValue(const QVariant& value, ExportKind kind)
{
    switch (kind) {
    case ExportKind::Text:
        return QuotStr(value);
    case ExportKind::Date:
        return value.isNull() ? u"NULL"_qs : exportedDate(value);
    case ExportKind::Number:
        return value.isNull() ? u"0"_qs : exportedNumber(value);
    case ExportKind::Other:
        break;
    }
    if (value.isNull())
        return {};
    // Booleans are written as the words True and False.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"True"_qs : u"False"_qs;
    return fieldText(value);
}

} // namespace

// Reads the LockWaitSeconds setting through common::systemSeconds, passing a default
// SessionTimeouts' lock value as the second argument.
int lockWaitSeconds()
{
    return common::systemSeconds(QStringLiteral("LockWaitSeconds"),
                                 platform::Db::SessionTimeouts{}.lockSeconds);
}

// Same for StatementTimeoutSeconds, passing the default statement value.
int statementTimeoutSeconds()
{
    return common::systemSeconds(QStringLiteral("StatementTimeoutSeconds"),
                                 platform::Db::SessionTimeouts{}.statementSeconds);
}

void ConnectionOpener::open(platform::Db& db) const
{
    // The timeouts are handed to db before open is called, so they are already on it when the
    // connection is made.
    db.setSessionTimeouts(sessionTimeouts);
    db.open(connectionString, timeoutSeconds);
}

ConnectionOpener openerOf(const QString& connectionString)
{
    // Reads both settings on the calling thread now; the opener holds them as plain values, so
    // later changes to the settings do not reach it.
    return {connectionString, {lockWaitSeconds(), statementTimeoutSeconds()}, ConnectionTimeoutSeconds};
}

ConnectionOpener openerOfConn()
{
    return openerOf(conn().connectionString());
}

bool ConnectADO(const QString& connectionString, std::shared_ptr<platform::Db>& connection)
{
    bool result = false;
    common::Trap(
        QStringLiteral("ConnectADO"),
        [&] {
            // The caller's pointer is replaced by a fresh Db before opening, so after a failed
            // open it holds that new, unopened Db, not the old connection.
            connection = std::make_shared<platform::Db>();
            openerOf(connectionString).open(*connection);
            // Set only after open returns without throwing.
            result = true;
        },
        common::ErrorWriter::Quiet);
    return result;
}

void SetDBType(platform::Db* connection, const QString& kind)
{
    common::Trap(QStringLiteral("basADODB_SetDBType"), [&] {
        platform::Db& source = connection ? *connection : conn();
        // The key is the first seven characters of the provider name, upper-cased, the length of
        // the Dialects keys; a provider "MSDASQL.1" gives "MSDASQL".
        QString key = source.provider().left(7).toUpper();
        // A connection string naming PostgreSQL past its first character switches the key to
        // POSTGRE, whatever the provider.
        if (source.connectionString().indexOf(u"PostgreSQL", 1, Qt::CaseInsensitive) > 0)
            key = QStringLiteral("POSTGRE");
        // A non-empty kind overrides both and is matched exactly as given.
        if (!kind.isEmpty())
            key = kind;
        const Dialect& dialect = dialectFor(key);
        gDBType = QString::fromUtf16(dialect.dbType);
        gNowFunc = QString::fromUtf16(dialect.nowFunc);
        gDateQuote = QString::fromUtf16(dialect.dateQuote);
        gLikeChar = QString::fromUtf16(dialect.likeChar);
        gIdentitySQL = QString::fromUtf16(dialect.identitySQL);
    });
}

// Returns an invalid QDateTime for NULL, for any type other than date-time, date, string or byte
// array, and for a text the pattern rejects; callers test isValid.
QDateTime readAsDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        return {};
    }
    // Accepts year-first text only: a four-digit year, month and day split by /, - or ., then an
    // optional hour:minute[:second] with any fraction dropped. A day-first text does not match.
    static const QRegularExpression datePattern(QStringLiteral(
        R"(^\s*(\d{4})[/\-.](\d{1,2})[/\-.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)"));
    const QRegularExpressionMatch match = datePattern.match(value.toString());
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Missing time groups capture empty text, which toInt reads as 0, so a date alone becomes
    // midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // Numbers that form no real day or time, such as month 13, give an invalid result.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString QuotDate(const QVariant& value, const QString& kind)
{
    QString result;
    common::Trap(QStringLiteral("QuotDate"), [&] {
        const QDateTime date = readAsDate(value);
        if (!date.isValid()) {
            // An unreadable or NULL value becomes the SQL keyword NULL, unquoted.
            result = QStringLiteral("NULL");
            return;
        }
        const QString text = date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // Oracle's function form is used when gDateQuote says so or kind names the Oracle
        // provider. Otherwise the text is wrapped in gDateQuote: # for ACCESS, ' for the rest.
        if (gDateQuote == u"TO_DATE" || kind == u"MSDAORA")
            result = u"TO_DATE('" + text + u"','YYYY/MM/DD HH24:MI:SS')";
        else
            result = gDateQuote + text + gDateQuote;
    });
    return result;
}

QString QuotStr(const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString();
    // Quotes are doubled before trimming: " it's " gives 'it''s', and a NULL gives ''.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")).trimmed() + u'\'';
}

QString DBDateDisp(const QVariant& value, const QString& format)
{
    QString result;
    common::Trap(QStringLiteral("DBDateDisp"), [&] {
        const QDateTime dateTime = readAsDate(value);
        // An unreadable value leaves the result empty.
        if (!dateTime.isValid())
            return;
        const QDate date = dateTime.date();
        const QString pattern = format.isEmpty() ? QString::fromUtf16(DisplayDateFormat) : format;
        const QString sep(DateSeparator);
        const QString year = QString::number(date.year());
        // CC is the year less 1911, padded to two digits: year 2000 gives "89".
        const QString minguo = twoDigits(date.year() - 1911);
        const QString month = twoDigits(date.month());
        const QString day = twoDigits(date.day());
        // The fixed patterns are matched whole and case-sensitively, with DateSeparator between
        // the parts. Any other pattern goes through qtDatePattern with the time at midnight.
        if (pattern == u"CCMMDD")
            result = minguo + month + day;
        else if (pattern == u"CC/MM/DD")
            result = minguo + sep + month + sep + day;
        else if (pattern == u"YYYY/MM/DD")
            result = year + sep + month + sep + day;
        else if (pattern == u"YY/MM/DD")
            result = year.right(2) + sep + month + sep + day;
        else if (pattern == u"YYYY/MM")
            result = year + sep + month;
        else if (pattern == u"YYMMDD")
            result = year.right(2) + month + day;
        else
            result = QDateTime(date, QTime(0, 0)).toString(qtDatePattern(pattern));
    });
    return result;
}

QString dateAddSep(const QString& text)
{
    const QString sep(DateSeparator);
    // A text already holding the separator is returned untouched, valid or not.
    if (text.contains(sep))
        return text;
    // Six characters split as yy mm dd and eight as yyyy mm dd, with DateSeparator between; any
    // other length gives empty text.
    if (text.size() == 6)
        return text.mid(0, 2) + sep + text.mid(2, 2) + sep + text.mid(4, 2);
    if (text.size() == 8)
        return text.mid(0, 4) + sep + text.mid(4, 2) + sep + text.mid(6, 2);
    return {};
}

QString typedDate(const QString& text)
{
    const QString completed = dateAddSep(text.trimmed());
    // A yy/mm/dd text always takes the year 2000 + yy; anything else goes through readAsDate.
    static const QRegularExpression shortYear(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{2})$)"));
    const QRegularExpressionMatch match = shortYear.match(completed);
    const QDate date = match.hasMatch() ? QDate(2000 + match.captured(1).toInt(), match.captured(2).toInt(),
                                                match.captured(3).toInt())
                                        : readAsDate(completed).date();
    // Input that forms no date gives empty text.
    return date.isValid() ? date.toString(u"yyyy/MM/dd"_qs) : QString();
}

QString fieldText(const QVariant& value)
{
    // Most fields are texts; take them as they are rather than through a conversion. A NULL
    // text holds the null string already.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A date-time at exactly midnight shows the date only.
        return dateTime.time() == QTime(0, 0) ? dateTime.toString(u"yyyy/MM/dd"_qs)
                                              : dateTime.toString(u"yyyy/MM/dd HH:mm:ss"_qs);
    }
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy/MM/dd"_qs);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_qs);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers, the usual case, skip the slow general formatting.
        if (number == std::trunc(number) && std::abs(number) < 1e15 && !std::signbit(number))
            return QString::number(qint64(number));
        // Negative numbers, -0, fractions and magnitudes of 1e15 or more land here; 15 significant
        // digits in g form can switch to exponent notation.
        return QString::number(number, 'g', 15);
    }
    default:
        return value.toString();
    }
}

QString decimalText(double value)
{
    // Infinity or NaN throws the Overflow error instead of returning text.
    if (!std::isfinite(value))
        throw platform::RuntimeError(Overflow, QStringLiteral("Overflow"));
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers, the usual case, are their digits; the general form gives the same text.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Example: 123.456 has magnitude 2, so it gets 12 decimals, "123.456000000000", trimmed below
    // to "123.456". From 1e14 upward no decimals remain.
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

QString csvText(platform::Recordset& records)
{
    if (records.eof())
        return {};
    // Only field 0 is checked: a leading RNo, in any case, is left out of the export.
    const int first = records.fieldName(0).toUpper() == u"RNO" ? 1 : 0;
    QStringList names;
    QList<ExportKind> kinds;
    for (int i = first; i < records.fieldCount(); ++i) {
        names << records.fieldName(i);
        kinds << exportKind(records.fieldType(i));
    }
    // The header writes the names as they are, unquoted, and every line ends with CR LF.
    QString text = names.join(u',') + u"\r\n";
    // Reads from the current position to the end and leaves records at eof; a set already at eof
    // returned empty text above, with no header.
    for (; !records.eof(); records.moveNext()) {
        QStringList values;
        for (int i = first; i < records.fieldCount(); ++i)
            values << exportedValue(records.value(i), kinds[i - first]);
        text += values.join(u',') + u"\r\n";
    }
    return text;
}

bool SaveRST2CSV(platform::Recordset& records, const QString& path, bool append)
{
    bool result = false;
    common::Trap(QStringLiteral("SaveRST2CSV"), [&] {
        const QString text = csvText(records);
        // Nothing to write: no file is touched and the result stays false.
        if (text.isEmpty())
            return;
        // Encoded with platform::toAnsi; append adds to the file, otherwise the file is replaced
        // whole.
        const QByteArray bytes = platform::toAnsi(text);
        const platform::FileWrite written =
            append ? platform::appendTo(path, bytes) : platform::replaceWhole(path, bytes);
        // A failed write is raised as PathNotFound with the write's failure text, so result is
        // never set.
        if (!written.ok())
            common::Raise(platform::errnum::PathNotFound, written.failure);
        result = true;
    });
    return result;
}

platform::Recordset Execute(const QString& sql)
{
    return conn().execute(sql);
}

// Streamed counterpart of Execute, running on the same conn() connection.
platform::Recordset ExecuteStreamed(const QString& sql)
{
    return conn().executeStreamed(sql);
}

} // namespace db::basADODB
