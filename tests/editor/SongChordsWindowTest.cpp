// The chords of a kind of section in the CANCION tab: chosen in the ACORDES
// list with the mouse for the selected chorus, every chorus plays them, the
// other sections keep every note, the host hears of it once, and "Como la
// idea" gives the song back.

#include "WindowFixture.h"
#include "support/SaveNeeds.h"
#include "support/SongSections.h"

namespace
{

using namespace tqtest;

class SongChordsWindow : public Window
{
public:
    juce::ComboBox& sectionChordsList() { return byId<juce::ComboBox> (tq::ui::controlId::sectionChordsList); }
    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds()); }
};

TEST_F (SongChordsWindow, AChorusGetsItsChordsFromTheListAndTheOtherSectionsStay)
{
    createSong();
    click (byId<juce::Button> (tq::ui::controlId::tabButton (2)));
    click (button ("CORO 1"));
    pumpMessages (60);
    ASSERT_TRUE (sectionChordsList().isVisible());
    ASSERT_TRUE (sectionChordsList().isEnabled());
    // The IDEAS tab's progressions, in the song's mode.
    EXPECT_TRUE (itemsOf (sectionChordsList()).contains ("i-iv-VI-VII"));
    const auto before = processor.document().arrangement();

    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    ASSERT_TRUE (pickFromMenu (sectionChordsList(), "i-iv-VI-VII"));
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    const tq::Chords chosen { 0, 3, 5, 6 };
    EXPECT_EQ (processor.document().sectionChords (tq::chorusSection), chosen);
    EXPECT_TRUE (status().contains ("i-iv-VI-VII en los coros")) << status();
    const auto song = processor.document().arrangement();
    for (size_t i = 0; i < song.sections.size(); ++i)
    {
        const auto& section = song.sections[i];
        SCOPED_TRACE (section.name.toStdString());
        if (section.kind == tq::chorusSection)
            EXPECT_EQ (tq::chordsHeard (song, section.start, 4), (std::vector<int> { 0, 3, 5, 6 }));
        else
            EXPECT_TRUE (sameNotes (startingIn (song, section), startingIn (before, before.sections[i])));
    }

    pumpMessages (80);
    keepPicture (picture(), "song-chords");

    // A verse shows its own kind's choice: none yet.
    click (button ("VERSO 1"));
    pumpMessages (60);
    EXPECT_EQ (sectionChordsList().getText(), "Como la idea");
    click (button ("INTRO"));
    pumpMessages (60);
    EXPECT_FALSE (sectionChordsList().isEnabled()) << "the intro plays the idea's chords";

    click (button ("CORO 2"));
    pumpMessages (60);
    EXPECT_EQ (sectionChordsList().getText(), "i-iv-VI-VII");
    ASSERT_TRUE (pickFromMenu (sectionChordsList(), "Como la idea"));
    EXPECT_FALSE (processor.document().sectionChords (tq::chorusSection).has_value());
    EXPECT_TRUE (sameNotes (processor.document().arrangement().notes, before.notes));
}

} // namespace

namespace
{

using namespace tqtest;

// A trap song: its choruses given i-VII-VI-VII in the list, its other
// sections in their parts, as the README shows it.
TEST_F (SongChordsWindow, ATrapSongsChorusesGetTheirChords)
{
    ASSERT_TRUE (pickFromMenu (byId<juce::ComboBox> (tq::ui::controlId::genreList), "Trap"));
    createSong();
    ASSERT_EQ (processor.document().arrangement().genre, tq::trapGenre);
    click (byId<juce::Button> (tq::ui::controlId::tabButton (2)));
    click (button ("CORO 1"));
    pumpMessages (60);
    const auto before = processor.document().arrangement();

    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    ASSERT_TRUE (pickFromMenu (sectionChordsList(), "i-VII-VI-VII"));
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    const auto song = processor.document().arrangement();
    for (size_t i = 0; i < song.sections.size(); ++i)
    {
        const auto& section = song.sections[i];
        SCOPED_TRACE (section.name.toStdString());
        if (section.kind == tq::chorusSection)
            EXPECT_EQ (offTheBarScale (startingIn (song, section), song.root, song.minor, tq::Chords { 0, 6, 5, 6 }), 0);
        else
            EXPECT_TRUE (sameNotes (startingIn (song, section), startingIn (before, before.sections[i])));
    }
    pumpMessages (80);
    keepPicture (picture(), "song-genre-chords");
}

} // namespace
