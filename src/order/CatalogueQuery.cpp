/*
 * Builds the catalogue SELECT. It keeps types and items numbered under 900 with a price of zero or
 * more. The department code must not be empty, 'NI' or 'DO', and must not start with K or R, nor
 * with B when asked. Rows are ordered by type, then item.
 */
#include "order/CatalogueQuery.h"

namespace order {

QString catalogueSql(bool withoutDepartmentB)
{
    QString sql = QStringLiteral(
        "Select t.TypeNo ,t.TypeName , m.ItemNo ,m.ItemName ,  t.Price1Cap , m.Price1 ,  m.KPType , "
        "m.ItemType , "
        "m.ItemCode From MenuType t  Left join MenuItem m on t.typeno = m.typeno  Where t.TypeNo < 900 and "
        "m.ItemNo < 900    and m.Price1 >= 0    and m.KPtype <> ''    and m.KPtype <> 'NI'    and m.KPtype "
        "<> "
        "'DO'    and left(m.KPtype, 1) <> 'K' ");
    if (withoutDepartmentB)
        sql += QStringLiteral("   and left(m.KPtype, 1) <> 'B' ");
    return sql + QStringLiteral("   and left(m.KPtype, 1) <> 'R' ") +
           QStringLiteral(" Order by t.TypeNo , m.ItemNo ");
}

} // namespace order
