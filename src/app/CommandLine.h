#pragma once

#include <QStringList>
#include <optional>

namespace app {

// The only arguments the program answers: "--version" and "--help" print their text and end
// the run; anything else is ignored and the program starts as usual.
std::optional<QString> commandLineAnswer(const QStringList& arguments);

QString versionText();
QString helpText();

} // namespace app
