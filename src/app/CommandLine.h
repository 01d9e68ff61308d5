#pragma once

#include <QStringList>

namespace app {

// The only arguments the program answers: "--version" and "--help" print their text and end
// the run; anything else is ignored and the program starts as usual.
enum class CommandLineRequest { None, Version, Help };
CommandLineRequest commandLineRequest(const QStringList& arguments);

// The text printed for a request (it names the executable, so it takes an application object).
QString commandLineAnswer(CommandLineRequest request);

QString versionText();
QString helpText();

} // namespace app
