#include "exchange/OrderSend.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "exchange/HostProtocol.h"
#include "exchange/HostSession.h"
#include "exchange/basSOCKET.h"
#include "order/OrderGrid.h"
#include "platform/FlexGrid.h"

namespace exchange {

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr int TimedMessageSeconds = 3;

// The information form of the confirmation window: one OK button; the answer is not used.
void inform(const QString& message)
{
    common::clerk().sureShowMsg(message, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"),
                                QStringLiteral("取消"), false);
}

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
        if (order::isTypeRow(grid, row) || order::leadingNumber(grid.textMatrix(row, column)) == 0)
            continue;
        session.send(protocol::orderItemSegment(orderItemFields(grid, row, column)));
    }
    session.send(QByteArray(1, protocol::EndMark));
}

} // namespace

QString batchLabel(int batch)
{
    return u'-' + QString::number(batch);
}

QString batchFileName(const QString& orderDate, const QString& storeCode, int batch)
{
    const QDateTime date = db::basADODB::readAsDate(orderDate);
    const QString day = date.isValid() ? date.toString(QStringLiteral("yyMMdd")) : orderDate;
    return day + u'S' + storeCode + batchLabel(batch) + QStringLiteral(".txt");
}

QStringList orderItemFields(const platform::FlexGrid& grid, int row, int batchColumn)
{
    const auto text = [&](int column) { return grid.textMatrix(row, column).trimmed(); };
    const auto number = [&](int column) {
        return order::decimalText(order::leadingNumber(grid.textMatrix(row, column)));
    };
    return {text(order::col::TypeNo), text(order::col::TypeName),  text(order::col::ItemName),
            number(batchColumn),      text(order::col::Price1Cap), number(order::col::Price1),
            text(order::col::KPType), text(order::col::ItemType),  text(order::col::ItemCode)};
}

void cmdSend(const OrderSendInput& input)
{
    common::Trap(QStringLiteral("fmZOZE_cmdSend_Click"), [&] {
        if (input.orderDate.trimmed().isEmpty())
            return common::clerk().msgShowMsg(QStringLiteral("請輸入訂貨日期"), TimedMessageSeconds);
        if (input.storeCode.trimmed().isEmpty())
            return common::clerk().msgShowMsg(QStringLiteral("請先設定分店代號"), TimedMessageSeconds);
        if (!input.connectHeadOffice()) {
            common::gMsgText = QStringLiteral("無法與JVX主機連線");
            return inform(common::gMsgText);
        }
        const QString orderDate = input.orderDate.trimmed();
        const QString storeCode = input.storeCode.trimmed();
        const platform::FlexGrid& grid = *input.grid;
        HostSession& session = *input.session;
        ReplyState& state = session.state();

        for (int column = order::col::FirstBatch; column < grid.cols(); ++column) {
            const int batch = column - order::col::Total;
            const QString label = batchLabel(batch);
            const QString fileName = batchFileName(orderDate, storeCode, batch);
            if (batchTotal(grid, column) <= 0) {
                inform(QStringLiteral("本批次未訂貨:") + label);
                continue;
            }
            state.replyArrived = false;
            state.replyText.clear();
            sendBatch(session, grid, column, storeCode, orderDate, label);
            const bool answered =
                session.waitUntil([&state] { return state.replyArrived; }, wait::OrderSteps,
                                  wait::OrderStepMs, QStringLiteral("等待總部回覆批次") + label);
            inform((answered ? QStringLiteral("批次訂單:") : QStringLiteral("傳送失敗:")) + fileName + CrLf +
                   state.replyText);
        }
    });
}

} // namespace exchange
