#pragma once

// The two rows over the tabs' controls, shown in every tab: the drums'
// import, the tempo they are imported at and ANALIZAR / PROPONER; the tab
// buttons, play and the host's transport.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq::ui
{

class HeaderControls final : public WindowPart
{
public:
    HeaderControls (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab) override { paint (g); }
    void layOut();
    // The lines beside the import about the drums in use.
    void paint (juce::Graphics& g);

    // Mirrors the host switch, marks the tab shown.
    void show (Tab tab);
    // The processor's tempo in the field, without the field's handler.
    void showTempo();
    // The play button says what a click would do now.
    void showPlaying();

    std::function<void()> onImport;              // IMPORTAR DRUMS: choose the drums
    std::function<void (Tab tab)> onTab;         // a tab button, or ANALIZAR back to the ideas
    std::function<void (double bpm)> onTempoSet; // the user set the field

private:
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;

    juce::TextButton importButton { "IMPORTAR DRUMS" };
    juce::Slider bpmSlider;
    juce::TextButton analyseButton { "ANALIZAR / PROPONER" };
    std::array<juce::TextButton, 3> tabButtons;
    juce::TextButton playButton { "ESCUCHAR" };
    juce::ToggleButton syncToggle { "Seguir host" };

    JUCE_DECLARE_NON_COPYABLE (HeaderControls)
};

} // namespace tq::ui
