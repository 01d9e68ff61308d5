#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace demostore {

// What goes into a store database. The same options always give the same content.
struct SeedOptions {
    // The store's business date (parameter OPDATE); the sales week and the production run up
    // to it. Fixed by default so that tests see the same rows on every run.
    QDate businessDate{2024, 3, 5};
    // Parameter StoreID, carried by the seeded production and sales rows.
    QString storeID = QStringLiteral("A01");
    // 0: the bakery's own catalogue (20 types, 250 products). Otherwise a generated catalogue of
    // this many products spread over `typeCount` types, for benchmarks.
    int productCount = 0;
    int typeCount = 0;
    // Days of sales and production, ending with the business date.
    int salesDays = 7;
};

// The workstation identifier of the seeded production rows and of the point-of-sale
// workstation that rang up the seeded sales.
inline constexpr char16_t ProductionPOSID[] = u"WS01";
inline constexpr char16_t SalesPOSID[] = u"POS01";

// The batch times: production-time codes "1", "2", "3" of code type 'ProdTime'.
QStringList batchTimes();

struct MenuTypeRow {
    int typeNo = 0;
    QString typeName;
    QString price1Cap;
    QString price2Cap;
    QString price3Cap;
    QString remark;
    bool operator==(const MenuTypeRow&) const = default;
};

struct MenuItemRow {
    int typeNo = 0;
    int itemNo = 0;
    QString itemName;
    double price1 = 0;
    double price2 = 0;
    double price3 = 0;
    QString kpType;
    QString itemType;
    QString itemCode;
    bool operator==(const MenuItemRow&) const = default;
};

struct CodeRow {
    QString codeType;
    QString code;
    QString dscp;
    bool operator==(const CodeRow&) const = default;
};

struct ParamRow {
    QString paramID;
    QString paramValue;
    QString remark;
    bool operator==(const ParamRow&) const = default;
};

struct TimePeriodRow {
    int listNo = 0;
    QString rptTimeName;
    QString timeB;
    QString timeE;
    QString remark;
    bool operator==(const TimePeriodRow&) const = default;
};

// One production batch (PRODH) with its lines (PRODI).
struct ProdLineRow {
    int listNo = 0;
    int typeNo = 0;
    QString itemName;
    QString itemType;
    double price = 0;
    int qty = 0;
    bool operator==(const ProdLineRow&) const = default;
};

struct ProdBatchRow {
    QDate opDate;
    QString prodID; // "P" + yyMMdd + "S" + batch number in two digits
    QString prodTime;
    QList<ProdLineRow> lines;
    bool operator==(const ProdBatchRow&) const = default;
};

// One sales line (ORDERI): each sale is one check of one line.
struct SaleRow {
    QString orderNo; // yyMMdd + "-" + the check's number of the day in four digits
    QDate orderDate;
    QString orderTime; // HH:MM
    int typeNo = 0;
    QString itemName;
    double price = 0;
    int qty = 0;
    bool operator==(const SaleRow&) const = default;
};

struct StoreContent {
    QList<MenuTypeRow> types;
    QList<MenuItemRow> items;
    QList<CodeRow> codes;
    QList<ParamRow> params;
    QList<TimePeriodRow> timePeriods;
    QList<ProdBatchRow> production;
    QList<SaleRow> sales;
    bool operator==(const StoreContent&) const = default;
};

StoreContent storeContent(const SeedOptions& options);

} // namespace demostore
