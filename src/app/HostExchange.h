#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace exchange {
class HostSession;
}

namespace app {

class fmZOZE;

// The main window's side of the exchanges with the two hosts: ConnectHost, the buttons that
// start an exchange, the stock-check date box, and what the clerk sees while a reply is
// awaited (the wait on the status line, the exchange buttons disabled until it ends).
class HostExchange : public QObject {
    Q_OBJECT
public:
    explicit HostExchange(fmZOZE& window, QObject* parent = nullptr);

    exchange::HostSession& session() { return *m_session; }

    // Connects and logs in to profile `index` and says so on the status line.
    bool ConnectHost(int index);

    void cmdSend_Click();
    void cmdLoadMenu_Click();
    void cmdQryProdRpt_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ExchangeLock;

    void txtProdDate_DblClick();
    bool txtProdDate_Validate();
    void showWait(const QString& what, int seconds);

    fmZOZE& m_window;
    exchange::HostSession* m_session;
};

} // namespace app
