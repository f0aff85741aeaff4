#!/usr/bin/env bash
# Measures the key and chord finder on real pop songs: cuts excerpts of the
# harmony corpus (POP909 songs, MIT licence) into build/harmony-excerpts,
# renders them to audio with Debian's fluidsynth and General MIDI soundfont,
# and prints the figures of build/release/bench/tq_harmony_corpus_bench.
# With --songs it measures the whole songs instead (written whole into
# build/harmony-songs, the key of each found as a producer bringing the song
# would have it found); with --all both.
# Usage: scripts/harmony-corpus.sh [--songs | --all] [CORPUS FOLDER] (default: ../shared/harmony-corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

excerpts_wanted=1 songs_wanted=0
case "${1:-}" in
    --songs) excerpts_wanted=0 songs_wanted=1; shift ;;
    --all) songs_wanted=1; shift ;;
esac
corpus="${1:-../shared/harmony-corpus}"
[ -d "$corpus" ] || { echo "no harmony corpus at $corpus" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
for p in fluidsynth fluid-soundfont-gm; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends fluidsynth fluid-soundfont-gm
        break
    fi
done

bash scripts/setup.sh >/dev/null
cmake --preset ci >/dev/null
cmake --build --preset ci --target tq_harmony_corpus_bench

if [ "$excerpts_wanted" = 1 ]; then
    excerpts=build/harmony-excerpts
    if [ ! -f "$excerpts/truth.tsv" ]; then
        python3 tools/harmony-corpus/make_excerpts.py "$corpus" "$excerpts" --audio --drums
    fi
    ./build/release/bench/tq_harmony_corpus_bench "$excerpts"
fi
if [ "$songs_wanted" = 1 ]; then
    [ "$excerpts_wanted" = 1 ] && echo
    songs=build/harmony-songs
    if [ ! -f "$songs/songs.tsv" ]; then
        python3 tools/harmony-corpus/make_excerpts.py "$corpus" "$songs" --songs --audio --jobs "$(nproc)"
    fi
    ./build/release/bench/tq_harmony_corpus_bench "$songs" --songs
fi
