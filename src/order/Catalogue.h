#pragma once

#include "order/CatalogueQuery.h"

#include <QString>

namespace order {

struct OrderPage;

// The product file that the product download leaves in the program's folder.
QString menuItemFilePath();

// Empties the order grid and fills it with the orderable products, grouped under a type row
// for each product type, every quantity empty.
void LoadItem(OrderPage& page);

// The catalogue loaded again (after a product download) with the quantities the grid held for
// the products still in it; the entries stay unsaved when they were. The number of products
// whose quantities had to go, having left the catalogue.
int reloadCatalogueKeepingQuantities(OrderPage& page);

} // namespace order
