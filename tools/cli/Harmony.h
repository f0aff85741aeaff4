#pragma once

// tq-motif-loom harmony: the key and the chords of a melodic sample or riff,
// as a table for people or as JSON for scripts.

#include "Arguments.h"

namespace tq::cli
{

int harmonyCommand (const Arguments& arguments);

} // namespace tq::cli
