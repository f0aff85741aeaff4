#!/usr/bin/env bash
# Writes the drum loop corpus (tools/loop-corpus) into a build folder:
#   bash scripts/make-loop-corpus.sh [BUILD FOLDER]   (default build/release)
# The loops are played from the kits of Debian's hydrogen-data package, which
# scripts/setup.sh installs; the truth lands beside them in truth.csv and
# onsets.csv. The corpus test writes its own copy; this one is for listening,
# for `tq-motif-loom analyse`, and for bench/TempoCorpusBench.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"

cmake --build "$BUILD" --target tq-loop-corpus
"$BUILD/tools/tq-loop-corpus" "$BUILD/loop-corpus"
