#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QPushButton;

namespace app {

class fmZOZE;

// True for a host name (letters, digits and inner hyphens per label) or a dotted IPv4
// address: the only texts a ping is ever given, so that nothing else reaches its arguments.
bool IsPingAddress(const QString& address);

// Starts a program with its arguments and window style and gives its exit code.
using ProgramRunner =
    std::function<long(const QString& program, const QStringList& arguments, int windowStyle)>;

// The events of the settings page: the store code and batch count, the two connection
// blocks, the folder for order files, the network tests, the check boxes that persist at
// once, and the save button. The controls belong to the main window.
class SettingsPage : public QObject {
    Q_OBJECT
public:
    explicit SettingsPage(fmZOZE& window, QObject* parent = nullptr);

    // Tests watch the pings through their own runner, and shorten a real one.
    void setRunner(ProgramRunner runner) { m_runner = std::move(runner); }
    void setPingCount(int count) { m_pingCount = count; }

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

    fmZOZE& m_window;
    ProgramRunner m_runner;
    int m_pingCount = 20;
};

} // namespace app
