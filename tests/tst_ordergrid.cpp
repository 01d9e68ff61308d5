/*
 * Drives the order page of the main window through its grid, keys, buttons and date box, and
 * checks what reaches the grid cells, the status line, the clerk's prompts and the saved order
 * file. The catalogue comes from one of two sources: a PostgreSQL database, whose one catalogue
 * statement is recorded and compared word for word, or the MenuItem.txt file read in remote mode.
 * OrderWindow builds a sandboxed window on a generated product file, so every case can name fixed
 * cells: type rows 1 and 17, products on rows 2-16 and 18-32, the total in column 10 and the
 * batches in 11-13. Each test slot runs between init and cleanup. These reset the global
 * connection and install a fresh ScriptedClerk, whose queued answers reply to message boxes and
 * date pickers and whose recorded calls show which questions were asked.
 */
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "order/OrderTotalsRow.h"
#include "platform/AnsiCodec.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/OrderPageFixture.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using platform::FlexGrid;
using platform::FlexGridView;

using testsupport::cellEditor;
using testsupport::control;
using testsupport::typeEntry;

namespace {

// Column of the row total. Batch quantity columns follow it from 11, so three batches sit in 11,
// 12 and 13. With two batches the grid has 1 type column + 9 catalogue fields + 1 total + 2
// batches = 13 columns.
constexpr int TotalCol = 10;
// Put into the status panel before an action, so an expected empty status line proves the action
// cleared the line rather than never writing to it.
const QString OldMessage = QStringLiteral("舊訊息");

// MenuItem.txt as the product download leaves it: a heading line, then one product a line.
void writeMenuItemFile(const QString& path, const QList<QStringList>& products)
{
    const QStringList headings{u"TypeNo"_qs, u"TypeName"_qs, u"ItemNo"_qs,   u"ItemName"_qs, u"Price1Cap"_qs,
                               u"Price1"_qs, u"KPType"_qs,   u"ItemType"_qs, u"ItemCode"_qs};
    // A FlexGrid does the writing: row 0 takes the headings cell by cell, and each product, joined
    // by tabs, is appended as a row, so saveGrid writes the heading line and then one line per
    // product.
    FlexGrid file;
    file.setCols(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        file.setTextMatrix(0, c, headings[c]);
    for (const QStringList& product : products)
        file.addItem(product.join(u'\t'));
    // On failure QVERIFY records it and returns from this helper only; the calling slot goes on.
    QVERIFY(file.saveGrid(path).ok());
}

bool isTypeRow(const FlexGrid& grid, int row)
{
    // A row counts as a type row only when its row data reads "T". rowFormProblem requires item
    // rows to carry no row data at all.
    return grid.rowData(row).toString() == u"T";
}

// The order grid as lines: "T <name>" for a type row, the nine catalogue fields of an item
// row joined by "|".
QStringList gridLines(const FlexGrid& grid)
{
    QStringList lines;
    // Starts below the fixed heading rows, so the heading never shows up among the lines.
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (isTypeRow(grid, row)) {
            lines << u"T " + grid.textMatrix(row, 0);
            continue;
        }
        QStringList fields;
        // Columns 1 to 9 hold the catalogue fields in the order of the file headings. Column 0 and
        // the total and batch columns from TotalCol on are left out, so a line holds only what the
        // catalogue supplied.
        for (int c = 1; c <= 9; ++c)
            fields << grid.textMatrix(row, c);
        lines << fields.join(u'|');
    }
    return lines;
}

// The first row that is not shaped as a freshly loaded type or item row; "" when all are.
QString rowFormProblem(const FlexGrid& grid)
{
    // Every column of a type row, hidden ones included, must have exactly this colour, since the
    // loop below walks all of cols().
    const QColor cyan(0, 255, 255);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        const auto problem = [row](const char* what) {
            return u"row "_qs + QString::number(row) + u": " + QLatin1String(what);
        };
        // Checked before the row kind: any folded row fails, since a fresh load leaves every type
        // open.
        if (grid.isRowOutlineHidden(row))
            return problem("folded");
        if (isTypeRow(grid, row)) {
            if (!grid.isSubtotal(row) || grid.rowOutlineLevel(row) != 1)
                return problem("type row not a level-1 subtotal");
            for (int c = 0; c < grid.cols(); ++c) {
                if (grid.cellBackColor(row, c) != cyan)
                    return problem("type row not cyan throughout");
                if (c > 0 && !grid.textMatrix(row, c).isEmpty())
                    return problem("type row holds more than its name");
            }
            continue;
        }
        // An item row must be an outline leaf at level 2 under its level-1 type subtotal.
        if (grid.isSubtotal(row) || grid.rowOutlineLevel(row) != 2)
            return problem("item row not at level 2");
        // Row data or a background colour in column 0 counts as a mark that only type rows may
        // carry.
        if (!grid.rowData(row).toString().isEmpty() || grid.cellBackColor(row, 0).isValid())
            return problem("item row marked");
        if (!grid.textMatrix(row, 0).isEmpty())
            return problem("item row holds a type name");
        // Runs from TotalCol to the last column, so the total and every batch cell must be empty;
        // a quantity left over from before the load would show here.
        for (int c = TotalCol; c < grid.cols(); ++c) {
            if (!grid.textMatrix(row, c).isEmpty())
                return problem("quantity not empty");
        }
    }
    // An empty string, compared by the callers with QString(), means every row passed.
    return {};
}

demostore::MenuItemRow product(int typeNo, int itemNo, const QString& name, double price,
                               const QString& kpType)
{
    // All three prices take the same value and the item type is always "01". The item code packs
    // both numbers: type 3, item 10 gives 3010; type 899, item 1 gives 899001.
    return {
        typeNo, itemNo, name, price, price, price, kpType, u"01"_qs, QString::number(typeNo * 1000 + itemNo)};
}

// Products on each side of every filter of the catalogue statement.
demostore::StoreContent filterCatalogue()
{
    demostore::StoreContent content;
    const auto type = [](int typeNo, const QString& name, const QString& cap) {
        return demostore::MenuTypeRow{typeNo, name, cap, QString(), QString(), QString()};
    };
    // Types 1 and 2 share a name, and so does type 8. The expected lines show one type row
    // covering types 1 and 2, which follow each other, but a new one for type 8, which comes after
    // other names.
    content.types = {type(1, u"麵包"_qs, u"售價"_qs),   type(2, u"麵包"_qs, u"特價"_qs),
                     type(3, u"蛋糕"_qs, u"售價"_qs),   type(4, u"飲料"_qs, u"杯價"_qs),
                     type(6, u"外送"_qs, u"售價"_qs),   type(8, u"麵包"_qs, u"售價"_qs),
                     type(899, u"季節"_qs, u"售價"_qs), type(900, u"贈品"_qs, u"售價"_qs)};
    // Each filter has a product that only it removes: item 900 and type 900 for the number limits,
    // price -5 for the price, KPType "", NI and DO, K1 and K2, R2, and B1, B2 and B3 for
    // department B. Item 899 and price 0 sit just inside the limits and stay. Type 4 loses its
    // only product to the K rule, so it gets no type row.
    content.items = {
        product(1, 1, u"紅豆麵包"_qs, 25, u"A1"_qs),    product(1, 2, u"菠蘿麵包"_qs, 20, u"B1"_qs),
        product(1, 3, u"折扣"_qs, -5, u"A1"_qs),        product(1, 899, u"試吃"_qs, 0, u"A1"_qs),
        product(1, 900, u"樣品"_qs, 10, u"A1"_qs),      product(2, 4, u"肉鬆麵包"_qs, 30.5, u"A2"_qs),
        product(3, 5, u"廚房蛋糕"_qs, 50, u"K1"_qs),    product(3, 6, u"外場蛋糕"_qs, 50, u"R2"_qs),
        product(3, 7, u"停售蛋糕"_qs, 50, u"NI"_qs),    product(3, 8, u"不訂蛋糕"_qs, 50, u"DO"_qs),
        product(3, 9, u"無部門蛋糕"_qs, 50, u""_qs),    product(3, 10, u"起司蛋糕"_qs, 60, u"B2"_qs),
        product(3, 11, u"巧克力蛋糕"_qs, 65, u"C1"_qs), product(4, 1, u"奶茶"_qs, 35, u"K2"_qs),
        product(6, 1, u"外送餐盒"_qs, 80, u"B3"_qs),    product(8, 1, u"法國麵包"_qs, 45, u"A1"_qs),
        product(899, 1, u"月餅"_qs, 60, u"A1"_qs),      product(900, 1, u"贈品袋"_qs, 0, u"A1"_qs)};
    return content;
}

