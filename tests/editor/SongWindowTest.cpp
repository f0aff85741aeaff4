// The CANCION tab on a real processor in a real window: creating the song,
// choosing, locking and varying its sections.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
TEST_F (Window, CreatingTheSongOpensTheSongTabWithItsTenSections)
{
    // Idea 3 is chosen first, so the song is not created from the idea marked when the window
    // opens.
    click (ideaButton (3));
    createSong();

    EXPECT_EQ (status(), "Estructura de 60 compases creada. El WAV guia se repite con cambios de nivel.");
    EXPECT_TRUE (button ("2  CANCION").getToggleState());
    EXPECT_FALSE (button ("1  IDEAS").getToggleState());

    const auto song = processor.document().arrangement();
    // Fatal on purpose: the loops below index ten sections, and the assertion inside createSong()
    // ends only that helper, not this test.
    ASSERT_EQ (song.sections.size(), 10u);
    const char* labels[] = { "INTRO", "VERSO 1", "PRE 1", "CORO 1", "VERSO 2", "PRE 2", "CORO 2", "PUENTE", "CORO FIN", "SALIDA" };
    for (int j = 0; j < 10; ++j)
    {
        auto& b = button (labels[j]);
        EXPECT_TRUE (b.isVisible()) << labels[j];
        EXPECT_TRUE (b.isEnabled()) << labels[j];
        // Comparing every button with sectionIndex proves that exactly one is marked, and that it
        // is the section the document holds.
        EXPECT_EQ (b.getToggleState(), j == processor.document().sectionIndex.load()) << labels[j];
    }

    auto& sections = sectionList();
    EXPECT_TRUE (sections.isVisible());
    EXPECT_TRUE (sections.isEnabled());
    ASSERT_EQ (sections.getNumItems(), 10);
    EXPECT_EQ (sections.getItemText (0), "Intro - 4 comp.");
    // A section stores its length in beats and the list shows bars of four: the intro's 16 beats
    // read as "4 comp.".
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (sections.getItemText (i),
                   song.sections[(size_t) i].name + " - " + juce::String (song.sections[(size_t) i].beats / 4) + " comp.");
    // Item ids start at one and section indices at zero, so id 1 is section 0.
    EXPECT_EQ (sections.getSelectedId(), 1);
    EXPECT_EQ (scopeList().getText(), "Cancion completa");
    EXPECT_FALSE (button ("Repetir").getToggleState());

    // The song tab has no idea buttons or style lists.
    EXPECT_FALSE (styleList().isVisible());
    EXPECT_FALSE (ideaButton (1).isVisible());
    EXPECT_FALSE (button ("CREAR CANCION").isVisible());
}

TEST_F (Window, WithoutASongTheSectionControlsAreOffAndTheScopeStaysOnTheIdea)
{
    click (button ("2  CANCION"));
    EXPECT_FALSE (button ("INTRO").isEnabled());
    EXPECT_FALSE (button ("SALIDA").isEnabled());
    EXPECT_FALSE (sectionList().isEnabled());

    // Without a song this choice is refused: the document stays at scope 0 and the list is set
    // back, so it never shows a scope that is not in effect.
    choose (scopeList(), "Cancion completa");
    EXPECT_EQ (processor.document().scope.load(), 0);
    EXPECT_EQ (scopeList().getText(), "Idea - 4 compases");

    // Nothing to regenerate in the song: the ideas take a new variation.
    const int variation = processor.document().ideaVariation();
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (processor.document().ideaVariation(), variation + 1);
}

