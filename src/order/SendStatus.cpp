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

namespace order {

namespace {

constexpr int FormatVersion = 1;
// Far above any day's batches: a damaged file must not make the page allocate.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

const QMap<BatchSendRecord::Outcome, QString> OutcomeNames{
    {BatchSendRecord::Outcome::Answered, QStringLiteral("answered")},
    {BatchSendRecord::Outcome::Uploaded, QStringLiteral("uploaded")},
    {BatchSendRecord::Outcome::Failed, QStringLiteral("failed")}};

QJsonObject toJson(int batch, const BatchSendRecord& record)
{
    return {{QStringLiteral("batch"), batch},
            {QStringLiteral("outcome"), OutcomeNames.value(record.outcome)},
            {QStringLiteral("at"), record.at.toString(Qt::ISODate)},
            {QStringLiteral("text"), record.text},
            {QStringLiteral("digest"), record.digest},
            {QStringLiteral("poFile"), record.poFile}};
}

// A record the file does not hold whole is left out.
std::optional<BatchSendRecord> fromJson(const QJsonObject& object)
{
    const QString outcome = object.value(QStringLiteral("outcome")).toString();
    const QList<BatchSendRecord::Outcome> outcomes = OutcomeNames.keys(outcome);
    const QDateTime at = QDateTime::fromString(object.value(QStringLiteral("at")).toString(), Qt::ISODate);
    if (outcomes.isEmpty() || !at.isValid())
        return std::nullopt;
    return BatchSendRecord{outcomes.constFirst(), at, object.value(QStringLiteral("text")).toString(),
                           object.value(QStringLiteral("digest")).toString(),
                           object.value(QStringLiteral("poFile")).toString()};
}

double batchTotal(const platform::FlexGrid& grid, int batch)
{
    double total = 0;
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

QString stateText(BatchState state, const BatchSendRecord* record)
{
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
    case BatchState::Changed:
        return u"傳送後已修改(" + timeText(record->at) + u" 送出)";
    }
    return QString();
}

} // namespace

QString sendStatusPath(const QString& orderFilePath)
{
    const QFileInfo file(orderFilePath);
    return file.path() + u'/' + file.completeBaseName() + u".sent";
}

SendStatus readSendStatus(const QString& path)
{
    SendStatus status;
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return status;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion)
        return status;
    for (const QJsonValue& value : root.value(QStringLiteral("batches")).toArray()) {
        const QJsonObject object = value.toObject();
        const int batch = object.value(QStringLiteral("batch")).toInt();
        if (batch < 1 || batch > MaxBatchCount)
            continue;
        if (const std::optional<BatchSendRecord> record = fromJson(object))
            status.insert(batch, *record);
    }
    return status;
}

bool writeSendStatus(const QString& path, const SendStatus& status)
{
    QJsonArray batches;
    for (auto it = status.cbegin(); it != status.cend(); ++it)
        batches.append(toJson(it.key(), it.value()));
    const QJsonObject root{{QStringLiteral("version"), FormatVersion}, {QStringLiteral("batches"), batches}};
    return platform::replaceWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented)).ok();
}

bool recordBatchSend(const QString& path, int batch, const BatchSendRecord& record)
{
    SendStatus status = readSendStatus(path);
    status.insert(batch, record);
    return writeSendStatus(path, status);
}

QString batchDigest(const platform::FlexGrid& grid, int batch)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int column = batchColumn(batch);
    for (int row = 1; row < grid.rows(); ++row) {
        const double quantity = leadingNumber(grid.textMatrix(row, column));
        if (isTypeRow(grid, row) || quantity == 0)
            continue;
        const QString line = grid.textMatrix(row, col::TypeNo).trimmed() + u'\t' +
                             grid.textMatrix(row, col::ItemName).trimmed() + u'\t' + decimalText(quantity) +
                             u'\n';
        hash.addData(line.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

BatchState batchState(const SendStatus& status, const platform::FlexGrid& grid, int batch)
{
    const auto record = status.constFind(batch);
    if (record == status.cend())
        return batchTotal(grid, batch) > 0 ? BatchState::NotSent : BatchState::NoOrder;
    if (record->outcome == BatchSendRecord::Outcome::Failed)
        return BatchState::Failed;
    if (record->digest != batchDigest(grid, batch))
        return BatchState::Changed;
    return record->outcome == BatchSendRecord::Outcome::Answered ? BatchState::Answered
                                                                 : BatchState::Uploaded;
}

QStringList sendStatusLines(const SendStatus& status, const platform::FlexGrid& grid)
{
    QStringList lines;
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

QList<int> batchesToSend(const SendStatus& status, const platform::FlexGrid& grid)
{
    QList<int> batches;
    for (int batch = 1; batch <= batchCount(grid); ++batch) {
        const BatchState state = batchState(status, grid, batch);
        if (state == BatchState::NotSent || state == BatchState::Failed || state == BatchState::Changed)
            batches << batch;
    }
    return batches;
}

} // namespace order