QString catalogueStatement(bool withoutDepartmentB)
{
    // Compared character for character, spacing included, with what the connection reports, so any
    // change to the statement's text must be made here too. The department B clause goes between
    // the K and the R clauses.
    return u"Select t.TypeNo ,t.TypeName , m.ItemNo ,m.ItemName ,  t.Price1Cap , m.Price1 ,  m.KPType , "
           u"m.ItemType , m.ItemCode From MenuType t  Left join MenuItem m on t.typeno = m.typeno  Where "
           u"t.TypeNo < 900 and m.ItemNo < 900    and m.Price1 >= 0    and m.KPtype <> ''    and m.KPtype <> "
           u"'NI'    and m.KPtype <> 'DO'    and left(m.KPtype, 1) <> 'K' "_qs +
           (withoutDepartmentB ? u"   and left(m.KPtype, 1) <> 'B' "_qs : QString()) +
           u"   and left(m.KPtype, 1) <> 'R' "_qs + u" Order by t.TypeNo , m.ItemNo "_qs;
}

// The main window started in remote mode on two product types of fifteen products and three
// batches, shown offscreen. Rows: 1 type, 2-16 products, 17 type, 18-32 products.
class OrderWindow {
public:
    // Grid row of the last product of the second type.
    static constexpr int LastRow = 32;
    // Column of the third and last batch.
    static constexpr int LastCol = 13;

    OrderWindow()
    {
        // Two types of fifteen products, all priced 30 in department A1. A name carries t*100+i,
        // so type 2, item 7 is 產品207, on row 17 + 7 = 24.
        QList<QStringList> products;
        for (int t = 1; t <= 2; ++t) {
            for (int i = 1; i <= 15; ++i)
                products << QStringList{QString::number(t), t == 1 ? u"麵包"_qs : u"蛋糕"_qs,
                                        QString::number(i), u"產品"_qs + QString::number(t * 100 + i),
                                        u"售價"_qs,         u"30"_qs,
                                        u"A1"_qs,           u"01"_qs,
                                        QString()};
        }
        writeMenuItemFile(sandbox.path(u"MenuItem.txt"_qs), products);
        // Three batches give batch columns 11 to 13. The store ID turns up in saved file names
        // such as 240102SA01.txt.
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"3"_qs);
        sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"A01"_qs);
        // No connection is open after init, so the grid is loaded from the MenuItem.txt just
        // written.
        window.InitFrom();
        window.show();
    }

    FlexGridView& view() { return control<FlexGridView>(window, u"fgOrder"_qs); }
    FlexGrid& grid() { return testsupport::grid(window, u"fgOrder"_qs); }
    // Moves the current cell on the grid itself, not through the view's keys or mouse, so no
    // editor opens.
    void goTo(int row, int col)
    {
        grid().setRow(row);
        grid().setCol(col);
    }
    // Lists the hidden rows by grid row number. View section n is grid row n + 1, since the fixed
    // heading row is not a view section: folding type row 1 hides sections 1-15, listed as rows
    // 2-16.
    QStringList hiddenSections() const
    {
        QStringList hidden;
        const FlexGridView& fgOrder = control<FlexGridView>(window, u"fgOrder"_qs);
        for (int section = 0; section < fgOrder.model()->rowCount(); ++section) {
            if (fgOrder.isRowHidden(section))
                hidden << QString::number(section + 1);
        }
        return hidden;
    }

    // Declared before the window, so it exists while the window is built and, members being
    // destroyed in reverse order, still exists while the window is torn down.
    testsupport::ProgramSandbox sandbox;
    app::fmZOZE window;
};

// Both ends are included: rowNumbers(2, 16) gives the fifteen product rows of the first type.
QStringList rowNumbers(int first, int last)
{
    QStringList rows;
    for (int row = first; row <= last; ++row)
        rows << QString::number(row);
    return rows;
}

// Records the keys that reach a widget.
class KeyRecorder : public QObject {
public:
    // One entry per key press seen, as key sequence text such as "F1" or "Alt+Down".
    QStringList keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keys << QKeySequence(key->keyCombination()).toString();
        }
        // Passes the event on unfiltered, so every recorded key still reaches the watched widget.
        return QObject::eventFilter(watched, event);
    }
};

// Sends a key as the clerk types it: to whatever has the focus in the window at that moment.
void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus widget is looked up for each key, since a key can move the focus, for example from
    // the grid into a cell editor or the find box.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
    // The editor hands its entry over once the key has been through it.
    QCoreApplication::processEvents();
}

void typeText(QWidget& window, const QString& text)
{
    for (const QChar c : text) {
        // Looked up again for each character, since the first digit can open a cell editor that
        // must take the rest.
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, c.toLatin1());
    }
}

} // namespace

class TestOrderGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Dropped before each slot so that no connection carries from one slot into the next; the
        // remote cases need DBConnected() to be false.
        db::gConn.reset();
        // A new clerk for every slot, so the queued answers and recorded calls start empty.
        m_clerk = std::make_unique<ScriptedClerk>();
        common::setClerk(m_clerk.get());
    }
    void cleanup()
    {
        db::gConn.reset();
        m_clerk.reset();
    }

    void inStoreListsOrderableProducts_data();
    void inStoreListsOrderableProducts();
    void remoteReadsTheProductFile_data();
    void remoteReadsTheProductFile();

    void onlyBatchCellsOfProductsOpen_data();
    void onlyBatchCellsOfProductsOpen();
    void batchEntriesKeepTheTotal_data();
    void batchEntriesKeepTheTotal();
    void enterWalksLikeADataSheet_data();
    void enterWalksLikeADataSheet();
    void f1SendsAltDown();
    void doubleClickFoldsTypeRows_data();
    void doubleClickFoldsTypeRows();
    void foldAllBox();
    void clearReloadsTheCatalogue();
    void replacingTypedEntriesAsksFirst_data();
    void replacingTypedEntriesAsksFirst();
    void refusedEntryGoesWhenTheFocusLeaves();
    void columnOfQuantitiesTypedWithKeysOnly();
    void tabWalksTheBatches_data();
    void tabWalksTheBatches();
    void endingWithUnsavedEntriesAsksOnce_data();
    void endingWithUnsavedEntriesAsksOnce();
    void findsProductsByKeys_data();
    void findsProductsByKeys();
    void undoTakesBackEdits();
    void undoTakesBackACopiedOrder();
    void keyboardFromStartUpToTheFirstCell();
    void dateBoxKeysStepADay_data();
    void dateBoxKeysStepADay();
    void totalsRowSumsTheBatches();
    void typeNamesAndProductNamesShowWhole();
    void pageChangeClearsTheStatusLine();

private:
    std::unique_ptr<ScriptedClerk> m_clerk;
};

