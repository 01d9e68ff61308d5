#include "order/OrderGrid.h"
#include "order/SendStatus.h"
#include "platform/FlexGrid.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

using order::BatchSendRecord;
using order::BatchState;
using Outcome = BatchSendRecord::Outcome;

Q_DECLARE_METATYPE(order::BatchState)

namespace {

const QDateTime SentAt(QDate(2024, 3, 4), QTime(17, 5, 0));

// A day of two batches: one type row, two products; batch 1 orders bread, batch 2 nothing.
void layOut(platform::FlexGrid& grid)
{
    order::layOutOrderGrid(grid, 2, [](int n) { return QString::number(n); });
    grid.addItem(QStringList{u"麵包"_qs});
    grid.setRowData(1, order::TypeRowMark);
    grid.addItem(QStringList{u""_qs, u"1"_qs, u"麵包"_qs, u"B01"_qs, u"菠蘿麵包"_qs, u""_qs, u"25"_qs, u""_qs,
                             u""_qs, u""_qs, u""_qs, u"3"_qs, u""_qs});
    grid.addItem(QStringList{u""_qs, u"1"_qs, u"麵包"_qs, u"B02"_qs, u"奶酥麵包"_qs, u""_qs, u"30"_qs, u""_qs,
                             u""_qs, u""_qs, u""_qs, u"2"_qs, u""_qs});
}

BatchSendRecord record(Outcome outcome, const QString& digest, const QString& text = {},
                       const QString& poFile = {})
{
    return {outcome, SentAt, text, digest, poFile, {}, false};
}

} // namespace

class TestSendStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileSitsBesideTheOrderFile()
    {
        QCOMPARE(order::sendStatusPath(u"/store/orders/240305S001.txt"_qs),
                 u"/store/orders/240305S001.sent"_qs);
    }

    // What one run of the program records, the next one reads back, batch by batch; the file
    // is replaced whole, with nothing written aside left behind.
    void recordsAreReadBackAfterARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"240305S001.sent"_qs);
        const BatchSendRecord answered = record(Outcome::Answered, u"abc"_qs, u"總部已收到\r\n第二行"_qs);
        const BatchSendRecord failed = record(Outcome::Failed, u"def"_qs, u"主機回覆失敗(狀態 07)"_qs);
        const BatchSendRecord uploaded =
            record(Outcome::Uploaded, u"0a1"_qs, {}, dir.filePath(u"PO240305S001-3.txt"_qs));
        QVERIFY(order::recordBatchSend(path, 1, failed));
        QVERIFY(order::recordBatchSend(path, 2, failed));
        QVERIFY(order::recordBatchSend(path, 1, answered));
        QVERIFY(order::recordBatchSend(path, 3, uploaded));

        const order::SendStatus read = order::readSendStatus(path);
        QCOMPARE(read.keys(), QList<int>({1, 2, 3}));
        QVERIFY(read[1] == answered);
        QVERIFY(read[2] == failed);
        QVERIFY(read[3] == uploaded);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"240305S001.sent"_qs});
    }

    // A file this program did not write whole reads as nothing sent, or loses only the record
    // it cannot read: the clerk is then asked to send rather than told a batch is there.
    void unreadableFileReadsAsNothingSent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("batches");
        const QByteArray good =
            "{\"batch\":2,\"outcome\":\"answered\",\"at\":\"2024-03-04T17:05:00\",\"digest\":\"x\"}";
        QTest::newRow("cut short") << QByteArray("{\"version\":1,\"batches\":[{\"batch\":2,\"outc")
                                   << QList<int>();
        QTest::newRow("not ours") << QByteArray("PO240305S001-1.txt\r\n") << QList<int>();
        QTest::newRow("other version")
            << QByteArray("{\"version\":2,\"batches\":[" + good + "]}") << QList<int>();
        QTest::newRow("unknown outcome") << QByteArray("{\"version\":1,\"batches\":[{\"batch\":1,\"outcome\":"
                                                       "\"maybe\",\"at\":\"2024-03-04T17:05:00\"}," +
                                                       good + "]}")
                                         << QList<int>({2});
        QTest::newRow("no time")
            << QByteArray("{\"version\":1,\"batches\":[{\"batch\":1,\"outcome\":\"failed\"}," + good + "]}")
            << QList<int>({2});
        QTest::newRow("batch out of range")
            << QByteArray("{\"version\":1,\"batches\":[{\"batch\":0,\"outcome\":\"failed\",\"at\":\"2024-03-"
                          "04T17:05:00\"}," +
                          good + "]}")
            << QList<int>({2});
    }
    void unreadableFileReadsAsNothingSent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, batches);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"240305S001.sent"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QCOMPARE(order::readSendStatus(path).keys(), batches);
    }

    void missingFileOrFolderReadsAsNothingSent()
    {
        QTemporaryDir dir;
        QVERIFY(order::readSendStatus(dir.filePath(u"none.sent"_qs)).isEmpty());
        QVERIFY(order::readSendStatus(dir.path()).isEmpty());
    }

    // A file that cannot be written is told, so that the caller can say so.
    void unwritableFileIsTold()
    {
        QTemporaryDir dir;
        QVERIFY(!order::recordBatchSend(dir.filePath(u"gone/240305S001.sent"_qs), 1,
                                        record(Outcome::Answered, u"abc"_qs)));
    }

    // Where a batch stands: its record against what the grid now holds for it.
    void batchState_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("recorded");      // 0: no record; else the outcome + 1
        QTest::addColumn<QString>("editAfter"); // batch 1's bread after the record, "" for none
        QTest::addColumn<bool>("emptied");      // every quantity of the batch cleared after the record
        QTest::addColumn<bool>("told");         // the clerk has told head office of the emptied batch
        QTest::addColumn<BatchState>("state");
        const auto with = [](Outcome outcome) { return int(outcome) + 1; };
        QTest::newRow("ordered, never sent") << 1 << 0 << u""_qs << false << false << BatchState::NotSent;
        QTest::newRow("nothing ordered, never sent")
            << 2 << 0 << u""_qs << false << false << BatchState::NoOrder;
        QTest::newRow("answered, unchanged")
            << 1 << with(Outcome::Answered) << u""_qs << false << false << BatchState::Answered;
        QTest::newRow("uploaded, unchanged")
            << 1 << with(Outcome::Uploaded) << u""_qs << false << false << BatchState::Uploaded;
        QTest::newRow("failed") << 1 << with(Outcome::Failed) << u""_qs << false << false
                                << BatchState::Failed;
        QTest::newRow("failed, then changed")
            << 1 << with(Outcome::Failed) << u"4"_qs << false << false << BatchState::Failed;
        QTest::newRow("answered, quantity changed")
            << 1 << with(Outcome::Answered) << u"4"_qs << false << false << BatchState::Changed;
        QTest::newRow("uploaded, product dropped")
            << 1 << with(Outcome::Uploaded) << u"0"_qs << false << false << BatchState::Changed;
        QTest::newRow("answered, same quantity typed again")
            << 1 << with(Outcome::Answered) << u"3.0"_qs << false << false << BatchState::Answered;
        // Head office keeps what it was sent: emptying the batch takes nothing back.
        QTest::newRow("answered, then emptied")
            << 1 << with(Outcome::Answered) << u""_qs << true << false << BatchState::Withdrawn;
        QTest::newRow("answered, emptied, head office told")
            << 1 << with(Outcome::Answered) << u""_qs << true << true << BatchState::NoOrder;
        QTest::newRow("unconfirmed, then emptied")
            << 1 << with(Outcome::Unconfirmed) << u""_qs << true << false << BatchState::Withdrawn;
        QTest::newRow("failed, then emptied")
            << 1 << with(Outcome::Failed) << u""_qs << true << false << BatchState::NoOrder;
        QTest::newRow("unconfirmed, unchanged")
            << 1 << with(Outcome::Unconfirmed) << u""_qs << false << false << BatchState::Unconfirmed;
        QTest::newRow("told, then ordered again")
            << 1 << with(Outcome::Answered) << u"4"_qs << false << true << BatchState::Changed;
    }
    void batchState()
    {
        QFETCH(int, batch);
        QFETCH(int, recorded);
        QFETCH(QString, editAfter);
        QFETCH(bool, emptied);
        QFETCH(bool, told);
        QFETCH(BatchState, state);
        platform::FlexGrid grid;
        layOut(grid);
        order::SendStatus status;
        if (recorded > 0) {
            BatchSendRecord sent = record(Outcome(recorded - 1), order::batchDigest(grid, batch));
            sent.withdrawalTold = told;
            status.insert(batch, sent);
        }
        if (!editAfter.isEmpty())
            grid.setTextMatrix(2, order::batchColumn(1), editAfter);
        for (int row = 1; emptied && row < grid.rows(); ++row)
            grid.setTextMatrix(row, order::batchColumn(batch), QString());
        QCOMPARE(order::batchState(status, grid, batch), state);
        QCOMPARE(order::batchesToSend(status, grid).contains(batch),
                 state == BatchState::NotSent || state == BatchState::Failed ||
                     state == BatchState::Changed || state == BatchState::Unconfirmed);
        QCOMPARE(order::batchesToWithdraw(status, grid).contains(batch), state == BatchState::Withdrawn);
    }

    // The page's lines: the time and the host's text of an answer, the reason of a failure,
    // and a purchase-order file for as long as it is still in the working folder.
    void linesTellEachBatch()
    {
        QTemporaryDir dir;
        const QString poFile = dir.filePath(u"PO240305S001-2.txt"_qs);
        platform::FlexGrid grid;
        layOut(grid);
        grid.setTextMatrix(3, order::batchColumn(2), u"1"_qs);
        order::SendStatus status;
        status.insert(1, record(Outcome::Answered, order::batchDigest(grid, 1), u"總部已收到\r\n共 2 項"_qs));
        status.insert(2, record(Outcome::Failed, order::batchDigest(grid, 2),
                                u"無法登入FTP:127.0.0.1/clerk"_qs, poFile));
        QFile file(poFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QCOMPARE(order::sendStatusLines(status, grid),
                 QStringList({u"批次1: 已傳送 03/04 17:05 總部回覆: 總部已收到 共 2 項"_qs,
                              u"批次2: 傳送失敗 03/04 17:05: 無法登入FTP:127.0.0.1/clerk, "
                              u"檔案仍在工作目錄: PO240305S001-2.txt"_qs}));
        QVERIFY(QFile::remove(poFile));
        grid.setTextMatrix(2, order::batchColumn(1), u"5"_qs);
        QCOMPARE(order::sendStatusLines(status, grid),
                 QStringList({u"批次1: 傳送後已修改(03/04 17:05 送出)"_qs,
                              u"批次2: 傳送失敗 03/04 17:05: 無法登入FTP:127.0.0.1/clerk"_qs}));
    }

    // Two workstations sending the same day each record their batch many times over: every
    // record keeps both, the last write of each.
    void workstationsWritingOneRecordKeepEachOthersBatches()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"240305S001.sent"_qs);
        constexpr int Writes = 150;
        std::array<QProcess, 2> writers;
        for (int i = 0; i < 2; ++i)
            writers[i].start(QStringLiteral(ZOZE_SENDRECORD_WRITER),
                             {path, QString::number(i + 1), QString::number(Writes)});
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(120000));
            QCOMPARE(writer.exitCode(), 0);
        }
        const order::SendStatus status = order::readSendStatus(path);
        QCOMPARE(status.keys(), (QList<int>{1, 2}));
        QCOMPARE(status.value(1).text, QString::number(Writes));
        QCOMPARE(status.value(2).text, QString::number(Writes));
    }

    // A link planted at the record's name, or at its lock, is never written through.
    void linkAtTheRecordIsRefused_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("the record") << u".sent"_qs;
        QTest::newRow("its lock") << u".sent.lock"_qs;
    }
    void linkAtTheRecordIsRefused()
    {
        QFETCH(QString, linked);
        QTemporaryDir dir;
        const QString victim = dir.filePath(u"RU35.ini"_qs);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ZOZE]\nStoreID=001\n");
        file.close();
        QVERIFY(QFile::link(victim, dir.filePath(u"240305S001"_qs + linked)));

        QVERIFY(!order::recordBatchSend(dir.filePath(u"240305S001.sent"_qs), 1,
                                        record(Outcome::Answered, u"abc"_qs)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[ZOZE]\nStoreID=001\n"));
    }

    // A batch head office answered and the page emptied since: the page says what head office
    // still holds, for the clerk to phone in.
    void withdrawnBatchTellsWhatHeadOfficeHolds()
    {
        platform::FlexGrid grid;
        layOut(grid);
        order::SendStatus status;
        status.insert(1, order::sentRecord(Outcome::Answered, u"總部已收到"_qs, grid, 1));
        for (int row = 1; row < grid.rows(); ++row)
            grid.setTextMatrix(row, order::batchColumn(1), QString());
        QCOMPARE(order::sendStatusLines(status, grid).value(0),
                 u"批次1: 已撤銷, 總部仍有 菠蘿麵包 3、奶酥麵包 2 請通知總部"_qs);
        QCOMPARE(order::withdrawalText(status, 1), u"批次1: 總部仍有 菠蘿麵包 3、奶酥麵包 2 請通知總部"_qs);
    }
};

QTEST_MAIN(TestSendStatus)
#include "tst_sendstatus.moc"
