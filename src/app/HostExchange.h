#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QTcpSocket;
class QWidget;

namespace exchange {
class HostSession;
struct BatchOutcome;
} // namespace exchange

namespace platform {
class ElasticPanel;
class FlexGrid;
} // namespace platform

namespace app {

// The main window's controls that the exchanges read, fill and hold back. The window owns them.
struct HostExchangeControls {
    QTcpSocket* Winsock1 = nullptr;
    platform::ElasticPanel* elaMsg = nullptr; // the status line
    std::array<QLineEdit*, 2> txtIP{};        // per connection profile
    std::array<QLineEdit*, 2> txtPWD{};
    QLineEdit* txtOrderDate = nullptr;
    QLineEdit* txtStoreID = nullptr;
    QLineEdit* txtProdDate = nullptr;
    platform::FlexGrid* fgOrder = nullptr;
    platform::FlexGrid* fgTemp = nullptr;
    platform::FlexGrid* fgProdRpt = nullptr;
    QPushButton* cmdLoadMenu = nullptr;
    QPushButton* cmdQryProdRpt = nullptr;
    // Disabled while an exchange runs: every control that changes the order, its date or the
    // settings, every button that starts an exchange, and the one that ends the program.
    QList<QWidget*> lockedControls;
    // Asked before a product download rebuilds the order grid: false keeps the page.
    std::function<bool()> mayReloadCatalogue;
    // Fills the order grid again once a new product file is in.
    std::function<void()> LoadItem;
    // Keeps what head office made of each batch the order send sent.
    std::function<void(int batch, const exchange::BatchOutcome& outcome)> batchDone;
    // Marks a batch of the date on screen unsure once it was answered.
    std::function<void(int batch)> answerUnsure;
};

// The main window's side of the exchanges with the two hosts: ConnectHost, the buttons that
// start an exchange, the stock-check date box, and what the clerk sees while a reply is
// awaited (the wait on the status line, the exchange buttons disabled until it ends).
class HostExchange : public QObject {
    Q_OBJECT
public:
    // Why the order, the date, the settings and the exit are locked: on the status line while
    // an exchange runs, and again when the clerk tries to end the program meanwhile.
    static const QString LockText;

    explicit HostExchange(HostExchangeControls controls, QObject* parent = nullptr);

    // Holds the locked controls disabled while it lives. The quantities, the date and the
    // settings an exchange sends are read as it goes: they must stand still until it ends.
    class ExchangeLock;
    bool exchangeRunning() const { return m_locks > 0; }

    exchange::HostSession& session() { return *m_session; }

    // Connects and logs in to profile `index` and says so on the status line.
    bool ConnectHost(int index);

    // One day's order to send: its date, its quantities, the batches (every batch when empty),
    // what becomes of each batch, and how the clerk is told (empty: a window per message).
    struct OrderToSend {
        QString orderDate;
        const platform::FlexGrid* grid = nullptr;
        QList<int> batches;
        std::function<void(int batch, const exchange::BatchOutcome& outcome)> batchDone;
        // A batch answered earlier turns out unsure: a reply came later that no batch awaited.
        std::function<void(int batch)> answerUnsure;
        std::function<void(const QString& message)> tell;
    };
    void sendOrder(const OrderToSend& order);

    // Sends the order's batches numbered in `batches`; every batch when it is empty.
    void cmdSend_Click(const QList<int>& batches = {});
    void cmdLoadMenu_Click();
    void cmdQryProdRpt_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtProdDate_DblClick();
    bool txtProdDate_Validate();
    void showWait(const QString& what, int seconds);

    void settleLateUnmatched(int connection);

    const HostExchangeControls m_controls;
    exchange::HostSession* m_session;
    int m_locks = 0;
    // The batches the last send left answered on its open connection, and who records them.
    int m_answeredConnection = 0;
    QList<int> m_answeredBatches;
    std::function<void(int batch)> m_answerUnsure;
};

class HostExchange::ExchangeLock {
public:
    explicit ExchangeLock(HostExchange& owner);
    ~ExchangeLock();
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;

private:
    HostExchange& m_owner;
    QList<std::pair<QWidget*, bool>> m_controls;
};

} // namespace app
