/*
 * Wires the exchange buttons and the production-date box to one HostSession, and keeps exchanges
 * from overlapping. Every send, product download, stock query and connect holds an ExchangeLock
 * while it runs. The lock disables the listed controls and shows LockText, and m_locks counts
 * nested locks. sendOrder records which connection and batches the send took as answered. A later
 * unmatched reply on that connection arrives queued, marks those batches unsure and tells the
 * clerk. An event filter on the date box handles focus, keys, double click and validation.
 */
#include "app/HostExchange.h"

#include "app/SettingsPage.h"
#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/basADODB.h"
#include "exchange/HostSession.h"
#include "exchange/OrderSend.h"
#include "exchange/ProductDownload.h"
#include "exchange/basSOCKET.h"
#include "order/Catalogue.h"
#include "platform/ElasticPanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace app {

const QString HostExchange::LockText =
    QStringLiteral("與主機通訊中: 訂單、日期與設定暫停修改, 結束程式請稍候");

// All replies land in one shared state, and a send reads the grid and the date box batch by
// batch: while one exchange runs, nothing that would start another or change what is sent
// may be used. Each control gets its own state back.
HostExchange::ExchangeLock::ExchangeLock(HostExchange& owner)
    : m_owner(owner)
{
    // The count lets locks nest. A send's connectHeadOffice runs ConnectHost, which takes a second
    // lock; that lock sees a count of 1 and does not set the caption again.
    if (m_owner.m_locks++ == 0)
        m_owner.m_controls.elaMsg->setCaption(LockText);
    for (QWidget* control : m_owner.m_controls.lockedControls) {
        // Each lock stores the enabled state it found. An inner lock finds the controls already
        // disabled and restores them as disabled, so only the outermost lock's release enables
        // them again.
        m_controls.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
}

HostExchange::ExchangeLock::~ExchangeLock()
{
    for (const auto& [control, enabled] : m_controls)
        control->setEnabled(enabled);
    // The caption is cleared only when the last lock ends and it still begins with LockText. A
    // result written with DispElaMsg, such as 連線成功, stays on screen; a showWait countdown does
    // not.
    if (--m_owner.m_locks == 0 && m_owner.m_controls.elaMsg->caption().startsWith(LockText))
        m_owner.m_controls.elaMsg->setCaption(QString());
}

HostExchange::HostExchange(HostExchangeControls controls, QObject* parent)
    : QObject(parent)
    , m_controls(std::move(controls))
    , m_session(new exchange::HostSession(m_controls.Winsock1, this))
{
    connect(m_session, &exchange::HostSession::replyParsed, this,
            [this] { m_controls.elaMsg->setCaption(exchangeRunning() ? LockText : QString()); });
    connect(m_session, &exchange::HostSession::waitProgress, this, &HostExchange::showWait);
    // Queued: the reply's read handler never opens a window itself.
    connect(m_session, &exchange::HostSession::repliesUnmatched, this, &HostExchange::settleLateUnmatched,
            Qt::QueuedConnection);
    connect(m_controls.cmdLoadMenu, &QPushButton::clicked, this, &HostExchange::cmdLoadMenu_Click);
    connect(m_controls.cmdQryProdRpt, &QPushButton::clicked, this, &HostExchange::cmdQryProdRpt_Click);
    m_controls.txtProdDate->installEventFilter(this);
}

void HostExchange::showWait(const QString& what, int seconds)
{
    m_controls.elaMsg->setCaption(LockText + u'\n' + what + QStringLiteral("... %1 秒").arg(seconds));
}

bool HostExchange::ConnectHost(int index)
{
    bool result = false;
    common::Trap(QStringLiteral("fmZOZE_ConnectHost"), [&] {
        // An index outside JvxProfile..Ru35Profile returns false before locking, and before
        // indexing txtIP and txtPWD by profile.
        if (index < exchange::JvxProfile || index > exchange::Ru35Profile)
            return;
        const ExchangeLock lock(*this);
        // Only a host name or an IPv4 address reaches the socket.
        const QString address = m_controls.txtIP[index]->text().trimmed();
        // An address that IsPingAddress rejects never reaches ConnectProfile and counts as a
        // failed connection.
        const bool connected =
            IsPingAddress(address) &&
            exchange::basSOCKET::ConnectProfile(*m_session, index, address, m_controls.txtPWD[index]->text());
        common::gMsgText = connected ? QStringLiteral("連線成功") : QStringLiteral("連線失敗");
        common::DispElaMsg(m_controls.elaMsg, common::gMsgText);
        result = connected;
    });
    return result;
}

void HostExchange::sendOrder(const OrderToSend& order)
{
    const ExchangeLock lock(*this);
    exchange::OrderSendInput input;
    input.orderDate = order.orderDate;
    input.storeCode = m_controls.txtStoreID->text();
    input.grid = order.grid;
    input.session = m_session;
    input.connectHeadOffice = [this] { return ConnectHost(exchange::JvxProfile); };
    input.batchDone = order.batchDone;
    input.batches = order.batches;
    input.tell = order.tell;
    const exchange::AnsweredOnConnection answered = exchange::cmdSend(input);
    // Each send overwrites these values, so only the latest send's batches can be reopened by a
    // late reply.
    m_answeredConnection = answered.connection;
    m_answeredBatches = answered.batches;
    m_answerUnsure = order.answerUnsure;
}

void HostExchange::cmdSend_Click(const QList<int>& batches)
{
    sendOrder({m_controls.txtOrderDate->text(),
               m_controls.fgOrder,
               batches,
               m_controls.batchDone,
               m_controls.answerUnsure,
               {}});
}

// A reply that comes unasked after the send has ended: the batches the send took as answered on
// that connection may have been answered by this one's twin.
void HostExchange::settleLateUnmatched(int connection)
{
    if (connection != m_answeredConnection || m_answeredBatches.isEmpty())
        return;
    // The list is emptied before the loop. A second late reply on the same connection then returns
    // at the check above, so the clerk is warned once per send.
    const QList<int> batches = std::exchange(m_answeredBatches, {});
    QStringList names;
    for (const int batch : batches) {
        // answerUnsure is optional, since cmdSend_Click passes whatever the controls were given.
        if (m_answerUnsure)
            m_answerUnsure(batch);
        names << QStringLiteral("批次%1").arg(batch);
    }
    common::gMsgText =
        QStringLiteral("總部多送了一個回覆, 無法確定哪個回覆屬於哪個批次。以下批次未確認, 請再傳送:\r\n") +
        names.join(u"\r\n"_qs);
    common::DispElaMsg(m_controls.elaMsg, common::gMsgText);
    common::clerk().msgBox(common::gMsgText, QString::fromUtf16(common::ProgramTitle),
                           common::MsgIcon::Exclamation, common::MsgButtons::Ok);
}

void HostExchange::cmdLoadMenu_Click()
{
    // The reload can be refused before any lock is taken; with no callback it always goes ahead.
    if (m_controls.mayReloadCatalogue && !m_controls.mayReloadCatalogue())
        return;
    const ExchangeLock lock(*this);
    exchange::ProductDownloadInput input;
    input.session = m_session;
    input.fgTemp = m_controls.fgTemp;
    input.menuItemPath = order::menuItemFilePath();
    input.connectHeadOffice = [this] { return ConnectHost(exchange::JvxProfile); };
    input.status = [this](const QString& message) { common::DispElaMsg(m_controls.elaMsg, message); };
    input.LoadItem = m_controls.LoadItem;
    exchange::cmdLoadMenu(input);
}

void HostExchange::cmdQryProdRpt_Click()
{
    const ExchangeLock lock(*this);
    exchange::StockQueryInput input;
    input.session = m_session;
    input.fgProdRpt = m_controls.fgProdRpt;
    input.date = m_controls.txtProdDate->text();
    input.connectStoreServer = [this] { return ConnectHost(exchange::Ru35Profile); };
    exchange::cmdQryProdRpt(input);
}

bool HostExchange::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* box = m_controls.txtProdDate;
    if (watched != box)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the click that brought the focus, so that the click does not undo it.
        QTimer::singleShot(0, box, [box] { common::SelectAllText(box); });
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter, Up and Down become tab moves and are consumed. Any other key passes on to
        // the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            common::KeyToTab(common::keycode::Enter);
        else if (key == Qt::Key_Down || key == Qt::Key_Up)
            common::KeyToTab(key == Qt::Key_Down ? common::keycode::Down : common::keycode::Up);
        else
            return false;
        return true;
    }
    case QEvent::MouseButtonDblClick:
        txtProdDate_DblClick();
        return true;
    case QEvent::FocusOut:
        // A rejected date pulls the focus back and selects the text. This is deferred until the
        // focus change in progress has finished, and the focus-out itself is not blocked.
        if (!txtProdDate_Validate())
            QTimer::singleShot(0, box, [box] {
                box->setFocus();
                common::SelectAllText(box);
            });
        return false;
    default:
        return false;
    }
}

void HostExchange::txtProdDate_DblClick()
{
    try {
        QDate picked;
        if (common::clerk().pickDate(QVariant(), picked))
            m_controls.txtProdDate->setText(picked.toString(QStringLiteral("yyyy/MM/dd")));
    } catch (...) {
        // The calendar's failures are of no concern to the clerk here.
    }
}

bool HostExchange::txtProdDate_Validate()
{
    bool accepted = true;
    common::Trap(QStringLiteral("txtProdDate_Validate"), [&] {
        QLineEdit* box = m_controls.txtProdDate;
        // An empty or read-only box is accepted without a check.
        if (box->text().trimmed().isEmpty() || box->isReadOnly())
            return;
        // An empty result means the text could not be read as a date. Otherwise the result
        // replaces what was typed, so the box always holds the form typedDate returns.
        const QString date = db::basADODB::typedDate(box->text());
        if (date.isEmpty()) {
            accepted = false;
            common::gMsgText = QStringLiteral("日期格式錯誤");
            common::DispElaMsg(m_controls.elaMsg, common::gMsgText);
            common::SelectAllText(box);
            return;
        }
        box->setText(date);
    });
    return accepted;
}

} // namespace app
