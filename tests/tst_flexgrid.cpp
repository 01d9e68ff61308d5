/*
 * Tests a grid model, FlexGrid, and the table widget FlexGridView that shows it, using the QtTest
 * framework. Data-driven slots pair a _data method that fills a table of cases with a test method
 * that fetches one case at a time through QFETCH. The helpers in the anonymous namespace read and
 * fill cell texts, build outline layouts and compare the rows hidden in the model with those
 * hidden in the view. View row numbers are grid rows minus the fixed heading rows. Widget tests
 * show the view and wait for it to be exposed before they send mouse and key events.
 */
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZOZE_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOZE_ASAN
#endif
#endif
#ifdef ZOZE_ASAN
#include <sanitizer/allocator_interface.h>
#endif

using platform::FlexGrid;
using platform::FlexGridView;

using GridOperation = std::function<void(FlexGrid&)>;
// Registers the std::function type so that QTest::addColumn can hold one operation per data row
// and QFETCH can copy it back out.
Q_DECLARE_METATYPE(GridOperation)

namespace {

// The bytes the program holds: on its heap under the sanitizers, else in memory (resident pages),
// which every allocator the program may be linked with (mimalloc, the C library's) fills alike.
size_t heapInUse()
{
#ifdef ZOZE_ASAN
    // Under the address sanitizer only live heap allocations count, not pages the process merely
    // keeps mapped.
    return __sanitizer_get_current_allocated_bytes();
#else
    // statm holds page counts: the first is the total program size, the second the resident set,
    // which is the one used. If the file cannot be read, both stay zero and the function returns
    // 0.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    // Pages times the page size gives bytes; for example, 3000 resident pages of 4096 bytes give
    // 12288000.
    return resident * size_t(sysconf(_SC_PAGESIZE));
#endif
}

// Returns one row's texts from column 0 to cols() - 1, fixed rows included. The row must exist,
// because textMatrix raises on a bad index, as badIndexRaises shows.
QStringList rowTexts(const FlexGrid& grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.cols(); ++c)
        texts << grid.textMatrix(row, c);
    return texts;
}

// Collects every row, heading included, so that comparisons cover the whole grid; a grid with no
// rows gives an empty list.
QList<QStringList> allTexts(const FlexGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rows(); ++r)
        rows << rowTexts(grid, r);
    return rows;
}

// Sizes the grid from the list and then sets each cell. The column count comes from the first row,
// and every later row needs at least that many entries because rows[r][c] is indexed unchecked. An
// empty list gives zero rows and, through value(0), zero columns.
void fillTexts(FlexGrid& grid, const QList<QStringList>& rows)
{
    grid.setRows(static_cast<int>(rows.size()));
    grid.setCols(static_cast<int>(rows.value(0).size()));
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c)
            grid.setTextMatrix(r, c, rows[r][c]);
    }
}

// An outline under a heading row, one mark per data row: "S<n>" a subtotal row of level n,
// "I<n>" a plain row of level n. Column 0 holds the mark itself.
void buildOutline(FlexGrid& grid, const QString& layout)
{
    // SkipEmptyParts lets layouts carry repeated or trailing spaces, such as the repeated "I2 "
    // pieces in cursorAndTopRowFollowTheView.
    const QStringList marks = layout.split(u' ', Qt::SkipEmptyParts);
    grid.setCols(2);
    // One row remains as the heading, so the first mark lands in row 1 and mark k lands in row k.
    grid.setRows(1);
    for (const QString& mark : marks) {
        // The whole mark goes into column 0 as text; with no tab in it, it fills only that column.
        grid.addItem(mark);
        const int row = grid.rows() - 1;
        grid.setIsSubtotal(row, mark.startsWith(u'S'));
        // mid(1) drops the letter, so "S1" gives level 1 and "I2" gives level 2.
        grid.setRowOutlineLevel(row, mark.mid(1).toInt());
    }
}

// Lists the grid rows that the model reports hidden by the outline; the scan starts at row 0, so
// heading rows are checked too.
QList<int> modelHiddenRows(const FlexGrid& grid)
{
    QList<int> hidden;
    for (int r = 0; r < grid.rows(); ++r) {
        if (grid.isRowOutlineHidden(r))
            hidden << r;
    }
    return hidden;
}

QList<int> viewHiddenRows(const FlexGridView& view)
{
    QList<int> hidden;
    const FlexGrid& grid = view.grid();
    // The view has no rows for the fixed heading, so grid row r is view row r - fixedRows(). Rows
    // are reported back in grid numbering so the result compares directly with modelHiddenRows.
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        if (view.isRowHidden(r - grid.fixedRows()))
            hidden << r;
    }
    return hidden;
}

QPoint cellCenter(const FlexGridView& view, int row, int col)
{
    // Maps a grid cell to its model index and takes the middle of its rectangle in viewport
    // coordinates, the space mouse events are sent in.
    return view.visualRect(view.grid().cellIndex(row, col)).center();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Counting starts at construction; tests zero paints after the first paints have settled.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes every event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

} // namespace

// Each private slot is a test function that QtTest runs in declaration order; a slot named X_data
// supplies the rows that X runs once per row.
class TestFlexGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addItem_data();
    void addItem();
    void resizeKeepsContent_data();
    void resizeKeepsContent();
    void badIndexRaises_data();
    void badIndexRaises();
    void formatStringMakesTheHeading();
    void backColorCoversTheRange();
    void saveLoadRoundTrip_data();
    void saveLoadRoundTrip();
    void saveWritesBig5Bytes();
    void loadReadsCommaText_data();
    void loadReadsCommaText();
    void loadOfMissingFileKeepsGrid();
    void loadTakesMemoryForTheCellsItHolds();
    void outlineHidesRows_data();
    void outlineHidesRows();
    void hiddenColumnsAndWidths_data();
    void hiddenColumnsAndWidths();
    void autoSizeFitsWidestLine();
    void listBoxSelection_data();
    void listBoxSelection();
    void editEvents_data();
    void editEvents();
    void keyEndingAnEditReachesKeyDown_data();
    void keyEndingAnEditReachesKeyDown();
    void keyEvents_data();
    void keyEvents();
    void mouseEvents();
    void cursorAndTopRowFollowTheView();
    void redrawOffFillsWithOneReset();
    void redrawOffViewPaintsOnceAtTheEnd();
};

