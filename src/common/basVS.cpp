/*
 * Flashes a message on an elastic panel and selects the text of a line edit. DispElaMsg runs under
 * a Trap. It fills the panel with the caption, lets the screen update, beeps, blocks briefly, then
 * clears the fill.
 */
#include "common/basVS.h"

#include "common/basBase.h"
#include "platform/ElasticPanel.h"
#include "platform/Ui.h"

#include <QLineEdit>

namespace common {

namespace {
constexpr long ObjectNotSet = 91;
constexpr float FlashSeconds = 0.2f;
} // namespace

void DispElaMsg(platform::ElasticPanel* panel, QString message, int beeps)
{
    Trap(QStringLiteral("DispElaMsg"), [&] {
        // A null panel raises error 91, which the trap writes and shows.
        if (!panel)
            Raise(ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        panel->setCaption(message);
        panel->setFloodPercent(100);
        // The filled panel must reach the screen before the thread blocks in the wait.
        platform::ui::doEvents();
        for (int i = 0; i < beeps; ++i)
            platform::ui::beep();
        // Wait blocks without running events, which is why doEvents runs first.
        Wait(FlashSeconds);
        // Only the fill is cleared after the flash. The caption stays on the panel.
        panel->setFloodPercent(0);
    });
}

void SelectAllText(QWidget* textBox)
{
    // A null pointer, or any widget that is not a QLineEdit, is ignored.
    if (auto* edit = qobject_cast<QLineEdit*>(textBox))
        edit->selectAll();
}

} // namespace common
