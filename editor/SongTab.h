#pragma once

// The CANCION tab: the scope of what plays, the chosen section (both stay in
// the export tab, whose MIDI and WAV follow them), the section's lock and
// REGENERAR SECCION, looping, and a button for each section.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq::ui
{

class SongTab final : public WindowPart
{
public:
    SongTab (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown == Tab::song)
            paint (g);
    }
    void layOut();
    void showIn (Tab tab) override;
    // The song's length under the roll, or how to make one.
    void paint (juce::Graphics& g);

    void show();

private:
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    juce::ComboBox scopeBox, sectionBox;
    juce::ToggleButton lockToggle { "Bloquear" };
    juce::TextButton regenerateButton { "REGENERAR SECCION" };
    juce::ToggleButton loopToggle { "Repetir" };
    std::array<juce::TextButton, 10> sectionButtons;

    JUCE_DECLARE_NON_COPYABLE (SongTab)
};

} // namespace tq::ui
