// The genre in the window: the GENERO list of the ideas tab, chosen with a
// click in its menu, and the idea buttons that name the genre's ideas.

#include "WindowFixture.h"
#include "support/SaveNeeds.h"

#include <functional>

namespace
{

using namespace tqtest;

class GenreWindow : public Window
{
public:
    juce::ComboBox& genreList() { return list ("Clasico"); }
    // Idea button n (1...8), by its place: a genre names its ideas without their numbers in front.
    juce::TextButton& ideaAt (int number)
    {
        const juce::Rectangle<int> place (20 + 78 * (number - 1), 208, 72, 36);
        auto* b = findComponent<juce::TextButton> (*editor, [&place] (juce::TextButton& c) { return c.getBounds() == place; });
        if (b == nullptr)
            throw std::runtime_error ("no idea button");
        return *b;
    }
    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    int notices (const std::function<void()>& action)
    {
        SaveNeeds needs;
        processor.AudioProcessor::addListener (&needs);
        action();
        processor.AudioProcessor::removeListener (&needs);
        return needs.count.load();
    }
};

TEST_F (GenreWindow, AGenreClickedInTheListWritesItsEightIdeasWithOneNotice)
{
    EXPECT_EQ (genreList().getText(), "Clasico");
    EXPECT_EQ (itemsOf (genreList()),
               (juce::StringArray { "Clasico", "Trap", "Drill", "Dembow", "Boom bap", "Rap melodico", "Pop latino" }));
    const auto classicLabels = ideaLabels();
    EXPECT_EQ (classicLabels.front(), "1 NOC S");

    EXPECT_EQ (notices ([&] { ASSERT_TRUE (pickFromMenu (genreList(), "Dembow")); }), 1);
    EXPECT_EQ (processor.musicalSettings().genre, tq::dembowGenre);
    EXPECT_EQ (genreList().getText(), "Dembow");
    EXPECT_TRUE (status().contains ("Dembow")) << status();
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        const auto idea = processor.idea (i);
        EXPECT_EQ (idea.genre, tq::dembowGenre);
        EXPECT_EQ (idea.recipe, i);
        auto& b = ideaAt (i + 1);
        EXPECT_TRUE (b.getButtonText().startsWith ("Dembow")) << b.getButtonText();
        EXPECT_TRUE (tq::genreIdeaName (idea).startsWith (b.getButtonText())) << b.getButtonText();
        EXPECT_EQ (b.getTooltip(), tq::genreIdeaName (idea));
    }

    // Another idea, another take of it: still the genre's, its recipe kept.
    click (ideaAt (6));
    EXPECT_EQ (notices ([&] { click (button ("OTRA TOMA")); }), 1);
    EXPECT_EQ (processor.idea (5).genre, tq::dembowGenre);
    EXPECT_EQ (processor.idea (5).recipe, 5);
    pumpMessages (50);
    keepPicture (picture(), "genre-ideas"); // the README's picture of a genre's ideas

    // Back to the classic composer: its four directions and labels again.
    EXPECT_EQ (notices ([&] { ASSERT_TRUE (pickFromMenu (genreList(), "Clasico")); }), 1);
    EXPECT_EQ (ideaLabels(), classicLabels);
    EXPECT_EQ (processor.idea (0).genre, tq::classicGenre);
}

TEST_F (GenreWindow, ARestoredProjectShowsItsGenre)
{
    auto s = processor.musicalSettings();
    s.genre = tq::latinPopGenre;
    processor.setMusicalSettings (s);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    TQProcessor other;
    ASSERT_TRUE (other.loadState (state.getData(), (int) state.getSize()));
    std::unique_ptr<TQEditor> window (dynamic_cast<TQEditor*> (other.createEditorIfNeeded()));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (tqtest::list (*window, "Clasico").getText(), "Pop latino");
    const auto name = tq::genreIdeaName (other.idea (0));
    EXPECT_NO_THROW (tqtest::button (*window, name.containsChar (':') ? name.upToFirstOccurrenceOf (":", false, false).trim() : name));
}

} // namespace
