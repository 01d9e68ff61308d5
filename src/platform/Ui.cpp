/*
 * Wraps event-loop, focus and cursor calls, and routes beep to an installed hook first, else to a
 * system sound, each held in a function-local static that its setter replaces.
 */
#include "platform/Ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

namespace platform::ui {

namespace {
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& systemBeep()
{
    static std::function<void()> sound;
    return sound;
}
} // namespace

void beep()
{
    // With neither set, beep does nothing.
    if (beepHook())
        beepHook()();
    else if (systemBeep())
        systemBeep()();
}

void setBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

void setSystemBeep(std::function<void()> sound)
{
    systemBeep() = std::move(sound);
}

void doEvents()
{
    QCoreApplication::processEvents();
}

void repaintWindows()
{
    // Handles pending events except user input, so windows repaint without acting on clicks or
    // keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void sendTab(bool backwards)
{
    QObject* target = QGuiApplication::focusObject();
    if (!target)
        return;
    const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    // Press and release are both sent to the focus object at once, not queued.
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void setWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void restoreCursor()
{
    // Pops every stacked override cursor, however many setWaitCursor calls pushed.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform::ui
