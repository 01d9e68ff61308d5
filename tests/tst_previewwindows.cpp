/*
 * Qt Test cases for the two print preview windows: the shared A4 window from frmPrint::instance()
 * and the report window frmPrintRptF. They check the text drawn on each page, the defaults that
 * ResetPage restores, how AddFGLine splits a line into the grid buffer, CSV and PDF saving,
 * printing, paging, zoom, colours and Qt's translations. Each test first builds a
 * testsupport::TestWorld. Its clerk is given the answer to the next file or printer dialog before
 * the action that opens it, and afterwards its recorded calls show what was asked and what was
 * shown.
 */
#include "platform/AnsiCodec.h"
#include "platform/PrintPreview.h"
#include "platform/Translations.h"
#include "reports/frmPrint.h"
#include "reports/frmPrintRptF.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>

#include <optional>

using platform::PrintDoc;

// Lets QTest::addColumn and QFETCH carry std::optional<int>, so a data row can pass either a
// column count or no count at all to ResetPage.
Q_DECLARE_METATYPE(std::optional<int>)

using testsupport::pdfText;

namespace {

// Looks up a push button by object name and returns nullptr when no child has that name.
QPushButton* button(QWidget& window, const char* name)
{
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

// A document of `lines` text lines after a title.
void buildLines(PrintDoc& doc, int lines)
{
    // The title goes on page 1 only, ahead of the numbered lines. The page count is read after
    // EndDoc.
    doc.StartDoc();
    doc.addText(QStringLiteral("分店訂貨表"));
    for (int i = 0; i < lines; ++i)
        doc.addText(QStringLiteral("第%1行").arg(i));
    doc.EndDoc();
}

// An analysis-like report: the heading line, then `products` product rows.
void buildReport(reports::frmPrintRptF& window, int products)
{
    // The heading format and row, and the store ID, are set before ResetPage and StartDoc. The
    // tests later expect the heading to return on each later page and "分店別:S01" near the foot of
    // every page.
    window.fvFmtH1 = QStringLiteral("^2250|^1450|^550;");
    window.fvHead1 = QStringLiteral("|早上|全日;");
    window.fvStoreID = QStringLiteral("S01");
    window.ResetPage(5);
    window.vsp.StartDoc();
    window.vsp.addText(QStringLiteral("單品時段產銷分析表"));
    // The heading row is shaded yellow. The paging test checks that the heading repeated on later
    // pages keeps ShadeYellow.
    window.vsp.addTable(window.fvFmtH1, QString(), window.fvHead1, platform::NoShade, platform::ShadeYellow);
    // Each product row ends with the ';' row separator, which page texts() shows without.
    for (int i = 0; i < products; ++i)
        window.vsp.addTable(QStringLiteral("<2250|>1450|>550;"), QString(),
                            QStringLiteral("  品項%1|1|1;").arg(i));
    window.vsp.EndDoc();
}

} // namespace

// Qt Test runs these private slots in the order declared. Each *_data slot supplies the rows for
// the test of the same name.
class TestPreviewWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageNumberOverFinalCount();
    void reportHeadingRepeatsFromPageTwo_data();
    void reportHeadingRepeatsFromPageTwo();
    void resetPageSetsTheBuffer_data();
    void resetPageSetsTheBuffer();
    void addFGLine_data();
    void addFGLine();
    void csvSaveQuotesForSpreadsheets();
    void cancelledSaveWritesNothing();
    void pageCommands();
    void printerDialogs();
    void saveAsPdf();
    void pageNumberAndZoom();
    void dialogsOverThePreviewKeepTheirLook();
    void standardDialogsInChinese();
};

void TestPreviewWindows::pageNumberOverFinalCount()
{
    testsupport::TestWorld world;
    // The A4 window is a single shared instance, so it is reset first to clear whatever an earlier
    // test left in it.
    reports::frmPrint& window = reports::frmPrint::instance();
    window.ResetPage();
    window.fvHeader = QStringLiteral("分店訂貨表");
    window.fvProgID = QStringLiteral("ZOZEB");
    // Enough lines for five pages.
    int lines = 0;
    // Rebuilds the document with 20 more lines per pass until it fills exactly five pages. The
    // QVERIFY fails if one step of 20 lines jumps past five.
    while (true) {
        buildLines(window.vsp, lines);
        if (window.vsp.PageCount() == 5)
            break;
        QVERIFY(window.vsp.PageCount() < 5);
        lines += 20;
    }
    for (int page = 1; page <= 5; ++page) {
        const QStringList texts = window.vsp.page(page).texts();
        // Page 1 already shows "/5", so the total is written once the final page count is known.
        QCOMPARE(texts.count(QStringLiteral("頁次:%1/5").arg(page)), 1);
        // Page 1 holds the title twice, once from the header and once from the title line that
        // buildLines adds. Later pages hold only the header.
        QCOMPARE(texts.count(QStringLiteral("分店訂貨表")), page == 1 ? 2 : 1);
        QCOMPARE(texts.count(QStringLiteral("程式編號:ZOZEB")), 1);
        QCOMPARE(texts.filter(QStringLiteral("列印時間: ")).size(), 1);
    }
    QVERIFY(window.vsp.page(2).texts().contains(QStringLiteral("頁次:2/5")));
}

