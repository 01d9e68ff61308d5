#pragma once

#include <QString>

namespace common {

// Hexadecimal text to characters: each pair of digits is one character code of the store code
// page ("41" gives "A"). An unpaired last digit is dropped.
QString HexToStr(const QString& text);

// Sets COM1 to COM6 to 9600 baud, no parity, 8 data bits, 1 stop bit. True when the setting
// command ended with exit code 0; any other port name is refused with a message box.
bool ResetComPort(const QString& port);

// The device of a serial port name: COMn is the n-th serial device, /dev/ttyS(n-1).
QString serialDevice(const QString& port);
// Tests put stand-in devices (pseudo-terminals) in a folder of their own; "" means /dev.
void setSerialDeviceFolder(const QString& folder);

} // namespace common
