/*
 * Checks the parts that accompany the motif: chords, bass, answers and vocal guide. Each test
 * composes from a demonstration groove or a handmade list of drum hits, takes one layer out of the
 * result and compares its beats, lengths, velocities and pitches with fixed values or limits.
 * Beats run through the whole piece at four to a bar, and bars count from 0, so bar 1 covers beats
 * 4 to 8. Note counts are asserted before notes are indexed, and the checks rely on the order in
 * which the layer lists its notes.
 */
#include "Engine.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

using namespace tqtest;

namespace
{

std::vector<tq::Note> inBar (const std::vector<tq::Note>& notes, int bar)
{
    std::vector<tq::Note> out;
    for (const auto& n : notes)
        if (n.beat >= 4.0 * bar && n.beat < 4.0 * bar + 4.0)
            out.push_back (n);
    return out;
}

TEST (Chords, ReggaetonStabsThreeVoicesThreeTimesABar)
{
    const auto chords = layerNotes (tq::compose (demoRhythm(), 0, true, 205, 0, settings (2, 1)), tq::chordLayer);
    // Four bars of three stabs with three voices each make 36 notes.
    ASSERT_EQ (chords.size(), 36u);
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto notes = inBar (chords, bar);
        ASSERT_EQ (notes.size(), 9u);
        const double stabs[3] = { 0.0, 1.5, 2.75 };
        for (size_t i = 0; i < 9; ++i)
        {
            // Notes come grouped by stab, so the whole-number division i / 3 finds the stab: note
            // 4 of bar 1 belongs to stab 1 and starts at 4 + 1.5 = 5.5.
            EXPECT_DOUBLE_EQ (notes[i].beat, 4.0 * bar + stabs[i / 3]);
            EXPECT_DOUBLE_EQ (notes[i].duration, 0.26);
            EXPECT_EQ (notes[i].velocity, 60);
        }
        EXPECT_LT (notes[0].pitch, notes[1].pitch); // lowest voice first
        EXPECT_LT (notes[1].pitch, notes[2].pitch);
    }
}

TEST (Chords, AChosenColourSoundsInEveryStab)
{
    // Chosen sevenths, sixths and added ninths in reggaeton stabs: every stab
    // keeps the chosen tone and the third, and leaves out the fifth (the root
    // of m7b5, whose flat fifth is its colour, is left to the bass).
    const struct
    {
        // Four chords in roman numerals, one for each bar.
        const char* chords;
        bool minor;
    } cases[] = {
        { "ii7-V7-Imaj7-vi7", false }, { "i-iv-V7-i", true },       { "Imaj7-IV6-Iadd9-V7", false },
        { "i7-iv7-ii7b5-V7", true },   { "i-VImaj7-bII7-V", true }, { "Isus4-I6-IVadd9-Vsus47", false },
    };
    // Bars with a chosen colour, and those among them whose stab contains it; the two must agree
    // at the end.
    int coloured = 0, kept = 0;
    for (const auto& c : cases)
        for (const int root : { 0, 2, 5, 9, 10 })
            for (const int voicing : { tq::rootPositionVoicing, tq::ledVoicing })
            {
                SCOPED_TRACE (juce::String (c.chords) + " root " + juce::String (root) + " voicing " + juce::String (voicing));
                auto s = settings (2, 1);
                s.voicing = voicing;
                const auto parsed = tq::parseChords (c.chords, c.minor);
                // The optional is dereferenced next, so a text that does not parse has to end the
                // test here.
                ASSERT_TRUE (parsed.has_value());
                const auto chosen = *parsed;
                s.progression = tq::chosenProgression (chosen);
                const auto chords = layerNotes (tq::compose (demoRhythm(), root, c.minor, 205, 0, s), tq::chordLayer);
                for (int bar = 0; bar < 4; ++bar)
                {
                    const auto chord = tq::validChord (chosen[(size_t) bar], c.minor);
                    // A bar whose chord has no colour of its own choosing has no fourth tone to
                    // look for, so it is left out of both counts.
                    if (chord.colour == tq::ChordColour::style || chord.colour == tq::ChordColour::triad)
                        continue;
                    const auto tones = tq::chordPitchClasses (root, c.minor, chord); // root, third, fifth, colour
                    const auto notes = inBar (chords, bar);
                    ASSERT_EQ (notes.size(), 9u);
                    // Pitches are reduced to pitch classes, so the octave of a voice does not
                    // matter. A size of 3 then means that no tone is doubled.
                    std::set<int> stab;
                    for (size_t i = 0; i < 3; ++i)
                        stab.insert (notes[i].pitch % 12);
                    ++coloured;
                    kept += stab.count (tones[3]) > 0 ? 1 : 0;
                    EXPECT_EQ (stab.size(), 3u) << "bar " << bar;
                    EXPECT_TRUE (stab.count (tones[3])) << "bar " << bar << ": the chosen tone";
                    EXPECT_TRUE (stab.count (tones[1])) << "bar " << bar << ": the third";
                    // Three voices cannot hold four tones, so one has to go: the root, tones[0],
                    // for a diminished chord and the fifth, tones[2], for the others.
                    const bool flatFifth = chord.quality == tq::ChordQuality::diminished;
                    EXPECT_FALSE (stab.count (flatFifth ? tones[0] : tones[2])) << "bar " << bar;
                    for (size_t i = 3; i < 9; ++i)
                        EXPECT_EQ (notes[i].pitch, notes[i % 3].pitch); // the same stab three times
                }
            }
    EXPECT_EQ (kept, coloured);
    std::cout << "stab bars with a chosen colour: " << coloured << ", keeping it: " << kept << "\n";
}

