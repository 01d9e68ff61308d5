#pragma once

#include <QString>

namespace common {

// The folder dialog with `title`: the chosen folder as a full path, "" when the clerk
// cancelled. It goes through the clerk's windows, so tests answer it from their script.
QString BrowseFolder(const QString& title);

} // namespace common
