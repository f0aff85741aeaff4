#include "Ambience.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace tq::sound
{

namespace
{
constexpr float echoFeedback = 0.21f; // crossed between the channels: ping-pong
constexpr float echoLevel = 0.14f;

// Tails below -120 dBFS are taken as rung out: what they would still add to
// the output stays below -100 dBFS.
constexpr float silenceThreshold = 1.0e-6f;

// Work on the buffers a block may do at most, in values: a slice of the
// clearing or of the look for silence, never a whole buffer at once.
int sliceFor (int numSamples) noexcept
{
    constexpr int smallestSlice = 2048;
    constexpr int valuesPerSample = 64;
    return std::max (smallestSlice, valuesPerSample * numSamples);
}

float peakOf (const float* samples, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
} // namespace

void Ambience::prepare (double sampleRate)
{
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    reverb.setParameters ({ 0.68f, 0.60f, 0.12f, 0.88f, 0.80f });

    const int length = std::max (2, (int) (2.0 * sampleRate));
    if (echo.getNumChannels() != 2 || echo.getNumSamples() != length)
        echo.setSize (2, length);
    echo.clear();
    echoWrite = 0;
    echoWritten = 0;
    asleep = false;
    quietSamples = 0;
    scanning = false;

    fadeLength = std::max (1, (int) std::lround (tailFadeSeconds * sampleRate));
    if (dryDuringFade.getNumSamples() != fadeLength)
        dryDuringFade.setSize (2, fadeLength);
    fadeLeft = 0;
}

void Ambience::fadeOutThenReset() noexcept
{
    // Nothing heard since the last reset: nothing to fade.
    if (asleep || echoWritten == 0 || echo.getNumSamples() <= 1)
    {
        reset();
        return;
    }
    fadeLeft = fadeLength;
}

void Ambience::reset() noexcept
{
    fadeLeft = 0;
    echoWritten = 0;
    reverb.beginClearing();
    quietSamples = 0;
    scanning = false;
    // Emptied, it has nothing left to say; but while the reverb's parameters
    // still glide to their targets it keeps running, so that they arrive on time.
    asleep = ! reverb.isRamping();
}

int Ambience::echoDelay (double sampleRate, double tempo) const noexcept
{
    const int length = echo.getNumSamples();
    // Computed in double and limited before the conversion, so that a zero or
    // absurd tempo from a host can never overflow it.
    double delay = std::trunc (sampleRate * 60.0 / tempo * 0.75);
    if (! (delay <= (double) (length - 1)))
        delay = (double) (length - 1);
    if (delay < 1.0)
        delay = 1.0;
    return (int) delay;
}

TQ_VECTOR_CLONES bool Ambience::processPart (float* left, float* right, int numSamples, double sampleRate, double tempo,
                                             bool silentInput) noexcept
{
    const int length = echo.getNumSamples();
    const int budget = sliceFor (numSamples);
    reverb.clearSome (budget);
    if (asleep)
    {
        if (silentInput)
            return false;
        asleep = false;
    }

    const int delay = echoDelay (sampleRate, tempo);
    auto* echoLeft = echo.getWritePointer (0);
    auto* echoRight = echo.getWritePointer (1);

    int w = echoWrite;
    int r = w - delay;
    if (r < 0)
        r += length;

    // Until the echo has written `delay` samples since its last reset, what it
    // would read is from before the reset: it reads silence instead, and
    // never has to be cleared.
    const int unwritten = std::clamp (delay - echoWritten, 0, numSamples);
    for (int i = 0; i < unwritten; ++i)
    {
        echoLeft[w] = left[i];
        echoRight[w] = right[i];
        if (++w == length)
            w = 0;
        if (++r == length)
            r = 0;
    }
    echoWritten = std::min (length, echoWritten + numSamples);

    for (int i = unwritten; i < numSamples;)
    {
        // A stretch in which neither the write nor the read position wraps.
        const int run = std::min ({ numSamples - i, length - w, length - r });
        for (int k = 0; k < run; ++k)
        {
            const float dL = echoLeft[r + k];
            const float dR = echoRight[r + k];
            const float inL = left[i + k];
            const float inR = right[i + k];
            echoLeft[w + k] = inL + echoFeedback * dR;
            echoRight[w + k] = inR + echoFeedback * dL;
            left[i + k] = inL + echoLevel * dL;
            right[i + k] = inR + echoLevel * dR;
        }
        i += run;
        if ((w += run) == length)
            w = 0;
        if ((r += run) == length)
            r = 0;
    }
    echoWrite = w;

    reverb.processStereo (left, right, numSamples);
    listenForSilence (left, right, numSamples, silentInput, budget);
    return true;
}

bool Ambience::process (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, double tempo, bool silentInput) noexcept
{
    if (echo.getNumSamples() <= 1 || buffer.getNumChannels() < 2)
        return false;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    if (fadeLeft <= 0)
        return processPart (left, right, numSamples, sampleRate, tempo, silentInput);

    // Under the fade, the output is the input plus what the ambience adds,
    // scaled down to nothing on the fade's last sample.
    const int fading = std::min (numSamples, fadeLeft);
    dryDuringFade.copyFrom (0, 0, left, fading);
    dryDuringFade.copyFrom (1, 0, right, fading);
    processPart (left, right, fading, sampleRate, tempo, silentInput);
    const auto* dryLeft = dryDuringFade.getReadPointer (0);
    const auto* dryRight = dryDuringFade.getReadPointer (1);
    for (int i = 0; i < fading; ++i)
    {
        const float share = (float) (fadeLeft - 1 - i) / (float) fadeLength;
        left[i] = dryLeft[i] + share * (left[i] - dryLeft[i]);
        right[i] = dryRight[i] + share * (right[i] - dryRight[i]);
    }
    fadeLeft -= fading;
    if (fadeLeft > 0)
        return true;

    reset();
    if (fading < numSamples)
        processPart (left + fading, right + fading, numSamples - fading, sampleRate, tempo, silentInput);
    return true;
}

// Counts the samples since the ambience last made or received a sound; after
// two seconds of that, looks at everything it holds, a slice a block, and
// falls asleep when all of it has died away. A sound during the look starts
// the count again.
void Ambience::listenForSilence (const float* left, const float* right, int numSamples, bool silentInput, int budget) noexcept
{
    if (! silentInput || peakOf (left, numSamples) >= silenceThreshold || peakOf (right, numSamples) >= silenceThreshold)
    {
        quietSamples = 0;
        scanning = false;
        return;
    }
    const int length = echo.getNumSamples();
    quietSamples = std::min (quietSamples + numSamples, length);
    if (quietSamples < length || reverb.isRamping() || reverb.isClearing())
        return;

    if (! scanning)
    {
        scanning = true;
        echoScanned = 0;
        echoPeak = 0.0f;
        reverbScan = {};
    }
    const int echoValues = 2 * length;
    if (echoScanned < echoValues)
    {
        const int n = std::min (budget, echoValues - echoScanned);
        const int channel = echoScanned / length;
        const int from = echoScanned % length;
        const int run = std::min (n, length - from); // one channel a call at most
        echoPeak = std::max (echoPeak, peakOf (echo.getReadPointer (channel, from), run));
        echoScanned += run;
        return;
    }
    if (echoPeak >= silenceThreshold)
    {
        quietSamples = 0;
        scanning = false;
        return;
    }
    if (! reverb.scanSome (reverbScan, budget))
        return;
    quietSamples = 0;
    scanning = false;
    if (reverbScan.peak < silenceThreshold)
        reset();
}

} // namespace tq::sound
