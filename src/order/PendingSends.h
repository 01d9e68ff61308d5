#pragma once

#include "order/SendStatus.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace order {

// One saved order whose batches head office lacks, or holds after the page emptied them.
struct PendingDay {
    QDate orderDate;
    QString orderFile;
    QList<int> toSend;     // failed, never sent, unconfirmed or changed since sent
    QList<int> toWithdraw; // emptied since sent, head office not told yet
    QStringList lines;     // "2026/12/15 批次1: 傳送失敗 …" per batch above, for the clerk
};

// The saved order in `orderFile` for `orderDate`, when head office lacks some of its batches.
std::optional<PendingDay> pendingDay(const QString& orderFile, const QDate& orderDate);

// Every order of store `storeCode` saved in `folder` for `from` or later whose saved batches head
// office lacks, read from each order file and its send record, earliest date first. An order for
// a day that has gone is not delivered any more, and is left out. A file that cannot be read is
// left out: the clerk is told of it when the date is opened.
QList<PendingDay> pendingSends(const QString& folder, const QString& storeCode, const QDate& from);

// The lines of every day above, for a message.
QStringList pendingLines(const QList<PendingDay>& days);

} // namespace order
