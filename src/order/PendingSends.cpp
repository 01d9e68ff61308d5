/*
 * Finds saved orders whose batches still have to be sent to head office or withdrawn from it.
 * `pendingDay` loads one order file into a grid, reads its send record, and keeps the day only
 * when some batch is to send or to withdraw. `pendingSends` scans a folder for the store's order
 * files, takes each date from the file name, filters by `from`, and sorts by date. `pendingLines`
 * flattens the per-day lines.
 */
#include "order/PendingSends.h"

#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

#include <QDir>
#include <QRegularExpression>

namespace order {

std::optional<PendingDay> pendingDay(const QString& orderFile, const QDate& orderDate)
{
    platform::FlexGrid saved;
    // An unreadable file yields `nullopt`, the same result as a day with nothing pending.
    if (!saved.loadGrid(orderFile))
        return std::nullopt;
    const SendStatus status = readSendStatus(sendStatusPath(orderFile));
    PendingDay day{orderDate, orderFile, batchesToSend(status, saved), batchesToWithdraw(status, saved), {}};
    if (day.toSend.isEmpty() && day.toWithdraw.isEmpty())
        return std::nullopt;
    const QStringList lines = sendStatusLines(status, saved);
    const QString date = orderDate.toString(QStringLiteral("yyyy/MM/dd"));
    // Both lists are merged and sorted so the lines appear in batch order. `lines.value(batch -
    // 1)` assumes batches count from 1 and gives an empty string for a missing line.
    QList<int> batches = day.toSend + day.toWithdraw;
    std::sort(batches.begin(), batches.end());
    for (const int batch : batches)
        day.lines << date + u' ' + lines.value(batch - 1);
    return day;
}

QList<PendingDay> pendingSends(const QString& folder, const QString& storeCode, const QDate& from)
{
    // The wildcard below is only a coarse filter; this pattern requires exactly six digits.
    // Escaping keeps the store code literal.
    const QRegularExpression name(u"^(\\d{6})S" + QRegularExpression::escape(storeCode) + u"\\.txt$");
    QList<PendingDay> days;
    const QFileInfoList files =
        QDir(folder).entryInfoList({u"*S" + storeCode + u".txt"}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = name.match(file.fileName());
        if (!match.hasMatch())
            continue;
        // The six digits are taken as yyMMdd in the 2000s: `261215` becomes `20261215`, which is
        // 15 December 2026. Impossible dates fail `isValid` and are skipped.
        const QDate date = QDate::fromString(u"20" + match.captured(1), QStringLiteral("yyyyMMdd"));
        if (!date.isValid() || date < from)
            continue;
        if (std::optional<PendingDay> day = pendingDay(file.filePath(), date))
            days << *day;
    }
    // Sorting by date keeps the result independent of how the directory listing is ordered.
    std::sort(days.begin(), days.end(),
              [](const PendingDay& a, const PendingDay& b) { return a.orderDate < b.orderDate; });
    return days;
}

QStringList pendingLines(const QList<PendingDay>& days)
{
    QStringList lines;
    for (const PendingDay& day : days)
        lines << day.lines;
    return lines;
}

} // namespace order
