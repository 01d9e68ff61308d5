#pragma once

#include <QString>

namespace platform {

// The folder the program treats as its own (order files, MenuItem.txt, LOG/, with DAT beside
// it): ZOZE_HOME when set, else the executable's folder when it is writable (the build tree, a
// portable copy) unless that is the folder the package installs the program into, else the
// package's shared folder. Tests point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString& folder);

// The choice above, given its candidates and the folder the package installs executables into.
QString chooseProgramFolder(const QString& home, const QString& executableFolder,
                            const QString& installedFolder, const QString& packageFolder);

// The writable folder the installed package provides for a shared store PC.
QString packageProgramFolder();

// Creates the program folder, its LOG folder and the DAT folder beside it when they are
// missing. Returns the first folder that could not be created or written, "" when all are fine.
// In the package's shared folder, what the program writes from then on is group-writable.
QString prepareProgramFolders();

// What the clerk is told when `folder` cannot be written: which folder, and what to do.
QString unwritableFolderText(const QString& folder);

// The executable's name without extension, "ZOZE" for the real program.
QString programName();
void setProgramName(const QString& name);

} // namespace platform
