# Sourced by the build scripts: ccache, where the machine has it, lets several checkouts of the
# tree share one compile cache. Sets `launcher` to the CMake arguments that use it.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
