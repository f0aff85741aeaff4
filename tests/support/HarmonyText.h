#pragma once

// What a harmony analysis found, in a line for a failure's message: the key
// and its confidence, the runners-up, and each bar's chord by its name.

#include "Engine.h"

#include <string>

namespace tqtest
{

inline std::string describe (const tq::Harmony& found)
{
    juce::String text = tq::keyName (found.key.root, found.key.minor) + " " + juce::String (found.key.confidence, 2) + " |";
    for (const auto& k : found.alternatives)
        text << " " << tq::keyName (k.root, k.minor) << " " << juce::String (k.confidence, 2);
    text << " | chords";
    for (const auto& c : found.chords)
        text << " " << tq::heardChordName (found.key, c);
    return text.toStdString();
}

} // namespace tqtest
