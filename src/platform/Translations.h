#pragma once

#include <QTranslator>

#include <memory>

namespace platform {

// Qt's own Traditional Chinese texts (Debian's qt6-translations-l10n), so that the standard
// dialogs the clerk meets (save, print, message buttons) speak the clerk's language. Null when
// they are not installed; the dialogs then stay in English.
std::unique_ptr<QTranslator> qtTranslations();

} // namespace platform
