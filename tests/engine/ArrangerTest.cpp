/*
 * Checks how a four-bar idea grows into a song of ten sections and 240 beats, and how one section
 * is rewritten afterwards. The tests centre on sectionVersion: what arrange places is compared
 * with its result moved to each section's start, and what regenerateSection writes with its result
 * for the next revision. A changed section rule therefore shows first in the tables that feed
 * sectionVersion one note at a time. Ideas are either composed over the demonstration rhythm or
 * written by hand, both on root 0 in minor, so expected pitches follow C minor.
 */
#include "Engine.h"
#include "internal/KeyScale.h"
#include "support/MusicFixtures.h"
#include "support/NoteCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

using namespace tqtest;

namespace
{

// Wraps hand-written notes in an idea on root 0, minor. The seed, fit and direction are
// distinctive values, so a test can tell whether they were carried over to a section version. The
// notes are kept in the order given, which need not be sorted by beat.
tq::Song ideaOf (std::vector<tq::Note> notes)
{
    tq::Song idea;
    idea.notes = std::move (notes);
    idea.root = 0;
    idea.minor = true;
    idea.seed = 204;
    idea.fit = 77.5;
    idea.direction = 3;
    return idea;
}

// The processor's first idea over its demonstration groove.
tq::Song demoIdea()
{
    // The arguments after the rhythm are root 0, minor, seed 204 and variation 0. The revision
    // test further down composes with the same root, mode and seed and changes just the variation
    // number, so its results can be compared with this idea.
    return tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1));
}

// The result refers into the song's own section list, so the song must outlive it and the list
// must not be resized meanwhile.
const tq::Section& sectionNamed (const tq::Song& song, const char* name)
{
    const auto it = std::find_if (song.sections.begin(), song.sections.end(), [&] (const tq::Section& s) { return s.name == name; });
    EXPECT_NE (it, song.sections.end()) << name;
    return *it;
}

// The returned beats count from the section's start, not the song's. A note at beat 112 in a
// section that starts at 96 comes back at 16, so one limit works for every section of the same
// kind.
std::vector<tq::Note> inSection (const tq::Song& song, const tq::Section& section, int layer)
{
    return layerNotes (tq::extract (song, section.start, section.beats), layer);
}

TEST (Arrange, FollowsTheSongPlan)
{
    // Kinds 0 to 5 stand for intro, verse, pre-chorus, chorus, bridge and outro. Each start is the
    // previous start plus its beats, and the last row ends at 224 + 16 = 240, the length expected
    // of the whole song.
    struct Row
    {
        const char* name;
        int kind;
        double start;
        double beats;
    };
    const Row plan[] = {
        { "Intro", 0, 0, 16 },   { "Verso 1", 1, 16, 32 }, { "Pre 1", 2, 48, 16 },   { "Coro 1", 3, 64, 32 },      { "Verso 2", 1, 96, 32 },
        { "Pre 2", 2, 128, 16 }, { "Coro 2", 3, 144, 32 }, { "Puente", 4, 176, 16 }, { "Coro final", 3, 192, 32 }, { "Salida", 5, 224, 16 },
    };

    const auto idea = demoIdea();
    const auto song = tq::arrange (idea, demoRhythm(), settings (1, 1));

    // This must stop the test on a mismatch, because the loop indexes the song's sections by the
    // plan's size.
    ASSERT_EQ (song.sections.size(), std::size (plan));
    for (size_t i = 0; i < std::size (plan); ++i)
    {
        SCOPED_TRACE (plan[i].name);
        const auto& s = song.sections[i];
        EXPECT_EQ (s.name, plan[i].name);
        EXPECT_EQ (s.kind, plan[i].kind);
        EXPECT_DOUBLE_EQ (s.start, plan[i].start);
        EXPECT_DOUBLE_EQ (s.beats, plan[i].beats);
        // A fresh arrangement starts unlocked at revision 0. The regeneration tests count on from
        // there.
        EXPECT_FALSE (s.locked);
        EXPECT_EQ (s.revision, 0);
    }

    EXPECT_DOUBLE_EQ (song.beats, 240.0);
    EXPECT_EQ (song.root, idea.root);
    EXPECT_EQ (song.minor, idea.minor);
    EXPECT_EQ (song.seed, idea.seed);
    EXPECT_DOUBLE_EQ (song.fit, idea.fit);
    EXPECT_EQ (song.direction, idea.direction);
}

