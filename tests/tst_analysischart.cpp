#include "app/fmZOZE.h"
#include "common/Decimal.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "platform/FlexGrid.h"
#include "reports/Analysis.h"
#include "reports/frmChart.h"
#include "support/ModalDriver.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QAbstractItemView>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest>
#include <numeric>

using testsupport::control;
using testsupport::statusLine;

namespace {

// The demo store's last seeded day; the seed runs the week up to it.
const QString QueryDate = u"2024/03/05"_qs;

QList<double> barValues(QChart* chart, int set)
{
    const auto* series = qobject_cast<QBarSeries*>(chart->series().value(0));
    QList<double> values;
    if (!series)
        return values;
    const QBarSet* bars = series->barSets().value(set);
    for (int i = 0; i < bars->count(); ++i)
        values << bars->at(i);
    return values;
}

// One figure of every period of the report's store total: 0 production, 1 sales, 2 remainder.
QList<double> totalFigures(const QList<reports::AnalysisLine>& report, int figure)
{
    QList<double> values;
    for (const reports::PeriodFigures& period : report.last().periods)
        values << (figure == 0   ? period.production
                   : figure == 1 ? period.sales
                                 : period.remainder)
                      .toDouble();
    return values;
}

} // namespace

class TestAnalysisChart : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<demostore::PgTestDatabase> m_pg;

    // The demo store, five weeks of sales, opened by the real main window in in-store mode,
    // on the analysis page with the query date set.
    void startInStore(const QString& dialect, std::unique_ptr<app::fmZOZE>& window)
    {
        demostore::SeedOptions options;
        options.salesDays = 35;
        QString connection;
        if (dialect == u"PostgreSQL") {
            ZOZE_REQUIRE_POSTGRES();
            m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            platform::Db setup;
            setup.open(m_pg->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL, options);
            connection = m_pg->connectionString();
        } else {
            connection = demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs), options);
        }
        m_world->sandbox.pointAtDatabase(connection);
        window = std::make_unique<app::fmZOZE>();
        window->InitFrom();
        QVERIFY(window->DBConnected());
        control<QLineEdit>(*window, u"txtQryDate"_qs).setText(QueryDate);
    }

    static void addDialects()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("PostgreSQL") << u"PostgreSQL"_qs;
        QTest::newRow("SQLite") << u"SQLite"_qs;
    }

    // The analysis the page asks for, read directly: the reference of the chart.
    static QList<reports::AnalysisLine> pageReport(const app::fmZOZE& window)
    {
        reports::AnalysisRequest request;
        request.queryDate = QueryDate;
        const platform::FlexGrid& fg0 = testsupport::grid(window, u"fg0"_qs);
        for (int row = fg0.fixedRows(); row < fg0.rows(); ++row)
            request.periods << reports::TimePeriod{fg0.textMatrix(row, 0), fg0.textMatrix(row, 1)};
        return reports::withTotals(reports::analysisLines(request, reports::analysisProducts({})));
    }

    // One product of type 3 on two periods: production, sales and remainder 10 4 6, then 0 5 1.
    static reports::ChartData handMadeDay()
    {
        reports::AnalysisLine type;
        type.kind = reports::AnalysisLine::Kind::Type;
        type.typeNo = u"3"_qs;
        type.itemName = u"麵包"_qs;
        reports::AnalysisLine product;
        product.typeNo = u"3"_qs;
        product.itemName = u"菠蘿麵包"_qs;
        for (const char* figures : {"10 4 6", "0 5 1"}) {
            const QStringList numbers = QString::fromLatin1(figures).split(u' ');
            product.periods << reports::PeriodFigures{common::Decimal::fromLeadingNumber(numbers[0]),
                                                      common::Decimal::fromLeadingNumber(numbers[1]),
                                                      common::Decimal::fromLeadingNumber(numbers[2])};
        }
        reports::ChartData data;
        data.request.queryDate = QueryDate;
        data.request.periods = {{u"早"_qs, u"08:00"_qs}, {u"午"_qs, u"12:00"_qs}};
        data.day = {type, product};
        return data;
    }

