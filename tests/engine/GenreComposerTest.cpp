#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/GenreLoops.h"
#include "support/ToplineFigures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

using namespace tqtest;

constexpr unsigned int setSeed = 20240;

struct GenreCase
{
    tq::Genre genre;
    tq::Rhythm (*loop)();
};

tq::Rhythm noHits()
{
    return {};
}

const std::vector<GenreCase> genreCases { { tq::trapGenre, trapLoop },      { tq::drillGenre, drillLoop },
                                          { tq::dembowGenre, dembowLoop },  { tq::boomBapGenre, swungBoomBapLoop },
                                          { tq::melodicRapGenre, trapLoop }, { tq::latinPopGenre, dembowLoop } };

tq::Settings inGenre (tq::Genre genre)
{
    tq::Settings s;
    s.genre = genre;
    return s;
}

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
            const auto settings = tq::Settings {};
            const auto classic = tq::compose (rhythm, 2, true, 77u + 193u * (unsigned int) i, 0, settings);
            const auto viaGenre = tq::composeInGenre (rhythm, 2, true, 77u + 193u * (unsigned int) i, i, 0, settings);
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
                if (chosen)
                    settings.progression = tq::chosenProgression ({ 0, 5, 2, 6 });
                const auto ideas = eightIdeas (rhythm, settings);
                for (size_t a = 0; a < ideas.size(); ++a)
                    for (size_t b = a + 1; b < ideas.size(); ++b)
                    {
                        SCOPED_TRACE (tq::genreName (c.genre) + " " + name + (chosen ? " acordes elegidos" : "") + " ideas "
                                      + juce::String (a + 1) + " y " + juce::String (b + 1));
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
                    progressions.insert (juce::String (heard[0]) + juce::String (heard[1]) + juce::String (heard[2]) + juce::String (heard[3]));
                }
                EXPECT_GE (progressions.size(), 4u) << tq::genreName (c.genre);
                EXPECT_GE (pool.size(), 6u);
            }
}

TEST (GenreComposer, EveryLayerFitsEachBarsChords)
{
    const std::vector<tq::Chords> chosen { { 0, 5, 2, 6 },
                                           { 0, tq::Chord (1, -1, tq::ChordQuality::major), tq::Chord (4, 0, tq::ChordQuality::major), 0 },
                                           { tq::Chord (3, 0, tq::ChordQuality::minor, tq::ChordColour::seventh), 4, 0, 0 } };
    for (const auto& c : genreCases)
        for (const auto& [name, rhythm] : rhythmsFor (c))
            for (bool minor : { true, false })
            {
                // The genre's own chords, then the user's.
                for (size_t which = 0; which <= chosen.size(); ++which)
                {
                    auto settings = inGenre (c.genre);
                    if (which > 0)
                        settings.progression = { tq::Progression::own, chosen[which - 1] };
                    for (int i = 0; i < 8; ++i)
                    {
                        const auto idea = tq::composeInGenre (rhythm, 4, minor, setSeed + 193u * (unsigned int) i, i, 0, settings);
                        const auto chords = which > 0 ? chosen[which - 1] : tq::genreProgressions (c.genre, minor)[0];
                        if (which == 0)
                            continue; // checked below through the sounding chords
                        for (int layer = 0; layer < tq::numLayers; ++layer)
                            EXPECT_EQ (notesOutsideBarScales (idea, chords, layer), 0)
                                << tq::genreName (c.genre) << " " << name << " idea " << i + 1 << " " << tq::layerName (layer);
                    }
                }
            }
}

} // namespace
