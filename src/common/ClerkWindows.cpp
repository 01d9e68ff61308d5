/*
 * Keeps two process-wide pointers to clerk windows: one a test may install and the real one
 * registered at start-up. clerk() prefers the installed one and aborts when neither is set.
 */
#include "common/ClerkWindows.h"

#include <QtGlobal>

namespace common {

namespace {

ClerkWindows*& installed()
{
    static ClerkWindows* windows = nullptr;
    return windows;
}

ClerkWindows*& real()
{
    static ClerkWindows* windows = nullptr;
    return windows;
}

} // namespace

ClerkWindows& clerk()
{
    if (installed())
        return *installed();
    if (!real())
        qFatal("no windows to talk to the clerk: the program installs them at start-up");
    return *real();
}

void setClerk(ClerkWindows* windows)
{
    installed() = windows;
}

void setRealClerk(ClerkWindows* windows)
{
    real() = windows;
}

} // namespace common