TEST (Arrange, IsTidyAndRepeatable)
{
    const auto song = tq::arrange (demoIdea(), demoRhythm(), settings (1, 1));
    // Without notes the sorting and range checks below would pass without having tested anything.
    ASSERT_FALSE (song.notes.empty());

    // The comparison is by beat alone, so notes of a chord that start together may stand in any
    // order.
    EXPECT_TRUE (
        std::is_sorted (song.notes.begin(), song.notes.end(), [] (const tq::Note& a, const tq::Note& b) { return a.beat < b.beat; }));
    for (const auto& n : song.notes)
    {
        EXPECT_GE (n.beat, 0.0);
        EXPECT_GT (n.duration, 0.0);
        EXPECT_LE (n.beat + n.duration, 240.0 + 1e-9);
    }

    // The idea is composed again as well, so this covers the composer and the arranger together:
    // equal inputs must give equal notes.
    const auto again = tq::arrange (demoIdea(), demoRhythm(), settings (1, 1));
    EXPECT_TRUE (sameNotes (again.notes, song.notes));
}

TEST (Arrange, EachSectionIsItsVersionOfTheIdea)
{
    const auto idea = demoIdea();
    // The last argument is the intent, and 5 is the value that adds the chorus hook, so the hook
    // notes take part in this comparison too.
    const auto song = tq::arrange (idea, demoRhythm(), settings (1, 1, 1, 5));
    for (const auto& section : song.sections)
    {
        SCOPED_TRACE (section.name);
        // The cast applies before the division: 32 beats give 8 bars and 16 give 4. The settings
        // must equal those passed to arrange and the revision must be 0, or the two sides would
        // differ for reasons unrelated to placing.
        const auto version = tq::sectionVersion (idea, demoRhythm(), settings (1, 1, 1, 5), section.kind, (int) section.beats / 4, 0);
        const auto placed = notesStartingIn (song.notes, section.start, section.start + section.beats);
        ASSERT_EQ (placed.size(), version.notes.size());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const auto& v = version.notes[i];
            // A version counts its beats from zero, so its notes have to be moved by the section's
            // start before they match the song.
            EXPECT_DOUBLE_EQ (placed[i].beat, v.beat + section.start);
            EXPECT_EQ (placed[i].pitch, v.pitch);
            EXPECT_EQ (placed[i].velocity, v.velocity);
            EXPECT_EQ (placed[i].layer, v.layer);
            // Tidying the whole song may only shorten a note before the next
            // attack of its key in the following section.
            EXPECT_LE (placed[i].duration, v.duration);
        }
    }
}

TEST (Arrange, IntroIsChordsAndAHintOfTheMotif)
{
    const auto song = tq::arrange (demoIdea(), demoRhythm(), settings (1, 1));
    const auto intro = tq::extract (song, 0, 16);

    for (int layer : { tq::answerLayer, tq::bassLayer, tq::guideLayer })
        EXPECT_TRUE (layerNotes (intro, layer).empty()) << tq::layerName (layer);

    // The demo motif starts on 8, 8.5, 10.5, 11, ... in its second half: only
    // the two notes inside the first beat of the idea's third bar remain.
    const auto motif = layerNotes (intro, tq::motifLayer);
    EXPECT_EQ (beatsOf (motif), (std::vector<double> { 8.0, 8.5 }));
    for (const auto& n : motif)
        EXPECT_EQ (n.velocity, 65); // 91 x 0.72

    // Chords become a pad held up to 5.8 beats, cut at the end of the intro.
    const auto chords = layerNotes (intro, tq::chordLayer);
    ASSERT_EQ (chords.size(), 16u);
    double longest = 0.0;
    for (const auto& n : chords)
    {
        longest = std::max (longest, n.duration);
        EXPECT_LE (n.beat + n.duration, 16.0 + 1e-9);
        EXPECT_EQ (n.velocity, 38); // 54 x 0.72
    }
    // Together these two checks show both sides of the pad rule: at least one chord note reaches
    // the full 5.8 beats, while the last one is shortened to end exactly with the section.
    EXPECT_NEAR (longest, 5.8, 1e-9);
    EXPECT_NEAR (chords.back().beat + chords.back().duration, 16.0, 1e-9);
    // In the song itself nothing of the intro's chords rings past beat 16.
    for (const auto& n : layerNotes (song, tq::chordLayer))
    {
        // Read from the whole song and not from the extract, so the limit holds however extract
        // treats a note that crosses its end.
        if (n.beat < 16.0)
        {
            EXPECT_LE (n.beat + n.duration, 16.0 + 1e-9);
        }
    }
}

