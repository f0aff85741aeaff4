/*
 * Checks what tq::compose makes of a rhythm, key, seed, variation and settings, by comparing the
 * notes it returns with values worked out by hand. Most tests hold the inputs steady and vary one
 * setting, reading the result through small helpers that reduce a song to one layer's beats or to
 * a bass pitch per bar. The settings helper takes style, flow, density and intent in that order.
 * Seeds are picked on purpose: their parity chooses the groove when the flow is 0, and their
 * remainder by six chooses the melodic contour. No state is shared, so the tests can run in any
 * order.
 */
#include "Engine.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tqtest;

namespace
{

// The size check comes first because the loop indexes both lists. ASSERT leaves this helper alone
// and not the test that called it, so a caller that goes on to index notes still needs its own
// guard.
void expectBeats (const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-9) << "note " << i;
}

// The motif is a two-bar phrase played twice, so the second pass is the first moved by 8 beats: 0,
// 1.5, 3 becomes 0, 1.5, 3, 8, 9.5, 11. The result is in ascending order as long as the first pass
// is sorted and stays below beat 8.
std::vector<double> twoPasses (const std::vector<double>& firstPass)
{
    auto all = firstPass;
    for (double b : firstPass)
        all.push_back (b + 8.0);
    return all;
}

TEST (Compose, FirstDemonstrationIdea)
{
    const auto song = tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1));

    // The four layers counted below add up to 60; the single fallback answer makes 61.
    EXPECT_EQ (song.notes.size(), 61u);
    EXPECT_EQ (layerNotes (song, tq::motifLayer).size(), 16u);
    EXPECT_EQ (layerNotes (song, tq::chordLayer).size(), 16u);
    EXPECT_EQ (layerNotes (song, tq::bassLayer).size(), 12u);
    EXPECT_EQ (layerNotes (song, tq::guideLayer).size(), 16u);

    expectBeats (beatsOf (layerNotes (song, tq::motifLayer)), twoPasses ({ 0, 0.5, 2.5, 3, 3.5, 6, 6.5, 7 }));

    // The motif covers both answer spots, so only the fallback answer sounds:
    // the key's minor third two octaves above middle C's octave.
    const auto answers = layerNotes (song, tq::answerLayer);
    // Must stop the test when it fails, since the lines below read the first answer.
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_DOUBLE_EQ (answers[0].beat, 7.5);
    EXPECT_DOUBLE_EQ (answers[0].duration, 0.3);
    EXPECT_EQ (answers[0].velocity, 48);
    EXPECT_EQ (answers[0].pitch, 75);

    EXPECT_DOUBLE_EQ (song.fit, 90.0);
    EXPECT_EQ (song.direction, 1);
    EXPECT_EQ (song.seed, 204u);
    EXPECT_DOUBLE_EQ (song.beats, 16.0);
    // Sections come with arranging; a freshly composed idea is a plain 16-beat loop.
    EXPECT_TRUE (song.sections.empty());
}

TEST (Compose, FirstIdeaMotifPitchesAndVelocities)
{
    // Flow 1 keeps the motif on the demonstration's hits, eight notes per pass, so index 7 ends
    // the first pass and index 8 opens the second.
    const auto motif = layerNotes (tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1)), tq::motifLayer);
    ASSERT_EQ (motif.size(), 16u);

    // Contour row 0 over C minor; first note the chord's fifth, last its root,
    // all folded into 60...81. Bar chords: i, vi, iv, vii (degrees 0, 5, 2, 6).
    const int expected[16] = { 67, 67, 63, 62, 60, 63, 62, 68, 70, 67, 63, 62, 60, 63, 62, 70 };
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (motif[i].pitch, expected[i]);
        EXPECT_EQ (motif[i].velocity, 91); // 76 + trunc(22 x 0.7)
    }
    // Notes 0 and 1 lie half a beat apart, so 0.5 x 0.62 gives 0.31. Note 1 waits two beats for
    // the next, which would give 1.24 and is held to 0.62.
    EXPECT_NEAR (motif[0].duration, 0.31, 1e-12); // half-beat gap x 0.62
    EXPECT_NEAR (motif[1].duration, 0.62, 1e-12); // capped
    EXPECT_NEAR (motif[7].duration, 1.0, 1e-12);  // the phrase's last note
    EXPECT_NEAR (motif[15].duration, 1.0, 1e-12);
}

