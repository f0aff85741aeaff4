// A genre chosen writes the eight ideas of that genre, and a project keeps the
// genre and each idea's and the song's genre and recipe; a project that never
// chose one keeps the bytes it always had.

#include "PluginProcessor.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

// Reads the current settings, changes the genre alone and writes them back, so the other settings
// stay as they were.
void chooseGenre (TQProcessor& p, int genre)
{
    auto s = p.document().musicalSettings();
    s.genre = genre;
    p.document().setMusicalSettings (s);
}

TEST (GenreState, AChosenGenreWritesItsEightRecipesAndTellsTheHostOnce)
{
    TQProcessor p;
    SaveNeeds needs;
    p.AudioProcessor::addListener (&needs);
    chooseGenre (p, tq::dembowGenre);
    // Removed before the switch back to classic below, so the count covers the first choice of
    // genre only.
    p.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        // In a genre, the idea at index i is written with recipe i, so the eight ideas use eight
        // different recipes.
        EXPECT_EQ (p.document().idea (i).genre, tq::dembowGenre) << i;
        EXPECT_EQ (p.document().idea (i).recipe, i);
    }

    // Back to the classic composer: its ideas again, as they were.
    TQProcessor classic;
    // An untouched processor serves as the reference. The ideas are compared by genre and by
    // number of notes, not note by note.
    chooseGenre (p, tq::classicGenre);
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        EXPECT_EQ (p.document().idea (i).genre, tq::classicGenre);
        EXPECT_EQ (p.document().idea (i).notes.size(), classic.document().idea (i).notes.size());
    }
}

TEST (GenreState, TheGenreAndEachIdeasRecipeTravelThroughASaveAndALoad)
{
    TQProcessor p;
    chooseGenre (p, tq::trapGenre);
    // Chosen before the song is created, because the song takes its genre and recipe from the
    // selected idea; 5 must then show up in the song.
    p.document().select (5);
    p.document().createArrangement();
    ASSERT_EQ (p.document().arrangement().genre, tq::trapGenre);
    ASSERT_EQ (p.document().arrangement().recipe, 5);

    const auto document = documentOf (p);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getIntAttribute ("genre"), tq::trapGenre);
    int index = 0;
    for (const auto* idea : document->getChildWithTagNameIterator ("idea"))
    {
        EXPECT_EQ (idea->getIntAttribute ("genre"), tq::trapGenre);
        // Recipe 0 is what no attribute says.
        EXPECT_EQ (idea->hasAttribute ("recipe"), index != 0);
        // A missing attribute reads as 0, so the first idea passes here although it has no recipe
        // attribute.
        EXPECT_EQ (idea->getIntAttribute ("recipe"), index);
        ++index;
    }
    // Guards the loop above, which would pass without checking anything if the document had no
    // ideas.
    EXPECT_EQ (index, TQProcessor::numIdeas);
    const auto* song = document->getChildByName ("arrangement");
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->getIntAttribute ("genre"), tq::trapGenre);
    EXPECT_EQ (song->getIntAttribute ("recipe"), 5);

    const auto bytes = saved (p);
    TQProcessor q;
    ASSERT_TRUE (q.loadState (bytes.getData(), (int) bytes.getSize()));
    EXPECT_EQ (q.document().musicalSettings().genre, tq::trapGenre);
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        EXPECT_EQ (q.document().idea (i).genre, tq::trapGenre);
        EXPECT_EQ (q.document().idea (i).recipe, i);
    }
    EXPECT_EQ (q.document().arrangement().genre, tq::trapGenre);
    EXPECT_EQ (q.document().arrangement().recipe, 5);
    // Saving the loaded project again must give the same bytes, which also covers the state the
    // checks above do not name.
    EXPECT_EQ (saved (q), bytes);
}

TEST (GenreState, AClassicProjectNamesNoGenreAnywhere)
{
    TQProcessor p;
    // With a song in the project, the arrangement element is among the children checked below.
    p.document().createArrangement();
    const auto document = documentOf (p);
    ASSERT_NE (document, nullptr);
    EXPECT_FALSE (document->hasAttribute ("genre"));
    for (const auto* element : document->getChildIterator())
    {
        EXPECT_FALSE (element->hasAttribute ("genre")) << element->getTagName();
        EXPECT_FALSE (element->hasAttribute ("recipe")) << element->getTagName();
    }
}

TEST (GenreState, GenresAndRecipesThisProgramDoesNotKnowReadAsClassic)
{
    struct Case
    {
        // Kept as text, so that a case can write something that is not a number.
        const char* genre;
        const char* recipe;
        int genreRead, recipeRead;
    };
    // An unknown genre reads as classic and takes the recipe with it: "9" with recipe "3" gives
    // classic and 0. A known genre with a recipe out of range keeps the genre: "2" with "12" gives
    // drill and 0. Classic itself has no recipes, so "0" with "5" gives 0.
    const Case cases[] = {
        { "3", "6", tq::dembowGenre, 6 }, // as written
        { "9", "3", tq::classicGenre, 0 }, { "-1", "2", tq::classicGenre, 0 }, { "trap", "1", tq::classicGenre, 0 },
        { "2", "12", tq::drillGenre, 0 },  { "2", "-4", tq::drillGenre, 0 },   { "0", "5", tq::classicGenre, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.genre) + "/" + c.recipe);
        TQProcessor fresh;
        // A fresh project's own document is the base, so the attributes changed below are the only
        // unusual thing in it.
        auto document = documentOf (fresh);
        ASSERT_NE (document, nullptr);
        document->setAttribute ("genre", c.genre);
        // This is the first idea element, which the load puts at index 0; the project's genre and
        // the idea's are read separately.
        auto* idea = document->getChildByName ("idea");
        ASSERT_NE (idea, nullptr);
        idea->setAttribute ("genre", c.genre);
        idea->setAttribute ("recipe", c.recipe);

        TQProcessor p;
        // Values that are not known must not make the load fail; they are only replaced.
        ASSERT_TRUE (load (p, *document));
        EXPECT_EQ (p.document().musicalSettings().genre, c.genreRead);
        EXPECT_EQ (p.document().idea (0).genre, c.genreRead);
        EXPECT_EQ (p.document().idea (0).recipe, c.recipeRead);
    }
}

} // namespace
