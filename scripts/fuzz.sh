#!/usr/bin/env bash
# Builds the drum import and saved-state fuzzers with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz, writes its seed corpus of valid
# WAV and MIDI files and of real saved states, and fuzzes each for a bounded
# time (default 60 s).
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
cmake --build "$BUILD_DIR" --target tq_import_fuzz tq_import_fuzz_seeds tq_state_fuzz tq_state_fuzz_seeds -j2

# Each target fuzzes from its own seeds (written fresh) and its own corpus.
# The corpus folder comes first: libFuzzer writes what it learns there, and
# keeps it between runs.
fuzz() {
    local name="$1" max_len="$2"
    local seeds="$BUILD_DIR/$name-seeds" corpus="$BUILD_DIR/$name-corpus" artifacts="$BUILD_DIR/artifacts/$name"
    rm -rf "$seeds"
    mkdir -p "$corpus" "$artifacts"
    "$BUILD_DIR/fuzz/tq_${name}_fuzz_seeds" "$seeds"
    "$BUILD_DIR/fuzz/tq_${name}_fuzz" \
        -max_total_time="$SECONDS_TO_RUN" \
        -max_len="$max_len" \
        -timeout=10 \
        -rss_limit_mb=2048 \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts/" \
        "$corpus" "$seeds"
}

fuzz import 65536
fuzz state 262144
