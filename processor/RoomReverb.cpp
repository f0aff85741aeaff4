/*
 * Adds room reverberation to a stereo block in place. The two inputs are summed to one scaled
 * signal, which feeds eight parallel damped combs per channel; each channel's comb sum then runs
 * through four allpasses in series and is mixed with the dry input. Parameter changes only set
 * targets, and the smoothed values move towards them while audio is processed. The delay lines get
 * their lengths in setSampleRate, so that call has to come before any processing.
 */
#include "RoomReverb.h"

#include <algorithm>
#include <cmath>

namespace
{

// Delay lengths at 44.1 kHz, and the extra length of the right channel's.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
// Also the size of processChunk's stack arrays, so chunkLimit must never exceed it.
constexpr int maxChunk = 256;

// On Intel processors the framework's reverb rounds its filter states through
// 0.1 to keep them out of the denormal range; the rounding is part of its
// sound (it also lets the tails end), so it is kept here.
#if JUCE_INTEL
inline float undenormalise (float x) noexcept
{
    // Near 0.1 a float's steps are about 7.5e-9, so a state such as 1e-20 is lost in the sum and
    // comes back as exactly zero. Compiler options that let float arithmetic be regrouped would
    // cancel the pair.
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

// Writes one value per sample and moves a running ramp on by n steps, so each value may be filled
// only once per chunk.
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
    // An unchanged length keeps the old contents and position; setSampleRate clears the sound
    // afterwards through reset.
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
            // The product is taken before the division to keep precision: at 48000 the first left
            // comb gets 48000 * 1116 / 44100 = 1214 samples, the right one 1239. The minimum of 1
            // keeps every line non-empty and chunkLimit above zero, without which processStereo
            // would never advance.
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

    // Sets a ramp of 10 ms, 441 samples at 44.1 kHz, and jumps each value to its current target.
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, 0.01);
}

void RoomReverb::setParameters (const Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    // Width 1 leaves wetGain2 at zero, so each side hears only its own combs; width 0 makes both
    // gains equal and the wet sound mono.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
    gain = 0.015f;
    damping.setTargetValue (p.damping * 0.4f);
    // A room size from 0 to 1 maps to 0.7 to 0.98, staying below 1 so that the combs die away.
    feedback.setTargetValue (p.roomSize * 0.28f + 0.7f);
}

// Line positions stay where they are, since any position in a silent ring is equivalent. Running
// parameter ramps are not touched.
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

// Tells whether a tail is still stored, by scanning the delay lines and the damping states until
// one reaches the threshold. It reads whole buffers when quiet, so its cost grows with the sample
// rate.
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
        // At 44.1 kHz the shortest allpass, 225 samples, sets the limit: a block of 512 is done as
        // 225, 225 and 62.
        const int n = std::min (chunkLimit, numSamples - done);
        processChunk (left + done, right + done, n);
        done += n;
    }
}

