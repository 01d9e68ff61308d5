#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace platform {
class FlexGrid;
class FlexGridView;
} // namespace platform

namespace testsupport {

// A window's control by its object name, as the clerk finds it by its caption. A control that
// is not there ends the test run at once, naming it.
template <class Control> Control& control(const QWidget& window, const QString& name)
{
    auto* found = window.findChild<Control*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return *found;
}

// The model behind the grid named `name`.
platform::FlexGrid& grid(const QWidget& window, const QString& name);
// What the status line elaMsg says.
QString statusLine(const QWidget& window);

// Puts a date into the window's order-date box and leaves the box, as the clerk does: the date
// is checked and its order recalled (asking whatever that asks).
void enterOrderDate(const QWidget& window, const QString& date);

// The open editor of the grid's current cell, or nullptr.
QLineEdit* cellEditor(platform::FlexGridView& view);
// Types an entry into the current cell as the clerk does: the first key opens the editor and
// Enter ends the edit. An empty entry opens the editor with F2 and empties it. Digits and
// ASCII only: Qt Test types no other keys.
void typeEntry(platform::FlexGridView& view, const QString& entry);

} // namespace testsupport
