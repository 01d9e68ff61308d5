/*
 * Keeps a JSON file for each day, beside the order file, that records what head office last made
 * of each batch. It also compares those records with the order grid to give each batch a state.
 * readSendStatus turns the file into a map by batch number and drops malformed records.
 * updateSendStatus reads, changes and rewrites that map under a lock file, so that two
 * workstations writing the same day keep each other's batches. batchDigest fingerprints a batch's
 * product lines, which lets batchState tell whether the grid still matches what went out. The page
 * lines and the send and withdraw lists are all derived from batchState.
 */
#include "order/SendStatus.h"

#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"
#include "platform/SharedFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

namespace order {

namespace {

// A file with any other version reads as empty, so a change to the JSON shape must come with a new
// number.
constexpr int FormatVersion = 1;
// Far above any day's batches: a damaged file must not make the page allocate.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// These names are what the file stores, and fromJson maps them back by reverse lookup. Each name
// must stay unique and unchanged, or older records read as missing.
const QMap<BatchSendRecord::Outcome, QString> OutcomeNames{
    {BatchSendRecord::Outcome::Answered, QStringLiteral("answered")},
    {BatchSendRecord::Outcome::Uploaded, QStringLiteral("uploaded")},
    {BatchSendRecord::Outcome::Failed, QStringLiteral("failed")},
    {BatchSendRecord::Outcome::Unconfirmed, QStringLiteral("unconfirmed")}};
// Another workstation holds the day's lock while it writes, which takes milliseconds.
constexpr int LockWaitMs = 5000;

QJsonObject toJson(int batch, const BatchSendRecord& record)
{
    // The time goes out as ISO text and must parse back with Qt::ISODate, or fromJson drops the
    // whole record.
    return {{QStringLiteral("batch"), batch},
            {QStringLiteral("outcome"), OutcomeNames.value(record.outcome)},
            {QStringLiteral("at"), record.at.toString(Qt::ISODate)},
            {QStringLiteral("text"), record.text},
            {QStringLiteral("digest"), record.digest},
            {QStringLiteral("poFile"), record.poFile},
            {QStringLiteral("sent"), QJsonArray::fromStringList(record.sent)},
            {QStringLiteral("withdrawalTold"), record.withdrawalTold}};
}

// A record the file does not hold whole is left out.
std::optional<BatchSendRecord> fromJson(const QJsonObject& object)
{
    const QString outcome = object.value(QStringLiteral("outcome")).toString();
    // An unknown or absent name gives an empty key list, which drops the record below.
    const QList<BatchSendRecord::Outcome> outcomes = OutcomeNames.keys(outcome);
    const QDateTime at = QDateTime::fromString(object.value(QStringLiteral("at")).toString(), Qt::ISODate);
    if (outcomes.isEmpty() || !at.isValid())
        return std::nullopt;
    QStringList sent;
    // A non-string entry in "sent" becomes an empty line rather than dropping the record.
    for (const QJsonValue& line : object.value(QStringLiteral("sent")).toArray())
        sent << line.toString();
    return BatchSendRecord{outcomes.constFirst(),
                           at,
                           object.value(QStringLiteral("text")).toString(),
                           object.value(QStringLiteral("digest")).toString(),
                           object.value(QStringLiteral("poFile")).toString(),
                           sent,
                           object.value(QStringLiteral("withdrawalTold")).toBool()};
}

double batchTotal(const platform::FlexGrid& grid, int batch)
{
    double total = 0;
    // Row 0 holds the batch time headings, so the sum starts at row 1. The batch counts as ordered
    // when this total is above 0.
    for (int row = 1; row < grid.rows(); ++row)
        total += leadingNumber(grid.textMatrix(row, batchColumn(batch)));
    return total;
}

QString timeText(const QDateTime& at)
{
    return at.toString(QStringLiteral("MM/dd HH:mm"));
}

// A host's text may run over lines; the page gives each batch one.
QString oneLine(const QString& text)
{
    return text.simplified();
}

// Each product of the batch with a quantity, in grid order: what the digest fingerprints.
QList<std::pair<QString, double>> batchLines(const platform::FlexGrid& grid, int batch)
{
    QList<std::pair<QString, double>> lines;
    const int column = batchColumn(batch);
    for (int row = 1; row < grid.rows(); ++row) {
        // Type rows and zero quantities are skipped, so an empty product row never changes the
        // digest.
        const double quantity = leadingNumber(grid.textMatrix(row, column));
        if (isTypeRow(grid, row) || quantity == 0)
            continue;
        // The key is the type number and the name, joined by a tab. sentRecord shows the clerk
        // only the part after the tab.
        lines.append({grid.textMatrix(row, col::TypeNo).trimmed() + u'\t' +
                          grid.textMatrix(row, col::ItemName).trimmed(),
                      quantity});
    }
    return lines;
}

QString heldText(const BatchSendRecord& record)
{
    // A record with no sent lines falls back to a generic phrase.
    return u"總部仍有 " + (record.sent.isEmpty() ? u"先前傳送的數量"_qs : record.sent.join(u"、")) +
           u" 請通知總部";
}

QString stateText(BatchState state, const BatchSendRecord* record)
{
    // Every state from Answered on dereferences record. batchState returns those states only when
    // the batch has a record, so callers pass null only for NoOrder and NotSent.
    switch (state) {
    case BatchState::NoOrder:
        return QStringLiteral("未訂貨");
    case BatchState::NotSent:
        return QStringLiteral("未傳送");
    case BatchState::Answered:
        return u"已傳送 " + timeText(record->at) + u" 總部回覆: " + oneLine(record->text);
    case BatchState::Uploaded:
        return u"已上傳 " + timeText(record->at);
    case BatchState::Failed:
        return u"傳送失敗 " + timeText(record->at) + u": " + oneLine(record->text);
    case BatchState::Unconfirmed:
        return u"未確認 " + timeText(record->at) + u": " + oneLine(record->text);
    case BatchState::Changed:
        return u"傳送後已修改(" + timeText(record->at) + u" 送出)";
    case BatchState::Withdrawn:
        return u"已撤銷, " + heldText(*record);
    }
    return QString();
}

} // namespace

QString sendStatusPath(const QString& orderFilePath)
{
    const QFileInfo file(orderFilePath);
    // For example, "orders/day.txt" gives "orders/day.sent". completeBaseName keeps everything
    // before the last dot, so "a.b.txt" gives "a.b.sent".
    return file.path() + u'/' + file.completeBaseName() + u".sent";
}

SendStatus readSendStatus(const QString& path)
{
    SendStatus status;
    QFile file(path);
    // The size check comes before any read, so an oversized file is never loaded into memory.
    if (!QFileInfo(path).isFile() || file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return status;
    // Text that is not JSON gives an empty object whose version reads as 0, so it fails the check
    // below.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion)
        return status;
    for (const QJsonValue& value : root.value(QStringLiteral("batches")).toArray()) {
        const QJsonObject object = value.toObject();
        const int batch = object.value(QStringLiteral("batch")).toInt();
        // A missing batch number reads as 0 and is skipped, like any number outside
        // 1..MaxBatchCount.
        if (batch < 1 || batch > MaxBatchCount)
            continue;
        // When the same batch appears twice, the later entry replaces the earlier one.
        if (const std::optional<BatchSendRecord> record = fromJson(object))
            status.insert(batch, *record);
    }
    return status;
}

bool writeSendStatus(const QString& path, const SendStatus& status)
{
    QJsonArray batches;
    // QMap iterates by key, so the batches are written in ascending order.
    for (auto it = status.cbegin(); it != status.cend(); ++it)
        batches.append(toJson(it.key(), it.value()));
    const QJsonObject root{{QStringLiteral("version"), FormatVersion}, {QStringLiteral("batches"), batches}};
    return platform::replaceWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented)).ok();
}

