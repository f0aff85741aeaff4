// The plug-in window on a real processor, in a real window on the virtual
// display: the header and the IDEAS tab, driven by a user's clicks, list
// choices and slider moves, then what the processor and the controls show.
// The song and export tabs, the window's size and its life with a host are in
// SongWindowTest.cpp, ExportWindowTest.cpp, WindowSizeTest.cpp and WindowLifeTest.cpp.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
TEST_F (Window, OpensOnTheIdeasTabWithTheStartUpIdeas)
{
    // This is the design size, at which the canvas scale is 1.
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 580);
    EXPECT_EQ (ideaLabels(),
               (std::vector<juce::String> { "1 NOC S", "2 NOC R", "3 OLD S", "4 OLD R", "5 TRAP S", "6 TRAP R", "7 RAP S", "8 RAP R" }));
    // Exactly one idea button is lit, the one for the selected idea.
    EXPECT_TRUE (ideaButton (1).getToggleState());
    for (int i = 2; i <= 8; ++i)
        EXPECT_FALSE (ideaButton (i).getToggleState()) << i;
    EXPECT_TRUE (button ("1  IDEAS").getToggleState());
    EXPECT_FALSE (button ("2  CANCION").getToggleState());

    // Tab 0's controls and the ones every tab has; nothing of the other tabs.
    for (const auto* text : { "IMPORTAR DRUMS", "ANALIZAR / PROPONER", "ESCUCHAR", "CREAR CANCION", "APLICAR", "C menor", "F menor",
                              "A menor", "Motivo", "Guia vocal", "Oir mis drums", "Ambiente FX", "Seguir host" })
        EXPECT_TRUE (button (text).isVisible()) << text;
    EXPECT_TRUE (button ("DESHACER").isVisible()) << "the ideas' takes and steps are undone here too";
    // The lookup has to find controls of closed tabs as well: they exist from the start and are
    // only hidden.
    for (const auto* text : { "REGENERAR SECCION", "Bloquear", "Repetir", "INTRO", "GUARDAR MIDI", "GUARDAR WAV", "PAQUETE DE STEMS",
                              "GUARDAR PROYECTO", "ABRIR PROYECTO", "ARRASTRAR MIDI A FL", "Incluir drums en WAV" })
        EXPECT_FALSE (button (text).isVisible()) << text;
    EXPECT_TRUE (styleList().isVisible());
    EXPECT_TRUE (list ("DI Dazira - keys").isVisible());
    EXPECT_FALSE (scopeList().isVisible());
    EXPECT_FALSE (exportLayerList().isVisible());

    // The lists mirror the processor.
    EXPECT_EQ (styleList().getText(), "AUTO: comparar direcciones");
    EXPECT_EQ (list ("Espacio para voz").getText(), "Equilibrada");
    // The processor counts presets from 0, while JUCE keeps item id 0 for "nothing selected",
    // hence the 1 between them.
    EXPECT_EQ (list ("DI Dazira - keys").getSelectedId(), processor.switches().preset.load() + 1);
    EXPECT_EQ (rootList().getText(), "C");
    EXPECT_EQ (modeList().getText(), "Menor natural");
    EXPECT_EQ (list ("Desarrollar motivo").getText(), "Desarrollar motivo");
    EXPECT_EQ (exportLayerList().getText(), "Todas las capas / activas");
    // The order matters as much as the texts: an entry's position is the style number stored in
    // the settings, so "Trap atmosferico" at position 3 is style 3.
    EXPECT_EQ (itemsOf (styleList()), juce::StringArray ({ "AUTO: comparar direcciones", "Urbano nocturno", "Regueton clasico",
                                                           "Trap atmosferico", "Rap melodico" }));
    EXPECT_EQ (itemsOf (exportLayerList()),
               juce::StringArray ({ "Todas las capas / activas", "Motivo", "Acordes", "Respuesta", "Bajo-808", "Guia vocal" }));

    // The bar is read in the export tab, where it is shown.
    click (button ("3  EXPORTAR"));
    EXPECT_EQ (progressBarText (*findComponent<juce::ProgressBar> (*editor, [] (auto&) { return true; })), "Preparado");
}

