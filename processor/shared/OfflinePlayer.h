#pragma once

#include "PlaybackData.h"
#include "SharedSwitches.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace tq::shared
{

// A player of its own for an offline render, driven block by block on the
// thread that renders, exactly as the audio thread drives the processor's:
// what the exports need of the player, and nothing more. It reads the
// switches it was made with (the render's own, not the live ones).
class OfflinePlayer
{
public:
    virtual ~OfflinePlayer() = default;

    // One block of `data`: the sound into `buffer`, the MIDI it plays into `midi`
    // (which holds the keys that come in during the block).
    virtual void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const PlaybackData& data) = 0;
};

// Makes an offline player on the given switches, prepared for the rate.
using MakeOfflinePlayer = std::function<std::unique_ptr<OfflinePlayer> (SharedSwitches& switches, double sampleRate)>;

} // namespace tq::shared
