#pragma once

#include <QString>
#include <functional>

namespace platform {
class FlexGrid;
}

namespace exchange {

class HostSession;

// What the product download works on. `status` shows a text on the status line; `LoadItem`
// rebuilds the order grid from the new product file.
struct ProductDownloadInput {
    HostSession* session = nullptr;
    platform::FlexGrid* fgTemp = nullptr;
    QString menuItemPath;
    std::function<bool()> connectHeadOffice;
    std::function<void(const QString&)> status;
    std::function<void()> LoadItem;
};

// "下載產品": asks the head-office host for the product list, keeps it as the product file and
// reloads the order grid from it. The file is replaced only by a list of at least two records.
void cmdLoadMenu(const ProductDownloadInput& input);

// The stock-report query of one day, with the date only ever as a date literal.
QString prodRptSql(const QString& date);

// What the stock-report query works on.
struct StockQueryInput {
    HostSession* session = nullptr;
    platform::FlexGrid* fgProdRpt = nullptr;
    QString date; // the date box's text
    std::function<bool()> connectStoreServer;
};

// "查詢": one day's stock report rows from the store-system server into fgProdRpt.
void cmdQryProdRpt(const StockQueryInput& input);

} // namespace exchange
