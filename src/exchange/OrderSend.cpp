/*
 * Sends the order grid's batches to head office over the shared host session, one order message
 * per batch column, and reports each result to the clerk or to the caller's callbacks. cmdSend
 * checks the date and store code and connects. Then, for each chosen column with a positive total,
 * it clears the reply state, marks a reply as awaited, writes the header, item and end segments,
 * and waits. batchOutcome turns the reply state into a BatchOutcome. Batches answered on the
 * current connection are kept in AnsweredOnConnection. If the session later shows an unasked reply
 * on that connection, they are demoted to unconfirmed together.
 */
#include "exchange/OrderSend.h"

#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "exchange/ClerkMessages.h"
#include "exchange/HostProtocol.h"
#include "exchange/HostSession.h"
#include "exchange/basSOCKET.h"
#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

namespace exchange {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Failed = QStringLiteral("傳送失敗:");

// Adds up the leading number of this column in every row below row 0. A batch whose total is 0 or
// less is reported as not ordered and is never sent.
double batchTotal(const platform::FlexGrid& grid, int column)
{
    double total = 0;
    for (int row = 1; row < grid.rows(); ++row)
        total += order::leadingNumber(grid.textMatrix(row, column));
    return total;
}

// Header segment, one segment per ordered product row, end mark: each its own write.
void sendBatch(HostSession& session, const platform::FlexGrid& grid, int column, const QString& storeCode,
               const QString& orderDate, const QString& label)
{
    session.send(protocol::orderHeaderSegment(storeCode, orderDate, label));
    for (int row = 1; row < grid.rows(); ++row) {
        // Type rows, and rows with a zero quantity in this batch, send no segment, so a batch may
        // carry fewer items than the grid has rows.
        if (order::isTypeRow(grid, row) || order::leadingNumber(grid.textMatrix(row, column)) == 0)
            continue;
        session.send(protocol::orderItemSegment(orderItemFields(grid, row, column)));
    }
    session.send(QByteArray(1, protocol::EndMark));
}

// Exactly two digits: "00" and "17" pass, while "0", "A0" and "000" make the reply unrecognized.
bool isStatus(const QString& status)
{
    return status.size() == 2 && status[0].isDigit() && status[1].isDigit();
}

// Only an order reply with status "00" means head office has the batch; anything else is a
// failure, with the host's text where it gave one.
BatchOutcome batchOutcome(const HostSession& session, bool replied)
{
    // No reply within the wait: the text is the session's reason, whether it timed out, the line
    // dropped or the reply was too large.
    if (!replied)
        return {false, session.noReplyText()};
    const ReplyState& state = session.state();
    // The command is compared without case, so "order" and "ORDER" both count. Any other command,
    // or a malformed status, is unrecognized.
    if (state.replyCommand.compare(protocol::command::Order, Qt::CaseInsensitive) != 0 ||
        !isStatus(state.replyStatus))
        return {false, QStringLiteral("主機回覆無法辨識")};
    if (state.replyStatus != protocol::Success)
        return {false, QStringLiteral("主機回覆失敗(狀態 %1)").arg(state.replyStatus) +
                           (state.replyText.isEmpty() ? QString() : QString(CrLf + state.replyText))};
    return {true, state.replyText};
}

QString batchMessage(const BatchOutcome& outcome, const QString& fileName)
{
    // An answered batch gets the batch-order prefix and a failure gets the failure prefix, then
    // the file name, a line break and the outcome's text.
    return (outcome.answered ? QStringLiteral("批次訂單:") : Failed) + fileName + CrLf + outcome.text;
}

void tell(const OrderSendInput& input, const QString& message)
{
    // Without a tell callback, each message opens its own window through inform.
    if (input.tell)
        input.tell(message);
    else
        inform(message);
}

// Every answer taken on the connection is unsure now, the batch just answered too.
void demoteAnswers(const OrderSendInput& input, const QList<int>& answered, const QString& orderDate,
                   const QString& storeCode)
{
    QStringList names;
    for (const int batch : answered) {
        // Each answered batch is first given the unconfirmed outcome through batchDone. The clerk
        // then gets one message listing all their file names.
        if (input.batchDone)
            input.batchDone(batch, unconfirmedOutcome());
        names << batchFileName(orderDate, storeCode, batch);
    }
    tell(input,
         QStringLiteral("總部多送了一個回覆, 無法確定哪個回覆屬於哪個批次。以下批次未確認, 請再傳送:") +
             CrLf + names.join(CrLf));
}

bool isChosen(const OrderSendInput& input, int batch)
{
    // An empty selection chooses every batch in the grid.
    return input.batches.isEmpty() || input.batches.contains(batch);
}

// The chosen batches from `column` on that have something to send: those a lost connection
// keeps from head office.
QStringList batchesFrom(const OrderSendInput& input, int column, const QString& orderDate,
                        const QString& storeCode)
{
    const platform::FlexGrid& grid = *input.grid;
    QStringList names;
    // Used only when reconnecting fails. It lists the current batch and every later chosen,
    // non-empty one, since none of them reached head office.
    for (; column < grid.cols(); ++column) {
        if (isChosen(input, column - order::col::Total) && batchTotal(grid, column) > 0)
            names << batchFileName(orderDate, storeCode, column - order::col::Total);
    }
    return names;
}

} // namespace

BatchOutcome unconfirmedOutcome()
{
    return {false, QStringLiteral("總部回覆無法確認(同一連線多了一個回覆), 請再傳送"), true};
}

QString batchLabel(int batch)
{
    // Batch 1 gives "-1".
    return u'-' + QString::number(batch);
}

