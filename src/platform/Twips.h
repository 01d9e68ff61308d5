#pragma once

#include <QRect>

namespace platform {

// Layouts are given in twips (1440 to the inch); these convert at the screen's resolution.
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipsRect(int left, int top, int width, int height);

} // namespace platform