// Tab is the default field separator, as the rows with empty separators show. at -1 appends,
// giving row 2 after the heading and the "old" row; at 1 inserts above "old"; at 2, equal to the
// row count, appends by index. The expected cells show that surplus fields are dropped, missing
// fields stay empty and a trailing tab adds no column.
void TestFlexGrid::addItem_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<QStringList>("expectedCells");

    QTest::newRow("as many fields as columns") << 3 << ""
                                               << "a\tb\tc" << -1 << 2 << QStringList{"a", "b", "c"};
    QTest::newRow("fewer fields leave the rest empty") << 4 << ""
                                                       << "a\tb" << -1 << 2 << QStringList{"a", "b", "", ""};
    QTest::newRow("surplus fields are dropped") << 2 << ""
                                                << "a\tb\tc\td" << -1 << 2 << QStringList{"a", "b"};
    QTest::newRow("trailing tab of a query row") << 3 << ""
                                                 << "1\t2\t3\t" << -1 << 2 << QStringList{"1", "2", "3"};
    QTest::newRow("empty fields keep their places") << 3 << ""
                                                    << "\tb\t" << -1 << 2 << QStringList{"", "b", ""};
    QTest::newRow("empty text gives an empty row") << 2 << ""
                                                   << "" << -1 << 2 << QStringList{"", ""};
    QTest::newRow("inserted above an existing row") << 2 << ""
                                                    << "x\ty" << 1 << 1 << QStringList{"x", "y"};
    QTest::newRow("inserted at the end by index") << 2 << ""
                                                  << "x\ty" << 2 << 2 << QStringList{"x", "y"};
    // Under "|;" the bar splits columns and a tab stays inside the text, as the next row shows.
    QTest::newRow("other column separator") << 3 << "|;"
                                            << "a|b|c" << -1 << 2 << QStringList{"a", "b", "c"};
    QTest::newRow("tab is text under another separator") << 2 << "|;"
                                                         << "a\tb|c" << -1 << 2 << QStringList{"a\tb", "c"};
    QTest::newRow("chinese text") << 2 << ""
                                  << "許功蓋\t麵包" << -1 << 2 << QStringList{"許功蓋", "麵包"};
}

void TestFlexGrid::addItem()
{
    QFETCH(int, cols);
    QFETCH(QString, separators);
    QFETCH(QString, item);
    QFETCH(int, at);
    QFETCH(int, expectedRow);
    QFETCH(QStringList, expectedCells);

    // A heading row and one "old" row carrying row data 9 are built before the separators are set,
    // so the add under test is the only change that follows.
    FlexGrid grid;
    grid.setCols(cols);
    grid.setTextMatrix(0, 0, "heading");
    grid.addItem("old");
    grid.setRowData(1, 9);
    grid.setClipSeparators(separators);

    grid.addItem(item, at);

    QCOMPARE(grid.rows(), 3);
    QCOMPARE(rowTexts(grid, expectedRow), expectedCells);
    // The new row starts with no row data, outline level 0 and no subtotal mark, whatever the
    // neighbouring row carries.
    QCOMPARE(grid.rowData(expectedRow), QVariant());
    QCOMPARE(grid.rowOutlineLevel(expectedRow), 0);
    QVERIFY(!grid.isSubtotal(expectedRow));
    // Inserting at row 1 pushes "old" to row 2, and its row data moves with it; appending leaves
    // it at row 1.
    const int oldRow = expectedRow == 1 ? 2 : 1;
    QCOMPARE(grid.textMatrix(oldRow, 0), QString("old"));
    QCOMPARE(grid.rowData(oldRow), QVariant(9));
    QCOMPARE(grid.textMatrix(0, 0), QString("heading"));
}

void TestFlexGrid::resizeKeepsContent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    // expectedFixedRows stays 1 while at least one row remains and drops to 0 when the grid has no
    // rows.
    QTest::addColumn<int>("expectedFixedRows");

    QTest::newRow("grow both") << 6 << 5 << 1;
    QTest::newRow("shrink both") << 2 << 2 << 1;
    QTest::newRow("more rows, fewer columns") << 7 << 1 << 1;
    QTest::newRow("down to the heading row") << 1 << 3 << 1;
    QTest::newRow("no rows at all") << 0 << 3 << 0;
}

void TestFlexGrid::resizeKeepsContent()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, expectedFixedRows);

    // Starts as 4 x 3 with each cell holding "r,c", for example "2,1" at row 2, column 1, then
    // changes rows before columns.
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(3);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            grid.setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    }

    grid.setRows(rows);
    grid.setCols(cols);

    QCOMPARE(grid.rows(), rows);
    QCOMPARE(grid.cols(), cols);
    QCOMPARE(grid.fixedRows(), expectedFixedRows);
    // rowCount() counts only the rows under the fixed heading: 6 rows with 1 fixed give 5.
    QCOMPARE(grid.rowCount(), rows - expectedFixedRows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Cells inside both the old and the new bounds keep their text. Cells that come into
            // being, such as row 5 after growing to 6 rows, are empty.
            const QString expected = r < 4 && c < 3 ? QString("%1,%2").arg(r).arg(c) : QString();
            QCOMPARE(grid.textMatrix(r, c), expected);
        }
    }
}

