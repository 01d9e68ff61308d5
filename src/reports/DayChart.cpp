/*
 * Derives the day chart's figures from analysis lines. A ChartSelection takes product lines only.
 * selectedPeriods sums the taken lines with AnalysisLine::add, and dayPoints does the same per day
 * for the leftover and the sell-outs. chartChoices lists the store first, then the type and
 * product entries in the order of the lines.
 */
#include "reports/DayChart.h"

#include <algorithm>

namespace reports {

namespace {

bool soldAnything(const QList<AnalysisLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const AnalysisLine& line) {
        return std::any_of(line.periods.begin(), line.periods.end(),
                           [](const PeriodFigures& period) { return !period.sales.isZero(); });
    });
}

} // namespace

bool ChartSelection::takes(const AnalysisLine& line) const
{
    // Only product lines count, so type or total lines never add to a sum a second time.
    if (line.kind != AnalysisLine::Kind::Product)
        return false;
    switch (kind) {
    case Kind::Store:
        return true;
    case Kind::Type:
        return line.typeNo == typeNo;
    case Kind::Product:
        return line.typeNo == typeNo && line.itemName == itemName;
    }
    // Reached only for a kind outside the enum.
    return false;
}

QList<ChartChoice> chartChoices(const QList<AnalysisLine>& lines)
{
    QList<ChartChoice> choices{{QStringLiteral("全店"), {}}};
    for (const AnalysisLine& line : lines) {
        if (line.kind == AnalysisLine::Kind::Type)
            choices << ChartChoice{u"類別: " + (line.itemName.isEmpty() ? line.typeNo : line.itemName),
                                   {ChartSelection::Kind::Type, line.typeNo, {}}};
        else if (line.kind == AnalysisLine::Kind::Product)
            choices << ChartChoice{u"  " + line.itemName,
                                   {ChartSelection::Kind::Product, line.typeNo, line.itemName}};
    }
    return choices;
}

QList<PeriodFigures> selectedPeriods(const QList<AnalysisLine>& lines, const ChartSelection& selection)
{
    AnalysisLine sum;
    for (const AnalysisLine& line : lines)
        if (selection.takes(line))
            sum.add(line);
    return sum.periods;
}

int selloutsOf(const AnalysisLine& line)
{
    return int(std::count_if(line.periods.begin(), line.periods.end(), [](const PeriodFigures& period) {
        // A period with sales and a remainder of 0 or less counts as a sell-out. Periods (sales 5,
        // remainder 0), (0, 0) and (3, 2) give 1.
        return !period.sales.isZero() && !period.remainder.isPositive();
    }));
}

QList<DayPoint> dayPoints(const QMap<QDate, QList<AnalysisLine>>& days, const ChartSelection& selection)
{
    QList<DayPoint> points;
    for (auto day = days.begin(); day != days.end(); ++day) {
        // The test covers the whole day, not the selection, so an open day on which the selection
        // sold nothing still gives a point of zero.
        if (!soldAnything(*day))
            continue;
        DayPoint point{day.key(), {}, 0};
        for (const AnalysisLine& line : *day) {
            if (!selection.takes(line))
                continue;
            point.leftover += line.day;
            point.sellouts += selloutsOf(line);
        }
        points << point;
    }
    return points;
}

} // namespace reports