// Hosts open and close plug-in windows all the time: a window that opens
// leaves the song's tempo, the gain and the playhead exactly as they were,
// even where the tempo field cannot show the tempo as it is.
TEST_F (Window, OpeningTheWindowChangesNothing)
{
    // 92.5 has a fraction that a field of whole numbers would round, and the other values spread
    // from very slow to very fast.
    for (const double bpm : { 92.5, 20.0, 140.0, 300.0 })
    {
        SCOPED_TRACE (bpm);
        // The old window is closed before the values are set, so no open control can react to them
        // or write over them.
        editor.reset();
        processor.switches().bpm = bpm;
        processor.switches().gain = 0.3f;
        // Playback is on and both requests are cleared because a tempo change raises those
        // requests; a window that wrote its tempo back while opening would be noticed here.
        processor.switches().playing = true;
        processor.switches().rewindRequested = false;
        processor.switches().flushRequested = false;
        juce::MemoryBlock before;
        processor.getStateInformation (before);

        open (false);
        // Notifications that JUCE posts to the message queue run only when messages are pumped, so
        // a late write by a control gets its chance before the checks.
        pumpMessages (300);

        EXPECT_EQ (status(), initialStatus);
        EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), bpm);
        EXPECT_FLOAT_EQ (processor.switches().gain.load(), 0.3f);
        EXPECT_TRUE (processor.switches().playing.load());
        EXPECT_FALSE (processor.switches().rewindRequested.load());
        EXPECT_FALSE (processor.switches().flushRequested.load());
        // The processor must keep the tempo exactly, but the field may round it: for 92.5 both 92
        // and 93 are accepted.
        EXPECT_NEAR (tempo().getValue(), bpm, 0.5);
        EXPECT_NEAR (gain().getValue(), 0.3, 1e-6);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        // The saved state is compared byte for byte, which also covers settings that are not
        // checked one by one above.
        EXPECT_EQ (before, after);
    }
    processor.switches().playing = false;
}

TEST_F (Window, MovingTheSlidersSetsTempoAndGain)
{
    // The requests are cleared first, so that finding them set below can only come from the slider
    // moves.
    processor.switches().rewindRequested = false;
    processor.switches().flushRequested = false;

    // A synchronous notification calls the listeners before setValue returns, so the results can
    // be read without pumping messages.
    tempo().setValue (97.0, juce::sendNotificationSync);
    gain().setValue (0.25, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), 97.0);
    EXPECT_TRUE (processor.switches().rewindRequested.load());
    EXPECT_TRUE (processor.switches().flushRequested.load());
    // The gain moved after the tempo, so this also shows that a gain change leaves the status text
    // alone.
    EXPECT_EQ (status(), tempoHint);
    EXPECT_FLOAT_EQ (processor.switches().gain.load(), 0.25f);
}

//==============================================================================
// Key changes keep the root of the root list or the mode of the key button.
struct KeyCase
{
    const char* name;
    // The step to perform; the fields after it are what must hold once it is done.
    std::function<void (Window&)> act;
    int root;
    bool minor;
    const char* rootText;
    const char* modeText;
    const char* status;
};

