#pragma once

#include "RoomReverb.h"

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
    // `silentInput` tells that the block holds nothing but zeros. Returns
    // false when it left the block untouched: asleep, that is with its tails
    // rung out and nothing coming in.
    bool process (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, double tempo, bool silentInput) noexcept;

    // The echo delay in samples at a tempo: three quarters of a beat, within the buffer.
    int echoDelay (double sampleRate, double tempo) const noexcept;
    int echoLength() const noexcept { return echo.getNumSamples(); }

    bool isAsleep() const noexcept { return asleep; }

private:
    void listenForSilence (const juce::AudioBuffer<float>& buffer, int numSamples, bool silentInput) noexcept;

    RoomReverb reverb;
    juce::AudioBuffer<float> echo;
    int echoWrite = 0;

    // Once echo and reverb hold nothing above the threshold and nothing comes
    // in, they are cleared and skipped until a sound comes in again: their
    // output from then on would only have been the last of their tails, far
    // below anything audible.
    bool asleep = false;
    int quietSamples = 0;
};
