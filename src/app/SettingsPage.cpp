#include "app/SettingsPage.h"

#include "app/PingTest.h"

#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "common/basComDlg.h"
#include "common/basVS.h"
#include "exchange/basSOCKET.h"
#include "order/OrderFiles.h"
#include "order/OrderGrid.h"
#include "platform/ElasticPanel.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace app {

namespace {

// One reply is enough to tell; an address that has not answered within this long will not.
constexpr int PingDeadlineSeconds = 5;

void setRu35(const QString& key, const QString& value)
{
    common::persistSetting(QStringLiteral("RU35"), platform::programName(), key, value);
}

// For the actions whose failures the clerk never hears about.
template <class Body> void ignoringFailures(Body&& body)
{
    try {
        body();
    } catch (...) {
    }
}

// Whether the text reads as a number as a whole, blanks around it allowed.
bool readsAsNumber(const QString& text, double* value = nullptr)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (value)
        *value = number;
    return ok && std::isfinite(number);
}

// The key codes of the store system for the keys that move between fields; 0 for others.
int systemKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return common::keycode::Enter;
    case Qt::Key_Up:
        return common::keycode::Up;
    case Qt::Key_Down:
        return common::keycode::Down;
    default:
        return 0;
    }
}

bool isIPv4(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    static const QRegularExpression octet(QStringLiteral("^(0|[1-9][0-9]{0,2})$"));
    for (const QString& part : parts) {
        if (!octet.match(part).hasMatch() || part.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

bool IsPingAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString name = address;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    bool allDigits = true;
    for (const QString& part : name.split(QLatin1Char('.'))) {
        if (!label.match(part).hasMatch())
            return false;
        allDigits = allDigits && digits.match(part).hasMatch();
    }
    // All-digit names are addresses to ping, which reads "10.1" or "010.0.0.1" its own way.
    return !allDigits || isIPv4(address);
}

SettingsPage::SettingsPage(const SettingsControls& controls, HostConnector connectHost, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_connectHost(std::move(connectHost))
    , m_pingProgram(QStringLiteral("ping"))
{
    for (QLineEdit* box : {controls.txtStoreID, controls.txtBatchCount, controls.txtSavePath})
        box->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        connect(controls.cmdInputPWD[i], &QPushButton::clicked, this, [this, i] { cmdInputPWD_Click(i); });
        connect(controls.cmdTest[i], &QPushButton::clicked, this, [this, i] { cmdTest_Click(i); });
        connect(controls.cmdTestIP[i], &QPushButton::clicked, this, [this, i] { cmdTestIP_Click(i); });
    }
    connect(controls.cmdPingTest, &QPushButton::clicked, this, &SettingsPage::cmdPingTest_Click);
    connect(controls.cmdTestHinet, &QPushButton::clicked, this, &SettingsPage::cmdTestHinet_Click);
    connect(controls.cmdSelectPath, &QPushButton::clicked, this, &SettingsPage::cmdSelectPath_Click);
    connect(controls.cmdSetting, &QPushButton::clicked, this, &SettingsPage::cmdSetting_Click);
    connectCheckBox(controls.chkNotPrintByZero, QStringLiteral("ZOZE"), QStringLiteral("chkNotPrintByZero"));
    connectCheckBox(controls.chkTimeNoTotal, QStringLiteral("ZOZE"), QStringLiteral("chkTimeNoTotal"));
    connectCheckBox(controls.chkNoKPTypeB, QStringLiteral("JV0401"), QStringLiteral("chkNoKPTypeB"));
}

// Only the clerk's clicks persist: start-up ticking the boxes writes nothing.
void SettingsPage::connectCheckBox(QCheckBox* box, const QString& section, const QString& key)
{
    // A box whose state was not kept is told: the clerk would find it back as it was.
    connect(box, &QCheckBox::clicked, this, [section, key, name = box->objectName()](bool checked) {
        common::Trap(u"fmZOZE_" + name + u"_Click", [&] {
            common::persistSetting(QStringLiteral("VE3"), section, key,
                                   checked ? QStringLiteral("Y") : QStringLiteral("N"));
        });
    });
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.txtStoreID) {
        if (event->type() == QEvent::FocusIn)
            txtStoreID_GotFocus();
        else if (event->type() == QEvent::KeyPress)
            return txtStoreID_KeyDown(systemKeyCode(static_cast<QKeyEvent*>(event)->key()));
    } else if (watched == m_controls.txtBatchCount) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            txtBatchCount_DblClick();
            return true;
        }
    } else if (watched == m_controls.txtSavePath && event->type() == QEvent::FocusOut) {
        // Switching to another program or opening a menu is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtSavePath_Validate();
    }
    return QObject::eventFilter(watched, event);
}

void SettingsPage::txtStoreID_GotFocus()
{
    // A mouse click places the cursor after the focus arrives; select once it has.
    QLineEdit* box = m_controls.txtStoreID;
    QTimer::singleShot(0, box, [box] { common::SelectAllText(box); });
}

// The Enter key only moves on: swallowed, it cannot beep.
bool SettingsPage::txtStoreID_KeyDown(int keyCode)
{
    common::KeyToTab(keyCode);
    return keyCode == common::keycode::Enter;
}