void TestFlexGrid::badIndexRaises_data()
{
    // Each row holds an operation on a 3 x 2 grid and the error number it must raise: 381 for
    // every index outside the grid, and 380 for the negative row count and the negative outline
    // level.
    QTest::addColumn<GridOperation>("operation");
    QTest::addColumn<long>("expectedNumber");

    // A 3 x 2 grid: rows 0 to 2, columns 0 and 1.
    QTest::newRow("text of a missing column")
        << GridOperation([](FlexGrid& g) { g.textMatrix(1, 2); }) << 381L;
    QTest::newRow("text into a missing column")
        << GridOperation([](FlexGrid& g) { g.setTextMatrix(1, 11, "5"); }) << 381L;
    QTest::newRow("text of a missing row") << GridOperation([](FlexGrid& g) { g.textMatrix(3, 0); }) << 381L;
    QTest::newRow("row data of a negative row") << GridOperation([](FlexGrid& g) { g.rowData(-1); }) << 381L;
    QTest::newRow("width of a missing column")
        << GridOperation([](FlexGrid& g) { g.setColWidth(2, 650); }) << 381L;
    // With rows 0 to 2 present, 3 is the next free row for an insert, so 4 is out of range while 3
    // would append.
    QTest::newRow("row beyond the next free one")
        << GridOperation([](FlexGrid& g) { g.addItem("x", 4); }) << 381L;
    QTest::newRow("current row out of the grid") << GridOperation([](FlexGrid& g) { g.setRow(3); }) << 381L;
    QTest::newRow("negative row count") << GridOperation([](FlexGrid& g) { g.setRows(-1); }) << 380L;
    QTest::newRow("negative outline level")
        << GridOperation([](FlexGrid& g) { g.setRowOutlineLevel(1, -1); }) << 380L;
}

void TestFlexGrid::badIndexRaises()
{
    QFETCH(GridOperation, operation);
    QFETCH(long, expectedNumber);

    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(2);
    // Only the grid's RuntimeError is caught here. The size checks after the catch show that a
    // refused call leaves the grid's shape unchanged.
    try {
        operation(grid);
        QFAIL("no error raised");
    } catch (const platform::RuntimeError& error) {
        QCOMPARE(error.number(), expectedNumber);
    }
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cols(), 2);
}

void TestFlexGrid::formatStringMakesTheHeading()
{
    FlexGridView view;
    FlexGrid& grid = view.grid();
    // The '|'-separated parts set the column count and are written into row 0. A leading '^', '<'
    // or '>' sets center, left or right alignment and is stripped from the heading text; a part
    // without one gets General.
    grid.setFormatString("^週日|<類別|>數量|備註");

    QCOMPARE(grid.cols(), 4);
    QCOMPARE(rowTexts(grid, 0), (QStringList{"週日", "類別", "數量", "備註"}));
    QCOMPARE(grid.colAlignment(0), FlexGrid::Alignment::Center);
    QCOMPARE(grid.colAlignment(1), FlexGrid::Alignment::Left);
    QCOMPARE(grid.colAlignment(2), FlexGrid::Alignment::Right);
    QCOMPARE(grid.colAlignment(3), FlexGrid::Alignment::General);
    // Row 0 is the heading of the view, not one of its rows.
    QCOMPARE(view.model()->rowCount(), 0);
    // The model exposes the heading texts as horizontal header data by column.
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QString("類別"));
    QVERIFY(view.horizontalHeader()->isVisibleTo(&view));
}

void TestFlexGrid::backColorCoversTheRange()
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(4);
    const QColor cyan(0, 255, 255);

    // The call takes two corners, here row 2 column 3 and row 1 column 1, and colors the rectangle
    // between them. Giving the larger corner first still covers rows 1 to 2 and columns 1 to 3.
    grid.setCellBackColor(2, 3, 1, 1, cyan);

    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool inside = r >= 1 && r <= 2 && c >= 1;
            // A cell that was never colored returns an invalid QColor, not a default color.
            QCOMPARE(grid.cellBackColor(r, c), inside ? cyan : QColor());
        }
    }
    // The color reaches views through data() under BackgroundRole.
    QCOMPARE(grid.data(grid.cellIndex(2, 3), Qt::BackgroundRole).value<QColor>(), cyan);
    // Inserting a row at 1 shifts colors down with their rows: the new row 1 is uncolored, and the
    // former row 1, now row 2, stays cyan.
    grid.addItem("x", 1);
    QCOMPARE(grid.cellBackColor(1, 1), QColor());
    QCOMPARE(grid.cellBackColor(2, 1), cyan);
}

void TestFlexGrid::saveLoadRoundTrip_data()
{
    // Each case is a full grid, row 0 included, that saveGrid writes and loadGrid must read back
    // unchanged. The cases cover commas, double quotes, CR and LF inside cells, Big5 characters
    // whose second byte is 0x5C, empty cells and surrounding whitespace.
    QTest::addColumn<QList<QStringList>>("cells");

    QTest::newRow("commas and double quotes") << QList<QStringList>{
        {"類別", "品名", "量"},
        {"a,b", "\"quoted\"", "x\"y,z"},
        {",", "\"", "\"\""},
    };
    QTest::newRow("line breaks inside cells") << QList<QStringList>{
        {"h1", "h2"},
        {"first\r\nsecond", "lf\nonly"},
        {"cr\ralone", "ends with break\r\n"},
        {"\n", "\r\n\r\n"},
    };
    QTest::newRow("big5 trail byte 0x5C") << QList<QStringList>{
        {"許", "功"},
        {"許功蓋", "功\""},
        {"許,", "\\許\\"},
    };
    QTest::newRow("empty cells and rows") << QList<QStringList>{
        {"", "", ""},
        {"a", "", ""},
        {"", "", "c"},
        {"", "", ""},
    };
    QTest::newRow("one column with empty lines") << QList<QStringList>{{""}, {"x"}, {""}};
    QTest::newRow("blanks are kept") << QList<QStringList>{{" a ", "  "}, {"\t", "b "}};
    QTest::newRow("order grid row") << QList<QStringList>{
        {"類別", "類別編號", "類別", "產品編號", "產品名稱", "價別", "單價", "送廚別", "菜式別", "代碼",
         "訂購量", "08:00"},
        {"麵包", "", "", "", "", "", "", "", "", "", "", ""},
        {"", "1", "麵包", "101", "許願蛋糕, 大", "一般", "35", "B1", "", "A01", "3", "3"},
    };
}

