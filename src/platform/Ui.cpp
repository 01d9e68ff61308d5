#include "platform/Ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::ui {

namespace {
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void setBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

void doEvents()
{
    QCoreApplication::processEvents();
}

void sendTab(bool backwards)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void setWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void restoreCursor()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace platform::ui
