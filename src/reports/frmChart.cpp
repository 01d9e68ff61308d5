/*
 * Shows a day's production, sales and remainder as charts for an analysis page, with an optional
 * back-test. cmdChart_Click reads the query day's analysis lines through readInBackground and
 * opens frmChart with them, a reader for earlier days and the back-test. The chooser's index
 * drives select, which refills the day chart, the days chart and, when there is a back-test, the
 * back-test chart from the same ChartSelection. On first show, readDays reads ChartDays days a
 * week at a time on a BackgroundRead, and showDays merges them into m_days and redraws the days
 * chart. The PNG and PDF saves both grab the whole chart area.
 */
#include "reports/frmChart.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/ConnectionOpener.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "platform/ElasticPanel.h"
#include "platform/RuntimeError.h"
#include "reports/AnalysisReport.h"
#include "reports/BackgroundRead.h"
#include "reports/PreviewWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace reports {

namespace {

QString dayText(const QDate& day)
{
    // Month and day, two digits each, for the days axis.
    return day.toString(QStringLiteral("MM/dd"));
}

QString numberText(double value)
{
    // Two decimals, with trailing zeros and a bare point cut: 3.50 gives 3.5, 100.00 gives 100,
    // 0.00 gives 0.
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Hovering a bar shows its set and figure.
void showFiguresOnHover(QBarSet* set, const QStringList& categories)
{
    // The set is the connection's context, so the tooltip hookup goes when the set does;
    // categories is copied in, and an index past its end gives an empty name.
    QObject::connect(set, &QBarSet::hovered, set, [set, categories](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), categories.value(index) + u' ' + set->label() + u": " +
                                                   numberText(set->at(index)));
        else
            QToolTip::hideText();
    });
}

QBarSet* barSet(const QString& label, const QList<double>& values, const QStringList& categories)
{
    // Values go in category order; the caller hands the set to a series, which takes it over.
    auto* set = new QBarSet(label);
    for (double value : values)
        *set << value;
    showFiguresOnHover(set, categories);
    return set;
}

// Category axis at the bottom, value axis at the left taking negative values as they come.
void setAxes(QChart* chart, QAbstractSeries* series, const QStringList& categories)
{
    // Removing an axis hands it back to the caller.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // The new axes are parented to the chart and handed to it by addAxis; nice numbers are applied
    // only after attaching, so the value range covers the series' data, negatives included.
    auto* x = new QBarCategoryAxis(chart);
    x->append(categories);
    auto* y = new QValueAxis(chart);
    y->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    y->applyNiceNumbers();
}

QChartView* chartView(const QString& name, QChart* chart)
{
    // The view takes over the chart; the minimum height stops the layout squeezing a chart below
    // 220 pixels.
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return view;
}

QPushButton* button(const QString& name, const QString& caption)
{
    // Parentless until a layout places it in the window.
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// Thousands of products: the chooser lists those whose caption holds what the clerk types.
void filterAsTyped(QComboBox* box)
{
    box->setEditable(true);
    // NoInsert keeps typed text from becoming a new item; the completer matches anywhere in a
    // caption and ignores case.
    box->setInsertPolicy(QComboBox::NoInsert);
    QCompleter* completer = box->completer();
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
}
} // namespace

