#!/usr/bin/env bash
# Sets everything up, builds every target and runs the whole test suite:
# the unit, processor and VST3-host tests, the audio thread under
# ThreadSanitizer, and a bounded fuzzing run of the drum import.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
bash scripts/tsan.sh
bash scripts/fuzz.sh 60