void TestFlexGrid::saveLoadRoundTrip()
{
    QFETCH(QList<QStringList>, cells);

    QTemporaryDir dir;
    const QString path = dir.filePath("240102S001.txt");
    FlexGrid saved;
    fillTexts(saved, cells);
    QVERIFY(saved.saveGrid(path).ok());

    // The loading grid starts larger, with a stray cell and row data. The comparisons therefore
    // show that loadGrid replaces the whole grid: its size, its texts and its row data.
    FlexGrid loaded;
    loaded.setCols(7);
    loaded.setRows(9);
    loaded.setTextMatrix(5, 5, "left over");
    loaded.setRowData(1, "T");
    QVERIFY(loaded.loadGrid(path));

    QCOMPARE(loaded.rows(), static_cast<int>(cells.size()));
    QCOMPARE(loaded.cols(), static_cast<int>(cells[0].size()));
    QCOMPARE(allTexts(loaded), cells);
    // After a load, the first line of the file becomes the single fixed heading row.
    QCOMPARE(loaded.fixedRows(), 1);
    QCOMPARE(loaded.rowData(1), QVariant());
}

// 許 is B3 5C and 功 A5 5C in Big5: the file must hold those bytes, not UTF-8.
void TestFlexGrid::saveWritesBig5Bytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MenuItem.txt");
    FlexGrid grid;
    fillTexts(grid, {{"許", "功,1"}, {"", "a\"b"}});

    QVERIFY(grid.saveGrid(path).ok());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Fields holding a comma or a double quote are enclosed in quotes with inner quotes doubled.
    // Other fields, the Big5 one included, are written bare. Each row ends with CR LF, the last
    // row too.
    QCOMPARE(file.readAll(), QByteArray("\xB3\x5C,\"\xA5\x5C,1\"\r\n,\"a\"\"b\"\r\n"));
}

void TestFlexGrid::loadReadsCommaText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");

    // Rows are padded to the widest line: the three-field line makes every row three wide, and the
    // line holding only a comma gives three empty cells. An empty file yields no rows at all.
    QTest::newRow("LF line ends") << QByteArray("a,b\nc,d\n") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("no line end after the last row")
        << QByteArray("a,b\r\nc,d") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("short rows are padded")
        << QByteArray("a\r\nb,c,d\r\n,\r\n")
        << QList<QStringList>{{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}};
    QTest::newRow("quoted field with doubled quotes and a break")
        << QByteArray("\"say \"\"hi\"\"\r\nnow\",x\r\n") << QList<QStringList>{{"say \"hi\"\r\nnow", "x"}};
    QTest::newRow("big5 text") << QByteArray("\xB3\x5C,\xA5\x5C\r\n") << QList<QStringList>{{"許", "功"}};
    QTest::newRow("empty file") << QByteArray() << QList<QStringList>{};
}

