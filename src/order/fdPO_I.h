#pragma once

#include <QString>

namespace order {
class TableInsert;
}

// The purchase-order line table PO_I: one row per ordered product of an order.
namespace order::fdPO_I {

// One PO_I row as the insert writes it; fields left unset go in as '' (texts) or 0 (numbers).
struct PO_I_REC {
    QString SourceID;
    QString OrderType;
    QString OrderNo;
    QString OrderDate; // a date
    QString AreaCode;
    QString ShipDate; // a date
    QString ShipTime;
    QString PayType;
    double ListNo = 0;
    double TypeNo = 0;
    QString TypeName;
    QString ItemName;
    double Price = 0;
    QString PriceType;
    QString PriceCap;
    double Qty = 0;
    double Amt = 0;
    QString KPType;
    QString ItemType;
    QString ItemCode;
    QString DelMark;
    QString Remark;
    QString POSID;
    QString UserID;
    QString UpdUserID;
    QString StoreID;
    qint64 RNo = 0; // filled by the insert
};

// Inserts the row through the run's insert of PO_I, or keeps it there to be written with the
// run's other lines, and reads its record number back into `record.RNo` (0 when kept). Throws
// RuntimeError when either fails; the posting writes the failure under
// "ADD_PO_I" once it has rolled its batch back, so that the error box holds no lock on the table.
void ADD_PO_I(PO_I_REC& record, TableInsert& insert);

} // namespace order::fdPO_I
