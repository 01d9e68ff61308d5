#pragma once

namespace app {

// The program's entry: refuses a second copy, prepares the log folder and opens the main
// window. Returns the process exit code.
int sub_Main(int argc, char** argv);

} // namespace app
