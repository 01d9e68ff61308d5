/*
 * Shows a message in the clerk confirmation window with OK and Cancel captions, ignoring the
 * answer.
 */
#include "exchange/ClerkMessages.h"

#include "common/ClerkWindows.h"

namespace exchange {

void inform(const QString& message)
{
    common::clerk().sureShowMsg(message, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"),
                                QStringLiteral("取消"), false);
}

} // namespace exchange
