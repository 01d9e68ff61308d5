#pragma once

#include <QString>

namespace order {

struct OrderPage;

// Sets the time of the batch whose column holds the cursor: keypad entry HHMM, the heading
// shows it at once and the production-time code keeps it.
void cmdSetTime_Click(OrderPage& page);

// The time as "HH:MM" for a keypad entry of exactly four digits within a day; "" otherwise.
QString productionTimeOf(const QString& entry);

// Rebuilds the analysis periods from the batch times (each ends a minute before the next
// starts), or from the store's report periods when no batch has a time.
void PrepareTime(OrderPage& page);

} // namespace order