void TestOrderGrid::inStoreListsOrderableProducts_data()
{
    QTest::addColumn<bool>("withoutDepartmentB");
    QTest::addColumn<QStringList>("lines");

    // Prices print as given: 30.5 stays 30.5. Item 899 at price 0 passes, since only item numbers
    // from 900 and negative prices are cut.
    QTest::newRow("every department") << false
                                      << QStringList{u"T 麵包"_qs,
                                                     u"1|麵包|1|紅豆麵包|售價|25|A1|01|1001"_qs,
                                                     u"1|麵包|2|菠蘿麵包|售價|20|B1|01|1002"_qs,
                                                     u"1|麵包|899|試吃|售價|0|A1|01|1899"_qs,
                                                     u"2|麵包|4|肉鬆麵包|特價|30.5|A2|01|2004"_qs,
                                                     u"T 蛋糕"_qs,
                                                     u"3|蛋糕|10|起司蛋糕|售價|60|B2|01|3010"_qs,
                                                     u"3|蛋糕|11|巧克力蛋糕|售價|65|C1|01|3011"_qs,
                                                     u"T 外送"_qs,
                                                     u"6|外送|1|外送餐盒|售價|80|B3|01|6001"_qs,
                                                     u"T 麵包"_qs,
                                                     u"8|麵包|1|法國麵包|售價|45|A1|01|8001"_qs,
                                                     u"T 季節"_qs,
                                                     u"899|季節|1|月餅|售價|60|A1|01|899001"_qs};
    // Dropping department B removes the B1, B2 and B3 products, and with B3 the whole 外送 type,
    // which had no other product.
    QTest::newRow("without department B") << true
                                          << QStringList{u"T 麵包"_qs,
                                                         u"1|麵包|1|紅豆麵包|售價|25|A1|01|1001"_qs,
                                                         u"1|麵包|899|試吃|售價|0|A1|01|1899"_qs,
                                                         u"2|麵包|4|肉鬆麵包|特價|30.5|A2|01|2004"_qs,
                                                         u"T 蛋糕"_qs,
                                                         u"3|蛋糕|11|巧克力蛋糕|售價|65|C1|01|3011"_qs,
                                                         u"T 麵包"_qs,
                                                         u"8|麵包|1|法國麵包|售價|45|A1|01|8001"_qs,
                                                         u"T 季節"_qs,
                                                         u"899|季節|1|月餅|售價|60|A1|01|899001"_qs};
}

void TestOrderGrid::inStoreListsOrderableProducts()
{
    QFETCH(bool, withoutDepartmentB);
    QFETCH(QStringList, lines);
    ZOZE_REQUIRE_POSTGRES();
    testsupport::ProgramSandbox sandbox;
    demostore::PgTestDatabase database(*demostore::PgServer::fromEnvironment());
    {
        // The setup connection lives only inside this block, so tables and seed rows are written
        // and that connection is gone before the program opens its own.
        platform::Db setup;
        setup.open(database.connectionString(), 10);
        demostore::createTables(setup, demostore::Dialect::PostgreSQL);
        demostore::seed(setup, filterCatalogue(), {});
    }
    QVERIFY(db::basADODB::ConnectADO(database.connectionString(), db::gConn));
    db::basADODB::SetDBType();
    QStringList statements;
    // Every statement run on the global connection is recorded, so the comparison below also
    // proves LoadItem runs exactly one.
    db::gConn->setStatementObserver([&](const QString& sql) { statements << sql; });

    testsupport::OrderPageFixture store(2, true);
    store.page.chkNoKPTypeB->setChecked(withoutDepartmentB);
    store.grid().addItem(u"\t9\t舊\t9\t舊的產品"_qs); // a stale row goes
    // The expected lines leave no room for the stale row, so the load replaces whatever rows the
    // grid held.
    order::LoadItem(store.page);

    const FlexGrid& grid = store.grid();
    QCOMPARE(statements, QStringList{catalogueStatement(withoutDepartmentB)});
    QCOMPARE(gridLines(grid), lines);
    QCOMPARE(rowFormProblem(grid), QString());
    // Two batches: 1 + 9 + 1 + 2 = 13 columns.
    QCOMPARE(grid.cols(), 13);
    // A load with nothing typed asks the clerk nothing.
    QVERIFY(m_clerk->calls().isEmpty());
}

void TestOrderGrid::remoteReadsTheProductFile_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QList<QStringList>>("products");
    QTest::addColumn<bool>("withoutDepartmentB");
    QTest::addColumn<QByteArray>("fileHolds");
    QTest::addColumn<QStringList>("lines");

    // Remote mode takes the file as it is: no filter but department B.
    const QList<QStringList> products{
        {"1", "麵包", "1", "紅豆麵包", "售價", "25", "A1", "01", "P1"},
        {"1", "麵包", "2", "菠蘿麵包", "售價", "20", "B1", "01", "P2"},
        {"2", "麵包", "3", "廚房麵包", "售價", "-5", "K1", "01", "P3"},
        {"900", "贈品", "900", "贈品袋", "售價", "0", "NI", "03", ""},
        {"3", "禮盒", "1", "外送禮盒", "售價", "80", "B2", "02", "G1"},
    };
    const QStringList everything{u"T 麵包"_qs,
                                 u"1|麵包|1|紅豆麵包|售價|25|A1|01|P1"_qs,
                                 u"1|麵包|2|菠蘿麵包|售價|20|B1|01|P2"_qs,
                                 u"2|麵包|3|廚房麵包|售價|-5|K1|01|P3"_qs,
                                 u"T 贈品"_qs,
                                 u"900|贈品|900|贈品袋|售價|0|NI|03|"_qs,
                                 u"T 禮盒"_qs,
                                 u"3|禮盒|1|外送禮盒|售價|80|B2|02|G1"_qs};

    // A missing file and a file of the heading line alone both leave no rows under the heading. An
    // empty fileHolds makes the byte check below pass on any content.
    QTest::newRow("no file") << false << QList<QStringList>{} << false << QByteArray() << QStringList{};
    QTest::newRow("heading line only")
        << true << QList<QStringList>{} << false << QByteArray() << QStringList{};
    QTest::newRow("every product as it is") << true << products << false << QByteArray() << everything;
    QTest::newRow("department B dropped")
        << true << products << true << QByteArray()
        << QStringList{u"T 麵包"_qs, everything[1], everything[3], u"T 贈品"_qs, everything[5]};
    // The writer must put these two bytes into the file; the second is 0x5C, the code of the
    // backslash. The expected lines show the text read back unchanged, beside a real backslash in
    // the price caption.
    QTest::newRow("big5 with trail byte 0x5C")
        << true << QList<QStringList>{{"5", "許願", "1", "功夫餅", "價\\", "12", "A1", "01", "許"}} << false
        << QByteArray("\xB3\x5C") << QStringList{u"T 許願"_qs, u"5|許願|1|功夫餅|價\\|12|A1|01|許"_qs};
}

void TestOrderGrid::remoteReadsTheProductFile()
{
    QFETCH(bool, fileExists);
    QFETCH(QList<QStringList>, products);
    QFETCH(bool, withoutDepartmentB);
    QFETCH(QByteArray, fileHolds);
    QFETCH(QStringList, lines);

    testsupport::ProgramSandbox sandbox;
    if (fileExists)
        writeMenuItemFile(sandbox.path(u"MenuItem.txt"_qs), products);
    // Checked on the file as written, before the window reads it.
    QVERIFY(sandbox.readFile(u"MenuItem.txt"_qs).contains(fileHolds));
    sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"2"_qs);
    sandbox.setSetting(u"RU35"_qs, u"ZOZE"_qs, u"StoreID"_qs, u"A01"_qs);
    // The department B box is restored from this saved setting, stored as Y or N, and the checkbox
    // assertion below confirms it.
    sandbox.setSetting(u"VE3"_qs, u"JV0401"_qs, u"chkNoKPTypeB"_qs, withoutDepartmentB ? u"Y"_qs : u"N"_qs);
    app::fmZOZE window;
    window.InitFrom();

    // With no database, the grid can only have come from the file.
    QVERIFY(!window.DBConnected());
    QCOMPARE(control<QCheckBox>(window, u"chkNoKPTypeB"_qs).isChecked(), withoutDepartmentB);
    const FlexGrid& grid = testsupport::grid(window, u"fgOrder"_qs);
    QCOMPARE(gridLines(grid), lines);
    QCOMPARE(rowFormProblem(grid), QString());
    QCOMPARE(grid.cols(), 13);
    QCOMPARE(grid.textMatrix(0, 4), u"產品名稱"_qs); // the file's heading line stays out of the grid
    QVERIFY(m_clerk->calls().isEmpty());
}

