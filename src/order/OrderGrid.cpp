/*
 * Reads and lays out the order grid: one fixed heading row, then eleven fixed columns of which
 * only the type title, product name and total are shown, then one column for each delivery batch.
 * Every cell text becomes a number through leadingNumber, so row totals, batch counts and
 * order-number batches all read a quantity the same way. layOutOrderGrid leaves only the heading
 * row, so it must run before any product rows are filled.
 */
#include "order/OrderGrid.h"

#include "common/Decimal.h"
#include "common/basBase.h"
#include "platform/FlexGrid.h"
#include "platform/RuntimeError.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace order {

namespace {
constexpr int TypeTitleWidth = 600;
constexpr int ItemNameWidth = 4000;
constexpr int TotalWidth = 1000;
constexpr int BatchWidth = 650;
} // namespace

double leadingNumber(QStringView raw)
{
    // Most cells are empty or a few digits: those are read here without building the number's
    // text first.
    constexpr qsizetype ExactDigits = 15;
    // Fifteen digits stay below 2^53, so the qint64 sum converts to a double exactly. An empty
    // cell passes the test and gives 0. Example: "120" gives 1*100 + 2*10 + 0 = 120.
    if (raw.size() <= ExactDigits &&
        std::all_of(raw.begin(), raw.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        qint64 number = 0;
        for (const QChar c : raw)
            number = number * 10 + (c.unicode() - u'0');
        return static_cast<double>(number);
    }
    return common::leadingNumberText(raw).toDouble();
}

bool isTypeRow(const platform::FlexGrid& grid, int row)
{
    return grid.rowData(row).toString() == TypeRowMark;
}

ProductKey productKey(const platform::FlexGrid& grid, int row)
{
    return {leadingNumber(grid.textMatrix(row, col::TypeNo)), grid.textMatrix(row, col::ItemName).trimmed()};
}

int batchColumn(int batch)
{
    return col::Total + batch;
}

int batchCount(const platform::FlexGrid& grid)
{
    return qMax(0, grid.cols() - col::FirstBatch);
}

int batchOfOrderNumber(const QString& orderNo)
{
    const qsizetype dash = orderNo.lastIndexOf(u'-');
    // With no dash, lastIndexOf gives -1, so mid(0) reads the whole text. Example: "A12-3" reads
    // 3, and "7" reads 7.
    const double batch = leadingNumber(QStringView(orderNo).mid(dash + 1));
    if (batch > MaxBatchCount)
        common::Raise(platform::errnum::SubscriptOutOfRange,
                      u"訂單號 " + orderNo + u" 的批次號超過 " + QString::number(MaxBatchCount));
    return static_cast<int>(batch);
}

std::optional<int> readBatchCount(QStringView text)
{
    const double count = leadingNumber(text);
    if (count > MaxBatchCount)
        return std::nullopt;
    // Example: "-2" gives 0, "2.7" is truncated to 2, and "1000" has already given nullopt.
    return count < 0 ? 0 : static_cast<int>(count);
}

QString tooManyBatchesMessage()
{
    return u"每日訂貨/生產次數不可超過 " + QString::number(MaxBatchCount);
}

void layOutOrderGrid(platform::FlexGrid& grid, int batches, const std::function<QString(int)>& batchHeading)
{
    const platform::RedrawOff redrawOff(grid);
    grid.setFixedRows(1);
    // Only the heading row is left, so any product rows from an earlier layout are dropped here.
    grid.setRows(1);
    grid.setCols(col::FirstBatch + batches);
    const char* const headings[] = {"類別", "類別編號", "類別",   "產品編號", "產品名稱", "價別",
                                    "單價", "送廚別",   "菜式別", "代碼",     "訂購量"};
    for (int c = 0; c <= col::Total; ++c) {
        grid.setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        grid.setColHidden(c, c != col::TypeTitle && c != col::ItemName && c != col::Total);
    }
    grid.setColWidth(col::TypeTitle, TypeTitleWidth);
    grid.setColWidth(col::ItemName, ItemNameWidth);
    grid.setColWidth(col::Total, TotalWidth);
    for (int n = 1; n <= batches; ++n) {
        const int c = batchColumn(n);
        grid.setTextMatrix(0, c, batchHeading(n));
        grid.setColData(c, n);
        grid.setColWidth(c, BatchWidth);
        grid.setColHidden(c, false);
    }
}

bool isBatchTime(const QString& heading)
{
    // The length and colon are tested before parsing, so "9:30" or a bare batch number such as "3"
    // is never a time, while "09:30" is.
    return heading.size() == 5 && heading[2] == u':' &&
           QTime::fromString(heading, QStringLiteral("HH:mm")).isValid();
}

double rowTotal(const platform::FlexGrid& grid, int row)
{
    double sum = 0;
    for (int c = col::FirstBatch; c < grid.cols(); ++c)
        if (!grid.colHidden(c))
            sum += leadingNumber(grid.textMatrix(row, c));
    return sum;
}

} // namespace order
