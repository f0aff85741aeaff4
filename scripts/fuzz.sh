#!/usr/bin/env bash
# Builds the fuzzers (drum import of audio files, tempo detector and stroke
# finder, MIDI drum reader, saved states) with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build/fuzz, writes each
# one's seed corpus (valid WAV files, Standard MIDI Files and saved states of
# every shape), and fuzzes each for a bounded time (default 60 s).
# Usage: scripts/fuzz.sh [seconds]
# A crash leaves its input in build/fuzz/artifacts/ and fails the script.
# Nothing is left outside build/fuzz: the fuzzers' temporary folder is a
# private one inside it, removed however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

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
cmake --build "$BUILD_DIR" --target \
    tq_import_fuzz tq_import_fuzz_seeds tq_tempo_fuzz tq_tempo_fuzz_seeds tq_midi_fuzz tq_midi_fuzz_seeds \
    tq_state_fuzz tq_state_fuzz_seeds

SCRATCH="$(mktemp -d "$(pwd)/$BUILD_DIR/tmp.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export TMPDIR="$SCRATCH"

# Each target fuzzes from its own seeds (written fresh) and its own corpus.
# The corpus folder comes first: libFuzzer writes what it learns there, and
# keeps it between runs.
fuzz() {
    local name="$1" max_len="$2" dictionary="$3"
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
        -dict="fuzz/$dictionary" \
        -artifact_prefix="$artifacts/" \
        "$corpus" "$seeds"
}

# A few seconds of audio at the lowest rates are as long as an audio input
# needs to be: longer ones only cost time.
fuzz import 16384 wav.dict
fuzz tempo 16384 wav.dict
fuzz midi 16384 midi.dict
fuzz state 262144 state.dict