frmChart::frmChart(ChartData figures, QWidget* parent)
    : QDialog(parent)
    , m_data(std::move(figures))
    , m_choices(chartChoices(m_data.day))
{
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(u"日產銷圖表 " + m_data.request.queryDate);
    cboChartItem = new QComboBox;
    cboChartItem->setObjectName(QStringLiteral("cboChartItem"));
    for (const ChartChoice& choice : m_choices)
        cboChartItem->addItem(choice.caption);
    filterAsTyped(cboChartItem);
    auto* cmdSavePng = button(QStringLiteral("cmdSavePng"), QStringLiteral("存PNG"));
    auto* cmdSavePdf = button(QStringLiteral("cmdSavePdf"), QStringLiteral("存PDF"));
    auto* cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("結束"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(u"查詢日期:" + m_data.request.queryDate));
    tools->addWidget(cboChartItem, 1);
    tools->addWidget(cmdSavePng);
    tools->addWidget(cmdSavePdf);
    tools->addWidget(cmdExit);

    m_charts = new QWidget;
    auto* charts = new QVBoxLayout(m_charts);
    chtDay = chartView(QStringLiteral("chtDay"), new QChart);
    chtDays = chartView(QStringLiteral("chtDays"), new QChart);
    charts->addWidget(chtDay, 3);
    charts->addWidget(chtDays, 2);
    // The back-test chart exists only with a back-test, and the window is made taller, 940 rather
    // than 700 pixels, to fit it.
    if (m_data.backtest) {
        chtBacktest = chartView(QStringLiteral("chtBacktest"), new QChart);
        charts->addWidget(chtBacktest, 2);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_charts, 1);
    resize(1000, m_data.backtest ? 940 : 700);

    // A pick in the chooser reselects; select(0) below draws the first choice before the window
    // shows.
    connect(cboChartItem, &QComboBox::currentIndexChanged, this, &frmChart::select);
    connect(cmdSavePng, &QPushButton::clicked, this, &frmChart::cmdSavePng_Click);
    connect(cmdSavePdf, &QPushButton::clicked, this, &frmChart::cmdSavePdf_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    select(0);
}

QChart* frmChart::dayChart() const
{
    return chtDay->chart();
}

QChart* frmChart::daysChart() const
{
    return chtDays->chart();
}

void frmChart::select(int choice)
{
    // An index of -1, as from an empty chooser, leaves the charts as they are.
    if (choice < 0 || choice >= m_choices.size())
        return;
    // The index is set only when it differs, so a call coming from the chooser's own signal does
    // not set it again and re-enter select.
    if (cboChartItem->currentIndex() != choice)
        cboChartItem->setCurrentIndex(choice);
    fillDayChart(m_choices[choice].selection);
    fillDaysChart(m_choices[choice].selection);
    fillBacktestChart(m_choices[choice].selection);
}

void frmChart::fillDayChart(const ChartSelection& selection)
{
    QChart* chart = dayChart();
    chart->removeAllSeries();
    // The categories come from the request's periods, not from what the selection returns: a
    // period missing from periods gets a default PeriodFigures.
    const QList<PeriodFigures> periods = selectedPeriods(m_data.day, selection);
    QStringList categories;
    QList<double> production, sales, remainder;
    for (qsizetype p = 0; p < m_data.request.periods.size(); ++p) {
        categories << m_data.request.periods[p].name;
        const PeriodFigures figures = periods.value(p);
        production << figures.production.toDouble();
        sales << figures.sales.toDouble();
        remainder << figures.remainder.toDouble();
    }
    auto* series = new QBarSeries;
    series->append(barSet(QStringLiteral("生產"), production, categories));
    series->append(barSet(QStringLiteral("銷售"), sales, categories));
    series->append(barSet(QStringLiteral("殘量"), remainder, categories));
    chart->addSeries(series);
    setAxes(chart, series, categories);
    // The title takes the chooser's text, so it follows the current choice.
    chart->setTitle(cboChartItem->currentText().trimmed() + u" " + m_data.request.queryDate +
                    u" 各時段生產, 銷售, 殘量");
}

void frmChart::fillDaysChart(const ChartSelection& selection)
{
    QChart* chart = daysChart();
    chart->removeAllSeries();
    QStringList categories;
    auto* leftover = new QLineSeries;
    leftover->setName(QStringLiteral("殘量"));
    auto* sellouts = new QLineSeries;
    sellouts->setName(QStringLiteral("售完 (品項時段)"));
    const QList<DayPoint> points = dayPoints(m_days, selection);
    for (qsizetype i = 0; i < points.size(); ++i) {
        categories << dayText(points[i].day);
        // x is the point's index, so category i names point i, and the tooltip rounds x back to
        // that index.
        leftover->append(double(i), points[i].leftover.toDouble());
        sellouts->append(double(i), points[i].sellouts);
    }
    for (QLineSeries* series : {leftover, sellouts}) {
        series->setPointsVisible(true);
        connect(
            series, &QLineSeries::hovered, series, [series, categories](const QPointF& point, bool state) {
                if (state)
                    QToolTip::showText(QCursor::pos(), categories.value(qRound(point.x())) + u' ' +
                                                           series->name() + u": " + numberText(point.y()));
            });
        chart->addSeries(series);
    }
    // setAxes attaches only leftover; sellouts is attached to the same two axes just after.
    setAxes(chart, leftover, categories);
    // Four weeks of dates side by side only fit standing up.
    chart->axes(Qt::Horizontal).first()->setLabelsAngle(-90);
    sellouts->attachAxis(chart->axes(Qt::Horizontal).first());
    sellouts->attachAxis(chart->axes(Qt::Vertical).first());
    // Both lines share the value axis: it must take the larger of them.
    auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    // Starting from 0 and 1 keeps zero in view and the range at least 0..1: leftover 5 and -2 with
    // sellouts 3 give -2..5 before nice numbers round it.
    double low = 0, high = 1;
    for (QLineSeries* series : {leftover, sellouts})
        for (const QPointF& point : series->points()) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    y->setRange(low, high);
    y->applyNiceNumbers();
    const QString title = u"近 " + QString::number(ChartDays) + u" 天殘量與售完";
    // The title's ending tells an empty m_days, still being read, from a loaded one.
    chart->setTitle(title + (m_days.isEmpty() ? u": 讀取中..."_qs : u" (未營業日不列)"_qs));
}

void frmChart::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The read happens once per window and only with a reader; the zero timer lets the window
    // paint before the read starts.
    if (!m_daysAsked && m_data.readDays) {
        m_daysAsked = true;
        QTimer::singleShot(0, this, &frmChart::readDays);
    }
}

