/*
 * The folder choice goes through the installed clerk windows.
 */
#include "common/basComDlg.h"

#include "common/ClerkWindows.h"

namespace common {

QString BrowseFolder(const QString& title)
{
    return clerk().browseFolder(title);
}

} // namespace common
