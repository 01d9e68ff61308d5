#pragma once

#include "platform/RuntimeError.h"

#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace common {

// The shared message text: a procedure that wants to tell the clerk something puts it here,
// then hands it to the status line or a message window. Anyone may write it; the next
// message simply replaces it.
extern QString gMsgText;

// The program's title, the caption of the error box.
inline const char16_t* const ProgramTitle = u"zureze";

QString errorLogPath();      // LOG/<program>.ERR in the program folder
QString generalLogPath();    // LOG/<program>.LOG in the program folder
QString diagnosticLogPath(); // LOG/<program>.debug.log in the program folder

// The error record (without its time line) as the clerk sees it.
QString errorMessageText(const QString& procedureName, const platform::RuntimeError& error);

// The three error writers: append the record to the error log; LogError and LogErrorAsk
// also beep, show the box and reset the mouse pointer.
void LogError(const QString& procedureName, const platform::RuntimeError& error);
void LogErrorQuiet(const QString& procedureName, const platform::RuntimeError& error);
int LogErrorAsk(const QString& procedureName, const platform::RuntimeError& error);

// Appends a time-stamped line to `path`, or to the general log.
void WriteLog(const QString& text, const QString& path = {});
// The text as one line of a text file: followed by CR LF.
QString textLine(const QString& text);
// Appends the text and CR LF to `path`.
void WriteTEXT(const QString& text, const QString& path);

enum class ErrorWriter { Box, Quiet, Ask };

// Turns whatever a procedure body threw into the run-time error the trap writes.
platform::RuntimeError currentError(std::exception_ptr failure);

// A procedure's error trap that hands back what it wrote: runs `body`; a failure inside it is
// written with the procedure's name by the chosen writer and returned, for a caller that tells
// the clerk what it means; nothing when the body ran to its end.
template <class Body>
std::optional<platform::RuntimeError> TrapError(const QString& procedureName, Body&& body,
                                                ErrorWriter writer = ErrorWriter::Box)
{
    try {
        body();
        return std::nullopt;
    } catch (...) {
        platform::RuntimeError error = currentError(std::current_exception());
        switch (writer) {
        case ErrorWriter::Box:
            LogError(procedureName, error);
            break;
        case ErrorWriter::Quiet:
            LogErrorQuiet(procedureName, error);
            break;
        case ErrorWriter::Ask:
            LogErrorAsk(procedureName, error);
            break;
        }
        return error;
    }
}

// A procedure's error trap: runs `body`; a failure inside it is written with the procedure's
// name by the chosen writer and goes no further. True when the body ran to its end.
// The usual form sets the failure result first:
//     bool result = false;
//     Trap("fmZOZE_LoadItem", [&] { ...; result = true; });
//     return result;
template <class Body>
bool Trap(const QString& procedureName, Body&& body, ErrorWriter writer = ErrorWriter::Box)
{
    return !TrapError(procedureName, std::forward<Body>(body), writer);
}

// --- Small utilities -------------------------------------------------------------------

// A value of an INI file; "" when missing. Values are cut to 127 characters as the system's
// profile reader cuts them.
QString ReadIni(const QString& file, const QString& section, const QString& key);
bool FolderExists(const QString& path);
bool FileExists(const QString& path);
QString pathAddSep(const QString& path, const QString& sep);
// Enter and Down move the focus on, Up moves it back; other keys do nothing.
void KeyToTab(int keyCode);
// Blocks the thread for the whole milliseconds of `seconds`; no window events run.
void Wait(float seconds);
// True when the LPT or COM port opens; other names give false without trying.
bool PortCanOpen(const QString& deviceName);
// The reversible XOR scramble over code page codes; "" (and an "Encrypt" record) for an empty key.
QString Encrypt(const QString& text, const QString& key);

// Key codes of the store system's key events.
namespace keycode {
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Up = 38;
constexpr int Down = 40;
} // namespace keycode

// Raises a run-time error with the system's own number and text.
[[noreturn]] void Raise(long number, const QString& description);

} // namespace common