TEST (Chords, HeldChordsOtherwise)
{
    struct Case
    {
        int style;
        int velocity;
    };
    // Style 2 is missing because it plays the stabs tested above.
    for (const auto& c : { Case { 1, 54 }, Case { 3, 48 }, Case { 4, 54 } })
    {
        SCOPED_TRACE (c.style);
        const auto chords = layerNotes (tq::compose (demoRhythm(), 0, true, 205, 0, settings (c.style, 1)), tq::chordLayer);
        // Four held voices in each of four bars.
        ASSERT_EQ (chords.size(), 16u);
        for (size_t i = 0; i < 16; ++i)
        {
            // i / 4 is the bar, so notes 4 to 7 start at 4.02. A chord from 0.02 lasting 3.65 ends
            // at 3.67, before the next one begins.
            EXPECT_DOUBLE_EQ (chords[i].beat, 4.0 * (double) (i / 4) + 0.02);
            EXPECT_DOUBLE_EQ (chords[i].duration, 3.65);
            EXPECT_EQ (chords[i].velocity, c.velocity);
        }
    }

    // C minor, first bar: root, third, fifth and seventh right above C3.
    const auto first = inBar (layerNotes (tq::compose (demoRhythm(), 0, true, 205, 0, settings (1, 1)), tq::chordLayer), 0);
    ASSERT_EQ (first.size(), 4u);
    // The four pitches lie 0, 3, 7 and 10 semitones above 48, which makes a minor seventh chord.
    EXPECT_EQ (first[0].pitch, 48);
    EXPECT_EQ (first[1].pitch, 51);
    EXPECT_EQ (first[2].pitch, 55);
    EXPECT_EQ (first[3].pitch, 58);
}

// Tries every root in both modes with four styles and two intents, 192 songs in all, since a
// voicing may leave the register in a single key only.
TEST (Chords, VoicingsStayInTheMiddleRegister)
{
    for (int root = 0; root < 12; ++root)
        for (bool minor : { true, false })
            for (int style = 1; style <= 4; ++style)
                for (int intent : { 0, 2 })
                {
                    const auto song = tq::compose (demoRhythm(), root, minor, 204, 0, settings (style, 1, 1, intent));
                    for (const auto& n : layerNotes (song, tq::chordLayer))
                    {
                        EXPECT_GE (n.pitch, 44);
                        EXPECT_LE (n.pitch, 76);
                    }
                    // The guide shares the chords' upper limit; no lower one is set for it.
                    for (const auto& n : layerNotes (song, tq::guideLayer))
                        EXPECT_LE (n.pitch, 76);
                }
}

