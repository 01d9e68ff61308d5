// Arbitrary bytes as a grid file (comma-separated text in the store code page): a load either
// fails and leaves the grid as it was, or gives a grid that saves and loads back to the same
// text.

#include "platform/FlexGrid.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.txt"));
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    platform::FlexGrid grid;
    grid.setRows(2);
    grid.setCols(3);
    grid.setTextMatrix(1, 2, QStringLiteral("before"));
    if (!grid.loadGrid(input)) {
        if (grid.rows() != 2 || grid.cols() != 3 || grid.textMatrix(1, 2) != u"before")
            std::abort();
        return 0;
    }
    if (!grid.saveGrid(first).ok())
        std::abort();
    platform::FlexGrid reloaded;
    if (!reloaded.loadGrid(first) || reloaded.rows() != grid.rows() || reloaded.cols() != grid.cols() ||
        !reloaded.saveGrid(second).ok() || readAll(first) != readAll(second))
        std::abort();
    return 0;
}
