#include "order/fdPRODH.h"

#include "order/InsertText.h"

namespace order::fdPRODH {

void ADD_PRODH(PRODH_REC& record, platform::Db& connection)
{
    InsertText insert(u"PRODH");
    insert.date(u"OPDate", record.OPDate)
        .text(u"ProdID", record.ProdID)
        .text(u"ProdTime", record.ProdTime)
        .text(u"Remark", record.Remark)
        .text(u"UserID", record.UserID)
        .text(u"POSID", record.POSID)
        .text(u"StoreID", record.StoreID);
    record.RNo = insertAndReadRNo(connection, insert.sql());
}

} // namespace order::fdPRODH
