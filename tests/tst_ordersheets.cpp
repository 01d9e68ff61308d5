/*
 * Qt Test cases for the branch order sheets. `fillOrderGrid` and `fillTypeList` lay out an order
 * grid and a type list the way the order page does. From them the tests drive
 * `orderSheetProducts`, `buildA4Sheet` and `buildReceiptSheet`, and the click handlers that open
 * the `frmPrint` and `frmVSPBlank` previews. Results are read back as page texts (cells joined by
 * '|'), buffer lines, grid contents, or text from a saved or printed PDF. A `TestWorld` with a
 * scripted clerk records every message box, dialog and file prompt, and answers them. Modal
 * previews are operated from a `QTimer::singleShot(0, …)` queued before the blocking call.
 */
#include "app/fmZOZE.h"
#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/PrintDoc.h"
#include "platform/PrintPreview.h"
#include "platform/PrintRender.h"
#include "platform/ProgramFolder.h"
#include "reports/OrderSheets.h"
#include "reports/frmPrint.h"
#include "reports/frmVSPBlank.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using reports::OrderSheetInput;
using reports::SheetProduct;

Q_DECLARE_METATYPE(QList<SheetProduct>)

using testsupport::control;

using testsupport::pdfText;

namespace {

// One row of the order-grid fixture: a type row ("T") or a product.
struct Row {
    // True for a heading row: `fillOrderGrid` then also copies the type into column 0 and tags the
    // row with `order::TypeRowMark`.
    bool typeRow;
    QString type;
    QString name;
    QString total;
    // Written from column 11 on, one per batch; a shorter list leaves the remaining batch cells
    // empty.
    QStringList batches;
};

// An order grid laid out as the order page lays it out: the type name in column 2, the
// product name in 4, the total in 10 and the batches from 11 on.
void fillOrderGrid(platform::FlexGrid& grid, const QList<Row>& rows, int batches = 2)
{
    // Columns 0 to 10 are fixed and batch b sits at column 10 + b, so the default of two batches
    // gives 13 columns.
    grid.setCols(11 + batches);
    grid.setRows(1);
    grid.setTextMatrix(0, 4, QStringLiteral("產品名稱"));
    grid.setTextMatrix(0, 10, QStringLiteral("訂購量"));
    for (int b = 1; b <= batches; ++b)
        grid.setTextMatrix(0, 10 + b, QStringLiteral("第%1批").arg(b));
    for (const Row& row : rows) {
        // Starts as 11 + batches empty strings, so every unset column is added as an empty cell
        // rather than missing.
        QStringList cells(11 + batches);
        cells[0] = row.typeRow ? row.type : QString();
        cells[2] = row.type;
        cells[4] = row.name;
        cells[10] = row.total;
        for (int b = 0; b < row.batches.size(); ++b)
            cells[11 + b] = row.batches[b];
        grid.addItem(cells);
        // Tags the row `addItem` just appended, which is the last one.
        if (row.typeRow)
            grid.setRowData(grid.rows() - 1, order::TypeRowMark);
    }
}

// The type list: heading row, then one row per type name (column 2), the listed ones selected.
void fillTypeList(platform::FlexGrid& types, const QStringList& names, const QStringList& selected)
{
    types.setCols(3);
    types.setRows(1);
    // ListBox mode lets any number of rows be selected at once through `setIsSelected`.
    types.setSelectionMode(platform::FlexGrid::SelectionMode::ListBox);
    for (int i = 0; i < names.size(); ++i) {
        // Column 1 holds the 1-based position and column 2 the type name that the filter matches
        // against.
        types.addItem(QStringList{QString(), QString::number(i + 1), names[i]});
        types.setIsSelected(types.rows() - 1, selected.contains(names[i]));
    }
}

// Totals of "12", "0", empty and "0.0", and a batch of " ", cover every form of zero or blank. 飲料
// has products but no type row.
QList<Row> bakeryOrder()
{
    return {
        {true, "麵包", "", "", {}},
        {false, "麵包", "紅豆麵包", "12", {"5", "7"}},
        {false, "麵包", "菠蘿麵包", "0", {"0", ""}},
        {true, "蛋糕", "", "", {}},
        {false, "蛋糕", "起司蛋糕", "", {"", ""}},
        {false, "蛋糕", "巧克力蛋糕", "3", {"3", "0"}},
        {false, "飲料", "豆漿", "0.0", {"", " "}},
    };
}

// Joins every page's texts in order; pages are numbered from 1 to `PageCount()`.
QStringList allTexts(const platform::PrintDoc& doc)
{
    QStringList texts;
    for (int p = 1; p <= doc.PageCount(); ++p)
        texts += doc.page(p).texts();
    return texts;
}

} // namespace

