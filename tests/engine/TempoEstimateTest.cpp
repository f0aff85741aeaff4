#include "Engine.h"
#include "internal/AttackAnalysis.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

namespace
{

using tq::detail::Attack;

// A bar pattern of sixteenths: kick on one, snare on three, hats between.
std::vector<tqtest::Stroke> sixteenthLoop (double bpm, double seconds, int every = 1)
{
    std::vector<tqtest::Stroke> strokes;
    const double sixteenth = 15.0 / bpm;
    for (int i = 0; i * sixteenth < seconds - 0.05; i += every)
    {
        const bool kick = i % 16 == 0;
        const bool snare = i % 16 == 8;
        strokes.push_back ({ i * sixteenth, kick ? 0.9f : snare ? 0.7f : 0.3f, kick });
    }
    return strokes;
}

TEST (TempoEstimate, FindsTheTempoOfSyntheticLoops)
{
    struct Case
    {
        const char* name;
        double bpm;
        int every; // sixteenths between strokes
        double expected;
    };
    const Case cases[] = {
        { "sixteenths at 95", 95.0, 1, 95.0 },
        { "sixteenths at 128", 128.0, 1, 128.0 },
        { "sixteenths at 140", 140.0, 1, 140.0 },
        { "sixteenths at 174", 174.0, 1, 174.0 },
        { "eighths at 112", 112.0, 2, 112.0 },
        { "quarters at 80", 80.0, 4, 80.0 },
        // The typical gap of sixteenths at 80 reads as eighths at 160, and the
        // grid of 160 holds every stroke as well: double time.
        { "sixteenths at 80", 80.0, 1, 160.0 },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("tempo.wav");
        tqtest::writeWav (file, tqtest::drumAudio (8.0, 48000.0, sixteenthLoop (c.bpm, 8.0, c.every), 2), 48000.0, 24);
        const auto rhythm = tq::importRhythm (file, 0.0);
        EXPECT_EQ (rhythm.sourceBpm, c.expected);
        EXPECT_TRUE (rhythm.description.endsWith (" compases a " + juce::String (c.expected, 1) + " BPM"));
        // The kept audio is the loop at the estimated tempo.
        ASSERT_NE (rhythm.audio, nullptr);
        EXPECT_EQ (rhythm.audio->getNumSamples(), (int) std::llround (48000.0 * rhythm.beats * 60.0 / c.expected));
    }
}

std::vector<Attack> attacksAt (std::initializer_list<double> times)
{
    std::vector<Attack> attacks;
    for (double t : times)
        attacks.push_back ({ t, 1.0f, 0.0f });
    return attacks;
}

std::vector<Attack> gridAttacks (double step, int count, double jitter = 0.0)
{
    std::vector<Attack> attacks;
    for (int i = 0; i < count; ++i)
        attacks.push_back ({ i * step + (i % 2 == 0 ? jitter : -jitter), 1.0f, 0.0f });
    return attacks;
}

TEST (TempoEstimate, ScoresTheGridFitPulledTowardsTheTypicalGap)
{
    struct Case
    {
        const char* name;
        std::vector<Attack> attacks;
        double expected;
    };
    const Case cases[] = {
        { "sixteenths at 100", gridAttacks (0.15, 32), 100.0 },
        { "played a little loose", gridAttacks (0.15, 32, 0.004), 100.0 },
        // One stroke a second sits on the grid of every multiple of 15 BPM;
        // the gap of 60 BPM, doubled into range, picks 120.
        { "one stroke a second", gridAttacks (1.0, 8), 120.0 },
        // Strokes on whole seconds fit every multiple of 15 BPM alike. Of the
        // gaps 1, 2, 3 and 4 s the upper middle one, 3 s, reads as 80 BPM,
        // and 75 lies nearest it (the lower middle one would give 120).
        { "the typical gap is the upper middle one", attacksAt ({ 0.0, 1.0, 3.0, 6.0, 10.0 }), 75.0 },
        { "two strokes half a second apart", attacksAt ({ 0.0, 0.5 }), 120.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (tq::detail::estimateTempo (c.attacks), c.expected);
        EXPECT_EQ (tq::detail::tempoScores (c.attacks).size(), 111u);
    }
    EXPECT_TRUE (tq::detail::tempoScores (attacksAt ({ 0.5 })).empty());
}

TEST (TempoEstimate, TheSlowerTempoWinsATie)
{
    std::vector<double> scores (111, 0.5);
    scores[30] = 0.9; // 100 BPM
    scores[60] = 0.9; // 130 BPM
    EXPECT_EQ (tq::detail::bestTempo (scores), 100.0);

    // A faster tempo needs a strictly higher score.
    scores[60] = std::nextafter (0.9, 1.0);
    EXPECT_EQ (tq::detail::bestTempo (scores), 130.0);

    EXPECT_EQ (tq::detail::bestTempo (std::vector<double> (111, 0.25)), 70.0);
}

TEST (AttackDetection, ALongSteepRiseGivesAnAttackEvery65Ms)
{
    // 44.1 kHz blocks of 220 samples: 13 blocks are just under 65 ms, 14 just over.
    tq::detail::Envelopes envelopes;
    for (int i = 0; i < 30; ++i)
    {
        envelopes.level.push_back (std::pow (1.3, i));
        envelopes.low.push_back (i == 20 ? std::pow (1.3, i) : 0.1 * std::pow (1.3, i));
    }
    const double peak = envelopes.level.back();
    const auto attacks = tq::detail::findAttacks (envelopes, peak, 220, 44100.0);

    // Audible from block 15 (above 2.5 % of the peak); the rise restarts the
    // attack at block 29, 14 blocks later.
    ASSERT_EQ (attacks.size(), 2u);
    EXPECT_DOUBLE_EQ (attacks[0].time, 15 * 220 / 44100.0);
    EXPECT_FLOAT_EQ (attacks[0].strength, (float) (std::pow (1.3, 28) / peak));
    EXPECT_FLOAT_EQ (attacks[0].low, 1.0f); // the largest low of its blocks
    EXPECT_DOUBLE_EQ (attacks[1].time, 29 * 220 / 44100.0);
    EXPECT_FLOAT_EQ (attacks[1].strength, 1.0f);
    EXPECT_NEAR (attacks[1].low, 0.1f, 1.0e-6);
}

TEST (AttackDetection, ABlockMustRiseClearlyAboveTheOnesBefore)
{
    struct Case
    {
        const char* name;
        std::vector<double> level;
        size_t expected;
    };
    // Peak 1.0 everywhere; blocks 0.2 s apart are separate attacks.
    const Case cases[] = {
        { "from silence", { 0.0, 1.0 }, 1 },
        { "quieter than 2.5 % of the peak", { 0.0, 0.02, 0.0, 1.0 }, 1 },
        // The first block rises from nothing; over a steady 0.4 a block then
        // needs more than 0.4 + 0.55 * 0.4 = 0.62.
        { "a small bump on a steady level", { 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.6, 1.0 }, 2 },
        // The mean is over the eight blocks before: the stroke eight blocks
        // back still holds 0.1 under it (0.1 > 0.125 + 0.55 * 0.125 fails).
        { "a stroke eight blocks back still counts", { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1 }, 1 },
        { "nine blocks back it no longer does", { 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1 }, 2 },
        // Near the start the mean is over the blocks there are: 0.7 over 0.5
        // is not a clear rise.
        { "the mean of fewer blocks at the start", { 0.5, 0.7 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tq::detail::Envelopes envelopes;
        envelopes.level = c.level;
        envelopes.low.assign (c.level.size(), 0.0);
        EXPECT_EQ (tq::detail::findAttacks (envelopes, 1.0, 8820, 44100.0).size(), c.expected);
    }
}

TEST (LoopLength, WholeBarsOrWhatThereIsUnderABar)
{
    struct Case
    {
        double seconds;
        double expected;
    };
    // At 120 BPM, two beats a second.
    const Case cases[] = {
        { 2.0, 4.0 },  { 1.95, 4.0 }, { 1.93, 4.0 }, { 1.92, 3.84 }, { 1.5, 3.0 },      { 0.5, 1.0 },
        { 3.95, 4.0 }, { 6.0, 12.0 }, { 7.9, 12.0 }, { 10.0, 16.0 }, { 7.99995, 16.0 }, { 120.0, 16.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_DOUBLE_EQ (tq::detail::loopBeats (c.seconds, 120.0), c.expected);
    }
}

} // namespace
