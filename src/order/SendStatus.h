#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {
class FlexGrid;
}

namespace order {

// What head office last made of one batch of a day's order.
struct BatchSendRecord {
    enum class Outcome { Answered, Uploaded, Failed };
    Outcome outcome = Outcome::Failed;
    QDateTime at;
    QString text;   // the host's answer, or why the send failed
    QString digest; // the batch as it went out (batchDigest)
    QString poFile; // by FTP: the purchase-order file as written in the working folder
    bool operator==(const BatchSendRecord&) const = default;
};

// A day's records by batch number. A batch without one was never sent from here.
using SendStatus = QMap<int, BatchSendRecord>;

// The day's status file sits beside its order file, under the same name with ".sent".
QString sendStatusPath(const QString& orderFilePath);

// A missing or unreadable file reads as no batch sent: the clerk is then told to send again
// rather than told that head office has something it may not have.
SendStatus readSendStatus(const QString& path);
// The file is replaced whole or not at all.
bool writeSendStatus(const QString& path, const SendStatus& status);
// The day's file with batch `batch` set to `record`; the other batches keep theirs.
bool recordBatchSend(const QString& path, int batch, const BatchSendRecord& record);

// A fingerprint of what batch `batch` sends: each product with a quantity, and the quantity.
QString batchDigest(const platform::FlexGrid& grid, int batch);

// Where a batch of the grid stands against its record.
enum class BatchState { NoOrder, NotSent, Answered, Uploaded, Failed, Changed };
BatchState batchState(const SendStatus& status, const platform::FlexGrid& grid, int batch);

// What the order page shows: one line per batch column of the grid.
QStringList sendStatusLines(const SendStatus& status, const platform::FlexGrid& grid);

// The batches whose quantities head office does not have: failed, never sent, or changed
// since they went out.
QList<int> batchesToSend(const SendStatus& status, const platform::FlexGrid& grid);

} // namespace order
