#include "order/fdPRODH.h"

#include "common/basBase.h"
#include "order/InsertText.h"

namespace order::fdPRODH {

bool ADD_PRODH(PRODH_REC& record, platform::Db& connection)
{
    bool result = false;
    common::Trap(QStringLiteral("ADD_PRODH"), [&] {
        InsertText insert(u"PRODH");
        insert.date(u"OPDate", record.OPDate)
            .text(u"ProdID", record.ProdID)
            .text(u"ProdTime", record.ProdTime)
            .text(u"Remark", record.Remark)
            .text(u"UserID", record.UserID)
            .text(u"POSID", record.POSID)
            .text(u"StoreID", record.StoreID);
        record.RNo = insertAndReadRNo(connection, insert.sql());
        result = true;
    });
    return result;
}

} // namespace order::fdPRODH
