#!/usr/bin/env bash
# Refreshes the README's picture of the window (docs/window.png): the window
# test that imports a corpus loop draws the ideas tab on the virtual display,
# and its screenshot is copied here.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

bash scripts/setup.sh >/dev/null
cmake --preset ci >/dev/null
cmake --build --preset ci --target tq_window_tests
(cd build/release/tests && bash ../../../scripts/with-display.sh ./tq_window_tests \
    --gtest_filter='TempoOffer.PictureOfTheWindowWithAnImportedLoop')
mkdir -p docs
cp build/release/tests/screenshots/window.png docs/window.png
echo "docs/window.png"
