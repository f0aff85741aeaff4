// The genre in the window: the GENERO list of the ideas tab, chosen with a
// click in its menu, and the idea buttons that name the genre's ideas.

#include "LoopCorpus.h"
#include "WindowFixture.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

#include <functional>

namespace
{

using namespace tqtest;

class GenreWindow : public Window
{
public:
    juce::ComboBox& genreList() { return byId<juce::ComboBox> (tq::ui::controlId::genreList); }
    // Idea button n (1...8), by its ID: a genre names its ideas without their numbers in front.
    juce::TextButton& ideaAt (int number) { return byId<juce::TextButton> (tq::ui::controlId::ideaButton (number)); }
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
    EXPECT_EQ (processor.document().musicalSettings().genre, tq::dembowGenre);
    EXPECT_EQ (genreList().getText(), "Dembow");
    EXPECT_TRUE (status().contains ("Dembow")) << status();
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        const auto idea = processor.document().idea (i);
        EXPECT_EQ (idea.genre, tq::dembowGenre);
        EXPECT_EQ (idea.recipe, i);
        auto& b = ideaAt (i + 1);
        EXPECT_TRUE (b.getButtonText().containsIgnoreCase ("dembow " + juce::String (i + 1))) << b.getButtonText();
        EXPECT_TRUE (tq::genreIdeaName (idea).startsWith (b.getButtonText())) << b.getButtonText();
        EXPECT_EQ (b.getTooltip(), tq::genreIdeaName (idea));
    }

    // Another idea, another take of it: still the genre's, its recipe kept.
    click (ideaAt (6));
    EXPECT_EQ (notices ([&] { click (button ("OTRA TOMA")); }), 1);
    EXPECT_EQ (processor.document().idea (5).genre, tq::dembowGenre);
    EXPECT_EQ (processor.document().idea (5).recipe, 5);
    pumpMessages (50);
    keepPicture (picture(), "genre-ideas"); // the README's picture of a genre's ideas

    // Back to the classic composer: its four directions and labels again.
    EXPECT_EQ (notices ([&] { ASSERT_TRUE (pickFromMenu (genreList(), "Clasico")); }), 1);
    EXPECT_EQ (ideaLabels(), classicLabels);
    EXPECT_EQ (processor.document().idea (0).genre, tq::classicGenre);
}

// The genre offer beside the tabs, in the tempo offer's place.
class GenreOfferWindow : public GenreWindow
{
public:
    juce::TextButton* offer()
    {
        auto& b = byId<juce::TextButton> (tq::ui::controlId::genreOffer);
        return b.isVisible() ? &b : nullptr;
    }
    // The loop is heard in the background: the answer comes through the message loop.
    juce::TextButton* waitForOffer (int limitMilliseconds = 3000)
    {
        for (int waited = 0; waited < limitMilliseconds && offer() == nullptr; waited += 20)
            pumpMessages (20);
        return offer();
    }
    // The user drops a loop on the window, imported at its own tempo; the ear hears `heard`.
    void dropHeardAs (tq::HeardGenre heard)
    {
        editor->genreEar = [heard] (const tq::Rhythm&) { return heard; };
        tempo().setValue (184.0, juce::sendNotificationSync); // the loop's own: no tempo offer
        editor->filesDropped ({ writeDrumLoop (scratch.file ("loop.wav")).getFullPathName() }, 450, 300);
    }
    ScratchFolder scratch;
};

TEST_F (GenreOfferWindow, AGenreHeardInTheLoopIsOfferedAndOneClickWritesItsIdeas)
{
    dropHeardAs ({ tq::dembowGenre, 0.82, "Bombo en cada tiempo y caja en el 3-3-2 del dembow" });
    auto* shown = waitForOffer();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getButtonText(), "Suena a dembow: USAR DEMBOW");
    EXPECT_EQ (shown->getTooltip(), "Bombo en cada tiempo y caja en el 3-3-2 del dembow");
    EXPECT_EQ (processor.document().musicalSettings().genre, tq::classicGenre) << "only offered";
    pumpMessages (50);
    keepPicture (picture(), "genre-offer");

    EXPECT_EQ (notices ([&] { click (*shown); }), 1);
    EXPECT_EQ (processor.document().musicalSettings().genre, tq::dembowGenre);
    EXPECT_EQ (processor.document().idea (0).genre, tq::dembowGenre);
    EXPECT_EQ (genreList().getText(), "Dembow");
    EXPECT_EQ (offer(), nullptr);
    EXPECT_TRUE (status().contains ("Dembow")) << status();

    // The same genre heard again is the one in use: nothing to offer.
    dropHeardAs ({ tq::dembowGenre, 0.9, "otra vez" });
    pumpMessages (400);
    EXPECT_EQ (offer(), nullptr);
}

