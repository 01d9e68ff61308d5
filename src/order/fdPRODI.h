#pragma once

#include <QString>

namespace order {
class TableInsert;
}

// The production line table PRODI: one row per product of a posted batch.
namespace order::fdPRODI {

// One PRODI row as the insert writes it; fields left unset go in as '' (texts) or 0 (numbers).
struct PRODI_REC {
    QString OPDate; // a date
    QString ProdID;
    QString ProdTime;
    double ListNo = 0;
    QString ItemName;
    double TypeNo = 0;
    QString ItemCode;
    QString ItemType;
    double Price = 0;
    double Qty = 0;
    double Amt = 0;
    QString PriceType;
    QString PriceCap;
    QString Remark;
    QString POSID;
    QString StoreID;
    qint64 RNo = 0; // filled by the insert
};

// Inserts the row through the run's insert of PRODI, or keeps it there to be written with the
// run's other lines, and reads its record number back into `record.RNo` (0 when kept). Throws
// RuntimeError when either fails; the posting writes the failure under
// "ADD_PRODI" once it has rolled its batch back, so that the error box holds no lock on the table.
void ADD_PRODI(PRODI_REC& record, TableInsert& insert);

} // namespace order::fdPRODI
