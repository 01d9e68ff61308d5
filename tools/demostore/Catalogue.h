#pragma once

#include "demostore/StoreContent.h"

namespace demostore {

struct Catalogue {
    QList<MenuTypeRow> types;
    QList<MenuItemRow> items;
};

// The bakery's own product types and products.
Catalogue bakeryCatalogue();

// A catalogue of `productCount` products over `typeCount` types, named and priced like the
// bakery's, with the same mix of kitchen-print types.
Catalogue generatedCatalogue(int productCount, int typeCount);

} // namespace demostore