void TestPreviewWindows::reportHeadingRepeatsFromPageTwo_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page") << 10 << 1;
    QTest::newRow("three pages") << 90 << 3;
}

void TestPreviewWindows::reportHeadingRepeatsFromPageTwo()
{
    QFETCH(int, products);
    QFETCH(int, pages);
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    buildReport(window, products);
    QCOMPARE(window.vsp.PageCount(), pages);
    const QString heading = QStringLiteral("|早上|全日");
    // Page 1 draws the heading only once, as part of the body and not as a repeat.
    QCOMPARE(window.vsp.page(1).texts().count(heading), 1);
    int next = 0;
    for (int page = 1; page <= pages; ++page) {
        QStringList texts = window.vsp.page(page).texts();
        if (page > 1) {
            QCOMPARE(texts.takeFirst(), heading);
            QCOMPARE(window.vsp.page(page).items.first().shade, platform::ShadeYellow);
        } else {
            // Page 1 opens with the report title and then the heading, so both are dropped before
            // the product rows are checked.
            texts.erase(texts.begin(), texts.begin() + 2);
        }
        QCOMPARE(texts.count(heading), 0);
        // The print time, store and page number drawn when the document ended.
        QCOMPARE(texts.takeLast(), QStringLiteral("頁次:%1/%2").arg(page).arg(pages));
        QCOMPARE(texts.takeLast(), QStringLiteral("分店別:S01"));
        QVERIFY(texts.takeLast().startsWith(QStringLiteral("列印時間: ")));
        // Whatever lies between the heading and the three footer texts must be product rows in
        // order. `next` carries on across pages, so with 90 products over 3 pages each row appears
        // exactly once.
        for (const QString& line : texts)
            QCOMPARE(line, QStringLiteral("  品項%1|1|1").arg(next++));
    }
    // A row lost or repeated at a page break would leave `next` different from the product count.
    QCOMPARE(next, products);
}

void TestPreviewWindows::resetPageSetsTheBuffer_data()
{
    QTest::addColumn<std::optional<int>>("columns");
    QTest::addColumn<int>("bufferColumns");
    QTest::addColumn<bool>("saveShown");
    QTest::newRow("with a count") << std::optional<int>(8) << 8 << true;
    // With no count the buffer gets 100 columns and the CSV save button stays hidden. With a count
    // of 8 it gets 8 columns and the button shows.
    QTest::newRow("without") << std::optional<int>() << 100 << false;
}

void TestPreviewWindows::resetPageSetsTheBuffer()
{
    QFETCH(std::optional<int>, columns);
    QFETCH(int, bufferColumns);
    QFETCH(bool, saveShown);
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    // An old row and bold text are put in first, so the asserts below prove the second ResetPage
    // clears both.
    window.ResetPage(3);
    window.AddFGLine(QStringLiteral("舊|列;"));
    window.vsp.setFontBold(true);
    window.ResetPage(columns);
    QCOMPARE(window.fgList.cols(), bufferColumns);
    QCOMPARE(window.fgList.rows(), 0);
    QCOMPARE(button(window, "cmdSaveDoc")->isVisibleTo(&window), saveShown);
    QCOMPARE(window.vsp.TableSeparators(), QStringLiteral("|;"));
    QCOMPARE(window.vsp.FontName(), QStringLiteral("細明體"));
    QVERIFY(!window.vsp.FontBold());
    QCOMPARE(window.vsp.MarginTop(), 1200);
    QCOMPARE(window.vsp.MarginBottom(), 1000);
    // A reset also brings the preview back to whole-page view with a zoom of 80.
    QVERIFY(window.preview()->wholePage());
    QCOMPARE(window.preview()->Zoom(), 80);

    // The A4 window shares the column rule for its buffer but uses '#' as its cell separator and a
    // different font.
    reports::frmPrint& a4 = reports::frmPrint::instance();
    a4.ResetPage(columns);
    QCOMPARE(a4.vsp.TableSeparators(), QStringLiteral("#;"));
    QCOMPARE(a4.vsp.FontName(), QStringLiteral("標楷體"));
    QCOMPARE(a4.fgList.cols(), bufferColumns);
}

