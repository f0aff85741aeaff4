#include "ImportRefusals.h"
#include "TempoListeners.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq::detail
{
namespace
{

// How sharply the sound rises at each frame, summed over the bands. Each
// band's loudness is compared with the loudest it was over the 20 ms before:
// a ring that wobbles or swells again stays under its own earlier level and
// adds nothing, while a stroke, even one on top of a ring, rises above it.
std::vector<float> risesOf (const StrokeListener::Bands& envelopes)
{
    // A low band's level, rectified, ripples at twice its pitch: a 50 Hz 808
    // every 10 ms. Each band is heard over a window that spans its ripple.
    constexpr std::array<size_t, StrokeListener::numBands> window { 4, 2, 2, 2, 2 };
    constexpr size_t lookBack = 8;

    const size_t numFrames = envelopes.level.size();
    std::vector<float> rises (numFrames, 0.0f);
    std::vector<float> loudness;
    for (size_t b = 0; b < StrokeListener::numBands; ++b)
    {
        const auto& band = envelopes.band[b];
        const float loudest = *std::max_element (band.begin(), band.end());
        if (loudest <= 0.0f)
            continue;

        // Compressed as the ear hears level: 60 dB under the band's loudest
        // frame counts as silence. loudness[i + w] is heard over the window
        // that ends with frame i; before the file starts there is silence, so
        // a stroke on its very first sample still rises.
        const size_t w = window[b];
        const float scale = 1000.0f / (loudest * (float) w);
        loudness.assign (numFrames + w, 0.0f);
        double sum = 0.0;
        for (size_t i = 0; i < numFrames; ++i)
        {
            sum += band[i] - (i >= w ? band[i - w] : 0.0f);
            loudness[i + w] = std::log1p (scale * (float) std::max (0.0, sum));
        }

        for (size_t i = w - 1; i < numFrames; ++i)
        {
            const float before =
                *std::max_element (loudness.begin() + (long) (i > lookBack ? i - lookBack : 0), loudness.begin() + (long) i + 1);
            // The window has taken in the whole rise of a stroke w - 1 frames
            // after the stroke's first frame: credit the rise to that frame,
            // so that the bands of one stroke agree on where it starts.
            rises[i + 1 - w] += std::max (0.0f, loudness[i + w] - before);
        }
    }
    return rises;
}

// The mean rise over the frames within `reach` of frame i.
double meanRiseAround (const std::vector<float>& rises, size_t i, size_t reach)
{
    const size_t from = i >= reach ? i - reach : 0, to = std::min (rises.size(), i + reach + 1);
    double sum = 0.0;
    for (size_t j = from; j < to; ++j)
        sum += rises[j];
    return sum / (double) (to - from);
}

double smoothingFor (double hertz, double sampleRate)
{
    return 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * hertz / sampleRate);
}

} // namespace

StrokeListener::StrokeListener (double rate, juce::int64 frames) :
    sampleRate (rate), frame (std::max (1, (int) std::lround (rate * frameSeconds)))
{
    for (size_t b = 0; b < bandEdges.size(); ++b)
    {
        smoothing[b] = (float) smoothingFor (bandEdges[b], rate);
        keep[b] = 1.0f - smoothing[b];
    }
    lowSmoothing = (float) smoothingFor (180.0, rate);
    lowKeep = 1.0f - lowSmoothing;

    const auto numFrames = (size_t) ((frames + frame - 1) / frame);
    for (auto& band : bands.band)
        band.reserve (numFrames);
    bands.level.reserve (numFrames);
    bands.low.reserve (numFrames);
}

void StrokeListener::listen (const juce::AudioBuffer<float>& piece, int count)
{
    const int numChannels = std::min (piece.getNumChannels(), 2);
    const float* left = piece.getReadPointer (0);
    const float* right = piece.getReadPointer (numChannels - 1);

    // A filter ringing down through silence reaches denormal floats, which
    // the processor handles many times slower.
    const juce::ScopedNoDenormals noDenormals;

    // The filters and sums live in locals through the loop: the samples are
    // floats too, so the compiler could not otherwise keep them in registers.
    auto lp = lowPass;
    auto low = importLow;
    for (int i = 0; i < count;)
    {
        const int n = std::min (frame - inFrame, count - i);
        auto s = sum;
        float level = levelSum, lows = lowSum;
        for (const int end = i + n; i < end; ++i)
        {
            // The mean of the sides (a mono file's one channel twice), as a
            // stroke is a stroke whichever side it sits on; held within 60 dB
            // over full scale, so that the sums of a damaged float file whose
            // samples reach far past it stay finite.
            const float x = std::clamp (0.5f * (left[i] + right[i]), -1000.0f, 1000.0f);
            // y = keep * y + (1 - keep) * x: one multiply and one add on each
            // filter's chain from sample to sample. Each band is the
            // difference of two low-passes, so that the bands add up to the signal.
            for (size_t b = 0; b < lp.size(); ++b)
                lp[b] = keep[b] * lp[b] + smoothing[b] * x;
            s[0] += std::abs (lp[0]);
            for (size_t b = 1; b < lp.size(); ++b)
                s[b] += std::abs (lp[b] - lp[b - 1]);
            s[numBands - 1] += std::abs (x - lp.back());

            low = lowKeep * low + lowSmoothing * x;
            level += std::abs (x);
            lows += std::abs (low);
        }
        sum = s;
        levelSum = level;
        lowSum = lows;
        inFrame += n;
        if (inFrame == frame)
            closeFrame();
    }
    lowPass = lp;
    importLow = low;
}

