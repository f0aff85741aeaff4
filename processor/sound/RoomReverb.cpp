#include "RoomReverb.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq::sound
{

namespace
{

// Delay lengths at 44.1 kHz, and the extra length of the right channel's.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr int maxChunk = 256;

// The rate the damping is voiced at, and the framework's scaling of its
// damping parameter to the combs' pole.
constexpr double dampingReferenceRate = 48000.0;
constexpr float dampingToPole = 0.4f;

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
    rate = sampleRate;
    const int wholeRate = (int) sampleRate;
    chunkLimit = maxChunk;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numCombs; ++i)
        {
            combs[(size_t) c][(size_t) i].resize (std::max (1, wholeRate * (combTunings[i] + c * stereoSpread) / 44100));
            chunkLimit = std::min (chunkLimit, combs[(size_t) c][(size_t) i].size());
        }
        for (int i = 0; i < numAllPasses; ++i)
        {
            allPasses[(size_t) c][(size_t) i].resize (std::max (1, wholeRate * (allPassTunings[i] + c * stereoSpread) / 44100));
            chunkLimit = std::min (chunkLimit, allPasses[(size_t) c][(size_t) i].size());
        }
    }
    reset();

    // The damping's target for the new rate, taken at once like the others.
    damping.setTargetValue (dampingAt (dampingAt48k, rate) * dampingToPole);
    for (auto* value : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        value->reset (sampleRate, 0.01);
}

float RoomReverb::dampingAt (float damping, double sampleRate) noexcept
{
    if (juce::exactlyEqual (sampleRate, dampingReferenceRate))
        return damping;
    const double pole = std::pow ((double) (damping * dampingToPole), dampingReferenceRate / sampleRate);
    return (float) (pole / (double) dampingToPole);
}

void RoomReverb::setParameters (const Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
    gain = 0.015f;
    dampingAt48k = p.damping;
    damping.setTargetValue (dampingAt (p.damping, rate) * dampingToPole);
    feedback.setTargetValue (p.roomSize * 0.28f + 0.7f);
}

void RoomReverb::reset() noexcept
{
    clearing = false;
    for (int c = 0; c < 2; ++c)
    {
        for (auto& line : combs[(size_t) c])
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        for (auto& line : allPasses[(size_t) c])
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        combLast[(size_t) c].fill (0.0f);
    }
}

const RoomReverb::Line& RoomReverb::lineAt (int line) const noexcept
{
    const auto c = (size_t) (line / (numCombs + numAllPasses));
    const int i = line % (numCombs + numAllPasses);
    return i < numCombs ? combs[c][(size_t) i] : allPasses[c][(size_t) (i - numCombs)];
}

void RoomReverb::beginClearing() noexcept
{
    clearing = true;
    clearLine = 0;
    clearIndex = 0;
}

namespace
{
// Walks delay lines from `line` and `index` on, handing `visit` their values a
// run at a time, `budget` values at most; true once past the last line.
template <typename LineAt, typename Visit>
bool walkLines (int numLines, int& line, int& index, int budget, LineAt&& lineAt, Visit&& visit) noexcept
{
    while (budget > 0 && line < numLines)
    {
        auto& delay = lineAt (line);
        const int n = std::min (budget, delay.size() - index);
        visit (delay.buffer.data() + index, n);
        budget -= n;
        if ((index += n) == delay.size())
        {
            ++line;
            index = 0;
        }
    }
    return line == numLines;
}
} // namespace

void RoomReverb::clearSome (int budget) noexcept
{
    if (! clearing)
        return;
    const auto zero = [] (float* values, int n) { std::fill (values, values + n, 0.0f); };
    if (walkLines (
            numLines, clearLine, clearIndex, budget, [this] (int line) -> Line& { return lineAt (line); }, zero))
    {
        for (auto& last : combLast)
            last.fill (0.0f);
        clearing = false;
    }
}

bool RoomReverb::scanSome (Scan& scan, int budget) const noexcept
{
    const auto peak = [&scan] (const float* values, int n)
    {
        for (int i = 0; i < n; ++i)
            scan.peak = std::max (scan.peak, std::abs (values[i]));
    };
    if (! walkLines (
            numLines, scan.line, scan.index, budget, [this] (int line) -> const Line& { return lineAt (line); }, peak))
        return false;
    for (const auto& channel : combLast)
        for (float last : channel)
            scan.peak = std::max (scan.peak, std::abs (last));
    return true;
}

bool RoomReverb::isRamping() const noexcept
{
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing();
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (clearing)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float dry = dryGain.getNextValue();
            left[i] *= dry;
            right[i] *= dry;
        }
        for (auto* value : { &damping, &feedback, &wetGain1, &wetGain2 })
            value->skip (numSamples);
        return;
    }
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (chunkLimit, numSamples - done);
        processChunk (left + done, right + done, n);
        done += n;
    }
}

