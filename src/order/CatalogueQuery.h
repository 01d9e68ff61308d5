#pragma once

#include <QString>

namespace order {

// The catalogue statement of the store database; "不處理B部門" leaves department B out too.
QString catalogueSql(bool withoutDepartmentB);

} // namespace order