void TestFlexGrid::loadReadsCommaText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expected);

    // The file is written raw rather than by saveGrid, so loading is checked against bytes the
    // grid did not produce. The grid starts at 5 x 4, so the final size can only come from the
    // file.
    QTemporaryDir dir;
    QFile file(dir.filePath("in.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    FlexGrid grid;
    grid.setCols(5);
    grid.setRows(4);
    QVERIFY(grid.loadGrid(file.fileName()));

    QCOMPARE(allTexts(grid), expected);
    // The row count follows the file: two lines give two rows whether or not the last line ends
    // with a break.
    QCOMPARE(grid.rows(), static_cast<int>(expected.size()));
}

void TestFlexGrid::loadOfMissingFileKeepsGrid()
{
    QTemporaryDir dir;
    FlexGrid grid;
    fillTexts(grid, {{"h"}, {"kept"}});

    // A failed load returns false and keeps the previous size and texts.
    QVERIFY(!grid.loadGrid(dir.filePath("none.txt")));

    QCOMPARE(allTexts(grid), (QList<QStringList>{{"h"}, {"kept"}}));
}

// A short file can name a wide and long grid: one line of commas, then line breaks. The grid
// holds what the file holds, not rows x columns empty cells.
void TestFlexGrid::loadTakesMemoryForTheCellsItHolds()
{
    // The file holds Size commas, an x, Size LFs and a y. The first line has Size + 1 fields with
    // x in column Size, and the LFs close Size lines so that y starts row Size, giving 8001 x
    // 8001.
    constexpr int Size = 8000;
    QTemporaryDir dir;
    QFile file(dir.filePath("sparse.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(Size, ',') + "x" + QByteArray(Size, '\n') + "y");
    file.close();

    FlexGrid grid;
    // The measurement brackets only loadGrid; the grid's own construction happens before it.
    const size_t before = heapInUse();
    QVERIFY(grid.loadGrid(file.fileName()));
    const size_t grown = heapInUse() - before;

    QCOMPARE(grid.rows(), Size + 1);
    QCOMPARE(grid.cols(), Size + 1);
    QCOMPARE(grid.textMatrix(0, Size), u"x"_qs);
    QCOMPARE(grid.textMatrix(Size, 0), u"y"_qs);
    QCOMPARE(grid.textMatrix(Size, Size), QString());
    // Every cell of the full rectangle would take more than 1 GB.
    QVERIFY2(grown < 64u * 1024 * 1024, QByteArray::number(qulonglong(grown)).constData());
}

void TestFlexGrid::outlineHidesRows_data()
{
    // Rows count from 1 under the heading. In orderGrid, rows 1, 4, 6 and 7 are level-1 subtotals
    // and rows 2, 3, 5, 8 and 9 are level-2 plain rows. Folding a subtotal hides the rows after it
    // up to the next row of the same or a lower level. Collapsing row 4 therefore hides row 5, and
    // row 6 hides nothing because row 7 is its sibling.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("outlineLevel");    // -2: no outline call
    QTest::addColumn<QList<int>>("collapse"); // before the outline call
    QTest::addColumn<QList<int>>("expand");   // after it
    QTest::addColumn<QList<int>>("hidden");

    const QString orderGrid = "S1 I2 I2 S1 I2 S1 S1 I2 I2";
    QTest::newRow("fold every type") << orderGrid << 1 << QList<int>{} << QList<int>{}
                                     << QList<int>{2, 3, 5, 8, 9};
    QTest::newRow("unfold everything") << orderGrid << 2 << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("fold one type") << orderGrid << -2 << QList<int>{4} << QList<int>{} << QList<int>{5};
    QTest::newRow("fold a type without products")
        << orderGrid << -2 << QList<int>{6} << QList<int>{} << QList<int>{};
    QTest::newRow("fold all, then unfold the last type")
        << orderGrid << 1 << QList<int>{} << QList<int>{7} << QList<int>{2, 3, 5};
    QTest::newRow("a collapsed plain row hides nothing")
        << orderGrid << -2 << QList<int>{2} << QList<int>{} << QList<int>{};

    // In nested, row 1 (S1) holds rows 2 to 5, up to the S1 at row 6. Row 2 (S2) holds only row 3,
    // because row 4 is another S2. outline(2) folds the level-2 nodes and hides 3 and 5, while row
    // 7 stays shown under the open row 6.
    const QString nested = "S1 S2 I3 S2 I3 S1 I3";
    QTest::newRow("outer node hides inner nodes")
        << nested << -2 << QList<int>{1} << QList<int>{} << QList<int>{2, 3, 4, 5};
    QTest::newRow("inner node stops at its sibling")
        << nested << -2 << QList<int>{2} << QList<int>{} << QList<int>{3};
    QTest::newRow("outline to level 2 folds the inner nodes")
        << nested << 2 << QList<int>{} << QList<int>{} << QList<int>{3, 5};
    // outline(-1) opens every node, even those collapsed one by one just before.
    QTest::newRow("negative level unfolds all")
        << nested << -1 << QList<int>{1, 2} << QList<int>{} << QList<int>{};
}

void TestFlexGrid::outlineHidesRows()
{
    QFETCH(QString, layout);
    QFETCH(int, outlineLevel);
    QFETCH(QList<int>, collapse);
    QFETCH(QList<int>, expand);
    QFETCH(QList<int>, hidden);

    // The view is shown before the outline is built, so each change reaches a live view.
    FlexGridView view;
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    buildOutline(grid, layout);

    // Order matters: per-row collapses come first, outline() then sets every node, and the expands
    // act last. That is how "fold all, then unfold the last type" leaves rows 8 and 9 visible.
    for (const int row : collapse)
        grid.setCollapsed(row, true);
    if (outlineLevel != -2)
        grid.outline(outlineLevel);
    for (const int row : expand)
        grid.setCollapsed(row, false);

    QCOMPARE(modelHiddenRows(grid), hidden);
    QCOMPARE(viewHiddenRows(view), hidden);

    // Rows added below a folded node are hidden with it, in the view too.
    grid.addItem("I9");
    const int added = grid.rows() - 1;
    QCOMPARE(view.isRowHidden(added - grid.fixedRows()), grid.isRowOutlineHidden(added));
}

void TestFlexGrid::hiddenColumnsAndWidths_data()
{
    // Widths are in twips, 1440 to the inch, and the view converts them at its logical DPI. At 96
    // DPI, for example, 600 twips give qRound(600 * 96 / 1440) = 40 pixels.
    QTest::addColumn<int>("twips");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("one inch") << 1440 << false;
    QTest::newRow("type column") << 600 << false;
    QTest::newRow("product name") << 4000 << false;
    QTest::newRow("hidden catalogue field") << 1000 << true;
}

void TestFlexGrid::hiddenColumnsAndWidths()
{
    QFETCH(int, twips);
    QFETCH(bool, hidden);

    FlexGridView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setCols(3);
    grid.addItem("a\tb\tc");

    grid.setColWidth(1, twips);
    grid.setColHidden(1, hidden);

    // colWidth() reports the stored width even while the column is hidden.
    QCOMPARE(grid.colWidth(1), twips);
    QCOMPARE(view.isColumnHidden(1), hidden);
    QVERIFY(!view.isColumnHidden(0));
    grid.setColHidden(1, false);
    QCOMPARE(view.columnWidth(1), qRound(twips * view.logicalDpiX() / 1440.0));
    // A reset of the model (a fill with redraw off) keeps the columns as the grid says.
    grid.setColHidden(2, true);
    // With redraw off, the added row reaches the view through a model reset. The checks below show
    // that the view then reapplies hidden columns and widths from the grid.
    grid.setRedraw(false);
    grid.addItem("d\te\tf");
    grid.setRedraw(true);
    QVERIFY(view.isColumnHidden(2));
    QCOMPARE(view.columnWidth(1), qRound(twips * view.logicalDpiX() / 1440.0));
}

void TestFlexGrid::autoSizeFitsWidestLine()
{
    FlexGrid grid;
    // Column 2's text has two lines. The first matches column 1's sixteen w's and the second holds
    // one w, so sizing by the widest line gives both columns the same width.
    fillTexts(grid, {{"heading", "h", "x"}, {"a", "wwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwww\nw"}});

    // Sizes columns 0 through 2 in one call; column 0 holds only short texts and comes out
    // narrower than column 1.
    grid.autoSize(0, 2);

    QVERIFY(grid.colWidth(1) > grid.colWidth(0));
    QCOMPARE(grid.colWidth(2), grid.colWidth(1));
    grid.setTextMatrix(1, 1, "w");
    // With one argument only that column is resized: column 2 keeps its wide size and column 1
    // shrinks to fit "w".
    grid.autoSize(1);
    QVERIFY(grid.colWidth(1) < grid.colWidth(2));
}

void TestFlexGrid::listBoxSelection_data()
{
    // In ListBox mode a click toggles a row's mark. selectedRows() returns the marks in ascending
    // row order, so clicks on 4, 1 and 3 give 1, 3, 4, and a second click on row 1 removes it.
    QTest::addColumn<QList<int>>("clickedRows");
    QTest::addColumn<QList<int>>("selected");

    QTest::newRow("one row") << QList<int>{2} << QList<int>{2};
    QTest::newRow("several rows") << QList<int>{4, 1, 3} << QList<int>{1, 3, 4};
    QTest::newRow("second click unmarks") << QList<int>{1, 2, 1} << QList<int>{2};
    QTest::newRow("nothing clicked") << QList<int>{} << QList<int>{};
}

void TestFlexGrid::listBoxSelection()
{
    QFETCH(QList<int>, clickedRows);
    QFETCH(QList<int>, selected);

    FlexGridView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setFormatString("序號|類別編號|類別");
    for (int r = 1; r <= 5; ++r)
        grid.addItem(QString("%1\t%2\t類別%1").arg(r).arg(r * 10));
    grid.setSelectionMode(FlexGrid::SelectionMode::ListBox);

    for (const int row : clickedRows)
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCenter(view, row, 2));

    QCOMPARE(grid.selectedRows(), selected);
    // Every row, heading included, must report isSelected in line with the expected list.
    for (int r = 0; r < grid.rows(); ++r)
        QCOMPARE(grid.isSelected(r), selected.contains(r));

    // Marks set by the program show in the view.
    grid.setIsSelected(5, true);
    // Marks set in code show in the view's selection model at view row 5 - fixedRows(), which is
    // 4.
    QVERIFY(view.selectionModel()->isRowSelected(5 - grid.fixedRows()));
    grid.setIsSelected(5, false);
    QVERIFY(!view.selectionModel()->isRowSelected(5 - grid.fixedRows()));
}

void TestFlexGrid::editEvents_data()
{
    // Key A opens the editor on cell (2,3) and "bc" follows, so the editor holds "abc" when it is
    // validated. A cancel from beforeEdit opens no editor; a cancel from validateEdit leaves the
    // editor open and the cell still "old". Escape skips both validateEdit and afterEdit.
    QTest::addColumn<bool>("refuseEdit");
    QTest::addColumn<bool>("refuseText");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("stillEditing");

    QTest::newRow("accepted edit") << false << false << false << int(Qt::Key_Return) << "abc"
                                   << QStringList{"before 2,3", "validate 2,3 abc", "after 2,3"} << false;
    QTest::newRow("edit refused before it opens")
        << true << false << false << int(Qt::Key_Return) << "old" << QStringList{"before 2,3"} << false;
    QTest::newRow("validator changes the text")
        << false << false << true << int(Qt::Key_Return) << "ABC"
        << QStringList{"before 2,3", "validate 2,3 abc", "after 2,3"} << false;
    QTest::newRow("validator keeps the editor open") << false << true << false << int(Qt::Key_Return) << "old"
                                                     << QStringList{"before 2,3", "validate 2,3 abc"} << true;
    QTest::newRow("escape drops the edit")
        << false << false << false << int(Qt::Key_Escape) << "old" << QStringList{"before 2,3"} << false;
}

void TestFlexGrid::editEvents()
{
    QFETCH(bool, refuseEdit);
    QFETCH(bool, refuseText);
    QFETCH(bool, upperCase);
    QFETCH(int, endKey);
    QFETCH(QString, cellAfter);
    QFETCH(QStringList, events);
    QFETCH(bool, stillEditing);

    FlexGridView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setCols(4);
    for (int r = 1; r <= 3; ++r)
        grid.addItem("a\tb\tc\told");
    grid.setEditable(FlexGrid::EditMode::Keyboard);
    grid.setRow(2);
    grid.setCol(3);

    QStringList seen;
    // Handlers receive cancel by reference; setting it to true refuses that step of the edit.
    connect(&view, &FlexGridView::beforeEdit, this, [&](int row, int col, bool& cancel) {
        seen << QString("before %1,%2").arg(row).arg(col);
        cancel = refuseEdit;
    });
    connect(&view, &FlexGridView::validateEdit, this, [&](int row, int col, bool& cancel) {
        seen << QString("validate %1,%2 %3").arg(row).arg(col).arg(view.editText());
        // The validator may rewrite the editor text before it is stored, so "abc" reaches the cell
        // as "ABC".
        if (upperCase)
            view.setEditText(view.editText().toUpper());
        cancel = refuseText;
    });
    connect(&view, &FlexGridView::afterEdit, this, [&](int row, int col) {
        seen << QString("after %1,%2").arg(row).arg(col);
        // This check inside the handler shows that afterEdit fires only once the text is already
        // in the cell.
        QCOMPARE(grid.textMatrix(row, col), cellAfter);
    });

    // In Keyboard mode a printable key opens the editor on the current cell and becomes its first
    // character.
    QTest::keyClick(&view, Qt::Key_A, Qt::NoModifier);
    auto* editor = view.findChild<QLineEdit*>();
    QCOMPARE(editor != nullptr, !refuseEdit);
    if (editor) {
        QTest::keyClicks(editor, "bc");
        QTest::keyClick(editor, Qt::Key(endKey));
    }

    // QTRY_COMPARE polls the event loop, because closing the editor can finish after keyClick
    // returns.
    QTRY_COMPARE(seen, events);
    QCOMPARE(grid.textMatrix(2, 3), cellAfter);
    QCOMPARE(view.isEditing(), stillEditing);
}

void TestFlexGrid::keyEndingAnEditReachesKeyDown_data()
{
    QTest::addColumn<int>("endKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("refuseText");
    QTest::addColumn<QStringList>("events");

    // Key-down entries read "key code,shift": Enter gives 13, Tab 9, and Shift+Tab 9 with shift 1.
    // A refused entry keeps the editor open and its key goes no further; Escape raises none of the
    // three events.
    const QStringList edit{"validate", "after"};
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false
                           << edit + QStringList{"key 13,0"};
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false << edit + QStringList{"key 9,0"};
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false
                               << edit + QStringList{"key 9,1"};
    QTest::newRow("refused entry keeps its key")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << true << QStringList{"validate"};
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << QStringList{};
}

// The key that ends an edit moves on as on a data-entry sheet: key-down sees it once the
// text is in the cell.
void TestFlexGrid::keyEndingAnEditReachesKeyDown()
{
    QFETCH(int, endKey);
    QFETCH(int, modifiers);
    QFETCH(bool, refuseText);
    QFETCH(QStringList, events);

    FlexGridView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setCols(4);
    for (int r = 1; r <= 3; ++r)
        grid.addItem("a\tb\tc\told");
    grid.setEditable(FlexGrid::EditMode::Keyboard);
    grid.setRow(2);
    grid.setCol(3);

    QStringList seen;
    connect(&view, &FlexGridView::validateEdit, this, [&](int, int, bool& cancel) {
        seen << "validate";
        cancel = refuseText;
    });
    connect(&view, &FlexGridView::afterEdit, this, [&](int, int) { seen << "after"; });
    // Keys the open editor passes on reach key-down too; a handler leaves those alone.
    connect(&view, &FlexGridView::keyDown, this, [&](int& keyCode, int shift) {
        if (!view.isEditing())
            seen << QString("key %1,%2").arg(keyCode).arg(shift);
    });

    QTest::keyClick(&view, Qt::Key_A, Qt::NoModifier);
    // The key A that opened the editor also raised key-down; clearing drops it so that only the
    // ending key is compared.
    seen.clear(); // the key that opened the editor
    auto* editor = view.findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key(endKey), Qt::KeyboardModifiers(modifiers));
    // Lets queued events run, since the ending key may reach key-down after the editor has closed.
    QCoreApplication::processEvents();
    // Joined strings make any difference in order easy to read in the failure message.
    QCOMPARE(seen.join(" | "), events.join(" | "));
}

void TestFlexGrid::keyEvents_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("keyAscii"); // -1: no key press event
    QTest::addColumn<int>("replaceAscii");
    QTest::addColumn<QString>("editorText"); // the editor that opens, "-" for none

    // keyAscii -1 marks keys that raise keyDown but no keyPress, such as F1 and the down arrow.
    // The keyPress handler writes replaceAscii back: 0 swallows the character so no editor opens,
    // and 'A' turns the lowercase a into an uppercase A in the editor. Enter raises keyPress with
    // 13 yet opens no editor.
    const int none = Qt::NoModifier;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << none << 13 << 0 << 13 << 13 << "-";
    QTest::newRow("F1") << int(Qt::Key_F1) << "" << none << 112 << 0 << -1 << 0 << "-";
    QTest::newRow("down arrow") << int(Qt::Key_Down) << "" << none << 40 << 0 << -1 << 0 << "-";
    QTest::newRow("shifted letter") << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier) << 65 << 1 << 65 << 65
                                    << "A";
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << none << 55 << 0 << 55 << 55 << "7";
    QTest::newRow("swallowed key press opens no editor")
        << int(Qt::Key_5) << "5" << none << 53 << 0 << 53 << 0 << "-";
    QTest::newRow("replaced character is typed")
        << int(Qt::Key_A) << "a" << none << 65 << 0 << 97 << int('A') << "A";
}

