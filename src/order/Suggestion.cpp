#include "order/Suggestion.h"

#include "db/basADODB.h"
#include "db/globals.h"
#include "order/OrderGrid.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/ValuesByServerText.h"

#include <QHash>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace order {

namespace {

constexpr int DaysPerWeek = 7;
// Sums of fractional quantities carry binary noise; a median a hair above a whole number is that number.
constexpr double RoundingSlack = 1e-9;

// Times compare as texts, character by character. A store's thousands of products in every
// window compare them often enough for the comparison to be worth inlining.
std::u16string_view timeText(const QString& time)
{
    return {QStringView(time).utf16(), static_cast<size_t>(time.size())};
}

// What one day gives towards a batch: the sales inside the window, and one more when the product
// had sold out by the window's end, since the demand was higher than what there was to sell.
double demandOn(const BatchWindow& window, const DayHistory& day)
{
    const std::u16string_view start = timeText(window.start);
    const std::u16string_view end = timeText(window.end);
    const auto beforeEnd = [&](const QString& time) { return end.empty() || timeText(time) < end; };
    double sold = 0;
    double soldByEnd = 0;
    double producedByEnd = 0;
    for (const TimedQty& sale : day.sales) {
        if (!beforeEnd(sale.time))
            continue;
        soldByEnd += sale.qty;
        if (timeText(sale.time) >= start)
            sold += sale.qty;
    }
    for (const TimedQty& line : day.production)
        if (beforeEnd(line.time))
            producedByEnd += line.qty;
    const bool soldOut = producedByEnd > 0 && soldByEnd >= producedByEnd;
    return soldOut ? sold + 1 : sold;
}

// A product as the sales and production tables name it: type number and trimmed name.
using ProductKey = std::pair<double, QString>;

// The four days of every product in the grid, and which days the store was open.
struct History {
    QHash<ProductKey, qsizetype> index;
    std::vector<std::array<DayHistory, ComparedDays>> products;
    std::vector<qsizetype> productOfRow; // -1 for a type row
    std::array<bool, ComparedDays> open{};
};

History indexProducts(const platform::FlexGrid& grid)
{
    History history;
    history.productOfRow.assign(static_cast<size_t>(grid.rows()), -1);
    // A store holds thousands of products: growing these one by one would copy every history again.
    history.index.reserve(grid.rows());
    history.products.reserve(static_cast<size_t>(grid.rows()));
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        const ProductKey key{leadingNumber(grid.textMatrix(row, col::TypeNo)),
                             grid.textMatrix(row, col::ItemName).trimmed()};
        auto found = history.index.constFind(key);
        if (found == history.index.constEnd()) {
            found = history.index.insert(key, static_cast<qsizetype>(history.products.size()));
            history.products.emplace_back();
        }
        history.productOfRow[static_cast<size_t>(row)] = *found;
    }
    return history;
}

QString inDays(const std::array<QDate, ComparedDays>& days)
{
    QStringList dates;
    for (const QDate& day : days)
        dates << db::basADODB::QuotDate(day);
    return u" In (" + dates.join(u", ") + u") ";
}

int dayIndex(const std::array<QDate, ComparedDays>& days, const QVariant& value)
{
    const QDate date =
        value.typeId() == QMetaType::QDate ? value.toDate() : db::basADODB::readAsDate(value).date();
    const auto found = std::find(days.begin(), days.end(), date);
    return found == days.end() ? -1 : static_cast<int>(found - days.begin());
}

// The product of a type number and name as the tables hold them, by its index in the history;
// -1 when the grid does not hold it.
qsizetype productIndex(const History& history, const QVariant& typeNo, const QVariant& itemName)
{
    return history.index.value(ProductKey{typeNo.toDouble(), itemName.toString().trimmed()}, -1);
}

// Where a row that starts with the day, type number and name belongs: which of the four days
// (-1: none of them) and which product of the grid (-1: none).
class RowPlaces {
public:
    RowPlaces(const std::array<QDate, ComparedDays>& days, const History& history)
        : m_days(days)
        , m_history(history)
        , m_day({0})
        , m_product({1, 2})
    {}

