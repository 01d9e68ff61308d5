/*
 * Replays the suggested quantities against past days. runBacktest checks the date and the batch
 * times and builds the tested range. It reads the sales and production of those days, and of the
 * days they compare with, into one SalesHistory. For each open day it then adds every product's
 * per-batch figures to its type's BacktestFigures, and the store's figures are the sum of the
 * types. Progress is reported before the read and once per day, and a false answer ends the run as
 * Cancelled.
 */
#include "reports/Backtest.h"

#include "order/OrderGrid.h"
#include "order/Suggestion.h"

#include <algorithm>
#include <set>

namespace reports {

namespace {

// The order dates tested, oldest first: the calendar days up to and including the last.
QList<QDate> rangeOfDays(const QDate& lastDay, int days)
{
    QList<QDate> range;
    // The days are clamped to 1..MaxBacktestDays. For example, lastDay the 10th with days 4 gives
    // the 7th, 8th, 9th and 10th; days 0 gives the 10th alone.
    for (int back = std::clamp(days, 1, MaxBacktestDays) - 1; back >= 0; --back)
        range << lastDay.addDays(-back);
    return range;
}

// The tested days and every day their suggestions compare with, each once.
QList<QDate> daysToRead(const QList<QDate>& tested)
{
    // The set orders the dates and drops duplicates, so a compared day shared by neighbouring
    // tested days is read once and the list comes back ascending.
    std::set<QDate> days(tested.begin(), tested.end());
    for (const QDate& day : tested)
        for (const QDate& compared : order::comparedDays(day))
            days.insert(compared);
    return QList<QDate>(days.begin(), days.end());
}

// One window per batch time: two batches at one time share their sales, and the back-test
// would count them twice.
std::vector<order::BatchWindow> windowsOf(const QStringList& headings)
{
    std::vector<order::BatchWindow> windows;
    // Batch times for which batchWindows yields no window are left out.
    for (const auto& window : order::batchWindows(order::sortedBatchTimes(headings)))
        if (window)
            windows.push_back(*window);
    return windows;
}

// The product's figures on one tested day, batch by batch.
void testProductDay(const order::SalesHistory& history, qsizetype product, const QDate& day,
                    const std::vector<order::BatchWindow>& windows, BacktestFigures& figures)
{
    // Each batch window contributes the sales and the production inside it, and the suggestion
    // that day, as one WindowDay.
    const order::DayHistory actual = history.dayOf(product, day);
    for (const order::BatchWindow& window : windows)
        figures.add(WindowDay{order::quantityWithin(actual.sales, window),
                              order::quantityWithin(actual.production, window),
                              double(order::suggestionOn(history, product, day, window))});
}

int openComparedDays(const order::SalesHistory& history, const QDate& day)
{
    const auto compared = order::comparedDays(day);
    // runBacktest flags a day whose count is below 2.
    return int(std::count_if(compared.begin(), compared.end(),
                             [&](const QDate& earlier) { return history.isOpen(earlier); }));
}

// The products of the request grouped by type in catalogue order, each product once.
struct ProductTypes {
    QList<BacktestType> types;
    std::vector<std::pair<qsizetype, qsizetype>> productAndType; // history index, index in types
};

ProductTypes addProducts(const BacktestRequest& request, order::SalesHistory& history)
{
    ProductTypes result;
    QHash<QString, qsizetype> typeIndex;
    std::set<qsizetype> seen;
    for (const AnalysisProduct& product : request.products) {
        // A product already added, by the index the history returns, is skipped, so its figures
        // are counted once.
        const qsizetype index = history.addProduct(order::leadingNumber(product.typeNo), product.itemName);
        if (!seen.insert(index).second)
            continue;
        auto type = typeIndex.constFind(product.typeNo);
        if (type == typeIndex.constEnd()) {
            // The hash maps typeNo to the index the new type is about to take in result.types, so
            // types keep the order of first appearance.
            type = typeIndex.insert(product.typeNo, result.types.size());
            result.types << BacktestType{product.typeNo, typeNameOf(request.typeNames, product.typeNo), {}};
        }
        result.productAndType.emplace_back(index, *type);
    }
    return result;
}

QStringList figureCells(const QString& caption, const BacktestFigures& figures)
{
    return {caption,
            order::decimalText(figures.producedActual),
            order::decimalText(figures.producedSuggested),
            order::decimalText(figures.leftoverActual),
            order::decimalText(figures.leftoverSuggested),
            QString::number(figures.selloutsActual),
            QString::number(figures.selloutsSuggested),
            QString::number(figures.windows),
            QString::number(figures.soldOutWindows)};
}

} // namespace

void BacktestFigures::add(const WindowDay& window)
{
    const double sold = window.sold;
    // A window with nothing sold, produced or suggested is not counted in `windows`.
    if (sold == 0 && window.produced == 0 && window.suggested == 0)
        return;
    ++windows;
    producedActual += window.produced;
    producedSuggested += window.suggested;
    // Leftovers are clamped at 0. For example, produced 10, sold 12 and suggested 15 give an
    // actual leftover of 0 and a suggested leftover of 3. The same window counts as an actual
    // sell-out and a sold-out window, but not as a suggested sell-out, since 12 < 15.
    leftoverActual += std::max(0.0, window.produced - sold);
    leftoverSuggested += std::max(0.0, window.suggested - sold);
    // Nothing produced is no actual sell-out.
    if (window.produced > 0 && sold >= window.produced) {
        ++selloutsActual;
        ++soldOutWindows;
    }
    // Nothing sold is no sell-out, however little the suggestion was.
    if (sold > 0 && sold >= window.suggested)
        ++selloutsSuggested;
}

void BacktestFigures::add(const BacktestFigures& other)
{
    producedActual += other.producedActual;
    producedSuggested += other.producedSuggested;
    leftoverActual += other.leftoverActual;
    leftoverSuggested += other.leftoverSuggested;
    selloutsActual += other.selloutsActual;
    selloutsSuggested += other.selloutsSuggested;
    windows += other.windows;
    soldOutWindows += other.soldOutWindows;
}

BacktestResult runBacktest(platform::Db& db, const BacktestRequest& request, const BacktestProgress& progress)
{
    using Outcome = BacktestResult::Outcome;
    BacktestResult result;
    if (!request.lastDay.isValid()) {
        result.outcome = Outcome::BadDate;
        return result;
    }
    const std::vector<order::BatchWindow> windows = windowsOf(request.batchHeadings);
    if (windows.empty()) {
        result.outcome = Outcome::NoBatchTimes;
        return result;
    }
    const QList<QDate> range = rangeOfDays(request.lastDay, request.days);
    // There is one step before the read and one per tested day. Four days make 5 steps: 0 before
    // reading, then 1 to 4 for each day.
    const int steps = int(range.size()) + 1;
    if (!progress(0, steps)) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    // All products are added before history.read, which reads them together.
    order::SalesHistory history(daysToRead(range), order::sortedBatchTimes(request.batchHeadings));
    ProductTypes products = addProducts(request, history);
    history.read(db);
    for (qsizetype i = 0; i < range.size(); ++i) {
        if (!progress(int(i) + 1, steps)) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        const QDate& day = range[i];
        // A closed day is listed and skipped; it adds neither figures nor a tested day.
        if (!history.isOpen(day)) {
            result.closedDays << day;
            continue;
        }
        result.testedDays << day;
        if (openComparedDays(history, day) < 2)
            result.daysWithoutSuggestion << day;
        for (const auto& [product, type] : products.productAndType)
            testProductDay(history, product, day, windows, products.types[type].figures);
    }
    // This final report's answer is ignored: the work is done.
    progress(steps, steps);
    // When every day in the range was closed, no types are returned.
    if (result.testedDays.isEmpty()) {
        result.outcome = Outcome::NoOpenDay;
        return result;
    }
    result.types = std::move(products.types);
    // Each product belongs to one type once, so the store's sum counts no figure twice.
    for (const BacktestType& type : result.types)
        result.store.add(type.figures);
    return result;
}

QList<QStringList> backtestRows(const BacktestResult& result)
{
    QList<QStringList> rows;
    rows << QStringList{
        QStringLiteral("類別"),     QStringLiteral("實際生產"), QStringLiteral("建議生產"),
        QStringLiteral("實際剩餘"), QStringLiteral("建議剩餘"), QStringLiteral("實際售完"),
        QStringLiteral("建議售完"), QStringLiteral("批次數"),   QStringLiteral("實際售完批次")};
    for (const BacktestType& type : result.types)
        rows << figureCells(type.typeName.isEmpty() ? type.typeNo : type.typeName, type.figures);
    rows << figureCells(QStringLiteral("全店"), result.store);
    return rows;
}

QString backtestStatusText(const BacktestResult& result)
{
    using Outcome = BacktestResult::Outcome;
    switch (result.outcome) {
    case Outcome::BadDate:
        return QStringLiteral("日期格式不對");
    case Outcome::NoBatchTimes:
        return QStringLiteral("批次沒有生產時間, 無法回測");
    case Outcome::NoOpenDay:
        return QStringLiteral("回測期間沒有營業日");
    case Outcome::Cancelled:
        return QStringLiteral("回測已取消");
    case Outcome::Done:
        break;
    }
    // For Done, runBacktest has ensured testedDays is not empty, so first() and last() exist.
    const auto dayText = [](const QDate& day) { return day.toString(QStringLiteral("MM/dd")); };
    QString text = u"回測 " + QString::number(result.testedDays.size()) + u" 天 (" +
                   dayText(result.testedDays.first()) + u" - " + dayText(result.testedDays.last()) + u')';
    if (!result.closedDays.isEmpty())
        text += u", 未營業 " + QString::number(result.closedDays.size()) + u" 天";
    if (!result.daysWithoutSuggestion.isEmpty())
        text += u", " + QString::number(result.daysWithoutSuggestion.size()) + u" 天前四週資料不足無建議量";
    // The sold-out window count is given because the suggested leftover in those windows is only
    // an upper bound.
    return text + u", 實際售完批次 " + QString::number(result.store.soldOutWindows) + u" 個: 建議剩餘為上限";
}

} // namespace reports
