/*
 * Converts between twips and pixels at the primary screen's logical horizontal DPI, falling back
 * to 96 when there is no screen.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {
double logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
} // namespace

int twipsToPixels(int twips)
{
    // At 96 DPI, 1440 twips gives 96 pixels.
    return qRound(twips * logicalDpi() / 1440.0);
}

int pixelsToTwips(int pixels)
{
    return qRound(pixels * 1440.0 / logicalDpi());
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace platform