TEST (Bass, FollowsLoudLowHitsWithSpacing)
{
    struct Case
    {
        const char* name;
        int style;
        // Each hit gives its beat, its strength and how low it sounds, in that order.
        std::vector<tq::Accent> hits;
        std::vector<double> beats;
        int velocity;
        double duration;
        // Rows that leave the pitch out get this value; only the trap row sets its own.
        int pitch = 32; // bar 2's chord root: A flat (VI of C minor)
    };
    // Spacing counts from the last hit that was played. After 4.0 the hit at 4.5 is dropped, but
    // 4.7 passes, being 0.7 from 4.0 although only 0.2 from the dropped one. Both thresholds are
    // strict, so a hit exactly on one does not count. A bar without a usable hit gets a single
    // note on its first beat, which is softer and, in these rows, longer: velocity 85 for 0.8
    // beats.
    const Case cases[] = {
        { "second hit too close", 1, { { 4.0, 0.8f, 0.9f }, { 4.5, 0.8f, 0.9f } }, { 4.0 }, 88, 0.55 },
        { "third hit far enough", 1, { { 4.0, 0.8f, 0.9f }, { 4.5, 0.8f, 0.9f }, { 4.7, 0.8f, 0.9f } }, { 4.0, 4.7 }, 88, 0.55 },
        { "at most three a bar",
          1,
          { { 4.0, 0.8f, 0.9f }, { 4.7, 0.8f, 0.9f }, { 5.4, 0.8f, 0.9f }, { 6.1, 0.8f, 0.9f } },
          { 4.0, 4.7, 5.4 },
          88,
          0.55 },
        { "trap lets the 808 ring", 3, { { 4.0, 0.8f, 0.9f } }, { 4.0 }, 88, 0.95, 36 }, // trap stays on i
        { "low exactly 0.48 is a hi-hat", 1, { { 4.5, 0.8f, 0.48f } }, { 4.0 }, 85, 0.8 },
        { "strength exactly 0.2 is too soft", 1, { { 4.5, 0.2f, 0.9f } }, { 4.0 }, 85, 0.8 },
        { "only hi-hats", 1, { { 4.5, 0.9f, 0.1f }, { 5.5, 0.9f, 0.3f } }, { 4.0 }, 85, 0.8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The hits all lie between beats 4 and 8, so only bar 1 is looked at.
        const auto bass = inBar (layerNotes (tq::compose (hitRhythm (c.hits), 0, true, 205, 0, settings (c.style, 1)), tq::bassLayer), 1);
        ASSERT_EQ (bass.size(), c.beats.size());
        for (size_t i = 0; i < bass.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (bass[i].beat, c.beats[i]);
            EXPECT_EQ (bass[i].velocity, c.velocity);
            EXPECT_DOUBLE_EQ (bass[i].duration, c.duration);
            EXPECT_EQ (bass[i].pitch, c.pitch);
        }
    }
}

TEST (Bass, DemonstrationGrooveGivesThreeNotesABar)
{
    const auto bass = layerNotes (tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1)), tq::bassLayer);
    std::vector<double> expected;
    for (int bar = 0; bar < 4; ++bar)
        for (double offset : { 0.0, 1.0, 2.0 })
            expected.push_back (4.0 * bar + offset);
    // Compares number, order and exact positions at once; these small whole beats are exact as
    // doubles.
    EXPECT_EQ (beatsOf (bass), expected);
}

TEST (Bass, FallbackIsOnlyRaisedNotLowered)
{
    // B major, bar 4 (degree 6, A sharp): from a hit the root is lowered into
    // 29...43; the bar-start fallback keeps it where the degree put it.
    const auto withHit = tq::compose (hitRhythm ({ { 12.0, 0.9f, 0.9f } }), 11, false, 205, 0, settings (1, 1));
    // A hit at 12.5 with a low value of 0.1 counts as a hi-hat, so bar 3 has nothing for the bass
    // to follow and falls back to its first beat.
    const auto withoutHit = tq::compose (hitRhythm ({ { 12.5, 0.9f, 0.1f } }), 11, false, 205, 0, settings (1, 1));

    const auto hitBass = inBar (layerNotes (withHit, tq::bassLayer), 3);
    const auto fallback = inBar (layerNotes (withoutHit, tq::bassLayer), 3);
    ASSERT_EQ (hitBass.size(), 1u);
    ASSERT_EQ (fallback.size(), 1u);
    // 34 and 46 are the same note an octave apart: 46 lies above 43, so the hit's note is brought
    // down by 12 while the fallback stays.
    EXPECT_EQ (hitBass[0].pitch, 34);
    EXPECT_EQ (fallback[0].pitch, 46);
    // Velocity 85 marks the fallback; a note that follows a hit has 88.
    EXPECT_EQ (fallback[0].velocity, 85);
}

