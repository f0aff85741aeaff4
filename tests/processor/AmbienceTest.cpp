// The ambience's reverb against the framework's, bit for bit, and the
// ambience falling asleep once its tails have died and waking on the next sound.

#include "Ambience.h"
#include "RoomReverb.h"
#include "support/BandEnergy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// The framework reverb's parameters for the same sound at a rate: its damping
// is a pole per sample, which the ambience's reverb derives from the rate.
juce::Reverb::Parameters frameworkParameters (const tq::sound::RoomReverb::Parameters& p, double rate)
{
    juce::Reverb::Parameters q;
    q.roomSize = p.roomSize;
    q.damping = tq::sound::RoomReverb::dampingAt (p.damping, rate);
    q.wetLevel = p.wetLevel;
    q.dryLevel = p.dryLevel;
    q.width = p.width;
    q.freezeMode = 0.0f;
    return q;
}

// Blocks of every size from one sample to several chunks, noise bursts and
// silences, a parameter change and a reset on the way; the ramps from the
// defaults at the start are included. At each rate the framework reverb has
// the damping that rate asks for, from its defaults on.
TEST (RoomReverb, SoundsExactlyLikeTheFrameworkReverb)
{
    const tq::sound::RoomReverb::Parameters defaults { 0.5f, 0.5f, 0.33f, 0.4f, 1.0f };
    const tq::sound::RoomReverb::Parameters settings[] = { { 0.68f, 0.60f, 0.12f, 0.88f, 0.80f }, { 0.3f, 0.1f, 0.5f, 0.2f, 0.0f } };
    for (const double rate : { 48000.0, 44100.0, 96000.0, 192000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        juce::Reverb reference;
        tq::sound::RoomReverb reverb;
        reference.setParameters (frameworkParameters (defaults, rate));
        reference.setSampleRate (rate);
        reference.reset();
        reference.setParameters (frameworkParameters (settings[0], rate));
        reverb.setSampleRate (rate);
        reverb.reset();
        reverb.setParameters (settings[0]);

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> aL, aR, bL, bR;
        long compared = 0;
        for (int block = 0; block < 400; ++block)
        {
            const int n = 1 + (block * 97) % 700;
            const bool sounding = (block / 25) % 3 != 2;
            aL.resize ((size_t) n);
            aR.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                aL[(size_t) i] = sounding ? noise (random) : 0.0f;
                aR[(size_t) i] = sounding ? 0.5f * noise (random) : 0.0f;
            }
            bL = aL;
            bR = aR;
            if (block == 150)
            {
                reference.setParameters (frameworkParameters (settings[1], rate));
                reverb.setParameters (settings[1]);
            }
            if (block == 300)
            {
                reference.reset();
                reverb.reset();
            }
            reference.processStereo (aL.data(), aR.data(), n);
            reverb.processStereo (bL.data(), bR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (aL[(size_t) i], bL[(size_t) i]) << "block " << block << " sample " << i;
                ASSERT_EQ (aR[(size_t) i], bR[(size_t) i]) << "block " << block << " sample " << i;
            }
            compared += n;
        }
        EXPECT_GT (compared, 100000);
    }
}

struct Block
{
    explicit Block (float level) : buffer (2, 512)
    {
        buffer.clear();
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, level * std::sin (0.3f * (float) i));
    }
    juce::AudioBuffer<float> buffer;
};

// At the slowest tempo the echo rings longest: its repeats fall by 0.21 every
// 2 s. Asleep, the ambience leaves silent blocks alone; the next sound wakes it.
TEST (Ambience, SleepsOnceItsTailsHaveDiedAndWakesOnTheNextSound)
{
    constexpr double rate = 48000.0;
    tq::sound::Ambience ambience;
    ambience.prepare (rate);
    Block sound (0.8f);
    EXPECT_TRUE (ambience.process (sound.buffer, 512, rate, 20.0, false));
    EXPECT_FALSE (ambience.isAsleep());

    int blocks = 0;
    bool heardTail = false;
    while (! ambience.isAsleep() && blocks < (int) (120.0 * rate / 512))
    {
        Block silence (0.0f);
        EXPECT_TRUE (ambience.process (silence.buffer, 512, rate, 20.0, true));
        heardTail = heardTail || silence.buffer.getMagnitude (0, 512) > 1.0e-3f;
        ++blocks;
    }
    EXPECT_TRUE (heardTail);
    ASSERT_TRUE (ambience.isAsleep());
    // Not before the echo's repeats at 20 BPM are far below hearing (nine of them).
    EXPECT_GT (blocks * 512 / rate, 18.0);

    Block silence (0.0f);
    EXPECT_FALSE (ambience.process (silence.buffer, 512, rate, 20.0, true));
    EXPECT_EQ (silence.buffer.getMagnitude (0, 512), 0.0f);

    // Woken, it sounds like a freshly prepared ambience whose ramps have ended.
    tq::sound::Ambience fresh;
    fresh.prepare (rate);
    for (int i = 0; i < 4; ++i)
    {
        Block quiet (0.0f);
        fresh.process (quiet.buffer, 512, rate, 20.0, true);
    }
    fresh.reset();
    Block a (0.5f), b (0.5f);
    EXPECT_TRUE (ambience.process (a.buffer, 512, rate, 20.0, false));
    EXPECT_FALSE (ambience.isAsleep());
    fresh.process (b.buffer, 512, rate, 20.0, false);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.buffer.getSample (c, i), b.buffer.getSample (c, i));
}

