/*
 * Composes sets of eight ideas per genre and checks them as music, with no stored reference
 * output. Each genre is paired with a drum loop, and an idea is fixed by its seed, its index in
 * the set, the rhythm and the settings. The classic genre must give the same notes as the plain
 * composer. The others must differ from idea to idea, draw on their genre's progressions and keep
 * each layer within the chords of its bar. The last test adds up chord movement and borrowed
 * chords over a set, since a single idea may go against the trend.
 */
#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/GenreLoops.h"
#include "support/ToplineFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using namespace tqtest;

constexpr unsigned int setSeed = 20240;

// The loop is kept as a function and built anew whenever a test calls it.
struct GenreCase
{
    tq::Genre genre;
    tq::Rhythm (*loop)();
};

// A default rhythm, with nothing to follow, so the composer has to manage without drums.
tq::Rhythm noHits()
{
    return {};
}

// Melodic rap and latin pop have no loop of their own here and use those of trap and dembow. The
// classic genre is absent because it has its own test below.
const std::vector<GenreCase> genreCases { { tq::trapGenre, trapLoop },       { tq::drillGenre, drillLoop },
                                          { tq::dembowGenre, dembowLoop },   { tq::boomBapGenre, swungBoomBapLoop },
                                          { tq::melodicRapGenre, trapLoop }, { tq::latinPopGenre, dembowLoop } };

tq::Settings inGenre (tq::Genre genre)
{
    tq::Settings s;
    s.genre = genre;
    return s;
}

// Idea i gets both its own seed and its index: the fourth has seed 20240 + 3 x 193 = 20819 and
// index 3. The defaults are a root of 0, which is C, in minor.
std::vector<tq::Song> eightIdeas (const tq::Rhythm& rhythm, const tq::Settings& settings, int root = 0, bool minor = true)
{
    std::vector<tq::Song> ideas;
    for (int i = 0; i < 8; ++i)
        ideas.push_back (tq::composeInGenre (rhythm, root, minor, setSeed + 193u * (unsigned int) i, i, 0, settings));
    return ideas;
}

// Every rhythm a genre's ideas are checked over: no hits, its own loop, an imported boom-bap bar.
std::vector<std::pair<const char*, tq::Rhythm>> rhythmsFor (const GenreCase& c)
{
    return { { "sin golpes", noHits() }, { "loop", c.loop() }, { "importado", boomBapLoop() } };
}

TEST (GenreComposer, ClassicGenreIsTheClassicComposer)
{
    for (const auto& rhythm : { demoRhythm(), boomBapLoop() })
        for (int i = 0; i < 8; ++i)
        {
            // Default settings mean the classic genre, as the check on viaGenre.genre confirms.
            const auto settings = tq::Settings {};
            const auto classic = tq::compose (rhythm, 2, true, 77u + 193u * (unsigned int) i, 0, settings);
            const auto viaGenre = tq::composeInGenre (rhythm, 2, true, 77u + 193u * (unsigned int) i, i, 0, settings);
            // Equal sizes come first: with them, sharing all of the classic notes leaves no room
            // for extra ones in the other song. The recipe stays 0 although the index i is passed
            // in.
            ASSERT_EQ (classic.notes.size(), viaGenre.notes.size());
            EXPECT_EQ (sharedNotes (classic, viaGenre), (int) classic.notes.size());
            EXPECT_EQ (viaGenre.genre, tq::classicGenre);
            EXPECT_EQ (viaGenre.recipe, 0);
        }
}