TEST (Compose, SecondDemonstrationIdeaAnswersInTheGaps)
{
    // Seed and flow both differ from the first idea, as they would between two suggestions for the
    // same groove.
    const auto song = tq::compose (demoRhythm(), 0, true, 397, 0, settings (1, 2));
    const auto first = tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1));

    const auto motif = beatsOf (layerNotes (song, tq::motifLayer));
    // Without this guard an empty motif would pass the loop below unnoticed.
    ASSERT_FALSE (motif.empty());
    for (double b : motif)
        EXPECT_NEAR (std::fmod (b, 0.5), 0.275, 1e-9) << b;
    // The expected fit is written to four decimals, and the tolerance is half of the last one.
    EXPECT_NEAR (song.fit, 88.4088, 5e-5);
    EXPECT_NE (motif, beatsOf (layerNotes (first, tq::motifLayer)));
}

// Style and flow are left at 0 so that the automatic choices are covered too, for all six intents.
// Numbers are compared exactly, doubles included: the same inputs must repeat the same arithmetic.
TEST (Compose, IsDeterministic)
{
    const auto rhythm = hitRhythm ({ { 0.0, 0.9f, 0.9f }, { 1.75, 0.4f, 0.1f }, { 2.5, 0.8f, 0.7f }, { 6.25, 0.5f, 0.2f } });
    for (int intent = 0; intent < 6; ++intent)
    {
        const auto a = tq::compose (rhythm, 5, false, 1234, 3, settings (0, 0, 2, intent));
        const auto b = tq::compose (rhythm, 5, false, 1234, 3, settings (0, 0, 2, intent));
        ASSERT_EQ (a.notes.size(), b.notes.size());
        for (size_t i = 0; i < a.notes.size(); ++i)
        {
            EXPECT_EQ (a.notes[i].beat, b.notes[i].beat);
            EXPECT_EQ (a.notes[i].duration, b.notes[i].duration);
            EXPECT_EQ (a.notes[i].pitch, b.notes[i].pitch);
            EXPECT_EQ (a.notes[i].velocity, b.notes[i].velocity);
            EXPECT_EQ (a.notes[i].layer, b.notes[i].layer);
        }
        EXPECT_EQ (a.fit, b.fit);
    }
}

