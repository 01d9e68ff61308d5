#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {
class ElasticPanel;
}

namespace app {

// True for a host name (letters, digits and inner hyphens per label) or a dotted IPv4
// address: the only texts a ping is ever given, so that nothing else reaches its arguments.
bool IsPingAddress(const QString& address);

// The controls the settings page works on. The main window owns them; the two connection
// blocks are control arrays indexed by block. The check boxes of the other pages persist at
// once as the page's own do.
struct SettingsControls {
    QLineEdit* txtStoreID = nullptr;
    QLineEdit* txtBatchCount = nullptr;
    QCheckBox* chkNoKPTypeB = nullptr;
    std::array<QLineEdit*, 2> txtIP{};
    std::array<QLineEdit*, 2> txtPWD{};
    std::array<QPushButton*, 2> cmdInputPWD{};
    std::array<QPushButton*, 2> cmdTest{};
    std::array<QPushButton*, 2> cmdTestIP{};
    QPushButton* cmdSelectPath = nullptr;
    QLineEdit* txtSavePath = nullptr;
    QPushButton* cmdPingTest = nullptr;
    QPushButton* cmdTestHinet = nullptr;
    QPushButton* cmdSetting = nullptr;
    QCheckBox* chkNotPrintByZero = nullptr;
    QCheckBox* chkTimeNoTotal = nullptr;
    platform::ElasticPanel* elaMsg = nullptr; // the status line
};

// The events of the settings page: the store code and batch count, the two connection
// blocks, the folder for order files, the network tests, the check boxes that persist at
// once, and the save button. The connection test is the main window's ConnectHost.
class SettingsPage : public QObject {
    Q_OBJECT
public:
    using HostConnector = std::function<bool(int index)>;

    SettingsPage(const SettingsControls& controls, HostConnector connectHost, QObject* parent = nullptr);

    // Tests put a program of their own in the place of ping.
    void setPingProgram(const QString& program) { m_pingProgram = program; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCheckBox(QCheckBox* box, const QString& section, const QString& key);

    void txtStoreID_GotFocus();
    bool txtStoreID_KeyDown(int keyCode);
    void txtBatchCount_DblClick();
    void txtSavePath_Validate();
    void cmdInputPWD_Click(int index);
    void cmdTest_Click(int index);
    void cmdTestIP_Click(int index);
    void cmdPingTest_Click();
    void cmdTestHinet_Click();
    void cmdSelectPath_Click();
    void cmdSetting_Click();

    void ping(const QString& address, QPushButton* button);
    void showStatus(const QString& message);

    const SettingsControls m_controls;
    const HostConnector m_connectHost;
    QString m_pingProgram;
};

} // namespace app
