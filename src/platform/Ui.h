#pragma once

#include <functional>

namespace platform {

// The small window-system services the procedures use directly.
namespace ui {

// The system beep. Tests count beeps through the hook instead of hearing them.
void beep();
void setBeepHook(std::function<void()> hook);
// The sound itself belongs to the widget toolkit, which registers it at start-up; without
// it (tools, core tests) a beep is silent.
void setSystemBeep(std::function<void()> sound);

// Let pending window events run (the long actions wait in short steps and call this).
void doEvents();
// Let the windows repaint and the timers run while a long action goes on, keeping the clerk's
// clicks and keys for when it is done.
void repaintWindows();

// Move the focus as the Tab key (or Shift+Tab) would, by sending the keystroke to the
// widget that has the focus.
void sendTab(bool backwards = false);

void setWaitCursor();
void restoreCursor();

} // namespace ui
} // namespace platform
