// Arbitrary bytes as the downloaded product file MenuItem.txt, read in remote mode: whatever
// it holds, the order grid keeps today's layout of three batches.

#include "FuzzPage.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPage& world = FuzzPage::instance();
    order::OrderPage& page = world.fixture().page;
    FuzzPage::writeFile(order::menuItemFilePath(), data, size);
    order::LoadItem(page);
    if (world.fixture().grid().cols() != order::col::FirstBatch + page.batches)
        std::abort();
    return 0;
}
