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

    // Empties the echo memory and the reverb tails, without doing it all in
    // one block: the echo reads nothing it wrote before the reset, and the
    // reverb is cleared a slice a block.
    void reset() noexcept;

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
    void listenForSilence (const juce::AudioBuffer<float>& buffer, int numSamples, bool silentInput, int budget) noexcept;

    RoomReverb reverb;
    juce::AudioBuffer<float> echo;
    int echoWrite = 0;
    int echoWritten = 0; // samples written since the last reset, at most the echo's length

    // Once echo and reverb hold nothing above the threshold and nothing comes
    // in, they are cleared and skipped until a sound comes in again: their
    // output from then on would only have been the last of their tails, far
    // below anything audible.
    bool asleep = false;
    int quietSamples = 0;

    // The look at everything held, a slice a block: the echo's two channels,
    // then the reverb.
    bool scanning = false;
    int echoScanned = 0;
    float echoPeak = 0.0f;
    RoomReverb::Scan reverbScan;
};
