/*
 * Writes one PRODH header row by binding OPDate as a date and the other fields as texts, then
 * stores the returned record number in `record.RNo`.
 */
#include "order/fdPRODH.h"

#include "order/PreparedInsert.h"

namespace order::fdPRODH {

void ADD_PRODH(PRODH_REC& record, PreparedInsert& insert)
{
    insert.date(u"OPDate", record.OPDate)
        .text(u"ProdID", record.ProdID)
        .text(u"ProdTime", record.ProdTime)
        .text(u"Remark", record.Remark)
        .text(u"UserID", record.UserID)
        .text(u"POSID", record.POSID)
        .text(u"StoreID", record.StoreID);
    record.RNo = insert.insert();
}

} // namespace order::fdPRODH
