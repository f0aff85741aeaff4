// The EXPORTAR tab on a real processor in a real window: its controls, the
// ambience switch, and an export as it runs.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
TEST_F (Window, TheExportTabShowsItsControlsAndMovesTheAmbienceSwitch)
{
    // The same reference is used in both tabs, so the bounds checked below belong to one component
    // that moves, not to two switches with one label.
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
        // This runs while the status lock is already held. juce::CriticalSection is re-entrant, so
        // this thread could take it again, while the export thread has to wait.
        ASSERT_TRUE (processor.beginExport (wav.getFile(), false, false, -1));
        // Waits for the thread's own progress to reach 1.0, so that the value set next is not
        // overwritten by a later step of the export.
        while (processor.exportProgress.load() < 1.0f)
            juce::Thread::sleep (2);
        // 0.375 is exactly 3/8 in binary, so the bar's text comes to 37.5% with no rounding to
        // allow for.
        processor.exportProgress = 0.375f;

        // Called directly, the timer callback brings the bar and buttons up to date at once,
        // without waiting for a real tick.
        editor->timerCallback();
        EXPECT_EQ (progressBarText (bar), "Exportando 37.5%");
        EXPECT_FALSE (button ("GUARDAR WAV").isEnabled());
        EXPECT_FALSE (button ("PAQUETE DE STEMS").isEnabled());
        EXPECT_TRUE (button ("GUARDAR MIDI").isEnabled());
    }

    // The lock went with the block above, so the export can finish. The wait ends after about 10
    // seconds of 5 ms sleeps, and the assertion after it tells a finished export from a timeout.
    for (int waited = 0; processor.isExporting() && waited < 10000; waited += 5)
        juce::Thread::sleep (5);
    ASSERT_FALSE (processor.isExporting());
    editor->timerCallback();
    EXPECT_EQ (progressBarText (bar), "Guardado: " + wav.getFile().getFileName());
    EXPECT_TRUE (button ("GUARDAR WAV").isEnabled());
    EXPECT_TRUE (button ("PAQUETE DE STEMS").isEnabled());
}

} // namespace
