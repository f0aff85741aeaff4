#!/usr/bin/env bash
# Builds the stress tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the sixteen-instance session under them, on the virtual display.
# A report of memory misuse, a leak or undefined behaviour fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

cmake --preset asan
cmake --build --preset asan
ASAN_OPTIONS="detect_leaks=1 abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
    bash scripts/with-display.sh ./build/asan/tests/tq_stress_tests --gtest_filter='ManyInstances.*'
