// The window's life in a host: a state restored while it is open, closing
// and reopening it, and the pictures of its three tabs.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
TEST_F (Window, AStateRestoredByTheHostShowsAtTheNextTick)
{
    // Another session's state: trap, answering, busy, in A major at 87 BPM.
    TQProcessor other;
    auto s = other.document().musicalSettings();
    s.style = 3;
    s.flow = 2;
    s.density = 2;
    other.document().setMusicalSettings (s);
    other.document().retune (9, false);
    other.switches().bpm = 87.0;
    other.switches().gain = 0.2f;
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    const auto statusBefore = status();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    processor.switches().flushRequested = false;
    processor.switches().rewindRequested = false;
    editor->timerCallback();

    EXPECT_EQ (styleList().getText(), "Trap atmosferico");
    EXPECT_EQ (list ("AUTO: seguir / responder").getText(), "Responder en huecos");
    EXPECT_EQ (list ("Espacio para voz").getText(), "Activa");
    EXPECT_EQ (rootList().getText(), "A");
    EXPECT_EQ (modeList().getText(), "Mayor");
    EXPECT_DOUBLE_EQ (tempo().getValue(), 87.0);
    EXPECT_NEAR (gain().getValue(), 0.2, 1e-6);

    // The sliders took the values silently: no hint, no restart from the window.
    pumpMessages (60);
    EXPECT_EQ (status(), statusBefore);
    EXPECT_FALSE (processor.switches().flushRequested.load());
    EXPECT_FALSE (processor.switches().rewindRequested.load());

    // A later change in a list writes the restored choices, not stale ones.
    choose (list ("Espacio para voz"), "Equilibrada");
    EXPECT_EQ (processor.document().musicalSettings().style, 3);
    EXPECT_EQ (processor.document().musicalSettings().flow, 2);
    EXPECT_EQ (processor.document().musicalSettings().density, 1);

    // A document that is refused changes nothing, so nothing is refreshed.
    const auto refreshedTempo = tempo().getValue();
    processor.setStateInformation ("not a project", 13);
    tempo().setValue (120.0, juce::dontSendNotification);
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (tempo().getValue(), 120.0);
    EXPECT_NE (refreshedTempo, 120.0);
}

TEST_F (Window, ClosingAndReopeningStartsAgainAtTheIdeasTabAndLeavesTheProcessorAlone)
{
    createSong();
    click (button ("CORO 2"));
    click (button ("3  EXPORTAR"));
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    open (false);
    EXPECT_EQ (status(), initialStatus);
    EXPECT_TRUE (button ("1  IDEAS").getToggleState());
    EXPECT_TRUE (styleList().isVisible());
    EXPECT_FALSE (exportLayerList().isVisible());
    pumpMessages (100);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (processor.document().sectionIndex.load(), 6);
}

//==============================================================================
// Pictures of the three tabs, kept in the screenshots folder: each marks its
// own tab and its chosen idea or section, keeps the header of the others and
// draws a body of its own.
TEST_F (Window, ScreenshotsOfTheThreeTabs)
{
    createSong();
    const char* tabs[] = { "1  IDEAS", "2  CANCION", "3  EXPORTAR" };
    const char* names[] = { "tab1-ideas", "tab2-cancion", "tab3-exportar" };
    std::vector<juce::Image> pictures;
    for (int t = 0; t < 3; ++t)
    {
        click (button (tabs[t]));
        pumpMessages (50);
        pictures.push_back (editor->createComponentSnapshot (editor->getLocalBounds()));
        keepPicture (pictures.back(), names[t]);
        for (int other = 0; other < 3; ++other)
        {
            const auto fill = fillIn (pictures.back(), button (tabs[other]));
            EXPECT_TRUE (other == t ? isViolet (fill) : isGrey (fill))
                << names[t] << ", " << tabs[other] << ": " << fill.toDisplayString (false);
        }
    }

    EXPECT_TRUE (isViolet (fillIn (pictures[0], ideaButton (1))));
    EXPECT_TRUE (isGrey (fillIn (pictures[0], ideaButton (2))));
    EXPECT_TRUE (isViolet (fillIn (pictures[1], button ("INTRO"))));
    EXPECT_TRUE (isGrey (fillIn (pictures[1], button ("VERSO 1"))));

    const juce::Rectangle<int> header (0, 0, 900, 104), body (0, 150, 900, 380);
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            EXPECT_EQ (differingPixels (pictures[(size_t) a], pictures[(size_t) b], header), 0) << names[a] << " / " << names[b];
            EXPECT_GT (differingPixels (pictures[(size_t) a], pictures[(size_t) b], body), 20000) << names[a] << " / " << names[b];
        }
}

} // namespace
