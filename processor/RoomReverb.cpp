#include "RoomReverb.h"

#include <algorithm>
#include <cmath>

namespace
{

// Delay lengths at 44.1 kHz, and the extra length of the right channel's.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr int maxChunk = 256;

// On Intel processors the framework's reverb rounds its filter states through
// 0.1 to keep them out of the denormal range; the rounding is part of its
// sound (it also lets the tails end), so it is kept here.
#if JUCE_INTEL
inline float undenormalise (float x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
    return x;
}
#else
inline float undenormalise (float x) noexcept
{
    return x;
}
#endif

using Four = float __attribute__ ((vector_size (16)));

inline Four undenormalise (Four x) noexcept
{
#if JUCE_INTEL
    x += 0.1f;
    x -= 0.1f;
#endif
    return x;
}

void fill (juce::SmoothedValue<float>& value, float* out, int n) noexcept
{
    if (! value.isSmoothing())
    {
        std::fill (out, out + n, value.getTargetValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = value.getNextValue();
}

} // namespace

void RoomReverb::Line::resize (int length)
{
    if (length != size())
    {
        buffer.assign ((size_t) length, 0.0f);
        index = 0;
    }
}

RoomReverb::RoomReverb()
{
    setParameters ({ 0.5f, 0.5f, 0.33f, 0.4f, 1.0f });
}

void RoomReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0);
    const int rate = (int) sampleRate;
    chunkLimit = maxChunk;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numCombs; ++i)
        {
            combs[(size_t) c][(size_t) i].resize (std::max (1, rate * (combTunings[i] + c * stereoSpread) / 44100));
            chunkLimit = std::min (chunkLimit, combs[(size_t) c][(size_t) i].size());
        }
        for (int i = 0; i < numAllPasses; ++i)
        {
            allPasses[(size_t) c][(size_t) i].resize (std::max (1, rate * (allPassTunings[i] + c * stereoSpread) / 44100));
            chunkLimit = std::min (chunkLimit, allPasses[(size_t) c][(size_t) i].size());
        }
    }
    reset();

    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, 0.01);
}

void RoomReverb::setParameters (const Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
    gain = 0.015f;
    damping.setTargetValue (p.damping * 0.4f);
    feedback.setTargetValue (p.roomSize * 0.28f + 0.7f);
}

void RoomReverb::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        for (auto& line : combs[(size_t) c])
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        for (auto& line : allPasses[(size_t) c])
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        combLast[(size_t) c].fill (0.0f);
    }
}

bool RoomReverb::isRamping() const noexcept
{
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing();
}

bool RoomReverb::holdsAbove (float threshold) const noexcept
{
    const auto reaches = [threshold] (const std::vector<float>& values)
    {
        float peak = 0.0f;
        for (float v : values)
            peak = std::max (peak, std::abs (v));
        return peak >= threshold;
    };
    for (int c = 0; c < 2; ++c)
    {
        for (const auto& line : combs[(size_t) c])
            if (reaches (line.buffer))
                return true;
        for (const auto& line : allPasses[(size_t) c])
            if (reaches (line.buffer))
                return true;
        for (float last : combLast[(size_t) c])
            if (std::abs (last) >= threshold)
                return true;
    }
    return false;
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunkLimit, numSamples - done);
        processChunk (left + done, right + done, n);
        done += n;
    }
}

// Four combs of one channel at a time, their damping filters side by side in
// one vector. `sum` gathers the comb outputs in the combs' order.
void RoomReverb::runCombs (int channel, const float* input, const float* damp, const float* feedbackLevel, float* sum,
                           int numSamples) noexcept
{
    auto& lines = combs[(size_t) channel];
    auto& lasts = combLast[(size_t) channel];
    std::fill (sum, sum + numSamples, 0.0f);

    for (int group = 0; group < numCombs; group += 4)
    {
        Four last = { lasts[(size_t) group], lasts[(size_t) group + 1], lasts[(size_t) group + 2], lasts[(size_t) group + 3] };
        Line* line[4] = { &lines[(size_t) group], &lines[(size_t) group + 1], &lines[(size_t) group + 2], &lines[(size_t) group + 3] };

        for (int i = 0; i < numSamples;)
        {
            // A stretch over which no line of the group wraps.
            int run = numSamples - i;
            for (auto* l : line)
                run = std::min (run, l->size() - l->index);
            float* const p0 = line[0]->buffer.data() + line[0]->index - i;
            float* const p1 = line[1]->buffer.data() + line[1]->index - i;
            float* const p2 = line[2]->buffer.data() + line[2]->index - i;
            float* const p3 = line[3]->buffer.data() + line[3]->index - i;

            for (const int end = i + run; i < end; ++i)
            {
                const Four out = { p0[i], p1[i], p2[i], p3[i] };
                sum[i] = (((sum[i] + out[0]) + out[1]) + out[2]) + out[3];
                const float d = damp[i];
                last = undenormalise ((out * (1.0f - d)) + (last * d));
                const Four next = undenormalise (input[i] + (last * feedbackLevel[i]));
                p0[i] = next[0];
                p1[i] = next[1];
                p2[i] = next[2];
                p3[i] = next[3];
            }

            for (auto* l : line)
                if ((l->index += run) == l->size())
                    l->index = 0;
        }

        for (int k = 0; k < 4; ++k)
            lasts[(size_t) (group + k)] = last[k];
    }
}

void RoomReverb::processChunk (float* left, float* right, int n) noexcept
{
    float input[maxChunk], damp[maxChunk], feedbackLevel[maxChunk], outL[maxChunk], outR[maxChunk];
    float dry[maxChunk], wet1[maxChunk], wet2[maxChunk];

    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;
    fill (damping, damp, n);
    fill (feedback, feedbackLevel, n);
    fill (dryGain, dry, n);
    fill (wetGain1, wet1, n);
    fill (wetGain2, wet2, n);

    runCombs (0, input, damp, feedbackLevel, outL, n);
    runCombs (1, input, damp, feedbackLevel, outR, n);

    // The allpasses in series; within a chunk each reads only what an earlier
    // chunk wrote.
    for (int c = 0; c < 2; ++c)
    {
        float* const signal = c == 0 ? outL : outR;
        for (auto& line : allPasses[(size_t) c])
        {
            for (int i = 0; i < n;)
            {
                const int run = std::min (n - i, line.size() - line.index);
                float* __restrict const held = line.buffer.data() + line.index;
                float* __restrict const x = signal + i;
                for (int k = 0; k < run; ++k)
                {
                    const float buffered = held[k];
                    held[k] = undenormalise (x[k] + (buffered * 0.5f));
                    x[k] = buffered - x[k];
                }
                i += run;
                if ((line.index += run) == line.size())
                    line.index = 0;
            }
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const float l = outL[i] * wet1[i] + outR[i] * wet2[i] + left[i] * dry[i];
        const float r = outR[i] * wet1[i] + outL[i] * wet2[i] + right[i] * dry[i];
        left[i] = l;
        right[i] = r;
    }
}
