// Brings mono sound down to a lower rate as it arrives, for the harmony
// analysis of audio: a windowed-sinc low-pass, every `step`-th output kept.

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tq::detail
{

// Output j is centred on input j * step; a reduction of 1 copies the sound.
class Reducer
{
public:
    Reducer (int reduction, juce::int64 inputLength);

    // Takes the next inputs and appends the outputs they complete.
    void take (const float* x, int count, std::vector<float>& out);

    // Silence past the end: appends the outputs still owed.
    void finish (std::vector<float>& out);

    juce::int64 numOutputs() const noexcept { return outputs; }

private:
    void produce (std::vector<float>& out);
    float dot (const float* x) const;

    int step = 1, taps = 1;
    juce::int64 outputs = 0, next = 0;
    std::vector<float> h;
    std::vector<float> held;   // inputs from firstHeld on
    juce::int64 firstHeld = 0; // may lie before the first input (silence)
};

} // namespace tq::detail
