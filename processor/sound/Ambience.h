#pragma once

#include "RoomReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::sound
{

// "Ambiente FX": a tempo-synced ping-pong echo followed by a reverb, on the
// built-in voice only. It belongs to its player's thread (the audio thread,
// or an offline render's).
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

    // Fades what the echo and reverb add out over a few milliseconds of the
    // blocks to come, then empties them as reset() does: the tails of a state
    // that was replaced end without a step, and the new sound builds from
    // nothing after them.
    void fadeOutThenReset() noexcept;
    bool isFadingOut() const noexcept { return fadeLeft > 0; }
    static constexpr double tailFadeSeconds = 0.005;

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
    bool processPart (float* left, float* right, int numSamples, double sampleRate, double tempo, bool silentInput) noexcept;
    void listenForSilence (const float* left, const float* right, int numSamples, bool silentInput, int budget) noexcept;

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

    // The fade before a reset: samples still to fade, out of `fadeLength`,
    // and the input of the fading samples, kept to mix back under the fade.
    int fadeLength = 1;
    int fadeLeft = 0;
    juce::AudioBuffer<float> dryDuringFade;
};

} // namespace tq::sound