void TestOrderGrid::onlyBatchCellsOfProductsOpen_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("status");

    QTest::newRow("batch cell of a product") << 2 << 11 << true << QString();
    QTest::newRow("last batch cell of a product") << 32 << 13 << true << QString();
    // Type rows refuse a key silently and still clear the old message. Non-batch cells of a
    // product row show the refusal text.
    QTest::newRow("batch cell of a type row") << 1 << 11 << false << QString();
    QTest::newRow("name of a type row") << 17 << 0 << false << QString();
    QTest::newRow("total") << 2 << 10 << false << u"不可輸入"_qs;
    QTest::newRow("product name") << 2 << 4 << false << u"不可輸入"_qs;
    QTest::newRow("type column of a product") << 2 << 0 << false << u"不可輸入"_qs;
}

void TestOrderGrid::onlyBatchCellsOfProductsOpen()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, opens);
    QFETCH(QString, status);

    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.goTo(row, col);
    const QString before = w.grid().textMatrix(row, col);
    control<platform::ElasticPanel>(w.window, u"elaMsg"_qs).setCaption(OldMessage);
    // Sent to the view as a typed digit, which opens an editor only on an editable cell.
    QTest::keyClick(&w.view(), '5');

    QCOMPARE(cellEditor(w.view()) != nullptr, opens);
    QCOMPARE(testsupport::statusLine(w.window), status);
    // Escape drops the typed 5, so the cell must read as before whether or not an editor opened.
    if (opens)
        QTest::keyClick(cellEditor(w.view()), Qt::Key_Escape);
    QCOMPARE(w.grid().textMatrix(row, col), before);
}

void TestOrderGrid::batchEntriesKeepTheTotal_data()
{
    QTest::addColumn<QList<int>>("cols");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("hiddenCol"); // holds 7 and is hidden before the entries; -1: none
    QTest::addColumn<QStringList>("batchCells");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("status");

    const QString notNumber = u"必需為數字"_qs;
    // Each entry is typed into cols[i] of row 3 with typeEntry, one after another.
    QTest::newRow("3 and 2 make 5") << QList<int>{11, 12} << QStringList{"3", "2"} << -1
                                    << QStringList{"3", "2", ""} << "5"
                                    << "";
    // Clearing both cells leaves a computed total of 0. A row never given an accepted entry keeps
    // its empty total, as the refused cases show.
    QTest::newRow("clearing both gives 0")
        << QList<int>{11, 12, 11, 12} << QStringList{"3", "2", "", ""} << -1 << QStringList{"", "", ""} << "0"
        << "";
    QTest::newRow("last batch counts")
        << QList<int>{11, 13} << QStringList{"3", "10"} << -1 << QStringList{"3", "", "10"} << "13"
        << "";
    // The cell keeps the text as typed, 2.0, while the total is written as 2.
    QTest::newRow("whole number with a point")
        << QList<int>{11} << QStringList{"2.0"} << -1 << QStringList{"2.0", "", ""} << "2"
        << "";
    // The order tables keep whole quantities: a fraction would be stored rounded beside an
    // amount that is not.
    QTest::newRow("fraction is refused") << QList<int>{11, 12} << QStringList{"3", "1.5"} << -1
                                         << QStringList{"3", "", ""} << "3" << u"數量必需為整數"_qs;
    // -.5 parses as a number but not a whole one, so it gets the whole-number message, not the
    // not-a-number one.
    QTest::newRow("negative fraction is refused") << QList<int>{11} << QStringList{"-.5"} << -1
                                                  << QStringList{"", "", ""} << "" << u"數量必需為整數"_qs;
    // The blank stays in the cell as typed, and the total still reads 4.
    QTest::newRow("trailing blank") << QList<int>{11} << QStringList{"4 "} << -1 << QStringList{"4 ", "", ""}
                                    << "4"
                                    << "";
    // Column 12 is given 7 and hidden before typing. A total of 3 shows a hidden batch is left out
    // of the sum.
    QTest::newRow("hidden batch does not count")
        << QList<int>{11} << QStringList{"3"} << 12 << QStringList{"3", "7", ""} << "3"
        << "";
    QTest::newRow("letters are refused")
        << QList<int>{11} << QStringList{"abc"} << -1 << QStringList{"", "", ""} << "" << notNumber;
    QTest::newRow("number with letters is refused")
        << QList<int>{11, 12} << QStringList{"3", "2x"} << -1 << QStringList{"3", "", ""} << "3" << notNumber;
}

void TestOrderGrid::batchEntriesKeepTheTotal()
{
    QFETCH(QList<int>, cols);
    QFETCH(QStringList, entries);
    QFETCH(int, hiddenCol);
    QFETCH(QStringList, batchCells);
    QFETCH(QString, total);
    QFETCH(QString, status);

    constexpr int row = 3;
    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // hiddenCol is -1 for none, so only a real column takes the 7.
    if (hiddenCol > 0) {
        w.grid().setTextMatrix(row, hiddenCol, u"7"_qs);
        w.grid().setColHidden(hiddenCol, true);
    }
    control<platform::ElasticPanel>(w.window, u"elaMsg"_qs).setCaption(OldMessage);
    for (int i = 0; i < cols.size(); ++i) {
        w.goTo(row, cols[i]);
        typeEntry(w.view(), entries[i]);
    }

    const bool refused = !status.isEmpty();
    // The Enter that takes an entry in walks on to the next product; a refused one stays.
    QCOMPARE(w.grid().row(), refused ? row : row + 1);
    QCOMPARE(w.view().isEditing(), refused); // a refused entry stays in its editor
    QCOMPARE(testsupport::statusLine(w.window), status);
    QCOMPARE(w.grid().textMatrix(row, TotalCol), total);
    QStringList cells;
    for (int c = 11; c <= 13; ++c)
        cells << w.grid().textMatrix(row, c);
    QCOMPARE(cells, batchCells);
    // Row 4's total stays empty, so the sum is written only on the edited row.
    QCOMPARE(w.grid().textMatrix(row + 1, TotalCol), QString()); // the other rows keep theirs
}

void TestOrderGrid::enterWalksLikeADataSheet_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("topRow"); // -1: left as it was

    const int last = OrderWindow::LastRow;
    QTest::newRow("next product") << 2 << 11 << 3 << 11 << -1;
    // Row 17 is a type row, so Enter from 16 lands on 18. The top row then becomes 18 - 10 = 8,
    // leaving ten rows above the current one, as 26 - 10 = 16 shows in the next case.
    QTest::newRow("over a type row") << 16 << 11 << 18 << 11 << 8;
    QTest::newRow("keeps ten rows above") << 25 << 12 << 26 << 12 << 16;
    QTest::newRow("from a type row") << 17 << 12 << 18 << 12 << 8;
    // Enter on the last product wraps to the first product of the next batch column, row 2, and
    // scrolls back to top row 1.
    QTest::newRow("last row to the next batch") << last << 11 << 2 << 12 << 1;
    QTest::newRow("last row of the last batch stays")
        << last << OrderWindow::LastCol << last << OrderWindow::LastCol << -1;
}

