// The plug-in window on a real processor, in a real window on the virtual
// display: a user's clicks, list choices, slider moves and resizes, then what
// the processor and the controls show.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
TEST_F (Window, OpensOnTheIdeasTabWithTheStartUpIdeas)
{
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 580);
    EXPECT_EQ (ideaLabels(),
               (std::vector<juce::String> { "1 NOC S", "2 NOC R", "3 OLD S", "4 OLD R", "5 TRAP S", "6 TRAP R", "7 RAP S", "8 RAP R" }));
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
    for (const auto* text : { "REGENERAR SECCION", "Bloquear", "Repetir", "INTRO", "GUARDAR MIDI", "GUARDAR WAV",
                              "PAQUETE DE STEMS", "GUARDAR PROYECTO", "ABRIR PROYECTO", "ARRASTRAR MIDI A FL", "Incluir drums en WAV" })
        EXPECT_FALSE (button (text).isVisible()) << text;
    EXPECT_TRUE (styleList().isVisible());
    EXPECT_TRUE (list ("DI Dazira - keys").isVisible());
    EXPECT_FALSE (scopeList().isVisible());
    EXPECT_FALSE (exportLayerList().isVisible());

    // The lists mirror the processor.
    EXPECT_EQ (styleList().getText(), "AUTO: comparar direcciones");
    EXPECT_EQ (list ("Espacio para voz").getText(), "Equilibrada");
    EXPECT_EQ (list ("DI Dazira - keys").getSelectedId(), processor.preset.load() + 1);
    EXPECT_EQ (rootList().getText(), "C");
    EXPECT_EQ (modeList().getText(), "Menor natural");
    EXPECT_EQ (list ("Desarrollar motivo").getText(), "Desarrollar motivo");
    EXPECT_EQ (exportLayerList().getText(), "Todas las capas / activas");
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
    for (const double bpm : { 92.5, 20.0, 140.0, 300.0 })
    {
        SCOPED_TRACE (bpm);
        editor.reset();
        processor.bpm = bpm;
        processor.gain = 0.3f;
        processor.playing = true;
        processor.rewindRequested = false;
        processor.flushRequested = false;
        juce::MemoryBlock before;
        processor.getStateInformation (before);

        open (false);
        pumpMessages (300);

        EXPECT_EQ (status(), initialStatus);
        EXPECT_DOUBLE_EQ (processor.bpm.load(), bpm);
        EXPECT_FLOAT_EQ (processor.gain.load(), 0.3f);
        EXPECT_TRUE (processor.playing.load());
        EXPECT_FALSE (processor.rewindRequested.load());
        EXPECT_FALSE (processor.flushRequested.load());
        EXPECT_NEAR (tempo().getValue(), bpm, 0.5);
        EXPECT_NEAR (gain().getValue(), 0.3, 1e-6);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (before, after);
    }
    processor.playing = false;
}

TEST_F (Window, MovingTheSlidersSetsTempoAndGain)
{
    processor.rewindRequested = false;
    processor.flushRequested = false;

    tempo().setValue (97.0, juce::sendNotificationSync);
    gain().setValue (0.25, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ (processor.bpm.load(), 97.0);
    EXPECT_TRUE (processor.rewindRequested.load());
    EXPECT_TRUE (processor.flushRequested.load());
    EXPECT_EQ (status(), tempoHint);
    EXPECT_FLOAT_EQ (processor.gain.load(), 0.25f);
}

//==============================================================================
// Key changes keep the root of the root list or the mode of the key button.
struct KeyCase
{
    const char* name;
    std::function<void (Window&)> act;
    int root;
    bool minor;
    const char* rootText;
    const char* modeText;
    const char* status;
};

TEST_F (Window, KeyControlsRetuneIdeasAndKeepWhatTheyDoNotChange)
{
    const char* listStatus = "Tonalidad aplicada a ideas y cancion. Comprueba instrumentos afinados y registro de voz.";
    const char* buttonStatus = "Tonalidad creativa aplicada a ideas y cancion; no detectada en la bateria.";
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
        const auto view = processor.song();
        EXPECT_EQ (view.root, c.root);
        EXPECT_EQ (view.minor, c.minor);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (processor.idea (i).root, c.root);
        EXPECT_EQ (rootList().getText(), c.rootText);
        EXPECT_EQ (modeList().getText(), c.modeText);
        EXPECT_EQ (status(), c.status);
    }
}

