#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class FlexGrid;
}

namespace order {

// What head office last made of one batch of a day's order.
struct BatchSendRecord {
    // Unconfirmed: head office answered, but a later reply on the same connection showed that its
    // replies could no longer be matched to the batches sent: the answer may have been another's.
    enum class Outcome { Answered, Uploaded, Failed, Unconfirmed };
    Outcome outcome = Outcome::Failed;
    QDateTime at;
    QString text;                // the host's answer, or why the send failed
    QString digest;              // the batch as it went out (batchDigest)
    QString poFile;              // by FTP: the purchase-order file as written in the working folder
    QStringList sent;            // the batch as it went out, "product quantity" per line, for the clerk
    bool withdrawalTold = false; // emptied since, and the clerk has told head office by phone
    bool operator==(const BatchSendRecord&) const = default;
};

// The record of batch `batch` of `grid` as it goes out now.
BatchSendRecord sentRecord(BatchSendRecord::Outcome outcome, const QString& text,
                           const platform::FlexGrid& grid, int batch, const QString& poFile = QString());

// A day's records by batch number. A batch without one was never sent from here.
using SendStatus = QMap<int, BatchSendRecord>;

// The day's status file sits beside its order file, under the same name with ".sent".
QString sendStatusPath(const QString& orderFilePath);

// A missing or unreadable file reads as no batch sent: the clerk is then told to send again
// rather than told that head office has something it may not have.
SendStatus readSendStatus(const QString& path);
// The file is replaced whole or not at all.
bool writeSendStatus(const QString& path, const SendStatus& status);
// Changes the day's records under the day's lock file ("<record>.lock"), so that two
// workstations sending the same day never drop each other's records. False when the lock could
// not be had in time or the file could not be written.
bool updateSendStatus(const QString& path, const std::function<void(SendStatus&)>& change);
// The day's file with batch `batch` set to `record`; the other batches keep theirs.
bool recordBatchSend(const QString& path, int batch, const BatchSendRecord& record);

// A fingerprint of what batch `batch` sends: each product with a quantity, and the quantity.
QString batchDigest(const platform::FlexGrid& grid, int batch);

// Where a batch of the grid stands against its record. Withdrawn: head office holds the batch
// as it was sent, and the page has emptied it since; the protocol cannot take it back.
enum class BatchState { NoOrder, NotSent, Answered, Uploaded, Failed, Unconfirmed, Changed, Withdrawn };
BatchState batchState(const SendStatus& status, const platform::FlexGrid& grid, int batch);

// What the order page shows: one line per batch column of the grid.
QStringList sendStatusLines(const SendStatus& status, const platform::FlexGrid& grid);

// The batches whose quantities head office does not have: failed, never sent, unconfirmed, or
// changed since they went out.
QList<int> batchesToSend(const SendStatus& status, const platform::FlexGrid& grid);

// The batches head office holds although the page has emptied them, until the clerk has told it.
QList<int> batchesToWithdraw(const SendStatus& status, const platform::FlexGrid& grid);

// "總部仍有批次n: …": what head office still holds of a withdrawn batch, for the clerk to phone in.
QString withdrawalText(const SendStatus& status, int batch);

} // namespace order
