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

// The quantity of the lines from `start` up to, not including, `end` (empty: the end of the day).
double quantityBetween(const QList<TimedQty>& lines, std::u16string_view start, std::u16string_view end)
{
    double sum = 0;
    for (const TimedQty& line : lines) {
        const std::u16string_view time = timeText(line.time);
        if (time >= start && (end.empty() || time < end))
            sum += line.qty;
    }
    return sum;
}

// What one day gives towards a batch: the sales inside the window, and one more when the product
// had sold out by the window's end, since the demand was higher than what there was to sell.
bool soldOutBy(const BatchWindow& window, const DayHistory& day)
{
    const std::u16string_view end = timeText(window.end);
    const double producedByEnd = quantityBetween(day.production, {}, end);
    return producedByEnd > 0 && quantityBetween(day.sales, {}, end) >= producedByEnd;
}

double demandOn(const BatchWindow& window, const DayHistory& day)
{
    const double sold = quantityWithin(day.sales, window);
    return soldOutBy(window, day) ? sold + 1 : sold;
}

QString inDays(const QList<QDate>& days)
{
    QStringList dates;
    for (const QDate& day : days)
        dates << db::basADODB::QuotDate(day);
    return u" In (" + dates.join(u", ") + u") ";
}

QDate dateOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate() : db::basADODB::readAsDate(value).date();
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

} // namespace

// Where a row that starts with the day, type number and name belongs in the history: which day
// (-1: none read) and which product (-1: none added), each worked out once per server text.
class HistoryReader {
public:
    explicit HistoryReader(SalesHistory& history)
        : m_history(history)
        , m_day({0})
        , m_product({1, 2})
    {}

    int day(const platform::Recordset& row)
    {
        return m_day.get(
            row, [this](const platform::Recordset& r) { return m_history.dayIndex(dateOf(r.value(0))); });
    }
    qsizetype product(const platform::Recordset& row)
    {
        return m_product.get(row, [this](const platform::Recordset& r) {
            return m_history.m_index.value({r.value(1).toDouble(), r.value(2).toString().trimmed()}, -1);
        });
    }

    // The product's day of a sales row; a day with any line at all was a day the store was open.
    DayHistory* salesDay(const platform::Recordset& sales)
    {
        const int d = day(sales);
        if (d < 0)
            return nullptr;
        m_history.m_open[static_cast<size_t>(d)] = true;
        const qsizetype p = product(sales);
        if (p < 0)
            return nullptr;
        return &m_history.m_products[static_cast<size_t>(p)][static_cast<size_t>(d)];
    }

    void readSales(platform::Db& db)
    {
        if (serverPlacesSaleTimes())
            readSaleSums(db);
        else
            readSaleLines(db);
    }

    // The sales of the days summed per product, day and stretch between consecutive batch times,
    // each sum standing as one sale at the start of its stretch: every window runs from one batch
    // time to the next, so it takes a stretch whole or not at all. A product's day comes as one
    // row with a sum per stretch, NULL where it sold nothing.
    void readSaleSums(platform::Db& db)
    {
        constexpr int FirstSum = 3;
        const QStringList& batchTimes = m_history.m_batchTimes;
        QString sql = QStringLiteral("Select OrderDate , TypeNo , ItemName");
        for (qsizetype n = 0; n <= batchTimes.size(); ++n)
            sql += u" , " + stretchSumSQL(batchTimes, n);
        platform::Recordset sales =
            db.execute(sql + u" From ORDERI Where OrderDate" + inDays(m_history.m_days) +
                       u"Group by OrderDate , TypeNo , ItemName");
        std::vector<platform::ValuesByServerText<double>> sums;
        for (qsizetype n = 0; n <= batchTimes.size(); ++n)
            sums.emplace_back(std::initializer_list<int>{FirstSum + static_cast<int>(n)});
        for (; !sales.eof(); sales.moveNext()) {
            DayHistory* productDay = salesDay(sales);
            if (!productDay)
                continue;
            for (qsizetype n = 0; n <= batchTimes.size(); ++n) {
                const int field = FirstSum + static_cast<int>(n);
                if (sales.isNull(field))
                    continue;
                const double sum = sums[static_cast<size_t>(n)].get(
                    sales, [field](const platform::Recordset& row) { return row.value(field).toDouble(); });
                productDay->sales.append({n == 0 ? QString() : batchTimes[n - 1], sum});
            }
        }
    }

