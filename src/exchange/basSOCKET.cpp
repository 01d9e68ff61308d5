#include "exchange/basSOCKET.h"

#include "common/basBase.h"

namespace exchange::basSOCKET {

namespace {
constexpr long ActionNotSupported = 445;
} // namespace

bool ConnectHost(int index)
{
    common::Trap(QStringLiteral("fmZOZE_ConnectHost"), [&] {
        if (index < 0 || index > 1)
            return;
        // The host protocol is not part of this build yet: say so plainly rather than
        // report a failed connection that was never tried.
        common::Raise(ActionNotSupported, QStringLiteral("The host protocol is not available in this build"));
    });
    return false;
}

} // namespace exchange::basSOCKET
