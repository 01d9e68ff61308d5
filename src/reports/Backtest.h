#pragma once

#include "reports/Analysis.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Db;
} // namespace platform

// What following the suggested quantities would have done on past days: for each product and
// batch, what the store produced and sold set against what the suggestion would have been.
namespace reports {

inline constexpr int DefaultBacktestDays = 4;
inline constexpr int MaxBacktestDays = 28;

// One product's batch on one day: units sold inside the batch's window, units the store
// produced for it and units the suggestion would have had it produce.
struct WindowDay {
    double sold = 0;
    double produced = 0;
    double suggested = 0;
};

// Actual against suggested over some product batches. Where the actual batch sold out, the
// demand is only known to be at least what was sold, so the suggested leftover counted there
// is an upper bound and the suggested sell-outs a lower bound; `soldOutWindows` says how many
// batches were such.
struct BacktestFigures {
    double producedActual = 0;
    double producedSuggested = 0;
    double leftoverActual = 0;
    double leftoverSuggested = 0;
    int selloutsActual = 0;
    int selloutsSuggested = 0;
    int windows = 0; // batches that produced, sold or would have been suggested anything
    int soldOutWindows = 0;

    void add(const WindowDay& window);
    void add(const BacktestFigures& other);
    bool operator==(const BacktestFigures&) const = default;
};

struct BacktestType {
    QString typeNo;
    QString typeName;
    BacktestFigures figures;
};

struct BacktestRequest {
    QDate lastDay;                   // the latest order date tested
    int days = DefaultBacktestDays;  // calendar days up to and including lastDay
    QStringList batchHeadings;       // the batch times whose windows are tested
    QList<AnalysisProduct> products; // catalogue order
    QHash<QString, QString> typeNames;
};

struct BacktestResult {
    enum class Outcome { Done, BadDate, NoBatchTimes, NoOpenDay, Cancelled };
    Outcome outcome = Outcome::Done;
    QList<QDate> testedDays; // oldest first
    QList<QDate> closedDays; // days in the range without any sale, left out
    // Tested days with fewer than two open days to compare with: the suggestion filled nothing.
    QList<QDate> daysWithoutSuggestion;
    QList<BacktestType> types;
    BacktestFigures store;
};

// Told the steps done of all; answers false to stop the back-test.
using BacktestProgress = std::function<bool(int done, int total)>;

// Tests the suggestion on every open day of the request, reading the sales and production of
// those days and of the days their suggestions compare with in one query per table. Throws
// RuntimeError when a query fails.
BacktestResult runBacktest(platform::Db& db, const BacktestRequest& request,
                           const BacktestProgress& progress);

// The result as the grid shows it and the CSV file holds it: the heading row, a row per type,
// then the store's row.
QList<QStringList> backtestRows(const BacktestResult& result);

// What the status line says of a back-test.
QString backtestStatusText(const BacktestResult& result);

} // namespace reports
