/*
 * Holds ideas to their own genre when they are taken again, evolved or re-generated as a section.
 * The tests walk shapingCases, compose an idea with ideaOf under the case's genre, and then
 * reshape it with laterSettings, where no genre has been set. Results are compared by layer with
 * sameLayer or by counting sharedNotes, so equal arguments have to give equal songs. Where chords
 * are chosen by hand, the progression goes into both the idea's settings and the later ones.
 */
#include "Engine.h"
#include "support/GenreLoops.h"
#include "support/ToplineFigures.h"

#include <gtest/gtest.h>

namespace
{

using namespace tqtest;

// The loop is kept as a function, so the table below stores only its address and the rhythm is
// built when a test calls it.
struct ShapingCase
{
    tq::Genre genre;
    tq::Rhythm (*loop)();
    // Also moves the seed in ideaOf, so two cases on the same loop, such as trap with 1 and
    // melodic rap with 6, start from different seeds.
    int recipe;
};

const std::vector<ShapingCase> shapingCases { { tq::trapGenre, trapLoop, 1 },       { tq::drillGenre, drillLoop, 4 },
                                              { tq::dembowGenre, dembowLoop, 2 },   { tq::boomBapGenre, swungBoomBapLoop, 0 },
                                              { tq::melodicRapGenre, trapLoop, 6 }, { tq::latinPopGenre, dembowLoop, 7 } };

tq::Settings inGenre (tq::Genre genre)
{
    tq::Settings s;
    s.genre = genre;
    return s;
}

tq::Song ideaOf (const ShapingCase& c, const tq::Settings& settings)
{
    // Recipe 4 gives the seed 4242 + 772 = 5014; the cast keeps the sum unsigned.
    return tq::composeInGenre (c.loop(), 2, true, 4242u + 193u * (unsigned int) c.recipe, c.recipe, 0, settings);
}

// The settings a user changes after the ideas are written: the genre is the idea's, not theirs.
tq::Settings laterSettings()
{
    return {};
}

TEST (GenreIdeaShaping, TakesKeepTheLockedLayersAndRepeat)
{
    for (const auto& c : shapingCases)
    {
        SCOPED_TRACE (tq::genreName (c.genre));
        const auto idea = ideaOf (c, inGenre (c.genre));
        for (int lockedLayer = 0; lockedLayer < tq::numLayers; ++lockedLayer)
        {
            // Made anew in each pass, so a single layer is locked at a time.
            tq::LayerLocks locks {};
            locks[(size_t) lockedLayer] = true;
            const auto take = tq::takeAgain (idea, c.loop(), laterSettings(), locks, 3);
            EXPECT_EQ (take.genre, idea.genre);
            EXPECT_EQ (take.recipe, idea.recipe);
            EXPECT_TRUE (sameLayer (take, idea, lockedLayer));
            for (int layer = 0; layer < tq::numLayers; ++layer)
            {
                // The locked layer was compared above; the answer may come out equal without
                // failing the test.
                if (layer != lockedLayer && layer != tq::answerLayer)
                {
                    EXPECT_FALSE (sameLayer (take, idea, layer)) << tq::layerName (layer);
                }
            }
            // The shared count alone would miss extra notes in the second take, so the sizes are
            // compared as well.
            const auto again = tq::takeAgain (idea, c.loop(), laterSettings(), locks, 3);
            EXPECT_EQ (sharedNotes (take, again), (int) take.notes.size());
            EXPECT_EQ (take.notes.size(), again.notes.size());
        }
        // Take 0 gives the idea back, even with nothing locked.
        EXPECT_EQ (sharedNotes (tq::takeAgain (idea, c.loop(), laterSettings(), {}, 0), idea), (int) idea.notes.size());
    }
}

TEST (GenreIdeaShaping, TakesAndEvolutionStayOnTheIdeasChords)
{
    const tq::Chords chosen { 0, tq::Chord (1, -1, tq::ChordQuality::major), 5, tq::Chord (4, 0, tq::ChordQuality::major) };
    for (const auto& c : shapingCases)
    {
        auto settings = inGenre (c.genre);
        settings.progression = { tq::Progression::own, chosen };
        const auto idea = ideaOf (c, settings);
        auto later = laterSettings();
        // The progression is carried over but the genre is not.
        later.progression = settings.progression;
        // Starts at 1 because take 0 is the idea itself.
        for (int n = 1; n <= 4; ++n)
        {
            const auto take = tq::takeAgain (idea, c.loop(), later, {}, n);
            const auto evolved = tq::evolve (idea, c.loop(), later, {}, n);
            for (int layer = 0; layer < tq::numLayers; ++layer)
            {
                EXPECT_EQ (notesOutsideBarScales (take, chosen, layer), 0) << tq::genreName (c.genre) << " " << tq::layerName (layer);
                EXPECT_EQ (notesOutsideBarScales (evolved, chosen, layer), 0) << tq::genreName (c.genre) << " " << tq::layerName (layer);
            }
        }
    }
}

TEST (GenreIdeaShaping, EvolutionChangesAFewNotesOfTheUnlockedLayers)
{
    for (const auto& c : shapingCases)
    {
        SCOPED_TRACE (tq::genreName (c.genre));
        const auto idea = ideaOf (c, inGenre (c.genre));
        tq::LayerLocks locks {};
        locks[tq::chordLayer] = true;
        locks[tq::bassLayer] = true;
        for (int step = 1; step <= 5; ++step)
        {
            // Evolves from the idea, not from the step before, so changes do not add up over the
            // five steps.
            const auto evolved = tq::evolve (idea, c.loop(), laterSettings(), locks, step);
            EXPECT_TRUE (sameLayer (evolved, idea, tq::chordLayer));
            EXPECT_TRUE (sameLayer (evolved, idea, tq::bassLayer));
            const int kept = sharedNotes (idea, evolved);
            const int changed = (int) idea.notes.size() - kept;
            EXPECT_GE (changed, 1);
            // Locked notes count in the total too: an idea of 90 notes may lose at most 22.
            EXPECT_LE (changed, (int) idea.notes.size() / 4);
            EXPECT_EQ (sharedNotes (evolved, tq::evolve (idea, c.loop(), laterSettings(), locks, step)), (int) evolved.notes.size());
        }
    }
}

TEST (GenreIdeaShaping, AReGeneratedSectionIsTheGenresAndKeepsItsChords)
{
    for (const auto& c : shapingCases)
    {
        const auto idea = ideaOf (c, inGenre (c.genre));
        const auto first = tq::sectionVersion (idea, c.loop(), laterSettings(), tq::chorusSection, 8, 0);
        // Despite its name this asks for version 1, not a repeat of version 0.
        const auto again = tq::sectionVersion (idea, c.loop(), laterSettings(), tq::chorusSection, 8, 1);
        // The chords and bass are the idea's; the topline is another variation.
        EXPECT_TRUE (sameLayer (first, again, tq::chordLayer)) << tq::genreName (c.genre);
        EXPECT_TRUE (sameLayer (first, again, tq::bassLayer)) << tq::genreName (c.genre);
        EXPECT_FALSE (sameLayer (first, again, tq::motifLayer)) << tq::genreName (c.genre);
        // A bridge moves the chord layer by steps of each bar's scale: chords from outside the key keep their tones.
        const tq::Chords chosen { 0, tq::Chord (1, -1, tq::ChordQuality::major), 5, tq::Chord (4, 0, tq::ChordQuality::major) };
        auto withChords = inGenre (c.genre);
        withChords.progression = { tq::Progression::own, chosen };
        auto later = laterSettings();
        later.progression = withChords.progression;
        const auto bridge = tq::sectionVersion (ideaOf (c, withChords), c.loop(), later, tq::bridgeSection, 4, 1);
        for (int layer = 0; layer < tq::numLayers; ++layer)
            EXPECT_EQ (notesOutsideBarScales (bridge, chosen, layer), 0) << tq::genreName (c.genre) << " " << tq::layerName (layer);
    }
}

} // namespace