    int day(const platform::Recordset& row)
    {
        return m_day.get(row, [this](const platform::Recordset& r) { return dayIndex(m_days, r.value(0)); });
    }
    qsizetype product(const platform::Recordset& row)
    {
        return m_product.get(row, [this](const platform::Recordset& r) {
            return productIndex(m_history, r.value(1), r.value(2));
        });
    }

private:
    const std::array<QDate, ComparedDays>& m_days;
    const History& m_history;
    platform::ValuesByServerText<int> m_day;
    platform::ValuesByServerText<qsizetype> m_product;
};

// The product's day of a sales row; a day with any line at all was a day the store was open.
DayHistory* salesDay(History& history, RowPlaces& places, const platform::Recordset& sales)
{
    const int day = places.day(sales);
    if (day < 0)
        return nullptr;
    history.open[static_cast<size_t>(day)] = true;
    const qsizetype product = places.product(sales);
    if (product < 0)
        return nullptr;
    return &history.products[static_cast<size_t>(product)][static_cast<size_t>(day)];
}

// The quantity of a row of sales or production lines, its fifth field.
double quantityOf(const platform::Recordset& row)
{
    return row.value(4).toDouble();
}

// The first five characters (HH:MM) of a sale time, whether the driver gives a time or a text.
QString saleTime(const QVariant& value)
{
    QTime time;
    switch (value.typeId()) {
    case QMetaType::QTime:
        time = value.toTime();
        break;
    case QMetaType::QDateTime:
        time = value.toDateTime().time();
        break;
    default:
        return value.toString().left(5);
    }
    if (!time.isValid())
        return {};
    const auto digit = [](int d) { return QChar(static_cast<char16_t>(u'0' + d)); };
    const QChar text[] = {digit(time.hour() / 10), digit(time.hour() % 10), QChar(u':'),
                          digit(time.minute() / 10), digit(time.minute() % 10)};
    return QString(text, 5);
}

// Whether the server compares a sale time with a quoted HH:MM text as the rule compares its HH:MM:
// PostgreSQL keeps it as a time of day, SQLite as a text compared byte by byte. Elsewhere the
// sale time may come as a date and time, and the sales are read line by line.
bool serverPlacesSaleTimes()
{
    return db::gDBType == u"PG_SQL" || db::gDBType == u"SQLITE";
}

// The condition on a sale time of stretch `n` between consecutive batch times (0: before the
// first batch or without a time): the times whose HH:MM reaches exactly n of them. A sale's HH:MM
// text reaches a batch time exactly when the sale time itself compares at or above it, whether
// the column holds a time of day or a text; a missing time reaches none, as its empty HH:MM does.
QString stretchCondition(const QStringList& batchTimes, qsizetype n)
{
    const auto reaches = [&](qsizetype k) -> QString {
        return u"OrderTime >= " + db::basADODB::QuotStr(batchTimes[k - 1]);
    };
    if (n == 0)
        return u"Not (" + reaches(1) + u") Or OrderTime Is Null";
    if (n == batchTimes.size())
        return reaches(n);
    return reaches(n) + u" And Not (" + reaches(n + 1) + u')';
}

// Sum(Qty) of one stretch's sales; PostgreSQL takes the filter form, which skips the sum for the
// lines outside it.
QString stretchSumSQL(const QStringList& batchTimes, qsizetype n)
{
    const QString condition = stretchCondition(batchTimes, n);
    if (db::gDBType == u"PG_SQL")
        return u"Sum(Qty) Filter (Where " + condition + u')';
    return u"Sum(Case When " + condition + u" Then Qty End)";
}