void SettingsPage::txtBatchCount_DblClick()
{
    common::Trap(QStringLiteral("fmZOZE_txtBatchCount_DblClick"), [&] {
        QString entry;
        double count = 0;
        if (!common::clerk().showInput(entry, QString()) || !readsAsNumber(entry, &count) || count <= 0)
            return;
        if (!order::readBatchCount(entry))
            return showStatus(order::tooManyBatchesMessage());
        setRu35(QStringLiteral("BatchCount"), entry);
        m_controls.txtBatchCount->setText(entry);
    });
}

void SettingsPage::txtSavePath_Validate()
{
    common::Trap(QStringLiteral("fmZOZE_txtSavePath_Validate"),
                 [&] { setRu35(QStringLiteral("SavePath"), m_controls.txtSavePath->text().trimmed()); });
}

void SettingsPage::cmdInputPWD_Click(int index)
{
    common::Trap(QStringLiteral("fmZOZE_cmdInputPWD_Click"), [&] {
        QString entry;
        if (!common::clerk().showInput2(entry, QStringLiteral("請輸入連線密碼(四碼數字)"), QString()) ||
            entry.isEmpty())
            return;
        if (entry.size() != 4)
            return showStatus(QStringLiteral("一定要四碼"));
        if (!readsAsNumber(entry))
            return showStatus(QStringLiteral("一定要數字"));
        m_controls.txtPWD[index]->setText(entry);
    });
}

void SettingsPage::cmdTest_Click(int index)
{
    common::Trap(QStringLiteral("fmZOZE_cmdTest_Click"), [&] {
        const QString address = m_controls.txtIP[index]->text().trimmed();
        QElapsedTimer clock;
        clock.start();
        const bool loggedIn = m_connectHost(index);
        showStatus(hostTestVerdictText(address, loggedIn, clock.elapsed()));
    });
}

void SettingsPage::cmdTestIP_Click(int index)
{
    ignoringFailures([&] {
        const QString address = m_controls.txtIP[index]->text().trimmed();
        if (!address.isEmpty())
            ping(address, m_controls.cmdTestIP[index]);
    });
}

void SettingsPage::cmdPingTest_Click()
{
    common::Trap(QStringLiteral("fmZOZE_cmdPingTest_Click"), [&] {
        ping(common::systemSetting(QStringLiteral("RouterAddress")).trimmed(), m_controls.cmdPingTest);
    });
}

void SettingsPage::cmdTestHinet_Click()
{
    ignoringFailures([&] {
        ping(common::systemSetting(QStringLiteral("NameServerAddress")).trimmed(), m_controls.cmdTestHinet);
    });
}

// The address goes to ping as one argument and only when it is a host name or an IPv4
// address, so no text of the box can become an option or a command. The ping runs in the
// background: its button waits for the verdict on the status line, the rest of the window
// stays usable.
void SettingsPage::ping(const QString& address, QPushButton* button)
{
    if (!IsPingAddress(address))
        return showStatus(QStringLiteral("IP 位址不正確"));
    button->setEnabled(false);
    // Told without the flash of a message, which holds the window for its moment.
    m_controls.elaMsg->setCaption(pingStartText(address));
    auto* test = new PingTest(this);
    connect(test, &PingTest::finished, this, [this, test, button, address](const PingOutcome& outcome) {
        button->setEnabled(true);
        showStatus(pingVerdictText(address, outcome));
        test->deleteLater();
    });
    test->start(m_pingProgram, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-w"),
                                QString::number(PingDeadlineSeconds), address});
}

void SettingsPage::cmdSelectPath_Click()
{
    common::Trap(QStringLiteral("fmZOZE_cmdSelectPath_Click"), [&] {
        const QString folder = common::BrowseFolder(QStringLiteral("選擇訂單檔存放路徑"));
        if (!common::FolderExists(folder))
            return showStatus(QStringLiteral("選擇的路徑不存在"));
        setRu35(QStringLiteral("SavePath"), folder);
        m_controls.txtSavePath->setText(folder);
    });
}

void SettingsPage::cmdSetting_Click()
{
    common::Trap(QStringLiteral("fmZOZE_cmdSetting_Click"), [&] {
        // A store code that cannot name an order file (a NUL would cut the name short) is
        // refused before anything is written.
        const QString storeCode = m_controls.txtStoreID->text().trimmed();
        if (const QString fault = order::storeCodeFault(storeCode); !fault.isEmpty())
            return showStatus(fault);
        setRu35(QStringLiteral("BatchCount"), m_controls.txtBatchCount->text().trimmed());
        setRu35(QStringLiteral("StoreID"), storeCode);
        setRu35(QStringLiteral("RU35LoginPWD"), m_controls.txtPWD[1]->text().trimmed());
        setRu35(QStringLiteral("RU35HostIP"), m_controls.txtIP[1]->text().trimmed());
        setRu35(QStringLiteral("JVXLoginPWD"), m_controls.txtPWD[0]->text().trimmed());
        setRu35(QStringLiteral("JVXHostIP"), m_controls.txtIP[0]->text().trimmed());
        common::clerk().sureShowMsg(QStringLiteral("設定完成"), QString::number(10), QStringLiteral("Y"),
                                    nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false);
    });
}

void SettingsPage::showStatus(const QString& message)
{
    common::gMsgText = message;
    common::DispElaMsg(m_controls.elaMsg, common::gMsgText);
}

} // namespace app