// A verse lasts 32 beats, which is two passes over the idea. The answer is left out of the first
// pass, so an answer at 7.25 in the idea is first heard at 16 + 7.25 = 23.25.
TEST (Arrange, VerseAnswerPlaysOnlyInItsSecondHalf)
{
    const auto song = tq::arrange (demoIdea(), demoRhythm(), settings (1, 1));
    for (const char* name : { "Verso 1", "Verso 2" })
    {
        SCOPED_TRACE (name);
        const auto& verse = sectionNamed (song, name);
        const auto answers = inSection (song, verse, tq::answerLayer);
        ASSERT_FALSE (answers.empty());
        for (const auto& n : answers)
            EXPECT_GE (n.beat, 16.0); // bars 5-8 of the section
    }
}

// Each rule of the section kinds on one note of the idea, in an eight-bar
// section so that both passes over the idea's four bars show.
TEST (SectionVersion, RulesPerKindAndLayer)
{
    using tq::Note;
    const auto none = std::optional<Note> {};
    // Each row is one source note and what remains of it in each pass; none means the pass drops
    // it. Notes are written as beat, duration, pitch, velocity and layer, with layers 0 to 4 being
    // motif, chord, answer, bass and guide. A kept note appears again 16 beats later, for example
    // 1.5 and 17.5.
    struct Case
    {
        // Slots in these names are half beats counted from the idea's start: double the beat and
        // drop the fraction. Beats 1.5 and 1.75 are both in slot 3, 7.25 is in slot 14 and 9.0 in
        // slot 18.
        const char* what;
        // The kind decides which layers survive and how loud they are. Kind 9 is outside the plan
        // and has to leave notes unchanged, so an unknown value neither empties a section nor
        // rescales it.
        int kind;
        // Sources sit on both sides of a rule's edge. The intro keeps 8.75 but drops 9.0, the
        // pre-chorus keeps bass at 11.5 but drops it at 12.0, and the outro keeps motif at 7.5 but
        // drops it at 8.0.
        Note source;
        // Velocity ceilings differ by kind and layer: a pre-chorus motif stops at 100, a chorus
        // motif at 110 and a chorus answer at 90. Each has a softer companion row that stays below
        // the ceiling, so the increase itself is checked as well.
        std::optional<Note> firstPass;
        // The second pass is not always a plain repeat. The pre-chorus motif climbs one scale step
        // in the first pass and two in the second, so 63 becomes 65 and then 67, while bridge
        // chords move two steps in both. An intro pad from 28.02 is cut to 3.98 because the eight
        // bars end at 32.
        std::optional<Note> secondPass;
    };
    // clang-format off
    const Case cases[] = {
        { "intro motif on bar 3's downbeat", 0, { 8.0, 0.25, 72, 100, 0 }, Note { 8.0, 0.25, 72, 72, 0 }, Note { 24.0, 0.25, 72, 72, 0 } },
        { "intro motif inside bar 3's first beat", 0, { 8.75, 0.25, 72, 100, 0 }, Note { 8.75, 0.25, 72, 72, 0 }, Note { 24.75, 0.25, 72, 72, 0 } },
        { "intro motif inside bar 4's first beat", 0, { 12.5, 0.25, 72, 100, 0 }, Note { 12.5, 0.25, 72, 72, 0 }, Note { 28.5, 0.25, 72, 72, 0 } },
        { "intro motif off the downbeat", 0, { 9.0, 0.25, 72, 100, 0 }, none, none },
        { "intro motif in the first half", 0, { 4.0, 0.25, 72, 100, 0 }, none, none },
        { "intro chord held as a pad", 0, { 0.02, 3.65, 60, 54, 1 }, Note { 0.02, 5.8, 60, 38, 1 }, Note { 16.02, 5.8, 60, 38, 1 } },
        { "intro pad cut at the section end", 0, { 12.02, 3.65, 60, 54, 1 }, Note { 12.02, 5.8, 60, 38, 1 }, Note { 28.02, 3.98, 60, 38, 1 } },
        { "intro answer", 0, { 7.25, 0.45, 84, 57, 2 }, none, none },
        { "intro bass", 0, { 0.0, 0.55, 36, 88, 3 }, none, none },
        { "intro guide", 0, { 0.5, 0.28, 67, 64, 4 }, none, none },

        { "verse motif in half-beat slot 3", 1, { 1.5, 0.25, 72, 100, 0 }, Note { 1.5, 0.25, 72, 82, 0 }, Note { 17.5, 0.25, 72, 82, 0 } },
        { "verse motif late in slot 3", 1, { 1.75, 0.25, 72, 90, 0 }, Note { 1.75, 0.25, 72, 73, 0 }, Note { 17.75, 0.25, 72, 73, 0 } },
        { "verse motif in slot 1", 1, { 0.5, 0.25, 72, 100, 0 }, none, none },
        { "verse motif in slot 14", 1, { 7.25, 0.25, 72, 100, 0 }, none, none },
        { "verse answer", 1, { 7.25, 0.45, 84, 90, 2 }, none, Note { 23.25, 0.45, 84, 73, 2 } },
        { "verse chord", 1, { 0.02, 3.65, 60, 54, 1 }, Note { 0.02, 3.65, 60, 44, 1 }, Note { 16.02, 3.65, 60, 44, 1 } },
        { "verse bass", 1, { 0.0, 0.55, 36, 88, 3 }, Note { 0.0, 0.55, 36, 72, 3 }, Note { 16.0, 0.55, 36, 72, 3 } },
        { "verse guide", 1, { 0.5, 0.28, 67, 64, 4 }, Note { 0.5, 0.28, 67, 52, 4 }, Note { 16.5, 0.28, 67, 52, 4 } },

        { "pre-chorus motif climbs, loud", 2, { 0.0, 0.25, 63, 98, 0 }, Note { 0.0, 0.25, 65, 100, 0 }, Note { 16.0, 0.25, 67, 100, 0 } },
        { "pre-chorus motif climbs", 2, { 1.0, 0.25, 63, 90, 0 }, Note { 1.0, 0.25, 65, 94, 0 }, Note { 17.0, 0.25, 67, 94, 0 } },
        { "pre-chorus motif off the scale", 2, { 2.0, 0.25, 61, 90, 0 }, Note { 2.0, 0.25, 62, 94, 0 }, Note { 18.0, 0.25, 63, 94, 0 } },
        { "pre-chorus bass in bar 3", 2, { 11.5, 0.55, 36, 88, 3 }, Note { 11.5, 0.55, 36, 88, 3 }, Note { 27.5, 0.55, 36, 88, 3 } },
        { "pre-chorus bass in bar 4", 2, { 12.0, 0.55, 36, 88, 3 }, none, none },
        { "pre-chorus answer", 2, { 7.25, 0.45, 84, 80, 2 }, Note { 7.25, 0.45, 84, 80, 2 }, Note { 23.25, 0.45, 84, 80, 2 } },
        { "pre-chorus chord", 2, { 0.02, 3.65, 60, 54, 1 }, Note { 0.02, 3.65, 60, 54, 1 }, Note { 16.02, 3.65, 60, 54, 1 } },

        { "chorus motif at the ceiling", 3, { 0.0, 0.25, 72, 105, 0 }, Note { 0.0, 0.25, 72, 110, 0 }, Note { 16.0, 0.25, 72, 110, 0 } },
        { "chorus motif", 3, { 0.0, 0.25, 72, 90, 0 }, Note { 0.0, 0.25, 72, 97, 0 }, Note { 16.0, 0.25, 72, 97, 0 } },
        { "chorus answer at the ceiling", 3, { 7.25, 0.45, 84, 80, 2 }, Note { 7.25, 0.45, 84, 90, 2 }, Note { 23.25, 0.45, 84, 90, 2 } },
        { "chorus answer", 3, { 7.25, 0.45, 84, 60, 2 }, Note { 7.25, 0.45, 84, 74, 2 }, Note { 23.25, 0.45, 84, 74, 2 } },
        { "chorus bass", 3, { 12.0, 0.55, 36, 88, 3 }, Note { 12.0, 0.55, 36, 88, 3 }, Note { 28.0, 0.55, 36, 88, 3 } },
        { "chorus guide", 3, { 0.5, 0.28, 67, 64, 4 }, Note { 0.5, 0.28, 67, 64, 4 }, Note { 16.5, 0.28, 67, 64, 4 } },

        { "bridge motif late, in slot 18", 4, { 9.0, 0.25, 72, 90, 0 }, Note { 9.0, 0.25, 72, 62, 0 }, Note { 25.0, 0.25, 72, 62, 0 } },
        { "bridge motif early", 4, { 1.5, 0.25, 72, 90, 0 }, none, none },
        { "bridge motif in slot 17", 4, { 8.5, 0.25, 72, 90, 0 }, none, none },
        { "bridge chord two steps up", 4, { 0.02, 3.65, 60, 90, 1 }, Note { 0.02, 3.65, 63, 62, 1 }, Note { 16.02, 3.65, 63, 62, 1 } },
        { "bridge answer", 4, { 7.25, 0.45, 84, 57, 2 }, none, none },
        { "bridge bass", 4, { 0.0, 0.55, 36, 88, 3 }, none, none },
        { "bridge guide", 4, { 0.5, 0.28, 67, 64, 4 }, Note { 0.5, 0.28, 67, 44, 4 }, Note { 16.5, 0.28, 67, 44, 4 } },

        { "outro motif early", 5, { 7.5, 0.25, 72, 100, 0 }, Note { 7.5, 0.25, 72, 65, 0 }, Note { 23.5, 0.25, 72, 65, 0 } },
        { "outro motif late", 5, { 8.0, 0.25, 72, 100, 0 }, none, none },
        { "outro chord", 5, { 0.02, 3.65, 60, 54, 1 }, Note { 0.02, 3.65, 60, 35, 1 }, Note { 16.02, 3.65, 60, 35, 1 } },
        { "outro answer", 5, { 7.25, 0.45, 84, 57, 2 }, none, none },
        { "outro bass", 5, { 0.0, 0.55, 36, 88, 3 }, none, none },
        { "outro guide", 5, { 0.5, 0.28, 67, 64, 4 }, none, none },

        { "unknown kind keeps the motif", 9, { 0.5, 0.25, 72, 100, 0 }, Note { 0.5, 0.25, 72, 100, 0 }, Note { 16.5, 0.25, 72, 100, 0 } },
        { "unknown kind keeps the answer", 9, { 7.25, 0.45, 84, 57, 2 }, Note { 7.25, 0.45, 84, 57, 2 }, Note { 23.25, 0.45, 84, 57, 2 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Eight bars make 32 beats, exactly two passes over the 16-beat idea. The expected notes
        // must account for everything in the version, so the chorus rows also show that no hook is
        // added with these settings.
        const auto version = tq::sectionVersion (ideaOf ({ c.source }), demoRhythm(), settings (1, 1), c.kind, 8, 0);
        // Two dropped passes leave an empty list, so those rows check that nothing at all is
        // produced. The verse answer leaves a single note, the one from the second pass.
        std::vector<Note> expected;
        for (const auto& e : { c.firstPass, c.secondPass })
            if (e)
                expected.push_back (*e);

        ASSERT_EQ (version.notes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto& a = version.notes[i];
            const auto& e = expected[i];
            EXPECT_DOUBLE_EQ (a.beat, e.beat);
            // A tolerance is needed because a cut duration comes from a subtraction such as 32 -
            // 28.02, which is not exact in binary.
            EXPECT_NEAR (a.duration, e.duration, 1e-9);
            EXPECT_EQ (a.pitch, e.pitch);
            EXPECT_EQ (a.velocity, e.velocity);
            EXPECT_EQ (a.layer, e.layer);
        }
    }
}

TEST (SectionVersion, RepeatsTheIdeaOverTheSectionLength)
{
    // One motif note per bar of the idea; a chorus keeps them all.
    const auto idea = ideaOf ({ { 0.0, 0.5, 72, 90, 0 }, { 4.0, 0.5, 72, 90, 0 }, { 8.0, 0.5, 72, 90, 0 }, { 13.0, 2.0, 72, 90, 0 } });
    struct Case
    {
        // Whole and partial passes are both covered. Six bars end at beat 24, so the second pass
        // contributes 16 and 20, while the notes that would fall on 24 and 29 are left out. Zero
        // bars give an empty version of length zero.
        int bars;
        std::vector<double> beats;
        // Duration of the last note that made it into the section. With four or eight bars that is
        // the two-beat note from 13; with one or six it is a half-beat note. The row without notes
        // skips this check.
        double lastDuration;
    };
    const Case cases[] = {
        { 0, {}, 0.0 },
        { 1, { 0.0 }, 0.5 },
        { 4, { 0, 4, 8, 13 }, 2.0 },
        { 6, { 0, 4, 8, 13, 16, 20 }, 0.5 },
        { 8, { 0, 4, 8, 13, 16, 20, 24, 29 }, 2.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bars);
        const auto version = tq::sectionVersion (idea, demoRhythm(), settings (1, 1), 3, c.bars, 0);
        EXPECT_DOUBLE_EQ (version.beats, c.bars * 4.0);
        EXPECT_EQ (beatsOf (version.notes), c.beats);
        if (! version.notes.empty())
        {
            EXPECT_DOUBLE_EQ (version.notes.back().duration, c.lastDuration);
        }
    }

    // A note running past the section's end stops there.
    const auto cut = tq::sectionVersion (ideaOf ({ { 3.0, 2.0, 72, 90, 0 } }), demoRhythm(), settings (1, 1), 3, 1, 0);
    // The note would run from 3 to 5, but one bar ends at 4, which leaves one beat.
    ASSERT_EQ (cut.notes.size(), 1u);
    EXPECT_DOUBLE_EQ (cut.notes[0].duration, 1.0);
}

TEST (SectionVersion, KeepsTheIdeasIdentityWithoutSections)
{
    auto idea = ideaOf ({ { 0.0, 0.5, 72, 90, 0 } });
    // The idea is given a section of its own so that the empty list expected below proves it was
    // dropped and not merely absent from the start.
    idea.sections.push_back ({ "Intro", 0, 0.0, 16.0, false, 0 });
    const auto version = tq::sectionVersion (idea, demoRhythm(), settings (1, 1), 1, 8, 0);

    // The length comes from the eight bars asked for, not from the idea, while the other fields
    // are taken over from it.
    EXPECT_DOUBLE_EQ (version.beats, 32.0);
    EXPECT_TRUE (version.sections.empty());
    EXPECT_EQ (version.root, idea.root);
    EXPECT_EQ (version.minor, idea.minor);
    EXPECT_EQ (version.seed, idea.seed);
    EXPECT_DOUBLE_EQ (version.fit, idea.fit);
    EXPECT_EQ (version.direction, idea.direction);
}

// Revision 0 works from the notes of the idea passed in. A higher revision composes a new
// variation from the idea's root, mode and seed and applies the section rules to that, so the
// rhythm and settings must be the ones the idea was composed with.
TEST (SectionVersion, ARevisionStartsFromThatVariationOfTheIdea)
{
    const auto idea = demoIdea();
    const auto rhythm = demoRhythm();
    const auto s = settings (1, 1);
    for (int revision : { 1, 2, 5 })
    {
        SCOPED_TRACE (revision);
        const auto variation = tq::compose (rhythm, idea.root, idea.minor, idea.seed, revision, s);
        // The variation is already composed, so it goes in with revision 0; any other number would
        // replace it with yet another one.
        const auto expected = tq::sectionVersion (variation, rhythm, s, 3, 8, 0);
        const auto version = tq::sectionVersion (idea, rhythm, s, 3, 8, revision);
        EXPECT_TRUE (sameNotes (version.notes, expected.notes));
    }
    // And the revisions really differ from the idea and from each other.
    const auto first = tq::sectionVersion (idea, rhythm, s, 3, 8, 1).notes;
    EXPECT_FALSE (sameNotes (first, tq::sectionVersion (idea, rhythm, s, 3, 8, 0).notes));
    EXPECT_FALSE (sameNotes (first, tq::sectionVersion (idea, rhythm, s, 3, 8, 2).notes));
}

// An idea whose chords give bar 1 the tones 60, 63, 67, 72 and bar 2 the tones
// 58, 62, 65; bars 3 and 4 have no chords. Motif notes cover the hook slot at
// 1.75 and, starting just after it, the slot at 6.5; others end just before
// the slot at 3.5 or start just too late to touch the slot at 7.5.
tq::Song hookIdea()
{
    // The chord tones are deliberately out of pitch order and bar 2 comes after later motif notes.
    // The rising hook expected from this idea therefore depends on the tones being sorted and
    // grouped by bar first.
    return ideaOf ({
        { 0.02, 3.65, 67, 54, 1 },
        { 0.02, 3.65, 60, 54, 1 },
        { 0.02, 3.65, 63, 54, 1 },
        { 0.02, 3.65, 72, 54, 1 },
        { 1.75, 0.25, 75, 90, 0 },
        { 3.0, 0.2, 75, 90, 0 },
        { 6.65, 0.25, 75, 90, 0 },
        { 7.75, 0.25, 75, 90, 0 },
        { 4.02, 3.65, 62, 54, 1 },
        { 4.02, 3.65, 58, 54, 1 },
        { 4.02, 3.65, 65, 54, 1 },
    });
}

// Picks hook notes by their layer and their length of 0.18 beats. The layer alone is not enough,
// because a chorus also keeps the idea's own answer notes there.
std::vector<tq::Note> hookNotes (const tq::Song& version)
{
    std::vector<tq::Note> out;
    for (const auto& n : version.notes)
        if (n.layer == tq::answerLayer && std::abs (n.duration - 0.18) < 1e-9)
            out.push_back (n);
    return out;
}

// Each bar has slots at 0.5, 1.75, 2.5 and 3.5 that take the sorted chord tones in turn, an octave
// up. In bar 2 the slots get 58, 62, 65 and then 58 again: 70 at 4.5, 74 at 5.75, nothing at the
// covered 6.5 and 70 at 7.5. The second and fourth slots are louder, 64 against 58. Bars 3 and 4
// have no chords and so no hook.
TEST (ChorusHook, OctaveAboveTheBarsChordTonesInTheFreeSlots)
{
    const auto version = tq::sectionVersion (hookIdea(), demoRhythm(), settings (1, 1, 1, 5), 3, 8, 0);

    // The covered slots still use up their chord tones (63 in bar 1, 65 in
    // bar 2), so the tones after them keep their places in the rising cycle.
    const std::vector<tq::Note> firstPass = {
        { 0.5, 0.18, 72, 58, 2 }, { 2.5, 0.18, 79, 58, 2 },  { 3.5, 0.18, 84, 64, 2 },
        { 4.5, 0.18, 70, 58, 2 }, { 5.75, 0.18, 74, 64, 2 }, { 7.5, 0.18, 70, 64, 2 },
    };
    // The eight-bar chorus goes over the idea twice, so the same six notes must return 16 beats
    // later with pitch and velocity unchanged.
    auto expected = firstPass;
    for (const auto& n : firstPass)
        expected.push_back ({ n.beat + 16.0, n.duration, n.pitch, n.velocity, n.layer });

    EXPECT_TRUE (sameNotes (hookNotes (version), expected));
}

TEST (ChorusHook, OnlyInAChorusWithEnergyAndHookIntent)
{
    struct Case
    {
        int kind;
        int intent;
        bool hook;
    };
    // Each false row differs from the first in one value, either the intent or the kind, so it
    // shows that this value alone is enough to suppress the hook.
    const Case cases[] = { { 3, 5, true }, { 3, 0, false }, { 3, 1, false }, { 1, 5, false }, { 2, 5, false }, { 4, 5, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << " intent " << c.intent);
        const auto version = tq::sectionVersion (hookIdea(), demoRhythm(), settings (1, 1, 1, c.intent), c.kind, 8, 0);
        EXPECT_EQ (! hookNotes (version).empty(), c.hook);
    }
}

TEST (ChorusHook, EveryChorusBarOfAnArrangedSong)
{
    const auto idea = demoIdea();
    const auto song = tq::arrange (idea, demoRhythm(), settings (1, 1, 1, 5));
    const double slots[] = { 0.5, 1.75, 2.5, 3.5 };

    int total = 0;
    for (const auto& section : song.sections)
    {
        if (section.kind != 3)
            continue;
        // The chorus has eight bars and the idea four, so bar % 4 finds the chords behind each
        // one: the fifth chorus bar uses the tones of the idea's first.
        for (int bar = 0; bar < 8; ++bar)
        {
            SCOPED_TRACE (testing::Message() << section.name << " bar " << bar + 1);
            const double barStart = section.start + 4.0 * bar;
            std::set<int> tones;
            for (const auto& n : layerNotes (idea, tq::chordLayer))
                if ((int) (n.beat / 4.0) == bar % 4)
                    tones.insert (n.pitch);

            // Extracting a single bar makes its beats count from the bar line, so they can be
            // compared directly with the four slots.
            const auto hook = hookNotes (tq::extract (song, barStart, 4.0));
            EXPECT_LE (hook.size(), 4u);
            total += (int) hook.size();
            for (const auto& n : hook)
            {
                // The hook sounds an octave above the chord, so 12 semitones are taken off before
                // looking the tone up.
                EXPECT_TRUE (tones.count (n.pitch - 12)) << n.pitch;
                EXPECT_TRUE (std::any_of (std::begin (slots), std::end (slots), [&] (double s) { return std::abs (n.beat - s) < 1e-9; }))
                    << n.beat;
            }
        }
    }
    // A bar may have no hook when the motif covers its slots, and then the checks above do
    // nothing. At least one hook note in the song is needed for them to mean something.
    EXPECT_GT (total, 0);
}

// A step moves to the neighbouring note of the scale, whatever its size in semitones. A pitch
// outside the scale is first lowered onto it, so 61 becomes 60 and one step up gives 62. Results
// are held within the MIDI range of 0 to 127.
TEST (TransposeDegree, MovesByStepsOfTheKeysScale)
{
    struct Case
    {
        int pitch, steps, root;
        bool minor;
        int expected;
    };
    const Case cases[] = {
        { 64, 1, 0, false, 65 },   // E to F in C major
        { 64, 2, 0, false, 67 },   // E to G
        { 61, 1, 0, false, 62 },   // C# snaps down to C first
        { 127, 2, 0, false, 127 }, // the top of the range stays
        { 0, -1, 0, false, 0 },    // and so does the bottom
        { 60, -1, 0, false, 59 },  // C down to B
        { 63, 1, 0, true, 65 },    // Eb to F in C minor
        { 70, 1, 0, true, 72 },    // Bb to C, into the next octave
        { 60, 7, 0, true, 72 },    // an octave is seven steps
        { 71, 1, 11, false, 73 },  // B to C# in B major
        { 72, 0, 0, true, 72 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pitch << " + " << c.steps << " in " << c.root << (c.minor ? " minor" : " major"));
        EXPECT_EQ (tq::transposeDegree (c.pitch, c.steps, c.root, c.minor), c.expected);
    }
}

class RegenerateSection : public testing::Test
{
protected:
    // Members are initialised in the order they are declared, so the song has to come after the
    // idea, rhythm and settings it is built from. Each test gets a new fixture and may change the
    // song freely.
    tq::Song idea = demoIdea();
    tq::Rhythm rhythm = demoRhythm();
    tq::Settings s = settings (1, 1);
    tq::Song song = tq::arrange (idea, rhythm, s);
};

TEST_F (RegenerateSection, LockedOrMissingSectionsStayAsTheyWere)
{
    song.sections[3].locked = true;
    // Index 3 is the locked section. The song has ten sections, so 10 is the first index past the
    // end, and -1 and 99 lie further outside. All must be ignored without a change to the notes or
    // to a revision.
    for (int index : { 3, 10, -1, 99 })
    {
        SCOPED_TRACE (index);
        // A fresh copy for each index keeps one case from affecting the next, and leaves the
        // original for comparison.
        auto edited = song;
        tq::regenerateSection (edited, index, idea, rhythm, s);
        EXPECT_TRUE (sameNotes (edited.notes, song.notes));
        for (size_t i = 0; i < song.sections.size(); ++i)
            EXPECT_EQ (edited.sections[i].revision, song.sections[i].revision);
    }
}

TEST_F (RegenerateSection, RewritesOnlyTheSectionsOwnRange)
{
    // A long note from the pre-chorus rings into "Coro 1" and must survive.
    song.notes.push_back ({ 60.0, 8.0, 50, 70, tq::motifLayer });
    // Appending put the note at the end; sorting restores the beat order, and the stable sort
    // leaves notes on the same beat in their earlier order.
    std::stable_sort (song.notes.begin(), song.notes.end(), [] (const tq::Note& a, const tq::Note& b) { return a.beat < b.beat; });

    const auto before = song;
    // Refers to the copy, so the section's old start and length stay available whatever the
    // rewrite does to the song.
    const auto& chorus = before.sections[3];
    tq::regenerateSection (song, 3, idea, rhythm, s);

    EXPECT_EQ (song.sections[3].revision, 1);
    EXPECT_DOUBLE_EQ (song.beats, 240.0);
    for (size_t i = 0; i < song.sections.size(); ++i)
        if (i != 3)
        {
            EXPECT_EQ (song.sections[i].revision, 0);
        }

    const double end = chorus.start + chorus.beats;
    // Passing false selects the notes that start outside the range. They must be identical before
    // and after, including the long note that rings into the chorus.
    EXPECT_TRUE (
        sameNotes (notesStartingIn (song.notes, chorus.start, end, false), notesStartingIn (before.notes, chorus.start, end, false)));

    const auto version = tq::sectionVersion (idea, rhythm, s, chorus.kind, 8, 1);
    // The new notes must be the whole version for revision 1, moved by 64 beats. The next line
    // makes sure that this really replaced the old notes.
    EXPECT_TRUE (sameNotes (notesStartingIn (song.notes, chorus.start, end), shifted (version.notes, chorus.start)));
    EXPECT_FALSE (sameNotes (notesStartingIn (song.notes, chorus.start, end), notesStartingIn (before.notes, chorus.start, end)));

    EXPECT_TRUE (
        std::is_sorted (song.notes.begin(), song.notes.end(), [] (const tq::Note& a, const tq::Note& b) { return a.beat < b.beat; }));
}

TEST_F (RegenerateSection, EachRegenerationIsTheNextRevision)
{
    const auto& verse = song.sections[4];
    const double end = verse.start + verse.beats;

    tq::regenerateSection (song, 4, idea, rhythm, s);
    const auto first = notesStartingIn (song.notes, verse.start, end);
    tq::regenerateSection (song, 4, idea, rhythm, s);
    const auto second = notesStartingIn (song.notes, verse.start, end);

    EXPECT_EQ (song.sections[4].revision, 2);
    EXPECT_FALSE (sameNotes (first, second));
    // The second result is built from the original idea with revision 2, not from the notes the
    // first call left behind, so a section can be reproduced from its revision number alone.
    EXPECT_TRUE (sameNotes (second, shifted (tq::sectionVersion (idea, rhythm, s, 1, 8, 2).notes, verse.start)));
}

} // namespace
