/*
 * Adds each channel's delayed signal to the dry one, then runs the sum through the reverb in
 * place. prepare must come first, since process leaves the buffer untouched until the echo has a
 * length. The ring buffer and its write position carry over between blocks, while the delay is
 * worked out afresh for each.
 */
#include "Ambience.h"

#include <cmath>

namespace
{
constexpr float echoFeedback = 0.21f; // crossed between the channels: ping-pong
constexpr float echoLevel = 0.14f;
} // namespace

void Ambience::prepare (double sampleRate)
{
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    juce::Reverb::Parameters parameters;
    parameters.roomSize = 0.68f;
    parameters.damping = 0.60f;
    parameters.wetLevel = 0.12f;
    parameters.dryLevel = 0.88f;
    parameters.width = 0.80f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

    const int length = std::max (2, (int) (2.0 * sampleRate));
    if (echo.getNumChannels() != 2 || echo.getNumSamples() != length)
        echo.setSize (2, length);
    echo.clear();
    echoWrite = 0;
}

// The write position can stay where it is, because a ring of zeros sounds the same from anywhere.
void Ambience::reset()
{
    echo.clear();
    reverb.reset();
}

int Ambience::echoDelay (double sampleRate, double tempo) const noexcept
{
    const int length = echo.getNumSamples();
    // Computed in double and limited before the conversion, so that a zero or
    // absurd tempo from a host can never overflow it.
    double delay = std::trunc (sampleRate * 60.0 / tempo * 0.75);
    // Negated so that NaN is caught too. At 48 kHz, 120 BPM gives 18000 samples; 20 BPM would give
    // 108000 and is held to 95999.
    if (! (delay <= (double) (length - 1)))
        delay = (double) (length - 1);
    if (delay < 1.0)
        delay = 1.0;
    return (int) delay;
}

void Ambience::process (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, double tempo) noexcept
{
    const int length = echo.getNumSamples();
    if (length <= 1 || buffer.getNumChannels() < 2)
        return;

    const int delay = echoDelay (sampleRate, tempo);
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    auto* echoLeft = echo.getWritePointer (0);
    auto* echoRight = echo.getWritePointer (1);

    int w = echoWrite;
    int r = w - delay;
    // One wrap is enough, as the delay stays between 1 and length - 1.
    if (r < 0)
        r += length;
    for (int i = 0; i < numSamples; ++i)
    {
        const float dL = echoLeft[r];
        const float dR = echoRight[r];
        const float inL = left[i];
        const float inR = right[i];
        // A click of 1.0 on the left returns there at 0.14, then on the right at about 0.029.
        echoLeft[w] = inL + echoFeedback * dR;
        echoRight[w] = inR + echoFeedback * dL;
        left[i] = inL + echoLevel * dL;
        right[i] = inR + echoLevel * dR;
        if (++w == length)
            w = 0;
        if (++r == length)
            r = 0;
    }
    echoWrite = w;

    reverb.processStereo (left, right, numSamples);
}