class TestOrderSheets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data();
    void filters();
    void typeHeadingsFollowRuns();
    void a4Sheet();
    void a4SheetOfTypeRowsOnly();
    void a4SheetTotals_data();
    void a4SheetTotals();
    void receiptSheetKeepsZero();
    void continuationPageOpeningWithAType_data();
    void continuationPageOpeningWithAType();
    void missingOrderDate_data();
    void missingOrderDate();
    void receiptPrintsOnCPrintersPaper();
    void receiptPaperWithoutCPrinter();
    void missingCPrinterIsToldAndChosen();
    void mainWindowButtons();
    void a4SheetSavedAsPdfForTheClerk();
};

void TestOrderSheets::filters_data()
{
    QTest::addColumn<bool>("printSelect");
    QTest::addColumn<bool>("notPrintByZero");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("printed");

    const QStringList all{"紅豆麵包", "菠蘿麵包", "起司蛋糕", "巧克力蛋糕", "豆漿"};
    QTest::newRow("no filter") << false << false << QStringList{"麵包", "蛋糕", "飲料"} << QStringList{}
                               << all;
    // Keeps only totals 12 and 3: an empty total and "0.0" count as zero just as "0" does.
    QTest::newRow("zero, empty and 0.0 left out")
        << false << true << QStringList{} << QStringList{} << QStringList{"紅豆麵包", "巧克力蛋糕"};
    QTest::newRow("selected types only") << true << false << QStringList{"麵包", "蛋糕", "飲料"}
                                         << QStringList{"蛋糕"} << QStringList{"起司蛋糕", "巧克力蛋糕"};
    QTest::newRow("ticked with an empty list prints every type")
        << true << false << QStringList{} << QStringList{} << all;
    QTest::newRow("ticked, nothing selected")
        << true << false << QStringList{"麵包", "蛋糕", "飲料"} << QStringList{} << QStringList{};
    // 飲料 is not in the list, so the selection cannot exclude it; only listed, unselected types are
    // dropped.
    QTest::newRow("a type missing from the list prints")
        << true << false << QStringList{"麵包", "蛋糕"} << QStringList{"麵包"}
        << QStringList{"紅豆麵包", "菠蘿麵包", "豆漿"};
    // 麵包 is kept by the selection but 菠蘿麵包 has total 0. Unlisted 飲料 passes the selection, but its
    // 豆漿 is "0.0", so only 紅豆麵包 remains.
    QTest::newRow("selection and zero together")
        << true << true << QStringList{"麵包", "蛋糕"} << QStringList{"麵包"} << QStringList{"紅豆麵包"};
    QTest::newRow("list ignored when the box is not ticked")
        << false << false << QStringList{"麵包", "蛋糕", "飲料"} << QStringList{"麵包"} << all;
}

void TestOrderSheets::filters()
{
    QFETCH(bool, printSelect);
    QFETCH(bool, notPrintByZero);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, printed);

    platform::FlexGrid grid;
    platform::FlexGrid types;
    fillOrderGrid(grid, bakeryOrder());
    fillTypeList(types, listed, selected);
    // Fields in order: the order grid, the type list, the "print selected types" box, the "leave
    // out zeros" box, the order date and the store ID.
    const OrderSheetInput input{&grid, &types, printSelect, notPrintByZero, "2026/12/14", "S01"};
    QStringList names;
    for (const SheetProduct& product : reports::orderSheetProducts(input))
        names.append(product.itemName);
    QCOMPARE(names, printed);
}

