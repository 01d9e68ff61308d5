#include "platform/CoreDumps.h"

#include <QtGlobal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

void turnOffCoreDumps()
{
    if (qEnvironmentVariableIntValue("ZOZE_CORE_DUMPS") == 1)
        return;
    // Not dumpable also keeps other processes of the same user from attaching to read it.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

} // namespace platform