// The sales of the four days summed per product, day and stretch between consecutive batch
// times, each sum standing as one sale at the start of its stretch: every window runs from one
// batch time to the next, so it takes a stretch whole or not at all. A product's day comes as
// one row with a sum per stretch, NULL where it sold nothing.
void readSaleSums(platform::Db& db, const std::array<QDate, ComparedDays>& days,
                  const QStringList& batchTimes, History& history, RowPlaces& places)
{
    constexpr int FirstSum = 3;
    QString sql = QStringLiteral("Select OrderDate , TypeNo , ItemName");
    for (qsizetype n = 0; n <= batchTimes.size(); ++n)
        sql += u" , " + stretchSumSQL(batchTimes, n);
    platform::Recordset sales = db.execute(sql + u" From ORDERI Where OrderDate" + inDays(days) +
                                           u"Group by OrderDate , TypeNo , ItemName");
    std::vector<platform::ValuesByServerText<double>> sums;
    for (qsizetype n = 0; n <= batchTimes.size(); ++n)
        sums.emplace_back(std::initializer_list<int>{FirstSum + static_cast<int>(n)});
    for (; !sales.eof(); sales.moveNext()) {
        DayHistory* productDayHistory = salesDay(history, places, sales);
        if (!productDayHistory)
            continue;
        for (qsizetype n = 0; n <= batchTimes.size(); ++n) {
            const int field = FirstSum + static_cast<int>(n);
            if (sales.isNull(field))
                continue;
            const double sum = sums[static_cast<size_t>(n)].get(
                sales, [field](const platform::Recordset& row) { return row.value(field).toDouble(); });
            productDayHistory->sales.append({n == 0 ? QString() : batchTimes[n - 1], sum});
        }
    }
}

void readSaleLines(platform::Db& db, const std::array<QDate, ComparedDays>& days, History& history,
                   RowPlaces& places)
{
    platform::Recordset sales =
        db.execute(u"Select OrderDate , TypeNo , ItemName , OrderTime , Qty From ORDERI" +
                   (u" Where OrderDate" + inDays(days)));
    for (; !sales.eof(); sales.moveNext())
        if (DayHistory* productDayHistory = salesDay(history, places, sales))
            productDayHistory->sales.append({saleTime(sales.value(3)), quantityOf(sales)});
}

void readSales(platform::Db& db, const std::array<QDate, ComparedDays>& days, const QStringList& batchTimes,
               History& history, RowPlaces& places)
{
    if (serverPlacesSaleTimes())
        readSaleSums(db, days, batchTimes, history, places);
    else
        readSaleLines(db, days, history, places);
}

// The production posted for the four days, summed per product and batch time. A batch time that is no
// time of day cannot be placed before or after a window and is left out (a null time).
void readProduction(platform::Db& db, const std::array<QDate, ComparedDays>& days, History& history,
                    RowPlaces& places)
{
    platform::Recordset lines =
        db.execute(u"Select OPDate , TypeNo , ItemName , ProdTime , Sum(Qty) From ProdI Where OPDate" +
                   inDays(days) + u"Group by OPDate , TypeNo , ItemName , ProdTime");
    platform::ValuesByServerText<TimedQty> posted({3, 4});
    for (; !lines.eof(); lines.moveNext()) {
        const int day = places.day(lines);
        if (day < 0)
            continue;
        const TimedQty line = posted.get(lines, [](const platform::Recordset& row) {
            const QString time = row.value(3).toString().trimmed();
            return TimedQty{isBatchTime(time) ? time : QString(), quantityOf(row)};
        });
        if (line.time.isNull())
            continue;
        const qsizetype product = places.product(lines);
        if (product >= 0)
            history.products[static_cast<size_t>(product)][static_cast<size_t>(day)].production.append(line);
    }
}

int fillGrid(platform::FlexGrid& grid, const std::vector<std::optional<BatchWindow>>& windows,
             History& history)
{
    for (auto& product : history.products)
        for (size_t day = 0; day < product.size(); ++day)
            product[day].open = history.open[day];
    const platform::RedrawOff redrawOff(grid);
    int filled = 0;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        const qsizetype product = history.productOfRow[static_cast<size_t>(row)];
        if (product < 0)
            continue;
        const auto& days = history.products[static_cast<size_t>(product)];
        bool changed = false;
        for (size_t n = 1; n <= windows.size(); ++n) {
            const int c = batchColumn(static_cast<int>(n));
            if (!windows[n - 1] || !grid.textMatrix(row, c).isEmpty())
                continue;
            const int quantity = suggestedQuantity(*windows[n - 1], days);
            if (quantity == 0)
                continue;
            grid.setTextMatrix(row, c, QString::number(quantity));
            ++filled;
            changed = true;
        }
        if (changed)
            grid.setTextMatrix(row, col::Total, decimalText(rowTotal(grid, row)));
    }
    return filled;
}

} // namespace