// Asks suggestStyle directly and then compose with style 0, so the two can't drift apart.
TEST (Compose, AutomaticStyleFollowsTheOnsets)
{
    struct Case
    {
        const char* name;
        std::vector<double> onsets;
        int expected;
    };
    const Case cases[] = {
        { "no onsets", {}, 4 },
        { "all off the beat", { 0.25, 1.25, 2.25, 3.25 }, 1 },
        { "dense rolls", { 0.0, 0.1, 0.2, 1.0, 1.1, 1.2 }, 3 },
        { "straight quarters", { 0.0, 1.0, 2.0, 3.0 }, 4 },
        { "off beat and dense", { 0.25, 0.5, 0.75, 1.25, 1.5 }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rhythm = onsetRhythm (c.onsets);
        EXPECT_EQ (tq::suggestStyle (rhythm), c.expected);
        EXPECT_EQ (tq::compose (rhythm, 0, true, 204, 0, settings (0, 1)).direction, c.expected);
    }
    // Onsets like these resolve to style 1 when the choice is automatic; a style given explicitly
    // wins over them.
    EXPECT_EQ (tq::compose (onsetRhythm ({ 0.25, 1.25 }), 0, true, 204, 0, settings (2, 1)).direction, 2);
}

// Groove 1 puts the demo motif on the half-beat grid, groove 2 between it.
bool motifOnTheGrid (const tq::Song& song)
{
    for (double b : beatsOf (layerNotes (song, tq::motifLayer)))
        if (std::abs (std::fmod (b, 0.5)) > 1e-9)
            return false;
    return true;
}

// With flow 0 the seed's parity decides. The fixed flows are paired with the seed whose parity
// would choose the opposite, so a flow that was ignored would show. The last row sets intent 4
// against both an even seed and flow 2.
TEST (Compose, GrooveResolution)
{
    struct Case
    {
        const char* name;
        unsigned int seed;
        int flow;
        int intent;
        bool onGrid;
    };
    const Case cases[] = {
        { "automatic, even seed answers", 204, 0, 0, false },
        { "automatic, odd seed follows", 205, 0, 0, true },
        { "flow 1 follows", 204, 1, 0, true },
        { "flow 2 answers", 205, 2, 0, false },
        { "intent 4 follows whatever the flow", 204, 2, 4, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (motifOnTheGrid (tq::compose (demoRhythm(), 0, true, c.seed, 0, settings (1, c.flow, 1, c.intent))), c.onGrid);
    }
}

// Keeps the last bass note of each bar, which stands for the whole bar as long as the bass repeats
// one pitch there. A bar without bass stays at -1, which matches no expected pitch.
std::vector<int> bassPitchPerBar (const tq::Song& song)
{
    std::vector<int> pitches (4, -1);
    for (const auto& n : layerNotes (song, tq::bassLayer))
        pitches[(size_t) (n.beat / 4.0)] = n.pitch;
    return pitches;
}

TEST (Compose, ProgressionByStyleAndIntent)
{
    // The bass plays each bar's chord root in 29...43 (C minor): the
    // progression shows through it.
    struct Case
    {
        int style;
        int intent;
        std::vector<int> bass;
    };
    // In C minor 36 is C, 32 A flat, 39 E flat, 34 B flat, 29 F and 31 G. The range is wider than
    // an octave, so F and G would also fit at 41 and 43; the table fixes the lower choice.
    const Case cases[] = {
        { 1, 0, { 36, 32, 39, 34 } },                               // i  VI  III VII
        { 4, 0, { 36, 32, 39, 34 } }, { 2, 0, { 36, 32, 29, 31 } }, // i  VI  iv  v
        { 3, 0, { 36, 36, 32, 34 } },                               // i  i   VI  VII
        { 1, 2, { 36, 34, 32, 29 } },                               // darker: i VII VI iv, in every style
        { 2, 2, { 36, 34, 32, 29 } }, { 3, 2, { 36, 34, 32, 29 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << c.style << " intent " << c.intent);
        EXPECT_EQ (bassPitchPerBar (tq::compose (demoRhythm(), 0, true, 205, 0, settings (c.style, 1, 1, c.intent))), c.bass);
    }
}

TEST (Compose, AnchorCountBySettings)
{
    // On the demo grid with groove 1 every anchor becomes a motif note, twice.
    struct Case
    {
        int density;
        int intent;
        size_t motifNotes;
    };
    // Half of each count is the number of anchors: density 0, 1 and 2 keep 6, 8 and 12. Intent 3
    // brings that to 5 and intent 5 to 12, and the paired rows show that both do so whether the
    // density is 0 or 1.
    const Case cases[] = {
        { 1, 0, 16 }, { 0, 0, 12 }, { 2, 0, 24 }, { 1, 3, 10 }, { 0, 3, 10 }, { 1, 5, 24 }, { 0, 5, 24 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "density " << c.density << " intent " << c.intent);
        EXPECT_EQ (layerNotes (tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1, c.density, c.intent)), tq::motifLayer).size(),
                   c.motifNotes);
    }
}

TEST (Compose, EnergyIntentShortensAllButTheLastNote)
{
    // Four hits are fewer than either intent's limit on anchors, so both versions keep the same
    // notes and can be compared one by one.
    const auto rhythm = hitRhythm ({ { 0.0, 0.9f, 0.9f }, { 1.0, 0.9f, 0.9f }, { 3.0, 0.9f, 0.9f }, { 6.0, 0.9f, 0.2f } });
    const auto plain = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 1, 1, 0)), tq::motifLayer);
    const auto energy = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 1, 1, 5)), tq::motifLayer);

    ASSERT_EQ (plain.size(), 8u);
    ASSERT_EQ (energy.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_DOUBLE_EQ (energy[i].beat, plain[i].beat);
        // Indices 3 and 7 end the two passes and keep their length. The others shrink from 0.62 to
        // 0.62 x 0.78 = 0.4836.
        if (i % 4 == 3)
            EXPECT_DOUBLE_EQ (energy[i].duration, plain[i].duration);
        else
            EXPECT_NEAR (energy[i].duration, plain[i].duration * 0.78, 1e-12);
    }
    // Note 0 reaches 0.62 from its one-beat gap, note 2 by the cap on a three-beat gap, so the
    // shortening is applied after the cap.
    EXPECT_NEAR (plain[0].duration, 0.62, 1e-12);
    EXPECT_NEAR (plain[2].duration, 0.62, 1e-12);
}

