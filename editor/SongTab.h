#pragma once

// The CANCION tab: the scope of what plays, the chosen section (both stay in
// the export tab, whose MIDI and WAV follow them), the section's lock and
// REGENERAR SECCION, looping, a button for each section, and the chords of
// the chosen section's kind (ACORDES: all its verses, choruses, pre-choruses
// or the bridge).

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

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
    void showSectionChords (const tq::Song& song, int current);
    void chooseSectionChords();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    juce::ComboBox scopeBox, sectionBox;
    juce::ToggleButton lockToggle { "Bloquear" };
    juce::TextButton regenerateButton { "REGENERAR SECCION" };
    juce::ToggleButton loopToggle { "Repetir" };
    std::array<juce::TextButton, 10> sectionButtons;
    juce::ComboBox sectionChordsBox; // "Como la idea", then the named progressions
    std::optional<bool> chordsMinor; // the mode its list is written in

    JUCE_DECLARE_NON_COPYABLE (SongTab)
};

} // namespace tq::ui
