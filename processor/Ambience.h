#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// "Ambiente FX": a tempo-synced ping-pong echo followed by a reverb, on the
// built-in voice only.
class Ambience final
{
public:
    // Sizes the echo (two seconds) and sets the reverb up; allocates only when
    // the echo length changes.
    void prepare (double sampleRate);

    // Clears the echo memory and the reverb tails.
    void reset();

    // Processes channels 0 and 1 of the first `numSamples` samples in place.
    void process (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, double tempo) noexcept;

    // The echo delay in samples at a tempo: three quarters of a beat, within the buffer.
    int echoDelay (double sampleRate, double tempo) const noexcept;
    int echoLength() const noexcept { return echo.getNumSamples(); }

private:
    juce::Reverb reverb;
    juce::AudioBuffer<float> echo;
    int echoWrite = 0;
};