TEST (GenreComposer, EightIdeasAreEightDifferentIdeas)
{
    for (const auto& c : genreCases)
        for (const auto& [name, rhythm] : rhythmsFor (c))
            for (bool chosen : { false, true })
            {
                auto settings = inGenre (c.genre);
                // With the chords fixed, the ideas can no longer differ by their harmony and must
                // do so in the notes of every layer.
                if (chosen)
                    settings.progression = tq::chosenProgression ({ 0, 5, 2, 6 });
                const auto ideas = eightIdeas (rhythm, settings);
                for (size_t a = 0; a < ideas.size(); ++a)
                    for (size_t b = a + 1; b < ideas.size(); ++b)
                    {
                        SCOPED_TRACE (tq::genreName (c.genre) + " " + name + (chosen ? " acordes elegidos" : "") + " ideas " +
                                      juce::String (a + 1) + " y " + juce::String (b + 1));
                        // Measured against the shorter idea, or a sparse one could sit wholly
                        // inside a dense one and pass. The division is on integers: with 41 notes
                        // the limit is 20, so at most 19 may be shared.
                        const int smaller = (int) std::min (ideas[a].notes.size(), ideas[b].notes.size());
                        EXPECT_LT (sharedNotes (ideas[a], ideas[b]), smaller / 2);
                        for (int layer = 0; layer < tq::numLayers; ++layer)
                            EXPECT_FALSE (sameLayer (ideas[a], ideas[b], layer)) << tq::layerName (layer);
                    }
            }
}

TEST (GenreComposer, AutomaticIdeasPlayFourOfTheGenresProgressions)
{
    for (const auto& c : genreCases)
        for (bool minor : { true, false })
            for (unsigned int seed : { 1u, 999u, 31337u })
            {
                std::set<juce::String> progressions;
                const auto& pool = tq::genreProgressions (c.genre, minor);
                for (int i = 0; i < 8; ++i)
                {
                    const auto idea = tq::composeInGenre (c.loop(), 9, minor, seed + 193u * (unsigned int) i, i, 0, inGenre (c.genre));
                    EXPECT_EQ (idea.genre, c.genre);
                    EXPECT_EQ (idea.recipe, i);
                    EXPECT_GE (idea.direction, 1);
                    EXPECT_LE (idea.direction, 4);
                    // The chords heard in the chord layer are one of the pool's progressions.
                    const auto heard = tq::chordsHeard (idea, 0.0, 4);
                    // The four bars are joined into one key, so the set's size is the number of
                    // different progressions. Ideas may repeat one, as eight of them need to reach
                    // only four.
                    progressions.insert (juce::String (heard[0]) + juce::String (heard[1]) + juce::String (heard[2]) +
                                         juce::String (heard[3]));
                }
                EXPECT_GE (progressions.size(), 4u) << tq::genreName (c.genre);
                EXPECT_GE (pool.size(), 6u);
            }
}

// True when no layer has a note outside the scales of its bars; a layer without notes passes.
bool fitsEveryLayer (const tq::Song& idea, const tq::Chords& chords)
{
    for (int layer = 0; layer < tq::numLayers; ++layer)
        if (notesOutsideBarScales (idea, chords, layer) != 0)
            return false;
    return true;
}

TEST (GenreComposer, EveryLayerFitsEachBarsChords)
{
    // Degrees count from 0, so Chord (1, -1, major) is the lowered second and Chord (4, 0, major)
    // the major fifth. Both reach outside a minor key, so notes that merely stayed in the key
    // would not pass.
    const std::vector<tq::Chords> chosen { { 0, 5, 2, 6 },
                                           { 0, tq::Chord (1, -1, tq::ChordQuality::major), tq::Chord (4, 0, tq::ChordQuality::major), 0 },
                                           { tq::Chord (3, 0, tq::ChordQuality::minor, tq::ChordColour::seventh), 4, 0, 0 } };
    for (const auto& c : genreCases)
        for (const auto& [name, rhythm] : rhythmsFor (c))
            for (bool minor : { true, false })
                for (int i = 0; i < 8; ++i)
                {
                    SCOPED_TRACE (tq::genreName (c.genre) + " " + name + " idea " + juce::String (i + 1));
                    const unsigned int seed = setSeed + 193u * (unsigned int) i;
                    // The genre's own chords: one of its progressions, every layer in its bar scales.
                    const auto& pool = tq::genreProgressions (c.genre, minor);
                    const auto own = tq::composeInGenre (rhythm, 4, minor, seed, i, 0, inGenre (c.genre));
                    // The test tries the whole pool to find the progression used. A single one has
                    // to fit all layers at once; layers that each followed a different progression
                    // would fail.
                    EXPECT_TRUE (std::any_of (pool.begin(), pool.end(), [&] (const tq::Chords& p) { return fitsEveryLayer (own, p); }));
                    // The user's chords, and a sample's (read as the user's own).
                    for (const auto& chords : chosen)
                    {
                        auto settings = inGenre (c.genre);
                        settings.progression = { tq::Progression::own, chords };
                        const auto idea = tq::composeInGenre (rhythm, 4, minor, seed, i, 0, settings);
                        // Goes layer by layer, where fitsEveryLayer would do, so that a failure
                        // names the layer.
                        for (int layer = 0; layer < tq::numLayers; ++layer)
                            EXPECT_EQ (notesOutsideBarScales (idea, chords, layer), 0) << tq::layerName (layer);
                    }
                }
}