TEST (Compose, CatchyIntentsRepeatAThreeNoteCell)
{
    // Positions 0...7 on the grid (density 1 keeps eight anchors); contour
    // row 1 (seed 205: 205 mod 6 = 1) is 2, 4, 5, 4, 2, 1, 2, 0. The cell uses
    // row[(i / 3) mod 3] except every third note.
    const auto rhythm = onsetRhythm ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    const auto plain = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 1, 1, 0)), tq::motifLayer);
    const auto catchy = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 1, 1, 1)), tq::motifLayer);
    ASSERT_EQ (plain.size(), 16u);
    ASSERT_EQ (catchy.size(), 16u);

    // Middle notes (i = 1...6) of the first pass, degree v + 7 over C minor in 60...81.
    const int plainExpected[6] = { 67, 68, 67, 63, 62, 63 };  // row values 4, 5, 4, 2, 1, 2
    // Notes 2 and 5 keep their own row value. The others read the three-value cell 2, 4, 5 by i /
    // 3: note 1 takes entry 0, notes 3 and 4 entry 1, note 6 entry 2. A value of 2 becomes degree
    // 9, an E flat, folded to 63.
    const int catchyExpected[6] = { 63, 68, 67, 67, 62, 68 }; // 2, 5 (every third keeps), 4, 4, 1 (kept), 5
    // Notes 0 and 7 are left out because the chord sets the ends of the phrase, not the contour.
    // The tables start at note 1, hence the i - 1.
    for (size_t i = 1; i <= 6; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (plain[i].pitch, plainExpected[i - 1]);
        EXPECT_EQ (catchy[i].pitch, catchyExpected[i - 1]);
    }
}

TEST (Compose, DefaultPositionsWhenNoHitFallsInTheFirstTwoBars)
{
    // All three hits lie at beat 8 or later, outside the two bars the phrase is built from, so the
    // motif falls back on fixed positions.
    const auto rhythm = hitRhythm ({ { 8.0, 0.9f, 0.9f }, { 10.0, 0.9f, 0.9f }, { 12.5, 0.6f, 0.1f } });
    const auto song = tq::compose (rhythm, 0, true, 205, 0, settings (1, 1));
    expectBeats (beatsOf (layerNotes (song, tq::motifLayer)), twoPasses ({ 0.0, 1.5, 3.0 }));

    const auto motif = layerNotes (song, tq::motifLayer);
    // The fallback notes carry falling accents, which gives velocities 93, 91 and 89 after the
    // fraction is cut off.
    EXPECT_EQ (motif[0].velocity, 76 + 17); // 22 x 0.8 = 17.6
    EXPECT_EQ (motif[1].velocity, 76 + 15);
    EXPECT_EQ (motif[2].velocity, 76 + 13);
}

TEST (Compose, TwoAnchorsCollapseToEverySecondOne)
{
    const auto rhythm = hitRhythm ({ { 1.0, 0.9f, 0.9f }, { 3.0, 0.9f, 0.9f } });
    const auto motif = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 1)), tq::motifLayer);
    // Of the hits at 1 and 3 the second is dropped, leaving one note per pass: 1.0 and its repeat
    // at 9.0.
    expectBeats (beatsOf (motif), { 1.0, 9.0 });
    // Alone in its pass: the chord's fifth first, the chord's root (bar 3,
    // degree 2: E flat) the second time.
    EXPECT_EQ (motif[0].pitch, 67);
    EXPECT_EQ (motif[1].pitch, 63);
}

