#pragma once

// Rhythms the benchmarks compose on.

#include "Engine.h"

namespace tqbench
{

// The plug-in's built-in demonstration groove: an onset every half beat.
inline tq::Rhythm demoRhythm()
{
    tq::Rhythm rhythm;
    for (int i = 0; i < 32; ++i)
        rhythm.onsets.push_back (i * 0.5);
    return rhythm;
}

} // namespace tqbench
