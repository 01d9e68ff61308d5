#pragma once

#include <QObject>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;
class QWidget;

namespace platform {
class Db;
} // namespace platform

namespace db::basADODB {
struct ConnectionOpener;
} // namespace db::basADODB

namespace reports {

// Told the steps done of all; answers false once the clerk has cancelled.
using StepReport = std::function<bool(int done, int total)>;
// Reads through the connection it is given, telling its steps.
using BackgroundWork = std::function<void(platform::Db& db, const StepReport& report)>;

// Work on the store database on a thread of its own, on its own connection, while the window
// keeps answering. Past a moment the progress window shows over the parent, and its cancel
// stops the work at its next step. Destroyed before the work has ended, it cancels it and waits
// for the step to end; it goes before its parent does.
class BackgroundRead : public QObject {
    Q_OBJECT
public:
    BackgroundRead(QWidget* parent, const QString& label);
    ~BackgroundRead() override;

    void start(const db::basADODB::ConnectionOpener& opener, BackgroundWork work);
    bool isRunning() const;
    // Whether the clerk cancelled, whatever the work made of it.
    bool cancelled() const { return m_cancelled; }
    // What the work threw, null when nothing.
    std::exception_ptr failure() const { return m_failure; }
    // Shows the progress window now instead of after its moment.
    void showProgress();

Q_SIGNALS:
    void ended();

private:
    QProgressDialog m_dialog;
    std::atomic_bool m_cancelled = false;
    std::exception_ptr m_failure;
    std::unique_ptr<QThread> m_thread;
};

// Runs `work` as above from a click: returns once it has ended, false when the clerk cancelled.
// Until the progress window shows, the window repaints but takes no click, which would start
// the same work again under this one. What the work throws is thrown here.
bool readInBackground(QWidget* parent, const QString& label, const db::basADODB::ConnectionOpener& opener,
                      const BackgroundWork& work);

} // namespace reports