void TestFlexGrid::keyEvents()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(int, shift);
    QFETCH(int, keyAscii);
    QFETCH(int, replaceAscii);
    QFETCH(QString, editorText);

    FlexGridView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setCols(2);
    grid.addItem("x\ty");
    grid.setEditable(FlexGrid::EditMode::Keyboard);
    grid.setRow(1);
    grid.setCol(1);

    QList<int> downs;
    QList<int> presses;
    connect(&view, &FlexGridView::keyDown, this,
            [&](int& code, int shiftMask) { downs << code << shiftMask; });
    connect(&view, &FlexGridView::keyPress, this, [&](int& ascii) {
        presses << ascii;
        ascii = replaceAscii;
    });

    // A Click sends a press and a release carrying the given text, so keyPress sees the character
    // that the text holds.
    QTest::sendKeyEvent(QTest::Click, &view, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));

    // A modifier arrives as a key of its own first; the last key down is the one pressed.
    QCOMPARE(downs.mid(downs.size() - 2), (QList<int>{keyCode, shift}));
    QCOMPARE(presses, keyAscii < 0 ? QList<int>{} : QList<int>{keyAscii});
    auto* editor = view.findChild<QLineEdit*>();
    QCOMPARE(editor ? editor->text() : QString("-"), editorText);
}

