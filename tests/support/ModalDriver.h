#pragma once

#include <QString>
#include <functional>

class QWidget;

// Drives a real modal window from inside its own event loop: once the window named
// `objectName` is the active modal window and visible, `action` runs on it. A window that
// does not come up within `timeoutMs` is reported with a warning and every modal window is
// hidden, so that a broken test fails on its checks instead of hanging.
void onModalWindow(const QString& objectName, std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Sends a key to the widget that has the focus in `window`, or to the window itself.
void typeKey(QWidget* window, int key, const QString& text = {});