void TestPreviewWindows::addFGLine_data()
{
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    // Only the last ';' is treated as the row separator and removed. Any cells the line lacks are
    // filled with empty text, up to the column count.
    QTest::newRow("row separator dropped") << "|;"
                                           << "紅豆|12;" << QStringList{"紅豆", "12", ""};
    // For "a;b;;" only the final ';' is stripped, which leaves "a;b;" whole in the first cell.
    QTest::newRow("only the last one") << "|;"
                                       << "a;b;;" << QStringList{"a;b;", "", ""};
    QTest::newRow("without separator") << "|;"
                                       << "紅豆|12" << QStringList{"紅豆", "12", ""};
    QTest::newRow("empty line, empty row") << "|;"
                                           << "" << QStringList{"", "", ""};
    QTest::newRow("the A4 window's own") << "#;"
                                         << "a#b|c;" << QStringList{"a", "b|c", ""};
    // With three columns, "1|2|3|4" keeps the first three cells and drops the fourth.
    QTest::newRow("surplus cells dropped") << "|;"
                                           << "1|2|3|4" << QStringList{"1", "2", "3"};
}

void TestPreviewWindows::addFGLine()
{
    QFETCH(QString, separators);
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    window.ResetPage(3);
    // The separators are set after ResetPage, because ResetPage restores the window's own
    // separators.
    window.vsp.setTableSeparators(separators);
    window.AddFGLine(line);
    QCOMPARE(window.fgList.rows(), 1);
    QStringList row;
    for (int c = 0; c < window.fgList.cols(); ++c)
        row.append(window.fgList.textMatrix(0, c));
    QCOMPARE(row, cells);
}

void TestPreviewWindows::csvSaveQuotesForSpreadsheets()
{
    testsupport::TestWorld world;
    QTemporaryDir dir;
    reports::frmPrintRptF window;
    window.fvHeader = QStringLiteral("單品時段產銷分析表");
    window.ResetPage(3);
    // A title row put in the buffer is written first, padded to three columns, which gives
    // "單品時段產銷分析表,,".
    window.AddFGLine(QStringLiteral("單品時段產銷分析表"));
    // One cell holds a comma, one holds quotes and one holds a negative number. The CSV must quote
    // the first two and double the inner quotes, and leave -5 bare.
    window.AddFGLine(QStringLiteral("蛋糕,大|\"特製\"|-5;"));
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    world.clerk.queuePath(path);
    QTest::mouseClick(button(window, "cmdSaveDoc"), Qt::LeftButton);

    const auto asked = world.clerk.calls(ScriptedClerk::Kind::SaveFileName);
    QCOMPARE(asked.size(), 1);
    // Argument 1 of the save dialog is the suggested path, and its file name is taken from
    // fvHeader.
    QCOMPARE(QFileInfo(asked.first().args.at(1)).fileName(), QStringLiteral("單品時段產銷分析表.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read back through the ANSI codec, with CRLF line ends.
    QCOMPARE(platform::fromAnsi(file.readAll()),
             QStringLiteral("單品時段產銷分析表,,\r\n\"蛋糕,大\",\"\"\"特製\"\"\",-5\r\n"));
    // Loading the file back into a grid recovers the comma and the quotes, so the quoting
    // round-trips.
    platform::FlexGrid back;
    QVERIFY(back.loadGrid(path));
    QCOMPARE(back.textMatrix(1, 0), QStringLiteral("蛋糕,大"));
    QCOMPARE(back.textMatrix(1, 1), QStringLiteral("\"特製\""));
}

void TestPreviewWindows::cancelledSaveWritesNothing()
{
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    window.ResetPage(2);
    window.AddFGLine(QStringLiteral("a|b"));
    // An empty path is the clerk's cancel.
    world.clerk.queuePath(QString());
    window.cmdSaveDoc_Click();
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::SaveFileName), 1);
    // The suggested name without a title.
    QCOMPARE(QFileInfo(world.clerk.calls(ScriptedClerk::Kind::SaveFileName).first().args.at(1)).fileName(),
             QStringLiteral("ZOZE報表輸出.csv"));
    // A cancelled save makes no other clerk call, so no message is shown.
    QCOMPARE(world.clerk.calls().size(), 1);
    // The LOG folder exists but no ZOZE.ERR is written, so a cancel is not logged as an error.
    QVERIFY(QFile::exists(world.sandbox.path(QStringLiteral("LOG"))));
    QVERIFY(!QFile::exists(world.sandbox.path(QStringLiteral("LOG/ZOZE.ERR"))));
}

