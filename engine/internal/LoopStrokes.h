#pragma once

// Internal to the engine (and its tests): the strokes a loop's genre and grid
// feel are heard from.

#include "Genres.h"

#include <vector>

namespace tq::detail
{

// An audio loop's strokes heard band by band from its kept audio, tiled over
// the four bars: what the import keeps as the rhythm's audio strokes; empty
// without audio.
std::vector<Accent> hearAudioStrokes (const Rhythm& rhythm);

// An audio loop's strokes heard again, band by band, from its kept audio:
// the import's attacks lie 65 ms apart at least and lose the hats under a
// ringing 808, a roll's strokes and a clap on a kick's tail. Its beats count
// from the kept audio's start, the loop's first bar. A rhythm without audio (MIDI, the demonstration, a test's) gives
// its hits as they are, or its onsets as plain strokes when it has no hits.
// The strokes the import heard are taken as they are; only an audio rhythm
// made otherwise is heard here again.
// In time order, tiled over the four bars as the import tiles its hits.
std::vector<Accent> loopStrokes (const Rhythm& rhythm);

// The grid feel (tq::grooveFeel) of strokes already heard, in time order:
// for a caller that hears the loop once for more than its feel.
GrooveFeel grooveFeelOf (const std::vector<Accent>& strokes);

} // namespace tq::detail
