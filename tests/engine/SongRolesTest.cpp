// A genre song goes somewhere: the same ten-section plan as a classic song,
// each kind of section in its part, measured on the song's notes alone
// (tests/support/SongMeasures.h), for each genre over a few ideas and
// grooves; and the song edits keep those parts.

#include "Engine.h"
#include "support/MusicFixtures.h"
#include "support/SongMeasures.h"
#include "support/SongSections.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tqtest;

namespace
{

struct Grown
{
    tq::Song idea, song;
    tq::Rhythm rhythm;
    tq::Settings settings;
};

// A boom-bap bar's hits, four times: kick, snare, the kick's pickup.
tq::Rhythm boomBapHits()
{
    std::vector<tq::Accent> hits;
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& [beat, strength, low] :
             { std::tuple { 0.0, 0.9f, 0.9f }, { 1.0, 0.7f, 0.1f }, { 1.75, 0.5f, 0.8f }, { 2.5, 0.85f, 0.9f }, { 3.0, 0.7f, 0.1f } })
            hits.push_back ({ 4.0 * bar + beat, strength, low });
    auto rhythm = hitRhythm (hits);
    rhythm.sourceBpm = 90.0;
    return rhythm;
}

// Ideas 1, 4 and 7 of the genre over the demonstration groove and a
// boom-bap groove, in C minor and A major.
std::vector<Grown> songsOf (int genre)
{
    std::vector<Grown> grown;
    for (const auto& rhythm : { demoRhythm(), boomBapHits() })
        for (const int recipe : { 0, 3, 6 })
        {
            auto s = genreSettings (genre);
            const bool minor = recipe != 3;
            const auto idea = tq::composeInGenre (rhythm, minor ? 0 : 9, minor, 204u + 193u * (unsigned) recipe, recipe, 0, s);
            s.style = idea.direction;
            grown.push_back ({ idea, tq::arrange (idea, rhythm, s), rhythm, s });
        }
    return grown;
}

const tq::Section& named (const tq::Song& song, const char* name)
{
    for (const auto& s : song.sections)
        if (s.name == name)
            return s;
    throw std::runtime_error (name);
}

tqsong::SectionMeasure measured (const tq::Song& song, const char* name)
{
    return tqsong::measure (song, named (song, name));
}

class GenreSong : public testing::TestWithParam<int>
{
};

TEST_P (GenreSong, KeepsTheSongPlan)
{
    for (const auto& g : songsOf (GetParam()))
    {
        auto classic = g.idea;
        classic.genre = tq::classicGenre;
        const auto plan = tq::arrange (classic, g.rhythm, g.settings).sections;
        ASSERT_EQ (g.song.sections.size(), plan.size());
        for (size_t i = 0; i < plan.size(); ++i)
        {
            const auto& a = g.song.sections[i];
            EXPECT_EQ (a.name, plan[i].name);
            EXPECT_EQ (a.kind, plan[i].kind);
            EXPECT_DOUBLE_EQ (a.start, plan[i].start);
            EXPECT_DOUBLE_EQ (a.beats, plan[i].beats);
            EXPECT_EQ (a.locked, plan[i].locked);
            EXPECT_EQ (a.revision, plan[i].revision);
        }
        EXPECT_DOUBLE_EQ (g.song.beats, 240.0);
        EXPECT_EQ (g.song.genre, GetParam());
    }
}

