#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class FlexGrid;
class PrintDoc;
} // namespace platform

namespace reports {

// What the order sheets read besides the order grid: the filters and the two boxes.
struct OrderSheetInput {
    const platform::FlexGrid* fgOrder = nullptr;
    const platform::FlexGrid* fgType = nullptr; // the type list of the report page
    bool printSelect = false;                   // chkPrintSelect: only the selected types
    bool notPrintByZero = false;                // chkNotPrintByZero: leave out zero totals
    QString orderDate;                          // txtOrderDate
    QString storeID;                            // txtStoreID
};

// One product of the order grid that passed the filters.
struct SheetProduct {
    QString typeName;
    QString itemName;
    QString total;
    QStringList batches; // the batch quantities as they stand
    bool operator==(const SheetProduct&) const = default;
};

// The products to print, in grid order: type rows never; a product of a type that the type
// list holds unselected is left out when only selected types print (a type the list lacks
// prints); a zero total is left out when asked.
QList<SheetProduct> orderSheetProducts(const OrderSheetInput& input);

// The A4 sheet into `doc` (from StartDoc to EndDoc), every table line also to `addFGLine`.
void buildA4Sheet(platform::PrintDoc& doc, const OrderSheetInput& input,
                  const std::function<void(const QString&)>& addFGLine);
// The receipt sheet into `doc` from the work grid's rows (type name, product name, total).
void buildReceiptSheet(platform::PrintDoc& doc, const platform::FlexGrid& fgTemp,
                       const OrderSheetInput& input);

// The two buttons of the order page. `logoFile` is the store's logo for the A4 page header;
// `fgTemp` the main window's work grid.
void cmdPrintA_Click(const OrderSheetInput& input, const QString& logoFile);
void cmdPrintTM_Click(const OrderSheetInput& input, platform::FlexGrid& fgTemp);

} // namespace reports