TEST_F (Window, ChoosingAnIdeaSelectsItAndLoopsIt)
{
    processor.loop = false;
    click (ideaButton (6));

    EXPECT_EQ (processor.selected.load(), 5);
    EXPECT_TRUE (processor.loop.load());
    EXPECT_TRUE (ideaButton (6).getToggleState());
    EXPECT_FALSE (ideaButton (1).getToggleState());
    EXPECT_TRUE (button ("Repetir").getToggleState());
    EXPECT_EQ (status(), "Idea seleccionada. Compara con tus drums o crea su estructura.");
}

TEST_F (Window, SettingListsRecomposeWithTheirChoicesAndKeepTheIntent)
{
    choose (list ("Desarrollar motivo"), "Mas oscura"); // read only when applied
    EXPECT_EQ (processor.musicalSettings().intent, 0);
    click (button ("APLICAR"));
    EXPECT_EQ (processor.musicalSettings().intent, 2);
    EXPECT_EQ (status(), "Motivo variado. Escucha las propuestas.");

    choose (styleList(), "Trap atmosferico");
    choose (list ("AUTO: seguir / responder"), "Responder en huecos");
    choose (list ("Espacio para voz"), "Activa");

    const auto s = processor.musicalSettings();
    EXPECT_EQ (s.style, 3);
    EXPECT_EQ (s.flow, 2);
    EXPECT_EQ (s.density, 2);
    EXPECT_EQ (s.intent, 2);
    EXPECT_EQ (status(), "Ideas actualizadas. La cancion existente se conserva.");
    EXPECT_EQ (ideaLabels(), (std::vector<juce::String> { "1 TRAP R", "2 TRAP R", "3 TRAP R", "4 TRAP R", "5 TRAP R", "6 TRAP R",
                                                          "7 TRAP R", "8 TRAP R" }));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (processor.idea (i).direction, 3);

    // The intent list shows the processor's intent again after the refresh.
    EXPECT_EQ (list ("Desarrollar motivo").getText(), "Mas oscura");

    choose (list ("DI Dazira - keys"), "RE Dorad - mallet");
    EXPECT_EQ (processor.preset.load(), 5);
}

TEST_F (Window, SwitchesWriteTheProcessorsFlags)
{
    processor.flushRequested = false;
    click (button ("Motivo"));
    EXPECT_FALSE (processor.layers[0].load());
    EXPECT_TRUE (processor.flushRequested.load());
    click (button ("Guia vocal"));
    EXPECT_TRUE (processor.layers[4].load());

    click (button ("Oir mis drums"));
    EXPECT_FALSE (processor.drums.load());
    click (button ("Ambiente FX"));
    EXPECT_FALSE (processor.effects.load());

    // The switches mirror the flags after the next refresh, too.
    click (button ("2  CANCION"));
    EXPECT_FALSE (button ("Motivo").getToggleState());
    EXPECT_TRUE (button ("Guia vocal").getToggleState());
    EXPECT_FALSE (button ("Oir mis drums").getToggleState());
}

TEST_F (Window, PlayButtonStartsAndStopsAndFollowsAtTheNextTick)
{
    click (button ("ESCUCHAR"));
    EXPECT_TRUE (processor.playing.load());
    editor->timerCallback();
    EXPECT_EQ (playButtonText(), "DETENER");

    click (button ("DETENER"));
    EXPECT_FALSE (processor.playing.load());
    editor->timerCallback();
    EXPECT_EQ (playButtonText(), "ESCUCHAR");
}