TEST (Answers, FillThePhraseEndsTheMotifLeavesFree)
{
    // Motif on 0, 1 and 2 only: both answer spots are free.
    const auto rhythm = hitRhythm ({ { 0.0, 0.9f, 0.9f }, { 1.0, 0.9f, 0.9f }, { 2.0, 0.9f, 0.9f } });
    struct Case
    {
        int style;
        int intent;
        int first;
        int second;
    };
    // Degrees count scale steps from 0 at middle C, seven to an octave. Degree 14 is two octaves
    // up, 60 + 24 = 84; degree 9 is one octave and two steps, 72 + 3 = 75.
    const Case cases[] = {
        { 1, 0, 84, 86 }, // degrees 14, 15
        { 2, 0, 84, 82 }, // 14, 13
        { 3, 0, 75, 86 }, // 9, 15
        { 1, 2, 86, 80 }, // 15, 12
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << c.style << " intent " << c.intent);
        const auto answers = layerNotes (tq::compose (rhythm, 0, true, 205, 0, settings (c.style, 1, 1, c.intent)), tq::answerLayer);
        ASSERT_EQ (answers.size(), 2u);
        // Both answers start 3.25 beats into a bar, in bars 1 and 3, where each two-bar phrase
        // ends.
        EXPECT_DOUBLE_EQ (answers[0].beat, 7.25);
        EXPECT_DOUBLE_EQ (answers[1].beat, 15.25);
        EXPECT_EQ (answers[0].pitch, c.first);
        EXPECT_EQ (answers[1].pitch, c.second);
        for (const auto& a : answers)
        {
            EXPECT_DOUBLE_EQ (a.duration, 0.45);
            EXPECT_EQ (a.velocity, 57);
        }
    }
}

TEST (Answers, FallbackIsTheKeysThird)
{
    struct Case
    {
        int root;
        bool minor;
        int pitch;
    };
    // The third is counted from the key's root above 72: C minor gives 72 + 3, C major 72 + 4 and
    // G minor 72 + 7 + 3 = 82.
    for (const auto& c : { Case { 0, true, 75 }, Case { 0, false, 76 }, Case { 7, true, 82 } })
    {
        const auto answers = layerNotes (tq::compose (demoRhythm(), c.root, c.minor, 204, 0, settings (1, 1)), tq::answerLayer);
        // The demonstration groove leaves a single answer, at 7.5 instead of the 7.25 of the free
        // spots above.
        ASSERT_EQ (answers.size(), 1u);
        EXPECT_EQ (answers[0].pitch, c.pitch);
        EXPECT_DOUBLE_EQ (answers[0].beat, 7.5);
    }
}

TEST (VocalGuide, ThirdThirdSecondRootInEveryBar)
{
    const auto guide = layerNotes (tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1)), tq::guideLayer);
    ASSERT_EQ (guide.size(), 16u);

    // Positions within a bar and lengths of the four guide notes; the last is held longest.
    const double offsets[4] = { 0.5, 1.0, 1.5, 2.75 };
    const double lengths[4] = { 0.28, 0.28, 0.28, 0.8 };
    // Bars on i, VI, III, VII of C minor: third, third, second, root an octave up.
    const int pitches[16] = { 63, 63, 62, 60, 72, 72, 70, 68, 67, 67, 65, 63, 74, 74, 72, 70 };
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        // i / 4 is the bar and i % 4 the place in it: note 5 is the second of bar 1, so it starts
        // at 4 + 1.0 = 5.0 with pitch 72.
        EXPECT_DOUBLE_EQ (guide[i].beat, 4.0 * (double) (i / 4) + offsets[i % 4]);
        EXPECT_DOUBLE_EQ (guide[i].duration, lengths[i % 4]);
        EXPECT_EQ (guide[i].pitch, pitches[i]);
        EXPECT_EQ (guide[i].velocity, 64);
    }
}

} // namespace
