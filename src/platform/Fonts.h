#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The store PCs' Chinese font names, mapped once to the CJK fonts installed here so that
// every window and document that names them gets real glyphs.
void installFontSubstitutes();

// The screen's font: `base` (the application's default) in one CJK family that carries Latin
// glyphs too, so that "Chef's 手作吐司" is drawn at one size from one font. The printed sheets
// keep the families their layouts name. `base` itself when no such family is installed.
QFont interfaceFont(const QFont& base);

// A font by the family name the layouts give, with the substitutes in place.
QFont layoutFont(const QString& family, double pointSize, bool bold);

} // namespace platform