namespace
{

// Four floats from memory and back, wherever they lie.
inline Four loadFour (const float* from) noexcept
{
    Four v;
    std::memcpy (&v, from, sizeof v);
    return v;
}

inline void storeFour (float* to, Four v) noexcept
{
    std::memcpy (to, &v, sizeof v);
}

using FourIndices = int __attribute__ ((vector_size (16)));

template <int i0, int i1, int i2, int i3>
inline Four shuffle (Four a, Four b) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (a, b, i0, i1, i2, i3);
#else
    return __builtin_shuffle (a, b, FourIndices { i0, i1, i2, i3 });
#endif
}

// Rows of four become columns of four.
inline void transpose (Four& a, Four& b, Four& c, Four& d) noexcept
{
    const Four ab0 = shuffle<0, 4, 1, 5> (a, b), cd0 = shuffle<0, 4, 1, 5> (c, d);
    const Four ab1 = shuffle<2, 6, 3, 7> (a, b), cd1 = shuffle<2, 6, 3, 7> (c, d);
    a = shuffle<0, 1, 4, 5> (ab0, cd0);
    b = shuffle<2, 3, 6, 7> (ab0, cd0);
    c = shuffle<0, 1, 4, 5> (ab1, cd1);
    d = shuffle<2, 3, 6, 7> (ab1, cd1);
}

// One sample of four combs side by side: the damping filter takes the
// comb's delayed output, and the line takes the input plus the filtered
// feedback.
inline Four combStep (Four& last, Four out, float damp, float input, float feedbackLevel) noexcept
{
    last = undenormalise ((out * (1.0f - damp)) + (last * damp));
    return undenormalise (input + (last * feedbackLevel));
}

} // namespace

// All sixteen combs at once, as four vectors of four (a channel's first and
// last four): the four damping recurrences are independent and overlap. Four
// samples at a time, each comb's four outputs are read as one row and turned
// into columns of one sample for four combs, and the new line values go back
// the same way. Each channel's sum adds the combs' rows in the combs' order.
TQ_VECTOR_CLONES void RoomReverb::runCombs (const float* input, const float* damp, const float* feedbackLevel, float* sumL, float* sumR,
                                            int numSamples) noexcept
{
    Line* line[16];
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < numCombs; ++j)
            line[c * numCombs + j] = &combs[(size_t) c][(size_t) j];

    const auto lanes = [this] (int c, int first)
    {
        const auto& l = combLast[(size_t) c];
        return Four { l[(size_t) first], l[(size_t) first + 1], l[(size_t) first + 2], l[(size_t) first + 3] };
    };
    Four last[4] = { lanes (0, 0), lanes (0, 4), lanes (1, 0), lanes (1, 4) };

    for (int i = 0; i < numSamples;)
    {
        // A stretch over which no line wraps.
        int run = numSamples - i;
        for (auto* l : line)
            run = std::min (run, l->size() - l->index);
        float* p[16];
        for (int k = 0; k < 16; ++k)
            p[k] = line[k]->buffer.data() + line[k]->index - i;

        const int end = i + run;
        for (; i + 4 <= end; i += 4)
        {
            Four row[16];
            for (int k = 0; k < 16; ++k)
                row[k] = loadFour (p[k] + i);

            Four left = Four {} + row[0];
            for (int k = 1; k < 8; ++k)
                left += row[k];
            Four right = Four {} + row[8];
            for (int k = 9; k < 16; ++k)
                right += row[k];
            storeFour (sumL + i, left);
            storeFour (sumR + i, right);

            for (int g = 0; g < 4; ++g)
            {
                Four* const r = row + 4 * g;
                transpose (r[0], r[1], r[2], r[3]);
                for (int j = 0; j < 4; ++j)
                    r[j] = combStep (last[g], r[j], damp[i + j], input[i + j], feedbackLevel[i + j]);
                transpose (r[0], r[1], r[2], r[3]);
                for (int k = 0; k < 4; ++k)
                    storeFour (p[4 * g + k] + i, r[k]);
            }
        }

        for (; i < end; ++i)
        {
            Four out[4];
            for (int g = 0; g < 4; ++g)
                out[g] = Four { p[4 * g][i], p[4 * g + 1][i], p[4 * g + 2][i], p[4 * g + 3][i] };
            sumL[i] = (((((((0.0f + out[0][0]) + out[0][1]) + out[0][2]) + out[0][3]) + out[1][0]) + out[1][1]) + out[1][2]) + out[1][3];
            sumR[i] = (((((((0.0f + out[2][0]) + out[2][1]) + out[2][2]) + out[2][3]) + out[3][0]) + out[3][1]) + out[3][2]) + out[3][3];
            for (int g = 0; g < 4; ++g)
            {
                const Four v = combStep (last[g], out[g], damp[i], input[i], feedbackLevel[i]);
                for (int k = 0; k < 4; ++k)
                    p[4 * g + k][i] = v[k];
            }
        }

        for (auto* l : line)
            if ((l->index += run) == l->size())
                l->index = 0;
    }

    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k)
            combLast[(size_t) (g / 2)][(size_t) (4 * (g % 2) + k)] = last[g][k];
}

TQ_VECTOR_CLONES void RoomReverb::processChunk (float* left, float* right, int n) noexcept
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

} // namespace tq::sound