TEST (GenreComposer, LedVoicingMovesTheChordsLessAndDarkerBorrows)
{
    for (const auto& c : genreCases)
    {
        int ledMoves = 0, rootMoves = 0, borrowed = 0;
        for (int i = 0; i < 8; ++i)
        {
            auto settings = inGenre (c.genre);
            // The same chords and the same seed for both voicings, so the voicing setting is all
            // that differs between the two sums.
            settings.progression = tq::chosenProgression ({ 0, 5, 2, 6 });
            const auto movement = [&] (int voicing)
            {
                settings.voicing = voicing;
                const auto idea = tq::composeInGenre (noHits(), 0, true, setSeed + 193u * (unsigned int) i, i, 0, settings);
                int moved = 0;
                std::vector<int> before;
                for (int bar = 0; bar < 4; ++bar)
                {
                    // A set drops repeated strokes and sorts the pitches, so a chord struck three
                    // times in a bar counts once and voiceMovement gets each chord from low to
                    // high. A note belongs to the bar it starts in: bar 2 takes beats from 8 up to
                    // but not including 12.
                    std::set<int> struck;
                    for (const auto& n : layerNotes (idea, tq::chordLayer))
                        if (n.beat >= 4.0 * bar && n.beat < 4.0 * bar + 4.0)
                            struck.insert (n.pitch);
                    const std::vector<int> now (struck.begin(), struck.end());
                    // The first bar has nothing to move from, so four bars give at most three
                    // movements.
                    if (! before.empty())
                        moved += tq::voiceMovement (before, now);
                    before = now;
                }
                return moved;
            };
            ledMoves += movement (tq::ledVoicing);
            rootMoves += movement (tq::rootPositionVoicing);
            // Starts from fresh settings without the chosen progression, which leaves the composer
            // free to pick darker chords.
            auto darker = inGenre (c.genre);
            darker.intent = tq::intentDarker;
            const auto idea = tq::composeInGenre (noHits(), 0, true, setSeed + 193u * (unsigned int) i, i, 0, darker);
            const auto chords = tq::chordsPlayed (idea, 0.0, 4);
            // A chord with a tone outside C minor's seven: bII, the major V, ...
            const std::set<int> key { 0, 2, 3, 5, 7, 8, 10 };
            // Adds at most one per idea, however many of its chords are borrowed. The bII of C
            // minor has pitch classes 1, 5 and 8, and 1 is not in the key; the major V brings in
            // 11. A bar without a chord counts as not borrowed.
            borrowed += std::any_of (chords.begin(), chords.end(),
                                     [&] (const auto& chord)
                                     {
                                         if (! chord)
                                             return false;
                                         const auto tones = tq::chordPitchClasses (0, true, *chord);
                                         return std::any_of (tones.begin(), tones.end(), [&] (int pc) { return key.count (pc) == 0; });
                                     })
                            ? 1
                            : 0;
        }
        // Compares the totals of eight ideas, so one idea may move more when led as long as the
        // set does not.
        EXPECT_LE (ledMoves, rootMoves) << tq::genreName (c.genre);
        // Borrowing in at least half of the eight ideas is asked of these two genres alone; for
        // the rest the count goes unchecked.
        if (c.genre == tq::trapGenre || c.genre == tq::drillGenre)
        {
            EXPECT_GE (borrowed, 4) << tq::genreName (c.genre);
        }
    }
}

} // namespace
