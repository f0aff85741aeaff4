#pragma once

// What a DAW listens for to know that the project needs saving: the plug-in
// has no parameters, so its "state changed" notices are the only sign of new
// work. Counted from any thread (a hosted plug-in may tell from another).

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tqtest
{

struct SaveNeeds final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }
    std::atomic<int> count { 0 };
};

} // namespace tqtest
