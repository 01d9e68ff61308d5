#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class FlexGrid;
}

namespace exchange {

class HostSession;

// The batch label and the name the clerk's messages give a batch: "240305S001-1.txt" for
// batch 1 of store 001 on 2024/03/05.
QString batchLabel(int batch);
QString batchFileName(const QString& orderDate, const QString& storeCode, int batch);

// The nine item fields an order row sends for one batch: texts trimmed, the quantity and the
// unit price as numbers. The product number is not sent.
QStringList orderItemFields(const platform::FlexGrid& grid, int row, int batchColumn);

// What head office made of one sent batch: its answer, or why the batch is not taken as sent.
struct BatchOutcome {
    bool answered = false;
    QString text;
    // Answered, but on a connection whose replies could no longer be matched to the batches.
    bool unconfirmed = false;
};

// Why a batch's answer is not sure: a reply came on its connection that no batch awaited.
BatchOutcome unconfirmedOutcome();

// The batches a send had answered on the connection it left open: a reply that comes on it
// later, unasked, makes their answers unsure.
struct AnsweredOnConnection {
    int connection = 0;
    QList<int> batches;
};

// What the order send works on: the boxes' texts as they stand, the order grid, the session
// and the window's ConnectHost for the head-office profile.
struct OrderSendInput {
    QString orderDate;
    QString storeCode;
    const platform::FlexGrid* grid = nullptr;
    HostSession* session = nullptr;
    std::function<bool()> connectHeadOffice;
    // The batches to send, by number; empty: every batch of the grid.
    QList<int> batches;
    // Told of each batch that went out, before the clerk is.
    std::function<void(int batch, const BatchOutcome& outcome)> batchDone;
    // What the clerk is told of each batch; empty: a message window each.
    std::function<void(const QString& message)> tell;
};

// "傳送總部(工廠)": logs in once and sends each chosen batch of the order grid as one order
// message, telling the clerk the host's answer, a failure or an empty batch before the next.
AnsweredOnConnection cmdSend(const OrderSendInput& input);

} // namespace exchange
