#!/usr/bin/env bash
# Sets everything up, builds the plug-in (VST3 into ~/.vst3, plus the
# Standalone app) and shows what a VST3 host sees when it opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the checkout are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target TQMotifLoom_VST3 TQMotifLoom_Standalone tq-host-check

echo
echo "VST3:       $HOME/.vst3/TQ Motif Loom Pro.vst3"
echo "Standalone: $(pwd)/build/release/plugin/TQMotifLoom_artefacts/Release/Standalone/TQ Motif Loom Pro"
echo
./build/release/tools/tq-host-check "$HOME/.vst3/TQ Motif Loom Pro.vst3" build/release/tq-host-check.wav