void StrokeListener::closeFrame()
{
    const float scale = 1.0f / (float) inFrame;
    for (size_t b = 0; b < numBands; ++b)
        bands.band[b].push_back (sum[b] * scale);
    bands.level.push_back (levelSum * scale);
    bands.low.push_back (lowSum * scale);
    sum = {};
    levelSum = lowSum = 0.0f;
    inFrame = 0;
}

std::vector<Attack> StrokeListener::strokes()
{
    if (inFrame > 0)
        closeFrame();
    const auto& level = bands.level;
    const float peak = level.empty() ? 0.0f : *std::max_element (level.begin(), level.end());
    if (peak <= 0.0f)
        return {};
    const auto rises = risesOf (bands);

    const double seconds = frame / sampleRate;
    const auto framesIn = [&] (double s) { return (size_t) std::lround (s / seconds); };
    const size_t sharpest = framesIn (0.010), around = framesIn (0.050), loudnessReach = framesIn (0.020);
    // Strokes closer than this are one to the ear (a flam), and to the tempo.
    constexpr double closest = 0.028;
    // A stroke rises at least this far (about 13 dB in one band, or less in
    // several) above the mean rise of the 50 ms around it.
    constexpr double clearRise = 1.5;

    std::vector<Attack> strokes;
    const size_t n = rises.size();
    for (size_t i = 0; i < n; ++i)
    {
        // A stroke is the sharpest rise within 10 ms either side, and stands
        // clearly above the rises around it.
        const size_t from = i >= sharpest ? i - sharpest : 0, to = std::min (n, i + sharpest + 1);
        if (rises[i] <= 0.0f || rises[i] < *std::max_element (rises.begin() + (long) from, rises.begin() + (long) to))
            continue;
        if (rises[i] < meanRiseAround (rises, i, around) + clearRise)
            continue;

        // Its strength and low share are read at its loudest frame in the 20 ms from its start.
        size_t loudest = i;
        for (size_t j = i; j < std::min (n, i + loudnessReach); ++j)
            if (level[j] > level[loudest])
                loudest = j;
        const Attack stroke { (double) i * seconds, level[loudest] / peak,
                              std::clamp (bands.low[loudest] / std::max (level[loudest], 0.00001f), 0.0f, 1.0f) };

        if (! strokes.empty() && stroke.time - strokes.back().time < closest)
        {
            strokes.back().strength = std::max (strokes.back().strength, stroke.strength);
            strokes.back().low = std::max (strokes.back().low, stroke.low);
            continue;
        }
        strokes.push_back (stroke);
    }
    return strokes;
}

HeardAudio hearAudio (const juce::File& file)
{
    HeardAudio heard;
    heard.audio = openUsableAudio (file);
    auto& reader = *heard.audio.reader;
    heard.hop = envelopeHop (reader.sampleRate);
    juce::AudioBuffer<float> noHead ((int) std::min (reader.numChannels, 2u), 0);
    StrokeListener listener (reader.sampleRate, heard.audio.frames);
    heard.envelopes = readEnvelopes (heard.audio, (int) heard.audio.frames, heard.hop, noHead, &listener);
    heard.reading = readAttacks (heard.envelopes, heard.hop, reader.sampleRate);
    heard.strokes = listener.strokes();
    return heard;
}

} // namespace tq::detail

namespace tq
{

std::vector<Stroke> findStrokes (const juce::File& file)
{
    detail::refuseUnusableFile (file);
    if (file.hasFileExtension ("mid;midi"))
        return {};

    std::vector<Stroke> strokes;
    for (const auto& stroke : detail::hearAudio (file).strokes)
        strokes.push_back ({ stroke.time, stroke.strength, stroke.low });
    return strokes;
}

} // namespace tq
