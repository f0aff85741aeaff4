#pragma once

// The EXPORTAR tab: what to write (every layer or one), MIDI and WAV of the
// view, the stems package, the export's progress, and project files.

#include "ChooserRequest.h"
#include "DragButton.h"
#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq::ui
{

// The processor and the engine do the work; the tab chooses files and
// reports the result in the status line.
class ExportTab final : public WindowPart
{
public:
    ExportTab (TQProcessor& processor, WindowLink link, ChooseFile choose);

    void addTo (juce::Component& surface) override;
    // Laid out only while its tab shows.
    void layOut (Tab shown) override
    {
        if (shown == Tab::exports)
            layOut();
    }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown == Tab::exports)
            paint (g);
    }
    void layOut();
    void showIn (Tab tab) override;
    void paint (juce::Graphics& g);

    // The export's progress or result, and its buttons while one runs.
    void showProgress();

    enum class Kind
    {
        midi,
        wav,
        stemsPackage
    };
    // Asks where, then writes or starts the export.
    void chooseExport (Kind kind);
    // Saves (true) or opens (false) a project file.
    void projectFile (bool save);

    // A project was opened: the window shows the state it restored.
    std::function<void()> onProjectOpened;

private:
    int chosenLayer() const;
    juce::File writeDragFile();

    TQProcessor& processor;
    WindowLink link;
    ChooseFile choose;

    juce::ComboBox exportLayerBox;
    juce::ToggleButton includeDrumsToggle { "Incluir drums en WAV" };
    juce::ToggleButton glideBendToggle { "GLIDE PB" }; // the 808's glides as pitch bend
    juce::TextButton saveMidiButton { "GUARDAR MIDI" };
    DragButton dragButton { "ARRASTRAR MIDI A FL" };
    juce::TextButton saveWavButton { "GUARDAR WAV" };
    juce::TextButton stemsButton { "PAQUETE DE STEMS" };
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::TextButton saveProjectButton { "GUARDAR PROYECTO" };
    juce::TextButton openProjectButton { "ABRIR PROYECTO" };

    JUCE_DECLARE_NON_COPYABLE (ExportTab)
};

} // namespace tq::ui