// All sixteen combs at once, as four vectors of four (a channel's first and
// last four): the four damping recurrences are independent and overlap. The
// sums gather the comb outputs of each channel in the combs' order.
void RoomReverb::runCombs (const float* input, const float* damp, const float* feedbackLevel, float* sumL, float* sumR,
                           int numSamples) noexcept
{
    // Left combs take places 0 to 7 and right combs 8 to 15; the groups of four below rely on this
    // order.
    Line* line[16];
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < numCombs; ++j)
            line[c * numCombs + j] = &combs[(size_t) c][(size_t) j];

    const auto lanes = [this] (int c, int first)
    {
        const auto& l = combLast[(size_t) c];
        return Four { l[(size_t) first], l[(size_t) first + 1], l[(size_t) first + 2], l[(size_t) first + 3] };
    };
    Four lastL0 = lanes (0, 0), lastL1 = lanes (0, 4), lastR0 = lanes (1, 0), lastR1 = lanes (1, 4);

    for (int i = 0; i < numSamples;)
    {
        // A stretch over which no line wraps.
        int run = numSamples - i;
        for (auto* l : line)
            run = std::min (run, l->size() - l->index);
        float* p[16];
        // Shifted back by i so that the one counter i serves the lines as well as the input and
        // sum arrays.
        for (int k = 0; k < 16; ++k)
            p[k] = line[k]->buffer.data() + line[k]->index - i;

        const auto step = [] (Four& last, Four out, float d, float in, float fb)
        {
            // A one-pole low-pass in the feedback path: with d = 0.2, an output of 1 after silence
            // leaves 0.8, and a feedback of 0.84 then adds 0.672 to the input.
            last = undenormalise ((out * (1.0f - d)) + (last * d));
            return undenormalise (in + (last * fb));
        };
        const auto store = [] (float* const* q, int at, Four v)
        {
            q[0][at] = v[0];
            q[1][at] = v[1];
            q[2][at] = v[2];
            q[3][at] = v[3];
        };

        for (const int end = i + run; i < end; ++i)
        {
            // The oldest samples must be read before store overwrites the same places with the new
            // ones.
            const Four outL0 = { p[0][i], p[1][i], p[2][i], p[3][i] };
            const Four outL1 = { p[4][i], p[5][i], p[6][i], p[7][i] };
            const Four outR0 = { p[8][i], p[9][i], p[10][i], p[11][i] };
            const Four outR1 = { p[12][i], p[13][i], p[14][i], p[15][i] };
            // Float sums depend on their grouping, so adding the lanes in another order would
            // change the rounding.
            sumL[i] = (((((((0.0f + outL0[0]) + outL0[1]) + outL0[2]) + outL0[3]) + outL1[0]) + outL1[1]) + outL1[2]) + outL1[3];
            sumR[i] = (((((((0.0f + outR0[0]) + outR0[1]) + outR0[2]) + outR0[3]) + outR1[0]) + outR1[1]) + outR1[2]) + outR1[3];
            const float d = damp[i], in = input[i], fb = feedbackLevel[i];
            store (p, i, step (lastL0, outL0, d, in, fb));
            store (p + 4, i, step (lastL1, outL1, d, in, fb));
            store (p + 8, i, step (lastR0, outR0, d, in, fb));
            store (p + 12, i, step (lastR1, outR1, d, in, fb));
        }

        // The run stops at the nearest line end, so an index can reach its size but not pass it.
        for (auto* l : line)
            if ((l->index += run) == l->size())
                l->index = 0;
    }

    const auto keep = [this] (int c, int first, Four last)
    {
        for (int k = 0; k < 4; ++k)
            combLast[(size_t) c][(size_t) (first + k)] = last[k];
    };
    // Hands the damping states to the next chunk, which would otherwise restart from stale ones
    // and click.
    keep (0, 0, lastL0);
    keep (0, 4, lastL1);
    keep (1, 0, lastR0);
    keep (1, 4, lastR1);
}

void RoomReverb::processChunk (float* left, float* right, int n) noexcept
{
    float input[maxChunk], damp[maxChunk], feedbackLevel[maxChunk], outL[maxChunk], outR[maxChunk];
    float dry[maxChunk], wet1[maxChunk], wet2[maxChunk];

    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;
    // Both channels share these curves, so left and right stay in step during a ramp.
    fill (damping, damp, n);
    fill (feedback, feedbackLevel, n);
    fill (dryGain, dry, n);
    fill (wetGain1, wet1, n);
    fill (wetGain2, wet2, n);

    runCombs (input, damp, feedbackLevel, outL, outR, n);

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
                // The restrict promise holds because the signal lies in a stack array and the line
                // in its own buffer.
                float* __restrict const held = line.buffer.data() + line.index;
                float* __restrict const x = signal + i;
                for (int k = 0; k < run; ++k)
                {
                    const float buffered = held[k];
                    // The line must take the incoming x before it is replaced: with x = 1 and 0.5
                    // buffered, 1.25 is stored and -0.5 passed on.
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
