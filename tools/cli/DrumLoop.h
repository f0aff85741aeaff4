#pragma once

// The drum file a command works on, and the tempo to import it at: the one
// stated with --bpm, or the one the loop tempo detector finds.

#include "Engine.h"

#include <optional>

namespace tq::cli
{

struct DrumLoop
{
    juce::File file;
    double bpm = 0.0;
    std::optional<tq::LoopTempo> detected; // empty when the tempo was stated
    juce::String error;                    // why the file cannot be used, for the user
};

// A `statedBpm` above 0 is taken as is; otherwise the tempo is detected.
DrumLoop openDrumLoop (const juce::File& file, double statedBpm);

// How the tempo was found, in the user's words: "110.0 BPM, detectado por la
// duracion del loop (2 compases); alternativa cercana: 220.0 BPM".
juce::String tempoText (const DrumLoop& loop);

// The rule's name for scripts: "stated", "metadata", "loop length", "estimate" or "default".
juce::String tempoSource (const DrumLoop& loop);

} // namespace tq::cli
