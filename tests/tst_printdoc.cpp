/*
 * Tests PrintDoc's table format parsing, table text splitting, page layout and PDF output. Each
 * layout test sets options, calls StartDoc, adds text and tables, and usually calls EndDoc. It
 * then inspects each page's items (cells with rect, font, shade, header flag) and texts(). PDF
 * tests save the document with saveDocumentPdf and read it back through pdfText and pdfWords.
 * Layout measures are twips; the PDF reports points, one point being 20 twips.
 */
#include "platform/PrintDoc.h"
#include "platform/PrintRender.h"
#include "platform/RuntimeError.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using platform::PrintAlign;
using platform::PrintColumn;
using platform::PrintDoc;
using platform::PrintItem;

// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so both list
// types are registered here.
Q_DECLARE_METATYPE(QList<PrintColumn>)
Q_DECLARE_METATYPE(QList<QStringList>)

using testsupport::pdfText;
using testsupport::pdfWords;

namespace {

// Keeps the cell items in the order of page.items and skips the other kinds, so callers take
// first() and last() as the first and last cells laid out on the page.
QList<const PrintItem*> cellsOf(const platform::PrintPage& page)
{
    QList<const PrintItem*> cells;
    for (const PrintItem& item : page.items) {
        if (item.kind == PrintItem::Kind::Cell)
            cells.append(&item);
    }
    return cells;
}

} // namespace

class TestPrintDoc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableFormat_data();
    void tableFormat();
    void badTableFormat();
    void tableText_data();
    void tableText();
    void rowsFlowOntoPages_data();
    void rowsFlowOntoPages();
    void headerOnlyOnContinuationPages();
    void tablePlacedByAlignment_data();
    void tablePlacedByAlignment();
    void wideTableNarrowedToTheRoom_data();
    void wideTableNarrowedToTheRoom();
    void newPageHookRunsForEveryPage();
    void landscapeSwapsThePage();
    void drawingOnFinishedPages();
    void pdfHoldsTheChineseText();
    void pdfTakesThePaper_data();
    void pdfTakesThePaper();
    void cellTextIsNeverCut_data();
    void cellTextIsNeverCut();
};

void TestPrintDoc::tableFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<PrintColumn>>("columns");

    // The grammar these rows pin down: '<' left, '>' right, '^' centre, and no mark means left.
    // The number is the width in twips, '|' separates columns, the closing ';' is optional and
    // blanks are ignored.
    QTest::newRow("left and right") << "<2500|>1000;"
                                    << QList<PrintColumn>{{PrintAlign::Left, 2500},
                                                          {PrintAlign::Right, 1000}};
    QTest::newRow("centred, no end mark")
        << "^2250|^1450" << QList<PrintColumn>{{PrintAlign::Center, 2250}, {PrintAlign::Center, 1450}};
    QTest::newRow("one column") << "<3500;" << QList<PrintColumn>{{PrintAlign::Left, 3500}};
    QTest::newRow("no mark is left, blanks ignored")
        << " 800 | >500 ;" << QList<PrintColumn>{{PrintAlign::Left, 800}, {PrintAlign::Right, 500}};
}

void TestPrintDoc::tableFormat()
{
    QFETCH(QString, format);
    QFETCH(QList<PrintColumn>, columns);
    QCOMPARE(platform::parseTableFormat(format), columns);
}

void TestPrintDoc::badTableFormat()
{
    // A width that is not a number and an empty format both throw RuntimeError rather than yield a
    // partial column list.
    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, platform::parseTableFormat(QStringLiteral("<abc;")));
    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, platform::parseTableFormat(QStringLiteral("")));
}

void TestPrintDoc::tableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");

    // ';' ends a row and '|' splits cells. Blanks after the last ';' make no row, but blanks
    // inside a row are kept, and "||" gives an empty cell. Empty text, like a lone ';', yields one
    // row with one empty cell.
    QTest::newRow("one row ended") << "麵包|3;" << QList<QStringList>{{"麵包", "3"}};
    QTest::newRow("ended and two blanks") << "麵包|3;  " << QList<QStringList>{{"麵包", "3"}};
    QTest::newRow("not ended") << "麵包|3" << QList<QStringList>{{"麵包", "3"}};
    QTest::newRow("two rows, leading blanks kept")
        << "  吐司|1|2;  蛋糕||4;" << QList<QStringList>{{"  吐司", "1", "2"}, {"  蛋糕", "", "4"}};
    QTest::newRow("empty is one empty row") << "" << QList<QStringList>{{""}};
    QTest::newRow("only the end mark") << ";" << QList<QStringList>{{""}};
}