void TestOrderSheets::typeHeadingsFollowRuns()
{
    platform::FlexGrid grid;
    platform::FlexGrid types;
    // The same type twice, split by another type, and two products without a type name.
    fillOrderGrid(grid,
                  {{false, "麵包", "紅豆麵包", "1", {}},
                   {false, "蛋糕", "起司蛋糕", "2", {}},
                   {false, "麵包", "菠蘿麵包", "3", {}},
                   {false, "", "無類別甲", "4", {}},
                   {false, "", "無類別乙", "5", {}}},
                  0);
    // With zero batches the sheet has only the name and total columns.
    const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};
    platform::PrintDoc doc;
    doc.setTableSeparators(QStringLiteral("|;"));
    reports::buildA4Sheet(doc, input, [](const QString&) {});
    // A heading is printed whenever the type differs from the previous product's, so 麵包 appears
    // twice. Each typeless product gets its own blank heading line, even back to back. The sum
    // 1+2+3+4+5 gives 合計|15.
    const QStringList expected{
        "訂貨日期：2026/12/14", "分店別：S01", "產品名稱|總數", "麵包", "紅豆麵包|1", "蛋糕",
        "起司蛋糕|2",           "麵包",        "菠蘿麵包|3",    "",     "無類別甲|4", "",
        "無類別乙|5",           "合計|15"};
    QCOMPARE(allTexts(doc), expected);
}

void TestOrderSheets::a4Sheet()
{
    testsupport::TestWorld world;
    platform::FlexGrid grid;
    platform::FlexGrid types;
    fillOrderGrid(grid, bakeryOrder());
    const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};

    // Opens the shared `frmPrint` window without blocking, so the test can inspect it right after
    // the call.
    reports::cmdPrintA_Click(input, QString());
    reports::frmPrint& window = reports::frmPrint::instance();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isModal());
    QCOMPARE(window.fvHeader, QStringLiteral("分店訂貨表"));
    QCOMPARE(window.fvProgID, QStringLiteral("ZOZEB"));
    QCOMPARE(window.vsp.Orientation(), platform::PrintOrientation::Portrait);

    const QStringList page = window.vsp.page(1).texts();
    // On A4 a total of "0" or "0.0" prints blank while a batch "0" stays. The " " batch of 豆漿 is
    // copied as it is, and 飲料 gets a heading from its products alone.
    const QStringList body{"訂貨日期：2026/12/14",
                           "分店別：S01",
                           "產品名稱|總數|第1批|第2批",
                           "麵包",
                           "紅豆麵包|12|5|7",
                           "菠蘿麵包||0|",
                           "蛋糕",
                           "起司蛋糕|||",
                           "巧克力蛋糕|3|3|0",
                           "飲料",
                           "豆漿||| "};
    QCOMPARE(page.mid(0, body.size()), body);
    // The page header and footer drawn when the document ended.
    QVERIFY(page.contains(QStringLiteral("分店訂貨表")));
    QVERIFY(page.contains(QStringLiteral("程式編號:ZOZEB")));
    QVERIFY(page.contains(QStringLiteral("頁次:1/1")));

    // The buffer: title, the two two-cell lines, titles, types and products.
    const platform::FlexGrid& buffer = window.fgList;
    // Only the name, total and batch columns are kept, so 2 batches give 4 columns.
    QCOMPARE(buffer.cols(), 4);
    // Title, date, store, titles, three headings and five products make 12 rows; the 13th matches
    // the 合計 line that `a4SheetTotals` finds last in the buffer.
    QCOMPARE(buffer.rows(), 13);
    QCOMPARE(buffer.textMatrix(0, 0), QStringLiteral("分店訂貨表"));
    QCOMPARE(buffer.textMatrix(1, 1), QStringLiteral("2026/12/14"));
    QCOMPARE(buffer.textMatrix(3, 3), QStringLiteral("第2批"));
    QCOMPARE(buffer.textMatrix(5, 0), QStringLiteral("紅豆麵包"));
    QCOMPARE(buffer.textMatrix(6, 1), QString());
    // The A4 window offers saving the document; the receipt preview hides this button.
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdSaveDoc"))->isVisibleTo(&window));
    window.hide();
}

