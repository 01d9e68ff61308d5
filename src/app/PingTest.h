#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// What a ping of one address came to.
struct PingOutcome {
    bool started = true;               // false: the ping program could not run
    std::optional<double> roundTripMs; // the first reply's; none when nothing answered
    qint64 elapsedMs = 0;              // from the start to the verdict
};

// The round trip of the first reply in the ping program's output ("... time=0.042 ms").
std::optional<double> firstRoundTripMs(const QByteArray& output);

// The status line while the address is tried, and the verdict once it is known.
QString pingStartText(const QString& address);
QString pingVerdictText(const QString& address, const PingOutcome& outcome);
// The verdict of a connection test of a host: logged in or not, and how long it took.
QString hostTestVerdictText(const QString& address, bool loggedIn, qint64 elapsedMs);

// One ping of an address in the background: the window goes on while it waits, and the
// verdict comes when the program ends (it stops at the first reply or gives up).
class PingTest : public QObject {
    Q_OBJECT
public:
    explicit PingTest(QObject* parent = nullptr);
    ~PingTest() override;

    void start(const QString& program, const QStringList& arguments);

Q_SIGNALS:
    void finished(const app::PingOutcome& outcome);

private:
    void end(bool started);

    QProcess m_process;
    QElapsedTimer m_clock;
    bool m_ended = false;
};

} // namespace app