TEST_P (GenreSong, EachSectionPlaysItsPart)
{
    for (const auto& g : songsOf (GetParam()))
    {
        SCOPED_TRACE ("idea seed " + std::to_string (g.idea.seed) + (g.rhythm.hits.empty() ? " on the demonstration" : " on the boom-bap"));
        const auto& song = g.song;
        const auto intro = measured (song, "Intro"), verse = measured (song, "Verso 1"), pre = measured (song, "Pre 1"),
                   chorus = measured (song, "Coro 1"), bridge = measured (song, "Puente"), last = measured (song, "Coro final");

        // Few layers in the intro; every layer in the chorus.
        EXPECT_LE (intro.layersPlaying, 2);
        EXPECT_EQ (chorus.layersPlaying, tq::numLayers);
        // The verse leaves room: a sparser, lower motif and a simpler 808.
        EXPECT_LT (verse.notesPerBar[tq::motifLayer], chorus.notesPerBar[tq::motifLayer]);
        EXPECT_GE (chorus.motifMeanPitch - verse.motifMeanPitch, 2.0);
        EXPECT_LE (verse.notesPerBar[tq::bassLayer], chorus.notesPerBar[tq::bassLayer]);
        // The chorus is fuller than the verse.
        double verseNotes = 0, chorusNotes = 0;
        for (int layer = 0; layer < tq::numLayers; ++layer)
        {
            verseNotes += verse.notesPerBar[(size_t) layer];
            chorusNotes += chorus.notesPerBar[(size_t) layer];
        }
        EXPECT_GT (chorusNotes, verseNotes);
        // The verse and the chorus differ in more than the motif.
        EXPECT_LT (
            tqsong::shared (song, named (song, "Verso 1"), named (song, "Coro 1"), { tq::chordLayer, tq::bassLayer, tq::guideLayer }), 0.6);

        // The pre-chorus climbs on chords of its own that lead into the chorus.
        const auto preChords = tqsong::chordsOf (song, named (song, "Pre 1"));
        const auto chorusChords = tqsong::chordsOf (song, named (song, "Coro 1"));
        ASSERT_TRUE (preChords[3].has_value());
        EXPECT_TRUE (preChords != std::vector<std::optional<tq::Chord>> (chorusChords.begin(), chorusChords.begin() + 4));
        const auto preNotes = tqsong::notesOf (song, named (song, "Pre 1"), tq::motifLayer);
        double firstBar = 0, lastBar = 0;
        int inFirst = 0, inLast = 0;
        for (const auto& n : preNotes)
        {
            if (n.beat < 4.0)
                firstBar += n.pitch, ++inFirst;
            if (n.beat >= 12.0)
                lastBar += n.pitch, ++inLast;
        }
        ASSERT_GT (inFirst * inLast, 0);
        EXPECT_GE (pre.chordToneShare(), 0.65);
        EXPECT_GT (lastBar / inLast, firstBar / inFirst) << "the pre-chorus rises";

        // The bridge leaves for other chords, with another line.
        const auto bridgeChords = tqsong::chordsOf (song, named (song, "Puente"));
        int sameChords = 0;
        for (size_t bar = 0; bar < 4; ++bar)
            sameChords += bridgeChords[bar].has_value() && chorusChords[bar].has_value() && *bridgeChords[bar] == *chorusChords[bar];
        EXPECT_LE (sameChords, 2);
        EXPECT_LT (tqsong::shared (song, named (song, "Puente"), named (song, "Coro 1"), { tq::motifLayer }), 0.5);
        EXPECT_GT (bridge.notesPerBar[tq::motifLayer], 0.0);

        // The last chorus lifts: higher, or a line more on top.
        EXPECT_TRUE (last.motifMeanPitch >= chorus.motifMeanPitch + 5.0 ||
                     last.notesPerBar[tq::answerLayer] > chorus.notesPerBar[tq::answerLayer]);

        // Every section's motif sits on chord tones on beats 1 and 3.
        for (const auto& section : song.sections)
            EXPECT_GE (tqsong::measure (song, section).chordToneShare(), 0.65) << section.name;
    }
}

// Every note of every section on the scale of the chord its bar plays.
TEST_P (GenreSong, EveryNoteFitsItsBarsChord)
{
    for (const auto& g : songsOf (GetParam()))
        for (const auto& section : g.song.sections)
        {
            const auto chords = tqsong::chordsOf (g.song, section);
            for (const auto& n : tqsong::notesOf (g.song, section))
            {
                const auto bar = (size_t) (n.beat / 4.0);
                ASSERT_TRUE (chords[bar].has_value()) << section.name << " bar " << bar + 1;
                const auto scale = tq::barScale (g.song.root, g.song.minor, *chords[bar]);
                EXPECT_NE (std::find (scale.begin(), scale.end(), pitchClass (n.pitch)), scale.end())
                    << section.name << " bar " << bar + 1 << " pitch " << n.pitch;
            }
        }
}

// Regenerating keeps the section's part and leaves the others; a locked
// section stays; the key change moves every note by its step; the MIDI file
// holds the whole song.
TEST_P (GenreSong, TheEditsKeepTheParts)
{
    const auto g = songsOf (GetParam()).front();
    auto song = g.song;
    const int chorus = 3;
    tq::regenerateSection (song, chorus, g.idea, g.rhythm, g.settings);
    EXPECT_EQ (song.sections[chorus].revision, 1);
    for (size_t i = 0; i < song.sections.size(); ++i)
        if ((int) i != chorus)
        {
            EXPECT_TRUE (sameNotes (startingIn (song, song.sections[i]), startingIn (g.song, g.song.sections[i]))) << song.sections[i].name;
        }
    const auto regenerated = tqsong::measure (song, song.sections[chorus]);
    EXPECT_EQ (regenerated.layersPlaying, tq::numLayers);
    EXPECT_GE (regenerated.motifMeanPitch - measured (song, "Verso 1").motifMeanPitch, 2.0);
    EXPECT_GE (regenerated.chordToneShare(), 0.65);

    song.sections[1].locked = true;
    const auto before = song;
    tq::regenerateSection (song, 1, g.idea, g.rhythm, g.settings);
    EXPECT_TRUE (sameNotes (song.notes, before.notes));

    auto moved = song;
    tq::transposeKeepingAlterations (moved, (song.root + 5) % 12, song.minor);
    ASSERT_EQ (moved.notes.size(), song.notes.size());
    EXPECT_EQ (tq::chordsHeard (moved, moved.sections[4].start, 4), tq::chordsHeard (song, song.sections[4].start, 4));

    const auto file = juce::File::createTempFile (".mid");
    ASSERT_TRUE (tq::exportMidi (song, 92.0, file, -1));
    EXPECT_GT (file.getSize(), 1000);
    file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (EveryGenre, GenreSong, testing::Range (1, (int) tq::numGenres));

} // namespace
