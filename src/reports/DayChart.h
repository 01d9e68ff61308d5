#pragma once

#include "reports/Analysis.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// What the chart of the day shows, taken from the analysis figures: a selection of the
// products, its figures per period, and its leftover and sell-outs on each of the days before.
namespace reports {

// The days the lower chart covers, ending with the query date.
inline constexpr int ChartDays = 28;

// The whole store, one product type or one product.
struct ChartSelection {
    enum class Kind { Store, Type, Product };
    Kind kind = Kind::Store;
    QString typeNo;
    QString itemName;

    // Whether a product line belongs to the selection.
    bool takes(const AnalysisLine& line) const;
};

// A choice of the selection list, with its caption.
struct ChartChoice {
    QString caption;
    ChartSelection selection;
};

// The store, then each type followed by its products, in report order.
QList<ChartChoice> chartChoices(const QList<AnalysisLine>& lines);

// The selection's production, sales and remainder per period: the sums of its product lines.
QList<PeriodFigures> selectedPeriods(const QList<AnalysisLine>& lines, const ChartSelection& selection);

// The periods of a product line whose remainder reached 0 with sales in them.
int selloutsOf(const AnalysisLine& line);

struct DayPoint {
    QDate day;
    common::Decimal leftover; // the whole day's production minus sales; negative when it sold more
    int sellouts = 0;
};

// The selection's leftover and sell-outs on each day that sold anything, oldest first; a day
// without any sale was a closed day and is left out.
QList<DayPoint> dayPoints(const QMap<QDate, QList<AnalysisLine>>& days, const ChartSelection& selection);

} // namespace reports
