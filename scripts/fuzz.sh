#!/usr/bin/env bash
# Builds the drum import fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz, writes its seed corpus of valid
# WAV and MIDI files, and fuzzes for a bounded time (default 60 s).
# Usage: scripts/fuzz.sh [seconds]
# A crash leaves its input in build/fuzz/artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_TO_RUN="${1:-60}"
BUILD_DIR="build/fuzz"

cmake -S . -B "$BUILD_DIR" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DTQ_BUILD_FUZZERS=ON \
    -DTQ_BUILD_TESTS=OFF \
    -DTQ_BUILD_BENCHMARKS=OFF \
    -DTQ_BUILD_PLUGIN=OFF
cmake --build "$BUILD_DIR" --target tq_import_fuzz tq_import_fuzz_seeds -j2

SEEDS="$BUILD_DIR/seeds"
CORPUS="$BUILD_DIR/corpus"
ARTIFACTS="$BUILD_DIR/artifacts"
rm -rf "$SEEDS"
mkdir -p "$CORPUS" "$ARTIFACTS"
"$BUILD_DIR/fuzz/tq_import_fuzz_seeds" "$SEEDS"

# The corpus folder comes first: libFuzzer writes what it learns there, and
# keeps it between runs.
"$BUILD_DIR/fuzz/tq_import_fuzz" \
    -max_total_time="$SECONDS_TO_RUN" \
    -max_len=65536 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$ARTIFACTS/" \
    "$CORPUS" "$SEEDS"