void TestPrintDoc::tableText()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(platform::splitTableText(text, u'|', u';'), rows);
}

void TestPrintDoc::rowsFlowOntoPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("fontSize");

    // 10 rows fit on one page at 10 points; 120 rows at 10 points must spill onto later pages. 60
    // rows at 14 points check that the row height follows the font size.
    QTest::newRow("fits on one page") << 10 << 10.0;
    QTest::newRow("three pages") << 120 << 10.0;
    QTest::newRow("large font") << 60 << 14.0;
}

// Every row lands once, in order; a page holds rows down to its bottom margin and passes
// on only the row that would cross it.
void TestPrintDoc::rowsFlowOntoPages()
{
    QFETCH(int, rows);
    QFETCH(double, fontSize);

    PrintDoc doc;
    doc.setMarginTop(1200);
    doc.setMarginBottom(1000);
    doc.setFontSize(fontSize);
    doc.StartDoc();
    QString body;
    for (int i = 0; i < rows; ++i)
        body += QStringLiteral("品項%1|%2;").arg(i).arg(i * 2);
    doc.addTable(QStringLiteral("<2500|>1000;"), QString(), body);
    doc.EndDoc();

    // Rows are laid from MarginTop down to this y. With these margins on A4 (height 16838), limit
    // is 15838 and the room is 14638 twips.
    const int limit = doc.PageHeight() - doc.MarginBottom();
    const int rowHeight = PrintDoc::rowHeight(doc.font());
    int next = 0;
    for (int p = 1; p <= doc.PageCount(); ++p) {
        const QStringList lines = doc.page(p).texts();
        QVERIFY(!lines.isEmpty());
        const QList<const PrintItem*> cells = cellsOf(doc.page(p));
        // Every page, continuation pages included, starts its first cell right at the top margin.
        QCOMPARE(cells.first()->rect.top(), doc.MarginTop());
        QVERIFY(cells.last()->rect.bottom() < limit);
        if (p < doc.PageCount())
            QVERIFY(cells.last()->rect.bottom() + 1 + rowHeight > limit);
        for (const QString& line : lines) {
            QCOMPARE(line, QStringLiteral("品項%1|%2").arg(next).arg(next * 2));
            ++next;
        }
    }
    QCOMPARE(next, rows);
    // The document breaks exactly when the rows' total height exceeds the room between the two
    // margins.
    QCOMPARE(doc.PageCount() > 1, rows * rowHeight > limit - doc.MarginTop());
}

// A list of one-row tables that all carry the column titles as header: the titles show on
// top of every continuation page, shaded, and never above a table that did not break.
void TestPrintDoc::headerOnlyOnContinuationPages()
{
    PrintDoc doc;
    doc.StartDoc();
    doc.addText(QStringLiteral("分店訂貨表"));
    const QString titles = QStringLiteral("產品名稱|總數;");
    // The fourth argument shades the header and the fifth the body, as the continuation-page
    // checks below confirm. So this standalone titles row is a yellow body row and never counts as
    // a header.
    doc.addTable(QStringLiteral("<2500|>1000;"), QString(), titles, platform::NoShade, platform::ShadeYellow);
    for (int i = 0; i < 150; ++i)
        doc.addTable(QStringLiteral("<2500|>1000;"), titles, QStringLiteral("品項%1|%1;  ").arg(i),
                     platform::ShadeYellow, platform::NoShade);
    doc.EndDoc();

    QVERIFY(doc.PageCount() >= 3);
    const QStringList first = doc.page(1).texts();
    QCOMPARE(first.count(QStringLiteral("產品名稱|總數")), 1);
    // Page 1 reads: the text line, then the standalone titles row, then the products; the header
    // of the unbroken tables never shows there.
    QCOMPARE(first.at(1), QStringLiteral("產品名稱|總數"));
    for (const PrintItem* cell : cellsOf(doc.page(1)))
        QVERIFY(!cell->header);
    int next = 0;
    for (int p = 1; p <= doc.PageCount(); ++p) {
        QStringList lines = doc.page(p).texts();
        if (p > 1) {
            // Each later page opens with the repeated header, flagged as a header and shaded
            // yellow, and shows it nowhere else.
            QCOMPARE(lines.takeFirst(), QStringLiteral("產品名稱|總數"));
            const PrintItem* top = cellsOf(doc.page(p)).first();
            QVERIFY(top->header);
            QCOMPARE(top->shade, platform::ShadeYellow);
            QCOMPARE(lines.count(QStringLiteral("產品名稱|總數")), 0);
        } else {
            // Drops the text line and the standalone titles row so that only product rows remain
            // to be counted.
            lines.erase(lines.begin(), lines.begin() + 2);
        }
        for (const QString& line : lines)
            QCOMPARE(line, QStringLiteral("品項%1|%1").arg(next++));
    }
    QCOMPARE(next, 150);
}