void TestOrderGrid::enterWalksLikeADataSheet()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, toRow);
    QFETCH(int, toCol);
    QFETCH(int, topRow);

    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.goTo(row, col);
    const int topBefore = w.grid().topRow();
    QTest::keyClick(&w.view(), Qt::Key_Return);

    QCOMPARE(w.grid().row(), toRow);
    QCOMPARE(w.grid().col(), toCol);
    // The view's current index must follow the grid's cell, so keys typed next land on the cell
    // the grid reports.
    QCOMPARE(w.view().currentIndex(), w.grid().cellIndex(toRow, toCol));
    // A topRow of -1 means Enter must not scroll.
    QCOMPARE(w.grid().topRow(), topRow < 0 ? topBefore : topRow);
    QVERIFY(!w.view().isEditing()); // Enter opens no editor
}

void TestOrderGrid::f1SendsAltDown()
{
    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.goTo(2, 11);
    KeyRecorder recorder;
    w.view().installEventFilter(&recorder);
    QTest::keyClick(&w.view(), Qt::Key_F1);
    // F1 is recorded first and the Alt+Down it turns into after it, both passing through the
    // view's filter.
    QCOMPARE(recorder.keys, (QStringList{u"F1"_qs, u"Alt+Down"_qs}));
    QVERIFY(w.view().isEditing()); // F1 opens the batch cell's editor
    QCOMPARE(w.grid().row(), 2);
}

void TestOrderGrid::doubleClickFoldsTypeRows_data()
{
    QTest::addColumn<QList<int>>("clickedRows");
    QTest::addColumn<QStringList>("hiddenRows");

    QTest::newRow("type row folds its products") << QList<int>{1} << rowNumbers(2, 16);
    QTest::newRow("second type row") << QList<int>{17} << rowNumbers(18, 32);
    QTest::newRow("twice unfolds") << QList<int>{1, 1} << QStringList{};
    QTest::newRow("both types") << QList<int>{1, 17} << rowNumbers(2, 16) + rowNumbers(18, 32);
    QTest::newRow("product row does nothing") << QList<int>{2} << QStringList{};
}

void TestOrderGrid::doubleClickFoldsTypeRows()
{
    QFETCH(QList<int>, clickedRows);
    QFETCH(QStringList, hiddenRows);

    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    control<platform::ElasticPanel>(w.window, u"elaMsg"_qs).setCaption(OldMessage);
    for (int row : clickedRows) {
        // Found through the view's geometry, which is why the window must be exposed and laid out
        // first.
        const QRect cell = w.view().visualRect(w.grid().cellIndex(row, 0));
        QTest::mouseDClick(w.view().viewport(), Qt::LeftButton, {}, cell.center());
        // The double click also makes the clicked row current, on product and type rows alike.
        QCOMPARE(w.grid().row(), row);
    }
    QCOMPARE(w.hiddenSections(), hiddenRows);
    // The old message is cleared by the double click, even on a product row that folds nothing.
    QCOMPARE(testsupport::statusLine(w.window), QString());
    QVERIFY(!w.view().isEditing());
}

void TestOrderGrid::foldAllBox()
{
    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Checking the box folds every type; each type row must then also report isCollapsed, as rows
    // 1 and 17 do below.
    QTest::mouseClick(&control<QCheckBox>(w.window, u"chkCollapsed"_qs), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(w.window, u"chkCollapsed"_qs).isChecked());
    QCOMPARE(w.hiddenSections(), rowNumbers(2, 16) + rowNumbers(18, 32));
    for (int row : {1, 17})
        QVERIFY(w.grid().isCollapsed(row));

    QTest::mouseClick(&control<QCheckBox>(w.window, u"chkCollapsed"_qs), Qt::LeftButton);
    QVERIFY(!control<QCheckBox>(w.window, u"chkCollapsed"_qs).isChecked());
    QCOMPARE(w.hiddenSections(), QStringList{});
}

void TestOrderGrid::clearReloadsTheCatalogue()
{
    OrderWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The catalogue lines as first loaded, which the clear must bring back exactly.
    const QStringList loaded = gridLines(w.grid());
    w.goTo(2, 11);
    typeEntry(w.view(), u"3"_qs);
    QCOMPARE(w.grid().textMatrix(2, TotalCol), u"3"_qs);
    // Row 1 is folded too, so rowFormProblem after the clear shows that the reload also unfolds.
    w.grid().setCollapsed(1, true);

    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdClear"_qs), Qt::LeftButton);
    QCOMPARE(gridLines(w.grid()), loaded);
    QCOMPARE(rowFormProblem(w.grid()), QString());
    // The entry was never saved: the clerk was asked (the scripted clerk says yes).
    QCOMPARE(m_clerk->calls().size(), 1);
    QCOMPARE(m_clerk->calls().first().message, u"尚未存檔,確定要清除畫面嗎?"_qs);
}

void TestOrderGrid::replacingTypedEntriesAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("yes");
    // Each action runs once answered yes and once no, six cases in all. The row names carry the
    // action text that the expected question embeds.
    for (const char* action : {"清除畫面", "換日期", "複製訂單"}) {
        QTest::addRow("%s, yes", action) << QString::fromUtf8(action) << true;
        QTest::addRow("%s, no", action) << QString::fromUtf8(action) << false;
    }
}

// An entry typed and not saved goes only when the clerk says yes to the one question the
// action asks; no keeps the page, its date and its entry.
void TestOrderGrid::replacingTypedEntriesAsksFirst()
{
    QFETCH(QString, action);
    QFETCH(bool, yes);
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QLineEdit& date = control<QLineEdit>(w.window, u"txtOrderDate"_qs);
    const auto enterDate = [&](const QString& text) { testsupport::enterOrderDate(w.window, text); };
    // 2024/01/05 is saved with 7 in row 2. The page then moves to 2024/01/02, where 6 is typed
    // into row 3 and left unsaved.
    enterDate(u"2024/01/05"_qs);
    w.goTo(2, 11);
    typeEntry(w.view(), u"7"_qs);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    enterDate(u"2024/01/02"_qs);
    w.goTo(3, 11);
    typeEntry(w.view(), u"6"_qs);
    // Leaving a saved page for another date asks nothing, so the one question can only come from
    // the action below.
    QVERIFY(m_clerk->calls().isEmpty());
    // This one queued answer is what the action's question receives.
    m_clerk->queueMsgBox(yes ? common::MsgAnswer::Yes : common::MsgAnswer::No);

    if (action == u"清除畫面") {
        QTest::mouseClick(&control<QPushButton>(w.window, u"cmdClear"_qs), Qt::LeftButton);
    } else if (action == u"換日期") {
        enterDate(u"2024/01/05"_qs);
    } else {
        // The copy takes its source date from the clerk's date picker: the saved 2024/01/05 order.
        m_clerk->queueDate(QDate(2024, 1, 5));
        QTest::mouseClick(&control<QPushButton>(w.window, u"cmdCopyOrder"_qs), Qt::LeftButton);
    }

    const QList<ScriptedClerk::Call> asked = m_clerk->calls(ScriptedClerk::Kind::MsgBox);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().message, u"尚未存檔,確定要"_qs + action + u"嗎?");
    QCOMPARE(w.grid().textMatrix(3, 11), yes ? QString() : u"6"_qs);
    // Yes on a date change or a copy shows the 2024/01/05 order with its 7 in row 2. Yes on clear
    // leaves an empty page. No keeps row 2 as it was on 2024/01/02, empty.
    const bool otherOrderShown = yes && action != u"清除畫面";
    QCOMPARE(w.grid().textMatrix(2, 11), otherOrderShown ? u"7"_qs : QString());
    // Only a date change moves the date box; a copied order keeps 2024/01/02 as the page's date.
    QCOMPARE(date.text(), yes && action == u"換日期" ? u"2024/01/05"_qs : u"2024/01/02"_qs);
}

