#pragma once

// DESHACER, in the IDEAS and CANCION tabs: it steps back through the chosen
// idea's takes and steps in the ideas tab, and through the song's changes in
// its tab, where it sits in the song's row.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::ui
{

class UndoButton final : public WindowPart
{
public:
    UndoButton (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    // Hidden in the export tab; otherwise it undoes what the tab shown changes.
    void showIn (Tab tab) override;
    void layOut();

private:
    void undo();

    TQProcessor& processor;
    WindowLink link;
    Tab tab = Tab::ideas; // the tab shown, as showIn() was last told

    juce::TextButton button { "DESHACER" };

    JUCE_DECLARE_NON_COPYABLE (UndoButton)
};

} // namespace tq::ui