void TestOrderSheets::a4SheetTotals_data()
{
    QTest::addColumn<bool>("printSelect");
    QTest::addColumn<bool>("notPrintByZero");
    QTest::addColumn<QString>("total");
    // The bakery order and 蜂蜜蛋糕 0.25 (0.1 and 0.15): totals 12, 0, empty, 3, 0.0 and 0.25.
    QTest::newRow("every product") << false << false << QStringLiteral("合計|15.25|8.1|7.15");
    QTest::newRow("zeros left out change nothing") << false << true << QStringLiteral("合計|15.25|8.1|7.15");
    // With only 蛋糕 selected: totals 3+0.25 = 3.25, batch 1: 3+0.1 = 3.1, batch 2: 0+0.15 = 0.15.
    QTest::newRow("only the printed types") << true << false << QStringLiteral("合計|3.25|3.1|0.15");
}

// The A4 sheet ends with the sums of what it printed, overall and per batch, in exact
// decimals, on the page and in the buffer.
void TestOrderSheets::a4SheetTotals()
{
    QFETCH(bool, printSelect);
    QFETCH(bool, notPrintByZero);
    QFETCH(QString, total);
    platform::FlexGrid grid;
    platform::FlexGrid types;
    QList<Row> rows = bakeryOrder();
    rows.append({false, "蛋糕", "蜂蜜蛋糕", "0.25", {"0.1", "0.15"}});
    fillOrderGrid(grid, rows);
    fillTypeList(types, {"麵包", "蛋糕", "飲料"}, {"蛋糕"});
    const OrderSheetInput input{&grid, &types, printSelect, notPrintByZero, "2026/12/14", "S01"};
    platform::PrintDoc doc;
    doc.setTableSeparators(QStringLiteral("|;"));
    QStringList buffer;
    reports::buildA4Sheet(doc, input, [&](const QString& line) { buffer.append(line); });
    QCOMPARE(allTexts(doc).last(), total);
    // Buffer lines carry the row separator ';' from "|;" after the cells.
    QCOMPARE(buffer.last(), total + u';');
}

void TestOrderSheets::a4SheetOfTypeRowsOnly()
{
    testsupport::TestWorld world;
    platform::FlexGrid grid;
    platform::FlexGrid types;
    // Only heading rows: the sheet keeps its three header lines but prints no type heading and no
    // 合計 line.
    fillOrderGrid(grid, {{true, "麵包", "", "", {}}, {true, "蛋糕", "", "", {}}});
    const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};
    platform::PrintDoc doc;
    doc.setTableSeparators(QStringLiteral("|;"));
    reports::buildA4Sheet(doc, input, [](const QString&) {});
    QCOMPARE(allTexts(doc),
             (QStringList{"訂貨日期：2026/12/14", "分店別：S01", "產品名稱|總數|第1批|第2批"}));

    // The receipt sheet prints nothing and says nothing.
    platform::FlexGrid work;
    // With no products, no clerk call happens and the work grid is left at 3 columns holding only
    // its fixed rows.
    reports::cmdPrintTM_Click(input, work);
    QCOMPARE(world.clerk.calls().size(), 0);
    QCOMPARE(work.rows(), work.fixedRows());
    QCOMPARE(work.cols(), 3);
}

