/*
 * Writes one PO_H header row. Each record field is bound under its column name as text, date or
 * number, in one chained call on the insert. The record number the insert returns is then stored
 * in `record.RNo`.
 */
#include "order/fdPO_H.h"

#include "order/PreparedInsert.h"

namespace order::fdPO_H {

void ADD_PO_H(PO_H_REC& record, PreparedInsert& insert)
{
    // OrderDate and ShipDate are held as texts but bound as dates. MiscAmt, Amt and PayedAmt are
    // bound as numbers, while Discount stays a text.
    insert.text(u"SourceID", record.SourceID)
        .text(u"OrderType", record.OrderType)
        .text(u"OrderNo", record.OrderNo)
        .date(u"OrderDate", record.OrderDate)
        .text(u"AreaCode", record.AreaCode)
        .text(u"CustName", record.CustName)
        .text(u"VIPNo", record.VIPNo)
        .text(u"Addr", record.Addr)
        .text(u"TEL1", record.TEL1)
        .text(u"TEL2", record.TEL2)
        .text(u"UBNo", record.UBNo)
        .text(u"INVCustName", record.INVCustName)
        .text(u"INVType", record.INVType)
        .text(u"PayType", record.PayType)
        .date(u"ShipDate", record.ShipDate)
        .text(u"ShipTime", record.ShipTime)
        .text(u"ShipCustName", record.ShipCustName)
        .text(u"ShipAddr", record.ShipAddr)
        .text(u"ShipTerm", record.ShipTerm)
        .text(u"ShipTEL1", record.ShipTEL1)
        .text(u"ShipTEL2", record.ShipTEL2)
        .text(u"Discount", record.Discount)
        .number(u"MiscAmt", record.MiscAmt)
        .number(u"Amt", record.Amt)
        .text(u"Remark", record.Remark)
        .text(u"INVMark", record.INVMark)
        .number(u"PayedAmt", record.PayedAmt)
        .text(u"ClearMark", record.ClearMark)
        .text(u"Status", record.Status)
        .text(u"POSID", record.POSID)
        .text(u"UserID", record.UserID)
        .text(u"UpdUserID", record.UpdUserID)
        .text(u"StoreID", record.StoreID);
    // insert() runs only once every column is bound. If it throws, the assignment never happens
    // and RNo keeps its earlier value.
    record.RNo = insert.insert();
}

} // namespace order::fdPO_H
