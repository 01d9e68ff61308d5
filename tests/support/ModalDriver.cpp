/*
 * Polls for a modal window by re-arming a single-shot timer every 10 ms on the application object.
 * Because of this, each check runs inside whatever event loop is spinning at the time, including
 * the modal window's own exec loop. The action and the deadline move along with each re-armed
 * lambda. The chain ends when the action runs once or the deadline has expired.
 */
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int PollMilliseconds = 10;

void poll(const QString& objectName, std::function<void(QWidget*)> action, QDeadlineTimer deadline)
{
    QTimer::singleShot(PollMilliseconds, qApp, [objectName, action = std::move(action), deadline]() mutable {
        QWidget* window = QApplication::activeModalWidget();
        if (window && window->isVisible() && window->objectName() == objectName) {
            action(window);
            return;
        }
        if (deadline.hasExpired()) {
            qWarning("modal window %s did not show", qPrintable(objectName));
            // Each active modal window is hidden in turn until none is left, so the code that
            // opened them can go on and the test reaches its checks.
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->hide();
            return;
        }
        poll(objectName, std::move(action), deadline);
    });
}

} // namespace

void onModalWindow(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs)
{
    poll(objectName, std::move(action), QDeadlineTimer(timeoutMs));
}

void typeKey(QWidget* window, int key, const QString& text)
{
    // Falls back to the window when nothing in it has the focus. Both events are sent
    // synchronously, so the target has handled the press and the release by the time this returns.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