void TestOrderSheets::receiptSheetKeepsZero()
{
    platform::FlexGrid grid;
    platform::FlexGrid types;
    fillOrderGrid(grid, bakeryOrder());
    const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};
    platform::FlexGrid work;
    work.setCols(3);
    for (const SheetProduct& product : reports::orderSheetProducts(input))
        work.addItem(QStringList{product.typeName, product.itemName, product.total});
    platform::PrintDoc doc;
    reports::buildReceiptSheet(doc, work, input);
    // Unlike A4, the receipt prints its title in the body and keeps "0" and "0.0" totals as given;
    // an empty total stays empty.
    const QStringList expected{"分店訂貨表", "訂貨日期：2026/12/14", "分店別：S01", "產品名稱|數量",
                               "麵包",       "紅豆麵包|12",          "菠蘿麵包|0",  "蛋糕",
                               "起司蛋糕|",  "巧克力蛋糕|3",         "飲料",        "豆漿|0.0"};
    QCOMPARE(allTexts(doc), expected);
}

void TestOrderSheets::continuationPageOpeningWithAType_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("titles"); // as read back from the page, blanks removed
    QTest::newRow("A4") << false << QStringLiteral("產品名稱總數第1批第2批");
    QTest::newRow("receipt") << true << QStringLiteral("產品名稱數量");
}

// Page 1 filled to its last row with bread, so that the cake's type heading opens page 2: the
// column titles repeated above it are the product rows' titles, all of them.
void TestOrderSheets::continuationPageOpeningWithAType()
{
    QFETCH(bool, receipt);
    QFETCH(QString, titles);
    // Rebuilds the same document from scratch with the given number of bread products, as an A4 or
    // a receipt sheet.
    const auto build = [&](int breads, platform::PrintDoc& doc) {
        QList<Row> rows;
        for (int i = 0; i < breads; ++i)
            rows.append({false, "麵包", QStringLiteral("麵包%1").arg(i), "1", {"1", ""}});
        rows.append({false, "蛋糕", "起司蛋糕", "2", {"", "2"}});
        platform::FlexGrid grid;
        platform::FlexGrid types;
        fillOrderGrid(grid, rows);
        const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};
        doc.setTableSeparators(QStringLiteral("|;"));
        if (!receipt) {
            reports::buildA4Sheet(doc, input, [](const QString&) {});
            return;
        }
        platform::FlexGrid work;
        work.setCols(3);
        for (const SheetProduct& product : reports::orderSheetProducts(input))
            work.addItem(QStringList{product.typeName, product.itemName, product.total});
        reports::buildReceiptSheet(doc, work, input);
    };
    platform::PrintDoc doc;
    int breads = 0;
    do {
        // Adds one bread at a time until page 2's second text is the 蛋糕 heading, the first being
        // the repeated titles. The limit of 200 stops the loop if no count ever lands there.
        QVERIFY2(++breads < 200, "no count of products puts the type heading at the top of page 2");
        build(breads, doc);
    } while (doc.PageCount() < 2 || doc.page(2).texts().value(1) != u"蛋糕");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(platform::saveDocumentPdf(doc, path));
    // The PDF text has one form feed between pages, so index 1 is page 2.
    const QStringList pages = pdfText(path).split(u'\f');
    QVERIFY(pages.size() >= 2);
    QStringList lines = pages[1].split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    // The titles above a heading row are the full product titles, with batch titles on A4, not a
    // single cell shaped like the heading.
    QCOMPARE(lines[0].remove(u' '), titles);
    QCOMPARE(lines[1].trimmed(), QStringLiteral("蛋糕"));
}

void TestOrderSheets::missingOrderDate_data()
{
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("message");
    QTest::newRow("A4") << false << "請先指定訂貨日期";
    QTest::newRow("receipt") << true << "請先指定訂貨日期，並查詢訂單";
}

