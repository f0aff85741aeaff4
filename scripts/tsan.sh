#!/usr/bin/env bash
# Builds the real-time, window and stress tests with ThreadSanitizer and runs
# under it the two-thread snapshot hand-off, the window's background tempo
# detection and sample analysis, and the sixteen-instance session (on the virtual display). Any
# data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

cmake --preset tsan
cmake --build --preset tsan
TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
    ./build/tsan/tests/tq_realtime_tests --gtest_filter='AudioThread.SnapshotHandOffBetweenTwoThreads'
TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
    bash scripts/with-display.sh ./build/tsan/tests/tq_window_tests --gtest_filter='TempoOffer.*:HarmonyOffer.*:Window.OpeningTheWindowChangesNothing-TempoOffer.PictureOfTheWindowWithAnImportedLoop'
TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1" \
    bash scripts/with-display.sh ./build/tsan/tests/tq_stress_tests --gtest_filter='ManyInstances.*'