void frmChart::readDays()
{
    common::Trap(QStringLiteral("frmChart_readDays"), [&] {
        constexpr int DaysPerStep = 7;
        // ChartDays must be whole weeks, or the last partial week would never be read.
        constexpr int Steps = ChartDays / DaysPerStep;
        static_assert(ChartDays % DaysPerStep == 0);
        const QDate queryDate = db::basADODB::readAsDate(m_data.request.queryDate).date();
        // The map is shared between the read and the ended handler, so the weeks read so far reach
        // showDays.
        auto days = std::make_shared<QMap<QDate, QList<AnalysisLine>>>();
        // Kept as a member so showDays can ask it for the read's failure.
        m_daysRead = std::make_unique<BackgroundRead>(this, QStringLiteral("讀取近 28 天資料"));
        connect(m_daysRead.get(), &BackgroundRead::ended, this, [this, days] { showDays(*days); });
        // A week a step, the latest first: a cancel keeps the weeks read so far.
        m_daysRead->start(db::basADODB::openerOfConn(), [reader = m_data.readDays, queryDate,
                                                         days](platform::Db& db, const StepReport& report) {
            // Step s covers queryDate-7s-6 up to queryDate-7s: step 0 reads the query day and the
            // six days before it, step 1 the week ending seven days back. report is asked before
            // each step, so a cancel stops before the next week.
            for (int step = 0; step < Steps && report(step, Steps); ++step) {
                const QDate last = queryDate.addDays(-DaysPerStep * step);
                days->insert(reader(db, last.addDays(1 - DaysPerStep), last));
            }
        });
    });
}

void frmChart::showDays(const QMap<QDate, QList<AnalysisLine>>& days)
{
    common::Trap(QStringLiteral("frmChart_readDays"), [&] {
        // The weeks are merged in and drawn before any failure of the read is rethrown, so what
        // was read still shows along with the error.
        m_days.insert(days);
        // value() gives a default choice for an index of -1.
        fillDaysChart(m_choices.value(cboChartItem->currentIndex()).selection);
        if (const std::exception_ptr failure = m_daysRead->failure())
            std::rethrow_exception(failure);
    });
    // Emitted after Trap, failure or not.
    Q_EMIT daysShown();
}

QChart* frmChart::backtestChart() const
{
    return chtBacktest ? chtBacktest->chart() : nullptr;
}

// The back-test of the selected type, or of the store for the store and for a product (the
// back-test sums no single product).
void frmChart::fillBacktestChart(const ChartSelection& selection)
{
    if (!chtBacktest)
        return;
    const BacktestResult& result = *m_data.backtest;
    const BacktestFigures* figures = &result.store;
    QString caption = QStringLiteral("全店");
    // Only a Type selection looks at the types; with several entries of the same number, the last
    // one wins, and a type without a name is captioned by its number.
    for (const BacktestType& type : result.types)
        if (selection.kind == ChartSelection::Kind::Type && type.typeNo == selection.typeNo) {
            figures = &type.figures;
            caption = type.typeName.isEmpty() ? type.typeNo : type.typeName;
        }
    QChart* chart = backtestChart();
    chart->removeAllSeries();
    const QStringList categories{QStringLiteral("生產"), QStringLiteral("剩餘"), QStringLiteral("售完")};
    auto* series = new QBarSeries;
    series->append(barSet(QStringLiteral("實際"),
                          {figures->producedActual, figures->leftoverActual, double(figures->selloutsActual)},
                          categories));
    series->append(
        barSet(QStringLiteral("建議"),
               {figures->producedSuggested, figures->leftoverSuggested, double(figures->selloutsSuggested)},
               categories));
    chart->addSeries(series);
    setAxes(chart, series, categories);
    chart->setTitle(u"建議量回測 (" + caption + u") " + backtestStatusText(result));
}