// The clerk leaves a refused entry for the save button: the cell goes back to its quantity
// before the edit, on screen and in the order file.
void TestOrderGrid::refusedEntryGoesWhenTheFocusLeaves()
{
    constexpr int row = 3;
    OrderWindow w;
    testsupport::enterOrderDate(w.window, u"2024/01/02"_qs);
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.goTo(row, 11);
    // 3 is taken in as the cell's quantity. Then 2x is typed over it and refused, leaving its
    // editor open with the focus.
    typeEntry(w.view(), u"3"_qs);
    w.goTo(row, 11);
    typeEntry(w.view(), u"2x"_qs);
    QLineEdit* editor = cellEditor(w.view());
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    QCOMPARE(testsupport::statusLine(w.window), u"必需為數字"_qs);

    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QVERIFY(!w.view().isEditing());
    QCOMPARE(w.grid().textMatrix(row, 11), u"3"_qs);
    QCOMPARE(w.grid().textMatrix(row, TotalCol), u"3"_qs);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    // The file name carries the date, 240102, and the store ID A01 given by OrderWindow.
    const QByteArray saved = w.sandbox.readFile(u"240102SA01.txt"_qs);
    QVERIFY(!saved.contains("2x"));
    const QList<QByteArray> lines = saved.split('\n');
    QVERIFY(lines.size() > row);
    QVERIFY2(lines[row].trimmed().endsWith(",3,3,,"), lines[row].constData());
}

// Ctrl+F, the find box and F3, as a clerk looks for a product among thousands: the first match
// after the current row, its type unfolded, the next with Enter or F3, round to the top.
void TestOrderGrid::findsProductsByKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("keys"); // after the text: Enter or F3, in order
    QTest::addColumn<int>("row");         // -1: not found, the current cell stays
    QTest::addColumn<QString>("status");

    // 產品207 is type 2, item 7, on row 17 + 7 = 24.
    QTest::newRow("the one product") << u"207"_qs << QList<int>{Qt::Key_Return} << 24 << u"產品207"_qs;
    // From row 16 the first names holding 20 are 產品201 on row 18 and 產品202 on row 19, so Enter,
    // Enter, F3 stops on row 20, 產品203.
    QTest::newRow("Enter and F3 go on")
        << u"20"_qs << QList<int>{Qt::Key_Return, Qt::Key_Return, Qt::Key_F3} << 20 << u"產品203"_qs;
    // From row 16 the first match is 產品211 on row 28. The second Enter wraps to the top and stops
    // on 產品110, row 11.
    QTest::newRow("round to the top")
        << u"11"_qs << QList<int>{Qt::Key_Return, Qt::Key_Return} << 11 << u"產品110"_qs;
    // With no match the status names the text sought, and the current cell stays on row 16.
    QTest::newRow("nothing holds it")
        << u"999"_qs << QList<int>{Qt::Key_Return} << -1 << u"找不到產品: 999"_qs;
}

void TestOrderGrid::findsProductsByKeys()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(QString, status);
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Every type folded: a match must still come into view.
    QTest::mouseClick(&control<QCheckBox>(w.window, u"chkCollapsed"_qs), Qt::LeftButton);
    QVERIFY(w.grid().isCollapsed(17));
    // Row 16, column 12: the last product of the first type. The find moves the row only and keeps
    // the column.
    w.goTo(16, 12);
    w.view().setFocus();

    // Ctrl+F goes to the grid, which has the focus, and must move the focus into the find box.
    press(w.window, Qt::Key_F, Qt::ControlModifier);
    QLineEdit& find = control<QLineEdit>(w.window, u"txtFind"_qs);
    QTRY_VERIFY(find.hasFocus());
    typeText(w.window, text);
    for (const int key : keys)
        press(w.window, Qt::Key(key));

    QCOMPARE(testsupport::statusLine(w.window), status);
    QCOMPARE(w.grid().row(), row < 0 ? 16 : row);
    QCOMPARE(w.grid().col(), 12);
    if (row < 0)
        return;
    // The match's type is opened in the grid and in the view, whose row index is one below the
    // grid's.
    QVERIFY(!w.grid().isRowOutlineHidden(row));
    QVERIFY(!w.view().isRowHidden(row - 1));
    // Esc hands the keys back to the grid, on the product found.
    press(w.window, Qt::Key_Escape);
    QTRY_VERIFY(w.view().hasFocus());
    typeEntry(w.view(), u"4"_qs);
    QCOMPARE(w.grid().textMatrix(row, 12), u"4"_qs);
}

// Ctrl+Z takes back the last edit with its row total, Ctrl+Y puts it again; the page stays
// unsaved, since what was saved is not known to be on screen again.
void TestOrderGrid::undoTakesBackEdits()
{
    OrderWindow w;
    testsupport::enterOrderDate(w.window, u"2024/01/02"_qs);
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.goTo(2, 11);
    typeEntry(w.view(), u"3"_qs);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    w.goTo(2, 12);
    typeEntry(w.view(), u"4"_qs);
    w.goTo(5, 13);
    typeEntry(w.view(), u"9"_qs);
    const auto cells = [&] {
        return QStringList{w.grid().textMatrix(2, 11), w.grid().textMatrix(2, 12),
                           w.grid().textMatrix(2, TotalCol), w.grid().textMatrix(5, 13),
                           w.grid().textMatrix(5, TotalCol)};
    };
    // Row 2 totals 3 + 4 = 7 and row 5 totals 9. Each Ctrl+Z below takes back one entry with its
    // total, newest first.
    QCOMPARE(cells(), (QStringList{u"3"_qs, u"4"_qs, u"7"_qs, u"9"_qs, u"9"_qs}));

    press(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{u"3"_qs, u"4"_qs, u"7"_qs, QString(), QString()}));
    press(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{u"3"_qs, QString(), u"3"_qs, QString(), QString()}));
    QCOMPARE(testsupport::statusLine(w.window), u"已復原"_qs);
    // Ctrl+Y puts back only the last entry undone, the 4; the 9 stays undone.
    press(w.window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{u"3"_qs, u"4"_qs, u"7"_qs, QString(), QString()}));
    QCOMPARE(testsupport::statusLine(w.window), u"已重做"_qs);
    // Back to the saved page by undo: leaving it still asks.
    press(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{u"3"_qs, QString(), u"3"_qs, QString(), QString()}));
    // Though the page again matches what was saved, clearing still asks, and the answer no keeps
    // the 3.
    m_clerk->queueMsgBox(common::MsgAnswer::No);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdClear"_qs), Qt::LeftButton);
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), 1);
    QCOMPARE(w.grid().textMatrix(2, 11), u"3"_qs);
}