void TestPrintDoc::tablePlacedByAlignment_data()
{
    QTest::addColumn<PrintAlign>("align");
    QTest::addColumn<int>("left");

    // 3500 twips of table between margins of 1440 on 11906.
    QTest::newRow("left") << PrintAlign::Left << 1440;
    // Default margins are 1440 on a page 11906 wide. Centred: 1440 + (11906 - 2880 - 3500) / 2 =
    // 1440 + 2763 = 4203. Right: 11906 - 1440 - 3500 = 6966.
    QTest::newRow("centred") << PrintAlign::Center << 1440 + (11906 - 2880 - 3500) / 2;
    QTest::newRow("right") << PrintAlign::Right << 11906 - 1440 - 3500;
}

void TestPrintDoc::tablePlacedByAlignment()
{
    QFETCH(PrintAlign, align);
    QFETCH(int, left);
    PrintDoc doc;
    doc.StartDoc();
    // The alignment set after StartDoc places the whole table; it does not override each column's
    // own alignment.
    doc.setTextAlign(align);
    doc.addTable(QStringLiteral("<2500|>1000;"), QString(), QStringLiteral("a|1;"));
    const QList<const PrintItem*> cells = cellsOf(doc.page(1));
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[0]->rect.left(), left);
    // The second column starts where the first one's 2500 twips end and keeps the '>' from the
    // format.
    QCOMPARE(cells[1]->rect.left(), left + 2500);
    QCOMPARE(cells[1]->align, PrintAlign::Right);
}

void TestPrintDoc::wideTableNarrowedToTheRoom_data()
{
    QTest::addColumn<PrintAlign>("align");
    QTest::addColumn<int>("margin");
    // The centred and right cases use narrow 300 margins, and the left case keeps the default
    // 1440.
    QTest::newRow("centred") << PrintAlign::Center << 300;
    QTest::newRow("left") << PrintAlign::Left << 1440;
    QTest::newRow("right") << PrintAlign::Right << 300;
}

// 23,000 twips of columns on a page 11,906 wide: columns and font shrink by one ratio, and the
// table fills the room between the margins without crossing them.
void TestPrintDoc::wideTableNarrowedToTheRoom()
{
    QFETCH(PrintAlign, align);
    QFETCH(int, margin);
    PrintDoc doc;
    doc.setMarginLeft(margin);
    doc.setMarginRight(margin);
    doc.StartDoc();
    doc.setTextAlign(align);
    doc.setFontSize(10);
    doc.addTable(QStringLiteral("<2500|>500|>500|>450|^19050;"), QString(), QStringLiteral("a|1|2|-1|x;"));
    const QList<const PrintItem*> cells = cellsOf(doc.page(1));
    QCOMPARE(cells.size(), 5);
    const int room = 11906 - 2 * margin;
    // With margin 300, room is 11306 and ratio is 11306 / 23000 ≈ 0.4916. Column 0 becomes
    // int(1228.9) = 1228, column 3 becomes int(221.2) = 221, and the cell font about 4.92 points.
    const double ratio = double(room) / 23000;
    QVERIFY(cells.first()->rect.left() >= margin);
    QVERIFY(cells.last()->rect.right() < 11906 - margin);
    // Truncating each of the five widths can lose up to a twip per column, so the right edge may
    // fall a few twips short of the margin.
    QVERIFY(cells.last()->rect.right() >= 11906 - margin - 5 - 5); // rounding of five columns
    QCOMPARE(cells[0]->rect.width(), int(2500 * ratio));
    QCOMPARE(cells[3]->rect.width(), int(450 * ratio));
    QCOMPARE(cells[0]->font.size, 10 * ratio);
    QCOMPARE(cells[0]->rect.height(), PrintDoc::rowHeight(cells[0]->font));
    // Only the table's cells get the scaled font; the document's own font size stays at 10.
    QCOMPARE(doc.FontSize(), 10.0);
}

