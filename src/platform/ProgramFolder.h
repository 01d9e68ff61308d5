#pragma once

#include <QString>

namespace platform {

// The program's folder: the folder of the executable (a portable install keeps LOG/ and the
// order files beside it). Tests point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString& folder);

// The executable's name without extension, "ZOZE" for the real program.
QString programName();
void setProgramName(const QString& name);

} // namespace platform
