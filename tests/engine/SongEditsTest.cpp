/*
 * Cuts passages out of songs and moves songs to other keys, checking each result against small
 * tables or against values worked out again from the source song. Extracting gives a new song
 * whose time starts at zero and leaves the source alone, while transposing rewrites the song it is
 * given. Songs built by hand isolate the edges, such as slivers, half-open ranges and the top of
 * the pitch range; one arranged song, the same on each call, shows that the rules hold on real
 * material.
 */
#include "Engine.h"
#include "support/MusicFixtures.h"
#include "support/NoteCompare.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

tq::Song arrangedDemoSong()
{
    return tq::arrange (tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1)), demoRhythm(), settings (1, 1));
}

TEST (Extract, ASectionOfTheArrangedSong)
{
    const auto song = arrangedDemoSong();
    // Four bars of intro and eight of verse come first, 12 x 4 = 48 beats; the pre-chorus then
    // lasts four bars, 16 beats.
    const auto pre = tq::extract (song, 48, 16);

    EXPECT_DOUBLE_EQ (pre.beats, 16.0);
    ASSERT_EQ (pre.sections.size(), 1u);
    EXPECT_EQ (pre.sections[0].name, "Pre 1");
    EXPECT_EQ (pre.sections[0].kind, 2);
    EXPECT_DOUBLE_EQ (pre.sections[0].start, 0.0);
    EXPECT_DOUBLE_EQ (pre.sections[0].beats, 16.0);
    EXPECT_EQ (pre.root, song.root);
    EXPECT_EQ (pre.minor, song.minor);
    EXPECT_EQ (pre.seed, song.seed);
    EXPECT_DOUBLE_EQ (pre.fit, song.fit);
    EXPECT_EQ (pre.direction, song.direction);

    // Every note that starts in the section, moved to the section's start, plus
    // whatever rings in from the verse before it.
    std::vector<tq::Note> expected;
    for (const auto& n : song.notes)
    {
        // A note at 62 lasting 4 beats lands at 14 and is cut to 2, the room left before 64.
        if (n.beat >= 48.0 && n.beat < 64.0)
            expected.push_back ({ n.beat - 48.0, std::min (n.duration, 64.0 - n.beat), n.pitch, n.velocity, n.layer });
        else if (n.beat < 48.0 && n.beat + n.duration > 48.001)
            expected.push_back ({ 0.0, n.beat + n.duration - 48.0, n.pitch, n.velocity, n.layer });
    }
    // Sorting by beat alone leaves many ties, above all at 0, where notes ringing in meet those
    // that start there. A stable sort keeps ties in song order on both sides, so the lists can be
    // compared index by index.
    std::stable_sort (expected.begin(), expected.end(), [] (const tq::Note& a, const tq::Note& b) { return a.beat < b.beat; });
    auto actual = pre.notes;
    std::stable_sort (actual.begin(), actual.end(), [] (const tq::Note& a, const tq::Note& b) { return a.beat < b.beat; });
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (actual[i].beat, expected[i].beat);
        EXPECT_NEAR (actual[i].duration, expected[i].duration, 1e-9);
        EXPECT_EQ (actual[i].pitch, expected[i].pitch);
    }
}

