#pragma once

#include <QString>

class QWidget;

namespace platform {
class ElasticPanel;
}

namespace common {

// The status line: shows the message in the panel, flashes the panel and beeps, so that the
// clerk notices a message that does not stop the work.
void DispElaMsg(platform::ElasticPanel* panel, QString message, int beeps = 2);

// Selects the whole text of a line edit (or does nothing for other widgets).
void SelectAllText(QWidget* textBox);

} // namespace common
