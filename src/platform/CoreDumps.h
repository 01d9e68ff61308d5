#pragma once

namespace platform {

// The program holds the store database's password and the hosts' passwords in memory: a core
// dump would write them to disk. Turns core dumps off for the process (not dumpable, core size
// 0), as password managers do, unless ZOZE_CORE_DUMPS=1 asks for them (an IT person chasing a
// crash). Call first thing at start-up.
void turnOffCoreDumps();

} // namespace platform
