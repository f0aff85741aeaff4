# The build environment every script shares; sourced (`source scripts/env.sh`)
# from the checkout's top folder, after `cd "$(dirname "$0")/.."`.
#
# Paths inside the checkout are hashed relative to it, so every clone shares
# the compiler cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1
# `cmake --build` (the presets name no job count) builds on every core of the
# machine unless the caller asked for fewer.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The version, as the build reads it (the package's file name).
TQ_VERSION="$(head -n 1 VERSION)"
export TQ_VERSION