TEST_F (Window, WithSeguirHostOnThePlayButtonOnlyPointsToTheHost)
{
    processor.playing = true;
    processor.rewindRequested = false;
    processor.flushRequested = false;

    click (button ("Seguir host"));
    EXPECT_TRUE (processor.sync.load());
    EXPECT_FALSE (processor.playing.load());
    EXPECT_TRUE (processor.rewindRequested.load());
    EXPECT_TRUE (processor.flushRequested.load());

    click (button ("ESCUCHAR"));
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (status(), "Seguir host esta activo: utiliza Play en tu DAW.");
}

TEST_F (Window, AnalyseRecomposesInTheKeyOfTheViewAndReturnsToIdeas)
{
    click (button ("F menor"));
    click (button ("3  EXPORTAR"));
    const int seedBefore = processor.ideaSeed();

    click (button ("ANALIZAR / PROPONER"));
    EXPECT_EQ (processor.ideaSeed(), seedBefore + 101);
    EXPECT_EQ (processor.idea (0).root, 5);
    EXPECT_TRUE (button ("1  IDEAS").getToggleState());
    EXPECT_TRUE (styleList().isVisible());
    EXPECT_EQ (status(), "DEMO: estas ideas usan ritmo interno. Importa tus drums para analizarlos.");
}

//==============================================================================
TEST_F (Window, CreatingTheSongOpensTheSongTabWithItsTenSections)
{
    click (ideaButton (3));
    createSong();

    EXPECT_EQ (status(), "Estructura de 60 compases creada. El WAV guia se repite con cambios de nivel.");
    EXPECT_TRUE (button ("2  CANCION").getToggleState());
    EXPECT_FALSE (button ("1  IDEAS").getToggleState());

    const auto song = processor.arrangement();
    ASSERT_EQ (song.sections.size(), 10u);
    const char* labels[] = { "INTRO", "VERSO 1", "PRE 1", "CORO 1", "VERSO 2", "PRE 2", "CORO 2", "PUENTE", "CORO FIN", "SALIDA" };
    for (int j = 0; j < 10; ++j)
    {
        auto& b = button (labels[j]);
        EXPECT_TRUE (b.isVisible()) << labels[j];
        EXPECT_TRUE (b.isEnabled()) << labels[j];
        EXPECT_EQ (b.getToggleState(), j == processor.sectionIndex.load()) << labels[j];
    }

    auto& sections = sectionList();
    EXPECT_TRUE (sections.isVisible());
    EXPECT_TRUE (sections.isEnabled());
    ASSERT_EQ (sections.getNumItems(), 10);
    EXPECT_EQ (sections.getItemText (0), "Intro - 4 comp.");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (sections.getItemText (i),
                   song.sections[(size_t) i].name + " - " + juce::String (song.sections[(size_t) i].beats / 4) + " comp.");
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

    choose (scopeList(), "Cancion completa");
    EXPECT_EQ (processor.scope.load(), 0);
    EXPECT_EQ (scopeList().getText(), "Idea - 4 compases");

    // Nothing to regenerate in the song: the ideas take a new variation.
    const int variation = processor.ideaVariation();
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (processor.ideaVariation(), variation + 1);
}

TEST_F (Window, ChoosingASectionPlaysItInALoop)
{
    createSong();

    click (button ("CORO 1"));
    EXPECT_EQ (processor.sectionIndex.load(), 3);
    EXPECT_EQ (processor.scope.load(), 1);
    EXPECT_TRUE (processor.loop.load());
    EXPECT_EQ (scopeList().getText(), "Seccion elegida");
    EXPECT_TRUE (button ("Repetir").getToggleState());
    EXPECT_TRUE (button ("CORO 1").getToggleState());
    EXPECT_EQ (sectionList().getSelectedId(), 4);

    choose (scopeList(), "Cancion completa");
    EXPECT_EQ (processor.scope.load(), 2);
    EXPECT_FALSE (button ("Repetir").getToggleState());

    choose (sectionList(), sectionList().getItemText (7));
    EXPECT_EQ (processor.sectionIndex.load(), 7);
    EXPECT_EQ (processor.scope.load(), 1);
    EXPECT_TRUE (button ("PUENTE").getToggleState());
    EXPECT_FALSE (button ("CORO 1").getToggleState());
    EXPECT_TRUE (button ("Repetir").getToggleState());

    click (button ("Repetir"));
    EXPECT_FALSE (processor.loop.load());
}

