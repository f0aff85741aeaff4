#!/usr/bin/env bash
# Builds the Debian package tq-motif-loom_<version>_amd64.deb into
# build/release/packages from the release build's plug-ins and programs
# (built here if they are missing or out of date; nothing is compiled twice).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

cmake --preset release > /dev/null
cmake --build --preset release --target TQMotifLoom_VST3 TQMotifLoom_LV2 TQMotifLoom_Standalone tq-motif-loom tq_package_docs
rm -rf build/release/packages
(cd build/release && cpack -G DEB -B packages > /dev/null)
ls build/release/packages/*.deb
