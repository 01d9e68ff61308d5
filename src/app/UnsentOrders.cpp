/*
 * Finds the saved orders head office has not received and sends them again, either when the clerk
 * presses "重送未傳送" or quietly on a timer. It records what head office made of each batch in the
 * send-status file beside an order. Everything about the page reaches UnsentOrders through its
 * Hooks: pending lists the days, sendDay sends one, busy puts a quiet try off, status shows a line
 * and headOfficeAddress names where to knock. A quiet try runs in two steps: tryQuietly opens a
 * TCP connection with a five-second limit, and only a connection that succeeds leads to
 * sendQuietly. An error or the limit ends the knock with a log line.
 */
#include "app/UnsentOrders.h"

#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "exchange/OrderSend.h"
#include "order/SendStatus.h"
#include "platform/DiagnosticLog.h"
#include "platform/FlexGrid.h"

#include <QDateTime>

namespace app {

namespace {

// Used when the ResendMinutes setting is missing, not a whole number or negative.
constexpr int DefaultResendMinutes = 5;
// How long the knock at head office's door may take before it counts as not answered.
constexpr int KnockMs = 5000;
const QString CrLf = QStringLiteral("\r\n");

// "0" is a choice here: never try by itself.
int resendMinutes()
{
    bool ok = false;
    // toInt fails on empty or non-numeric text. "abc" gives 5, "-3" gives 5, "10" gives 10, and
    // "0" gives 0, which leaves the timer unstarted.
    const int minutes = common::systemSetting(QStringLiteral("ResendMinutes")).trimmed().toInt(&ok);
    return ok && minutes >= 0 ? minutes : DefaultResendMinutes;
}

// Only the batches still to send count; batches to withdraw do not. Two days with 2 and 3 batches
// to send give 5.
int batchesIn(const QList<order::PendingDay>& days)
{
    int count = 0;
    for (const order::PendingDay& day : days)
        count += int(day.toSend.size());
    return count;
}

} // namespace

std::function<void(int, const exchange::BatchOutcome&)> batchRecorder(const QString& recordPath,
                                                                      const platform::FlexGrid* grid)
{
    // The grid pointer is captured and dereferenced at each call, so the grid must outlive the
    // returned function. An answer takes precedence over unconfirmed, and anything else is kept as
    // Failed.
    return [recordPath, grid](int batch, const exchange::BatchOutcome& outcome) {
        using Outcome = order::BatchSendRecord::Outcome;
        const Outcome kept = outcome.answered      ? Outcome::Answered
                             : outcome.unconfirmed ? Outcome::Unconfirmed
                                                   : Outcome::Failed;
        // The send itself went as it went; only what the page shows of it is lost.
        if (!order::recordBatchSend(recordPath, batch, order::sentRecord(kept, outcome.text, *grid, batch)))
            common::WriteLog(u"無法記錄批次傳送結果:" + recordPath);
    };
}

std::function<void(int)> unsureRecorder(const QString& recordPath)
{
    // Only a batch that already has a record is changed; a batch never recorded stays absent
    // rather than gaining an unconfirmed record.
    return [recordPath](int batch) {
        const QString text = exchange::unconfirmedOutcome().text;
        const bool kept = order::updateSendStatus(recordPath, [&](order::SendStatus& status) {
            const auto record = status.find(batch);
            if (record == status.end())
                return;
            record->outcome = order::BatchSendRecord::Outcome::Unconfirmed;
            record->text = text;
            record->at = QDateTime::currentDateTime();
        });
        if (!kept)
            common::WriteLog(u"無法記錄批次傳送結果:" + recordPath);
    };
}

void askAboutWithdrawals(const QString& recordPath, const platform::FlexGrid& grid)
{
    const order::SendStatus status = order::readSendStatus(recordPath);
    // Nothing is asked when no batch has to be withdrawn.
    const QList<int> withdrawn = order::batchesToWithdraw(status, grid);
    if (withdrawn.isEmpty())
        return;
    QStringList held;
    for (const int batch : withdrawn)
        held << order::withdrawalText(status, batch);
    // Only the "已通知" answer gives true. Any other answer leaves the records as they were, so the
    // same question comes again on the next send.
    const bool told = common::clerk().sureShowMsg(
        u"以下批次已從訂單清空, 但總部仍有先前傳送的數量(傳送無法撤銷已送出的批次):" + CrLf +
            held.join(CrLf) + CrLf + u"請打電話通知總部。已經通知總部了嗎?",
        QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr, QStringLiteral("已通知"),
        QStringLiteral("尚未通知"), false);
    if (!told)
        return;
    const bool kept = order::updateSendStatus(recordPath, [&](order::SendStatus& records) {
        for (const int batch : withdrawn)
            records[batch].withdrawalTold = true;
    });
    if (!kept)
        common::WriteLog(u"無法記錄批次傳送結果:" + recordPath);
}

// The knock socket and its limit timer are set up even when the automatic resend is off, because
// tryQuietly may still be called directly.
UnsentOrders::UnsentOrders(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_knock(this)
{
    m_knockLimit.setSingleShot(true);
    m_knockLimit.setInterval(KnockMs);
    // The socket is aborted before sending so that it is back in UnconnectedState; tryQuietly
    // refuses to start a new knock while it is in any other state.
    connect(&m_knock, &QTcpSocket::connected, this, [this] {
        m_knockLimit.stop();
        m_knock.abort();
        sendQuietly();
    });
    // A failed knock may raise both the socket error and the timeout. The second one finds the
    // socket unconnected and the timer stopped, and returns without a second log line.
    const auto unanswered = [this] {
        if (m_knock.state() == QAbstractSocket::UnconnectedState && !m_knockLimit.isActive())
            return;
        m_knockLimit.stop();
        m_knock.abort();
        qCWarning(lcHost) << "automatic resend: head office not reached";
    };
    connect(&m_knock, &QTcpSocket::errorOccurred, this, unanswered);
    connect(&m_knockLimit, &QTimer::timeout, this, unanswered);
    // With 0 minutes the constructor returns before the timer is set, so nothing is ever tried by
    // itself; resendAll and tellAtStart still work.
    const int minutes = resendMinutes();
    if (minutes == 0)
        return;
    // Minutes to milliseconds: the default 5 gives 300000.
    m_timer.setInterval(minutes * 60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &UnsentOrders::tryQuietly);
    m_timer.start();
}

void UnsentOrders::resendAll()
{
    const QList<order::PendingDay> days = m_hooks.pending();
    if (days.isEmpty()) {
        m_hooks.status(QStringLiteral("沒有未傳送的訂單"));
        return;
    }
    for (const order::PendingDay& day : days) {
        // Withdrawals are asked about against the grid as saved in the day's order file, and only
        // when that file loads; a day that cannot be loaded is still sent.
        if (platform::FlexGrid saved; !day.toWithdraw.isEmpty() && saved.loadGrid(day.orderFile))
            askAboutWithdrawals(order::sendStatusPath(day.orderFile), saved);
        if (!day.toSend.isEmpty())
            m_hooks.sendDay(day, false);
    }
    // The pending list is read again after sending, so the count shows what head office still
    // lacks. For example, 5 batches before and 2 failures give "仍有 2 個批次未傳送".
    const int left = batchesIn(m_hooks.pending());
    m_hooks.status(left == 0 ? QStringLiteral("未傳送的訂單已全部傳送")
                             : QStringLiteral("仍有 %1 個批次未傳送, 總部未收到").arg(left));
}

void UnsentOrders::tellAtStart()
{
    const QStringList lines = order::pendingLines(m_hooks.pending());
    if (lines.isEmpty())
        return;
    common::clerk().msgBox(u"以下訂單已存檔, 但總部沒有收到:" + CrLf + lines.join(CrLf) + CrLf + CrLf +
                               u"請按「重送未傳送」傳送。",
                           QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Exclamation,
                           common::MsgButtons::Ok);
}

void UnsentOrders::tryQuietly()
{
    // Nothing is pending, or an earlier knock is still under way.
    if (batchesIn(m_hooks.pending()) == 0 || m_knock.state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_hooks.busy()) {
        qCWarning(lcHost) << "automatic resend put off: the clerk is in an exchange or a question";
        return;
    }
    // A knock first, in the background: a send to a head office that is down would hold the
    // page (and the keys the clerk types) for the whole wait of its login.
    const auto [host, port] = m_hooks.headOfficeAddress();
    // Without a host or with port 0 there is nowhere to knock, and the try ends silently.
    if (host.isEmpty() || port == 0)
        return;
    // The limit starts before the connection attempt so that it also covers a host name that takes
    // long to resolve.
    m_knockLimit.start();
    m_knock.connectToHost(host, port);
}

void UnsentOrders::sendQuietly()
{
    const QList<order::PendingDay> days = m_hooks.pending();
    const int before = batchesIn(days);
    // Pending work and business are checked again because the clerk may have sent or started
    // something during the knock.
    if (before == 0 || m_hooks.busy())
        return;
    qCWarning(lcHost) << "automatic resend of" << before << "batches of" << days.size() << "days";
    for (const order::PendingDay& day : days) {
        if (!day.toSend.isEmpty())
            m_hooks.sendDay(day, true);
    }
    const int left = batchesIn(m_hooks.pending());
    qCWarning(lcHost) << "automatic resend:" << before - left << "batches reached head office," << left
                      << "left";
    // The status line changes only when at least one batch got through; a quiet try that reached
    // nothing leaves only its log lines.
    if (left < before)
        m_hooks.status(
            left == 0
                ? QStringLiteral("總部已恢復連線, 未傳送的訂單已自動傳送")
                : QStringLiteral("已自動傳送 %1 個批次, 仍有 %2 個批次未傳送").arg(before - left).arg(left));
}

} // namespace app