// Cleared by a flush there is nothing left to hear, unless the reverb's
// parameters are still gliding in just after preparation.
TEST (Ambience, AResetSleepsOnlyOnceTheParametersHaveArrived)
{
    tq::sound::Ambience ambience;
    ambience.prepare (48000.0);
    ambience.reset();
    EXPECT_FALSE (ambience.isAsleep());
    Block silence (0.0f);
    ambience.process (silence.buffer, 512, 48000.0, 120.0, true);
    ambience.reset();
    EXPECT_TRUE (ambience.isAsleep());
}

// Emptied after a loud second, a block at a time in small live blocks, the
// ambience sounds from then on exactly like one that never held anything:
// nothing from before the reset is heard, although no block cleared its
// buffers whole.
TEST (Ambience, AfterAResetNothingFromBeforeIsHeard)
{
    constexpr double rate = 96000.0;
    constexpr int n = 32;
    const auto blockOf = [] (float level, int k)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, level * std::sin (0.05f * (float) (k * n + i) + (float) c));
        return b;
    };

    tq::sound::Ambience used, fresh;
    used.prepare (rate);
    fresh.prepare (rate);
    for (int k = 0; k < (int) (rate / n); ++k)
    {
        auto loud = blockOf (0.9f, k);
        used.process (loud, n, rate, 120.0, false);
        auto quiet = blockOf (0.0f, k);
        fresh.process (quiet, n, rate, 120.0, true);
    }
    used.reset();
    fresh.reset();

    // Three seconds, past the echo's two-second memory, of the same music.
    for (int k = 0; k < (int) (3.0 * rate / n); ++k)
    {
        auto a = blockOf ((k / 300) % 2 == 0 ? 0.4f : 0.0f, k);
        auto b = a;
        used.process (a, n, rate, 120.0, false);
        fresh.process (b, n, rate, 120.0, false);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << k;
    }
}

// A half-second sweep from 60 Hz to 18 kHz, then silence: what follows the
// sweep is the ambience alone, its echoes and the reverb's tail. Its bands
// are the same at every rate as at 48 kHz (half a decibel below 6 kHz, one
// above): the reverb's damping darkens the tail as much per second at every
// rate.
TEST (Ambience, SoundsTheSameAtEveryRate)
{
    const std::vector<double> edges { 60.0, 500.0, 2000.0, 6000.0, 20000.0 };
    const auto tailBands = [&edges] (double rate)
    {
        constexpr double sweep = 0.5, length = 1.5, lowest = 60.0, highest = 18000.0;
        constexpr int blockSize = 512;
        tq::sound::Ambience ambience;
        ambience.prepare (rate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::vector<float> tail;
        double phase = 0.0;
        for (int start = 0; start < (int) (length * rate); start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (start + i) / rate;
                double x = 0.0;
                if (t < sweep)
                {
                    phase += juce::MathConstants<double>::twoPi * lowest * std::pow (highest / lowest, t / sweep) / rate;
                    const double fade = std::min (1.0, std::min (t, sweep - t) / 0.005);
                    x = 0.3 * fade * std::sin (phase);
                }
                buffer.setSample (0, i, (float) x);
                buffer.setSample (1, i, (float) (0.7 * x));
            }
            ambience.process (buffer, blockSize, rate, 120.0, false);
            for (int i = 0; i < blockSize; ++i)
                if ((start + i) / rate >= sweep)
                    tail.push_back (buffer.getSample (0, i));
        }
        return tqtest::bandPowers (tail, rate, edges);
    };

    const auto reference = tailBands (48000.0);
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto powers = tailBands (rate);
        for (size_t b = 0; b < reference.size(); ++b)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, band from " << edges[b] << " Hz");
            const double difference = 10.0 * std::log10 (powers[b] / reference[b]);
            EXPECT_LT (std::abs (difference), edges[b] < 6000.0 ? 0.5 : 1.0);
        }
    }
}

// A restored state's tails fade out over a few milliseconds, then are gone:
// no step larger than the tail's own, where emptying them at once drops the
// whole tail in one sample.
TEST (Ambience, ATailFadesOutBeforeItIsEmptied)
{
    constexpr double rate = 48000.0;
    constexpr int n = 64;
    const auto run = [&] (bool fade)
    {
        tq::sound::Ambience ambience;
        ambience.prepare (rate);
        std::vector<float> out;
        for (int b = 0; b < (int) (0.6 * rate) / n; ++b)
        {
            // A low tone: its tail moves little from one sample to the next.
            const bool loud = b < (int) (0.2 * rate) / n;
            juce::AudioBuffer<float> block (2, n);
            for (int i = 0; i < n; ++i)
            {
                const auto tone = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (b * n + i) / rate));
                block.setSample (0, i, loud ? tone : 0.0f);
                block.setSample (1, i, loud ? tone : 0.0f);
            }
            if (b == (int) (0.4 * rate) / n)
                fade ? ambience.fadeOutThenReset() : ambience.reset();
            ambience.process (block, n, rate, 120.0, ! loud);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        }
        return out;
    };
    const size_t event = (size_t) ((int) (0.4 * rate) / n) * n;
    const size_t fadeEnd = event + (size_t) std::lround (tq::sound::Ambience::tailFadeSeconds * rate);
    const auto largestStep = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs (x[i] - x[i - 1]));
        return step;
    };

    const auto faded = run (true);
    const float tailsOwn = largestStep (faded, event - (size_t) (0.05 * rate), event);
    ASSERT_GT (tailsOwn, 1.0e-4f) << "the tail rings";
    EXPECT_LE (largestStep (faded, event, fadeEnd + 2), tailsOwn);
    for (size_t i = fadeEnd; i < faded.size(); ++i)
        ASSERT_EQ (faded[i], 0.0f) << "after its fade the tail is gone, at sample " << i;

    const auto cut = run (false);
    EXPECT_GT (largestStep (cut, event, event + 2), tailsOwn) << "emptied at once, the tail drops in one sample";
}

} // namespace
