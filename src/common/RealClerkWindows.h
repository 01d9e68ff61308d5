#pragma once

namespace common {

// Makes the store system's own windows and the platform's dialogs and beep the ones the
// procedures use when no test installed others. The program calls it once at start-up.
void installRealWindows();

} // namespace common
