#include "order/Catalogue.h"

#include "common/basBase.h"
#include "common/basVS.h"
#include "db/basADOFG.h"
#include "order/CatalogueQuery.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "platform/DiagnosticLog.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <optional>

namespace order {

namespace {

const QColor TypeRowColor(0, 255, 255);

// Catalogue record fields as the work grid holds them.
namespace field {
constexpr int TypeName = 1;
constexpr int KPType = 6;
constexpr int Count = 9;
} // namespace field

// The product file's rows, its heading row first; nothing when there is none to show.
std::optional<std::vector<QStringList>> readMenuItemFile(OrderPage& page)
{
    if (!common::FileExists(menuItemFilePath()))
        return std::nullopt;
    platform::GridFileRecords file = platform::readGridFile(menuItemFilePath());
    if (!file.refusal.isEmpty()) {
        common::gMsgText = u"產品檔 MenuItem.txt 未載入:" + file.refusal;
        common::DispElaMsg(page.elaMsg, common::gMsgText);
        return std::nullopt;
    }
    std::optional<std::vector<QStringList>> records = std::move(file.records);
    if (records->size() < 2)
        return std::nullopt;
    const qsizetype fields = platform::widestRecord(*records);
    if (fields < field::Count) {
        common::gMsgText = QStringLiteral("產品檔 MenuItem.txt 每行應有 %1 欄,只有 %2 欄,未載入")
                               .arg(field::Count)
                               .arg(fields);
        common::DispElaMsg(page.elaMsg, common::gMsgText);
        return std::nullopt;
    }
    return records;
}

// Today's layout, whatever a load left: each batch keeps the heading it has (a time set during
// the run), a batch the grid lacks is headed with its number.
void restoreLayout(OrderPage& page)
{
    platform::FlexGrid& grid = page.fgOrder->grid();
    QStringList headings;
    for (int n = 1; n <= batchCount(grid); ++n)
        headings << grid.textMatrix(0, batchColumn(n));
    layOutOrderGrid(grid, page.batches,
                    [&](int n) { return n <= headings.size() ? headings[n - 1] : QString::number(n); });
}

void addTypeRow(platform::FlexGrid& grid, const QString& typeName)
{
    grid.addItem(typeName);
    const int row = grid.rows() - 1;
    grid.setIsSubtotal(row, true);
    grid.setRowOutlineLevel(row, 1);
    grid.setRowData(row, TypeRowMark);
    grid.setCellBackColor(row, 0, row, grid.cols() - 1, TypeRowColor);
}

// An item row's cells: column 0 empty, the record's fields from column 1 on.
constexpr int FieldColumn = 1;

void addItemRow(platform::FlexGrid& grid, QStringList&& cells)
{
    grid.addItem(std::move(cells));
    grid.setRowOutlineLevel(grid.rows() - 1, 2);
}

// Adds the item rows in order, a type row above each run of rows of one type name.
class CatalogueRows {
public:
    explicit CatalogueRows(platform::FlexGrid& grid)
        : m_grid(grid)
    {}

    void add(QStringList&& cells)
    {
        const QString& typeName = cells.at(FieldColumn + field::TypeName);
        if (m_previousType != typeName) {
            addTypeRow(m_grid, typeName);
            m_previousType = typeName;
        }
        addItemRow(m_grid, std::move(cells));
    }

private:
    platform::FlexGrid& m_grid;
    std::optional<QString> m_previousType;
};

// An item row's cells from a product file row, whose texts it takes; a short row's missing
// fields are empty.
QStringList itemCells(QStringList&& record)
{
    QStringList cells;
    cells.reserve(FieldColumn + field::Count);
    cells.resize(FieldColumn);
    for (int f = 0; f < field::Count; ++f)
        cells << (f < record.size() ? std::move(record[f]) : QString());
    return cells;
}

} // namespace

QString menuItemFilePath()
{
    return QDir(platform::programFolder()).filePath(QStringLiteral("MenuItem.txt"));
}

void LoadItem(OrderPage& page)
{
    common::Trap(QStringLiteral("fmZOZE_LoadItem"), [&] {
        page.unsaved = false;
        platform::FlexGrid& grid = page.fgOrder->grid();
        // Nothing reads the work grid after a load: the rows go straight to the order grid.
        platform::FlexGrid& work = *page.fgTemp;
        work.setRows(work.fixedRows());
        restoreLayout(page);
        const bool withoutDepartmentB = page.chkNoKPTypeB->isChecked();
        const platform::RedrawOff redrawOff(grid);
        CatalogueRows rows(grid);
        if (page.dbConnected) {
            // The statement has filtered the records already.
            if (!db::basADOFG::LoadRecords(catalogueSql(withoutDepartmentB), FieldColumn,
                                           [&](QStringList&& cells) { rows.add(std::move(cells)); }))
                return;
        } else {
            std::optional<std::vector<QStringList>> records = readMenuItemFile(page);
            if (!records)
                return;
            // The file is taken as it is but for department B; its first row is the heading.
            for (auto record = records->begin() + 1; record != records->end(); ++record)
                if (!withoutDepartmentB || !record->value(field::KPType).startsWith(u'B'))
                    rows.add(itemCells(std::move(*record)));
        }
        grid.outline(2);
        qCDebug(lcOrder) << "catalogue:" << grid.rows() - grid.fixedRows() << "rows with the type rows, from"
                         << (page.dbConnected ? "the store database" : "MenuItem.txt");
    });
}

int reloadCatalogueKeepingQuantities(OrderPage& page)
{
    platform::FlexGrid& grid = page.fgOrder->grid();
    const int batches = batchCount(grid);
    QHash<ProductKey, QStringList> quantities;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        QStringList cells;
        for (int n = 1; n <= batches; ++n)
            cells << grid.textMatrix(row, batchColumn(n));
        const ProductKey key = productKey(grid, row);
        if (!quantities.contains(key) && std::any_of(cells.cbegin(), cells.cend(), [](const QString& cell) {
                return !cell.trimmed().isEmpty();
            }))
            quantities.insert(key, cells);
    }
    const bool wasUnsaved = page.unsaved;
    LoadItem(page);
    const platform::RedrawOff redrawOff(grid);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        const auto kept = quantities.constFind(productKey(grid, row));
        if (kept == quantities.cend())
            continue;
        for (int n = 1; n <= std::min(batches, batchCount(grid)); ++n)
            grid.setTextMatrix(row, batchColumn(n), kept->at(n - 1));
        grid.setTextMatrix(row, col::Total, decimalText(rowTotal(grid, row)));
        quantities.erase(kept);
    }
    const int dropped = int(quantities.size());
    page.unsaved = wasUnsaved || dropped > 0;
    return dropped;
}

} // namespace order