void TestPreviewWindows::pageCommands()
{
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    buildReport(window, 90);
    window.show();
    QCOMPARE(window.PreviewPage(), 1);
    // Paging clamps: Previous on page 1 and Next on the last page both leave the page as it is.
    window.cmdPrevious_Click();
    QCOMPARE(window.PreviewPage(), 1);
    window.cmdNext_Click();
    QCOMPARE(window.PreviewPage(), 2);
    window.cmdLast_Click();
    QCOMPARE(window.PreviewPage(), 3);
    window.cmdNext_Click();
    QCOMPARE(window.PreviewPage(), 3);
    window.cmdPrevious_Click();
    QCOMPARE(window.PreviewPage(), 2);
    window.cmdFirst_Click();
    QCOMPARE(window.PreviewPage(), 1);

    // A click on the tool-bar strip switches whole page and 80 %.
    QWidget* strip = window.findChild<QWidget*>(QStringLiteral("vsFrame"));
    QVERIFY(window.preview()->wholePage());
    // The click lands 5 pixels in from the strip's top-right corner, and each click toggles
    // between whole page and zoom.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 5, 5));
    QVERIFY(!window.preview()->wholePage());
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 5, 5));
    QVERIFY(window.preview()->wholePage());

    // Escape hides the window but keeps the built document, still 3 pages.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.vsp.PageCount(), 3);
}

void TestPreviewWindows::printerDialogs()
{
    testsupport::TestWorld world;
    QTemporaryDir dir;
    reports::frmPrintRptF window;
    window.ResetPage();
    // Nothing to print: no dialog.
    window.cmdSetupPrinter_Click();
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::PrintDialog), 0);

    buildReport(window, 90);
    // An empty printer answer cancels the dialog. It still counts as one dialog shown.
    world.clerk.queuePrinter(QString());
    window.cmdSetupPrinter_Click();
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::PrintDialog), 1);

    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    world.clerk.queuePrinter(all);
    window.cmdSetupPrinter_Click();
    const QString text = pdfText(all);
    // pdfText separates pages with form feeds, so three of them means all three pages were
    // printed.
    QCOMPARE(text.count(u'\f'), 3);
    QVERIFY(text.contains(QStringLiteral("品項89")));

    // One page: the page on show, on a printer the clerk picks once told the named one is missing.
    window.vsp.setDevice(QStringLiteral("沒有這台印表機"));
    window.cmdNext_Click();
    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    world.clerk.queuePrinter(one);
    window.cmdPrintPage_Click();
    const QString pageText = pdfText(one);
    QCOMPARE(pageText.count(u'\f'), 1);
    // Only page 2 is printed, so the first product row is absent. The heading is present because
    // it repeats on that page.
    QVERIFY(!pageText.contains(QStringLiteral("品項0 ")));
    QVERIFY(pageText.contains(QStringLiteral("早上")));
}

void TestPreviewWindows::saveAsPdf()
{
    testsupport::TestWorld world;
    QTemporaryDir dir;
    reports::frmPrintRptF window;
    window.fvHeader = QStringLiteral("單品時段產銷分析表");
    // The orientation is set before the document is built, so the pages are laid out landscape.
    window.vsp.setOrientation(platform::PrintOrientation::Landscape);
    buildReport(window, 3);
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    world.clerk.queuePath(path);
    QTest::mouseClick(button(window, "cmdSavePdf"), Qt::LeftButton);
    // Offered in the clerk's own documents folder, and where it went is told.
    const QString offered = world.clerk.calls(ScriptedClerk::Kind::SaveFileName).first().args.at(1);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("單品時段產銷分析表.pdf"));
    QCOMPARE(QFileInfo(offered).absolutePath(),
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    const auto told = world.clerk.calls(ScriptedClerk::Kind::MsgShowMsg);
    QCOMPARE(told.size(), 1);
    // The confirmation shows the saved path in native separators.
    QCOMPARE(told.first().message, u"已存檔: " + QDir::toNativeSeparators(path));
    QVERIFY(pdfText(path).contains(QStringLiteral("單品時段產銷分析表")));

    QProcess info;
    // The pdfinfo command-line tool reads the page size that the file records.
    info.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(info.waitForFinished(30000));
    const QString pageSize = QString::fromUtf8(info.readAllStandardOutput());
    // A4 landscape in points.
    QVERIFY2(pageSize.contains(QStringLiteral("841.89 x 595.276")) ||
                 pageSize.contains(QStringLiteral("842 x 595")),
             qPrintable(pageSize));
}

