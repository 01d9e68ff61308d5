#pragma once

#include "order/PendingSends.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace exchange {
struct BatchOutcome;
}

namespace platform {
class FlexGrid;
}

namespace app {

// What head office made of each batch of `grid`, kept in the send record at `recordPath`.
std::function<void(int batch, const exchange::BatchOutcome& outcome)>
batchRecorder(const QString& recordPath, const platform::FlexGrid* grid);
// Marks a batch answered earlier as unconfirmed in the send record at `recordPath`.
std::function<void(int batch)> unsureRecorder(const QString& recordPath);

// Asks the clerk to phone head office about the batches of the day whose record is at
// `recordPath` that head office holds although `grid` has emptied them; stops the warnings
// once the clerk says it is done.
void askAboutWithdrawals(const QString& recordPath, const platform::FlexGrid& grid);

// The saved orders head office lacks, whatever their date: named at start-up and at the end,
// sent by "重送未傳送", and tried again quietly every few minutes while any are left.
class UnsentOrders : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The saved orders head office lacks now; none when there is no head office to send to.
        std::function<QList<order::PendingDay>()> pending;
        // Sends the listed batches of a day exactly as saved; quietly: no window, the clerk's
        // messages go to the log.
        std::function<void(const order::PendingDay& day, bool quietly)> sendDay;
        // True while the clerk is in an exchange or a question.
        std::function<bool()> busy;
        std::function<void(const QString& message)> status;
        // Where head office answers (its host, or its FTP server in the store): the quiet try
        // knocks there first, without holding the page, and sends only when it is answered.
        std::function<std::pair<QString, quint16>()> headOfficeAddress;
    };

    UnsentOrders(Hooks hooks, QObject* parent = nullptr);

    // "重送未傳送": every day, earliest first, each batch's result told as for a send.
    void resendAll();
    // One window naming every date and batch, when there are any.
    void tellAtStart();
    // What the timer does: knocks at head office in the background and, once it answers,
    // sends what is listed unless the clerk is busy; all in the log.
    void tryQuietly();

private:
    void sendQuietly();

    Hooks m_hooks;
    QTimer m_timer;
    QTcpSocket m_knock;
    QTimer m_knockLimit;
};

} // namespace app