TEST_F (Window, ALockedSectionIsNotRegeneratedAndAnEmptyUndoChangesNothing)
{
    createSong();
    click (button ("VERSO 1"));
    click (button ("Bloquear"));
    ASSERT_TRUE (processor.arrangement().sections[1].locked);
    EXPECT_TRUE (button ("Bloquear").getToggleState());

    const auto before = processor.arrangement();
    const auto undoBefore = processor.undoSteps();
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (status(), "Seccion bloqueada: desmarca Bloquear para cambiarla.");
    EXPECT_EQ (processor.undoSteps(), undoBefore);
    EXPECT_EQ (processor.arrangement().notes.size(), before.notes.size());
    EXPECT_EQ (processor.arrangement().sections[1].revision, before.sections[1].revision);

    // Unlocked, the section changes and the change can be undone once.
    click (button ("Bloquear"));
    click (button ("REGENERAR SECCION"));
    EXPECT_EQ (status(), "Seccion regenerada. Las demas se conservan; puedes deshacer.");
    EXPECT_EQ (processor.arrangement().sections[1].revision, before.sections[1].revision + 1);
    click (button ("DESHACER"));
    EXPECT_EQ (status(), "Ultimo cambio de cancion deshecho.");
    EXPECT_EQ (processor.arrangement().sections[1].revision, before.sections[1].revision);

    while (processor.undoSteps() > 0)
        click (button ("DESHACER"));
    const auto settled = processor.arrangement();
    click (button ("DESHACER"));
    EXPECT_EQ (status(), "No hay cambios de cancion para deshacer.");
    EXPECT_EQ (processor.arrangement().notes.size(), settled.notes.size());
    EXPECT_EQ (processor.arrangement().sections.size(), settled.sections.size());
}

TEST_F (Window, ApplyingAnIntentInASectionVariesOnlyThatSection)
{
    createSong();
    click (button ("PUENTE"));
    const auto before = processor.arrangement();

    choose (list ("Desarrollar motivo"), "Mas pegajosa");
    click (button ("APLICAR"));

    EXPECT_EQ (status(), "Variacion aplicada solo a la seccion elegida, si esta desbloqueada.");
    EXPECT_EQ (processor.musicalSettings().intent, 1);
    const auto after = processor.arrangement();
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ (after.sections[(size_t) j].revision, before.sections[(size_t) j].revision + (j == 7 ? 1 : 0)) << j;
}

//==============================================================================
TEST_F (Window, TheExportTabShowsItsControlsAndMovesTheAmbienceSwitch)
{
    auto& ambience = button ("Ambiente FX");
    EXPECT_EQ (ambience.getBounds(), juce::Rectangle<int> (700, 314, 106, 28));

    click (button ("3  EXPORTAR"));
    for (const auto* text : { "GUARDAR MIDI", "ARRASTRAR MIDI A FL", "GUARDAR WAV", "PAQUETE DE STEMS", "GUARDAR PROYECTO",
                              "ABRIR PROYECTO", "Incluir drums en WAV", "Ambiente FX", "Seguir host", "ESCUCHAR" })
        EXPECT_TRUE (button (text).isVisible()) << text;
    for (const auto* text : { "APLICAR", "C menor", "Motivo", "Oir mis drums", "INTRO", "CREAR CANCION", "Bloquear" })
        EXPECT_FALSE (button (text).isVisible()) << text;
    EXPECT_TRUE (exportLayerList().isVisible());
    EXPECT_TRUE (scopeList().isVisible());
    EXPECT_FALSE (gain().isVisible());
    EXPECT_TRUE (tempo().isVisible());
    EXPECT_FALSE (button ("Incluir drums en WAV").getToggleState());

    EXPECT_EQ (ambience.getBounds(), juce::Rectangle<int> (530, 216, 130, 32));
    EXPECT_EQ (exportLayerList().getBounds(), juce::Rectangle<int> (20, 216, 270, 32));
    EXPECT_EQ (button ("ARRASTRAR MIDI A FL").getBounds(), juce::Rectangle<int> (224, 275, 210, 38));
    EXPECT_EQ (button ("ABRIR PROYECTO").getBounds(), juce::Rectangle<int> (224, 450, 210, 34));

    click (button ("1  IDEAS"));
    EXPECT_EQ (ambience.getBounds(), juce::Rectangle<int> (700, 314, 106, 28));
}