    void readSaleLines(platform::Db& db)
    {
        platform::Recordset sales =
            db.execute(u"Select OrderDate , TypeNo , ItemName , OrderTime , Qty From ORDERI" +
                       (u" Where OrderDate" + inDays(m_history.m_days)));
        for (; !sales.eof(); sales.moveNext())
            if (DayHistory* productDay = salesDay(sales))
                productDay->sales.append({saleTime(sales.value(3)), quantityOf(sales)});
    }

    // The production posted for the days, summed per product and batch time. A batch time that is
    // no time of day cannot be placed before or after a window and is left out (a null time).
    void readProduction(platform::Db& db)
    {
        platform::Recordset lines =
            db.execute(u"Select OPDate , TypeNo , ItemName , ProdTime , Sum(Qty) From ProdI Where OPDate" +
                       inDays(m_history.m_days) + u"Group by OPDate , TypeNo , ItemName , ProdTime");
        platform::ValuesByServerText<TimedQty> posted({3, 4});
        for (; !lines.eof(); lines.moveNext()) {
            const int d = day(lines);
            if (d < 0)
                continue;
            const TimedQty line = posted.get(lines, [](const platform::Recordset& row) {
                const QString time = row.value(3).toString().trimmed();
                return TimedQty{isBatchTime(time) ? time : QString(), quantityOf(row)};
            });
            if (line.time.isNull())
                continue;
            const qsizetype p = product(lines);
            if (p >= 0)
                m_history.m_products[static_cast<size_t>(p)][static_cast<size_t>(d)].production.append(line);
        }
    }

private:
    SalesHistory& m_history;
    platform::ValuesByServerText<int> m_day;
    platform::ValuesByServerText<qsizetype> m_product;
};

namespace {

// The product of each row of the grid in the history; -1 for a type row.
std::vector<qsizetype> addGridProducts(const platform::FlexGrid& grid, SalesHistory& history)
{
    std::vector<qsizetype> productOfRow(static_cast<size_t>(grid.rows()), -1);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        if (!isTypeRow(grid, row))
            productOfRow[static_cast<size_t>(row)] = history.addProduct(
                leadingNumber(grid.textMatrix(row, col::TypeNo)), grid.textMatrix(row, col::ItemName));
    return productOfRow;
}

// Reads the suggestion of every product cell of a batch with a time and writes it into the empty
// ones, totalling each changed row as an edit would.
QList<CellSuggestion> fillGrid(platform::FlexGrid& grid,
                               const std::vector<std::optional<BatchWindow>>& windows,
                               const SalesHistory& history, const std::vector<qsizetype>& productOfRow,
                               const QDate& orderDate)
{
    const platform::RedrawOff redrawOff(grid);
    QList<CellSuggestion> cells;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        const qsizetype product = productOfRow[static_cast<size_t>(row)];
        if (product < 0)
            continue;
        bool changed = false;
        for (size_t n = 1; n <= windows.size(); ++n) {
            if (!windows[n - 1])
                continue;
            CellSuggestion cell = suggestionDetail(history, product, orderDate, *windows[n - 1]);
            cell.row = row;
            cell.batch = static_cast<int>(n);
            const int c = batchColumn(cell.batch);
            if (cell.quantity > 0 && grid.textMatrix(row, c).isEmpty()) {
                grid.setTextMatrix(row, c, QString::number(cell.quantity));
                cell.filled = true;
                changed = true;
            }
            cells << cell;
        }
        if (changed)
            grid.setTextMatrix(row, col::Total, decimalText(rowTotal(grid, row)));
    }
    return cells;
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

double quantityWithin(const QList<TimedQty>& lines, const BatchWindow& window)
{
    return quantityBetween(lines, timeText(window.start), timeText(window.end));
}

SalesHistory::SalesHistory(QList<QDate> days, QStringList sortedBatchTimes)
    : m_days(std::move(days))
    , m_batchTimes(std::move(sortedBatchTimes))
    , m_open(static_cast<size_t>(m_days.size()), false)
{}

qsizetype SalesHistory::addProduct(double typeNo, const QString& itemName)
{
    const std::pair<double, QString> key{typeNo, itemName.trimmed()};
    auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        found = m_index.insert(key, qsizetype(m_products.size()));
        m_products.emplace_back(static_cast<size_t>(m_days.size()));
    }
    return *found;
}

