#include "platform/Translations.h"

#include <QLibraryInfo>
#include <QLocale>

namespace platform {

std::unique_ptr<QTranslator> qtTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    // The "qt" catalogue gathers qtbase and the other modules' texts.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
                          QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace platform