TEST_F (Window, WhileAnExportRunsItsButtonsRestAndTheBarCountsUp)
{
    const juce::TemporaryFile wav (".wav");
    auto& bar = *findComponent<juce::ProgressBar> (*editor, [] (auto&) { return true; });
    click (button ("3  EXPORTAR"));

    {
        // The export thread writes its result under its status lock: holding it
        // keeps the export running at its last step for as long as we look.
        const juce::ScopedLock hold (TQProcessorTestAccess::exportStatusLock (processor));
        ASSERT_TRUE (processor.beginExport (wav.getFile(), false, false, -1));
        while (processor.exportProgress.load() < 1.0f)
            juce::Thread::sleep (2);
        processor.exportProgress = 0.375f;

        editor->timerCallback();
        EXPECT_EQ (progressBarText (bar), "Exportando 37.5%");
        EXPECT_FALSE (button ("GUARDAR WAV").isEnabled());
        EXPECT_FALSE (button ("PAQUETE DE STEMS").isEnabled());
        EXPECT_TRUE (button ("GUARDAR MIDI").isEnabled());
    }

    for (int waited = 0; processor.isExporting() && waited < 10000; waited += 5)
        juce::Thread::sleep (5);
    ASSERT_FALSE (processor.isExporting());
    editor->timerCallback();
    EXPECT_EQ (progressBarText (bar), "Guardado: " + wav.getFile().getFileName());
    EXPECT_TRUE (button ("GUARDAR WAV").isEnabled());
    EXPECT_TRUE (button ("PAQUETE DE STEMS").isEnabled());
}

//==============================================================================
// The design surface is scaled as a whole: every control keeps its design
// bounds on the canvas, and the canvas transform scales them to the window.
struct SizeCase
{
    int requestedWidth, requestedHeight;
    int width, height; // 0: any size within the limits, at the window's aspect ratio
};

TEST_F (Window, TheWindowScalesAsAWholeWithinItsLimits)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const std::vector<SizeCase> cases {
        { 1350, 870, 1350, 870 }, { 720, 464, 720, 464 }, { 2000, 1300, 1350, 870 }, { 500, 300, 720, 464 },
        { 1100, 580, 0, 0 },      { 900, 900, 0, 0 },     { 1000, 645, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        constrainer->setBoundsForComponent (editor.get(), editor->getBounds().withSize (c.requestedWidth, c.requestedHeight), false, false,
                                            true, true);
        settleSize (*editor);
        const int w = editor->getWidth(), h = editor->getHeight();
        if (c.width > 0)
        {
            EXPECT_EQ (w, c.width);
            EXPECT_EQ (h, c.height);
        }
        EXPECT_GE (w, 720);
        EXPECT_LE (w, 1350);
        EXPECT_NEAR (w * 580.0 / 900.0, h, 1.0);
    }
}

