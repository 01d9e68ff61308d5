#pragma once

#include <QString>

namespace order {
class PreparedInsert;
}

// The production header table PRODH: one row per posted batch.
namespace order::fdPRODH {

// One PRODH row as the insert writes it; fields left unset go in as '' (texts).
struct PRODH_REC {
    QString OPDate; // a date
    QString ProdID;
    QString ProdTime;
    QString Remark;
    QString UserID;
    QString POSID;
    QString StoreID;
    qint64 RNo = 0; // filled by the insert
};

// Inserts the row through the run's insert of PRODH and reads its record number back into
// `record.RNo`. Throws RuntimeError when either fails; the posting writes the failure under
// "ADD_PRODH" once it has rolled its batch back, so that the error box holds no lock on the table.
void ADD_PRODH(PRODH_REC& record, PreparedInsert& insert);

} // namespace order::fdPRODH
