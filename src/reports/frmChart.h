#pragma once

#include "reports/Analysis.h"
#include "reports/BackgroundRead.h"
#include "reports/Backtest.h"
#include "reports/DayChart.h"

#include <QDialog>
#include <memory>
#include <optional>

class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QPushButton;

namespace reports {

struct AnalysisPage;

// Reads the analysis figures of the days from the first to the last, by day, through `db`.
using DaysReader =
    std::function<QMap<QDate, QList<AnalysisLine>>(platform::Db& db, const QDate& first, const QDate& last)>;

// What the chart window shows: the analysis figures of the query date, the reader of the days
// before it and, when the clerk has run one, the back-test.
struct ChartData {
    AnalysisRequest request;
    QList<AnalysisLine> day;
    DaysReader readDays;
    std::optional<BacktestResult> backtest;
};

// The day at a glance: per period the selection's production, sales and remainder as bars, its
// leftover and sell-outs over the days before as lines, and the back-test's actual against
// suggested figures; saved as PNG or PDF.
class frmChart : public QDialog {
    Q_OBJECT
public:
    explicit frmChart(ChartData figures, QWidget* parent = nullptr);

    // Shows the choice of the selection list (0: the store).
    void select(int choice);
    // Starts reading the days before the query date into the lower chart, on a connection of
    // its own while the window keeps answering; daysShown tells when they are in. The window
    // does it once it shows, so that the day itself is on screen as soon as its own figures are.
    void readDays();
    bool savePng(const QString& path);
    bool savePdf(const QString& path);

    QChart* dayChart() const;
    QChart* daysChart() const;
    QChart* backtestChart() const; // none without a back-test

Q_SIGNALS:
    void daysShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillDayChart(const ChartSelection& selection);
    void fillDaysChart(const ChartSelection& selection);
    void fillBacktestChart(const ChartSelection& selection);
    void showDays(const QMap<QDate, QList<AnalysisLine>>& days);
    QString suggestedFileName() const;
    void cmdSavePng_Click();
    void cmdSavePdf_Click();

    ChartData m_data;
    QMap<QDate, QList<AnalysisLine>> m_days;
    bool m_daysAsked = false;
    std::unique_ptr<BackgroundRead> m_daysRead;
    QList<ChartChoice> m_choices;
    QComboBox* cboChartItem;
    QChartView* chtDay;
    QChartView* chtDays;
    QChartView* chtBacktest = nullptr;
    QWidget* m_charts;
};

// The reader of the page's analysis figures for the days before.
DaysReader analysisDaysReader(const AnalysisRequest& request, const QList<AnalysisProduct>& products);

// The click of cmdChart: reads the analysis figures of the query date and the days before for
// the page's periods and types, with a progress window the clerk can cancel, and shows them in
// a fresh frmChart, modally by default (`show` replaces that, for tests). Failures are written
// as "cmdChart_Click".
void cmdChart_Click(const AnalysisPage& page, const std::optional<BacktestResult>& backtest,
                    const std::function<void(frmChart&)>& show = {});

} // namespace reports
