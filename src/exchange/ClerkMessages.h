#pragma once

#include <QString>

namespace exchange {

// How long the timed message window stays up for missing input before an exchange.
inline constexpr int TimedMessageSeconds = 3;

// The information form of the confirmation window: one OK button; the answer is not used.
void inform(const QString& message);

} // namespace exchange
