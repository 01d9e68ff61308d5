/*
 * Runs one ping program in the background and turns its end into a PingOutcome, and builds the
 * status-line texts for pings and host tests. start sets the clock and launches the process. The
 * process ending, or failing to start, calls end, which reads the merged output for the first
 * round trip and emits finished. m_ended makes that report happen at most once, so the kill in the
 * destructor reports nothing.
 */
#include "app/PingTest.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace app {

std::optional<double> firstRoundTripMs(const QByteArray& output)
{
    // Takes the first "time=12.5 ms" or "time<1ms" in the output, with or without the blank, so
    // "time=12.5 ms" gives 12.5; text with no such reply gives no value.
    static const QRegularExpression reply(QStringLiteral("time[=<]([0-9]+(?:\\.[0-9]+)?) ?ms"));
    const QRegularExpressionMatch match = reply.match(QString::fromLatin1(output));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

QString pingStartText(const QString& address)
{
    return QStringLiteral("正在測試 %1 ...").arg(address);
}

QString pingVerdictText(const QString& address, const PingOutcome& outcome)
{
    if (!outcome.started)
        return QStringLiteral("無法測試 %1:ping 程式無法執行").arg(address);
    if (outcome.roundTripMs)
        return QStringLiteral("%1 連得到,回應時間 %2 毫秒")
            .arg(address, QString::number(*outcome.roundTripMs, 'f', 1));
    // The wait is shown in seconds to one decimal: 5000 ms reads "5.0".
    return QStringLiteral("%1 連不到,等了 %2 秒沒有回應")
        .arg(address, QString::number(double(outcome.elapsedMs) / 1000.0, 'f', 1));
}

QString hostTestVerdictText(const QString& address, bool loggedIn, qint64 elapsedMs)
{
    const QString seconds = QString::number(double(elapsedMs) / 1000.0, 'f', 1);
    return loggedIn ? QStringLiteral("%1 連線成功,用了 %2 秒").arg(address, seconds)
                    : QStringLiteral("%1 連線失敗,等了 %2 秒").arg(address, seconds);
}

PingTest::PingTest(QObject* parent)
    : QObject(parent)
{
    // The replies are read in the program's own words, whatever the store's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::finished, this, [this] { end(true); });
    // Only a program that never started ends the test here; other errors leave the verdict to
    // finished.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
}

// A window closed while a ping waits takes the ping with it.
PingTest::~PingTest()
{
    // Set before the kill, so the finished signal the kill may raise finds the test already ended
    // and emits no verdict.
    m_ended = true;
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void PingTest::start(const QString& program, const QStringList& arguments)
{
    m_clock.start();
    m_process.start(program, arguments);
}

void PingTest::end(bool started)
{
    if (m_ended)
        return;
    m_ended = true;
    PingOutcome outcome;
    outcome.started = started;
    outcome.elapsedMs = m_clock.elapsed();
    if (started)
        outcome.roundTripMs = firstRoundTripMs(m_process.readAll());
    Q_EMIT finished(outcome);
}

} // namespace app