private Q_SLOTS:
    // The back-test's chart follows a chosen type; the store's figures stand for the store and a
    // product, which the back-test does not sum alone.
    void backtestFollowsTheSelectedType()
    {
        reports::ChartData data = handMadeDay();
        reports::BacktestResult backtest;
        backtest.testedDays = {QDate(2024, 3, 5)};
        backtest.store.producedActual = 25;
        backtest.store.producedSuggested = 20;
        reports::BacktestFigures bread;
        bread.producedActual = 10;
        bread.producedSuggested = 12;
        bread.leftoverActual = 3;
        backtest.types = {{u"3"_qs, u"麵包"_qs, bread}};
        data.backtest = backtest;
        reports::frmChart window(data);
        const auto produced = [&] {
            return QList<double>{barValues(window.backtestChart(), 0).value(0),
                                 barValues(window.backtestChart(), 1).value(0)};
        };
        QCOMPARE(produced(), (QList<double>{25, 20}));
        window.select(1);
        QCOMPARE(produced(), (QList<double>{10, 12}));
        QCOMPARE(barValues(window.backtestChart(), 0).value(1), 3.0);
        QVERIFY(window.backtestChart()->title().startsWith(u"建議量回測 (麵包)"));
        window.select(2);
        QCOMPARE(produced(), (QList<double>{25, 20}));
        QVERIFY(reports::frmChart(handMadeDay()).backtestChart() == nullptr);
    }

    // Hovering a bar shows what it stands for: its period, figure's name and number.
    // Among thousands of products the chooser lists those whose caption holds what is typed, and
    // the one taken from the list is charted.
    void chooserFiltersAsTyped()
    {
        reports::ChartData data = handMadeDay();
        for (const QString& name : {u"紅豆麵包"_qs, u"起司蛋糕"_qs}) {
            reports::AnalysisLine other = data.day.back();
            other.itemName = name;
            data.day << other;
        }
        reports::frmChart window(data);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* chooser = window.findChild<QComboBox*>(u"cboChartItem"_qs);
        QVERIFY(chooser && chooser->isEditable());
        chooser->lineEdit()->selectAll();
        chooser->setFocus();
        // Qt Test types no Chinese: the key events carry the characters as an input method gives them.
        const auto type = [&](const QString& text) {
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(chooser->lineEdit(), &press);
            }
        };
        type(u"司蛋"_qs);
        QCompleter* completer = chooser->completer();
        QTRY_COMPARE(completer->completionCount(), 1);
        QVERIFY2(completer->currentCompletion().contains(u"起司蛋糕"),
                 qPrintable(completer->currentCompletion()));
        type(u"糕"_qs);
        QTRY_VERIFY(completer->popup()->isVisible());
        completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QTRY_VERIFY2(chooser->currentText().contains(u"起司蛋糕"), qPrintable(chooser->currentText()));
        QVERIFY(window.dayChart()->title().contains(u"起司蛋糕"));
    }

    void hoveringABarShowsItsFigure()
    {
        const reports::ChartData data = handMadeDay();
        reports::frmChart window(data);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QChart* chart = window.dayChart();
        QGraphicsView* view = chart->scene()->views().first();
        // The first of three bars side by side in the morning: the product's production, 10.
        const QPointF bar = chart->mapToPosition(QPointF(-0.17, 5), chart->series().first());
        QTest::mouseMove(view->viewport(), view->mapFromScene(bar));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"早 生產: 10"_qs);
    }

    void init()
    {
        db::gConn.reset();
        m_world = std::make_unique<testsupport::TestWorld>();
    }
    void cleanup()
    {
        db::gConn.reset();
        m_pg.reset();
        m_world.reset();
    }

    // The bars of the chart opened from the page are the report's store total, per period; the
    // lower chart has a point for each open day of the last 28; both saves write their files.
    void chartOfTheDay_data() { addDialects(); }
    void chartOfTheDay()
    {
        QFETCH(QString, dialect);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(dialect, window);
        if (!window || QTest::currentTestFailed())
            return;
        const QList<reports::AnalysisLine> report = pageReport(*window);
        QVERIFY(!report.last().periods.isEmpty());
        const QString png = m_world->sandbox.path(u"chart.png"_qs);
        const QString pdf = m_world->sandbox.path(u"chart.pdf"_qs);
        bool seen = false;
        onModalWindow(u"frmChart"_qs, [&](QWidget* opened) {
            auto* chart = qobject_cast<reports::frmChart*>(opened);
            for (int figure = 0; figure < 3; ++figure)
                QCOMPARE_EQ(barValues(chart->dayChart(), figure), totalFigures(report, figure));
            // The days before come in once the window shows.
            QTRY_VERIFY(!chart->daysChart()->title().contains(u"讀取中"));
            const auto* days = qobject_cast<QLineSeries*>(chart->daysChart()->series().value(0));
            // The seed sells on each of the 28 days, the last of them the query date.
            QCOMPARE_EQ(days->count(), reports::ChartDays);
            QCOMPARE_EQ(days->at(days->count() - 1).y(), report.last().day.toDouble());
            QVERIFY(chart->savePng(png));
            QVERIFY(chart->savePdf(pdf));
            // Another product type: its bars are its subtotal, smaller than the store's.
            chart->select(1);
            const QList<double> typeSales = barValues(chart->dayChart(), 1);
            const QList<double> storeSales = totalFigures(report, 1);
            QVERIFY(std::accumulate(typeSales.begin(), typeSales.end(), 0.0) <
                    std::accumulate(storeSales.begin(), storeSales.end(), 0.0));
            seen = true;
            chart->reject();
        });
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdChart"_qs), Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(!QImage(png).isNull());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("%PDF"));
    }

    // The back-test of the page fills its grid: a row per type and the store's; the store's
    // actual production is what the store posted for the batch windows of the tested days.
    void backtestOfThePage_data() { addDialects(); }
    void backtestOfThePage()
    {
        QFETCH(QString, dialect);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(dialect, window);
        if (!window || QTest::currentTestFailed())
            return;
        control<QSpinBox>(*window, u"spnBacktestDays"_qs).setValue(3);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdBacktest"_qs), Qt::LeftButton);
        QVERIFY2(statusLine(*window).startsWith(u"回測 3 天 (03/03 - 03/05)"),
                 qPrintable(statusLine(*window)));
        const platform::FlexGrid& grid = testsupport::grid(*window, u"fgBacktest"_qs);
        QVERIFY(grid.rows() > 2);
        QCOMPARE(grid.textMatrix(grid.rows() - 1, 0), u"全店"_qs);
        platform::Recordset posted = db::gConn->execute(
            u"Select Sum(Qty) From ProdI Where OPDate >= "_qs + db::basADODB::QuotDate(u"2024/03/03"_qs) +
            u" And OPDate <= " + db::basADODB::QuotDate(QueryDate) + u" And ProdTime >= '08:00'");
        QCOMPARE(grid.textMatrix(grid.rows() - 1, 1), db::basADODB::fieldText(posted.value(0)));
        QVERIFY(grid.textMatrix(grid.rows() - 1, 2).toDouble() > 0);

        // The CSV save writes the grid where the clerk says.
        const QString csv = m_world->sandbox.path(u"backtest.csv"_qs);
        m_world->clerk.queuePath(csv);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdBacktestCsv"_qs), Qt::LeftButton);
        const platform::GridFileRecords saved = platform::readGridFile(csv);
        QCOMPARE(qsizetype(saved.records.size()), qsizetype(grid.rows()));
        QCOMPARE(saved.records.back().first(), u"全店"_qs);
        QCOMPARE(m_world->clerk.calls(ScriptedClerk::Kind::SaveFileName).first().args.last(),
                 u"建議量回測_20240305.csv"_qs);

        // A back-test of days without sales leaves nothing of the one before to be read or saved
        // under the new date.
        control<QLineEdit>(*window, u"txtQryDate"_qs).setText(u"2030/01/01"_qs);
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdBacktest"_qs), Qt::LeftButton);
        QCOMPARE(statusLine(*window), u"回測期間沒有營業日"_qs);
        QCOMPARE(grid.rows(), grid.fixedRows());
        QTest::mouseClick(&control<QPushButton>(*window, u"cmdBacktestCsv"_qs), Qt::LeftButton);
        QCOMPARE(statusLine(*window), u"請先執行建議量回測"_qs);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::SaveFileName), 1);
    }

    // A back-test or chart that waits on the database leaves the window answering: its
    // progress shows, the back-test before is gone from the grid, and a cancel leaves no result
    // and says so; waited for, the result shows.
    void readersWaitWithProgress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("status"); // the status line after it starts with it
        QTest::newRow("back-test cancelled") << u"cmdBacktest"_qs << true << u"回測已取消"_qs;
        QTest::newRow("back-test waited for")
            << u"cmdBacktest"_qs << false << u"回測 3 天 (03/03 - 03/05)"_qs;
        QTest::newRow("chart cancelled") << u"cmdChart"_qs << true << u"圖表已取消"_qs;
        QTest::newRow("chart waited for") << u"cmdChart"_qs << false << QString();
    }
    void readersWaitWithProgress()
    {
        QFETCH(QString, button);
        QFETCH(bool, cancel);
        QFETCH(QString, status);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(u"PostgreSQL"_qs, window);
        if (!window || QTest::currentTestFailed())
            return;
        const bool backtest = button == u"cmdBacktest";
        const platform::FlexGrid& grid = testsupport::grid(*window, u"fgBacktest"_qs);
        control<QSpinBox>(*window, u"spnBacktestDays"_qs).setValue(3);
        if (backtest) {
            QTest::mouseClick(&control<QPushButton>(*window, button), Qt::LeftButton);
            QVERIFY(grid.rows() > 2);
        }

        // Another workstation holds the production table: the read waits for it.
        platform::Db other;
        other.open(m_pg->connectionString(), 10);
        other.beginTransaction();
        other.execute(u"LOCK TABLE ProdI IN ACCESS EXCLUSIVE MODE"_qs);
        bool seen = false;
        bool chartShown = false;
        onModalWindow(u"dlgProgress"_qs, [&](QWidget* opened) {
            const auto release = qScopeGuard([&] { other.commit(); });
            if (backtest)
                QCOMPARE(grid.rows(), grid.fixedRows());
            if (cancel) {
                QTest::mouseClick(opened->findChild<QPushButton*>(), Qt::LeftButton);
            } else if (!backtest) {
                onModalWindow(u"frmChart"_qs, [&](QWidget* chart) {
                    chartShown = true;
                    qobject_cast<QDialog*>(chart)->reject();
                });
            }
            seen = true;
        });
        QTest::mouseClick(&control<QPushButton>(*window, button), Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY2(statusLine(*window).startsWith(status), qPrintable(statusLine(*window)));
        QCOMPARE(grid.rows() > 2, backtest && !cancel);
        QCOMPARE(chartShown, !backtest && !cancel);
    }

    // The server dropped the connection since the page last read: the chart, the back-test and
    // the analysis report open it again instead of failing until the program restarts.
    void readersOpenALostConnectionAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shownIn"); // the window the result opens in, if any
        QTest::addColumn<QString>("status");  // the status line after it starts with it
        QTest::newRow("back-test") << u"cmdBacktest"_qs << QString() << u"回測 4 天"_qs;
        QTest::newRow("chart") << u"cmdChart"_qs << u"frmChart"_qs << QString();
        QTest::newRow("analysis report") << u"cmdPrintRptF"_qs << u"frmPrintRptF"_qs << u"印表完成"_qs;
    }
    void readersOpenALostConnectionAgain()
    {
        QFETCH(QString, button);
        QFETCH(QString, shownIn);
        QFETCH(QString, status);
        std::unique_ptr<app::fmZOZE> window;
        startInStore(u"PostgreSQL"_qs, window);
        if (!window || QTest::currentTestFailed())
            return;
        const QString backend = db::gConn->execute(u"SELECT pg_backend_pid()"_qs).value(0).toString();
        platform::Db other;
        other.open(m_pg->connectionString(), 10);
        other.execute(u"SELECT pg_terminate_backend("_qs + backend + u')');
        bool shown = false;
        if (!shownIn.isEmpty()) {
            onModalWindow(shownIn, [&](QWidget* opened) {
                auto* chart = qobject_cast<reports::frmChart*>(opened);
                shown = !chart || !barValues(chart->dayChart(), 0).isEmpty();
                qobject_cast<QDialog*>(opened)->reject();
            });
        }
        QTest::mouseClick(&control<QPushButton>(*window, button), Qt::LeftButton);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
        QCOMPARE(shown, !shownIn.isEmpty());
        QVERIFY2(statusLine(*window).startsWith(status), qPrintable(statusLine(*window)));
    }
};

QTEST_MAIN(TestAnalysisChart)
#include "tst_analysischart.moc"
