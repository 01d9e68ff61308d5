#include "app/fmZOZE.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSchema.h"
#include "demostore/StoreSeed.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/PrintDoc.h"
#include "platform/PrintRender.h"
#include "reports/AnalysisReport.h"
#include "reports/frmPrintRptF.h"
#include "support/ModalDriver.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using testsupport::control;

namespace {

// The report page of the main window, around bare widgets and grids.
struct ReportPage {
    QWidget mainWindow;
    platform::ElasticPanel elaMsg;
    QLineEdit txtQryDate;
    QLineEdit txtStoreID;
    platform::FlexGrid fg0;
    platform::FlexGrid fgType;
    QCheckBox chkTimeNoTotal;
    QCheckBox chkPrintSkip0;
    QCheckBox chkPrintSelect;
    reports::AnalysisPage page;

    ReportPage()
    {
        page.mainWindow = &mainWindow;
        page.elaMsg = &elaMsg;
        page.txtQryDate = &txtQryDate;
        page.txtStoreID = &txtStoreID;
        page.fg0 = &fg0;
        page.fgType = &fgType;
        page.chkTimeNoTotal = &chkTimeNoTotal;
        page.chkPrintSkip0 = &chkPrintSkip0;
        page.chkPrintSelect = &chkPrintSelect;
        txtQryDate.setText(u"2024/03/05"_qs);
        txtStoreID.setText(u" S01 "_qs);
        fg0.setFormatString(u"時段名稱|開始時間|結束時間|備 註"_qs);
        fgType.setFormatString(u"序號|類別編號|類別|價格標示|價格2標示|價格3標示|備註說明"_qs);
        fgType.setSelectionMode(platform::FlexGrid::SelectionMode::ListBox);
        for (const char* type : {"1|3|麵包", "2|7|蛋糕", "3|8|飲料"})
            fgType.addItem(QStringList(QString::fromUtf8(type).split(u'|')));
    }
    // "name,start,end" per period.
    void setPeriods(int count)
    {
        fg0.setRows(1);
        for (int p = 0; p < count; ++p)
            fg0.addItem(QStringList{
                u"時段"_qs + QString::number(p + 1),
                QStringLiteral("%1:00").arg(8 + p, 2, 10, QLatin1Char('0')),
                p + 1 == count ? QString() : QStringLiteral("%1:59").arg(8 + p, 2, 10, QLatin1Char('0'))});
    }
    void selectTypes(const QList<int>& rows)
    {
        chkPrintSelect.setChecked(true);
        for (int row : rows)
            fgType.setIsSelected(row, true);
    }
};

// What the clerk saw of one run: whether the preview came up, the main window's state then,
// and the report's buffer and pages.
struct Shown {
    bool shown = false;
    bool mainWindowEnabled = true;
    bool hourglass = false;
    QList<QStringList> buffer;
    QStringList firstPage;
    int pages = 0;
    platform::PrintOrientation orientation = platform::PrintOrientation::Portrait;
};

Shown run(ReportPage& report)
{
    Shown result;
    reports::cmdPrintRptF_Click(report.page, [&](reports::frmPrintRptF& window) {
        result.shown = true;
        result.mainWindowEnabled = report.mainWindow.isEnabled();
        result.hourglass = QApplication::overrideCursor() != nullptr;
        for (int row = 0; row < window.fgList.rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < window.fgList.cols(); ++col)
                cells << window.fgList.textMatrix(row, col);
            result.buffer << cells;
        }
        result.pages = window.vsp.PageCount();
        result.firstPage = window.vsp.page(1).texts();
        result.orientation = window.vsp.Orientation();
    });
    return result;
}

} // namespace