int suggestedQuantity(const BatchWindow& window, std::span<const DayHistory> days)
{
    // Most of a store's products sell on none of the days: every demand is then 0, as a day
    // sells out only after a sale.
    if (std::all_of(days.begin(), days.end(), [](const DayHistory& day) { return day.sales.isEmpty(); }))
        return 0;
    QVarLengthArray<double, ComparedDays> demands;
    for (const DayHistory& day : days)
        if (day.open)
            demands.push_back(demandOn(window, day));
    if (demands.size() < 2)
        return 0;
    std::sort(demands.begin(), demands.end());
    const qsizetype middle = demands.size() / 2;
    const double median =
        demands.size() % 2 == 1 ? demands[middle] : (demands[middle - 1] + demands[middle]) / 2;
    const double roundedUp = std::ceil(median - RoundingSlack);
    return roundedUp > 0 ? static_cast<int>(roundedUp) : 0;
}

QStringList sortedBatchTimes(const QStringList& headings)
{
    QStringList times;
    for (const QString& heading : headings)
        if (isBatchTime(heading))
            times << heading;
    std::sort(times.begin(), times.end());
    times.removeDuplicates();
    return times;
}

std::vector<std::optional<BatchWindow>> batchWindows(const QStringList& headings)
{
    const QStringList times = sortedBatchTimes(headings);
    std::vector<std::optional<BatchWindow>> windows;
    for (const QString& heading : headings) {
        if (!isBatchTime(heading)) {
            windows.emplace_back();
            continue;
        }
        const auto next = std::upper_bound(times.cbegin(), times.cend(), heading);
        windows.push_back(BatchWindow{heading, next == times.cend() ? QString() : *next});
    }
    return windows;
}

std::array<QDate, ComparedDays> comparedDays(const QDate& orderDate)
{
    std::array<QDate, ComparedDays> days;
    for (int i = 0; i < ComparedDays; ++i)
        days[static_cast<size_t>(i)] = orderDate.addDays(-DaysPerWeek * (ComparedDays - i));
    return days;
}

SuggestionResult fillSuggestions(platform::Db& db, platform::FlexGrid& grid, const QString& orderDate)
{
    using Outcome = SuggestionResult::Outcome;
    SuggestionResult result;
    const QDate date = db::basADODB::readAsDate(orderDate.trimmed()).date();
    if (!date.isValid()) {
        result.outcome = Outcome::BadOrderDate;
        return result;
    }
    QStringList headings;
    for (int n = 1; n <= batchCount(grid); ++n)
        headings << grid.textMatrix(0, batchColumn(n));
    const auto windows = batchWindows(headings);
    if (std::none_of(windows.begin(), windows.end(), [](const auto& window) { return window.has_value(); })) {
        result.outcome = Outcome::NoBatchTimes;
        return result;
    }

    const auto days = comparedDays(date);
    History history = indexProducts(grid);
    RowPlaces places(days, history);
    readSales(db, days, sortedBatchTimes(headings), history, places);
    readProduction(db, days, history, places);
    for (size_t day = 0; day < days.size(); ++day)
        if (history.open[day])
            result.daysWithSales << days[day];
    if (result.daysWithSales.size() < 2) {
        result.outcome = Outcome::NoSales;
        return result;
    }
    result.filledCells = fillGrid(grid, windows, history);
    return result;
}

QString suggestionStatusText(const SuggestionResult& result)
{
    using Outcome = SuggestionResult::Outcome;
    switch (result.outcome) {
    case Outcome::BadOrderDate:
        return QStringLiteral("日期格式錯誤");
    case Outcome::NoBatchTimes:
        return QStringLiteral("批次沒有生產時間, 未填入建議量");
    case Outcome::NoSales:
        return QStringLiteral("前四週同星期的銷售資料不足, 未填入建議量");
    case Outcome::Filled:
        break;
    }
    QStringList dates;
    for (const QDate& day : result.daysWithSales)
        dates << day.toString(QStringLiteral("MM/dd"));
    return u"已填入建議量 " + QString::number(result.filledCells) + u" 格 (" + dates.join(u", ") + u')';
}

} // namespace order
