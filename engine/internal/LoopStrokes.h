#pragma once

// Internal to the engine (and its tests): the strokes a loop's genre and grid
// feel are heard from.

#include "Model.h"

#include <vector>

namespace tq::detail
{

// An audio loop's strokes heard again, band by band, from its kept audio:
// the import's attacks lie 65 ms apart at least and lose the hats under a
// ringing 808, a roll's strokes and a clap on a kick's tail. Its beats count
// from the kept audio's start, the loop's first bar. A rhythm without audio (MIDI, the demonstration, a test's) gives
// its hits as they are, or its onsets as plain strokes when it has no hits.
// In time order, tiled over the four bars as the import tiles its hits.
std::vector<Accent> loopStrokes (const Rhythm& rhythm);

} // namespace tq::detail