TEST (Extract, ClipsNotesToTheRange)
{
    struct Case
    {
        const char* what;
        tq::Note note;
        bool kept;
        double beat;
        double duration;
    };
    // All are cut with the range 48 to 64, start included and end excluded. What is left of a note
    // decides whether it stays: 47 + 1.0005 leaves 0.0005 beats and is dropped, while 63.998
    // leaves 0.002 and is kept.
    const Case cases[] = {
        { "rings in from before", { 46.0, 4.0, 60, 90, 0 }, true, 0.0, 2.0 },
        { "ends exactly at the start", { 47.0, 1.0, 60, 90, 0 }, false, 0, 0 },
        { "starts exactly at the end", { 64.0, 1.0, 60, 90, 0 }, false, 0, 0 },
        { "rings past the end", { 62.0, 4.0, 60, 90, 0 }, true, 14.0, 2.0 },
        { "inside", { 50.5, 0.25, 60, 90, 0 }, true, 2.5, 0.25 },
        { "a sliver left at the start", { 47.0, 1.0005, 60, 90, 0 }, false, 0, 0 },
        { "a sliver left at the end", { 63.9995, 1.0, 60, 90, 0 }, false, 0, 0 },
        { "just long enough at the end", { 63.998, 1.0, 60, 90, 0 }, true, 15.998, 0.002 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tq::Song song;
        song.beats = 240.0;
        song.notes = { c.note };
        const auto part = tq::extract (song, 48, 16);
        ASSERT_EQ (part.notes.size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            EXPECT_NEAR (part.notes[0].beat, c.beat, 1e-9);
            EXPECT_NEAR (part.notes[0].duration, c.duration, 1e-9);
            EXPECT_EQ (part.notes[0].pitch, 60);
            EXPECT_EQ (part.notes[0].velocity, 90);
        }
    }

    // Exactly 0.001 beats left is too short to keep.
    tq::Song song;
    // Both notes start at 0 and the cut does too, so no subtraction can round the lengths and the
    // limit itself is what gets tested.
    song.notes = { { 0.0, 0.001, 60, 90, 0 }, { 0.0, 0.0011, 62, 90, 0 } };
    const auto part = tq::extract (song, 0, 16);
    ASSERT_EQ (part.notes.size(), 1u);
    EXPECT_EQ (part.notes[0].pitch, 62);
}

TEST (Extract, KeepsTheSongsNoteOrder)
{
    tq::Song song;
    song.notes = { { 5.0, 1.0, 60, 90, 1 }, { 2.0, 1.0, 62, 90, 0 }, { 3.0, 1.0, 64, 90, 2 } };
    const auto part = tq::extract (song, 1, 10);
    // Start beats 5, 2 and 3 each lose 1 and stay in that order; the cut doesn't sort.
    EXPECT_EQ (beatsOf (part.notes), (std::vector<double> { 4.0, 1.0, 2.0 }));
}

TEST (Extract, SectionsStartingInTheRange)
{
    tq::Song song;
    song.beats = 64.0;
    song.sections = { { "A", 1, 0.0, 32.0, true, 3 }, { "B", 3, 32.0, 32.0, false, 1 } };

    // The range overlaps "A", but that section starts before it, and "B" starts after its end at
    // 24.
    const auto none = tq::extract (song, 8, 16);
    EXPECT_TRUE (none.sections.empty());

    // "B" reaches past the end of the cut and keeps its own length and flags.
    const auto cut = tq::extract (song, 16, 24);
    ASSERT_EQ (cut.sections.size(), 1u);
    EXPECT_EQ (cut.sections[0].name, "B");
    EXPECT_EQ (cut.sections[0].kind, 3);
    EXPECT_DOUBLE_EQ (cut.sections[0].start, 16.0);
    EXPECT_DOUBLE_EQ (cut.sections[0].beats, 32.0);
    EXPECT_EQ (cut.sections[0].revision, 1);

    // "B" starts at 32, exactly where this range ends, so it stays out.
    const auto first = tq::extract (song, 0, 32);
    ASSERT_EQ (first.sections.size(), 1u);
    EXPECT_EQ (first.sections[0].name, "A");
    EXPECT_TRUE (first.sections[0].locked);
    EXPECT_EQ (first.sections[0].revision, 3);
}

TEST (Transpose, KeepsEveryNoteOnItsScaleStep)
{
    struct Case
    {
        const char* what;
        int fromRoot;
        bool fromMinor;
        int toRoot;
        bool toMinor;
        std::vector<int> pitches;
        std::vector<int> expected;
    };
    // A pitch goes to its scale step in the old key, then to the same step in the new one, shifted
    // by the plain difference of the roots: C to B goes up 11 and B to C down 11, not by the
    // nearest way. In the off-scale row, 61 falls to 60, the first step, and becomes 62; 66 falls
    // to 65 and becomes 67. Results above 127 stop there, as 120 + 11 does.
    const Case cases[] = {
        { "C major to C minor", 0, false, 0, true, { 60, 62, 64, 65, 67, 69, 71, 72 }, { 60, 62, 63, 65, 67, 68, 70, 72 } },
        { "C minor to C major", 0, true, 0, false, { 63, 68, 70, 48 }, { 64, 69, 71, 48 } },
        { "C to B, same mode", 0, true, 11, true, { 60, 63, 36, 96 }, { 71, 74, 47, 107 } },
        { "B to C, same mode", 11, false, 0, false, { 71, 73, 47 }, { 60, 62, 36 } },
        { "off the scale falls to the lower step", 0, false, 2, false, { 61, 66 }, { 62, 67 } },
        { "to the top of the range", 0, false, 11, false, { 120, 127 }, { 127, 127 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tq::Song song;
        song.root = c.fromRoot;
        song.minor = c.fromMinor;
        for (int p : c.pitches)
            song.notes.push_back ({ 1.0, 0.5, p, 80, 0 });

        tq::transpose (song, c.toRoot, c.toMinor);
        EXPECT_EQ (song.root, c.toRoot);
        EXPECT_EQ (song.minor, c.toMinor);
        ASSERT_EQ (song.notes.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (song.notes[i].pitch, c.expected[i]) << "from " << c.pitches[i];
    }
}

TEST (Transpose, EmptySongOnlyChangesItsKey)
{
    tq::Song song;
    song.root = 3;
    song.minor = true;
    tq::transpose (song, 7, false);
    EXPECT_EQ (song.root, 7);
    EXPECT_FALSE (song.minor);
    EXPECT_TRUE (song.notes.empty());
}

TEST (Transpose, ArrangedSongThereAndBack)
{
    const auto original = arrangedDemoSong();
    auto song = original;

    tq::transpose (song, 6, false);
    // Times, lengths, levels and sections are not the key's business.
    ASSERT_EQ (song.notes.size(), original.notes.size());
    int moved = 0;
    for (size_t i = 0; i < song.notes.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (song.notes[i].beat, original.notes[i].beat);
        EXPECT_DOUBLE_EQ (song.notes[i].duration, original.notes[i].duration);
        EXPECT_EQ (song.notes[i].velocity, original.notes[i].velocity);
        EXPECT_EQ (song.notes[i].layer, original.notes[i].layer);
        moved += song.notes[i].pitch != original.notes[i].pitch ? 1 : 0;
    }
    // From C minor to F# major a note rises 6 half steps, or 7 on the third, sixth and seventh
    // steps, so none can keep its pitch.
    EXPECT_EQ (moved, (int) song.notes.size());
    EXPECT_EQ (song.sections.size(), original.sections.size());
    EXPECT_DOUBLE_EQ (song.beats, original.beats);

    // Every note of the song is a scale note, so the way back is exact.
    tq::transpose (song, 0, true);
    // An Eb at 63 went up to 70 and comes back to 63. A note off the scale, or one stopped at 127,
    // would not return to where it was.
    EXPECT_TRUE (sameNotes (song.notes, original.notes));
}

} // namespace