class TestAnalysisReport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
    QStringList m_statements;

    void openStore()
    {
        m_pg = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
        QVERIFY(db::basADODB::ConnectADO(m_pg->connectionString(), db::gConn));
        db::basADODB::SetDBType();
        demostore::createTables(*db::gConn, demostore::Dialect::PostgreSQL);
        db::gConn->execute(
            u"INSERT INTO MENUTYPE (TypeNo, TypeName) VALUES (3, '麵包'), (7, '蛋糕'), (8, '飲料')"_qs);
        db::gConn->execute(
            u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES "
            u"(3, 1, '菠蘿麵包', 25, 'B1'), (7, 1, '起司蛋糕', 60, 'B2'), (8, 1, '紅茶', 20, 'D1')"_qs);
        db::gConn->execute(u"INSERT INTO PRODI (OPDate, ProdTime, TypeNo, ItemName, Qty) VALUES "
                           u"('2024/03/05', '08:00', 3, '菠蘿麵包', 10)"_qs);
        db::gConn->execute(
            u"INSERT INTO ORDERI (OrderDate, OrderTime, TypeNo, ItemName, Qty) VALUES "
            u"('2024/03/05', '08:30', 3, '菠蘿麵包', 4), ('2024/03/05', '09:10', 3, '菠蘿麵包', 5)"_qs);
        db::gConn->setStatementObserver([this](const QString& sql) { m_statements << sql; });
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<testsupport::TestWorld>();
        m_statements.clear();
    }
    void cleanup()
    {
        m_world.reset();
        m_pg.reset();
    }

    // Each stop leaves its message on the status line, shows nothing and leaves the main
    // window usable; a date that is no date reaches no database.
    void stops_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("periods");
        QTest::addColumn<QList<int>>("selectedTypeRows"); // none: no type filter
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("queried");
        QTest::newRow("month 13") << u"2024/13/05"_qs << 2 << QList<int>{} << u"日期格式不對"_qs << false;
        QTest::newRow("a word") << u"yesterday"_qs << 2 << QList<int>{} << u"日期格式不對"_qs << false;
        QTest::newRow("no periods") << u"2024/03/05"_qs << 0 << QList<int>{} << u"沒有設定時段"_qs << false;
        QTest::newRow("no products of the selected type")
            << u"2024/03/05"_qs << 2 << QList<int>{3} << u"沒有可以統計的品項"_qs << true;
    }
    void stops()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QString, date);
        QFETCH(int, periods);
        QFETCH(QList<int>, selectedTypeRows);
        openStore();
        ReportPage report;
        report.txtQryDate.setText(date);
        report.setPeriods(periods);
        if (!selectedTypeRows.isEmpty()) {
            // Type 8 holds a product; the list row of a type the catalogue lacks selects none.
            report.fgType.setTextMatrix(3, 1, u"99"_qs);
            report.selectTypes(selectedTypeRows);
        }
        const Shown shown = run(report);
        QVERIFY(!shown.shown);
        QTEST(report.elaMsg.caption(), "message");
        QVERIFY(report.mainWindow.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QTEST(!m_statements.isEmpty(), "queried");
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
    }

    // The report as the clerk gets it: the main window waits disabled under the modal preview,
    // the buffer holds every printed line, and the status line says the report is done.
    void report()
    {
        ZOZE_REQUIRE_POSTGRES();
        openStore();
        ReportPage report;
        report.setPeriods(2);
        report.chkTimeNoTotal.setChecked(true);
        const Shown shown = run(report);
        QVERIFY(shown.shown);
        QVERIFY(!shown.mainWindowEnabled);
        QVERIFY(!shown.hourglass);
        QVERIFY(report.mainWindow.isEnabled());
        QCOMPARE(report.elaMsg.caption(), u"印表完成"_qs);
        const QList<QStringList> expected{
            {u"單品時段產銷分析表"_qs, {}, {}, {}, {}, {}, {}, {}},
            {u"查詢日期:2024/03/05"_qs, {}, {}, {}, {}, {}, {}, {}},
            {{}, u"時段1"_qs, {}, {}, u"時段2"_qs, {}, {}, u"全日"_qs},
            {u"單品"_qs, u"生產"_qs, u"銷售"_qs, u"殘量"_qs, u"生產"_qs, u"銷售"_qs, u"殘量"_qs, u"殘量"_qs},
            {u"麵包"_qs, {}, {}, {}, {}, {}, {}, {}},
            {u"  菠蘿麵包"_qs, u"10"_qs, u"4"_qs, u"6"_qs, u"0"_qs, u"5"_qs, u"-5"_qs, u"1"_qs},
            {u"小計"_qs, u"10"_qs, u"4"_qs, u"6"_qs, u"0"_qs, u"5"_qs, u"-5"_qs, u"1"_qs},
            {u"蛋糕"_qs, {}, {}, {}, {}, {}, {}, {}},
            {u"  起司蛋糕"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
            {u"小計"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
            {u"飲料"_qs, {}, {}, {}, {}, {}, {}, {}},
            {u"  紅茶"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
            {u"小計"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
            {u"總計"_qs, u"10"_qs, u"4"_qs, u"6"_qs, u"0"_qs, u"5"_qs, u"-5"_qs, u"1"_qs},
        };
        QCOMPARE(shown.buffer, expected);
        QCOMPARE(shown.orientation, platform::PrintOrientation::Portrait);
        QCOMPARE(shown.pages, 1);
        QVERIFY(shown.firstPage.contains(u"單品時段產銷分析表"_qs));
        QVERIFY(shown.firstPage.contains(u"  菠蘿麵包|10|4|6|0|5|-5|1"_qs));
    }

    // Skipping unmade products and selecting types 3 and 7 together.
    void filters()
    {
        ZOZE_REQUIRE_POSTGRES();
        openStore();
        ReportPage report;
        report.setPeriods(1);
        report.chkPrintSkip0.setChecked(true);
        report.selectTypes({1, 2});
        const Shown shown = run(report);
        QVERIFY(shown.shown);
        QCOMPARE(shown.buffer.size(), 8);
        QCOMPARE(shown.buffer[4].first(), u"麵包"_qs);
        QCOMPARE(shown.buffer[5].mid(0, 5),
                 (QStringList{u"  菠蘿麵包"_qs, u"10"_qs, u"9"_qs, u"1"_qs, u"1"_qs}));
        QVERIFY(m_statements.filter(u"from MenuItem"_qs).first().contains(u"And TypeNo in (3,7)"_qs));
    }

    // Five periods fit a portrait page between 300-twip margins; six turn it to landscape.
    void orientation_data()
    {
        QTest::addColumn<int>("periods");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("five periods") << 5 << false;
        QTest::newRow("six periods") << 6 << true;
    }
    void orientation()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(int, periods);
        openStore();
        ReportPage report;
        report.setPeriods(periods);
        const Shown shown = run(report);
        QVERIFY(shown.shown);
        QTEST(shown.orientation == platform::PrintOrientation::Landscape, "landscape");
    }

    // A report of several pages read back from its PDF: each page names its periods and their
    // columns, and says its page number, when it was printed and for which store.
    void everyPageSaysWhatItIs()
    {
        ZOZE_REQUIRE_POSTGRES();
        openStore();
        db::gConn->execute(u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) "
                           u"SELECT 3, n, '品項' || n, 10, 'B1' FROM generate_series(2, 121) n"_qs);
        ReportPage report;
        report.setPeriods(2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"report.pdf"_qs);
        int pages = 0;
        reports::cmdPrintRptF_Click(report.page, [&](reports::frmPrintRptF& window) {
            pages = window.vsp.PageCount();
            QVERIFY(platform::saveDocumentPdf(window.vsp, pdf));
        });
        QVERIFY(pages >= 3);
        const QStringList texts = testsupport::pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(texts.size(), pages);
        for (int page = 1; page <= pages; ++page) {
            const QString& text = texts[page - 1];
            const QStringList expected{u"時段1"_qs,      u"時段2"_qs,
                                       u"全日"_qs,       u"單品"_qs,
                                       u"生產"_qs,       u"銷售"_qs,
                                       u"殘量"_qs,       u"列印時間:"_qs,
                                       u"分店別:S01"_qs, u"頁次:%1/%2"_qs.arg(page).arg(pages)};
            for (const QString& mark : expected)
                QVERIFY2(text.contains(mark),
                         qPrintable(u"page "_qs + QString::number(page) + u": "_qs + text));
        }
    }

    // Ten periods or more are wider than a landscape page: the table narrows to the page, and
    // every heading and figure, the product names and the whole day's column, is on the paper.
    void widestReportOnThePaper_data()
    {
        QTest::addColumn<int>("periods");
        QTest::newRow("nine periods") << 9;
        QTest::newRow("ten periods") << 10;
        QTest::newRow("sixteen periods") << 16;
    }
    void widestReportOnThePaper()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(int, periods);
        openStore();
        ReportPage report;
        report.setPeriods(periods);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"report.pdf"_qs);
        bool saved = false;
        reports::cmdPrintRptF_Click(report.page, [&](reports::frmPrintRptF& window) {
            saved = platform::saveDocumentPdf(window.vsp, pdf);
        });
        QVERIFY(saved);
        QStringList words;
        for (const testsupport::PdfWord& word : testsupport::pdfWords(pdf)) {
            QVERIFY2(QRectF(QPointF(), word.page).contains(word.box),
                     qPrintable(word.text + u" is off the paper"));
            words << word.text;
        }
        const QStringList expected{u"單品"_qs, u"菠蘿麵包"_qs, u"時段1"_qs,
                                   u"時段"_qs + QString::number(periods), u"全日"_qs};
        for (const QString& word : expected)
            QVERIFY2(words.contains(word), qPrintable(words.join(u' ')));
    }

    // A product line goes to the page and the buffer as its table text would split there: a
    // name holding "|" takes two cells in both, one holding ";" two rows on the page but one
    // cell in the buffer, whose line loses only its last ";".
    void namesHoldingSeparators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("bufferRow");
        QTest::addColumn<QStringList>("pageRows");
        QTest::newRow("plain") << u"紅豆"_qs << QStringList{u"  紅豆"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}
                               << QStringList{u"  紅豆|0|0|0|0"_qs};
        QTest::newRow("cell separator")
            << u"紅|豆"_qs << QStringList{u"  紅"_qs, u"豆"_qs, u"0"_qs, u"0"_qs, u"0"_qs}
            << QStringList{u"  紅|豆|0|0|0"_qs};
        QTest::newRow("row separator")
            << u"紅;豆"_qs << QStringList{u"  紅;豆"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}
            << QStringList{u"  紅||||"_qs, u"豆|0|0|0|0"_qs};
    }
    void namesHoldingSeparators()
    {
        ZOZE_REQUIRE_POSTGRES();
        QFETCH(QString, name);
        QFETCH(QStringList, bufferRow);
        QFETCH(QStringList, pageRows);
        openStore();
        db::gConn->execute(
            u"INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPType) VALUES (3, 2, "_qs +
            db::basADODB::QuotStr(name) + u", 25, 'B1')"_qs);
        ReportPage report;
        report.setPeriods(1);
        const Shown shown = run(report);
        QVERIFY(shown.shown);
        QCOMPARE(shown.buffer.value(6), bufferRow);
        const qsizetype at = shown.firstPage.indexOf(u"  菠蘿麵包|10|9|1|1"_qs);
        QVERIFY(at >= 0);
        QCOMPARE(shown.firstPage.mid(at + 1, pageRows.size()), pageRows);
    }

    // A failing query is written as the report's failure; nothing is shown and the main window
    // is usable again with the normal pointer.
    void failure()
    {
        ZOZE_REQUIRE_POSTGRES();
        openStore();
        db::gConn->execute(u"DROP TABLE ORDERI"_qs);
        ReportPage report;
        report.setPeriods(2);
        const Shown shown = run(report);
        QVERIFY(!shown.shown);
        QVERIFY(report.mainWindow.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
        QVERIFY(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs).contains("cmdPrintRptF_Click"));
    }

    // The clerk's road on the real main window over the demo store: the report page, the
    // seeded business day, the button; the modal preview holds the report while the main
    // window waits, and the main window is usable again once the clerk leaves it.
    void mainWindowReport()
    {
        const QString store = demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs));
        m_world->sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
        m_world->sandbox.setSetting(u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs, store);
        app::fmZOZE window;
        window.InitFrom();
        QVERIFY(window.DBConnected());
        control<QTabWidget>(window, u"tabPage"_qs).setCurrentIndex(1);
        control<QLineEdit>(window, u"txtQryDate"_qs).setText(u"2024/03/05"_qs);
        int bufferRows = 0;
        bool mainWindowEnabled = true;
        QStringList firstPage;
        int madeAndSold = 0; // products with production and sales in the first period
        onModalWindow(u"frmPrintRptF"_qs, [&](QWidget* shown) {
            auto* preview = static_cast<reports::frmPrintRptF*>(shown);
            bufferRows = preview->fgList.rows();
            firstPage = preview->vsp.page(1).texts();
            for (int row = 4; row < bufferRows; ++row)
                madeAndSold += preview->fgList.textMatrix(row, 1) != u"0"_qs &&
                               !preview->fgList.textMatrix(row, 1).isEmpty() &&
                               preview->fgList.textMatrix(row, 2) != u"0"_qs;
            mainWindowEnabled = window.isEnabled();
            preview->cmdExit_Click();
        });
        control<QPushButton>(window, u"cmdPrintRptF"_qs).click();
        QVERIFY(!mainWindowEnabled);
        QVERIFY(window.isEnabled());
        QCOMPARE(testsupport::statusLine(window), u"印表完成"_qs);
        QVERIFY(bufferRows > 4 + 20);
        QVERIFY(firstPage.contains(u"查詢日期:2024/03/05"_qs));
        QVERIFY2(madeAndSold > 0, "the seeded day shows no product made and sold");
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 0);
    }
};

QTEST_MAIN(TestAnalysisReport)
#include "tst_analysisreport.moc"