bool updateSendStatus(const QString& path, const std::function<void(SendStatus&)>& change)
{
    // A non-empty refusal for the lock path ends the update before any lock is taken or any file
    // is touched.
    if (!platform::linkRefusal(path + u".lock").isEmpty())
        return false;
    QLockFile lock(path + u".lock");
    // The lock is held until this function returns, which is after the write.
    if (!lock.tryLock(LockWaitMs))
        return false;
    // The file is read only after the lock is held. Reading it earlier could overwrite a record
    // that another workstation wrote in the meantime.
    SendStatus status = readSendStatus(path);
    change(status);
    return writeSendStatus(path, status);
}

bool recordBatchSend(const QString& path, int batch, const BatchSendRecord& record)
{
    // The lambda captures by reference, which holds because updateSendStatus calls it before
    // returning.
    return updateSendStatus(path, [&](SendStatus& status) { status.insert(batch, record); });
}

BatchSendRecord sentRecord(BatchSendRecord::Outcome outcome, const QString& text,
                           const platform::FlexGrid& grid, int batch, const QString& poFile)
{
    QStringList sent;
    // For example, a product key "3\tBun" with quantity 12 shows as "Bun 12".
    for (const auto& [product, quantity] : batchLines(grid, batch))
        sent << product.section(u'\t', 1) + u' ' + decimalText(quantity);
    // The digest comes from the same grid, so a fresh record reads as sent until the grid changes.
    return {outcome, QDateTime::currentDateTime(), text, batchDigest(grid, batch), poFile, sent, false};
}

