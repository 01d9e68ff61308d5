#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform {

void installFontSubstitutes()
{
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("標楷體"), QStringLiteral("AR PL UKai TW"));
        QFont::insertSubstitution(QStringLiteral("細明體"), QStringLiteral("AR PL UMing TW"));
        QFont::insertSubstitution(QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW"));
        return true;
    }();
    Q_UNUSED(installed);
}

QFont interfaceFont(const QFont& base)
{
    // Noto Sans CJK TC (Debian fonts-noto-cjk) draws Latin in its own design; the AR PL fonts
    // come second, their Latin is plainer but still their own.
    for (const QString& family : {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("AR PL UMing TW")}) {
        if (QFontDatabase::hasFamily(family)) {
            QFont font = base;
            font.setFamilies(QStringList{family});
            return font;
        }
    }
    return base;
}

QFont layoutFont(const QString& family, double pointSize, bool bold)
{
    installFontSubstitutes();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform
