#pragma once

// Everything of a processor's state that a load may change, as its public
// views show it: compared before and after a refused load far faster than
// two saved documents, which cost several times the load itself.

#include "PluginProcessor.h"

#include <array>
#include <vector>

namespace tqfuzz
{

struct ObservedState
{
    std::array<tq::Song, TQProcessor::numIdeas> ideas;
    tq::Song arrangement;
    tq::Rhythm rhythm;
    tq::Settings settings;
    int seed = 0, variation = 0, selected = 0, scope = 0, sectionIndex = 0, preset = 0, loads = 0;
    double bpm = 0.0;
    float gain = 0.0f;
    std::array<bool, tq::numLayers> layers {};
    bool sync = false, loop = false, drums = false, effects = false, playing = false;
    size_t undoSteps = 0;
    TQProcessor::LoadFindings findings;
};

ObservedState observe (const TQProcessor& processor);

// Exactly the same state, every number to the bit.
bool operator== (const ObservedState& a, const ObservedState& b);
inline bool operator!= (const ObservedState& a, const ObservedState& b)
{
    return ! (a == b);
}

} // namespace tqfuzz