// The rows form a chain on one window, each starting from the key the previous one left. "mode
// Mayor" expects D only because the first row chose it, so moving or removing a row changes what
// the later ones must expect.
TEST_F (Window, KeyControlsRetuneIdeasAndKeepWhatTheyDoNotChange)
{
    const char* listStatus = "Tonalidad aplicada a ideas y cancion. Comprueba instrumentos afinados y registro de voz.";
    const char* buttonStatus = "Tonalidad creativa aplicada a ideas y cancion; no detectada en la bateria.";
    // Roots are counted in semitones from C: D is 2, F is 5, G# is 8 and A is 9. The lists and the
    // key buttons report with different status texts.
    const std::vector<KeyCase> cases {
        { "root D", [] (Window& w) { choose (w.rootList(), "D"); }, 2, true, "D", "Menor natural", listStatus },
        { "mode Mayor", [] (Window& w) { choose (w.modeList(), "Mayor"); }, 2, false, "D", "Mayor", listStatus },
        { "root G#", [] (Window& w) { choose (w.rootList(), "G#"); }, 8, false, "G#", "Mayor", listStatus },
        { "mode Menor natural", [] (Window& w) { choose (w.modeList(), "Menor natural"); }, 8, true, "G#", "Menor natural", listStatus },
        { "F menor", [] (Window& w) { click (w.button ("F menor")); }, 5, true, "F", "Menor natural", buttonStatus },
        { "mode Mayor again", [] (Window& w) { choose (w.modeList(), "Mayor"); }, 5, false, "F", "Mayor", listStatus },
        { "A menor", [] (Window& w) { click (w.button ("A menor")); }, 9, true, "A", "Menor natural", buttonStatus },
        { "C menor", [] (Window& w) { click (w.button ("C menor")); }, 0, true, "C", "Menor natural", buttonStatus },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.act (*this);
        // The song view is fetched again for each row, after the action, so that it holds the new
        // key.
        const auto view = processor.document().song();
        EXPECT_EQ (view.root, c.root);
        EXPECT_EQ (view.minor, c.minor);
        // All eight ideas must follow the new root, not just the selected one.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (processor.document().idea (i).root, c.root);
        EXPECT_EQ (rootList().getText(), c.rootText);
        EXPECT_EQ (modeList().getText(), c.modeText);
        EXPECT_EQ (status(), c.status);
    }
}

TEST_F (Window, ChoosingAnIdeaSelectsItAndLoopsIt)
{
    // Looping is switched off first, so that finding it on can only be the work of the click.
    processor.switches().loop = false;
    click (ideaButton (6));

    // The label counts from 1 and the stored selection from 0, so button 6 stores 5.
    EXPECT_EQ (processor.document().selected.load(), 5);
    EXPECT_TRUE (processor.switches().loop.load());
    EXPECT_TRUE (ideaButton (6).getToggleState());
    EXPECT_FALSE (ideaButton (1).getToggleState());
    // This switch belongs to another tab and is hidden here, yet its state must follow the flag.
    EXPECT_TRUE (button ("Repetir").getToggleState());
    EXPECT_EQ (status(), "Idea seleccionada. Compara con tus drums o crea su estructura.");
}

TEST_F (Window, SettingListsRecomposeWithTheirChoicesAndKeepTheIntent)
{
    choose (list ("Desarrollar motivo"), "Mas oscura"); // read only when applied
    // The choice alone must not reach the settings; the same check after APLICAR finds 2.
    EXPECT_EQ (processor.document().musicalSettings().intent, 0);
    click (button ("APLICAR"));
    EXPECT_EQ (processor.document().musicalSettings().intent, 2);
    EXPECT_EQ (status(), "Motivo variado. Escucha las propuestas.");

    // Unlike the intent, these three lists take effect as soon as an entry is chosen, with no
    // click on APLICAR.
    choose (styleList(), "Trap atmosferico");
    choose (list ("AUTO: seguir / responder"), "Responder en huecos");
    choose (list ("Espacio para voz"), "Activa");

    // Read after all three choices, so the intent of 2 shows that none of the recompositions reset
    // it.
    const auto s = processor.document().musicalSettings();
    EXPECT_EQ (s.style, 3);
    EXPECT_EQ (s.flow, 2);
    EXPECT_EQ (s.density, 2);
    EXPECT_EQ (s.intent, 2);
    EXPECT_EQ (status(), "Ideas actualizadas. La cancion existente se conserva.");
    // With a fixed style the ideas no longer compare directions: all carry the TRAP label, and the
    // chosen flow makes each end in R, where the start-up ideas alternate S and R.
    EXPECT_EQ (ideaLabels(), (std::vector<juce::String> { "1 TRAP R", "2 TRAP R", "3 TRAP R", "4 TRAP R", "5 TRAP R", "6 TRAP R",
                                                          "7 TRAP R", "8 TRAP R" }));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (processor.document().idea (i).direction, 3);

    // The intent list shows the processor's intent again after the refresh.
    EXPECT_EQ (list ("Desarrollar motivo").getText(), "Mas oscura");

    choose (list ("DI Dazira - keys"), "RE Dorad - mallet");
    // The stored preset is again the item's id minus one.
    EXPECT_EQ (processor.switches().preset.load(), 5);
}