void TestFlexGrid::mouseEvents()
{
    FlexGridView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    // Row 1 holds 麵包 in column 0 and row 2 holds 許願蛋糕 in column 1, under the heading set by the
    // format string.
    grid.setFormatString("類別|產品名稱");
    grid.addItem("麵包\t");
    grid.addItem("\t許願蛋糕");
    int clicks = 0;
    int doubleClicks = 0;
    connect(&view, &FlexGridView::click, this, [&] { ++clicks; });
    connect(&view, &FlexGridView::dblClick, this, [&] { ++doubleClicks; });

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCenter(view, 2, 1));
    QCOMPARE(clicks, 1);
    // mouseRow and mouseCol report grid coordinates with the heading counted, so the second data
    // row reads 2.
    QCOMPARE(view.mouseRow(), 2);
    QCOMPARE(view.mouseCol(), 1);
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 1);

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellCenter(view, 1, 0));
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(view.mouseRow(), 1);
    QCOMPARE(grid.row(), 1);

    const QHeaderView* heading = view.horizontalHeader();
    // Five pixels past the start of section 1, half way down the header, lands inside the heading
    // cell of column 1.
    const QPoint headingCell(heading->sectionViewportPosition(1) + 5, heading->height() / 2);
    QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, headingCell);
    // A heading click reports row 0 but leaves the current row where the double click put it.
    QCOMPARE(view.mouseRow(), 0);
    QCOMPARE(view.mouseCol(), 1);
    QCOMPARE(grid.row(), 1);
}

