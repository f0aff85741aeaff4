// The chords a user gives a kind of song section: every layer of those
// sections plays them, the other sections keep every note, a regenerated
// section keeps them, and "as the idea" gives back the song it was. For
// classic songs and for every genre's.

#include "Engine.h"
#include "internal/SongTidy.h"
#include "support/MusicFixtures.h"
#include "support/SongSections.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

struct KindCase
{
    int kind;
    tq::Chords chords;
};

// VI-VII-i-i for the choruses, iv-iv-V-V (the major dominant) for the
// pre-choruses, i-iv-i-v for the verses, VI-iv-i-VII for the bridge.
const KindCase kindCases[] {
    { tq::chorusSection, { 5, 6, 0, 0 } },
    { tq::preChorusSection, { 3, 3, tq::Chord (4, 0, tq::ChordQuality::major), tq::Chord (4, 0, tq::ChordQuality::major) } },
    { tq::verseSection, { 0, 3, 0, 4 } },
    { tq::bridgeSection, { 5, 3, 0, 6 } },
};

class SectionChordsInGenre : public testing::TestWithParam<int>
{
};

TEST_P (SectionChordsInGenre, ReachEveryLayerOfTheirSectionsAndNoOther)
{
    const int genre = GetParam();
    const auto rhythm = demoRhythm();
    const auto s = genreSettings (genre);
    const auto idea = genreIdea (genre, rhythm);
    const auto before = tq::arrange (idea, rhythm, s);

    for (const auto& c : kindCases)
    {
        SCOPED_TRACE ("kind " + std::to_string (c.kind));
        auto song = before;
        tq::setSectionChords (song, c.kind, c.chords, idea, rhythm, s);
        ASSERT_EQ (song.sections.size(), before.sections.size());
        for (size_t i = 0; i < song.sections.size(); ++i)
        {
            const auto& section = song.sections[i];
            SCOPED_TRACE (section.name.toStdString());
            const auto notes = startingIn (song, section);
            if (section.kind != c.kind)
            {
                EXPECT_TRUE (sameNotes (notes, startingIn (before, before.sections[i]))) << "an untouched section keeps every note";
                continue;
            }
            EXPECT_EQ (offTheBarScale (notes, 0, true, c.chords), 0) << "every layer follows the chosen chords";
            const auto played = tq::chordsPlayed (song, section.start, (int) (section.beats / 4.0));
            for (size_t bar = 0; bar < played.size(); ++bar)
            {
                ASSERT_TRUE (played[bar].has_value()) << "bar " << bar + 1;
                EXPECT_EQ (tq::inKeyTerms (*played[bar], true).degree, c.chords[bar % 4].degree) << "bar " << bar + 1;
            }
        }

        // A regenerated section of the kind keeps its chords.
        for (size_t i = 0; i < song.sections.size(); ++i)
            if (song.sections[i].kind == c.kind)
            {
                tq::regenerateSection (song, (int) i, idea, rhythm, s);
                EXPECT_EQ (offTheBarScale (startingIn (song, song.sections[i]), 0, true, c.chords), 0) << "regenerated";
                break;
            }

        // As the idea again: the song it was, but for the regenerated section.
        auto back = before;
        tq::setSectionChords (back, c.kind, c.chords, idea, rhythm, s);
        tq::setSectionChords (back, c.kind, std::nullopt, idea, rhythm, s);
        EXPECT_TRUE (sameNotes (back.notes, before.notes));
        EXPECT_FALSE (back.sectionChords[(size_t) c.kind].has_value());
    }
}

INSTANTIATE_TEST_SUITE_P (EveryGenre, SectionChordsInGenre, testing::Range (0, (int) tq::numGenres));

TEST (SectionChords, ANewSongOfAnIdeaCarryingThemPlaysThemAndLockedSectionsKeepTheirNotes)
{
    const auto rhythm = demoRhythm();
    const auto s = genreSettings (tq::classicGenre);
    auto idea = genreIdea (tq::classicGenre, rhythm);
    auto song = tq::arrange (idea, rhythm, s);
    song.sections[3].locked = true; // "Coro 1"
    const auto before = song;
    tq::setSectionChords (song, tq::chorusSection, tq::Chords { 5, 6, 0, 0 }, idea, rhythm, s);
    EXPECT_TRUE (sameNotes (startingIn (song, song.sections[3]), startingIn (before, before.sections[3])));
    EXPECT_FALSE (sameNotes (startingIn (song, song.sections[6]), startingIn (before, before.sections[6])));

    idea.sectionChords = song.sectionChords;
    const auto grown = tq::arrange (idea, rhythm, s);
    EXPECT_TRUE (sameNotes (startingIn (grown, grown.sections[6]), startingIn (song, song.sections[6])));
    EXPECT_EQ (grown.sectionChords, song.sectionChords);
}

TEST (SectionChords, OnlyTheKindsThatTakeChordsHaveAWord)
{
    EXPECT_EQ (tq::sectionKindFromWord ("coro"), tq::chorusSection);
    EXPECT_EQ (tq::sectionKindFromWord (" Verso "), tq::verseSection);
    EXPECT_EQ (tq::sectionKindFromWord ("precoro"), tq::preChorusSection);
    EXPECT_EQ (tq::sectionKindFromWord ("pre"), tq::preChorusSection);
    EXPECT_EQ (tq::sectionKindFromWord ("PUENTE"), tq::bridgeSection);
    for (const char* other : { "intro", "salida", "estribillo", "" })
        EXPECT_FALSE (tq::sectionKindFromWord (other).has_value()) << other;

    auto song = tq::arrange (genreIdea (0, demoRhythm()), demoRhythm(), genreSettings (0));
    const auto before = song;
    tq::setSectionChords (song, tq::introSection, tq::Chords { 5, 6, 0, 0 }, genreIdea (0, demoRhythm()), demoRhythm(), genreSettings (0));
    EXPECT_TRUE (sameNotes (song.notes, before.notes));
    EXPECT_FALSE (song.sectionChords[tq::introSection].has_value());
}

} // namespace

namespace
{

// A classic idea's song is today's: the plan's rows, each the section version
// of its kind placed end to end, the whole song tidied once, note for note;
// for several ideas, directions, densities and the energy hook.
TEST (ClassicSong, IsTheSectionVersionsEndToEndNoteForNote)
{
    struct Row
    {
        int kind, bars;
    };
    constexpr Row plan[] { { 0, 4 }, { 1, 8 }, { 2, 4 }, { 3, 8 }, { 1, 8 }, { 2, 4 }, { 3, 8 }, { 4, 4 }, { 3, 8 }, { 5, 4 } };
    for (const auto& s :
         { settings (1, 1), settings (3, 2, 0), settings (2, 1, 2, tq::intentEnergyHook), settings (4, 0, 1, tq::intentDarker) })
        for (const unsigned int seed : { 204u, 397u, 1362u })
        {
            const auto idea = tq::compose (demoRhythm(), 0, true, seed, 0, s);
            tq::Song expected = idea;
            expected.notes.clear();
            expected.beats = 0.0;
            for (const auto& row : plan)
            {
                for (auto n : tq::sectionVersion (idea, demoRhythm(), s, row.kind, row.bars, 0).notes)
                {
                    n.beat += expected.beats;
                    expected.notes.push_back (n);
                }
                expected.beats += row.bars * 4.0;
            }
            tq::clean (expected);
            EXPECT_TRUE (sameNotes (tq::arrange (idea, demoRhythm(), s).notes, expected.notes)) << "seed " << seed;
        }
}

} // namespace