// A click flips a switch, so the expected values depend on the start-up state: the motif, the
// drums and the effects are on, the vocal guide is off.
TEST_F (Window, SwitchesWriteTheProcessorsFlags)
{
    processor.switches().flushRequested = false;
    click (button ("Motivo"));
    // Layers are numbered as in the export list without its first entry: the motif is 0 and the
    // vocal guide 4.
    EXPECT_FALSE (processor.switches().layers[0].load());
    EXPECT_TRUE (processor.switches().flushRequested.load());
    click (button ("Guia vocal"));
    EXPECT_TRUE (processor.switches().layers[4].load());

    click (button ("Oir mis drums"));
    EXPECT_FALSE (processor.switches().drums.load());
    click (button ("Ambiente FX"));
    EXPECT_FALSE (processor.switches().effects.load());

    // The switches mirror the flags after the next refresh, too.
    click (button ("2  CANCION"));
    EXPECT_FALSE (button ("Motivo").getToggleState());
    EXPECT_TRUE (button ("Guia vocal").getToggleState());
    EXPECT_FALSE (button ("Oir mis drums").getToggleState());
}

TEST_F (Window, PlayButtonStartsAndStopsAndFollowsAtTheNextTick)
{
    click (button ("ESCUCHAR"));
    EXPECT_TRUE (processor.switches().playing.load());
    // The timer is called by hand so that the test need not wait for a tick. The click only
    // changes the flag; the text follows here, and the next lookup needs the new text "DETENER" to
    // find the button.
    editor->timerCallback();
    EXPECT_EQ (playButtonText(), "DETENER");

    click (button ("DETENER"));
    EXPECT_FALSE (processor.switches().playing.load());
    editor->timerCallback();
    EXPECT_EQ (playButtonText(), "ESCUCHAR");
}

TEST_F (Window, WithSeguirHostOnThePlayButtonOnlyPointsToTheHost)
{
    // Playback is on beforehand, so the test can see that following the host stops it.
    processor.switches().playing = true;
    processor.switches().rewindRequested = false;
    processor.switches().flushRequested = false;

    click (button ("Seguir host"));
    EXPECT_TRUE (processor.switches().sync.load());
    EXPECT_FALSE (processor.switches().playing.load());
    EXPECT_TRUE (processor.switches().rewindRequested.load());
    EXPECT_TRUE (processor.switches().flushRequested.load());

    // With the host in control the click must not start playback; it only explains itself in the
    // status line.
    click (button ("ESCUCHAR"));
    EXPECT_FALSE (processor.switches().playing.load());
    EXPECT_EQ (status(), "Seguir host esta activo: utiliza Play en tu DAW.");
}

TEST_F (Window, AnalyseRecomposesInTheKeyOfTheViewAndReturnsToIdeas)
{
    // F differs from the start-up root C, so root 5 in the new ideas proves that the recomposition
    // used the current key.
    click (button ("F menor"));
    // Leaving the IDEAS tab first makes the return to it visible.
    click (button ("3  EXPORTAR"));
    const int seedBefore = processor.document().ideaSeed();

    click (button ("ANALIZAR / PROPONER"));
    // Each analysis moves the seed on by a fixed step, so the ideas are composed from a new seed.
    EXPECT_EQ (processor.document().ideaSeed(), seedBefore + 101);
    EXPECT_EQ (processor.document().idea (0).root, 5);
    EXPECT_TRUE (button ("1  IDEAS").getToggleState());
    EXPECT_TRUE (styleList().isVisible());
    // No drums were imported in this test, so the status has to say that the internal rhythm was
    // used.
    EXPECT_EQ (status(), "DEMO: estas ideas usan ritmo interno. Importa tus drums para analizarlos.");
}

} // namespace
