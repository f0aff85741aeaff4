#pragma once

// The chords of the ideas, in the IDEAS tab: the progression choice, the four
// bar choices of a progression written by hand, and the voicing.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace tq::ui
{

// The named progressions as a list's items, ids from `firstId` on, numerals
// of the mode, as the ACORDES list of the IDEAS tab shows them.
void addNamedProgressions (juce::ComboBox& box, bool minor, int firstId);

class ChordControls final : public WindowPart
{
public:
    ChordControls (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown == Tab::ideas)
            paint (g);
    }
    void layOut();
    // The bar choices show only for a progression of the user's own.
    void showIn (Tab tab) override;
    // Beside the progression choice, what plays where the bar choices would be.
    void paint (juce::Graphics& g);

    void show (const tq::Progression& progression, bool minor);
    // Gives the eight ideas this progression and says so.
    void setProgression (const tq::Progression& progression);

private:
    void fillLists (bool minor);
    tq::Chords chordsOfSelectedIdea() const;
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    juce::ComboBox progressionBox;
    std::array<juce::ComboBox, 4> barChordBoxes; // shown for a progression of the user's own
    std::optional<bool> listsMinor;              // the mode the lists are written in
    juce::ComboBox voicingBox;                   // Fundamental or Conducida

    JUCE_DECLARE_NON_COPYABLE (ChordControls)
};

} // namespace tq::ui