TEST_F (Window, ChoosingASectionPlaysItInALoop)
{
    createSong();

    // One click sets four things: the section index, scope 1, the loop switch and the list's
    // selection. CORO 1 is the fourth label, so its index is 3 and its item id 4.
    click (button ("CORO 1"));
    EXPECT_EQ (processor.document().sectionIndex.load(), 3);
    EXPECT_EQ (processor.document().scope.load(), 1);
    EXPECT_TRUE (processor.switches().loop.load());
    EXPECT_EQ (scopeList().getText(), "Seccion elegida");
    EXPECT_TRUE (button ("Repetir").getToggleState());
    EXPECT_TRUE (button ("CORO 1").getToggleState());
    EXPECT_EQ (sectionList().getSelectedId(), 4);

    // Going to the whole song also turns the loop off, so the next choice of a section has to turn
    // it on again.
    choose (scopeList(), "Cancion completa");
    EXPECT_EQ (processor.document().scope.load(), 2);
    EXPECT_FALSE (button ("Repetir").getToggleState());

    // getItemText() counts from zero: item 7 is the eighth section, PUENTE. Choosing it in the
    // list must have the same effects as clicking its button.
    choose (sectionList(), sectionList().getItemText (7));
    EXPECT_EQ (processor.document().sectionIndex.load(), 7);
    EXPECT_EQ (processor.document().scope.load(), 1);
    EXPECT_TRUE (button ("PUENTE").getToggleState());
    EXPECT_FALSE (button ("CORO 1").getToggleState());
    EXPECT_TRUE (button ("Repetir").getToggleState());

    click (button ("Repetir"));
    EXPECT_FALSE (processor.switches().loop.load());
}

TEST_F (Window, ALockedSectionIsNotRegeneratedAndAnEmptyUndoChangesNothing)
{
    createSong();
    click (button ("VERSO 1"));
    click (button ("Bloquear"));
    // Fatal, because the refusal checked below means nothing unless the lock was taken.
    ASSERT_TRUE (processor.document().arrangement().sections[1].locked);
    EXPECT_TRUE (button ("Bloquear").getToggleState());

    // A copy of the song, not a reference, so it keeps the notes and revisions from before the
    // clicks.
    const auto before = processor.document().arrangement();
    const auto undoBefore = processor.document().undoSteps();
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (status(), "Seccion bloqueada: desmarca Bloquear para cambiarla.");
    // A refused change must not leave an undo step, or a later DESHACER would use itself up on
    // nothing.
    EXPECT_EQ (processor.document().undoSteps(), undoBefore);
    EXPECT_EQ (processor.document().arrangement().notes.size(), before.notes.size());
    EXPECT_EQ (processor.document().arrangement().sections[1].revision, before.sections[1].revision);

    // Unlocked, the section changes and the change can be undone once.
    click (button ("Bloquear"));
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (status(), "Seccion regenerada. Las demas se conservan; puedes deshacer.");
    // The revision goes up by one with the change and comes back with the undo, n to n + 1 to n,
    // instead of counting on.
    EXPECT_EQ (processor.document().arrangement().sections[1].revision, before.sections[1].revision + 1);
    click (button ("DESHACER"));
    EXPECT_EQ (status(), "Ultimo cambio de cancion deshecho.");
    EXPECT_EQ (processor.document().arrangement().sections[1].revision, before.sections[1].revision);

    // Empties whatever history is left, so the next click meets an empty one. The loop ends
    // because each click takes a step off.
    while (processor.document().undoSteps() > 0)
        click (button ("DESHACER"));
    const auto settled = processor.document().arrangement();
    click (button ("DESHACER"));
    EXPECT_EQ (status(), "No hay cambios de cancion para deshacer.");
    EXPECT_EQ (processor.document().arrangement().notes.size(), settled.notes.size());
    EXPECT_EQ (processor.document().arrangement().sections.size(), settled.sections.size());
}

TEST_F (Window, ApplyingAnIntentInASectionVariesOnlyThatSection)
{
    createSong();
    // Choosing the section first sets scope 1, which makes APLICAR work on that section.
    click (button ("PUENTE"));
    const auto before = processor.document().arrangement();

    choose (list ("Desarrollar motivo"), "Mas pegajosa");
    click (button ("APLICAR"));

    EXPECT_EQ (status(), "Variacion aplicada solo a la seccion elegida, si esta desbloqueada.");
    EXPECT_EQ (processor.document().musicalSettings().intent, 1);
    const auto after = processor.document().arrangement();
    // The status text is worded conditionally, so the revisions are the proof: index 7, PUENTE,
    // goes up by one and the other nine stay equal.
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ (after.sections[(size_t) j].revision, before.sections[(size_t) j].revision + (j == 7 ? 1 : 0)) << j;
}

} // namespace
