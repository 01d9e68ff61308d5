/*
 * Runs a database read on a thread of its own with its own connection, while a progress dialog
 * reports the steps and offers a cancel. start() builds the thread: its step callback posts the
 * figures to the dialog on the GUI thread and answers whether the clerk cancelled. When the thread
 * finishes, the dialog hides and ended() is emitted. readInBackground() runs one read from a
 * click, waits for ended() in a local event loop and rethrows whatever the work threw.
 */
#include "reports/BackgroundRead.h"

#include "db/ConnectionOpener.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace reports {

namespace {
// Short work ends before the window would only flash.
constexpr int ShowAfterMs = 300;
} // namespace

BackgroundRead::BackgroundRead(QWidget* parent, const QString& label)
    : m_dialog(label, QStringLiteral("取消"), 0, 0, parent)
{
    m_dialog.setObjectName(QStringLiteral("dlgProgress"));
    m_dialog.setWindowTitle(label);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setMinimumDuration(ShowAfterMs);
    m_dialog.reset();
    // A cancelled read still ends its step: the window, which the cancel hides, stays up
    // holding the page until then, so that no click starts the work again under this one.
    connect(&m_dialog, &QProgressDialog::canceled, this, [this] {
        // The flag is atomic because the worker thread reads it at each step.
        m_cancelled = true;
        if (isRunning())
            m_dialog.show();
    });
}

BackgroundRead::~BackgroundRead()
{
    // The flag is set before the wait so that the work's next step report answers false and the
    // wait ends soon.
    m_cancelled = true;
    if (m_thread)
        m_thread->wait();
}

void BackgroundRead::start(const db::basADODB::ConnectionOpener& opener, BackgroundWork work)
{
    // This is called on the worker thread. The dialog is touched only through a queued call, so
    // its setters run on the GUI thread.
    const StepReport report = [this](int done, int total) {
        QMetaObject::invokeMethod(
            &m_dialog,
            [this, done, total] {
                m_dialog.setMaximum(total);
                m_dialog.setValue(done);
            },
            Qt::QueuedConnection);
        return !m_cancelled;
    };
    // Any exception, including one from opening the connection, is kept in m_failure rather than
    // leaving the thread; the caller rethrows it.
    m_thread.reset(QThread::create([this, opener, work = std::move(work), report] {
        try {
            platform::Db db;
            opener.open(db);
            work(db, report);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }));
    connect(m_thread.get(), &QThread::finished, this, [this] {
        m_dialog.hide();
        Q_EMIT ended();
    });
    // The dialog appears only if the work still runs after ShowAfterMs.
    QTimer::singleShot(ShowAfterMs, this, [this] {
        if (isRunning())
            showProgress();
    });
    m_thread->start();
}

bool BackgroundRead::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void BackgroundRead::showProgress()
{
    m_dialog.show();
}

bool readInBackground(QWidget* parent, const QString& label, const db::basADODB::ConnectionOpener& opener,
                      const BackgroundWork& work)
{
    BackgroundRead read(parent, label);
    QEventLoop loop;
    QObject::connect(&read, &BackgroundRead::ended, &loop, &QEventLoop::quit);
    read.start(opener, work);
    QTimer::singleShot(ShowAfterMs, &loop, &QEventLoop::quit);
    // Until the timer or ended() quits this loop, repaints are handled but user input is held
    // back.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (read.isRunning()) {
        read.showProgress();
        loop.exec();
    }
    if (read.failure())
        std::rethrow_exception(read.failure());
    // A cancel counts even when the work ran to its end afterwards.
    return !read.cancelled();
}

} // namespace reports