void TestPrintDoc::newPageHookRunsForEveryPage()
{
    PrintDoc doc;
    QList<int> begun;
    // The hook runs as each page begins, including page 1 at StartDoc, and PageCount() already
    // counts that page. On every page from 2 on, it puts the continuation title first.
    doc.setNewPageHook([&](PrintDoc& d) {
        begun.append(d.PageCount());
        if (d.PageCount() >= 2)
            d.addTable(QStringLiteral("^2000;"), QString(), QStringLiteral("續頁標題;"), platform::NoShade,
                       platform::ShadeYellow);
    });
    doc.StartDoc();
    for (int i = 0; i < 100; ++i)
        doc.addText(QStringLiteral("行%1").arg(i));
    // This explicit NewPage, with nothing added after it, leaves a last page that holds only what
    // the hook added.
    doc.NewPage();
    doc.EndDoc();

    QVERIFY(doc.PageCount() >= 3);
    QCOMPARE(begun.size(), doc.PageCount());
    QCOMPARE(doc.page(1).texts().first(), QStringLiteral("行0"));
    for (int p = 2; p <= doc.PageCount(); ++p)
        QCOMPARE(doc.page(p).texts().first(), QStringLiteral("續頁標題"));
    QCOMPARE(doc.page(doc.PageCount()).texts(), QStringList{QStringLiteral("續頁標題")});
}

void TestPrintDoc::landscapeSwapsThePage()
{
    PrintDoc doc;
    // A new document is portrait A4. Turning it landscape swaps the width and height.
    QCOMPARE(doc.PageWidth(), PrintDoc::A4Width);
    doc.setOrientation(platform::PrintOrientation::Landscape);
    QCOMPARE(doc.PageWidth(), PrintDoc::A4Height);
    QCOMPARE(doc.PageHeight(), PrintDoc::A4Width);
    doc.setMarginLeft(300);
    doc.setMarginRight(300);
    doc.StartDoc();
    doc.setTextAlign(PrintAlign::Center);
    // Seven 1450 columns and the product and day columns: wider than portrait A4 allows.
    QString format = QStringLiteral("<2250");
    for (int p = 0; p < 6; ++p)
        format += QStringLiteral("|>1450");
    format += QStringLiteral("|>550;");
    doc.addTable(format, QString(), QStringLiteral("a;"));
    const QList<const PrintItem*> cells = cellsOf(doc.page(1));
    QVERIFY(cells.first()->rect.left() >= 300);
    QVERIFY(cells.last()->rect.right() < doc.PageWidth() - 300);
}

void TestPrintDoc::drawingOnFinishedPages()
{
    PrintDoc doc;
    // The end hook runs once all pages are laid out, so PageCount() is final and each page can
    // show "p/total". Text drawn this way comes after the page's own texts.
    doc.setEndDocHook([](PrintDoc& d) {
        for (int p = 1; p <= d.PageCount(); ++p)
            d.drawText(p, QRect(0, 0, 1000, 200), QStringLiteral("%1/%2").arg(p).arg(d.PageCount()), d.font(),
                       PrintAlign::Right);
    });
    doc.StartDoc();
    doc.addText(QStringLiteral("一"));
    doc.NewPage();
    doc.addText(QStringLiteral("二"));
    doc.EndDoc();
    QCOMPARE(doc.page(1).texts(), (QStringList{QStringLiteral("一"), QStringLiteral("1/2")}));
    QCOMPARE(doc.page(2).texts(), (QStringList{QStringLiteral("二"), QStringLiteral("2/2")}));
    // Drawing on a page beyond PageCount() throws instead of adding a page.
    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                             doc.drawText(3, QRect(), QString(), doc.font(), PrintAlign::Left));
}