QString batchFileName(const QString& orderDate, const QString& storeCode, int batch)
{
    const QDateTime date = db::basADODB::readAsDate(orderDate);
    // A date that readAsDate accepts becomes yyMMdd; any other text is used as typed. For example,
    // "240305" + "S" + "001" + "-1" + ".txt".
    const QString day = date.isValid() ? date.toString(QStringLiteral("yyMMdd")) : orderDate;
    return day + u'S' + storeCode + batchLabel(batch) + QStringLiteral(".txt");
}

QStringList orderItemFields(const platform::FlexGrid& grid, int row, int batchColumn)
{
    // Text fields are trimmed. The batch quantity and Price1 go through leadingNumber and
    // decimalText, so trailing text in those cells is not sent.
    const auto text = [&](int column) { return grid.textMatrix(row, column).trimmed(); };
    const auto number = [&](int column) {
        return order::decimalText(order::leadingNumber(grid.textMatrix(row, column)));
    };
    return {text(order::col::TypeNo), text(order::col::TypeName),  text(order::col::ItemName),
            number(batchColumn),      text(order::col::Price1Cap), number(order::col::Price1),
            text(order::col::KPType), text(order::col::ItemType),  text(order::col::ItemCode)};
}

AnsweredOnConnection cmdSend(const OrderSendInput& input)
{
    AnsweredOnConnection answered;
    // Each return inside this lambda ends the whole send. `answered` still holds what was recorded
    // up to that point.
    common::Trap(QStringLiteral("fmZOZE_cmdSend_Click"), [&] {
        if (input.orderDate.trimmed().isEmpty())
            return common::clerk().msgShowMsg(QStringLiteral("請輸入訂貨日期"), TimedMessageSeconds);
        if (input.storeCode.trimmed().isEmpty())
            return common::clerk().msgShowMsg(QStringLiteral("請先設定分店代號"), TimedMessageSeconds);
        if (!input.connectHeadOffice()) {
            common::gMsgText = QStringLiteral("無法與JVX主機連線");
            return tell(input, common::gMsgText);
        }
        const QString orderDate = input.orderDate.trimmed();
        const QString storeCode = input.storeCode.trimmed();
        const platform::FlexGrid& grid = *input.grid;
        HostSession& session = *input.session;
        ReplyState& state = session.state();
        // The OrderReplySeconds setting gives the step count of each reply wait, with
        // wait::OrderSteps as its default.
        const int replySeconds = common::systemSeconds(QStringLiteral("OrderReplySeconds"), wait::OrderSteps);
        // Acts only when an unasked reply has shown up on the very connection the answered list
        // belongs to, and the list is not empty. Emptying the list afterwards means each batch is
        // demoted only once.
        const auto settleUnmatched = [&] {
            if (session.repliesMatched() || session.connectionNumber() != answered.connection ||
                answered.batches.isEmpty())
                return;
            demoteAnswers(input, answered.batches, orderDate, storeCode);
            answered.batches.clear();
        };

        for (int column = order::col::FirstBatch; column < grid.cols(); ++column) {
            // The batch number is the column's offset from col::Total. The caller's selection and
            // the batch callbacks use this number.
            const int batch = column - order::col::Total;
            if (!isChosen(input, batch))
                continue;
            const QString label = batchLabel(batch);
            const QString fileName = batchFileName(orderDate, storeCode, batch);
            if (batchTotal(grid, column) <= 0) {
                tell(input, QStringLiteral("本批次未訂貨:") + label);
                continue;
            }
            // Answers taken on a connection that has since shown an unasked reply are unsure,
            // before the next batch goes out on a new one.
            settleUnmatched();
            // A batch whose wait ended without its reply took its connection with it: the
            // next batch goes on a new one, so that no late reply is taken for its answer.
            if (!session.isConnected() && !input.connectHeadOffice()) {
                // A failed reconnect stops the send. The clerk is told every batch from here on
                // that was not sent.
                common::gMsgText = QStringLiteral("以下批次未傳送:") + CrLf +
                                   batchesFrom(input, column, orderDate, storeCode).join(CrLf);
                return tell(input, common::gMsgText);
            }
            // A new connection starts an empty answered list, because replies on the new line
            // cannot speak for batches answered on the old one.
            if (session.connectionNumber() != answered.connection)
                answered = {session.connectionNumber(), {}};
            // Cleared before expectReply and the send, so that the wait ends only on this batch's
            // reply and batchOutcome reads only its fields.
            state.replyArrived = false;
            state.replyText.clear();
            state.replyStatus.clear();
            state.replyCommand.clear();
            session.expectReply();
            sendBatch(session, grid, column, storeCode, orderDate, label);
            const bool replied =
                session.waitUntil([&state] { return state.replyArrived; }, replySeconds, wait::OrderStepMs,
                                  QStringLiteral("等待總部回覆批次") + label);
            const BatchOutcome outcome = batchOutcome(session, replied);
            if (outcome.answered)
                answered.batches << batch;
            // The batch was answered, but an unasked reply came on this connection. It is already
            // in the answered list, so it is reported as unconfirmed with the others instead of
            // getting its own answer message.
            if (!session.repliesMatched() && outcome.answered) {
                settleUnmatched();
                continue;
            }
            if (input.batchDone)
                input.batchDone(batch, outcome);
            tell(input, batchMessage(outcome, fileName));
        }
        // Settles once more after the last batch. The answers still recorded are returned, so that
        // a later unasked reply on this connection can demote them.
        settleUnmatched();
    });
    return answered;
}

} // namespace exchange
