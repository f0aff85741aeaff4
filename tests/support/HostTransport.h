#pragma once

// A host's transport as the plug-in reads it before each block: whether it
// plays, its tempo and its position in quarter notes. The test moves it
// between blocks on the thread that plays them, as a host does.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tqtest
{

struct HostTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (quarterNotes);
        return info;
    }

    bool playing = false;
    double bpm = 120.0;
    double quarterNotes = 0.0;
};

} // namespace tqtest
