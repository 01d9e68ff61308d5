/*
 * Writes one PO_I line row. It binds each record field under its column name as text, date or
 * number on the given TableInsert, then stores what insert() returns in `record.RNo`.
 */
#include "order/fdPO_I.h"

#include "order/PreparedInsert.h"

namespace order::fdPO_I {

void ADD_PO_I(PO_I_REC& record, TableInsert& insert)
{
    // OrderDate and ShipDate go in as dates. ListNo, TypeNo, Price, Qty and Amt go in as numbers.
    insert.text(u"SourceID", record.SourceID)
        .text(u"OrderType", record.OrderType)
        .text(u"OrderNo", record.OrderNo)
        .date(u"OrderDate", record.OrderDate)
        .text(u"AreaCode", record.AreaCode)
        .date(u"ShipDate", record.ShipDate)
        .text(u"ShipTime", record.ShipTime)
        .text(u"PayType", record.PayType)
        .number(u"ListNo", record.ListNo)
        .number(u"TypeNo", record.TypeNo)
        .text(u"TypeName", record.TypeName)
        .text(u"ItemName", record.ItemName)
        .number(u"Price", record.Price)
        .text(u"PriceType", record.PriceType)
        .text(u"PriceCap", record.PriceCap)
        .number(u"Qty", record.Qty)
        .number(u"Amt", record.Amt)
        .text(u"KPType", record.KPType)
        .text(u"ItemType", record.ItemType)
        .text(u"ItemCode", record.ItemCode)
        .text(u"DelMark", record.DelMark)
        .text(u"Remark", record.Remark)
        .text(u"POSID", record.POSID)
        .text(u"UserID", record.UserID)
        .text(u"UpdUserID", record.UpdUserID)
        .text(u"StoreID", record.StoreID);
    // If insert() throws, RNo keeps its earlier value.
    record.RNo = insert.insert();
}

} // namespace order::fdPO_I