QString frmChart::suggestedFileName() const
{
    const QDate day = db::basADODB::readAsDate(m_data.request.queryDate).date();
    // The query date as read becomes yyyyMMdd, so the file names sort by day.
    return u"日產銷圖表_" + day.toString(QStringLiteral("yyyyMMdd"));
}

bool frmChart::savePng(const QString& path)
{
    // Grabs all the charts as they show on screen, at screen resolution.
    return m_charts->grab().save(path, "PNG");
}

bool frmChart::savePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageOrientation(QPageLayout::Landscape);
    // The grab is scaled into the landscape page at 150 dpi, keeping its proportions and pinned
    // top-left; a painter that cannot start on the file gives false, as does a failing end().
    writer.setResolution(150);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const QPixmap picture = m_charts->grab();
    const QRect page = painter.viewport();
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    return painter.end();
}

void frmChart::cmdSavePng_Click()
{
    common::Trap(QStringLiteral("frmChart_cmdSavePng_Click"), [&] {
        const QString path = common::clerk().saveFileName(
            QString(), QStringLiteral("PNG圖檔(*.png)"),
            PreviewWindow::inDocumentsFolder(suggestedFileName() + QStringLiteral(".png")));
        // An empty path means the clerk cancelled; a failed write becomes error 75 with the path.
        if (path.isEmpty())
            return;
        if (!savePng(path))
            throw platform::RuntimeError(75, QStringLiteral("Path/File access error: ") + path);
        PreviewWindow::tellSaved(path);
    });
}

void frmChart::cmdSavePdf_Click()
{
    common::Trap(QStringLiteral("frmChart_cmdSavePdf_Click"), [&] {
        const QString path = common::clerk().saveFileName(
            QString(), QStringLiteral("PDF檔案(*.pdf)"),
            PreviewWindow::inDocumentsFolder(suggestedFileName() + QStringLiteral(".pdf")));
        if (path.isEmpty())
            return;
        if (!savePdf(path))
            throw platform::RuntimeError(75, QStringLiteral("Path/File access error: ") + path);
        PreviewWindow::tellSaved(path);
    });
}

DaysReader analysisDaysReader(const AnalysisRequest& request, const QList<AnalysisProduct>& products)
{
    // The request and products are copied into the reader; each call moves the query date to
    // `last` and reads per day from `first` on.
    return [request, products](platform::Db& db, const QDate& first, const QDate& last) {
        AnalysisRequest upToLast = request;
        upToLast.queryDate = last.toString(QStringLiteral("yyyy/MM/dd"));
        return analysisLinesPerDay(db, upToLast, products, first);
    };
}

void cmdChart_Click(const AnalysisPage& page, const std::optional<BacktestResult>& backtest,
                    const std::function<void(frmChart&)>& show)
{
    common::Trap(QStringLiteral("cmdChart_Click"), [&] {
        const std::optional<AnalysisRequest> request = pageRequest(page);
        // Without a request from the page, nothing happens.
        if (!request)
            return;
        // As for the back-test: a connection dropped since the last read is opened again.
        db::conn().reopenIfLost();
        const QList<AnalysisProduct> products = analysisProducts(request->typeFilter);
        if (products.isEmpty()) {
            common::DispElaMsg(page.elaMsg, QStringLiteral("沒有可以統計的品項"));
            return;
        }
        // The day alone reads as fast as the analysis report's own figures; the weeks before
        // come in with their progress once the window shows.
        QList<AnalysisLine> day;
        const bool finished =
            readInBackground(page.mainWindow, QStringLiteral("圖表"), db::basADODB::openerOfConn(),
                             [&](platform::Db& db, const StepReport& report) {
                                 // The read checks report before it starts, so a cancel before the
                                 // start leaves day empty; report(1, 1) closes the bar either way.
                                 if (report(0, 1))
                                     day = analysisLines(db, *request, products);
                                 report(1, 1);
                             });
        // A false finished is taken as the clerk's cancel.
        if (!finished) {
            common::DispElaMsg(page.elaMsg, QStringLiteral("圖表已取消"));
            return;
        }
        // The window lives only in this call: a `show` given in place of exec must be done with it
        // before it returns.
        frmChart window(ChartData{*request, day, analysisDaysReader(*request, products), backtest},
                        page.mainWindow);
        if (show)
            show(window);
        else
            window.exec();
    });
}

} // namespace reports
