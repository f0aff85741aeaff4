// The built-in voice plays the 808's glides: the voice holding a bass note
// slides to the next one struck over it instead of starting again, measured
// in the rendered audio by the bass's frequency before, during and after.

#include "PluginProcessor.h"
#include "support/GlidingIdea.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tqtest;

namespace
{

constexpr double rate = 48000.0;
constexpr double samplesPerBeat = rate / 2.0; // 120 BPM

// The frequency of a stretch of the render from its rising zero crossings,
// each placed between its two samples.
double frequencyAt (const std::vector<float>& x, double fromBeat, double seconds)
{
    const auto from = (size_t) (fromBeat * samplesPerBeat);
    const auto to = std::min (x.size(), from + (size_t) (seconds * rate));
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

struct Rendered
{
    std::vector<float> left;
    int bassNoteOns = 0;
};

// The gliding bass alone, dry, for five beats.
Rendered renderGlide (bool asBend)
{
    TQProcessor p;
    EXPECT_TRUE (loadGlidingIdea (p, true));
    p.document().setGlideBend (asBend);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        p.switches().layers[(size_t) layer] = layer == tq::bassLayer;
    p.switches().drums = false;
    p.switches().effects = false;
    p.switches().bpm = 120.0;
    PlaybackHarness h (p, rate, 512);
    p.switches().playing = true;
    h.render ((juce::int64) (5 * samplesPerBeat), 512);
    Rendered r { h.audio[0], 0 };
    for (const auto& e : h.events)
        r.bassNoteOns += e.message.isNoteOn() && e.message.getChannel() == tq::bassLayer + 1 ? 1 : 0;
    return r;
}

TEST (GlideVoice, TheHeldBassSlidesUpAFifthInAboutAHundredMillisecondsWithoutStartingAgain)
{
    const double c2 = 65.406, g2 = 97.999;
    for (const bool asBend : { false, true })
    {
        SCOPED_TRACE (asBend ? "sent as bend" : "overlapping notes");
        const auto r = renderGlide (asBend);
        EXPECT_EQ (r.bassNoteOns, asBend ? 1 : 2);

        const double before = frequencyAt (r.left, 1.0, 0.12);
        const double during = frequencyAt (r.left, 1.5 + (asBend ? 0.12 : 0.03), 0.05);
        const double after = frequencyAt (r.left, 2.5, 0.12);
        std::printf ("%s: %.2f Hz before, %.2f Hz during, %.2f Hz after the glide\n", asBend ? "bend" : "legato", before, during, after);
        EXPECT_NEAR (before, c2, 0.6);
        EXPECT_NEAR (after, g2, 0.6);
        EXPECT_GT (during, c2 + 5.0) << "on its way";
        EXPECT_LT (during, g2 - 3.0) << "not there at once";

        // The slide, window by window: it only rises.
        double previous = before;
        std::printf ("  from the glide's start, every 20 ms:");
        for (int ms = 0; ms <= 200; ms += 20)
        {
            const double f = frequencyAt (r.left, 1.5 + ms / 1000.0 * 2.0, 0.035);
            std::printf (" %.1f", f);
            EXPECT_GT (f, previous - 0.8) << ms << " ms";
            previous = f;
        }
        std::printf ("\n");

        // Most of the way 150 ms after the slide began, as an 808 glides.
        EXPECT_NEAR (frequencyAt (r.left, 1.5 + (asBend ? 0.25 : 0.0) + 0.3, 0.06), g2, 2.0);

        // One note going on: no new attack where the glide starts.
        const auto at = (size_t) (1.5 * samplesPerBeat);
        const auto span = (size_t) (0.04 * rate);
        EXPECT_LT (rms (r.left, at, at + span), 1.3 * rms (r.left, at - span, at));
        EXPECT_GT (rms (r.left, at, at + span), 0.5 * rms (r.left, at - span, at));
    }
}

} // namespace
