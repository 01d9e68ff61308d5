/*
 * Builds the per-product period analysis from two grouped queries, one on ProdI for production and
 * one on OrderI for sales, each summing Qty per product over the day and within each period.
 * periodSums reads those rows into hashes keyed by productKey. linesOf then walks the catalogue
 * products in order, emitting a type line whenever the type number text changes and a product line
 * from the matching production and sales sums. withTotals interleaves a subtotal per type and a
 * final total line, and cells/text turn every line into table-notation cells that line up with the
 * columns analysisLayout builds. The per-day variant runs the same two queries once over a date
 * range and splits the rows by their leading date column.
 */
#include "reports/Analysis.h"

#include "db/basADODB.h"
#include "db/globals.h"

#include "platform/ValuesByServerText.h"
#include <QDateTime>

#include <QHash>
#include <algorithm>
#include <numeric>
#include <optional>

namespace reports {

using common::Decimal;

namespace {

// Widths in twips, summed by analysisLayout into tableWidth: the product column, each period's
// three cells, and the whole-day remainder.
constexpr int ProductWidth = 2250;
constexpr int PeriodWidth = 1450; // production 500, sales 500, remainder 450
constexpr int DayWidth = 550;

// The figures of one product summed on the server: the whole day and each period.
struct ServerSums {
    // The day's Sum(Qty) at any time of day; linesOf reads it only for the skip-zero-production
    // test, since a line's own day figure is summed from its periods.
    Decimal day;
    // One sum per request period in grid order, sized in periodSums so productLine can index every
    // period.
    QList<Decimal> periods;
};

// Products and sums meet on the type number as a number and the trimmed name: a point-of-sale
// database may keep names in fixed-width columns, which hand them back padded with blanks.
// A type number that is no number matches nothing.
QString productKey(const QString& typeNo, const QString& itemName)
{
    // A type number that is not a plain number is accepted only when its leading number is the
    // whole trimmed text, so "12A" gives an empty key while " 12 " passes; writing the number back
    // through Decimal gives the text and numeric forms of a type number one spelling.
    std::optional<Decimal> number = Decimal::fromPlainNumber(typeNo);
    if (!number) {
        const QString leading = common::leadingNumberText(typeNo);
        if (leading.isEmpty() || leading.size() != typeNo.trimmed().size())
            return {};
        number = Decimal::fromLeadingNumber(leading);
    }
    // The separator control character keeps the number from running into the name; type-name
    // lookups pass an empty name, so their keys end at the separator.
    return number->toString() + u'\x1f' + itemName.trimmed();
}

// Where each period's lines end: the start of the period that follows it in time, empty for the
// latest, which runs to the end of the day. So every line from the earliest start on counts in
// exactly one period, by its time to the second, as the suggestion places the sales; the end
// times in the period grid name the periods only. Of periods that start together the last in
// the grid takes the lines.
QStringList nextStarts(const QList<TimePeriod>& periods)
{
    // Indices of the periods sorted by their start text; the comparison is textual, so starts
    // follow time order only when written alike, e.g. "08:30" before "12:00". The stable sort
    // keeps grid order among equal starts.
    QList<qsizetype> byStart(periods.size());
    std::iota(byStart.begin(), byStart.end(), 0);
    std::stable_sort(byStart.begin(), byStart.end(), [&](qsizetype a, qsizetype b) {
        return periods[a].start.trimmed() < periods[b].start.trimmed();
    });
    QStringList next(periods.size());
    // Example: A 11:00, B 08:00, C 14:00 sort to B, A, C, so B ends at "11:00", A at "14:00" and C
    // stays open. With A and B both at 08:00, A gets the range 08:00 to before 08:00, which holds
    // no line, and B takes them all.
    for (qsizetype i = 0; i + 1 < byStart.size(); ++i)
        next[byStart[i]] = periods[byStart[i + 1]].start;
    return next;
}

// Sum(Qty) of the lines from a period's start up to, not including, the next start. PostgreSQL
// takes the filter form, which skips the sum for the lines outside the period.
QString periodSumSQL(const QString& timeColumn, const QString& start, const QString& nextStart)
{
    // Lines before the earliest start fall in no period, though the day's Sum(Qty) still counts
    // them.
    QString inPeriod = timeColumn + u" >= " + db::basADODB::QuotStr(start);
    if (!nextStart.isEmpty())
        inPeriod += u" And " + timeColumn + u" < " + db::basADODB::QuotStr(nextStart);
    if (db::gDBType == u"PG_SQL")
        return u"Sum(Qty) Filter (Where " + inPeriod + u')';
    // The Case form leaves Qty null outside the period and Sum skips nulls, so a period with no
    // lines comes back null.
    return u"Sum(Case When " + inPeriod + u" Then Qty End)";
}

// Sum(Qty) of one table per product, over the whole day and within each period: for the query
// date alone, or per day from `firstDay` on, the day leading each row.
QString periodSumsSQL(const QString& table, const QString& dateColumn, const QString& timeColumn,
                      const AnalysisRequest& request, const QDate& firstDay)
{
    // A leading date shifts every column by one, which periodSums matches with `first`. With two
    // periods per day the columns are date, TypeNo, ItemName, SumQty, SumQty1 and SumQty2.
    const bool perDay = firstDay.isValid();
    QString sql = QStringLiteral("Select ");
    if (perDay)
        sql += dateColumn + u" , ";
    sql += QStringLiteral("TypeNo , ItemName , Sum(Qty) as SumQty ");
    const QStringList next = nextStarts(request.periods);
    for (qsizetype p = 0; p < request.periods.size(); ++p)
        sql += u" , " + periodSumSQL(timeColumn, request.periods[p].start, next[p]) + u" as SumQty" +
               QString::number(p + 1);
    // Per day the dates run from firstDay through the query date, both included; otherwise only
    // the query date.
    sql += u" From " + table + u" Where " + dateColumn;
    if (perDay)
        sql += u" >= " + db::basADODB::QuotDate(firstDay) + u" And " + dateColumn + u" <= ";
    else
        sql += u" = ";
    sql += db::basADODB::QuotDate(request.queryDate);
    // The filter goes into the statement as it is; typeFilter builds it as numbers joined with
    // commas.
    if (!request.typeFilter.isEmpty())
        sql += u" And TypeNo in (" + request.typeFilter + u")";
    sql += QStringLiteral(" Group by ");
    if (perDay)
        sql += dateColumn + u" , ";
    return sql + QStringLiteral("TypeNo , ItemName ");
}

// A report reads thousands of sums: where the server's text of a sum is at hand, it is read
// as it lies instead of through a field value.
Decimal sumField(const platform::Recordset& records, int index)
{
    // Without server texts the field value's text is read. With them the raw bytes are read as
    // Latin-1, which carries the digits, sign and point, and a null sum gives a default Decimal.
    if (!records.hasServerTexts())
        return Decimal::fromLeadingNumber(db::basADODB::fieldText(records.value(index)));
    const std::optional<QByteArrayView> text = records.serverText(index);
    return text ? Decimal::fromLeadingNumber(QLatin1StringView(*text)) : Decimal();
}

using ProductSums = QHash<QString, ServerSums>;

QDate dateOf(const QVariant& value)
{
    // A QDate is used as it is; any other value, such as the date box text or a driver's
    // date-time, goes through readAsDate and keeps its date part.
    return value.typeId() == QMetaType::QDate ? value.toDate() : db::basADODB::readAsDate(value).date();
}

// The sums of one table by day and product; without `firstDay`, of the query date alone.
QHash<QDate, ProductSums> periodSums(platform::Db& db, const QString& table, const QString& dateColumn,
                                     const QString& timeColumn, const AnalysisRequest& request,
                                     const QDate& firstDay = {})
{
    // The column offset that the optional leading date adds.
    const int first = firstDay.isValid() ? 1 : 0;
    const QDate queryDate = dateOf(request.queryDate);
    QHash<QDate, ProductSums> sums;
    // Every product row of a day repeats the same date text, so the date is made once per distinct
    // text of column 0.
    platform::ValuesByServerText<QDate> days({0});
    for (platform::Recordset records =
             db.executeExact(periodSumsSQL(table, dateColumn, timeColumn, request, firstDay));
         !records.eof(); records.moveNext()) {
        const QString key = productKey(db::basADODB::fieldText(records.value(first)),
                                       db::basADODB::fieldText(records.value(first + 1)));
        // Rows whose type number is not a number are left out, since no catalogue product can
        // match them.
        if (key.isEmpty())
            continue;
        // Without firstDay every row belongs to the query date, which becomes the hash's only day.
        const QDate day = first == 0 ? queryDate : days.get(records, [](const platform::Recordset& row) {
            return dateOf(row.value(0));
        });
        // The query groups by the raw TypeNo and ItemName, so rows that productKey maps to one
        // key, such as names differing only in trailing blanks, are summed together here.
        ServerSums& product = sums[day][key];
        // A new entry starts with no periods; resizing before the += keeps the indexing below in
        // range.
        product.periods.resize(request.periods.size());
        product.day += sumField(records, first + 2);
        for (qsizetype p = 0; p < request.periods.size(); ++p)
            product.periods[p] += sumField(records, first + 3 + int(p));
    }
    return sums;
}

// Per period, change is production minus sales, and a side with no sums counts as zero. The
// running remainder accumulates in grid order. Example: production 10 and 5 with sales 4 and 8
// give changes 6 and -3, running remainders 6 and 3 or per-period 6 and -3, and a day figure of 3
// either way.
AnalysisLine productLine(const AnalysisRequest& request, const AnalysisProduct& product,
                         const ServerSums* production, const ServerSums* sales)
{
    AnalysisLine line;
    line.typeNo = product.typeNo;
    line.itemName = product.itemName;
    line.periods.reserve(request.periods.size());
    Decimal running;
    for (qsizetype p = 0; p < request.periods.size(); ++p) {
        PeriodFigures figures;
        if (production)
            figures.production = production->periods[p];
        if (sales)
            figures.sales = sales->periods[p];
        const Decimal change = figures.production - figures.sales;
        running += change;
        figures.remainder = request.perPeriodRemainder ? change : running;
        // The day figure sums the periods only, so lines before the earliest start do not count
        // here.
        line.day += change;
        line.periods << figures;
    }
    return line;
}

} // namespace

// Each period adds one wide cell to heading 1 and three cells to heading 2 and the body, and the
// day column closes every row with ";". Example: two periods give 8 buffer columns and a table
// width of 2250 + 2 × 1450 + 550 = 5700.
AnalysisLayout analysisLayout(const QList<TimePeriod>& periods)
{
    AnalysisLayout layout;
    layout.fmtH1 = u'^' + QString::number(ProductWidth);
    layout.fmtH2 = layout.fmtH1;
    layout.bodyFormat = u'<' + QString::number(ProductWidth);
    layout.head2 = QStringLiteral("單品");
    for (const TimePeriod& period : periods) {
        layout.fmtH1 += u"|^" + QString::number(PeriodWidth);
        layout.head1 += u'|' + period.name;
        layout.fmtH2 += QStringLiteral("|^500|^500|^450");
        layout.head2 += QStringLiteral("|生產|銷售|殘量");
        layout.bodyFormat += QStringLiteral("|>500|>500|>450");
        // The name is followed by two empty cells, so the buffer's heading row has one cell for
        // each column below it.
        layout.bufferHead1 += u'|' + period.name + u"||";
    }
    const QString dayWidth = QString::number(DayWidth) + u';';
    layout.fmtH1 += u"|^" + dayWidth;
    layout.fmtH2 += u"|^" + dayWidth;
    layout.bodyFormat += u"|>" + dayWidth;
    layout.head1 += QStringLiteral("|全日;");
    layout.head2 += QStringLiteral("|殘量;");
    layout.bufferHead1 += QStringLiteral("|全日");
    layout.bufferColumns = 3 * int(periods.size()) + 2;
    layout.tableWidth = ProductWidth + int(periods.size()) * PeriodWidth + DayWidth;
    return layout;
}

QString typeFilter(const QStringList& typeNumbers)
{
    QStringList numbers;
    for (const QString& typeNo : typeNumbers)
        numbers << Decimal::fromLeadingNumber(typeNo).toString();
    return numbers.join(u',');
}

bool isQueryDate(const QString& text)
{
    return db::basADODB::readAsDate(text).isValid();
}

QList<AnalysisProduct> analysisProducts(const QString& typeFilter)
{
    // The statement is built in the shared gSQL. The conditions drop KPType values that start with
    // K or R, the value NI, and negative Price1. Ordering by TypeNo keeps each type's products
    // together for the type lines in linesOf.
    db::gSQL = QStringLiteral("Select TypeNo , ItemName from MenuItem ") +
               QStringLiteral(" Where left(KPType,1) <> 'K' ") +
               QStringLiteral("   And Left(KPType,1) <> 'R' ") + QStringLiteral("   And KPType <> 'NI' ") +
               QStringLiteral("   And Price1 >= 0 ");
    if (!typeFilter.isEmpty())
        db::gSQL += u" And TypeNo in (" + typeFilter + u")";
    db::gSQL += QStringLiteral(" Order by TypeNo , ItemNo ");
    QList<AnalysisProduct> products;
    for (platform::Recordset records = db::basADODB::Execute(db::gSQL); !records.eof(); records.moveNext())
        products << AnalysisProduct{db::basADODB::fieldText(records.value(0)),
                                    db::basADODB::fieldText(records.value(1))};
    return products;
}

QHash<QString, QString> typeNames()
{
    return typeNames(db::conn());
}

QHash<QString, QString> typeNames(platform::Db& db)
{
    QHash<QString, QString> names;
    for (platform::Recordset records = db.execute(QStringLiteral("Select TypeNo , TypeName From MenuType "));
         !records.eof(); records.moveNext()) {
        // Type names are keyed as productKey keys with an empty name, so typeNameOf finds them
        // from any spelling of the number; type numbers that are no number are skipped.
        const QString key = productKey(db::basADODB::fieldText(records.value(0)), {});
        if (!key.isEmpty() && !names.contains(key))
            names.insert(key, db::basADODB::fieldText(records.value(1)));
    }
    return names;
}

QString typeNameOf(const QHash<QString, QString>& names, const QString& typeNo)
{
    return names.value(productKey(typeNo, {}));
}

namespace {

// The report body from the sums of one day.
QList<AnalysisLine> linesOf(const AnalysisRequest& request, const QList<AnalysisProduct>& products,
                            const ProductSums& production, const ProductSums& sales,
                            const QHash<QString, QString>& names)
{
    QList<AnalysisLine> lines;
    QString lastType;
    for (const AnalysisProduct& product : products) {
        // An empty key is never looked up; periodSums drops such rows, so the product gets neither
        // production nor sales.
        const QString key = productKey(product.typeNo, product.itemName);
        const auto made = production.constFind(key);
        const ServerSums* produced = key.isEmpty() || made == production.cend() ? nullptr : &*made;
        // A skipped product is left out before its type line is considered, so a type with no
        // production at all gets no type line.
        if (request.skipZeroProduction && (!produced || produced->day.isZero()))
            continue;
        // The type line follows the raw type number text, so the products must arrive grouped by
        // type, as analysisProducts orders them.
        if (lastType.isEmpty() || product.typeNo != lastType) {
            AnalysisLine typeLine;
            typeLine.kind = AnalysisLine::Kind::Type;
            typeLine.typeNo = product.typeNo;
            typeLine.itemName = typeNameOf(names, product.typeNo);
            lines << typeLine;
            lastType = product.typeNo;
        }
        const auto sold = sales.constFind(key);
        lines << productLine(request, product, produced,
                             key.isEmpty() || sold == sales.cend() ? nullptr : &*sold);
    }
    return lines;
}

} // namespace

QList<AnalysisLine> analysisLines(const AnalysisRequest& request, const QList<AnalysisProduct>& products)
{
    return analysisLines(db::conn(), request, products);
}

QList<AnalysisLine> analysisLines(platform::Db& db, const AnalysisRequest& request,
                                  const QList<AnalysisProduct>& products)
{
    // Without firstDay the only day in each hash is the query date; value() gives empty sums when
    // the server returned no rows.
    const QDate day = dateOf(request.queryDate);
    const ProductSums production =
        periodSums(db, QStringLiteral("ProdI"), QStringLiteral("OPDate"), QStringLiteral("ProdTime"), request)
            .value(day);
    const ProductSums sales = periodSums(db, QStringLiteral("OrderI"), QStringLiteral("OrderDate"),
                                         QStringLiteral("OrderTime"), request)
                                  .value(day);
    return linesOf(request, products, production, sales, typeNames(db));
}

QMap<QDate, QList<AnalysisLine>> analysisLinesPerDay(platform::Db& db, const AnalysisRequest& request,
                                                     const QList<AnalysisProduct>& products,
                                                     const QDate& firstDay)
{
    // firstDay must be a valid day: an invalid one selects the single-day query in periodSums.
    const QHash<QDate, ProductSums> production = periodSums(
        db, QStringLiteral("ProdI"), QStringLiteral("OPDate"), QStringLiteral("ProdTime"), request, firstDay);
    const QHash<QDate, ProductSums> sales =
        periodSums(db, QStringLiteral("OrderI"), QStringLiteral("OrderDate"), QStringLiteral("OrderTime"),
                   request, firstDay);
    const QHash<QString, QString> names = typeNames(db);
    QMap<QDate, QList<AnalysisLine>> days;
    // Every day of the range gets a body, so a day with no rows still lists its products with zero
    // figures unless zero-production products are skipped.
    for (QDate day = firstDay; day <= dateOf(request.queryDate); day = day.addDays(1))
        days.insert(day, linesOf(request, products, production.value(day), sales.value(day), names));
    return days;
}

void AnalysisLine::add(const AnalysisLine& product)
{
    // A fresh total line has no periods and takes its size from the first product added.
    periods.resize(product.periods.size());
    for (qsizetype p = 0; p < periods.size(); ++p) {
        periods[p].production += product.periods[p].production;
        periods[p].sales += product.periods[p].sales;
        periods[p].remainder += product.periods[p].remainder;
    }
    day += product.day;
}

QList<AnalysisLine> withTotals(const QList<AnalysisLine>& lines)
{
    const auto totalLine = [](const QString& caption) {
        AnalysisLine line;
        line.kind = AnalysisLine::Kind::Total;
        line.itemName = caption;
        return line;
    };
    QList<AnalysisLine> result;
    // The reserve is only an upper estimate of the type and total lines.
    result.reserve(lines.size() * 2 + 1);
    AnalysisLine store = totalLine(QStringLiteral("總計"));
    std::optional<AnalysisLine> type;
    for (const AnalysisLine& line : lines) {
        // The previous type's subtotal goes out just before the next type line; lines before the
        // first type line pass through uncounted.
        if (line.kind == AnalysisLine::Kind::Type) {
            if (type)
                result << *type;
            type = totalLine(QStringLiteral("小計"));
        } else if (type) {
            type->add(line);
            store.add(line);
        }
        result << line;
    }
    // The last type's subtotal and the total line are added only when the body had at least one
    // type line.
    if (type)
        result << *type << store;
    return result;
}

QStringList AnalysisLine::cells() const
{
    // A type line gives its name as a single cell.
    if (kind == Kind::Type)
        return {itemName};
    QStringList cells;
    cells.reserve(2 + 3 * periods.size());
    // Product names are indented by two blanks; total lines show their caption unindented.
    cells << (kind == Kind::Total ? itemName : QString(u"  " + itemName));
    for (const PeriodFigures& figures : periods)
        cells << figures.production.toString() << figures.sales.toString() << figures.remainder.toString();
    cells << day.toString();
    return cells;
}

QString AnalysisLine::text() const
{
    return cells().join(u'|') + u';';
}

} // namespace reports
