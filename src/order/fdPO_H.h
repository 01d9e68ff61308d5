#pragma once

#include <QString>

namespace order {
class PreparedInsert;
}

// The purchase-order header table PO_H: one row per posted batch (one order).
namespace order::fdPO_H {

// One PO_H row as the insert writes it; fields left unset go in as '' (texts) or 0 (amounts).
struct PO_H_REC {
    QString SourceID;
    QString OrderType;
    QString OrderNo;
    QString OrderDate; // a date
    QString AreaCode;
    QString CustName;
    QString VIPNo;
    QString Addr;
    QString TEL1;
    QString TEL2;
    QString UBNo;
    QString INVCustName;
    QString INVType;
    QString PayType;
    QString ShipDate; // a date
    QString ShipTime;
    QString ShipCustName;
    QString ShipAddr;
    QString ShipTerm;
    QString ShipTEL1;
    QString ShipTEL2;
    QString Discount;
    double MiscAmt = 0;
    double Amt = 0;
    QString Remark;
    QString INVMark;
    double PayedAmt = 0;
    QString ClearMark;
    QString Status;
    QString POSID;
    QString UserID;
    QString UpdUserID;
    QString StoreID;
    qint64 RNo = 0; // filled by the insert
};

// Inserts the row through the run's insert of PO_H and reads its record number back into
// `record.RNo`. Throws RuntimeError when either fails; the posting writes the failure under
// "ADD_PO_H" once it has rolled its batch back, so that the error box holds no lock on the table.
void ADD_PO_H(PO_H_REC& record, PreparedInsert& insert);

} // namespace order::fdPO_H
