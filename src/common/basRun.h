#pragma once

#include <QString>
#include <QStringList>

namespace common {

// Show styles of the window a started program gets, numbered as the store system numbers them.
namespace windowstyle {
constexpr int Hide = 0;
constexpr int NormalFocus = 1;
constexpr int MinimizedFocus = 2;
constexpr int MaximizedFocus = 3;
constexpr int NormalNoFocus = 4;
constexpr int Show = 5;
constexpr int MinimizedNoFocus = 6;
} // namespace windowstyle

// Added to the run-time error number when a program cannot be started, so that a failure
// never looks like an exit code the program itself could give.
constexpr long RunFailureBase = -2147221504;

// Starts `program` with its own arguments (no shell ever sees them) and waits for it to end
// while window events go on running. Unless the style hides it, a window titled with the
// command shows what the program prints until it ends. A style outside 0 to 6 gives
// MinimizedNoFocus. Result: the program's exit code, or the run-time error number plus
// RunFailureBase when it cannot be started.
long RunAndWait(const QString& program, const QStringList& arguments,
                int windowStyle = windowstyle::MinimizedNoFocus);

} // namespace common