TEST_F (Window, ControlsSitAtTheirScaledPlaces)
{
    for (const auto& [width, height] : { std::pair { 1350, 870 }, std::pair { 720, 464 }, std::pair { 900, 580 } })
    {
        const float scale = (float) width / 900.0f;
        editor->setSize (width, height);
        settleSize (*editor);
        SCOPED_TRACE (width);

        const auto placed = [&] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds().toFloat()); };
        const auto expected = [&] (float x, float y, float w, float h) { return juce::Rectangle<float> (x, y, w, h) * scale; };
        const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
        {
            return std::abs (a.getX() - b.getX()) < 0.01f && std::abs (a.getY() - b.getY()) < 0.01f &&
                   std::abs (a.getWidth() - b.getWidth()) < 0.01f && std::abs (a.getHeight() - b.getHeight()) < 0.01f;
        };

        EXPECT_TRUE (near (placed (button ("IMPORTAR DRUMS")), expected (20, 62, 150, 32)))
            << placed (button ("IMPORTAR DRUMS")).toString();
        EXPECT_TRUE (near (placed (button ("1  IDEAS")), expected (20, 110, 140, 30)));
        EXPECT_TRUE (near (placed (button ("2  CANCION")), expected (170, 110, 140, 30)));
        EXPECT_TRUE (near (placed (button ("3  EXPORTAR")), expected (320, 110, 140, 30)));
        EXPECT_TRUE (near (placed (ideaButton (8)), expected (20 + 78 * 7, 208, 72, 36)));
        EXPECT_TRUE (near (placed (tempo()), expected (184, 62, 104, 32)));
        EXPECT_TRUE (near (placed (button ("Bajo / 808")), expected (20 + 108 * 3, 314, 86, 28)));
        EXPECT_TRUE (near (placed (button ("OTRA TOMA")), expected (646, 208, 96, 36)));
        EXPECT_TRUE (near (placed (gain()), expected (810, 314, 70, 28)));

        // A click lands on the scaled control.
        click (ideaButton (4));
        EXPECT_EQ (processor.selected.load(), 3);
        click (ideaButton (1));
        EXPECT_EQ (processor.selected.load(), 0);
    }
}

TEST_F (Window, DraggingTheCornerResizesWithTheAspectRatioKept)
{
    auto* corner = findComponent<juce::ResizableCornerComponent> (*editor, [] (auto&) { return true; });
    ASSERT_NE (corner, nullptr);

    const auto from = centreInWindow (*corner);
    drag (*editor, from, from + juce::Point<float> (300.0f, 100.0f));
    EXPECT_GT (editor->getWidth(), 900);
    EXPECT_LE (editor->getWidth(), 1350);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 900.0 / 580.0, 0.01);

    const auto back = centreInWindow (*corner);
    drag (*editor, back, back - juce::Point<float> (800.0f, 800.0f));
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 464);
}

//==============================================================================
TEST_F (Window, AStateRestoredByTheHostShowsAtTheNextTick)
{
    // Another session's state: trap, answering, busy, in A major at 87 BPM.
    TQProcessor other;
    auto s = other.musicalSettings();
    s.style = 3;
    s.flow = 2;
    s.density = 2;
    other.setMusicalSettings (s);
    other.retune (9, false);
    other.bpm = 87.0;
    other.gain = 0.2f;
    juce::MemoryBlock saved;
    other.getStateInformation (saved);

    const auto statusBefore = status();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    processor.flushRequested = false;
    processor.rewindRequested = false;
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
    EXPECT_FALSE (processor.flushRequested.load());
    EXPECT_FALSE (processor.rewindRequested.load());

    // A later change in a list writes the restored choices, not stale ones.
    choose (list ("Espacio para voz"), "Equilibrada");
    EXPECT_EQ (processor.musicalSettings().style, 3);
    EXPECT_EQ (processor.musicalSettings().flow, 2);
    EXPECT_EQ (processor.musicalSettings().density, 1);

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
    EXPECT_EQ (processor.sectionIndex.load(), 6);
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
            EXPECT_TRUE (other == t ? isViolet (fill) : isGrey (fill)) << names[t] << ", " << tabs[other] << ": " << fill.toDisplayString (false);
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