TEST (Compose, GapAnswersDropCrowdedHitsAndCapTheShift)
{
    const auto rhythm = hitRhythm ({ { 1.0, 0.9f, 0.9f }, { 1.2, 0.9f, 0.9f }, { 3.0, 0.9f, 0.9f }, { 5.0, 0.9f, 0.9f } });
    struct Case
    {
        int style;
        std::vector<double> firstPass;
    };
    // The wide gaps bring the shift to its cap: 0.375 beats in style 1, 0.25 in style 2. The hit
    // at 1.2 is therefore answered at 1.575 or at 1.45.
    const Case cases[] = {
        { 1, { 1.575, 3.375, 5.375 } }, // the hit at 1.0 is dropped (next hit 0.2 away)
        { 2, { 1.45, 3.25, 5.25 } },    // reggaeton keeps the shift within a sixteenth
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        expectBeats (beatsOf (layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (c.style, 2)), tq::motifLayer)),
                     twoPasses (c.firstPass));
    }
}

TEST (Compose, GapAnswerPastBeat7Point8IsDropped)
{
    // The hit at 7.5 would be answered at 7.875, past the limit, so three notes remain in the
    // pass, and the repeat lacks it as well.
    const auto rhythm = hitRhythm ({ { 1.0, 0.9f, 0.9f }, { 3.0, 0.9f, 0.9f }, { 5.0, 0.9f, 0.9f }, { 7.5, 0.9f, 0.9f } });
    expectBeats (beatsOf (layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (1, 2)), tq::motifLayer)),
                 twoPasses ({ 1.375, 3.375, 5.375 }));
}

// Sweeps 2160 songs for limits that must hold whatever the input, without expecting particular
// notes.
TEST (Compose, EveryIdeaStaysInsideItsBounds)
{
    // Besides the demonstration: a rhythm with nothing in it, hits 0.02 beats apart and right at
    // the ends of the phrase and the loop, and plain onsets with close neighbours.
    const std::vector<tq::Rhythm> rhythms = {
        demoRhythm(),
        tq::Rhythm {},
        hitRhythm ({ { 0.0, 1.0f, 1.0f }, { 0.02, 0.3f, 0.0f }, { 7.99, 0.9f, 0.9f }, { 15.99, 0.9f, 0.9f } }),
        onsetRhythm ({ 0.25, 0.5, 0.75, 3.1, 3.2, 9.0 }),
    };
    for (const auto& rhythm : rhythms)
        for (int root = 0; root < 12; root += 5)
            for (bool minor : { true, false })
                for (int style = 0; style <= 4; ++style)
                    for (int intent = 0; intent <= 5; ++intent)
                        for (int variation = 0; variation < 3; ++variation)
                        {
                            // Flow and density both follow the intent modulo 3, so the values 0, 1
                            // and 2 are visited without multiplying the number of songs.
                            const auto song = tq::compose (rhythm, root, minor, 977u * (unsigned) (style + 1), variation,
                                                           settings (style, intent % 3, intent % 3, intent));
                            EXPECT_GE (song.fit, 0.0);
                            EXPECT_LE (song.fit, 100.0);
                            EXPECT_GE (song.direction, 1);
                            EXPECT_LE (song.direction, 4);
                            double previous = 0.0;
                            for (const auto& n : song.notes)
                            {
                                // Starting from 0, this also rules out negative beats. Equal beats
                                // pass, since the voices of a chord start together.
                                ASSERT_GE (n.beat, previous);
                                previous = n.beat;
                                ASSERT_LT (n.beat, 16.0);
                                ASSERT_GT (n.duration, 0.0);
                                // A note may end exactly on the loop's end but not ring past it;
                                // the small margin is for rounding in the sum.
                                ASSERT_LE (n.beat + n.duration, 16.0 + 1e-9);
                                ASSERT_GE (n.pitch, 24);
                                ASSERT_LE (n.pitch, 96);
                                ASSERT_GE (n.velocity, 35);
                                ASSERT_LE (n.velocity, 110);
                                ASSERT_GE (n.layer, 0);
                                ASSERT_LT (n.layer, tq::numLayers);
                            }
                        }
}

TEST (Compose, NoGrooveUsesAnEighthNoteGridInStyle4)
{
    // 32 accents with the kick on every beat: the bass takes the first three
    // beats of each bar.
    const auto song = tq::compose (tq::Rhythm {}, 0, true, 205, 0, settings (0, 1));
    // The style is left automatic here, and a rhythm without onsets resolves to 4.
    EXPECT_EQ (song.direction, 4);
    expectBeats (beatsOf (layerNotes (song, tq::bassLayer)), { 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14 });
    EXPECT_TRUE (motifOnTheGrid (song));
}

} // namespace
