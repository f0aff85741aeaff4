#!/usr/bin/env bash
# Refreshes the README's pictures of the window (docs/window.png,
# docs/chords.png, docs/sample.png, docs/shaping.png, docs/genres.png and
# docs/song.png): the window tests that import a corpus loop, that choose a
# borrowed chord in a bar list, that take an audio sample, that shape an idea
# and that choose a genre draw the ideas tab on the virtual display, the one
# that gives a trap song's choruses their chords the song tab, and their
# screenshots are copied here.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

bash scripts/setup.sh >/dev/null
cmake --preset ci >/dev/null
cmake --build --preset ci --target tq_window_tests
(cd build/release/tests && bash ../../../scripts/with-display.sh ./tq_window_tests \
    --gtest_filter='TempoOffer.PictureOfTheWindowWithAnImportedLoop:ChordsWindow.ABorrowedChordAndAColourAreChosenInABarList:HarmonyOffer.AnAudioSampleOnTheSampleButtonWithItsDrumsIsHeardInItsKey:ShapingWindow.ALockThenOtraTomaKeepsTheLayerAndEvolucionarAndDeshacerStepThroughTheIdea:GenreWindow.AGenreClickedInTheListWritesItsEightIdeasWithOneNotice:SongChordsWindow.ATrapSongsChorusesGetTheirChords')
mkdir -p docs
cp build/release/tests/screenshots/window.png docs/window.png
cp build/release/tests/screenshots/chords-borrowed.png docs/chords.png
cp build/release/tests/screenshots/sample-offer.png docs/sample.png
cp build/release/tests/screenshots/shaping.png docs/shaping.png
cp build/release/tests/screenshots/genre-ideas.png docs/genres.png
cp build/release/tests/screenshots/song-genre-chords.png docs/song.png
echo "docs/window.png docs/chords.png docs/sample.png docs/shaping.png docs/genres.png docs/song.png"
