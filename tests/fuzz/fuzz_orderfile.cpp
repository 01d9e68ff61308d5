// Arbitrary bytes as the day's order file: the recall either takes it whole, in today's layout
// of three batches, or refuses it and leaves the grid as it was.

#include "FuzzPage.h"
#include "order/OrderFiles.h"
#include "order/OrderGrid.h"
#include "platform/FlexGridView.h"

#include <QLineEdit>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPage& world = FuzzPage::instance();
    order::OrderPage& page = world.fixture().page;
    const QString date = QStringLiteral("2024/01/02");
    const QString store = QStringLiteral("001");
    page.txtSavePath->setText(world.path(QStringLiteral(".")));
    FuzzPage::writeFile(order::orderFilePath(page, date, store), data, size);

    platform::FlexGrid& grid = world.fixture().grid();
    if (order::LoadOrder(page, date, store)) {
        if (grid.cols() != order::col::FirstBatch + page.batches)
            std::abort();
        return 0;
    }
    // A file that is refused shows no quantities, of this date or any other.
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        for (int c = order::col::Total; c < grid.cols(); ++c)
            if (!grid.textMatrix(row, c).isEmpty())
                std::abort();
    return 0;
}
