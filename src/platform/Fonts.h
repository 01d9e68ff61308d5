#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The store PCs' Chinese font names, mapped once to the CJK fonts installed here so that
// every window and document that names them gets real glyphs.
void installFontSubstitutes();

// A font by the family name the layouts give, with the substitutes in place.
QFont layoutFont(const QString& family, double pointSize, bool bold);

} // namespace platform
