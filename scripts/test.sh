#!/usr/bin/env bash
# Sets everything up, checks the C++ format, builds every target and runs the
# whole test suite: the unit, processor, window and host tests (VST3 and LV2),
# the Debian package, the audio thread under ThreadSanitizer, and bounded
# fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh
bash scripts/format.sh --check
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
bash scripts/package.sh
bash tests/package/check-package.sh "build/release/packages/tq-motif-loom_${TQ_VERSION}_amd64.deb" build/release/tests/tq_host_tests
bash scripts/tsan.sh
bash scripts/asan.sh
bash scripts/fuzz.sh 60