void TestOrderSheets::missingOrderDate()
{
    QFETCH(bool, receipt);
    QFETCH(QString, message);
    testsupport::TestWorld world;
    platform::FlexGrid grid;
    platform::FlexGrid types;
    platform::FlexGrid work;
    fillOrderGrid(grid, bakeryOrder());
    // A date of only blanks counts as missing.
    const OrderSheetInput input{&grid, &types, false, false, "   ", "S01"};
    if (receipt)
        reports::cmdPrintTM_Click(input, work);
    else
        reports::cmdPrintA_Click(input, QString());
    const auto shown = world.clerk.calls(ScriptedClerk::Kind::MsgShowMsg);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().message, message);
    // Each path shows one message with the argument "3" and leaves the work grid at its fixed
    // rows.
    QCOMPARE(shown.first().args, QStringList{QStringLiteral("3")});
    QCOMPARE(work.rows(), work.fixedRows());
}

// Prints the receipt sheet from its preview on the private CUPS queue, whose paper is an 80 mm
// roll that the printer cannot reach 4 mm into at either side, and reads back the PDF that
// reached the queue: the roll's page, every word within the reach of the head.
void TestOrderSheets::receiptPrintsOnCPrintersPaper()
{
    // The directory the test queue writes its printed PDFs into. Without it or the queue the test
    // is skipped, except under CI, where it fails.
    const QString out = qEnvironmentVariable("ZOZE_TEST_PRINTOUT");
    if (out.isEmpty() || QPrinterInfo::printerInfo(QStringLiteral("CPrinter")).isNull()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the CUPS test queue CPrinter is not running (scripts/cups.sh)");
        QSKIP("no CUPS test queue (run the tests through scripts/test.sh)");
    }
    testsupport::TestWorld world;
    platform::FlexGrid grid;
    platform::FlexGrid types;
    platform::FlexGrid work;
    QList<Row> rows = bakeryOrder();
    rows.append({false, "蛋糕", "特級北海道十勝紅豆生乳捲禮盒(12入)", "-1237.5", {"", ""}});
    fillOrderGrid(grid, rows);
    const OrderSheetInput input{&grid, &types, false, false, "2026/12/14", "S01"};
    const QStringList before = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);

    // 80 mm is 80/25.4×72 ≈ 226.77 pt; the length 841.89 pt is 297 mm.
    constexpr double RollWidth = 226.77; // points
    constexpr double RollLength = 841.89;
    // 4 mm ≈ 11.34 pt. With the 0.5 pt slack below, every word must lie between 10.84 and 215.93
    // pt across.
    constexpr double Unreachable = 11.34;
    bool printed = false;
    QSizeF previewShape;
    // Runs once `cmdPrintTM_Click` has opened its modal preview and spun its event loop. It
    // records the page shape, prints, then closes the window so the call returns.
    QTimer::singleShot(0, [&] {
        reports::frmVSPBlank& window = reports::frmVSPBlank::instance();
        QVERIFY(window.isVisible());
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("cmdSaveDoc"))->isVisibleTo(&window));
        previewShape = window.preview()->pageSize();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        printed = true;
        window.findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
    });
    reports::cmdPrintTM_Click(input, work);
    // Proves the timer ran inside the preview; no clerk call means no message and no printer
    // dialog appeared.
    QVERIFY(printed);
    QCOMPARE(world.clerk.calls().size(), 0);
    // The preview shows the roll, not a sheet of A4.
    QVERIFY2(qAbs(previewShape.width() / previewShape.height() - RollWidth / RollLength) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(previewShape.width()).arg(previewShape.height())));

    // Listed before printing, so the first PDF not in `before` is this job; polled for up to 20 s.
    QString job;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList now = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            for (const QString& name : now) {
                if (!before.contains(name))
                    job = QDir(out).filePath(name);
            }
            return !job.isEmpty();
        }(),
        20000);
    const QString text = pdfText(job);
    QVERIFY2(text.contains(QStringLiteral("分店訂貨表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("紅豆麵包")));
    QVERIFY(text.contains(QStringLiteral("分店別：S01")));

    const QList<testsupport::PdfWord> words = testsupport::pdfWords(job);
    QVERIFY(!words.isEmpty());
    for (const testsupport::PdfWord& word : words) {
        const QString where = word.text + QStringLiteral(" at %1..%2 on %3 x %4")
                                              .arg(word.box.left())
                                              .arg(word.box.right())
                                              .arg(word.page.width())
                                              .arg(word.page.height());
        // Each word must sit on a roll-sized page, within 1 pt of 226.77 × 841.89.
        QVERIFY2(qAbs(word.page.width() - RollWidth) < 1 && qAbs(word.page.height() - RollLength) < 1,
                 qPrintable(where));
        QVERIFY2(word.box.left() >= Unreachable - 0.5 && word.box.right() <= RollWidth - Unreachable + 0.5,
                 qPrintable(where));
    }
}

// Without the receipt printer the sheet is laid out on A4, whatever paper the window's last
// sheet had: the clerk then picks a printer, and any takes A4.
void TestOrderSheets::receiptPaperWithoutCPrinter()
{
    platform::PrintDoc doc;
    // A roll-shaped paper and narrow margins left from an earlier receipt layout.
    doc.setPaperSize(QSize(4535, 16838));
    doc.setMarginLeft(227);
    doc.setMarginTop(0);
    // A printer that is not installed keeps the name as the device but resets the paper to A4.
    platform::selectPrinter(doc, QStringLiteral("沒有這台印表機"));
    QCOMPARE(doc.Device(), QStringLiteral("沒有這台印表機"));
    QCOMPARE(doc.PaperSize(), QSize(platform::PrintDoc::A4Width, platform::PrintDoc::A4Height));
    // Both margins are reset to 1440, whatever was set before.
    QCOMPARE(doc.MarginLeft(), 1440);
    QCOMPARE(doc.MarginTop(), 1440);
}

// Without the receipt printer the clerk is told and chooses; nothing prints unasked.
void TestOrderSheets::missingCPrinterIsToldAndChosen()
{
    testsupport::TestWorld world;
    QTemporaryDir dir;
    reports::frmVSPBlank& window = reports::frmVSPBlank::instance();
    window.vsp.setDevice(QStringLiteral("沒有這台印表機"));
    window.vsp.StartDoc();
    window.vsp.addText(QStringLiteral("分店訂貨表"));
    window.vsp.EndDoc();

    // The first print asks the clerk for a printer, and the empty answer chooses none.
    world.clerk.queuePrinter(QString());
    // Reports the missing printer once, opens the print dialog once, prints nothing and leaves the
    // print button enabled for another try.
    window.cmdPrint_Click();
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::MsgBox), 1);
    QCOMPARE(world.clerk.calls(ScriptedClerk::Kind::MsgBox).first().message,
             QStringLiteral("找不到印表機沒有這台印表機"));
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::PrintDialog), 1);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isEnabled());

    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    world.clerk.queuePrinter(chosen);
    // The second answer is a PDF path, so a dialog opens again and the sheet is written there.
    window.cmdPrint_Click();
    QCOMPARE(world.clerk.count(ScriptedClerk::Kind::PrintDialog), 2);
    QVERIFY(pdfText(chosen).contains(QStringLiteral("分店訂貨表")));
}

