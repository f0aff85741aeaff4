#!/usr/bin/env bash
# Sets everything up, builds every target and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$(pwd)"

bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
