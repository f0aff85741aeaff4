// The chords in the window: the progression list of the ideas tab, its bar
// lists for a progression of the user's own, and the chord names over the
// roll, driven as a user drives them.

#include "WindowFixture.h"
#include "support/MusicFixtures.h"
#include "support/SaveNeeds.h"

#include <optional>
#include <set>

namespace
{

using namespace tqtest;

class ChordsWindow : public Window
{
public:
    juce::ComboBox& progressionList() { return list ("Automatica"); }
    juce::ComboBox& voicingList() { return list ("Fundamental"); }

    // The four bar lists, left to right, found by their place beside the
    // progression list.
    std::vector<juce::ComboBox*> barLists()
    {
        std::vector<juce::Component*> all;
        collect (*editor, all);
        std::vector<juce::ComboBox*> bars;
        for (auto* c : all)
            if (auto* box = dynamic_cast<juce::ComboBox*> (c);
                box != nullptr && box->getY() == progressionList().getY() && box != &progressionList() && box != &voicingList())
                bars.push_back (box);
        std::sort (bars.begin(), bars.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return bars;
    }

    std::vector<int> chordsOfIdea (int index) { return tq::chordsHeard (processor.document().idea (index), 0.0, 4); }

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
    const auto motifBefore = beatsOf (layerNotes (processor.document().idea (0), tq::motifLayer));
    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    choose (progressionList(), "VI-iv-i-v");
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_EQ (chordsOfIdea (i), (std::vector<int> { 5, 3, 0, 4 })) << "idea " << i + 1;
    EXPECT_EQ (beatsOf (layerNotes (processor.document().idea (0), tq::motifLayer)), motifBefore);
    EXPECT_TRUE (status().contains ("VI-iv-i-v")) << status();

    pumpMessages (50);
    const auto after = picture();
    keepPicture (after, "chords-ideas");
    EXPECT_GT (differingPixels (before, after, chordNameStrip), 40);

    // Back to automatic: the ideas are today's again.
    choose (progressionList(), "Automatica");
    EXPECT_EQ (chordsOfIdea (0), (std::vector<int> { 0, 5, 2, 6 }));
    EXPECT_TRUE (processor.document().musicalSettings().progression.isAutomatic());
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
    EXPECT_EQ (processor.document().musicalSettings().progression.kind, tq::Progression::own);

    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    choose (*bars[2], "iv");
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);
    EXPECT_EQ (chordsOfIdea (4), (std::vector<int> { 0, 5, 3, 6 }));
    EXPECT_EQ (progressionList().getText(), "Propia"); // stays the user's own, even where a named one matches
    pumpMessages (50);
    keepPicture (picture(), "chords");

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

// The pitch classes each layer sounds in a bar of an idea.
std::set<int> classesInBar (const tq::Song& idea, int bar, std::optional<int> layer = std::nullopt)
{
    std::set<int> classes;
    for (const auto& n : idea.notes)
        if (n.beat >= 4.0 * bar && n.beat < 4.0 * bar + 4.0 && (! layer || n.layer == *layer))
            classes.insert (n.pitch % 12);
    return classes;
}

TEST_F (ChordsWindow, ABorrowedChordAndAColourAreChosenInABarList)
{
    choose (progressionList(), "Propia");
    auto bars = barLists();
    ASSERT_EQ (bars.size(), 4u);
    // The key's chords first, then those from outside it, then the colours.
    const auto items = itemsOf (*bars[2]);
    EXPECT_LT (items.indexOf ("v"), items.indexOf ("V"));
    EXPECT_LT (items.indexOf ("V"), items.indexOf ("Color: 7"));
    EXPECT_TRUE (items.contains ("bII"));

    // C minor, bar 3: the major V, G with its B natural, in every layer.
    const auto before = picture();
    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    ASSERT_TRUE (pickFromMenu (*bars[2], "V")); // a real click in the list's menu
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);
    EXPECT_EQ (barLists()[2]->getText(), "V");
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        const auto idea = processor.document().idea (i);
        EXPECT_TRUE (classesInBar (idea, 2, tq::chordLayer).count (11)) << "idea " << i + 1;
        EXPECT_FALSE (classesInBar (idea, 2).count (10)) << "idea " << i + 1 << " sounds Bb over G major";
    }
    EXPECT_TRUE (status().contains ("i-VI-V-VII")) << status();
    const auto played = tq::chordsPlayed (processor.document().idea (0), 0.0, 4);
    ASSERT_TRUE (played[2].has_value());
    EXPECT_EQ (tq::chordName (0, true, *played[2]), "G7"); // the name over the roll
    pumpMessages (50);
    EXPECT_GT (differingPixels (before, picture(), chordNameStrip), 10);

