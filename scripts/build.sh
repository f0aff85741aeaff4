#!/usr/bin/env bash
# Sets everything up, builds the plug-in (VST3 into ~/.vst3, LV2 into ~/.lv2,
# plus the Standalone app) and shows what a VST3 host sees when it opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target TQMotifLoom_VST3 TQMotifLoom_LV2 TQMotifLoom_Standalone tq-host-check tq-motif-loom

echo
echo "VST3:       $HOME/.vst3/TQ Motif Loom Pro.vst3"
echo "LV2:        $HOME/.lv2/TQ Motif Loom Pro.lv2 (urn:rozuz:tq-motif-loom)"
echo "Standalone: $(pwd)/build/release/plugin/TQMotifLoom_artefacts/Release/Standalone/TQ Motif Loom Pro"
echo
./build/release/tools/tq-host-check "$HOME/.vst3/TQ Motif Loom Pro.vst3" build/release/tq-host-check.wav

echo
echo "The command-line front end, on the built-in demonstration rhythm:"
./build/release/tools/tq-motif-loom ideas --out out/ideas
./build/release/tools/tq-motif-loom song --idea 1 --out out/cancion
echo
echo "Wrote: eight ideas as MIDI in out/ideas, the 60-bar song of idea 1 as MIDI and a stems package in out/cancion."

