/*
 * Writes one PRODI production line row through a TableInsert: every field is bound by column name,
 * then insert() gives the record number kept in `record.RNo`.
 */
#include "order/fdPRODI.h"

#include "order/PreparedInsert.h"

namespace order::fdPRODI {

void ADD_PRODI(PRODI_REC& record, TableInsert& insert)
{
    // OPDate goes in as a date. ListNo, TypeNo, Price, Qty and Amt go in as numbers, and the rest
    // go in as texts.
    insert.date(u"OPDate", record.OPDate)
        .text(u"ProdID", record.ProdID)
        .text(u"ProdTime", record.ProdTime)
        .number(u"ListNo", record.ListNo)
        .text(u"ItemName", record.ItemName)
        .number(u"TypeNo", record.TypeNo)
        .text(u"ItemCode", record.ItemCode)
        .text(u"ItemType", record.ItemType)
        .number(u"Price", record.Price)
        .number(u"Qty", record.Qty)
        .number(u"Amt", record.Amt)
        .text(u"PriceType", record.PriceType)
        .text(u"PriceCap", record.PriceCap)
        .text(u"Remark", record.Remark)
        .text(u"POSID", record.POSID)
        .text(u"StoreID", record.StoreID);
    record.RNo = insert.insert();
}

} // namespace order::fdPRODI