void TestPrintDoc::pdfHoldsTheChineseText()
{
    // A missing pdftotext fails the test instead of skipping it, so the check cannot pass
    // silently.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    PrintDoc doc;
    doc.setOrientation(platform::PrintOrientation::Landscape);
    doc.StartDoc();
    // Font name and size changes apply to the items added after them, so the title and table are
    // written in different faces.
    doc.setFontName(QStringLiteral("標楷體"));
    doc.setFontSize(14);
    doc.setTextAlign(PrintAlign::Center);
    doc.addText(QStringLiteral("單品時段產銷分析表"));
    doc.setFontName(QStringLiteral("細明體"));
    doc.setFontSize(10);
    doc.addTable(QStringLiteral("<2500|>1000;"), QString(), QStringLiteral("紅豆麵包|12;"), platform::NoShade,
                 platform::ShadeYellow);
    doc.NewPage();
    doc.addText(QStringLiteral("分店訂貨表"));
    doc.EndDoc();
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QVERIFY(platform::saveDocumentPdf(doc, path));

    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("單品時段產銷分析表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("紅豆麵包")));
    QVERIFY(text.contains(QStringLiteral("12")));
    QVERIFY(text.contains(QStringLiteral("分店訂貨表")));
    // Two pages, the form feed between them.
    QCOMPARE(text.count(u'\f'), 2);
}

void TestPrintDoc::pdfTakesThePaper_data()
{
    QTest::addColumn<QSize>("paper"); // twips, portrait
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("page"); // points, as the PDF says
    // Points are twips / 20: 11906 → 595.3, 16838 → 841.9, and the roll's 4535 → 226.75.
    QTest::newRow("A4") << QSize(PrintDoc::A4Width, PrintDoc::A4Height) << false << QSizeF(595.3, 841.9);
    QTest::newRow("A4 turned") << QSize(PrintDoc::A4Width, PrintDoc::A4Height) << true
                               << QSizeF(841.9, 595.3);
    QTest::newRow("80 mm roll") << QSize(4535, 16838) << false << QSizeF(226.8, 841.9);
}

// The page sent out is the document's paper, and a line laid out between its margins stays on it.
void TestPrintDoc::pdfTakesThePaper()
{
    QFETCH(QSize, paper);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, page);
    QTemporaryDir dir;
    PrintDoc doc;
    doc.setPaperSize(paper);
    doc.setOrientation(landscape ? platform::PrintOrientation::Landscape
                                 : platform::PrintOrientation::Portrait);
    doc.setMarginLeft(227);
    doc.setMarginRight(227);
    doc.StartDoc();
    doc.setTextAlign(PrintAlign::Right);
    doc.addText(QStringLiteral("分店訂貨表"));
    const QString path = dir.filePath(QStringLiteral("paper.pdf"));
    QVERIFY(platform::saveDocumentPdf(doc, path));
    const QList<testsupport::PdfWord> words = pdfWords(path);
    QCOMPARE(words.size(), 1);
    QVERIFY2(qAbs(words[0].page.width() - page.width()) < 1 &&
                 qAbs(words[0].page.height() - page.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(words[0].page.width()).arg(words[0].page.height())));
    // A right-aligned word must end at the right margin: for portrait A4, 595.3 - 227 / 20 = 595.3
    // - 11.35 = 583.95 points, within one point.
    QVERIFY(qAbs(words[0].box.right() - (page.width() - 227 / 20.0)) < 1);
}

void TestPrintDoc::cellTextIsNeverCut_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("cells");
    // A 450-twip column is only 22.5 points wide, too narrow for values like -1237.5 or the long
    // name in 2250.
    const QString remainder = QStringLiteral("<2250|>450;");
    QTest::newRow("negative whole remainder") << remainder << QStringList{"紅豆麵包", "-1000"};
    QTest::newRow("negative fraction") << remainder << QStringList{"紅豆麵包", "-12.5"};
    QTest::newRow("long negative fraction") << remainder << QStringList{"紅豆麵包", "-1237.5"};
    QTest::newRow("long product name") << remainder << QStringList{"特級北海道十勝紅豆生乳捲禮盒(12入)", "3"};
    QTest::newRow("centred heading") << QStringLiteral("^2250|^450;") << QStringList{"單品", "殘量殘量"};
}

// What the table buffer holds is what the paper shows: a cell too narrow for its text shows it
// all the same, every word of the PDF inside one cell, none of it clipped away at the border.
void TestPrintDoc::cellTextIsNeverCut()
{
    QFETCH(QString, format);
    QFETCH(QStringList, cells);
    QTemporaryDir dir;
    PrintDoc doc;
    doc.StartDoc();
    doc.setTableBorder(true);
    // An empty header and one body row taken from the cell list; the borders are drawn so the cell
    // edges are set.
    doc.addTable(format, {}, {cells});
    doc.EndDoc();
    const QString path = dir.filePath(QStringLiteral("cells.pdf"));
    QVERIFY(platform::saveDocumentPdf(doc, path));

    QList<QRectF> cellBoxes; // in points, a little room for the glyphs' side bearings
    for (const PrintItem* cell : cellsOf(doc.page(1))) {
        const QRectF twips(cell->rect);
        // Converts each cell rect from twips to points and widens it by one point on every side.
        cellBoxes.append(QRectF(twips.topLeft() / 20, twips.size() / 20).adjusted(-1, -1, 1, 1));
    }
    QString text;
    for (const testsupport::PdfWord& word : pdfWords(path)) {
        text += word.text;
        QVERIFY2(std::any_of(cellBoxes.cbegin(), cellBoxes.cend(),
                             [&](const QRectF& cell) { return cell.contains(word.box); }),
                 qPrintable(word.text + u" runs over its cell"));
    }
    // Joined in order, the words must rebuild every cell's text, so nothing was dropped or split
    // off.
    QCOMPARE(text, cells.join(QString()));
}

QTEST_MAIN(TestPrintDoc)
#include "tst_printdoc.moc"
