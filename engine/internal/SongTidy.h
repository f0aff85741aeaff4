#pragma once

// Internal to the engine (and its tests): the tidying step every composition
// and arrangement ends with.

#include "Engine.h"

namespace tq
{

// Sorts the notes stably by beat, cuts them at the song end and before the
// next onset of the same pitch in the same layer, and drops what is left
// outside the song.
void clean (Song& song);

} // namespace tq
