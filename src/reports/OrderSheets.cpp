/*
 * Prints the order grid as two sheets: an A4 table with a column per batch, through frmPrint, and
 * a receipt list of name and quantity, through frmVSPBlank on the printer CPrinter.
 * orderSheetProducts reads the product rows from fixed grid columns. It drops type rows, products
 * of unselected types when printing by selection, and zero totals when asked. buildA4Sheet writes
 * each line both to the PrintDoc and through addFGLine, with a type heading when due and a totals
 * line at the end.
 */
#include "reports/OrderSheets.h"

#include "common/ClerkWindows.h"
#include "common/Decimal.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/PrintRender.h"
#include "platform/ProgramFolder.h"
#include "reports/frmPrint.h"
#include "reports/frmVSPBlank.h"

namespace reports {

using platform::FlexGrid;
using platform::PrintAlign;
using platform::PrintDoc;

namespace {

constexpr int TypeCol = 2;
constexpr int ItemNameCol = 4;
constexpr int TotalCol = 10;
// Every column from here to the grid's last is a batch.
constexpr int FirstBatchCol = 11;

// These use '|' between cells and ';' at the row's end, the separators set with setTableSeparators
// before a sheet is built.
const QString ReceiptFormat = QStringLiteral("<2500|>1000;");
const QString ReceiptTypeFormat = QStringLiteral("<3500;");
const QString ReceiptTitles = QStringLiteral("產品名稱|數量;");

bool typeUnselected(const FlexGrid& types, const QString& typeName)
{
    // The first row whose column 2 matches decides; a type name absent from the list counts as
    // selected.
    for (int row = 1; row < types.rows(); ++row) {
        if (types.textMatrix(row, 2) == typeName)
            return !types.isSelected(row);
    }
    return false;
}

bool isZero(const QString& total)
{
    return order::leadingNumber(total) == 0;
}

// A heading is due when the type name differs from the last heading printed, or when that
// heading was empty: products without a type name each get an empty heading.
class TypeHeadings {
public:
    bool due(const QString& typeName)
    {
        // Type names "A", "A", "", "" give a heading for the first "A" and for each of the two
        // empty names.
        const bool due = m_last.isEmpty() || m_last != typeName;
        m_last = typeName;
        return due;
    }

private:
    QString m_last;
};

bool orderDateMissing(const QString& orderDate)
{
    // A date of spaces only counts as missing.
    return QString(orderDate).remove(u' ').isEmpty();
}

// The sums of the printed products' totals and of each batch, in exact decimals.
class SheetTotals {
public:
    explicit SheetTotals(int batches)
        : m_batches(batches)
    {}
    void add(const SheetProduct& product)
    {
        // Batch quantities beyond the count given at construction are ignored.
        m_total += common::Decimal::fromLeadingNumber(product.total);
        for (qsizetype b = 0; b < m_batches.size() && b < product.batches.size(); ++b)
            m_batches[b] += common::Decimal::fromLeadingNumber(product.batches[b]);
    }
    // The total line in the table notation.
    QString line() const
    {
        QString text = QStringLiteral("合計|") + m_total.toString();
        for (const common::Decimal& batch : m_batches)
            text += u'|' + batch.toString();
        return text + u';';
    }

private:
    common::Decimal m_total;
    QList<common::Decimal> m_batches;
};

} // namespace

QList<SheetProduct> orderSheetProducts(const OrderSheetInput& input)
{
    const FlexGrid& grid = *input.fgOrder;
    // The selection filter applies only when the type grid has rows below its heading row.
    const bool bySelection = input.printSelect && input.fgType && input.fgType->rows() > 1;
    QList<SheetProduct> products;
    for (int row = 1; row < grid.rows(); ++row) {
        if (order::isTypeRow(grid, row))
            continue;
        SheetProduct product;
        product.typeName = grid.textMatrix(row, TypeCol).trimmed();
        product.itemName = grid.textMatrix(row, ItemNameCol).trimmed();
        product.total = grid.textMatrix(row, TotalCol).trimmed();
        if (bySelection && typeUnselected(*input.fgType, product.typeName))
            continue;
        if (input.notPrintByZero && isZero(product.total))
            continue;
        // Batch cells are read only for products that are kept.
        for (int col = FirstBatchCol; col < grid.cols(); ++col)
            product.batches.append(grid.textMatrix(row, col));
        products.append(product);
    }
    return products;
}

void buildA4Sheet(PrintDoc& doc, const OrderSheetInput& input,
                  const std::function<void(const QString&)>& addFGLine)
{
    const FlexGrid& grid = *input.fgOrder;
    QString format = QStringLiteral("<2500|>1000");
    QString titles = QStringLiteral("產品名稱|總數");
    for (int col = FirstBatchCol; col < grid.cols(); ++col) {
        format += QStringLiteral("|>1000");
        titles += u'|' + grid.textMatrix(0, col);
    }
    format += u';';
    titles += u';';
    // With fewer than FirstBatchCol columns there are no batches. The heading width is 3500 plus
    // 1000 per batch, the sum of the row format's widths: 3 batches give 2500 + 1000 + 3000 =
    // 6500.
    const int batchCount = qMax(0, grid.cols() - FirstBatchCol);
    const QString typeFormat = u'<' + QString::number(3500 + 1000 * batchCount) + u';';

    doc.setOrientation(platform::PrintOrientation::Portrait);
    doc.StartDoc();
    doc.setFontSize(12);
    doc.setColumns(1);
    doc.setCurrentY(doc.CurrentY() + 200);
    doc.setTextAlign(PrintAlign::Left);
    doc.addText(QStringLiteral("訂貨日期：") + input.orderDate);
    addFGLine(QStringLiteral("訂貨日期：|") + input.orderDate);
    doc.addText(QStringLiteral("分店別：") + input.storeID);
    addFGLine(QStringLiteral("分店別：|") + input.storeID);
    doc.setFontSize(12);
    doc.setCurrentY(doc.CurrentY() + 200);
    doc.setTextAlign(PrintAlign::Center);
    doc.addTable(format, QString(), titles, platform::NoShade, platform::ShadeYellow);
    addFGLine(titles);

    TypeHeadings headings;
    const QList<SheetProduct> products = orderSheetProducts(input);
    SheetTotals totals(batchCount);
    for (SheetProduct product : products) {
        // Totals are summed before a zero total is blanked for printing.
        totals.add(product);
        if (isZero(product.total))
            product.total.clear();
        if (headings.due(product.typeName)) {
            doc.addHeadedTable(typeFormat, format, titles, product.typeName, platform::ShadeYellow,
                               platform::NoShade);
            addFGLine(product.typeName);
        }
        QString line = product.itemName + u'|' + product.total;
        for (const QString& quantity : product.batches)
            line += u'|' + quantity;
        line += u';';
        doc.addTable(format, titles, line + QStringLiteral("  "), platform::ShadeYellow, platform::NoShade);
        addFGLine(line.trimmed());
    }
    // Without printed products there is no totals line.
    if (!products.isEmpty()) {
        doc.addTable(format, titles, totals.line(), platform::ShadeYellow, platform::ShadeYellow);
        addFGLine(totals.line());
    }
    doc.setColumns(1);
    doc.EndDoc();
}

void buildReceiptSheet(PrintDoc& doc, const FlexGrid& fgTemp, const OrderSheetInput& input)
{
    doc.setOrientation(platform::PrintOrientation::Portrait);
    doc.StartDoc();
    doc.setTextAlign(PrintAlign::Center);
    doc.addText(QStringLiteral("分店訂貨表"));
    doc.setCurrentY(doc.CurrentY() + 100);
    doc.setTextAlign(PrintAlign::Left);
    doc.addText(QStringLiteral("訂貨日期：") + input.orderDate);
    doc.addText(QStringLiteral("分店別：") + input.storeID);
    doc.setCurrentY(doc.CurrentY() + 200);
    doc.setTextAlign(PrintAlign::Center);
    doc.addTable(ReceiptFormat, QString(), ReceiptTitles, platform::NoShade, platform::ShadeYellow);

    TypeHeadings headings;
    // fgTemp holds the type name, the item name and the total in columns 0 to 2, as
    // cmdPrintTM_Click fills it.
    for (int row = fgTemp.fixedRows(); row < fgTemp.rows(); ++row) {
        const QString typeName = fgTemp.textMatrix(row, 0);
        if (headings.due(typeName))
            doc.addHeadedTable(ReceiptTypeFormat, ReceiptFormat, ReceiptTitles, typeName,
                               platform::ShadeYellow, platform::NoShade);
        doc.addTable(ReceiptFormat, ReceiptTitles,
                     fgTemp.textMatrix(row, 1) + u'|' + fgTemp.textMatrix(row, 2) + QStringLiteral(";  "),
                     platform::ShadeYellow, platform::NoShade);
    }
    doc.EndDoc();
}

void cmdPrintA_Click(const OrderSheetInput& input, const QString& logoFile)
{
    common::Trap(QStringLiteral("fmZOZE_cmdPrintA_Click"), [&] {
        if (orderDateMissing(input.orderDate)) {
            common::clerk().msgShowMsg(QStringLiteral("請先指定訂貨日期"), 3);
            return;
        }
        if (input.fgOrder->rows() <= 1)
            return;
        frmPrint& window = frmPrint::instance(logoFile);
        // The page has one column each for the name and the total, plus one per batch.
        window.ResetPage(2 + qMax(0, input.fgOrder->cols() - FirstBatchCol));
        window.fvHeader = QStringLiteral("分店訂貨表");
        // The file name carries the order date as yyyyMMdd.
        window.fvFileName =
            u"分店訂貨表_" + db::basADODB::readAsDate(input.orderDate.trimmed()).date().toString(u"yyyyMMdd");
        window.fvProgID = platform::programName() + u'B';
        window.vsp.setTableSeparators(QStringLiteral("|;"));
        window.AddFGLine(window.fvHeader);
        buildA4Sheet(window.vsp, input, [&](const QString& line) { window.AddFGLine(line); });
        window.Show();
    });
}

void cmdPrintTM_Click(const OrderSheetInput& input, FlexGrid& fgTemp)
{
    common::Trap(QStringLiteral("fmZOZE_cmdPrintTM_Click"), [&] {
        // fgTemp is emptied before the date check, so a missing date leaves it empty.
        fgTemp.setRows(fgTemp.fixedRows());
        fgTemp.setCols(3);
        if (orderDateMissing(input.orderDate)) {
            common::clerk().msgShowMsg(QStringLiteral("請先指定訂貨日期，並查詢訂單"), 3);
            return;
        }
        if (input.fgOrder->rows() <= 1)
            return;
        for (const SheetProduct& product : orderSheetProducts(input))
            fgTemp.addItem(QStringList{product.typeName, product.itemName, product.total});
        // When the filters leave no product, no window is shown.
        if (fgTemp.rows() == fgTemp.fixedRows())
            return;
        frmVSPBlank& window = frmVSPBlank::instance();
        window.vsp.setTableSeparators(QStringLiteral("|;"));
        platform::selectPrinter(window.vsp, QStringLiteral("CPrinter"));
        buildReceiptSheet(window.vsp, fgTemp, input);
        window.exec();
    });
}

} // namespace reports