QString batchDigest(const platform::FlexGrid& grid, int batch)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& [product, quantity] : batchLines(grid, batch))
        hash.addData(QString(product + u'\t' + decimalText(quantity) + u'\n').toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

BatchState batchState(const SendStatus& status, const platform::FlexGrid& grid, int batch)
{
    const bool ordered = batchTotal(grid, batch) > 0;
    const auto record = status.constFind(batch);
    if (record == status.cend())
        return ordered ? BatchState::NotSent : BatchState::NoOrder;
    using Outcome = BatchSendRecord::Outcome;
    // A failed send never reached head office. Emptying that batch therefore leaves nothing to
    // withdraw, and the batch reads as NoOrder.
    if (record->outcome == Outcome::Failed)
        return ordered ? BatchState::Failed : BatchState::NoOrder;
    // Head office may hold an unconfirmed batch as much as an answered one.
    if (!ordered && record->digest != batchDigest(grid, batch))
        return record->withdrawalTold ? BatchState::NoOrder : BatchState::Withdrawn;
    // An unconfirmed batch that still has quantities stays Unconfirmed even if edited, because it
    // is resent either way.
    if (record->outcome == Outcome::Unconfirmed)
        return BatchState::Unconfirmed;
    // For example, a batch sent with 12 buns and now holding 10 gets a different digest, reads as
    // Changed and goes back on the send list.
    if (record->digest != batchDigest(grid, batch))
        return BatchState::Changed;
    return record->outcome == Outcome::Answered ? BatchState::Answered : BatchState::Uploaded;
}

QStringList sendStatusLines(const SendStatus& status, const platform::FlexGrid& grid)
{
    QStringList lines;
    // Lines follow the grid's batch columns, so a record for a batch beyond them is never shown.
    for (int batch = 1; batch <= batchCount(grid); ++batch) {
        const auto record = status.constFind(batch);
        const BatchSendRecord* found = record == status.cend() ? nullptr : &*record;
        QString line =
            QStringLiteral("批次%1: ").arg(batch) + stateText(batchState(status, grid, batch), found);
        // The working folder is looked at now, not when the record was written: a file moved
        // or sent by hand since then is seen as it is.
        if (found && !found->poFile.isEmpty() && QFileInfo::exists(found->poFile))
            line += u", 檔案仍在工作目錄: " + QFileInfo(found->poFile).fileName();
        lines << line;
    }
    return lines;
}

namespace {

QList<int> batchesIn(const SendStatus& status, const platform::FlexGrid& grid,
                     const QList<BatchState>& states)
{
    QList<int> batches;
    for (int batch = 1; batch <= batchCount(grid); ++batch) {
        if (states.contains(batchState(status, grid, batch)))
            batches << batch;
    }
    return batches;
}

} // namespace

QList<int> batchesToSend(const SendStatus& status, const platform::FlexGrid& grid)
{
    // Withdrawn batches are left out of this list: resending an empty batch cannot take back what
    // head office holds.
    return batchesIn(status, grid,
                     {BatchState::NotSent, BatchState::Failed, BatchState::Unconfirmed, BatchState::Changed});
}

QList<int> batchesToWithdraw(const SendStatus& status, const platform::FlexGrid& grid)
{
    return batchesIn(status, grid, {BatchState::Withdrawn});
}

QString withdrawalText(const SendStatus& status, int batch)
{
    // A batch without a record reads as a default record with no sent lines, which gives the
    // generic phrase.
    return QStringLiteral("批次%1: ").arg(batch) + heldText(status.value(batch));
}

} // namespace order