// A copied order is one step back: the page as it was before the copy, typed entries and all.
void TestOrderGrid::undoTakesBackACopiedOrder()
{
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    testsupport::enterOrderDate(w.window, u"2024/01/05"_qs);
    w.goTo(2, 11);
    typeEntry(w.view(), u"7"_qs);
    w.goTo(20, 13);
    typeEntry(w.view(), u"2"_qs);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    // On 2024/01/02, 6 goes into row 3 unsaved. The copy then brings the 2024/01/05 order, 7 in
    // row 2 and 2 in row 20, after a yes to the unsaved question.
    testsupport::enterOrderDate(w.window, u"2024/01/02"_qs);
    w.goTo(3, 12);
    typeEntry(w.view(), u"6"_qs);

    // The picker's source date and the message box's yes are both queued before the click that
    // asks for them.
    m_clerk->queueDate(QDate(2024, 1, 5));
    m_clerk->queueMsgBox(common::MsgAnswer::Yes);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdCopyOrder"_qs), Qt::LeftButton);
    const auto cells = [&] {
        return QStringList{w.grid().textMatrix(2, 11), w.grid().textMatrix(3, 12),
                           w.grid().textMatrix(20, 13)};
    };
    QCOMPARE(cells(), (QStringList{u"7"_qs, QString(), u"2"_qs}));

    w.view().setFocus();
    // One Ctrl+Z brings back the whole page as it was before the copy, the 6 and its total of 6
    // included.
    press(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{QString(), u"6"_qs, QString()}));
    QCOMPARE(w.grid().textMatrix(3, TotalCol), u"6"_qs);
    press(w.window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{u"7"_qs, QString(), u"2"_qs}));
    // The date box keeps 2024/01/02 through the undo and the redo.
    QCOMPARE(control<QLineEdit>(w.window, u"txtOrderDate"_qs).text(), u"2024/01/02"_qs);

    // Another date is another page: nothing of this one comes back on it.
    m_clerk->queueMsgBox(common::MsgAnswer::Yes);
    // The redone copy was never saved, so this date change asks, and the queued yes lets it
    // through.
    testsupport::enterOrderDate(w.window, u"2024/01/03"_qs);
    w.view().setFocus();
    press(w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cells(), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(testsupport::statusLine(w.window), u"沒有可復原的動作"_qs);
}

// Start-up leaves the keys in the first batch cell of the first product, and Enter in the date
// box comes back there: no click, no walk through the page's buttons.
void TestOrderGrid::keyboardFromStartUpToTheFirstCell()
{
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // No click is made: start-up itself must leave the focus in the grid, on the first batch cell
    // of row 2.
    QTRY_COMPARE(QApplication::focusWidget(), &w.view());
    QCOMPARE(w.grid().row(), 2);
    QCOMPARE(w.grid().col(), 11);
    // The typed 5 opens an editor, and the Return takes the 5 in and moves down to row 3.
    typeText(w.window, u"5"_qs);
    press(w.window, Qt::Key_Return);
    QCOMPARE(w.grid().textMatrix(2, 11), u"5"_qs);
    QCOMPARE(w.grid().row(), 3);
    // Saved from the grid, without a walk to the button.
    press(w.window, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);

    QLineEdit& date = control<QLineEdit>(w.window, u"txtOrderDate"_qs);
    date.setFocus();
    QTRY_VERIFY(date.hasFocus());
    // Return in the date box hands the focus back to row 2, column 11, though row 3 was current
    // before.
    press(w.window, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), &w.view());
    QCOMPARE(w.grid().row(), 2);
    QCOMPARE(w.grid().col(), 11);
    QCOMPARE(w.grid().textMatrix(2, 11), u"5"_qs);
}

// PageUp and PageDown in the date box step a day, F4 and Alt+Down open the calendar; the day
// comes with its order, asking first when entries are unsaved, as another date typed does.
void TestOrderGrid::dateBoxKeysStepADay_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("typedFirst");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("shown");

    const int none = Qt::NoModifier;
    // 2024 is a leap year: PageDown from 02/29 gives 03/01 and PageUp gives 02/28.
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << false << false << u"2024/03/01"_qs;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << false << false << u"2024/02/28"_qs;
    // With 6 typed and unsaved, no keeps 02/29 and both of its cells. Yes moves on to 03/01, whose
    // order is empty.
    QTest::newRow("unsaved, kept") << int(Qt::Key_PageDown) << none << true << false << u"2024/02/29"_qs;
    QTest::newRow("unsaved, dropped") << int(Qt::Key_PageDown) << none << true << true << u"2024/03/01"_qs;
    // Both calendar keys take the date the clerk's picker returns, 2024/03/05.
    QTest::newRow("F4, calendar") << int(Qt::Key_F4) << none << false << false << u"2024/03/05"_qs;
    QTest::newRow("Alt+Down, calendar")
        << int(Qt::Key_Down) << int(Qt::AltModifier) << false << false << u"2024/03/05"_qs;
}

void TestOrderGrid::dateBoxKeysStepADay()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, typedFirst);
    QFETCH(bool, yes);
    QFETCH(QString, shown);
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    testsupport::enterOrderDate(w.window, u"2024/02/29"_qs);
    w.goTo(2, 11);
    typeEntry(w.view(), u"8"_qs);
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    if (typedFirst) {
        w.goTo(3, 11);
        typeEntry(w.view(), u"6"_qs);
        m_clerk->queueMsgBox(yes ? common::MsgAnswer::Yes : common::MsgAnswer::No);
    }
    QLineEdit& date = control<QLineEdit>(w.window, u"txtOrderDate"_qs);
    date.setFocus();
    QTRY_VERIFY(date.hasFocus());
    const bool calendar = key == Qt::Key_F4 || key == Qt::Key_Down;
    if (calendar)
        m_clerk->queueDate(QDate(2024, 3, 5));
    // Sent to the date box, which holds the focus.
    press(w.window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(date.text(), shown);
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::PickDate), calendar ? 1 : 0);
    QCOMPARE(m_clerk->count(ScriptedClerk::Kind::MsgBox), typedFirst ? 1 : 0);
    // Only the kept case still shows 02/29. Every other case lands on a date with no saved order,
    // so both cells read empty.
    const bool stayed = shown == u"2024/02/29";
    QCOMPARE(w.grid().textMatrix(2, 11), stayed ? u"8"_qs : QString());
    QCOMPARE(w.grid().textMatrix(3, 11), stayed ? u"6"_qs : QString());
}