// The two buttons of the main window print what its grid, boxes and filters hold.
void TestOrderSheets::mainWindowButtons()
{
    testsupport::TestWorld world;
    app::fmZOZE window;
    control<QLineEdit>(window, u"txtStoreID"_qs).setText(QStringLiteral("S07"));
    testsupport::enterOrderDate(window, QStringLiteral("2026/12/14"));
    fillOrderGrid(testsupport::grid(window, u"fgOrder"_qs), bakeryOrder());
    fillTypeList(testsupport::grid(window, u"fgType"_qs), {"麵包", "蛋糕", "飲料"}, {"蛋糕"});
    control<QCheckBox>(window, u"chkPrintSelect"_qs).setChecked(true);

    QStringList receipt;
    // Queued before the click, whose handler blocks in the modal receipt preview; it reads every
    // page and then exits.
    QTimer::singleShot(0, [&] {
        reports::frmVSPBlank& preview = reports::frmVSPBlank::instance();
        for (int page = 1; page <= preview.vsp.PageCount(); ++page)
            receipt += preview.vsp.page(page).texts();
        preview.cmdExit_Click();
    });
    QTest::mouseClick(&control<QPushButton>(window, u"cmdPrintTM"_qs), Qt::LeftButton);
    // Only the selected 蛋糕 products reach the receipt, including the blank total of 起司蛋糕.
    QCOMPARE(receipt, (QStringList{"分店訂貨表", "訂貨日期：2026/12/14", "分店別：S07", "產品名稱|數量",
                                   "蛋糕", "起司蛋糕|", "巧克力蛋糕|3"}));
    // The main window's `fgTemp` grid is the receipt's work grid and holds the two printed
    // products.
    QCOMPARE(testsupport::grid(window, u"fgTemp"_qs).rows(),
             testsupport::grid(window, u"fgTemp"_qs).fixedRows() + 2);

    control<QCheckBox>(window, u"chkPrintSelect"_qs).setChecked(false);
    control<QCheckBox>(window, u"chkNotPrintByZero"_qs).setChecked(true);
    QTest::mouseClick(&control<QPushButton>(window, u"cmdPrintA"_qs), Qt::LeftButton);
    reports::frmPrint& a4 = reports::frmPrint::instance();
    QVERIFY(a4.isVisible());
    const QStringList page = a4.vsp.page(1).texts();
    // With the selection off and zeros left out, 菠蘿麵包, 起司蛋糕 and 豆漿 go, and so does the 飲料 heading.
    QCOMPARE(page.mid(0, 7), (QStringList{"訂貨日期：2026/12/14", "分店別：S07", "產品名稱|總數|第1批|第2批",
                                          "麵包", "紅豆麵包|12|5|7", "蛋糕", "巧克力蛋糕|3|3|0"}));
    QVERIFY(page.contains(QStringLiteral("頁次:1/1")));
    a4.hide();
    QVERIFY(world.clerk.calls().isEmpty());
}

