// The chords in the window: the progression list of the ideas tab, its bar
// lists for a progression of the user's own, and the chord names over the
// roll, driven as a user drives them.

#include "WindowFixture.h"
#include "support/MusicFixtures.h"
#include "support/SaveNeeds.h"

namespace
{

using namespace tqtest;

class ChordsWindow : public Window
{
public:
    juce::ComboBox& progressionList() { return list ("Automatica"); }

    // The four bar lists, left to right, found by their place beside the
    // progression list.
    std::vector<juce::ComboBox*> barLists()
    {
        std::vector<juce::Component*> all;
        collect (*editor, all);
        std::vector<juce::ComboBox*> bars;
        for (auto* c : all)
            if (auto* box = dynamic_cast<juce::ComboBox*> (c);
                box != nullptr && box->getY() == progressionList().getY() && box != &progressionList())
                bars.push_back (box);
        std::sort (bars.begin(), bars.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return bars;
    }

    std::vector<int> chordsOfIdea (int index) { return tq::chordsHeard (processor.idea (index), 0.0, 4); }

    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    // Above the roll's grid, inside its panel.
    const juce::Rectangle<int> chordNameStrip { 49, 354, 823, 10 };
};

TEST_F (ChordsWindow, ChoosingAProgressionRecomposesTheIdeasAndNamesTheChordsOverTheRoll)
{
    EXPECT_EQ (progressionList().getText(), "Automatica");
    EXPECT_TRUE (progressionList().isVisible());
    for (auto* bar : barLists())
        EXPECT_FALSE (bar->isVisible());
    // In C minor the list reads in numerals of the minor mode.
    EXPECT_TRUE (itemsOf (progressionList()).contains ("VI-iv-i-v"));
    EXPECT_TRUE (itemsOf (progressionList()).contains ("Propia"));

    const auto before = picture();
    const auto motifBefore = beatsOf (layerNotes (processor.idea (0), tq::motifLayer));
    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    choose (progressionList(), "VI-iv-i-v");
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_EQ (chordsOfIdea (i), (std::vector<int> { 5, 3, 0, 4 })) << "idea " << i + 1;
    EXPECT_EQ (beatsOf (layerNotes (processor.idea (0), tq::motifLayer)), motifBefore);
    EXPECT_TRUE (status().contains ("VI-iv-i-v")) << status();

    pumpMessages (50);
    const auto after = picture();
    keepPicture (after, "chords-ideas");
    EXPECT_GT (differingPixels (before, after, chordNameStrip), 40);

    // Back to automatic: the ideas are today's again.
    choose (progressionList(), "Automatica");
    EXPECT_EQ (chordsOfIdea (0), (std::vector<int> { 0, 5, 2, 6 }));
    EXPECT_TRUE (processor.musicalSettings().progression.isAutomatic());
}

TEST_F (ChordsWindow, AProgressionOfTheUsersOwnIsWrittenBarByBar)
{
    choose (progressionList(), "Propia");
    const auto bars = barLists();
    ASSERT_EQ (bars.size(), 4u);
    for (auto* bar : bars)
        EXPECT_TRUE (bar->isVisible());
    // It starts from what the chosen idea plays: i-VI-III-VII.
    EXPECT_EQ (bars[0]->getText(), "i");
    EXPECT_EQ (bars[1]->getText(), "VI");
    EXPECT_EQ (bars[3]->getText(), "VII");
    EXPECT_EQ (processor.musicalSettings().progression.kind, tq::Progression::own);

    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    choose (*bars[2], "iv");
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);
    EXPECT_EQ (chordsOfIdea (4), (std::vector<int> { 0, 5, 3, 6 }));
    EXPECT_EQ (progressionList().getText(), "Propia"); // stays the user's own, even where a named one matches
    pumpMessages (50);
    keepPicture (picture(), "chords"); // the README's picture of the chords

    // The numerals follow the mode.
    choose (modeList(), "Mayor");
    EXPECT_EQ (barLists()[1]->getText(), "vi");
    EXPECT_TRUE (itemsOf (progressionList()).contains ("I-V-vi-IV"));
    EXPECT_EQ (chordsOfIdea (4), (std::vector<int> { 0, 5, 3, 6 }));
    pumpMessages (50);
    keepPicture (picture(), "chords-own");

    // Other tabs do not show the bar lists; the song tab names the section's chords.
    createSong();
    pumpMessages (50);
    for (auto* bar : barLists())
        EXPECT_FALSE (bar->isVisible());
    keepPicture (picture(), "chords-song");
}

TEST_F (ChordsWindow, ARestoredProjectShowsItsChords)
{
    auto s = processor.musicalSettings();
    s.progression = { tq::Progression::own, { 2, 2, 5, 6 } };
    processor.setMusicalSettings (s);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The project reopened: a state restored, then the window opened.
    editor.reset();
    s.progression = {};
    processor.setMusicalSettings (s);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    open();
    EXPECT_EQ (progressionList().getText(), "Propia");
    EXPECT_EQ (barLists()[0]->getText(), "III");
    EXPECT_EQ (barLists()[3]->getText(), "VII");
}

} // namespace