// The composer's own ear on a dembow loop played from real kit samples.
TEST_F (GenreOfferWindow, ADembowLoopFromTheCorpusIsOfferedDembow)
{
    tqcorpus::writeCorpus (scratch.file ("loops"));
    const auto loop = scratch.file ("loops").getChildFile ("dembow-96-1bar.wav");
    ASSERT_TRUE (loop.existsAsFile());
    tempo().setValue (96.0, juce::sendNotificationSync);
    editor->filesDropped ({ loop.getFullPathName() }, 450, 300);
    auto* shown = waitForOffer();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getButtonText(), "Suena a dembow: USAR DEMBOW");
    EXPECT_TRUE (shown->getTooltip().containsIgnoreCase ("dembow")) << shown->getTooltip();
    pumpMessages (50);
    keepPicture (picture(), "genre-offer-dembow");
    EXPECT_EQ (notices ([&] { click (*shown); }), 1);
    EXPECT_EQ (processor.document().idea (0).genre, tq::dembowGenre);
}

TEST_F (GenreOfferWindow, NothingIsOfferedWhenTheEarIsNotSureOrHearsTheClassicComposer)
{
    for (const tq::HeardGenre& heard : { tq::HeardGenre { tq::trapGenre, 0.3, "poco claro" }, tq::HeardGenre {} })
    {
        dropHeardAs (heard);
        pumpMessages (400);
        EXPECT_EQ (offer(), nullptr);
    }

    // An offer not taken goes when the genre is chosen by hand.
    dropHeardAs ({ tq::boomBapGenre, 0.75, "swing y caja en 2 y 4" });
    ASSERT_NE (waitForOffer(), nullptr);
    EXPECT_EQ (offer()->getButtonText(), "Suena a boom bap: USAR BOOM BAP");
    ASSERT_TRUE (pickFromMenu (genreList(), "Boom bap"));
    EXPECT_EQ (offer(), nullptr);
}

// GLIDE PB in the export tab: one click, one change for the host, and what
// plays and is written sends the 808's glides as bend.
TEST_F (GenreWindow, GlidePbInTheExportTabSendsTheGlidesAsBendWithOneNotice)
{
    editor->showTab (2);
    pumpMessages (30);
    auto& toggle = byId<juce::Button> (tq::ui::controlId::glideBend);
    EXPECT_EQ (toggle.getButtonText(), "GLIDE PB");
    EXPECT_TRUE (toggle.isShowing());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (notices ([&] { click (toggle); }), 1);
    EXPECT_TRUE (processor.switches().glideBend.load());
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (status().contains ("pitch bend")) << status();
    pumpMessages (50);
    keepPicture (picture(), "glide-bend");
    EXPECT_TRUE (documentOf (processor)->getBoolAttribute ("glideBend"));

    EXPECT_EQ (notices ([&] { click (toggle); }), 1);
    EXPECT_FALSE (processor.switches().glideBend.load());
    EXPECT_FALSE (documentOf (processor)->hasAttribute ("glideBend"));
    editor->showTab (0);
    EXPECT_FALSE (toggle.isVisible());
}

TEST_F (GenreWindow, ARestoredProjectShowsItsGenre)
{
    auto s = processor.document().musicalSettings();
    s.genre = tq::latinPopGenre;
    processor.document().setMusicalSettings (s);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    TQProcessor other;
    ASSERT_TRUE (other.loadState (state.getData(), (int) state.getSize()));
    std::unique_ptr<TQEditor> window (dynamic_cast<TQEditor*> (other.createEditorIfNeeded()));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (tqtest::byId<juce::ComboBox> (*window, tq::ui::controlId::genreList).getText(), "Pop latino");
    const auto name = tq::genreIdeaName (other.document().idea (0));
    EXPECT_NO_THROW (tqtest::button (*window, name.containsChar (':') ? name.upToFirstOccurrenceOf (":", false, false).trim() : name));
}

} // namespace