// The "合計" row under the grid sums each batch and the totals over the product rows; it is no row
// of the grid, so the order file never holds it.
void TestOrderGrid::totalsRowSumsTheBatches()
{
    OrderWindow w;
    testsupport::enterOrderDate(w.window, u"2024/01/02"_qs);
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const auto totals = [&] {
        // Column 4 holds the label; columns TotalCol to LastCol hold the sum of totals and the
        // three batch sums.
        const auto& row = control<order::OrderTotalsRow>(w.window, u"fgOrderTotals"_qs);
        QStringList texts{row.text(4)};
        for (int c = TotalCol; c <= OrderWindow::LastCol; ++c)
            texts << row.text(c);
        return texts;
    };
    QTRY_COMPARE(totals(), (QStringList{u"合計"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
    w.goTo(2, 11);
    typeEntry(w.view(), u"3"_qs);
    w.goTo(30, 11);
    typeEntry(w.view(), u"4"_qs);
    w.goTo(30, 13);
    typeEntry(w.view(), u"5"_qs);
    // Batch 1 is 3 + 4 = 7, batch 2 is 0, batch 3 is 5, and the total is 7 + 0 + 5 = 12. QTRY
    // allows the totals row to update after the entries.
    QTRY_COMPARE(totals(), (QStringList{u"合計"_qs, u"12"_qs, u"7"_qs, u"0"_qs, u"5"_qs}));
    QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    QCOMPARE(testsupport::statusLine(w.window), u"已存檔"_qs);
    const QByteArray saved = w.sandbox.readFile(u"240102SA01.txt"_qs);
    // One newline per grid row, so the totals row adds no line to the file.
    QCOMPARE(saved.count('\n'), w.grid().rows());
    // The bytes are turned back into text with the ANSI codec before the label is looked for.
    QVERIFY(!platform::fromAnsi(saved).contains(u"合計"));
}

// A type row reads its name, not "…", and the product names take the room the window has.
void TestOrderGrid::typeNamesAndProductNamesShowWhole()
{
    OrderWindow w;
    w.window.showNormal();
    w.window.resize(1600, 900);
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const QFontMetrics metrics(w.view().font());
    // QTRY waits for the columns to be laid out after the resize; the type column must end up
    // wider than a type name's text.
    QTRY_VERIFY2(w.view().columnWidth(0) > metrics.horizontalAdvance(u"蛋糕"_qs),
                 qPrintable(QString::number(w.view().columnWidth(0))));
    int shown = 0;
    for (int c = 0; c < w.grid().cols(); ++c)
        if (!w.view().isColumnHidden(c))
            shown += w.view().columnWidth(c);
    const int room = w.view().viewport()->width();
    // The visible columns must fill the viewport to within 8 pixels without going past it.
    QTRY_VERIFY2(shown >= room - 8 && shown <= room,
                 qPrintable(QStringLiteral("%1 of %2").arg(shown).arg(room)));
}

// A message of one page is not left standing on another.
void TestOrderGrid::pageChangeClearsTheStatusLine()
{
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Column 4 holds a product name, so the typed 1 is refused with a message.
    w.goTo(2, 4);
    typeEntry(w.view(), u"1"_qs);
    QCOMPARE(testsupport::statusLine(w.window), u"不可輸入"_qs);
    // Switching the tab widget to index 2 must clear that message.
    control<QTabWidget>(w.window, u"tabPage"_qs).setCurrentIndex(2);
    QCOMPARE(testsupport::statusLine(w.window), QString());
}

// A clerk types a day's column: digits and Enter only, no mouse between the cells.
void TestOrderGrid::columnOfQuantitiesTypedWithKeysOnly()
{
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Row 14, first batch: five entries run past the end of the first type at row 16.
    w.goTo(14, 11);
    w.view().setFocus();
    QTRY_VERIFY(w.view().hasFocus());
    const QStringList quantities{u"4"_qs, u"12"_qs, u"7"_qs, u"30"_qs, u"5"_qs};
    for (const QString& quantity : quantities) {
        typeText(w.window, quantity);
        press(w.window, Qt::Key_Return);
    }

    // Row 17 is the second type row: the entries go on under it.
    const QList<int> rows{14, 15, 16, 18, 19};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(w.grid().textMatrix(rows[i], 11), quantities[i]);
        QCOMPARE(w.grid().textMatrix(rows[i], TotalCol), quantities[i]);
    }
    QCOMPARE(w.grid().textMatrix(17, 11), QString());
    // After the fifth Return the current cell is row 20, column 11, with no editor left open.
    QCOMPARE(w.grid().row(), 20);
    QCOMPARE(w.grid().col(), 11);
    QVERIFY(!w.view().isEditing());
    QVERIFY(w.view().hasFocus());
}

void TestOrderGrid::tabWalksTheBatches_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("entry"); // typed before the key; "" for none
    QTest::addColumn<bool>("back");     // Shift+Tab
    QTest::addColumn<int>("hiddenCol"); // -1: none
    QTest::addColumn<int>("toCol");

    QTest::newRow("Tab to the next batch") << 11 << u""_qs << false << -1 << 12;
    QTest::newRow("Shift+Tab to the one before") << 12 << u""_qs << true << -1 << 11;
    QTest::newRow("entry then Tab") << 11 << u"6"_qs << false << -1 << 12;
    QTest::newRow("entry then Shift+Tab") << 13 << u"6"_qs << true << -1 << 12;
    // From column 4, a product name, Tab goes to the first batch.
    QTest::newRow("Tab from the name column") << 4 << u""_qs << false << -1 << 11;
    // With column 12 hidden, Tab from 11 skips it to 13.
    QTest::newRow("Tab over a hidden batch") << 11 << u""_qs << false << 12 << 13;
    QTest::newRow("Tab at the last batch stays") << 13 << u""_qs << false << -1 << 13;
    QTest::newRow("Shift+Tab at the first batch stays") << 11 << u""_qs << true << -1 << 11;
}

void TestOrderGrid::tabWalksTheBatches()
{
    QFETCH(int, col);
    QFETCH(QString, entry);
    QFETCH(bool, back);
    QFETCH(int, hiddenCol);
    QFETCH(int, toCol);

    constexpr int row = 3;
    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    if (hiddenCol > 0)
        w.grid().setColHidden(hiddenCol, true);
    w.goTo(row, col);
    w.view().setFocus();
    QTRY_VERIFY(w.view().hasFocus());
    // An empty entry types nothing, so the key then acts on the cell alone.
    typeText(w.window, entry);
    if (back)
        press(w.window, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        press(w.window, Qt::Key_Tab);

    QCOMPARE(w.grid().row(), row);
    QCOMPARE(w.grid().col(), toCol);
    QCOMPARE(w.view().currentIndex(), w.grid().cellIndex(row, toCol));
    QVERIFY(!w.view().isEditing());
    QVERIFY(w.view().hasFocus()); // the grid keeps the keyboard
    // An entry typed before Tab or Shift+Tab is taken in, with its total, before the move.
    if (!entry.isEmpty()) {
        QCOMPARE(w.grid().textMatrix(row, col), entry);
        QCOMPARE(w.grid().textMatrix(row, TotalCol), entry);
    }
}

void TestOrderGrid::endingWithUnsavedEntriesAsksOnce_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("byButton"); // "&Z結束" (Alt+Z), or closing the window
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ended");

    QTest::newRow("nothing typed, Alt+Z") << false << false << true << false << false << true;
    QTest::newRow("typed, Alt+Z, No") << true << false << true << false << true << false;
    QTest::newRow("typed, Alt+Z, Yes") << true << false << true << true << true << true;
    // Saving after typing leaves nothing unsaved, so no question is asked and the program ends.
    QTest::newRow("typed and saved, Alt+Z") << true << true << true << false << false << true;
    QTest::newRow("nothing typed, window closed") << false << false << false << false << false << true;
    QTest::newRow("typed, window closed, No") << true << false << false << false << true << false;
    QTest::newRow("typed, window closed, Yes") << true << false << false << true << true << true;
}

void TestOrderGrid::endingWithUnsavedEntriesAsksOnce()
{
    QFETCH(bool, typed);
    QFETCH(bool, saved);
    QFETCH(bool, byButton);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, ended);

    OrderWindow w;
    QApplication::setActiveWindow(&w.window);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    if (typed) {
        w.goTo(3, 11);
        typeEntry(w.view(), u"6"_qs);
    }
    if (saved)
        QTest::mouseClick(&control<QPushButton>(w.window, u"cmdSaveOrder"_qs), Qt::LeftButton);
    // An answer is queued in every case. The count taken just after it keeps questions asked
    // before ending out of the check below.
    m_clerk->queueMsgBox(answerYes ? common::MsgAnswer::Yes : common::MsgAnswer::No);
    const qsizetype before = m_clerk->calls(ScriptedClerk::Kind::MsgBox).size();

    // The application's own event loop runs, as in the real program: the exit button ends it.
    constexpr int StillRunning = 42;
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    connect(&stillRunning, &QTimer::timeout, this, [] { QApplication::exit(StillRunning); });
    bool closed = false;
    // Posted with a zero timer, so the click or the close runs inside the event loop that exec
    // starts below.
    QTimer::singleShot(0, &w.window, [&] {
        if (byButton)
            QTest::mouseClick(&control<QPushButton>(w.window, u"cmdExit"_qs), Qt::LeftButton);
        else
            closed = w.window.close();
        stillRunning.start(200);
    });
    const int exitCode = QApplication::exec();

    const QList<ScriptedClerk::Call> boxes = m_clerk->calls(ScriptedClerk::Kind::MsgBox).mid(before);
    QCOMPARE(boxes.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(boxes.first().message.startsWith(u"尚未存檔"));
    if (byButton)
        QCOMPARE(exitCode == 0, ended);
    else
        QCOMPARE(closed && !w.window.isVisible(), ended);
}

// Builds the application object that QApplication::exec runs in the exit cases, then runs every
// private slot, with init before each and cleanup after it.
QTEST_MAIN(TestOrderGrid)
#include "tst_ordergrid.moc"