void TestFlexGrid::cursorAndTopRowFollowTheView()
{
    FlexGridView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    // The layout gives 65 rows under the heading: S1 at rows 1 and 5 with three I2 rows between
    // them, then sixty I2 rows, 6 to 65, enough to scroll.
    buildOutline(grid, "S1 I2 I2 I2 S1 " + QString("I2 ").repeated(60));

    grid.setRow(30);
    grid.setCol(1);
    QCOMPARE(view.currentIndex(), grid.cellIndex(30, 1));

    grid.setTopRow(20);
    // rowAt(0) is the view row under the top pixel; adding fixedRows() converts it to a grid row.
    QCOMPARE(view.rowAt(0) + grid.fixedRows(), 20);

    // With a type folded the rows above the top row are fewer, yet the top row stays.
    grid.setCollapsed(1, true);
    grid.setTopRow(40);
    QCOMPARE(view.rowAt(0) + grid.fixedRows(), 40);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 3);
    // Moving the bar by 3 moves the top row by 3 grid rows, from 40 to 43, in this setup.
    QCOMPARE(grid.topRow(), 43);

    // A fill with redraw off keeps the cursor and the top row the program set.
    grid.setRedraw(false);
    grid.addItem("I2");
    grid.setTopRow(10);
    grid.setRow(12);
    grid.setRedraw(true);
    // Both the model's topRow() and the view show row 10 after the reset, and the current index
    // follows grid row 12, column 1.
    QCOMPARE(grid.topRow(), 10);
    QCOMPARE(view.rowAt(0) + grid.fixedRows(), 10);
    QCOMPARE(view.currentIndex(), grid.cellIndex(12, 1));
}

void TestFlexGrid::redrawOffFillsWithOneReset()
{
    FlexGrid grid;
    grid.setCols(20);
    // Spies on the grid's own model signals. While redraw is off, neither inserts nor data changes
    // are announced, and turning redraw on sends a single reset.
    QSignalSpy inserted(&grid, &FlexGrid::rowsInserted);
    QSignalSpy changed(&grid, &FlexGrid::dataChanged);
    QSignalSpy resets(&grid, &FlexGrid::modelReset);

    grid.setRedraw(false);
    // Each of the 5000 passes adds a row and then sets column 19, two changes that would each
    // signal with redraw on.
    for (int r = 0; r < 5000; ++r) {
        grid.addItem(QString("%1\tb\tc").arg(r));
        grid.setTextMatrix(grid.rows() - 1, 19, "q");
    }
    // No reset comes during the fill; it waits for setRedraw(true).
    QCOMPARE(resets.size(), 0);
    grid.setRedraw(true);

    QCOMPARE(inserted.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid.rowCount(), 5000);
    // Row 0 is the heading, so the 5000th added row, with text "4999", is grid row 5000.
    QCOMPARE(grid.textMatrix(5000, 0), QString("4999"));

    // With redraw on every change is told as it happens.
    grid.addItem("x");
    grid.setTextMatrix(1, 1, "y");
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(resets.size(), 1);
}

void TestFlexGrid::redrawOffViewPaintsOnceAtTheEnd()
{
    FlexGridView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FlexGrid& grid = view.grid();
    grid.setCols(20);
    PaintCounter counter(view.viewport());
    // Runs the first paints before the counter is zeroed, so only paints during and after the fill
    // are counted.
    QCoreApplication::processEvents();
    counter.paints = 0;

    grid.setRedraw(false);
    for (int r = 0; r < 5000; ++r) {
        grid.addItem(QString("%1\tb").arg(r));
        // Runs the event loop every 500 rows, giving the view chances to paint that must stay
        // unused while redraw is off.
        if (r % 500 == 0)
            QCoreApplication::processEvents();
    }
    QCOMPARE(counter.paints, 0);

    grid.setRedraw(true);
    // QTRY_VERIFY waits for the repaint that follows setRedraw(true).
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(view.model()->rowCount(), 5000);
    // The vertical header count shows that the view has taken in all 5000 rows, not just the
    // visible ones.
    QCOMPARE(view.verticalHeader()->count(), 5000);
    QCOMPARE(view.model()->data(view.model()->index(4999, 0)).toString(), QString("4999"));
}

// Builds main(), which creates the application object the widget tests need and runs every private
// slot of TestFlexGrid.
QTEST_MAIN(TestFlexGrid)
#include "tst_flexgrid.moc"
