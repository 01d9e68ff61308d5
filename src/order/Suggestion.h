#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class Db;
class FlexGrid;
} // namespace platform

namespace order {

// A quantity at a time of day: a sale at the first five characters (HH:MM) of its sale time,
// or a production line at its batch time.
struct TimedQty {
    QString time;
    double qty = 0;
};

// What one earlier day holds of one product.
struct DayHistory {
    bool open = false; // the store sold anything at all that day; a closed day says nothing
    QList<TimedQty> sales;
    QList<TimedQty> production;
};

// The part of the day a batch sells in: from its time up to, not including, `end`; an empty
// `end` runs to the end of the day.
struct BatchWindow {
    QString start;
    QString end;
    bool operator==(const BatchWindow&) const = default;
};

// The number of earlier days a suggestion looks at, a week apart.
inline constexpr int ComparedDays = 4;

// The suggested quantity of one product for one batch from the same weekday of earlier weeks:
// the median, rounded up, of what each open day sold inside the window, a day on which the
// product sold out counting one more. 0 means none: fewer than two open days, or nothing to
// order.
int suggestedQuantity(const BatchWindow& window, std::span<const DayHistory> days);

// The valid batch times among the headings, sorted, each once.
QStringList sortedBatchTimes(const QStringList& headings);

// The window of each batch from the batch headings (batch n at index n - 1): a heading that is
// no time gives none.
std::vector<std::optional<BatchWindow>> batchWindows(const QStringList& headings);

// The days an order date is compared with: the same weekday 28, 21, 14 and 7 days before.
std::array<QDate, ComparedDays> comparedDays(const QDate& orderDate);

// The quantity of the lines inside the window: from its start up to, not including, its end.
double quantityWithin(const QList<TimedQty>& lines, const BatchWindow& window);

// What the store sold and produced of some products on some days, as the suggestion rule reads
// it: one query on the sales (ORDERI) and one on the production (PRODI) for all of them. Where
// the server can place the sales between the batch times, it sums them there, so a day's sales
// stand as one line at the start of each stretch between consecutive batch times.
class SalesHistory {
public:
    SalesHistory(QList<QDate> days, QStringList sortedBatchTimes);

    // The product of a type number and name, added when new; the index stays its handle.
    qsizetype addProduct(double typeNo, const QString& itemName);
    qsizetype productCount() const { return qsizetype(m_products.size()); }

    // Reads both tables for the days. Products not added are passed over.
    void read(platform::Db& db);

    // Whether the store sold anything at all that day; a day not read counts as closed.
    bool isOpen(const QDate& day) const;
    // What the product did on the day, with the day's open flag; empty for a day not read.
    DayHistory dayOf(qsizetype product, const QDate& day) const;

private:
    friend class HistoryReader;
    int dayIndex(const QDate& day) const;

    QList<QDate> m_days;
    QStringList m_batchTimes;
    QHash<std::pair<double, QString>, qsizetype> m_index;
    std::vector<std::vector<DayHistory>> m_products; // per product, per day of m_days
    std::vector<bool> m_open;
};

// What cmdSuggest would fill for the product's batch on the order date: the rule over the
// compared days, as the history holds them. The history must hold those days.
int suggestionOn(const SalesHistory& history, qsizetype product, const QDate& orderDate,
                 const BatchWindow& window);

// What one compared day gave towards a batch: the units sold inside the window and whether the
// product had sold out by the window's end. A closed day gives nothing.
struct WindowDay {
    QDate date;
    bool open = false;
    double sold = 0;
    bool soldOut = false;
};

WindowDay windowDay(const BatchWindow& window, const QDate& date, const DayHistory& day);

// The suggestion of one product row's batch cell with the days it read, so that the clerk can
// see where the number came from.
struct CellSuggestion {
    int row = 0;
    int batch = 0;
    BatchWindow window;
    std::array<WindowDay, ComparedDays> days;
    int quantity = 0;    // 0: none
    bool filled = false; // written into the cell, which was empty
};

// The suggestion of the product's batch on the order date with the figures of each compared day.
CellSuggestion suggestionDetail(const SalesHistory& history, qsizetype product, const QDate& orderDate,
                                const BatchWindow& window);

struct SuggestionResult {
    enum class Outcome { Filled, BadOrderDate, NoBatchTimes, NoSales };
    Outcome outcome = Outcome::Filled;
    int filledCells = 0;
    QList<QDate> daysWithSales; // oldest first
    // Every product cell of a batch with a time, filled or not, after a fill.
    QList<CellSuggestion> cells;
};

// Fills every empty batch cell of the product rows of the order grid with its suggestion from
// the store's sales (ORDERI) and posted production (PRODI), keeping every cell that holds
// anything and every type row, and totals each changed row as an edit would. One query per table.
SuggestionResult fillSuggestions(platform::Db& db, platform::FlexGrid& grid, const QString& orderDate);

// What the status line says of a fill.
QString suggestionStatusText(const SuggestionResult& result);

} // namespace order