    // A colour on bar 4: VII becomes VII7 (Bb7), its numeral written in the list.
    choose (*barLists()[3], "Color: 7");
    EXPECT_EQ (barLists()[3]->getText(), "VII7");
    EXPECT_EQ (classesInBar (processor.document().idea (0), 3, tq::chordLayer), (std::set<int> { 10, 2, 5, 8 }));
    // A new chord keeps the bar's colour; the composer's colour takes it off.
    choose (*barLists()[3], "bII");
    EXPECT_EQ (barLists()[3]->getText(), "bII7");
    choose (*barLists()[3], "Color: del estilo");
    EXPECT_EQ (barLists()[3]->getText(), "bII");
    pumpMessages (50);
    keepPicture (picture(), "chords-borrowed"); // the README's picture of the bar lists

    // The project keeps them.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    TQProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (tq::progressionName (reopened.document().musicalSettings().progression.chords, true), "i-VI-V-bII");
}

TEST_F (ChordsWindow, TheVoicingChoiceLeadsTheChordsWithOneNotice)
{
    EXPECT_EQ (voicingList().getText(), "Fundamental");
    choose (progressionList(), "i-VI-VII-V");
    const auto fromRoot = processor.document().idea (0);
    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    choose (voicingList(), "Conducida");
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);
    EXPECT_EQ (processor.document().musicalSettings().voicing, tq::ledVoicing);
    const auto led = processor.document().idea (0);
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_EQ (classesInBar (led, bar, tq::chordLayer), classesInBar (fromRoot, bar, tq::chordLayer)) << "bar " << bar + 1;
    EXPECT_NE (tqtest::layerNotes (led, tq::chordLayer).front().pitch + tqtest::layerNotes (led, tq::chordLayer).back().pitch,
               tqtest::layerNotes (fromRoot, tq::chordLayer).front().pitch + tqtest::layerNotes (fromRoot, tq::chordLayer).back().pitch);
    EXPECT_TRUE (status().contains ("conducido")) << status();
    // Hidden away from the ideas tab, shown again on it.
    click (button ("3  EXPORTAR"));
    EXPECT_FALSE (voicingList().isVisible());
    click (button ("1  IDEAS"));
    EXPECT_TRUE (voicingList().isVisible());
    EXPECT_EQ (voicingList().getText(), "Conducida");
}

TEST_F (ChordsWindow, ARestoredProjectShowsItsChords)
{
    auto s = processor.document().musicalSettings();
    s.progression = { tq::Progression::own, { 2, 2, 5, 6 } };
    processor.document().setMusicalSettings (s);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The project reopened: a state restored, then the window opened.
    editor.reset();
    s.progression = {};
    processor.document().setMusicalSettings (s);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    open();
    EXPECT_EQ (progressionList().getText(), "Propia");
    EXPECT_EQ (barLists()[0]->getText(), "III");
    EXPECT_EQ (barLists()[3]->getText(), "VII");

    // Chords from outside the key, and a colour, come back as they were chosen.
    editor.reset();
    s.progression = { tq::Progression::own, *tq::parseChords ("i-bII-V7-i") };
    processor.document().setMusicalSettings (s);
    open();
    EXPECT_EQ (barLists()[1]->getText(), "bII");
    EXPECT_EQ (barLists()[2]->getText(), "V7");
}

} // namespace