void SalesHistory::read(platform::Db& db)
{
    HistoryReader reader(*this);
    reader.readSales(db);
    reader.readProduction(db);
}

int SalesHistory::dayIndex(const QDate& day) const
{
    return static_cast<int>(m_days.indexOf(day));
}

bool SalesHistory::isOpen(const QDate& day) const
{
    const int index = dayIndex(day);
    return index >= 0 && m_open[static_cast<size_t>(index)];
}

DayHistory SalesHistory::dayOf(qsizetype product, const QDate& day) const
{
    const int index = dayIndex(day);
    if (index < 0)
        return {};
    DayHistory history = m_products[static_cast<size_t>(product)][static_cast<size_t>(index)];
    history.open = m_open[static_cast<size_t>(index)];
    return history;
}

namespace {
std::array<DayHistory, ComparedDays> comparedHistory(const SalesHistory& history, qsizetype product,
                                                     const std::array<QDate, ComparedDays>& compared)
{
    std::array<DayHistory, ComparedDays> days;
    for (size_t i = 0; i < days.size(); ++i)
        days[i] = history.dayOf(product, compared[i]);
    return days;
}
} // namespace

// The back-test asks this for every product, window and day: it reads no more than the rule does.
int suggestionOn(const SalesHistory& history, qsizetype product, const QDate& orderDate,
                 const BatchWindow& window)
{
    return suggestedQuantity(window, comparedHistory(history, product, comparedDays(orderDate)));
}

WindowDay windowDay(const BatchWindow& window, const QDate& date, const DayHistory& day)
{
    if (!day.open)
        return {date, false, 0, false};
    return {date, true, quantityWithin(day.sales, window), soldOutBy(window, day)};
}

CellSuggestion suggestionDetail(const SalesHistory& history, qsizetype product, const QDate& orderDate,
                                const BatchWindow& window)
{
    const auto compared = comparedDays(orderDate);
    const std::array<DayHistory, ComparedDays> days = comparedHistory(history, product, compared);
    CellSuggestion cell;
    cell.window = window;
    for (size_t i = 0; i < days.size(); ++i)
        cell.days[i] = windowDay(window, compared[i], days[i]);
    cell.quantity = suggestedQuantity(window, days);
    return cell;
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

    const auto compared = comparedDays(date);
    SalesHistory history(QList<QDate>(compared.begin(), compared.end()), sortedBatchTimes(headings));
    const std::vector<qsizetype> productOfRow = addGridProducts(grid, history);
    history.read(db);
    for (const QDate& day : compared)
        if (history.isOpen(day))
            result.daysWithSales << day;
    if (result.daysWithSales.size() < 2) {
        result.outcome = Outcome::NoSales;
        return result;
    }
    result.cells = fillGrid(grid, windows, history, productOfRow, date);
    result.filledCells = static_cast<int>(std::count_if(
        result.cells.cbegin(), result.cells.cend(), [](const CellSuggestion& cell) { return cell.filled; }));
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