// The tool bar says which page is on show over how many, and zooms by its buttons and by
// Ctrl+wheel; the wheel alone scrolls.
void TestPreviewWindows::pageNumberAndZoom()
{
    using Fit = platform::PrintPreview::Fit;
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    buildReport(window, 90);
    window.show();
    // The window must be exposed before the label and viewport sizes reflect the layout.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QLabel* page = window.findChild<QLabel*>(QStringLiteral("lblPage"));
    QVERIFY(page);
    window.cmdFirst_Click();
    QCOMPARE(page->text(), QStringLiteral("1 / 3"));
    QTest::mouseClick(button(window, "cmdNext"), Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("2 / 3"));
    QTest::mouseClick(button(window, "cmdLast"), Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("3 / 3"));

    platform::PrintPreview* preview = window.preview();
    QTest::mouseClick(button(window, "cmdZoomWidth"), Qt::LeftButton);
    QCOMPARE(preview->fit(), Fit::Width);
    // Fit to width leaves the page no wider than the viewport and taller than it, so a vertical
    // scroll bar is needed.
    QVERIFY(preview->pageSize().width() <= preview->viewport()->width());
    // The width less the page's edges and the room of the vertical scroll bar it will need.
    QVERIFY(preview->pageSize().width() >=
            preview->viewport()->width() - 10 - preview->verticalScrollBar()->sizeHint().width());
    QVERIFY(preview->pageSize().height() > preview->viewport()->height());

    QTest::mouseClick(button(window, "cmdZoom100"), Qt::LeftButton);
    QCOMPARE(preview->fit(), Fit::Zoom);
    QCOMPARE(preview->Zoom(), 100);
    // At 100 % the page width in pixels is PageWidth times the logical DPI over 1440, rounded up.
    // For example, 11906 at 96 dpi gives ceil(793.7) = 794.
    QCOMPARE(preview->pageSize().width(), qCeil(window.vsp.PageWidth() * preview->logicalDpiX() / 1440.0));

    // One notch is an angle delta of 120, and a positive value means the wheel turned away from
    // the user.
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int notches) {
        QWheelEvent event(QPointF(10, 10), preview->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->viewport(), &event);
    };
    // Each Ctrl+wheel notch changes the zoom by 10: 100 goes to 110, then two notches back give
    // 90.
    wheel(Qt::ControlModifier, 1);
    QCOMPARE(preview->Zoom(), 110);
    wheel(Qt::ControlModifier, -2);
    QCOMPARE(preview->Zoom(), 90);
    // A wheel turn without Ctrl scrolls and leaves the zoom at 90.
    wheel(Qt::NoModifier, 1);
    QCOMPARE(preview->Zoom(), 90);

    QTest::mouseClick(button(window, "cmdZoomPage"), Qt::LeftButton);
    QVERIFY(preview->wholePage());
    // Whole-page view fits the full page height inside the viewport.
    QVERIFY(preview->pageSize().height() <= preview->viewport()->height());
    window.hide();
}

// The preview is navy; a save or print dialog opened over it is not, or its black texts would
// sit on navy.
void TestPreviewWindows::dialogsOverThePreviewKeepTheirLook()
{
    testsupport::TestWorld world;
    reports::frmPrintRptF window;
    window.resize(400, 300);
    QDialog dialog(&window);
    dialog.resize(200, 100);
    const QColor navy(0, 0, 128);
    // Pixel (1,1) of the preview window is navy.
    QCOMPARE(window.grab().toImage().pixelColor(1, 1), navy);
    // The dialog's middle pixel matches its own Window palette colour, so it does not take on the
    // preview's navy.
    QCOMPARE(dialog.grab().toImage().pixelColor(100, 50), dialog.palette().color(QPalette::Window));
    QVERIFY(dialog.grab().toImage().pixelColor(100, 50) != navy);
}

// Qt's own dialogs and buttons speak Traditional Chinese once its translations are in.
void TestPreviewWindows::standardDialogsInChinese()
{
    // qtTranslations returns an empty pointer when Qt's translation files cannot be found, and the
    // message names the package to install.
    const std::unique_ptr<QTranslator> translations = platform::qtTranslations();
    QVERIFY2(translations, "Qt's translations (qt6-translations-l10n) are not installed");
    QVERIFY(QCoreApplication::installTranslator(translations.get()));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // With the translator installed, the standard Cancel button reads 取消.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

// QTEST_MAIN creates the QApplication that these widget tests need and runs every slot of the
// class.
QTEST_MAIN(TestPreviewWindows)
#include "tst_previewwindows.moc"