// The sheet saved as PDF is offered in the clerk's own documents folder under the order date,
// never in the program folder every user shares, and the clerk is told where it went.
void TestOrderSheets::a4SheetSavedAsPdfForTheClerk()
{
    testsupport::TestWorld world;
    QTemporaryDir dir;
    platform::FlexGrid grid;
    platform::FlexGrid types;
    fillOrderGrid(grid, bakeryOrder());
    // Arguments as in `OrderSheetInput`; an empty second argument, as in the other A4 calls.
    reports::cmdPrintA_Click({&grid, &types, false, false, "2026/12/15", "S01"}, QString());
    reports::frmPrint& window = reports::frmPrint::instance();
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    world.clerk.queuePath(path);
    window.cmdSavePdf_Click();

    const auto asked = world.clerk.calls(ScriptedClerk::Kind::SaveFileName);
    QCOMPARE(asked.size(), 1);
    // The second argument of the save prompt is the path offered to the clerk; the scripted answer
    // saves to the temporary path instead.
    const QFileInfo offered(asked.first().args.at(1));
    // The offered name is the sheet title and the order date's digits with the slashes dropped.
    QCOMPARE(offered.fileName(), QStringLiteral("分店訂貨表_20261215.pdf"));
    QCOMPARE(offered.absolutePath(),
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    QVERIFY(!offered.absoluteFilePath().startsWith(QDir(platform::programFolder()).absolutePath()));
    QVERIFY(pdfText(path).contains(QStringLiteral("分店訂貨表")));
    const auto told = world.clerk.calls(ScriptedClerk::Kind::MsgShowMsg);
    QCOMPARE(told.size(), 1);
    // The message shows the path actually chosen, in native separators.
    QCOMPARE(told.first().message, u"已存檔: " + QDir::toNativeSeparators(path));
    window.hide();
}

// `QTEST_MAIN` builds the application object the windows need and runs every private slot. The
// `.moc` include is needed because the `Q_OBJECT` class is declared in this `.cpp`.
QTEST_MAIN(TestOrderSheets)
#include "tst_ordersheets.moc"
